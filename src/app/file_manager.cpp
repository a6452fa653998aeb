#include "app/file_manager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <SDL3/SDL.h>

#include "io/file_utils.h"

extern char** environ;

namespace orva {

namespace fs = std::filesystem;

namespace {

// The program's full path when `name` is an executable on PATH; empty when it is not.
std::string findOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Runs `argv` with its output thrown away and waits for it; true when it exited with status 0.
bool runQuietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string fileUri(const std::string& absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool showInFileManager(const std::string& path, std::string* error) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(io::pathFromUtf8(path), ec);
    if (ec || !fs::exists(absolute, ec)) {
        io::setError(error, io::fileError("show", path, ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)));
        return false;
    }
    // The file manager's own call selects the entry; the ones that offer it answer on the session bus.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string dbusSend = findOnPath("dbus-send");
    if (bus && *bus && !dbusSend.empty() &&
        runQuietly({dbusSend, "--session", "--print-reply", "--reply-timeout=3000",
                    "--dest=org.freedesktop.FileManager1", "--type=method_call", "/org/freedesktop/FileManager1",
                    "org.freedesktop.FileManager1.ShowItems", "array:string:" + fileUri(io::pathToUtf8(absolute)),
                    "string:"}))
        return true;
    // Otherwise the folder opens (xdg-open through SDL, which does not wait for the file manager).
    if (findOnPath("xdg-open").empty()) {
        io::setError(error, "Show in File Manager is not available: neither a file manager on the session's "
                            "D-Bus nor xdg-open was found.");
        return false;
    }
    const fs::path folder = fs::is_directory(absolute, ec) ? absolute : absolute.parent_path();
    if (!SDL_OpenURL(fileUri(io::pathToUtf8(folder)).c_str())) {
        io::setError(error, std::string("The file manager could not be started: ") + SDL_GetError() + ".");
        return false;
    }
    return true;
}

} // namespace orva

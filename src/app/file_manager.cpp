#include "app/file_manager.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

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

// How a program run for the file manager ended.
struct RunEnd {
    bool started = false;
    bool exited = false; // false: still running when the wait was over
    int status = -1;     // the exit status when it exited; -1 when a signal ended it
    std::string errors;  // what it wrote to its error output
};

// Programs left running (xdg-open waits for some file managers): reaped on a later call.
std::vector<pid_t>& leftRunning() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapLeftRunning() {
    std::vector<pid_t>& pids = leftRunning();
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Runs `argv` with its output thrown away and its error output kept, and waits for it at most
// `seconds`; a program still running then is left to run.
RunEnd runWaiting(const std::vector<std::string>& argv, double seconds) {
    RunEnd end;
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return end;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(errPipe[0]);
        return end;
    }
    end.started = true;
    ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        char buffer[512];
        ssize_t n = 0;
        while ((n = ::read(errPipe[0], buffer, sizeof buffer)) > 0)
            if (end.errors.size() < 4096)
                end.errors.append(buffer, size_t(n));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        drain();
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            end.exited = true;
            end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if ((done < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            if (done == 0)
                leftRunning().push_back(pid);
            break;
        }
        ::usleep(10 * 1000);
    }
    drain();
    ::close(errPipe[0]);
    return end;
}

// The session bus: the address the session gives, else the per-user bus where systemd puts it
// (libdbus looks there too when no address is set).
bool sessionBusThere() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && fs::exists(fs::path(runtime) / "bus", ec);
}

// Asks the file manager on the session bus to select the entry. A call that timed out was
// delivered: the file manager was started for it and shows the entry once it is up.
bool showOverDBus(const std::string& uri) {
    const std::string dbusSend = findOnPath("dbus-send");
    if (dbusSend.empty() || !sessionBusThere())
        return false;
    const RunEnd end = runWaiting({dbusSend, "--session", "--print-reply", "--reply-timeout=3000",
                                   "--dest=org.freedesktop.FileManager1", "--type=method_call",
                                   "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                                   "array:string:" + uri, "string:"},
                                  5.0);
    if (!end.started)
        return false;
    return (end.exited && end.status == 0) || !end.exited ||
           end.errors.find("org.freedesktop.DBus.Error.NoReply") != std::string::npos;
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
    reapLeftRunning();
    // The file manager's own call selects the entry; the ones that offer it answer on the session bus.
    if (showOverDBus(fileUri(io::pathToUtf8(absolute))))
        return true;
    // Otherwise the folder opens with xdg-open. It exits with a status when it found nothing to
    // open the folder with; it may also wait while the program it started runs, which is a success.
    const std::string xdgOpen = findOnPath("xdg-open");
    if (xdgOpen.empty()) {
        io::setError(error, "Show in File Manager is not available: neither a file manager on the session's "
                            "D-Bus nor xdg-open was found.");
        return false;
    }
    const fs::path folder = fs::is_directory(absolute, ec) ? absolute : absolute.parent_path();
    const RunEnd end = runWaiting({xdgOpen, io::pathToUtf8(folder)}, 5.0);
    if (!end.started) {
        io::setError(error, "The file manager could not be started: xdg-open could not be run.");
        return false;
    }
    if (end.exited && end.status != 0) {
        io::setError(error, "No file manager could open the folder \"" + io::pathToUtf8(folder) +
                                "\" (xdg-open found no program for folders).");
        return false;
    }
    return true;
}

} // namespace orva

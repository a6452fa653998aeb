/*
 * Moves a file into the freedesktop.org trash under $XDG_DATA_HOME/Trash or ~/.local/share/Trash.
 * moveToTrash picks a name that is free in both files/ and info/, writes the .trashinfo record
 * with the percent-encoded absolute path and the local deletion time, then renames the file in. If
 * the rename fails, the record is removed again.
 */
#include "io/trash.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "io/file_utils.h"

namespace orva::io {

namespace fs = std::filesystem;

namespace {

fs::path trashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only absolute values are used; a relative or empty variable falls through to the next
    // choice.
    if (data && data[0] == '/')
        return fs::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".local" / "share" / "Trash";
    // An empty path tells moveToTrash there is no trash.
    return {};
}

// Percent-encodes what a .trashinfo Path may not hold literally.
std::string encodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // Every other byte, each byte of a multi-byte UTF-8 character included, becomes %XX; a
        // space gives "%20".
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

bool moveToTrash(const std::string& path, std::string* error) {
    const fs::path trash = trashFolder();
    if (trash.empty()) {
        setError(error, "There is no trash folder (HOME is not set).");
        return false;
    }
    std::error_code ec;
    const fs::path source = fs::absolute(pathFromUtf8(path), ec);
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    if (ec) {
        setError(error, fileError("use the trash folder", pathToUtf8(trash), ec));
        return false;
    }
    // A free name in the trash: "name", "name.2", "name.3", ...
    const std::string name = pathToUtf8(source.filename());
    std::string chosen = name;
    // Both directories are checked, since a leftover record without its file, or a file without
    // its record, would still clash. Example: with "a.txt" taken, the next tries are "a.txt.2" and
    // "a.txt.3".
    for (int i = 2; fs::exists(trash / "files" / pathFromUtf8(chosen), ec) ||
                    fs::exists(trash / "info" / pathFromUtf8(chosen + ".trashinfo"), ec);
         ++i)
        chosen = name + "." + std::to_string(i);

    // If localtime_r fails, the date stays empty and the record is still written.
    char date[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
    const std::string info = "[Trash Info]\nPath=" + encodePath(pathToUtf8(source)) + "\nDeletionDate=" + date + "\n";
    const std::string infoPath = pathToUtf8(trash / "info" / pathFromUtf8(chosen + ".trashinfo"));
    // The record is written before the move, so stopping between the two steps leaves a record
    // without a file rather than a file without a record.
    if (!writeFileAtomic(infoPath, info.data(), info.size(), error))
        return false;
    // std::filesystem::rename does not move across file systems, so a file on another disk than
    // the trash fails here.
    fs::rename(source, trash / "files" / pathFromUtf8(chosen), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(pathFromUtf8(infoPath), ignored);
        setError(error, fileError("move", path, ec.message(), " to the trash"));
        return false;
    }
    return true;
}

} // namespace orva::io

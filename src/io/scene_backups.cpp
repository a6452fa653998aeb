#include "io/scene_backups.h"

#include "io/file_utils.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace orva::io {

namespace fs = std::filesystem;

std::string backupPath(const std::string& scenePath, int index) {
    return index <= 1 ? scenePath + ".bak" : scenePath + ".bak" + std::to_string(index);
}

bool isBackupFile(const std::string& path) {
    const std::string lowered = asciiLower(fileName(path));
    const size_t at = lowered.rfind(".bak");
    if (at == std::string::npos || at == 0)
        return false;
    const std::string tail = lowered.substr(at + 4);
    return tail.empty() || (tail.size() == 1 && tail[0] >= '2' && tail[0] <= '9');
}

bool isPendingBackup(const std::string& path) {
    constexpr std::string_view kPending = ".bak.new";
    const std::string name = fileName(path);
    return name.size() > kPending.size() && name.compare(name.size() - kPending.size(), kPending.size(), kPending) == 0;
}

bool saveKeepingBackups(const std::string& scenePath, int count, const std::function<bool(std::string* error)>& write,
                        std::string* error) {
    count = std::clamp(count, 0, kMaxBackups);
    std::error_code ec;
    if (count == 0 || !fs::is_regular_file(pathFromUtf8(scenePath), ec))
        return write(error);

    // The old bytes go aside under a name of their own before anything is replaced, so a failed
    // save (read-only folder, full disk) leaves the scene file and the backups untouched.
    // The read and write errors name the file and the system's reason.
    std::string old;
    if (!readFile(scenePath, old, error))
        return false;
    const std::string pending = backupPath(scenePath, 1) + ".new"; // isPendingBackup
    std::string pendingError;
    if (!writeFileAtomic(pending, old.data(), old.size(), &pendingError)) {
        // The user asked to save the scene: the message names it, with the system's reason (a full
        // disk, a read-only folder), not the copy the save puts aside first.
        const std::string named = "\"" + pending + "\": ";
        const size_t reason = pendingError.find(named);
        setError(error, reason == std::string::npos
                            ? pendingError
                            : fileError("write", scenePath, pendingError.substr(reason + named.size())));
        return false;
    }
    if (!write(error)) {
        fs::remove(pathFromUtf8(pending), ec);
        return false;
    }

    // Saved. Shift the older backups down one place (the last one drops off) and put the copy
    // of the replaced file in front.
    fs::remove(pathFromUtf8(backupPath(scenePath, count)), ec);
    for (int index = count - 1; index >= 1; --index) {
        const fs::path from = pathFromUtf8(backupPath(scenePath, index));
        if (fs::exists(from, ec))
            fs::rename(from, pathFromUtf8(backupPath(scenePath, index + 1)), ec);
    }
    fs::rename(pathFromUtf8(pending), pathFromUtf8(backupPath(scenePath, 1)), ec);
    if (ec)
        fs::remove(pathFromUtf8(pending), ec);
    return true;
}

} // namespace orva::io

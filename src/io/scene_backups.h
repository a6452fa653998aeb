#pragma once

#include <functional>
#include <string>

// Previous versions of a scene file kept beside it on save: NAME.orva.bak (the newest), then
// NAME.orva.bak2 up to NAME.orva.bak9. A backup is an ordinary scene file under another name.
namespace orva::io {

inline constexpr int kMaxBackups = 9;

// The path of backup `index` (1 = newest) of `scenePath`: "<scenePath>.bak" or "<scenePath>.bak<index>".
std::string backupPath(const std::string& scenePath, int index);

// True for a name ending in ".bak" or ".bak2" to ".bak9" (any case): the explorer hides them.
bool isBackupFile(const std::string& path);

// True for the copy a save puts aside before it replaces the scene file ("<scenePath>.bak.new"),
// which a crash in the middle of the save may leave; the next save of the scene replaces it.
bool isPendingBackup(const std::string& path);

// Runs `write` (which replaces the file at `scenePath` atomically) so that the file it replaces
// becomes backup 1 and older backups move one place down, keeping at most `count` (0..9; 0 keeps
// none). The old file is first copied aside; when that copy or `write` fails, returns false with
// one sentence in `error` and the scene file and every backup are exactly as they were. Once the
// write succeeded, a failure to move the backups into place is not an error: the save stands.
bool saveKeepingBackups(const std::string& scenePath, int count, const std::function<bool(std::string* error)>& write,
                        std::string* error = nullptr);

} // namespace orva::io

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/scene_file.h"

// Auto-saved copies of open scenes, kept in the recovery folder until the scene is saved or the
// editor quits cleanly. A recovery file is one line of JSON (what the copy is of, who wrote it and
// when) followed by an ordinary scene file text with every texture embedded, so one atomic write
// puts both in place and a listing reads only the first line.
namespace orva::io {

// The file name ending of recovery files.
inline constexpr const char* kRecoveryExtension = ".autosave";

// What a recovery file is a copy of.
struct RecoveryInfo {
    std::string scenePath;  // the scene file the work belongs to (UTF-8); empty for a scene never saved
    std::string sceneName;  // what the user knows it by: the scene file's stem, or "Untitled"
    int64_t savedUnixMs = 0; // when the copy was taken, milliseconds since 1970 (UTC)
    int32_t pid = 0;        // the editor process that wrote it
    uint64_t processStart = 0; // that process's start time (ProcessIdentity), 0 when unknown
};

// "$XDG_STATE_HOME/orva/recovery", or "~/.local/state/orva/recovery" when XDG_STATE_HOME is not
// an absolute path; empty when neither is known.
std::string recoveryFolder();

// The file name (no folder) of the recovery file of `scenePath` written by process `pid`: the
// scene's stem with every byte other than ASCII letters, digits, '-' and '_' replaced by '_'
// ("Untitled" for an empty path), '_', 16 hex digits of the FNV-1a hash of the path made absolute,
// '_', the pid and kRecoveryExtension. Two scenes of the same name in different folders, and two
// editors on the same scene, get different names.
std::string recoveryFileName(const std::string& scenePath, int32_t pid);

// The whole file: the header line, then `sceneText` (taken over: a scene text can be large, and the
// header goes in front of it in place when its capacity allows).
std::string encodeRecoveryFile(const RecoveryInfo& info, std::string sceneText);

// Reads the header of the recovery file at `path` (only its start is read). False with one
// sentence naming the file when it cannot be read or its header is missing, cut short or invalid.
bool readRecoveryInfo(const std::string& path, RecoveryInfo& info, std::string* error = nullptr);

// Reads the whole recovery file: its header and its scene. False with one sentence naming the file
// when it cannot be read, its header is invalid or its scene does not read (a file cut short, say);
// `info` and `out` change only on success.
bool loadRecoveryFile(const std::string& path, RecoveryInfo& info, ProjectData& out, std::string* error = nullptr,
                      std::vector<std::string>* warnings = nullptr);

// One recovery file found in a folder.
struct RecoveryEntry {
    std::string file; // full path of the recovery file
    RecoveryInfo info;
    // The scene file is missing, or older than the copy (modified before savedUnixMs).
    bool newerThanScene = true;
};

// Every recovery file in `folder` whose header reads, newest first. A file whose header does not
// read adds one sentence to `problems` and is left out (and left alone). A missing folder is empty.
std::vector<RecoveryEntry> listRecoveryFiles(const std::string& folder, std::vector<std::string>* problems = nullptr);

// "HH:MM" of `unixMs` in local time.
std::string localClockTime(int64_t unixMs);

// Now, in milliseconds since 1970 (UTC).
int64_t unixTimeMs();

} // namespace orva::io

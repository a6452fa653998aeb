#pragma once

#include <string>

// The desktop's file manager, for "Show in File Manager".
namespace orva {

// Shows the file or folder at `path` (UTF-8) in the desktop's file manager: through the
// org.freedesktop.FileManager1 D-Bus service when a session bus and dbus-send are there (the
// entry is then selected in its folder; a call that timed out while the file manager started
// counts as shown), else by opening its folder (the folder itself for a folder) with xdg-open.
// True when something shows it; false, with one sentence in `error`, only when nothing could: the
// entry is gone, neither is available ("Show in File Manager is not available: ..."), or xdg-open
// found no program for folders. Blocks for at most a few seconds while the D-Bus call is answered
// or xdg-open decides; an xdg-open still running after that (it waits for some file managers) is
// left to run and counts as shown.
bool showInFileManager(const std::string& path, std::string* error = nullptr);

// The file: URI of an absolute path, with every byte but unreserved characters and '/'
// percent-encoded (so a ',' cannot split a dbus-send array).
std::string fileUri(const std::string& absolutePath);

} // namespace orva

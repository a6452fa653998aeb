#pragma once

#include <string>

// The desktop's file manager, for "Show in File Manager".
namespace orva {

// Shows the file or folder at `path` (UTF-8) in the desktop's file manager: through the
// org.freedesktop.FileManager1 D-Bus service when a session bus and dbus-send are there (the
// entry is then selected in its folder), else by opening its folder (the folder itself for a
// folder) with xdg-open. False with one sentence in `error` when the entry is gone, when neither
// is available ("Show in File Manager is not available: ...") or the file manager refused. Blocks for at most a few seconds while the D-Bus call is answered.
bool showInFileManager(const std::string& path, std::string* error = nullptr);

// The file: URI of an absolute path, with every byte but unreserved characters and '/'
// percent-encoded (so a ',' cannot split a dbus-send array).
std::string fileUri(const std::string& absolutePath);

} // namespace orva

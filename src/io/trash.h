#pragma once

#include <string>

// The desktop's trash (the freedesktop.org layout under $XDG_DATA_HOME/Trash), so that a deleted
// file can be brought back from the file manager.
namespace orva::io {

// Moves the file at `path` into the trash with the record the file manager needs to restore it.
// False with the reason in `error` when there is no trash on the file's disk (the file is then
// left where it was; the caller decides whether to delete it for good).
bool moveToTrash(const std::string& path, std::string* error = nullptr);

} // namespace orva::io

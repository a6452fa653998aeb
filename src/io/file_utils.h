#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

// Path helpers, whole-file reading and crash-safe writing. Paths travel through the program as
// UTF-8 strings; only these functions turn them into filesystem paths.
namespace orva::io {

// No normalisation in either direction.
std::filesystem::path pathFromUtf8(const std::string& text);
std::string pathToUtf8(const std::filesystem::path& path);

// The extension of a file name starts at its last '.', except that a name whose only dot is its
// first character (".bashrc") has none: a.tar.gz has stem "a.tar" and extension ".gz".
std::string fileName(const std::string& path);
std::string fileStem(const std::string& path);
// The extension by the rule above with every ASCII letter lower-cased (".fbx" for model.FBX);
// empty when the file name has none.
std::string lowerExtension(const std::string& path);
// Replaces the extension (or adds one when there is none).
std::string replaceExtension(const std::string& path, const std::string& extension);
// Appends `extension` unless the raw tail of `path` already matches it case-insensitively
// (scene.ORVA stays, scene.obj becomes scene.obj.orva).
std::string ensureExtension(const std::string& path, const std::string& extension);

// Locale-independent lower case: only A-Z change, so UTF-8 bytes pass through untouched.
inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string asciiLower(std::string text);

// Reads the whole file at `path` in binary mode into `out` (replacing its content).
// Returns false and fills `error` (when given) with one sentence naming the file and the system's
// reason (`Could not read "x": No such file or directory`) when the file cannot be opened or read;
// `out` is then unspecified.
bool readFile(const std::string& path, std::string& out, std::string* error = nullptr);

// Writes `size` bytes from `data` so that `path` is never left half-written: the bytes go to
// `path` + ".tmp" in the same folder, are flushed to disk, and the temporary file is renamed
// over `path`. The folder must exist; nothing here creates folders. On failure returns false,
// fills `error` (when given) with the file and the system's reason (`Could not write "x": No space
// left on device`), removes the temporary file and leaves any previous file at `path` untouched.
// Whatever already sits under the temporary name is removed, never written through: a symbolic
// link there does not lead the bytes to another file. `data` may be null only when `size` is 0.
bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// The name writeFileAtomic writes under before the rename ends in ".tmp": such a file is a write in
// progress, or one cut short by a crash (the next write of the same path replaces it).
bool isAtomicWriteTemporary(const std::string& path);

// For tests: while a hook is set, writeFileAtomic fails for every path it returns true for, as on
// a full disk (the temporary file is written, then the write fails with ENOSPC and removes it).
// An empty function removes the hook.
void setWriteFaultForTesting(std::function<bool(const std::string& path)> hook);

// Writes all `size` bytes to the descriptor, retrying writes cut short by signals or partial
// transfers; false on any real failure. Safe in a forked child (it only calls write).
bool writeAll(int fd, const void* data, size_t size);

// The one wording of a failed file operation, so that every message reads alike:
// fileError("save", "x.orva", "Permission denied") is `Could not save "x.orva": Permission denied`,
// and with `tail` " to the trash", `Could not move "x.orva" to the trash: ...`. The reason is the
// operating system's (strerror, std::error_code::message), or a sentence of ours where it has none.
std::string fileError(std::string_view verb, const std::string& path, const std::string& reason,
                      std::string_view tail = {});
std::string fileError(std::string_view verb, const std::string& path, int errnoValue);
std::string fileError(std::string_view verb, const std::string& path, const std::error_code& ec);

// Stores `message` in `error` when the caller asked for one; the io functions report this way.
inline void setError(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
}

} // namespace orva::io

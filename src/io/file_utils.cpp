#include "io/file_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orva::io {

namespace {

// Makes a finished rename durable: the new directory entry reaches the disk with the folder.
// Best effort: some filesystems refuse fsync on folders, and the file is already in place.
void syncParentFolder(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Paths are byte strings on POSIX systems, which we take to be UTF-8 as the rest of the program
// does; Windows paths are UTF-16, reached through the char8_t forms.
std::filesystem::path pathFromUtf8(const std::string& text) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

std::string pathToUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

// std::filesystem's stem/extension rule is ours: the extension starts at the last '.', except
// for a name whose only dot is its first character, and for "." and "..".
std::string fileName(const std::string& path) { return pathToUtf8(pathFromUtf8(path).filename()); }

std::string fileStem(const std::string& path) { return pathToUtf8(pathFromUtf8(path).stem()); }

std::string lowerExtension(const std::string& path) {
    return asciiLower(pathToUtf8(pathFromUtf8(path).extension()));
}

std::string replaceExtension(const std::string& path, const std::string& extension) {
    return pathToUtf8(pathFromUtf8(path).replace_extension(pathFromUtf8(extension)));
}

std::string ensureExtension(const std::string& path, const std::string& extension) {
    if (path.size() >= extension.size()) {
        const size_t offset = path.size() - extension.size();
        bool same = true;
        for (size_t i = 0; i < extension.size() && same; ++i)
            same = asciiLower(path[offset + i]) == asciiLower(extension[i]);
        if (same)
            return path;
    }
    return path + extension;
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        c = asciiLower(c);
    return text;
}

std::string fileError(std::string_view verb, const std::string& path, const std::string& reason,
                      std::string_view tail) {
    std::string message = "Could not ";
    message += verb;
    message += " \"" + path + "\"";
    message += tail;
    return message + ": " + reason;
}

std::string fileError(std::string_view verb, const std::string& path, int errnoValue) {
    return fileError(verb, path, std::string(std::strerror(errnoValue)));
}

std::string fileError(std::string_view verb, const std::string& path, const std::error_code& ec) {
    return fileError(verb, path, ec.message());
}

bool readFile(const std::string& path, std::string& out, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, fileError("read", path, errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        setError(error, fileError("read", path, err));
        return false;
    }
    // One read into a buffer sized from the file; the loop only continues for short reads
    // (pipes, files that grew since the stat).
    out.clear();
    out.resize(size_t(st.st_size));
    size_t used = 0;
    bool ok = true;
    int readErrno = 0;
    for (;;) {
        if (used == out.size())
            out.resize(out.size() + 65536);
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readErrno = errno;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        used += size_t(n);
    }
    ::close(fd);
    out.resize(used);
    if (!ok) {
        out.clear();
        setError(error, fileError("read", path, readErrno));
    }
    return ok;
}

namespace {
std::function<bool(const std::string&)>& writeFaultHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}
} // namespace

void setWriteFaultForTesting(std::function<bool(const std::string& path)> hook) { writeFaultHook() = std::move(hook); }

bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
    const std::string tmp = path + ".tmp";
    // A leftover under the temporary name (a write cut short, or a link put there) goes first.
    // Written through, a link would have this write overwrite the file it points at, and the
    // rename would then put the link in place of `path`. The file is made afresh; if something
    // appears under the name in between, the write fails instead.
    (void)::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, fileError("write", path, errno));
        return false;
    }
    // fsync before the rename: otherwise a power cut can leave an empty file under the old name.
    // The first failure's errno is the reason ("No space left on device").
    int err = 0;
    if (!writeAll(fd, static_cast<const unsigned char*>(data), size) || ::fsync(fd) != 0)
        err = errno;
    if (!err && writeFaultHook() && writeFaultHook()(path))
        err = ENOSPC;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        setError(error, fileError("write", path, err));
        return false;
    }
    // rename() replaces the destination atomically here, so a failure is final: the old file
    // is kept rather than deleted in the hope that a second rename works.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        setError(error, fileError("replace", path, err));
        return false;
    }
    syncParentFolder(path);
    return true;
}

bool isAtomicWriteTemporary(const std::string& path) {
    const std::string name = fileName(path);
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace orva::io

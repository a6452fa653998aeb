#include "game/gzip_cache.h"

#include <cerrno>

#include <unistd.h>
#include <zlib.h>

namespace orva::game {

std::string gzipCompress(std::string_view bytes, int level) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const size_t written = out.size() - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return {};
    out.resize(written);
    return out;
}

namespace {

bool readWhole(int fd, uint64_t size, std::string& out) {
    out.resize(size_t(size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the file shrank or failed: its version is stale anyway
        done += size_t(n);
    }
    return true;
}

bool sameVersion(const FileVersion& a, const FileVersion& b) {
    return a.size == b.size && a.modifiedNs == b.modifiedNs;
}

} // namespace

std::shared_ptr<const std::string> GzipCache::get(const std::string& path, const FileVersion& version, int fd) {
    if (version.size > kMaxFileBytes)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = entries_.find(path);
        if (found != entries_.end() && sameVersion(found->second.version, version))
            return found->second.gzip;
    }

    // Compressed outside the lock: other threads keep serving meanwhile. Two requests for the same
    // new file may both compress it; the second copy simply replaces the first.
    std::string bytes;
    if (!readWhole(fd, version.size, bytes))
        return nullptr;
    std::string compressed = gzipCompress(bytes);
    std::shared_ptr<const std::string> gzip;
    if (!compressed.empty() && compressed.size() < bytes.size())
        gzip = std::make_shared<const std::string>(std::move(compressed));

    std::lock_guard<std::mutex> lock(mutex_);
    ++compressions_;
    auto& entry = entries_[path];
    if (entry.gzip)
        cachedBytes_ -= entry.gzip->size();
    entry = Entry{version, nullptr};
    const size_t added = gzip ? gzip->size() : 0;
    if (cachedBytes_ + added > kMaxCachedBytes) {
        // Copies still being sent stay alive through their shared pointers.
        entries_.clear();
        cachedBytes_ = 0;
    }
    if (added <= kMaxCachedBytes) {
        entries_[path] = Entry{version, gzip};
        cachedBytes_ += added;
    }
    return gzip;
}

size_t GzipCache::compressions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return compressions_;
}

} // namespace orva::game

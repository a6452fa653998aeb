#include "game/gzip_cache.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

// The gzip bytes of `size` bytes read from `fd`; null when they cannot be read or do not get smaller.
std::shared_ptr<const std::string> compressFile(int fd, uint64_t size) {
    std::string bytes;
    if (!readWhole(fd, size, bytes))
        return nullptr;
    std::string compressed = gzipCompress(bytes);
    if (compressed.empty() || compressed.size() >= bytes.size())
        return nullptr;
    return std::make_shared<const std::string>(std::move(compressed));
}

} // namespace

GzipCache::~GzipCache() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::shared_ptr<const std::string> GzipCache::get(const std::string& path, const FileVersion& version, int fd) {
    if (version.size > kMaxFileBytes)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = entries_.find(path);
        if (found != entries_.end() && sameVersion(found->second.version, version))
            return found->second.gzip;
        if (version.size > kInlineBytes) {
            if (queued_.insert(path).second) {
                queue_.push_back(Job{path, version});
                if (!worker_.joinable()) {
                    try {
                        worker_ = std::thread(&GzipCache::compressQueued, this);
                    } catch (const std::system_error&) {
                        // No thread to be had: the file is simply sent as it is.
                        queue_.clear();
                        queued_.clear();
                    }
                }
                wake_.notify_one();
            }
            return nullptr;
        }
    }

    // Compressed outside the lock: other threads keep serving meanwhile. Two requests for the same
    // new file may both compress it; the second copy simply replaces the first.
    std::shared_ptr<const std::string> gzip = compressFile(fd, version.size);
    store(path, version, gzip);
    return gzip;
}

void GzipCache::compressQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        const Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        // The file as it is now; a rebuild since the request makes it another version, compressed
        // when that one is asked for.
        std::shared_ptr<const std::string> gzip;
        bool current = false;
        const int fd = ::open(job.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            sameVersion(job.version, FileVersion{uint64_t(info.st_size),
                                                 int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec})) {
            current = true;
            gzip = compressFile(fd, job.version.size);
        }
        if (fd >= 0)
            ::close(fd);
        if (current)
            store(job.path, job.version, gzip);
        lock.lock();
        queued_.erase(job.path);
    }
}

void GzipCache::store(const std::string& path, const FileVersion& version, std::shared_ptr<const std::string> gzip) {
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
        entries_[path] = Entry{version, std::move(gzip)};
        cachedBytes_ += added;
    }
}

size_t GzipCache::compressions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return compressions_;
}

} // namespace orva::game

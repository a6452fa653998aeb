#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "game/http.h"

// Files the local web server sends gzip-compressed are compressed once per version and kept in
// memory, so a page reloaded a hundred times costs one compression.
namespace orva::game {

// The gzip stream (RFC 1952) of `bytes` at zlib `level` (1 fastest .. 9 smallest; -1 zlib's
// default, 6). Empty only when zlib fails.
std::string gzipCompress(std::string_view bytes, int level = -1);

// The compressed copies of served files, keyed by path and told apart by version (size and
// modification time), so a rebuilt file is compressed again on its next request. Safe to use
// from several server threads at once.
class GzipCache {
public:
    // Files above this size are not compressed (a web build writes gzip copies of its own for
    // those), and are sent as they are, with Range support instead.
    static constexpr uint64_t kMaxFileBytes = 16u << 20;
    // Files up to this size are compressed by the request that first asks, in a few milliseconds.
    // Larger ones are compressed on a thread of the cache's own and sent as they are until their
    // copy is ready: a server thread busy compressing would hold up every connection it serves.
    static constexpr uint64_t kInlineBytes = 1u << 20;

    GzipCache() = default;
    // Waits for a compression in progress; queued ones are dropped.
    ~GzipCache();
    GzipCache(const GzipCache&) = delete;
    GzipCache& operator=(const GzipCache&) = delete;
    // Memory held by all copies together; when a new copy would go over it, the others are dropped.
    static constexpr size_t kMaxCachedBytes = 64u << 20;

    // The compressed bytes of the file at `path` (a UTF-8 path) as of `version`: the cached copy
    // of that version, else compressed now (up to kInlineBytes) or queued for the background
    // (larger files; null meanwhile). `fd` is an open descriptor of that file, read from its start
    // with pread (its offset is left alone). Null when the file is larger than kMaxFileBytes,
    // cannot be read whole, would not get smaller, or is still being compressed.
    std::shared_ptr<const std::string> get(const std::string& path, const FileVersion& version, int fd);

    // Number of files compressed so far (cache misses), for tests and benchmarks.
    size_t compressions() const;

private:
    struct Entry {
        FileVersion version;
        std::shared_ptr<const std::string> gzip; // null: does not get smaller
    };
    struct Job {
        std::string path;
        FileVersion version;
    };
    void store(const std::string& path, const FileVersion& version, std::shared_ptr<const std::string> gzip);
    void compressQueued(); // the background thread's body

    mutable std::mutex mutex_; // guards everything below
    std::map<std::string, Entry> entries_;
    size_t cachedBytes_ = 0;
    size_t compressions_ = 0;
    std::deque<Job> queue_;
    std::set<std::string> queued_; // paths in queue_ or being compressed
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread worker_; // started with the first queued job
};

} // namespace orva::game

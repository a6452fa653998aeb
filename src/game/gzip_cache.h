#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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
    // Files above this size are not compressed: the first request would wait too long for it,
    // and large files are sent as they are, with Range support instead.
    static constexpr uint64_t kMaxFileBytes = 16u << 20;
    // Memory held by all copies together; when a new copy would go over it, the others are dropped.
    static constexpr size_t kMaxCachedBytes = 64u << 20;

    // The compressed bytes of the file at `path` (a UTF-8 path) as of `version`, compressed now
    // unless a copy of that version is cached. `fd` is an open descriptor of that file, read
    // from its start with pread (its offset is left alone). Null when the file is larger than
    // kMaxFileBytes, cannot be read whole, or would not get smaller.
    std::shared_ptr<const std::string> get(const std::string& path, const FileVersion& version, int fd);

    // Number of files compressed so far (cache misses), for tests and benchmarks.
    size_t compressions() const;

private:
    struct Entry {
        FileVersion version;
        std::shared_ptr<const std::string> gzip; // null: does not get smaller
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    size_t cachedBytes_ = 0;
    size_t compressions_ = 0;
};

} // namespace orva::game

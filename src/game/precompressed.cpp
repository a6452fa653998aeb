/*
 * Makes the gzip copy a web build writes beside a file, choosing the zlib level from the file's
 * size and dropping copies that save too little.
 */
#include "game/precompressed.h"

#include "game/gzip_cache.h"
#include "game/http.h"

namespace orva::game {

int precompressLevel(size_t size) { return size <= kPrecompressBestUpTo ? 9 : 6; }

std::optional<std::string> precompressedCopy(std::string_view path, std::string_view bytes) {
    if (bytes.empty() || !isCompressibleType(contentTypeForPath(path)))
        return std::nullopt;
    std::string gzip = gzipCompress(bytes, precompressLevel(bytes.size()));
    // Example: a 1000-byte file keeps its copy only when it gzips to 950 bytes or fewer.
    if (gzip.empty() || double(gzip.size()) > double(bytes.size()) * (1.0 - kPrecompressMinSaving))
        return std::nullopt;
    return gzip;
}

} // namespace orva::game

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The parts of HTTP/1.1 that the local web server decides itself, without sockets: which file a
// request target names below the root folder, which bytes a Range header asks for, whether a
// cached copy is still current (entity tags) and whether the browser takes gzip. The HTTP library
// behind LocalWebServer (local_web_server.h) parses the request line and the headers; every
// decision below is made on the text it hands over, which comes straight from the network.
namespace orva::game {

// "%" followed by two hexadecimal digits (either case) becomes that byte; any other "%" stays as
// it is. No "+" to space: that belongs to form data, not to paths.
std::string percentDecode(std::string_view text);

// The Content-Type for a file, chosen by its extension compared in lower case;
// "application/octet-stream" for anything unknown or without an extension.
const char* contentTypeForPath(std::string_view path);

// True for the types worth sending gzip-compressed (text, JSON, glTF, WebAssembly); images are
// compressed already.
bool isCompressibleType(std::string_view contentType);

// Finds the file that a request target (the raw text between the method and the version, not yet
// percent-decoded) names below `root` (a UTF-8 folder path). The query and fragment are ignored;
// a target that is empty or ends in "/" names the folder's index.html. Returns 200 with the full
// UTF-8 path in `fullPath`, 403 when the target would leave the root (a ".." step, a backslash, an
// absolute path, a target without the leading "/"), or 404 when no regular file is there.
// `fullPath` is set only for 200.
int resolveTarget(std::string_view target, const std::string& root, std::string* fullPath);

// One served version of a file: what its entity tag is made of.
struct FileVersion {
    uint64_t size = 0;
    int64_t modifiedNs = 0; // last modification, nanoseconds since the epoch
};

// A strong entity tag for one representation of a file: the same file sent gzip-compressed has a
// tag of its own, so a cache never mixes the two. Quoted, as it appears in the ETag header.
std::string entityTag(const FileVersion& version, bool gzip);

// Whether an If-None-Match header value ("*" or a comma-separated list of tags, weak "W/" ones
// included) names `etag`. The comparison is the weak one that If-None-Match asks for.
bool etagListMatches(std::string_view ifNoneMatch, std::string_view etag);

// Whether an Accept-Encoding header value takes gzip: a "gzip" (or "x-gzip") coding, or "*", with
// a quality above zero. Names are case-insensitive; a missing header (empty text) takes nothing.
bool acceptsGzip(std::string_view acceptEncoding);

// The answer to a Range header for a file of `size` bytes.
enum class RangeAnswer {
    Whole,         // no usable range: send the whole file (200)
    Part,          // send `first` .. `first + count - 1` (206)
    Unsatisfiable, // the range starts past the end (416)
};

// Reads a Range header value ("bytes=0-99", "bytes=100-", "bytes=-500"). Only single ranges are
// served: a list, another unit or a malformed value gets the whole file, as HTTP allows. An end
// past the file is cut to the file; a start past the end (or any range of an empty file) is
// unsatisfiable. `first` and `count` are set only for Part.
RangeAnswer parseRange(std::string_view header, uint64_t size, uint64_t* first, uint64_t* count);

} // namespace orva::game

#include "game/http.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "io/file_utils.h"

// [SECTION] Paths and types
// [SECTION] Caching and encodings

namespace orva::game {

// [SECTION] Paths and types

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}


// The path below the root that a decoded request path names, or false when it would leave the
// root. The check is lexical: ".." steps are resolved on the text before anything touches the disk.
bool relativePathInsideRoot(const std::string& decoded, std::filesystem::path* relative) {
    if (decoded.empty() || decoded[0] != '/')
        return false;
    // A backslash is a separator on some systems and never part of a name a build writes.
    if (decoded.find('\\') != std::string::npos)
        return false;
    std::filesystem::path rel = io::pathFromUtf8(decoded.substr(1)).lexically_normal();
    if (rel.empty() || rel.has_root_directory() || rel.has_root_name())
        return false;
    if (*rel.begin() == "..")
        return false;
    *relative = std::move(rel);
    return true;
}

} // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

const char* contentTypeForPath(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    std::string extension;
    if (dot != std::string_view::npos)
        for (char c : name.substr(dot))
            extension.push_back(io::asciiLower(c));

    static const struct {
        const char* extension;
        const char* type;
    } kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".json", "application/json"},
        {".glb", "model/gltf-binary"},
        {".gltf", "model/gltf+json"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& entry : kTypes)
        if (extension == entry.extension)
            return entry.type;
    return "application/octet-stream";
}

bool isCompressibleType(std::string_view contentType) {
    return contentType.substr(0, 5) == "text/" || contentType == "application/json" ||
           contentType == "model/gltf+json" || contentType == "model/gltf-binary" || contentType == "application/wasm";
}

int resolveTarget(std::string_view target, const std::string& root, std::string* fullPath) {
    std::string path = percentDecode(target.substr(0, target.find_first_of("?#")));
    if (path.empty() || path.back() == '/')
        path += "index.html";

    std::filesystem::path relative;
    if (!relativePathInsideRoot(path, &relative))
        return 403;
    // No file name holds a NUL byte, and the system calls below would stop reading at one and
    // look up a different file.
    if (path.find('\0') != std::string::npos)
        return 404;

    const std::filesystem::path full = io::pathFromUtf8(root) / relative;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec))
        return 404;
    *fullPath = io::pathToUtf8(full);
    return 200;
}

// [SECTION] Caching and encodings

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (io::asciiLower(a[i]) != io::asciiLower(b[i]))
            return false;
    return true;
}

// Digits only, at least one, and no overflow of 64 bits.
bool parseDecimal(std::string_view text, uint64_t* value) {
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = uint64_t(c - '0');
        if (v > (UINT64_MAX - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    *value = v;
    return true;
}

// The tag itself, quotes included, without a weak "W/" prefix.
std::string_view strongPart(std::string_view tag) {
    if (tag.size() >= 2 && tag[0] == 'W' && tag[1] == '/')
        tag.remove_prefix(2);
    return tag;
}

// A quality value ("1", "0.5", "0.000") says "not acceptable" only when it is zero.
bool qualityIsZero(std::string_view parameters) {
    // parameters: everything after the coding's first ";", e.g. " q=0"
    size_t at = 0;
    while (at <= parameters.size()) {
        const size_t end = std::min(parameters.find(';', at), parameters.size());
        const std::string_view parameter = trimBlanks(parameters.substr(at, end - at));
        if (parameter.size() >= 2 && io::asciiLower(parameter[0]) == 'q' && parameter[1] == '=') {
            const std::string_view value = trimBlanks(parameter.substr(2));
            if (value.empty())
                return false;
            for (char c : value)
                if (c != '0' && c != '.')
                    return false;
            return true;
        }
        at = end + 1;
    }
    return false;
}

} // namespace

std::string entityTag(const FileVersion& version, bool gzip) {
    char text[64];
    std::snprintf(text, sizeof text, "\"%llx-%llx%s\"", (unsigned long long)version.size,
                  (unsigned long long)version.modifiedNs, gzip ? "-gz" : "");
    return text;
}

bool etagListMatches(std::string_view ifNoneMatch, std::string_view etag) {
    const std::string_view wanted = strongPart(etag);
    std::string_view rest = trimBlanks(ifNoneMatch);
    if (rest == "*")
        return true;
    // A list of quoted tags; a comma may appear inside the quotes, so the list is read tag by tag.
    for (;;) {
        while (!rest.empty() && (isBlank(rest.front()) || rest.front() == ','))
            rest.remove_prefix(1);
        if (rest.empty())
            return false;
        if (rest.substr(0, 2) == "W/")
            rest.remove_prefix(2);
        if (rest.empty() || rest.front() != '"')
            return false; // malformed: nothing after it can be trusted
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
            return false;
        if (rest.substr(0, close + 1) == wanted)
            return true;
        rest.remove_prefix(close + 1);
    }
}

bool acceptsGzip(std::string_view acceptEncoding) {
    bool gzipNamed = false, gzipTaken = false, anyNamed = false, anyTaken = false;
    size_t at = 0;
    while (at <= acceptEncoding.size()) {
        const size_t end = std::min(acceptEncoding.find(',', at), acceptEncoding.size());
        const std::string_view item = acceptEncoding.substr(at, end - at);
        const size_t semicolon = item.find(';');
        const std::string_view coding = trimBlanks(item.substr(0, semicolon));
        const bool taken = semicolon == std::string_view::npos || !qualityIsZero(item.substr(semicolon + 1));
        if (equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip")) {
            gzipNamed = true;
            gzipTaken = taken;
        } else if (coding == "*") {
            anyNamed = true;
            anyTaken = taken;
        }
        at = end + 1;
    }
    // A coding named on its own outranks "*".
    return gzipNamed ? gzipTaken : anyNamed && anyTaken;
}

RangeAnswer parseRange(std::string_view header, uint64_t size, uint64_t* first, uint64_t* count) {
    std::string_view rangeText = trimBlanks(header);
    const size_t equals = rangeText.find('=');
    if (equals == std::string_view::npos || !equalsIgnoringCase(trimBlanks(rangeText.substr(0, equals)), "bytes"))
        return RangeAnswer::Whole;
    rangeText = trimBlanks(rangeText.substr(equals + 1));
    // Several ranges would need a multipart answer; the whole file serves them as well.
    if (rangeText.find(',') != std::string_view::npos)
        return RangeAnswer::Whole;
    const size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos)
        return RangeAnswer::Whole;
    const std::string_view startText = trimBlanks(rangeText.substr(0, dash)), endText = trimBlanks(rangeText.substr(dash + 1));

    uint64_t start = 0, end = 0;
    if (startText.empty()) {
        // "-N": the last N bytes.
        uint64_t suffix = 0;
        if (!parseDecimal(endText, &suffix))
            return RangeAnswer::Whole;
        if (suffix == 0 || size == 0)
            return RangeAnswer::Unsatisfiable;
        start = suffix >= size ? 0 : size - suffix;
        end = size - 1;
    } else {
        if (!parseDecimal(startText, &start))
            return RangeAnswer::Whole;
        if (endText.empty())
            end = UINT64_MAX;
        else if (!parseDecimal(endText, &end) || end < start)
            return RangeAnswer::Whole;
        if (start >= size)
            return RangeAnswer::Unsatisfiable;
        end = std::min(end, size - 1);
    }
    *first = start;
    *count = end - start + 1;
    return RangeAnswer::Part;
}

} // namespace orva::game

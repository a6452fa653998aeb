// The request text the local web server decides on itself, as it arrives from the network: the
// target (path rules and file lookup), and the Range, If-None-Match and Accept-Encoding header
// values. The input is split at its first three line feeds into those four fields.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "game/http.h"
#include "io/file_utils.h"

namespace fs = std::filesystem;
using namespace orva::game;

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// A served folder with a few files, and a secret file beside it that no lookup may ever reach.
// Removed when the process ends normally.
struct Site {
    Site() {
        base = fs::temp_directory_path() / ("orva_fuzz_http_" + std::to_string(::getpid()));
        fs::create_directories(base / "site" / "lib");
        root = (base / "site").string();
        put("site/index.html", "<html>home</html>");
        put("site/game.json", "{\"title\":\"Game\"}");
        put("site/lib/index.html", "lib page");
        put("site/a b.txt", "spaced name");
        put("secret", "SECRET");
        put("site.txt", "SECRET"); // shares the root's name as a prefix
    }
    ~Site() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    void put(const std::string& relative, const std::string& bytes) {
        check(orva::io::writeFileAtomic((base / relative).string(), bytes.data(), bytes.size()));
    }

    fs::path base;
    std::string root;
};

const Site& site() {
    static const Site instance;
    return instance;
}

std::string_view nextField(std::string_view& input) {
    const size_t end = input.find('\n');
    const std::string_view field = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view target = nextField(input), range = nextField(input), ifNoneMatch = nextField(input),
                           acceptEncoding = input;

    std::string full;
    const int status = resolveTarget(target, site().root, &full);
    check(status == 200 || status == 403 || status == 404);
    if (status == 200) {
        check(full.rfind(site().root + "/", 0) == 0);
        std::string bytes;
        check(orva::io::readFile(full, bytes) && bytes != "SECRET");
    }

    for (const uint64_t fileSize : {uint64_t(0), uint64_t(1), uint64_t(3000), UINT64_MAX}) {
        uint64_t first = 0, count = 0;
        const RangeAnswer answer = parseRange(range, fileSize, &first, &count);
        if (answer == RangeAnswer::Part)
            check(count >= 1 && first < fileSize && count <= fileSize - first);
    }

    const std::string tag = entityTag(FileVersion{size, int64_t(size) * 7}, size % 2 == 0);
    check(etagListMatches(tag, tag));
    (void)etagListMatches(ifNoneMatch, tag);
    (void)acceptsGzip(acceptEncoding);
    return 0;
}

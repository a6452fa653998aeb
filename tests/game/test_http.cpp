#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

#include "game/http.h"

using orva::game::contentTypeForPath;
using orva::game::percentDecode;

TEST(PercentDecode, DecodesOnlyCompleteHexEscapes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"/a%20b", "/a b"},
        {"%2e%2E", ".."}, // either case of hex digit
        {"%41%4a%4A", "AJJ"},
        {"100%", "100%"},     // nothing after the sign
        {"%4", "%4"},         // one digit at the end
        {"%zz%4g", "%zz%4g"}, // not hexadecimal
        {"%%41", "%A"},       // the first sign stays, the second starts an escape
        {"%2541", "%41"},     // decoded once, not twice
        {"a+b", "a+b"},       // a plus is not a blank in a path
        {std::string("%00", 3), std::string(1, '\0')},
        {"%ff", "\xff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentDecode(c.in), c.out) << "input " << c.in;
}

TEST(ContentType, FollowsTheExtensionInAnyCase) {
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/INDEX.HTM", "text/html; charset=utf-8"},
        {"/lib/three.module.min.js", "text/javascript; charset=utf-8"},
        {"/a.MJS", "text/javascript; charset=utf-8"},
        {"/game.json", "application/json"},
        {"/scene.glb", "model/gltf-binary"},
        {"/scene.gltf", "model/gltf+json"},
        {"/style.css", "text/css; charset=utf-8"},
        {"/logo.Png", "image/png"},
        {"/a.jpg", "image/jpeg"},
        {"/a.JPEG", "image/jpeg"},
        {"/a.wasm", "application/wasm"},
        {"/LICENSE.txt", "text/plain; charset=utf-8"},
        {"/archive.tar.gz", "application/octet-stream"},
        {"/README", "application/octet-stream"},
        {"/dir.html/file", "application/octet-stream"}, // the folder's dot is not the file's
        {"/html", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(contentTypeForPath(c.path), c.type) << c.path;
}

using orva::game::acceptsGzip;
using orva::game::etagListMatches;
using orva::game::parseRange;
using orva::game::RangeAnswer;

// The cases the server tests cannot reach easily: numbers at the limits of 64 bits, odd spacing.
TEST(ParseRange, ReadsSingleByteRangesOnly) {
    const struct {
        const char* header;
        uint64_t size;
        RangeAnswer answer;
        uint64_t first, count;
    } cases[] = {
        {"bytes=0-0", 10, RangeAnswer::Part, 0, 1},
        {" bytes = 2 - 4 ", 10, RangeAnswer::Part, 2, 3}, // blanks around the parts
        {"Bytes=2-4", 10, RangeAnswer::Part, 2, 3},       // the unit ignores case
        {"bytes=0-18446744073709551615", 10, RangeAnswer::Part, 0, 10},
        {"bytes=18446744073709551615-", UINT64_MAX, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=0-18446744073709551616", 10, RangeAnswer::Whole, 0, 0}, // overflows 64 bits
        {"bytes=-18446744073709551615", 10, RangeAnswer::Part, 0, 10},
        {"bytes=-0", 10, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, RangeAnswer::Unsatisfiable, 0, 0}, // nothing to send of an empty file
        {"bytes=-1", 0, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=10-", 10, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=-", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=1-2-3", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=+1-2", 10, RangeAnswer::Whole, 0, 0},
        {"bytes=0x1-2", 10, RangeAnswer::Whole, 0, 0},
        {"bytes 0-1", 10, RangeAnswer::Whole, 0, 0},
        {"bytesx=0-1", 10, RangeAnswer::Whole, 0, 0},
        {"", 10, RangeAnswer::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        uint64_t first = 0, count = 0;
        EXPECT_EQ(parseRange(c.header, c.size, &first, &count), c.answer) << "'" << c.header << "' of " << c.size;
        if (c.answer == RangeAnswer::Part) {
            EXPECT_EQ(first, c.first) << c.header;
            EXPECT_EQ(count, c.count) << c.header;
        }
    }
}

TEST(EntityTags, MatchTheWayIfNoneMatchCompares) {
    const std::string tag = orva::game::entityTag({3000, 1234567890123}, false);
    EXPECT_NE(tag, orva::game::entityTag({3000, 1234567890123}, true));
    EXPECT_NE(tag, orva::game::entityTag({3001, 1234567890123}, false));
    EXPECT_NE(tag, orva::game::entityTag({3000, 1234567890124}, false));
    const struct {
        std::string header;
        bool matches;
    } cases[] = {
        {tag, true},
        {"W/" + tag, true},
        {" \"a\" ,\t" + tag + " ", true},
        {"\"a,b\", " + tag, true}, // a comma inside a tag does not split the list
        {"*", true},
        {"", false},
        {"\"a\"", false},
        {tag.substr(0, tag.size() - 1), false}, // unterminated
        {"junk, " + tag, false},                // a malformed list matches nothing
        {",,,", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(etagListMatches(c.header, tag), c.matches) << c.header;
}

TEST(AcceptEncoding, TakesGzipUnlessItsQualityIsZero) {
    const struct {
        const char* header;
        bool gzip;
    } cases[] = {
        {"gzip", true},
        {"deflate, gzip;q=1.0, br", true},
        {"GZIP ; Q=0.5", true},
        {"x-gzip", true},
        {"*", true},
        {"gzip;q=0", false},
        {"gzip;q=0.000", false},
        {"gzip ; level=1 ; q=0", false},
        {"*, gzip;q=0", false}, // named outranks "*"
        {"*;q=0", false},
        {"gzipx, xgzip", false},
        {"br", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptsGzip(c.header), c.gzip) << c.header;
}

// Random header text built from the pieces the parsers look for, in a bounded number of rounds:
// the invariants hold whatever arrives (the libFuzzer target fuzz_http_request does the same
// without bounds).
TEST(HttpHeaders, HoldTheirPromisesOnRandomInput) {
    const char* pieces[] = {"bytes", "=", "-", ",", " ", "\t", "0", "1", "9", "18446744073709551615", "99999999999999999999",
                            "\"", "W/", "*", ";", "q=", "gzip", "0.", "\"a\"", "%2e", "..", "/", "\\", "%00", "?", "#"};
    std::mt19937 random(2024);
    auto randomText = [&] {
        std::string text;
        const size_t count = random() % 12;
        for (size_t i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    const std::string tag = orva::game::entityTag({10, 20}, false);
    // A served folder "site" with a sibling "site.txt" that shares its name as a prefix.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("orva_http_random_" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "site" / "1");
    std::ofstream(base / "site" / "index.html") << "home";
    std::ofstream(base / "site" / "1" / "index.html") << "one";
    std::ofstream(base / "site.txt") << "secret";
    const std::string root = (base / "site").string();
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText();
        for (uint64_t size : {uint64_t(0), uint64_t(1), uint64_t(3000), UINT64_MAX}) {
            uint64_t first = 0, count = 0;
            if (parseRange(text, size, &first, &count) == RangeAnswer::Part) {
                ASSERT_TRUE(count >= 1 && first < size && count <= size - first) << text << " of " << size;
            }
        }
        // The list is read from the front, so whatever follows a matching tag cannot undo it.
        ASSERT_TRUE(etagListMatches(tag + ", " + text, tag)) << text;
        (void)acceptsGzip(text);
        std::string full;
        const int status = orva::game::resolveTarget("/" + text, root, &full);
        ASSERT_TRUE(status == 200 || status == 403 || status == 404) << text;
        if (status == 200) {
            ASSERT_EQ(full.rfind(root + "/", 0), 0u) << text << " gave " << full;
        }
    }
    std::filesystem::remove_all(base);
}

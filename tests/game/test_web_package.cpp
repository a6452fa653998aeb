#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>
#include <zip.h>

#include "document/document.h"
#include "game/size_report.h"
#include "game/web_package.h"
#include "io/base64.h"
#include "io/file_utils.h"
#include "scene/primitives.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orva::Scene;
using orva::game::makeSingleHtml;
using orva::game::makeZip;
using orva::game::packageWebGame;
using orva::game::WebBuildFile;
using orva::game::WebBuildOptions;
using orva::game::WebPackageResult;

namespace {

class WebPackage : public orva::test::TempDirTest {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

std::string readText(const std::string& path) {
    std::string text;
    EXPECT_TRUE(orva::io::readFile(path, text)) << path;
    return text;
}

WebBuildFile textFile(const std::string& path, const std::string& text) {
    return WebBuildFile{path, std::vector<uint8_t>(text.begin(), text.end())};
}

// The entries of a zip file as libzip reads them: name -> content.
std::vector<std::pair<std::string, std::string>> unzip(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> entries;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    EXPECT_NE(archive, nullptr) << "zip_open error " << code;
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::string data(size_t(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, data.data(), data.size()), zip_int64_t(data.size())) << stat.name;
        zip_fclose(file);
        entries.emplace_back(stat.name, data);
    }
    zip_close(archive);
    return entries;
}

} // namespace

// The zip holds exactly the build folder's files, with index.html at its root and only relative
// paths inside, each byte for byte as buildWebGame writes it.
TEST_F(WebPackage, ZipHoldsTheBuildFolderWithIndexAtItsRoot) {
    orva::Document document;
    const Scene& scene = document.state.scene;
    const WebBuildOptions options{"Zip Title"};
    ASSERT_TRUE(orva::game::buildWebGame(scene, path("folder"), options));
    WebPackageResult result;
    std::string error;
    ASSERT_TRUE(packageWebGame(scene, path("game.zip"), options, &result, &error)) << error;
    EXPECT_EQ(result.kind, orva::game::PackageKind::Zip);
    EXPECT_EQ(result.report.packageBytes, fs::file_size(path("game.zip")));
    EXPECT_FALSE(fs::exists(path("game.zip.tmp")));

    std::set<std::string> inFolder;
    size_t gzipCopies = 0; // the build folder's gzip copies are for its server, not for the zip
    for (const auto& entry : fs::recursive_directory_iterator(dir / "folder")) {
        if (!entry.is_regular_file())
            continue;
        if (entry.path().extension() == ".gz")
            ++gzipCopies;
        else
            inFolder.insert(fs::relative(entry.path(), dir / "folder").generic_string());
    }
    EXPECT_GT(gzipCopies, 0u);
    std::set<std::string> inZip;
    for (const auto& [name, data] : unzip(path("game.zip"))) {
        EXPECT_TRUE(name.find("..") == std::string::npos && name[0] != '/') << name;
        EXPECT_NE(fs::path(name).extension(), ".gz") << name;
        inZip.insert(name);
        EXPECT_TRUE(data == readText((dir / "folder" / name).string())) << name << " differs from the build folder";
    }
    EXPECT_EQ(inZip, inFolder);
    EXPECT_EQ(inZip.count("index.html"), 1u);
}

// Names that could land outside the unpacked folder, or nowhere, are refused.
TEST_F(WebPackage, ZipRefusesNamesThatLeaveTheFolder) {
    for (const char* name : {"/etc/passwd", "../up.js", "a/../../b.js", "", "a//b.js", "./a.js", "C:/x.js", "a\\b.js", "dir/"}) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(makeZip({textFile("index.html", "<html>"), textFile(name, "x")}, out, &error)) << name;
        EXPECT_EQ(error, "Could not make the zip: " + std::string(name) + " is not a relative path inside the game.");
    }
}

// Every entry that deflate shrinks is deflated, the compressed scene included; what does not shrink
// (noise standing in for a photo) is stored. No entry needs zip64, which some unzip tools and portals
// refuse, so none may carry its extra field.
TEST_F(WebPackage, ZipDeflatesWhatShrinksStoresTheRestWithoutZip64) {
    std::vector<uint8_t> scene(300 * 1024), noise(64 * 1024);
    for (size_t i = 0; i < scene.size(); ++i)
        scene[i] = uint8_t((i % 48) < 12 ? i / 48 : i % 7); // repeats, as quantised vertex data does
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    const std::vector<WebBuildFile> files = {textFile("index.html", std::string(2000, 'a')),
                                             WebBuildFile{"scene.glb", scene}, WebBuildFile{"textures/photo.png", noise},
                                             textFile("empty.json", "")};
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(makeZip(files, out, &error)) << error;

    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(out.data(), out.size(), 0, &zipError);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    zip_error_fini(&zipError);
    ASSERT_NE(archive, nullptr);
    const struct {
        const char* name;
        bool deflated;
    } expected[] = {{"index.html", true}, {"scene.glb", true}, {"textures/photo.png", false}, {"empty.json", false}};
    for (const auto& entry : expected) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat(archive, entry.name, 0, &stat), 0) << entry.name;
        EXPECT_EQ(stat.comp_method, entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE) << entry.name;
        EXPECT_LE(stat.comp_size, stat.size) << entry.name;
        zip_int16_t fields = zip_file_extra_fields_count_by_id(archive, zip_uint64_t(zip_name_locate(archive, entry.name, 0)),
                                                             0x0001, ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
        EXPECT_EQ(fields, 0) << entry.name << " carries a zip64 field";
    }
    zip_discard(archive);
    const std::string bytes(out.begin(), out.end());
    EXPECT_EQ(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos) << "a zip64 end record";
}

// The single page carries every module with its relative imports turned into the bare names the
// page's import map knows, whatever form the import takes; strings that merely look like paths stay.
TEST_F(WebPackage, SinglePageRewritesEveryFormOfRelativeImport) {
    const std::vector<WebBuildFile> files = {
        textFile("index.html", "<html><head><meta charset=\"utf-8\"><title>T</title>\n<script type=\"importmap\">{ \"imports\": { \"three\": "
                               "\"./lib/three.js\" } }</script></head><body><img src=\"assets/a.png\">"
                               "<script type=\"module\" src=\"./main.js\"></script></body></html>"),
        textFile("main.js", "import { a } from './js/a.js';\nimport './js/b.js';\nimport * as T from 'three';\n"
                            "const later = () => import(\"./js/a.js\");\nexport{x}from\"./js/b.js\";\n"
                            "const notAnImport = './js/a.js';\nconst member = x.import('./js/a.js');\n"),
        textFile("js/a.js", "import { b } from '../js/b.js'; export const a = b;"),
        textFile("js/b.js", "export const b = 1; export const x = 2;"),
        textFile("lib/three.js", "export const three = 1;"),
        textFile("assets/a.png", "\x89PNG"),
    };
    std::string page, error;
    ASSERT_TRUE(makeSingleHtml(files, page, &error)) << error;

    // Each module's text, as the bootstrap will decode it.
    auto module = [&page](const std::string& name) {
        const std::string open = "data-orva-file=\"" + name + "\">";
        const size_t at = page.find(open);
        EXPECT_NE(at, std::string::npos) << name;
        std::vector<uint8_t> bytes;
        orva::io::base64Decode(page.substr(at + open.size(), page.find('<', at) - at - open.size()), bytes);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(module("main.js"),
              "import { a } from '@orva/js/a.js';\nimport '@orva/js/b.js';\nimport * as T from 'three';\n"
              "const later = () => import(\"@orva/js/a.js\");\nexport{x}from\"@orva/js/b.js\";\n"
              "const notAnImport = './js/a.js';\nconst member = x.import('./js/a.js');\n");
    EXPECT_EQ(module("js/a.js"), "import { b } from '@orva/js/b.js'; export const a = b;");
    EXPECT_EQ(page.find("type=\"importmap\">{"), std::string::npos) << "the page's own import map is gone";
    EXPECT_EQ(page.find("src=\"./main.js\""), std::string::npos);
    EXPECT_NE(page.find("<img src=\"data:image/png;base64,"), std::string::npos);
    EXPECT_NE(page.find("entry: \"main.js\""), std::string::npos);
    EXPECT_GT(page.find("window.orvaPackage ="), page.find("<meta charset")) << "the charset stays first";
    EXPECT_LT(page.find("window.orvaPackage ="), page.find("<title>")) << "the marker comes before the page's scripts";

    // An import of a file the game does not have cannot work from disk: refused, naming it.
    std::vector<WebBuildFile> missing = files;
    missing.push_back(textFile("js/c.js", "import './nowhere.js';"));
    EXPECT_FALSE(makeSingleHtml(missing, page, &error));
    EXPECT_EQ(error, "Could not make the single page: js/c.js imports ./nowhere.js, which is not part of the game.");
}

// Bad output paths: one clear message, nothing under the final name, an earlier file kept.
TEST_F(WebPackage, FailedWritesLeaveNoPartialFile) {
    orva::Document document;
    const Scene& scene = document.state.scene;
    std::string error;

    // Unknown extension and missing folder: refused before anything is built.
    EXPECT_FALSE(packageWebGame(scene, path("game.tar"), {}, nullptr, &error));
    EXPECT_EQ(error, "Cannot package to " + path("game.tar") + ": the file name must end in .zip or .html.");
    EXPECT_FALSE(packageWebGame(scene, path("missing/game.zip"), {}, nullptr, &error));
    EXPECT_EQ(error, "Could not save \"" + path("missing/game.zip") + "\": the folder " + path("missing") +
                         " does not exist");
    EXPECT_FALSE(fs::exists(path("missing")));

    // A write that fails part-way, as on a full disk: files may grow to 16 KB only.
    for (const char* name : {"full.zip", "full.html"}) {
        ASSERT_TRUE(orva::io::writeFileAtomic(path(name), "old", 3));
        bool failed = false;
        {
            orva::test::FileSizeLimit limit(16 * 1024);
            if (!limit.active())
                break;
            failed = !packageWebGame(scene, path(name), {}, nullptr, &error);
        }
        EXPECT_TRUE(failed) << name;
        EXPECT_EQ(error, "Could not write \"" + path(name) + "\": File too large (no partial package was left).");
        EXPECT_EQ(readText(path(name)), "old") << "the earlier file stays as it was";
        EXPECT_FALSE(fs::exists(fs::symlink_status(path(name) + ".tmp")));
    }

    // A read-only folder: permission bits for a normal user; as root those do not apply, so a
    // read-only tmpfs stands in where mounting is allowed.
    const fs::path readOnly = dir / "read-only";
    fs::create_directories(readOnly);
    bool mounted = false;
    if (::geteuid() == 0) {
        mounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        if (!mounted)
            GTEST_SKIP() << "running as root without permission to mount a read-only tmpfs";
    } else {
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string target = (readOnly / "game.zip").string();
    EXPECT_FALSE(packageWebGame(scene, target, {}, nullptr, &error));
    EXPECT_EQ(error, "Could not save \"" + target + "\": " +
                         (mounted ? "Read-only file system" : "Permission denied"));
    EXPECT_TRUE(fs::is_empty(readOnly));
    if (mounted)
        ::umount(readOnly.c_str());
    else
        fs::permissions(readOnly, fs::perms::owner_all);
}

// A disk that fills up part-way: a 64 KB file system takes the first bytes of the package and then
// refuses the rest. The partial temporary file goes, nothing appears under the final name.
TEST_F(WebPackage, DiskFillingUpMidWriteLeavesNoPartialFile) {
    const fs::path small = dir / "small-disk";
    fs::create_directories(small);
    if (::geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "needs root and permission to mount a small tmpfs";
    orva::Document document;
    for (const char* name : {"game.zip", "game.html"}) {
        const std::string target = (small / name).string();
        std::string error;
        EXPECT_FALSE(packageWebGame(document.state.scene, target, {}, nullptr, &error)) << name;
        EXPECT_EQ(error, "Could not write \"" + target + "\": No space left on device (no partial package was left).");
        EXPECT_TRUE(fs::is_empty(small)) << name;
    }
    ::umount(small.c_str());
}

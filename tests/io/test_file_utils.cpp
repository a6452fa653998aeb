#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "io/file_utils.h"
#include "support/file_size_limit.h"
#include "support/permissions.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orva::io::ensureExtension;
using orva::io::fileError;
using orva::io::fileName;
using orva::io::fileStem;
using orva::io::lowerExtension;
using orva::io::readFile;
using orva::io::replaceExtension;
using orva::io::setWriteFaultForTesting;
using orva::io::writeFileAtomic;

namespace {

using FileUtils = orva::test::TempDirTest;

std::string contents(const std::string& path) {
    std::string out;
    EXPECT_TRUE(readFile(path, out));
    return out;
}

} // namespace

TEST_F(FileUtils, WriteThenReadRoundTripsBinaryBytes) {
    // Embedded zero bytes and a trailing CR must survive (binary mode, no text conversion).
    const std::string bytes("a\0b\r\n\xff\0", 7);
    const std::string p = path("data.bin");
    std::string error;
    ASSERT_TRUE(writeFileAtomic(p, bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(contents(p), bytes);
    EXPECT_FALSE(fs::exists(p + ".tmp"));
}

TEST_F(FileUtils, WriteReplacesAnExistingFileWhole) {
    const std::string p = path("scene.orva");
    const std::string longText(10000, 'x');
    ASSERT_TRUE(writeFileAtomic(p, longText.data(), longText.size()));
    ASSERT_TRUE(writeFileAtomic(p, "short", 5));
    EXPECT_EQ(contents(p), "short");
    ASSERT_TRUE(writeFileAtomic(p, nullptr, 0));
    EXPECT_EQ(contents(p), "");
}

TEST_F(FileUtils, WriteIntoAMissingFolderFailsWithTheDestinationInTheMessage) {
    const std::string p = path("no/such/folder/out.bmp");
    std::string error;
    EXPECT_FALSE(writeFileAtomic(p, "x", 1, &error));
    EXPECT_EQ(error, "Could not write \"" + p + "\": No such file or directory");
    EXPECT_FALSE(writeFileAtomic(p, "x", 1)); // no error string: still just false
}

// The rename cannot replace a folder: the old content stays and no temporary file is left.
TEST_F(FileUtils, FailedReplaceKeepsTheOldTargetAndRemovesTheTemporary) {
    const std::string p = path("target");
    fs::create_directories(p);
    fs::path keep = fs::path(p) / "keep.txt";
    ASSERT_TRUE(writeFileAtomic(keep.string(), "old", 3));
    std::string error;
    EXPECT_FALSE(writeFileAtomic(p, "new", 3, &error));
    EXPECT_EQ(error, "Could not replace \"" + p + "\": Is a directory");
    EXPECT_EQ(contents(keep.string()), "old");
    EXPECT_FALSE(fs::exists(p + ".tmp"));
}

// A write that fails part-way (as on a full disk): the reason is reported, no temporary file
// stays, and an earlier file keeps its bytes.
TEST_F(FileUtils, WriteFailureReportsAndLeavesNoTemporary) {
    const std::string p = path("full");
    ASSERT_TRUE(writeFileAtomic(p, "old", 3));
    const std::string big(1 << 20, 'x');
    std::string error;
    {
        orva::test::FileSizeLimit limit(64 * 1024);
        if (!limit.active())
            GTEST_SKIP() << "the file size limit cannot be set here";
        EXPECT_FALSE(writeFileAtomic(p, big.data(), big.size(), &error));
    }
    EXPECT_EQ(error, "Could not write \"" + p + "\": File too large");
    EXPECT_FALSE(fs::exists(fs::symlink_status(p + ".tmp")));
    EXPECT_EQ(contents(p), "old");
}

// Something already under the temporary name is replaced, never written through: a link there
// (left in a shared or checked-out folder) must not lead the bytes to the file it points at.
TEST_F(FileUtils, WhatSitsUnderTheTemporaryNameIsReplacedNotWrittenThrough) {
    const std::string p = path("scene.orva"), elsewhere = path("elsewhere.txt");
    ASSERT_TRUE(writeFileAtomic(elsewhere, "precious", 8));
    fs::create_symlink(elsewhere, p + ".tmp");
    ASSERT_TRUE(writeFileAtomic(p, "saved", 5));
    EXPECT_EQ(contents(elsewhere), "precious");
    EXPECT_FALSE(fs::is_symlink(p));
    EXPECT_EQ(contents(p), "saved");
    EXPECT_FALSE(fs::exists(fs::symlink_status(p + ".tmp")));

    // A dangling link, and a stale half-written file, are replaced too.
    fs::create_symlink(path("nowhere/at/all"), p + ".tmp");
    ASSERT_TRUE(writeFileAtomic(p, "again", 5));
    EXPECT_EQ(contents(p), "again");
    ASSERT_TRUE(writeFileAtomic(p + ".tmp", "half", 4));
    ASSERT_TRUE(writeFileAtomic(p, "third", 5));
    EXPECT_EQ(contents(p), "third");
    EXPECT_FALSE(fs::exists(fs::symlink_status(p + ".tmp")));
}

// Each failure names the file and the system's reason.
TEST_F(FileUtils, ReadErrorsNameTheSystemsReason) {
    ASSERT_TRUE(writeFileAtomic(path("plain"), "x", 1));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {path("missing.orva"), "No such file or directory"},
        {dir.string(), "Is a directory"}, // a folder opens on Linux but is not a file
        {path("plain/project.json"), "Not a directory"},
    };
    for (const auto& c : cases) {
        std::string out = "unchanged?", error;
        EXPECT_FALSE(readFile(c.path, out, &error));
        EXPECT_EQ(error, "Could not read \"" + c.path + "\": " + c.reason);
    }
}

TEST(FileErrorWording, ReadsTheSameForEveryOperation) {
    EXPECT_EQ(fileError("save", "x.orva", EACCES), "Could not save \"x.orva\": Permission denied");
    EXPECT_EQ(fileError("write", "x.glb", std::make_error_code(std::errc::no_space_on_device)),
              "Could not write \"x.glb\": No space left on device");
    EXPECT_EQ(fileError("move", "a.orva", "Read-only file system", " to the trash"),
              "Could not move \"a.orva\" to the trash: Read-only file system");
}

// The fault hook stands for a full disk: the message says so and the old file stays.
TEST_F(FileUtils, InjectedWriteFaultReadsAsAFullDisk) {
    const std::string p = path("scene.orva");
    ASSERT_TRUE(writeFileAtomic(p, "old", 3));
    setWriteFaultForTesting([&](const std::string& target) { return target == p; });
    std::string error;
    const bool written = writeFileAtomic(p, "new", 3, &error);
    setWriteFaultForTesting({});
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "Could not write \"" + p + "\": No space left on device");
    EXPECT_EQ(contents(p), "old");
}

TEST_F(FileUtils, ReadsFilesWhoseSizeIsNotKnownUpFront) {
    // /proc files report size 0 but have content: the reader must not trust the size alone.
    std::string out;
    ASSERT_TRUE(readFile("/proc/self/status", out));
    EXPECT_NE(out.find("Name:"), std::string::npos);
}

// Read-only folders: the temporary file cannot be made, the old file stays as it was.
TEST_F(FileUtils, WriteIntoAReadOnlyFolderKeepsTheOldFile) {
    orva::test::PermissionsApply permissions;
    if (!permissions.active())
        GTEST_SKIP() << "permission checks do not apply to this process";
    const std::string p = path("scene.orva");
    ASSERT_TRUE(writeFileAtomic(p, "old", 3));
    ::chmod(dir.c_str(), 0555);
    std::string error;
    const bool written = writeFileAtomic(p, "new", 3, &error);
    ::chmod(dir.c_str(), 0755);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "Could not write \"" + p + "\": Permission denied");
    EXPECT_EQ(contents(p), "old");
    EXPECT_FALSE(fs::exists(p + ".tmp"));
}

// A temporary file left by an interrupted save is overwritten and does not survive the next one.
TEST_F(FileUtils, StaleTemporaryFileIsReplaced) {
    const std::string p = path("scene.orva");
    ASSERT_TRUE(writeFileAtomic(p + ".tmp", "stale content that is longer", 28));
    ASSERT_TRUE(writeFileAtomic(p, "new", 3));
    EXPECT_EQ(contents(p), "new");
    EXPECT_FALSE(fs::exists(p + ".tmp"));
}

TEST_F(FileUtils, Utf8PathsRoundTrip) {
    const std::string name = "Sz\xc3\xa8ne \xe6\x97\xa5\xe6\x9c\xac.orva";
    const std::string p = path(name);
    EXPECT_EQ(orva::io::pathToUtf8(orva::io::pathFromUtf8(p)), p);
    ASSERT_TRUE(writeFileAtomic(p, "x", 1));
    EXPECT_TRUE(fs::exists(orva::io::pathFromUtf8(p)));
    EXPECT_EQ(fileName(p), name);
    EXPECT_EQ(contents(p), "x");
    // No normalisation: dot segments and doubled slashes stay as written.
    EXPECT_EQ(orva::io::pathToUtf8(orva::io::pathFromUtf8("a//b/../c")), "a//b/../c");
}

TEST(PathNames, NameStemExtensionAndReplaceExtension) {
    struct Case {
        const char* path;
        const char* name;
        const char* stem;
        const char* lowerExt; // lowerExtension(path)
        const char* withObj;  // replaceExtension(path, ".obj")
    };
    const Case cases[] = {
        {"scene.orva", "scene.orva", "scene", ".orva", "scene.obj"},
        {"dir/a.tar.gz", "a.tar.gz", "a.tar", ".gz", "dir/a.tar.obj"},
        {"dir/.bashrc", ".bashrc", ".bashrc", "", "dir/.bashrc.obj"}, // a leading dot alone is no extension
        {"dir/.config.json", ".config.json", ".config", ".json", "dir/.config.obj"},
        {"README", "README", "README", "", "README.obj"},
        {"my.folder/file", "file", "file", "", "my.folder/file.obj"}, // dots in folders do not count
        {"name.", "name.", "name", ".", "name.obj"},
        {"/abs/path/Model.FBX", "Model.FBX", "Model", ".fbx", "/abs/path/Model.obj"},
        {"Photo.JP\xc3\x89G", "Photo.JP\xc3\x89G", "Photo", ".jp\xc3\x89g", "Photo.obj"}, // only ASCII letters change
        {"", "", "", "", ".obj"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileName(c.path), c.name) << c.path;
        EXPECT_EQ(fileStem(c.path), c.stem) << c.path;
        EXPECT_EQ(lowerExtension(c.path), c.lowerExt) << c.path;
        EXPECT_EQ(replaceExtension(c.path, ".obj"), c.withObj) << c.path;
    }
}

TEST(PathNames, EnsureExtensionComparesTheRawTailCaseInsensitively) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"a.OBJ", ".obj", "a.OBJ"},
        {"x", ".orva", "x.orva"},
        {"", ".obj", ".obj"},
        {"scene.ORVA", ".orva", "scene.ORVA"},
        {"scene.obj", ".orva", "scene.obj.orva"},
        {"scene.orva.bak", ".orva", "scene.orva.bak.orva"},
        {"orva", ".orva", "orva.orva"}, // shorter than the extension
        {"sceneorva", ".orva", "sceneorva.orva"},
        {"scene.glb", "", "scene.glb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ensureExtension(c.path, c.extension), c.expected) << c.path << " + " << c.extension;
}

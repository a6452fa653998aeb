// "Show in File Manager": the D-Bus call when a session bus is there, and a clear refusal when no
// file manager can be reached. A stand-in dbus-send records what it was asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/file_manager.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

using FileManager = TempDirTest;

TEST(FileManagerUri, EncodesEverythingButUnreservedCharactersAndSlashes) {
    // A ',' would split dbus-send's array; a blank or '%' would break the URI.
    EXPECT_EQ(fileUri("/home/a b/x,y%.orva"), "file:///home/a%20b/x%2Cy%25.orva");
    EXPECT_EQ(fileUri("/\xc3\xa9t\xc3\xa9"), "file:///%C3%A9t%C3%A9");
}

TEST_F(FileManager, AsksTheFileManagerOverDBusForTheEntry) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "dbus-send");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "args.txt").string() << "\"\n";
    }
    fs::permissions(bin / "dbus-send", fs::perms::owner_all);
    const fs::path scene = dir / "my scene.orva";
    std::ofstream(scene) << "{}";
    ScopedEnv path("PATH", bin.c_str());
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");

    std::string error;
    ASSERT_TRUE(showInFileManager(scene.string(), &error)) << error;
    std::ifstream recorded(dir / "args.txt");
    std::stringstream args;
    args << recorded.rdbuf();
    EXPECT_NE(args.str().find("--dest=org.freedesktop.FileManager1\n"), std::string::npos) << args.str();
    EXPECT_NE(args.str().find("org.freedesktop.FileManager1.ShowItems\n"), std::string::npos) << args.str();
    EXPECT_NE(args.str().find("array:string:" + fileUri(scene.string()) + "\n"), std::string::npos) << args.str();
}

TEST_F(FileManager, SaysWhyWhenNothingCanShowTheEntry) {
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    ScopedEnv path("PATH", empty.c_str());
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    std::string error;
    EXPECT_FALSE(showInFileManager(dir.string(), &error));
    EXPECT_EQ(error, "Show in File Manager is not available: neither a file manager on the session's D-Bus "
                     "nor xdg-open was found.");
    EXPECT_FALSE(showInFileManager((dir / "gone.orva").string(), &error));
    EXPECT_EQ(error, "Could not show \"" + (dir / "gone.orva").string() + "\": No such file or directory");
}

} // namespace
} // namespace orva::test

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

// Stand-ins for dbus-send and xdg-open in a folder of their own: each writes its arguments to
// "<name>.txt" beside them, prints `errors` to its error output and exits with `status`.
void writeStandIn(const fs::path& bin, const char* name, int status, const std::string& errors = {}) {
    fs::create_directories(bin);
    {
        std::ofstream script(bin / name);
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (bin / (std::string(name) + ".txt")).string() << "\"\n";
        if (!errors.empty())
            script << "echo '" << errors << "' >&2\n";
        script << "exit " << status << "\n";
    }
    fs::permissions(bin / name, fs::perms::owner_all);
}

// Success whenever something shows the entry, failure only when nothing could: the outcomes of
// the D-Bus call and of xdg-open, in turn.
TEST_F(FileManager, ReportsFailureOnlyWhenNothingShowedTheEntry) {
    const fs::path scene = dir / "level.orva";
    std::ofstream(scene) << "{}";
    struct Case {
        const char* what;
        int dbusStatus; // -1: no dbus-send
        const char* dbusErrors;
        int xdgStatus; // -1: no xdg-open
        bool shown;
        const char* error; // the start of the message when not shown
    };
    const Case cases[] = {
        {"the file manager answered", 0, "", -1, true, ""},
        // A file manager started by the call itself may take longer than the reply timeout.
        {"the call timed out while the file manager started", 1,
         "Error org.freedesktop.DBus.Error.NoReply: Did not receive a reply.", -1, true, ""},
        {"no file manager on the bus, xdg-open opened the folder", 1,
         "Error org.freedesktop.DBus.Error.ServiceUnknown: The name was not provided", 0, true, ""},
        {"no file manager on the bus, xdg-open found no program", 1,
         "Error org.freedesktop.DBus.Error.ServiceUnknown: The name was not provided", 3, false,
         "No file manager could open the folder"},
        {"no dbus-send, xdg-open found no program", -1, "", 4, false, "No file manager could open the folder"},
        {"neither", -1, "", -1, false, "Show in File Manager is not available"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bin = dir / ("bin" + std::to_string(index++));
        fs::create_directories(bin);
        if (c.dbusStatus >= 0)
            writeStandIn(bin, "dbus-send", c.dbusStatus, c.dbusErrors);
        if (c.xdgStatus >= 0)
            writeStandIn(bin, "xdg-open", c.xdgStatus);
        ScopedEnv path("PATH", bin.c_str());
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
        std::string error;
        EXPECT_EQ(showInFileManager(scene.string(), &error), c.shown) << error;
        if (!c.shown) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
        if (c.xdgStatus >= 0 && !(c.dbusStatus == 0 || std::string(c.dbusErrors).find("NoReply") != std::string::npos)) {
            std::ifstream recorded(bin / "xdg-open.txt");
            std::stringstream args;
            args << recorded.rdbuf();
            EXPECT_EQ(args.str(), dir.string() + "\n") << "the scene's folder is opened";
        }
    }
}

// Sessions run by systemd may set no bus address: the bus is then at $XDG_RUNTIME_DIR/bus, where
// the D-Bus tools look too, so the file manager is still asked.
TEST_F(FileManager, FindsTheSessionBusWithoutAnAddress) {
    const fs::path bin = dir / "bin";
    writeStandIn(bin, "dbus-send", 0);
    const fs::path runtime = dir / "run";
    fs::create_directories(runtime);
    std::ofstream(runtime / "bus") << "";
    ScopedEnv path("PATH", bin.c_str());
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
    std::string error;
    EXPECT_TRUE(showInFileManager(dir.string(), &error)) << error;
    EXPECT_TRUE(fs::exists(bin / "dbus-send.txt")) << "the file manager was asked";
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

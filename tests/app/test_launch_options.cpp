/*
 * Checks parseLaunchOptions against tables of argument lists, one table per group of options: the
 * scene path, screenshot and frame count, the window-less tasks, import options, the auto-save
 * interval, and the screenshot run's scale and window size. Each loop builds an argv with "orva"
 * as the program name followed by the case's arguments, parses it, and compares the fields of the
 * returned LaunchOptions. Each failing expectation is labelled by the case's description or its
 * first arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch_options.h"

namespace {

// Expected outcome of one argument list. The table shows frames defaulting to 30 and never below
// 1: "0", "-3" and "abc" all give 1, while "12x" gives 12 because only the leading digits are
// read.
struct Case {
    const char* what;
    std::vector<const char*> args; // after the program name
    std::string path;
    std::string screenshot;
    int frames;
};

} // namespace

TEST(LaunchOptions, CommandLineRules) {
    // These cases also fix how values are consumed. A value is taken even when it starts with a
    // dash. An option at the very end with nothing after it is dropped without error, leaving the
    // default. A consumed value is never mistaken for the scene path.
    const Case cases[] = {
        {"nothing", {}, "", "", 30},
        {"screenshot with default frame", {"--screenshot", "out.bmp"}, "", "out.bmp", 30},
        {"frames 0 captures the first frame", {"--screenshot", "s.bmp", "--frames", "0"}, "", "s.bmp", 1},
        {"negative frames", {"--frames", "-3"}, "", "", 1},
        {"non-number frames", {"--frames", "abc"}, "", "", 1},
        {"frames 1", {"--frames", "1"}, "", "", 1},
        {"frames 2 kept", {"--frames", "2"}, "", "", 2},
        {"frames with trailing junk uses atoi", {"--frames", "12x"}, "", "", 12},
        {"frames without screenshot still parsed", {"--frames", "5"}, "", "", 5},
        {"png extension kept as given", {"--screenshot", "shot.png"}, "", "shot.png", 30},
        {"screenshot as the last argument is ignored", {"scene.orva", "--screenshot"}, "scene.orva", "", 30},
        {"frames as the last argument is ignored", {"--frames"}, "", "", 30},
        {"last positional wins", {"a.orva", "b.orva"}, "b.orva", "", 30},
        {"unknown options ignored", {"-v", "--verbose", "x.obj"}, "x.obj", "", 30},
        {"joined value not recognised", {"--frames=5", "--screenshot=a.bmp"}, "", "", 30},
        {"empty argument ignored", {"", "p.orva", ""}, "p.orva", "", 30},
        {"option value may start with a dash", {"--screenshot", "-odd.bmp"}, "", "-odd.bmp", 30},
        {"value consumed, not taken as path", {"--screenshot", "s.bmp", "scene.orva"}, "scene.orva", "s.bmp", 30},
        {"repeated screenshot: last wins", {"--screenshot", "a.bmp", "--screenshot", "b.bmp"}, "", "b.bmp", 30},
    };
    for (const Case& c : cases) {
        // argv[0] is a program name, as main would pass it. The vector holds pointers to string
        // literals, so argv.data() stays valid for the whole call.
        std::vector<const char*> argv{"orva"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // argc comes from the vector's size, so {"--frames", "5"} is parsed as argc 3.
        const orva::LaunchOptions o = orva::parseLaunchOptions(int(argv.size()), argv.data());
        EXPECT_EQ(o.path, c.path) << c.what;
        EXPECT_EQ(o.screenshotPath, c.screenshot) << c.what;
        EXPECT_EQ(o.frames, c.frames) << c.what;
    }
}

namespace {

// Expected outcome for one task command line. error is the exact usage message, empty when none is
// expected. target is compared with taskTarget.
struct TaskCase {
    const char* what;
    std::vector<const char*> args;
    orva::CommandLineTask task;
    std::string target;
    std::string path;
    bool lan;
    std::string error;
};

} // namespace

TEST(LaunchOptions, WindowLessTasks) {
    using T = orva::CommandLineTask;
    // The rules these cases pin: --help overrides any task but keeps a target already read ("out"
    // in the help-wins case). Two different tasks give an error, yet the later task and its target
    // stay. A missing or empty value resets the task to None, with a message naming the option.
    const TaskCase cases[] = {
        {"none", {"scene.orva"}, T::None, "", "scene.orva", false, ""},
        {"build of the default scene", {"--build-web", "out"}, T::BuildWeb, "out", "", false, ""},
        {"build of a scene file", {"--build-web", "out", "level.orva"}, T::BuildWeb, "out", "level.orva", false, ""},
        {"scene before the option", {"level.orva", "--build-web", "out"}, T::BuildWeb, "out", "level.orva", false, ""},
        {"export", {"--export", "a.glb", "in.orva"}, T::Export, "a.glb", "in.orva", false, ""},
        {"serve", {"--serve", "site"}, T::Serve, "site", "", false, ""},
        {"serve to the network", {"--lan", "--serve", "site"}, T::Serve, "site", "", true, ""},
        {"same task twice: last wins", {"--serve", "a", "--serve", "b"}, T::Serve, "b", "", false, ""},
        {"help", {"--help"}, T::Help, "", "", false, ""},
        {"help wins over a task", {"--build-web", "out", "--help"}, T::Help, "out", "", false, ""},
        {"a task value may start with a dash", {"--export", "-x.glb"}, T::Export, "-x.glb", "", false, ""},
        {"help wins over a missing value", {"--help", "--export"}, T::Help, "", "", false, ""},
        {"missing folder", {"--build-web"}, T::None, "", "", false, "--build-web needs an output folder."},
        {"empty folder", {"--serve", ""}, T::None, "", "", false, "--serve needs a folder."},
        {"missing file", {"in.orva", "--export"}, T::None, "", "in.orva", false, "--export needs an output file."},
        {"two different tasks",
         {"--build-web", "out", "--serve", "out"},
         T::Serve,
         "out",
         "",
         false,
         "Use only one of --build-web, --package-web, --export and --serve."},
        {"joined value not recognised", {"--build-web=out"}, T::None, "", "", false, ""},
    };
    for (const TaskCase& c : cases) {
        std::vector<const char*> argv{"orva"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const orva::LaunchOptions o = orva::parseLaunchOptions(int(argv.size()), argv.data());
        EXPECT_EQ(o.task, c.task) << c.what;
        EXPECT_EQ(o.taskTarget, c.target) << c.what;
        EXPECT_EQ(o.path, c.path) << c.what;
        EXPECT_EQ(o.allowLan, c.lan) << c.what;
        EXPECT_EQ(o.error, c.error) << c.what;
    }
}

// The import options of a task that reads a model; a bad or missing value is a usage error.
TEST(LaunchOptions, ImportOptions) {
    // Only whether an error message is set is checked, not its text. In every error case the scale
    // and up axis are expected to stay at their defaults of 1.0 and 'y'.
    struct ImportCase {
        std::vector<const char*> args;
        float scale;
        char up;
        bool error;
    } cases[] = {
        {{"--export", "a.glb", "m.fbx"}, 1.0f, 'y', false},
        {{"--export", "a.glb", "--import-scale", "0.01", "--import-up", "Z", "m.fbx"}, 0.01f, 'z', false},
        {{"--import-up", "y"}, 1.0f, 'y', false},
        {{"--import-scale"}, 1.0f, 'y', true},
        {{"--import-scale", "0"}, 1.0f, 'y', true},
        {{"--import-scale", "-2"}, 1.0f, 'y', true},
        {{"--import-scale", "2x"}, 1.0f, 'y', true},
        {{"--import-scale", "nan"}, 1.0f, 'y', true},
        {{"--import-scale", "1e9"}, 1.0f, 'y', true},
        {{"--import-up", "x"}, 1.0f, 'y', true},
        {{"--import-up", "yz"}, 1.0f, 'y', true},
        {{"--import-up"}, 1.0f, 'y', true},
    };
    for (const ImportCase& c : cases) {
        std::vector<const char*> argv{"orva"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const orva::LaunchOptions o = orva::parseLaunchOptions(int(argv.size()), argv.data());
        // Labels the case by its first one or two arguments. Each case has at least one argument,
        // so c.args[0] always exists; {"--import-scale"} is labelled by that one word.
        const std::string what = c.args.size() > 1 ? std::string(c.args[0]) + " " + c.args[1] : c.args[0];
        // FLOAT_EQ allows a few units of rounding, so "0.01" read from text must land on the float
        // literal 0.01f.
        EXPECT_FLOAT_EQ(o.import.scale, c.scale) << what;
        // The case with "Z" expects 'z', so an upper-case axis is accepted and stored in lower
        // case.
        EXPECT_EQ(o.import.upAxis, c.up) << what;
        EXPECT_EQ(!o.error.empty(), c.error) << what << ": " << o.error;
    }
}

// --autosave-seconds overrides the preference for this run; 0 turns auto-save off, a negative or
// non-number value too, and a missing value leaves the preference in force.
TEST(LaunchOptions, AutosaveSeconds) {
    // -1 means the option is absent or has no value, so the preference applies. Values above the
    // bound are clamped, not rejected: 999999 gives 86400.
    const struct {
        std::vector<const char*> args;
        int seconds;
        std::string path;
    } cases[] = {
        {{}, -1, ""},
        {{"--autosave-seconds", "2", "a.orva"}, 2, "a.orva"},
        {{"--autosave-seconds", "0"}, 0, ""},
        {{"--autosave-seconds", "-5"}, 0, ""},
        {{"--autosave-seconds", "soon"}, 0, ""},
        {{"--autosave-seconds", "999999"}, 86400, ""},
        {{"a.orva", "--autosave-seconds"}, -1, "a.orva"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"orva"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const orva::LaunchOptions o = orva::parseLaunchOptions(int(argv.size()), argv.data());
        // For cases with an option, c.args[1] is its value; the case with no arguments is labelled
        // with an empty string.
        EXPECT_EQ(o.autosaveSeconds, c.seconds) << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(o.path, c.path);
        // Unlike the import, scale and size options, no auto-save value is a usage error.
        EXPECT_TRUE(o.error.empty()) << o.error;
    }
}

// The screenshot run's scale and window size: a value that is not one is a usage error (the run
// would otherwise make a picture of something else than was asked).
TEST(LaunchOptions, ScaleAndSize) {
    // percent, width and height are expected values, where 0 means not given. error says only
    // whether a usage message is expected.
    struct ScaleCase {
        const char* what;
        std::vector<const char*> args;
        int percent, width, height;
        bool error;
    };
    // The accepted scale range is 75 to 250 inclusive, with an optional trailing '%', and a
    // repeated --scale keeps the last value. A size is digits, an 'x', then digits, with lower and
    // upper bounds and nothing else around them.
    const ScaleCase cases[] = {
        {"neither", {"--screenshot", "a.bmp"}, 0, 0, 0, false},
        {"percent", {"--scale", "200"}, 200, 0, 0, false},
        {"percent sign", {"--scale", "150%"}, 150, 0, 0, false},
        {"range ends", {"--scale", "75", "--scale", "250"}, 250, 0, 0, false},
        {"below the range", {"--scale", "50"}, 0, 0, 0, true},
        {"above the range", {"--scale", "251"}, 0, 0, 0, true},
        {"a factor is not a percentage", {"--scale", "1.5"}, 0, 0, 0, true},
        {"scale without a value", {"--scale"}, 0, 0, 0, true},
        {"size", {"--size", "1280x720"}, 0, 1280, 720, false},
        {"both", {"--size", "2560x1440", "--scale", "200"}, 200, 2560, 1440, false},
        {"size without x", {"--size", "1280"}, 0, 0, 0, true},
        {"size too small", {"--size", "10x10"}, 0, 0, 0, true},
        {"size with a sign", {"--size", "-1280x720"}, 0, 0, 0, true},
        {"size with junk", {"--size", "1280x720px"}, 0, 0, 0, true},
        {"size too large a number", {"--size", "99999999x720"}, 0, 0, 0, true},
    };
    for (const ScaleCase& c : cases) {
        std::vector<const char*> argv{"orva"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const orva::LaunchOptions o = orva::parseLaunchOptions(int(argv.size()), argv.data());
        EXPECT_EQ(!o.error.empty(), c.error) << c.what << ": " << o.error;
        // For an error case only the error flag is checked; the other fields after a failed parse
        // are left unpinned.
        if (c.error)
            continue;
        EXPECT_EQ(o.scalePercent, c.percent) << c.what;
        EXPECT_EQ(o.windowWidth, c.width) << c.what;
        EXPECT_EQ(o.windowHeight, c.height) << c.what;
    }
}

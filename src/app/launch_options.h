#pragma once

#include "io/import_options.h"

#include <string>

namespace orva {

// A job run from the command line without opening a window (for scripts and automation).
enum class CommandLineTask {
    None,     // the normal editor run
    Help,     // print the usage text
    BuildWeb, // build the web game of `path` (or of the default scene) into `taskTarget`
    PackageWeb, // the same game as one .zip or .html file `taskTarget`
    Export,   // export the whole scene of `path` (or the default scene) to the file `taskTarget`
    Serve,    // serve the folder `taskTarget` over HTTP until interrupted
};

// What the command line asked for; filled by `parseLaunchOptions`, read by `main` and
// `Application::run`.
struct LaunchOptions {
    std::string path;           // scene, project or other file to open once the editor is up;
                                // the input of --build-web, --package-web and --export
    std::string screenshotPath; // when non-empty, the run ends after writing a screenshot here
    int frames = 30;            // 1-based number of the captured frame; never below 1
    int scalePercent = 0;       // --scale: the interface scale for this run in percent (75..250),
                                // instead of the preference; 0 when not given
    int windowWidth = 0;        // --size WxH: the window's size in points for this run; 0 when
    int windowHeight = 0;       // not given (a screenshot run is then 1440 x 900)

    CommandLineTask task = CommandLineTask::None;
    std::string taskTarget; // the folder or file named right after the task's option
    bool allowLan = false;  // --lan: serve to every IPv4 interface, not only this machine
    bool strict = false;    // --strict: a web build or package the level check finds problems in fails
    int autosaveSeconds = -1; // --autosave-seconds N (0 turns auto-save off); negative: the preference
    std::string error;      // non-empty: the task options make no sense (one sentence)
    io::ImportOptions import; // --import-scale, --import-up: for a model that a task reads
};

// Reads the arguments after the program name left to right, each compared as a whole:
// "--screenshot PATH", "--frames N" (atoi; anything below 2 gives 1), and any other non-empty
// argument not starting with '-' as the path to open (the last one wins), "--autosave-seconds N"
// (atoi, held to 0..86400). Everything else,
// including an option missing its value and "--opt=value" forms, is ignored silently.
// "--scale N" (a percentage from 75 to 250, "150" or "150%") and "--size WxH" (each at least 64)
// set the interface scale and window size of the run; a value that is not one fills `error`.
// The window-less tasks: "--help" (wins over everything else), "--build-web FOLDER",
// "--package-web FILE", "--export FILE", "--serve FOLDER" and the flags "--lan" and "--strict". A task option missing its value, or two
// different task options, fill `error` instead, so that a script never gets the editor by mistake.
// "--import-scale F" (a number from 0.000001 to 1000000) and "--import-up y|z" set `import`; a
// missing or bad value fills `error` too.
LaunchOptions parseLaunchOptions(int argc, const char* const* argv);

} // namespace orva

/*
 * Turns the program's arguments into a LaunchOptions in one left-to-right pass, each argument
 * compared as a whole string. A table pairs each window-less task option with its task and the
 * words naming its value, so one branch handles all four. Small helpers check --scale and --size
 * values digit by digit and reject anything out of range. Only the first problem found is kept in
 * error, since later ones leave it unchanged. --help is settled after the loop, where it replaces
 * any task and clears error.
 */
#include "app/launch_options.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace orva {

namespace {

// One entry of kTaskOptions: the exact argument text, the task it selects and the value it wants.
struct TaskOption {
    const char* name;
    CommandLineTask task;
    const char* valueName; // what the option needs after it, for the error message
};

const TaskOption kTaskOptions[] = {
    {"--build-web", CommandLineTask::BuildWeb, "an output folder"},
    {"--package-web", CommandLineTask::PackageWeb, "an output file (.zip or .html)"},
    {"--export", CommandLineTask::Export, "an output file"},
    {"--serve", CommandLineTask::Serve, "a folder"},
};

// A whole number made of digits only, at most 6 of them; false for anything else.
bool parseCount(std::string_view text, int* out) {
    // Six digits at most keeps n at or below 999999, so the accumulation cannot overflow int; a
    // sign, a space or empty text fails.
    if (text.empty() || text.size() > 6)
        return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    *out = n;
    return true;
}

bool parseScale(std::string_view text, int* percent) {
    // One trailing '%' is dropped, so "150%" and "150" both give 150; "%" alone becomes empty and
    // fails in parseCount.
    if (!text.empty() && text.back() == '%')
        text.remove_suffix(1);
    int n = 0;
    if (!parseCount(text, &n) || n < 75 || n > 250)
        return false;
    *percent = n;
    return true;
}

bool parseSize(std::string_view text, int* width, int* height) {
    // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280X720" or "1280x720x2"
    // fail because each part must be digits only.
    const size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !parseCount(text.substr(0, x), &w) || !parseCount(text.substr(x + 1), &h) ||
        w < 64 || h < 64)
        return false;
    *width = w;
    *height = h;
    return true;
}

} // namespace

LaunchOptions parseLaunchOptions(int argc, const char* const* argv) {
    LaunchOptions options;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg)
            continue;
        // Options that take a value consume it with ++i, so a consumed value is never read again
        // as an option or a path.
        const bool hasValue = i + 1 < argc && argv[i + 1];
        const TaskOption* taskOption = nullptr;
        for (const TaskOption& t : kTaskOptions)
            if (std::strcmp(arg, t.name) == 0)
                taskOption = &t;

        if (std::strcmp(arg, "--screenshot") == 0 && hasValue) {
            options.screenshotPath = argv[++i];
        } else if (std::strcmp(arg, "--frames") == 0 && hasValue) {
            // A non-number or "0" gives atoi 0, stored as 1; "--frames 2" stays 2.
            const int n = std::atoi(argv[++i]);
            options.frames = n < 2 ? 1 : n;
        } else if (std::strcmp(arg, "--autosave-seconds") == 0 && hasValue) {
            const int n = std::atoi(argv[++i]);
            // Held to 0..86400: "-5" gives 0 (auto-save off), "100000" gives 86400.
            options.autosaveSeconds = n < 0 ? 0 : (n > 86400 ? 86400 : n);
        } else if (std::strcmp(arg, "--scale") == 0 || std::strcmp(arg, "--size") == 0) {
            // Tells the two apart by the fourth character: "--scale" has 'c' there, "--size" has
            // 'i'.
            const bool scale = arg[3] == 'c';
            // A missing value is checked as the empty string, which both parsers reject, so error
            // is filled; a bad value is still consumed.
            const char* value = hasValue ? argv[++i] : "";
            if (!(scale ? parseScale(value, &options.scalePercent)
                        : parseSize(value, &options.windowWidth, &options.windowHeight)) &&
                options.error.empty())
                options.error = scale ? "--scale needs a percentage from 75 to 250, such as 150."
                                      : "--size needs a window size such as 1280x720.";
        } else if (std::strcmp(arg, "--help") == 0) {
            help = true;
        } else if (std::strcmp(arg, "--lan") == 0) {
            options.allowLan = true;
        } else if (std::strcmp(arg, "--strict") == 0) {
            options.strict = true;
        } else if (std::strcmp(arg, "--import-scale") == 0) {
            const char* value = hasValue ? argv[++i] : "";
            char* end = nullptr;
            // strtod must consume the whole value: "0.01" is accepted, while "0.01cm" stops at 'c'
            // and an empty value consumes nothing, so both are rejected.
            const double scale = std::strtod(value, &end);
            if (end != value && *end == '\0' && scale >= io::kMinImportScale && scale <= io::kMaxImportScale)
                options.import.scale = float(scale);
            else if (options.error.empty())
                options.error = "--import-scale needs a number from 0.000001 to 1000000 (0.01 turns centimetres into metres).";
        } else if (std::strcmp(arg, "--import-up") == 0) {
            const char* value = hasValue ? argv[++i] : "";
            // Exactly one letter; OR with 0x20 lowercases 'Y' or 'Z', since ASCII upper and lower
            // case differ only in that bit.
            if ((value[0] == 'y' || value[0] == 'z' || value[0] == 'Y' || value[0] == 'Z') && value[1] == '\0')
                options.import.upAxis = char(value[0] | 0x20);
            else if (options.error.empty())
                options.error = "--import-up needs y or z (the model's up axis).";
        } else if (taskOption) {
            // An empty next argument counts as missing. Nothing is consumed here, so the next
            // argument is read again as an argument of its own.
            if (!hasValue || argv[i + 1][0] == '\0') {
                if (options.error.empty())
                    options.error = std::string(taskOption->name) + " needs " + taskOption->valueName + ".";
                continue;
            }
            // Naming the same task twice is allowed, and the later target wins. Two different
            // tasks set error, but the later task and target are still stored.
            if (options.task != CommandLineTask::None && options.task != taskOption->task && options.error.empty())
                options.error = "Use only one of --build-web, --package-web, --export and --serve.";
            options.task = taskOption->task;
            options.taskTarget = argv[++i];
        } else if (arg[0] != '\0' && arg[0] != '-') {
            options.path = arg;
        }
    }
    // Settled after the loop so that --help wins wherever it appears.
    if (help) {
        options.task = CommandLineTask::Help;
        options.error.clear();
    }
    return options;
}

} // namespace orva

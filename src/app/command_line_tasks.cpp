/*
 * Runs the tasks that open no window. runCommandLineTask sends the parsed LaunchOptions to
 * buildWeb, packageWeb, exportScene or serve, or prints the usage text. Every task reads its INPUT
 * through loadInputScene, which handles the default scene, a project, a model or a .orva file. The
 * web tasks then widen that scene into levels with loadInputGame and gate the build with
 * passesLevelCheck. Failures and warnings go to err with the kAppName prefix through fail, and
 * result lines go to out. The status is 0 on success, 1 when a task fails and 2 for a malformed
 * command line.
 */
#include "app/command_line_tasks.h"

#include "app/qr_code.h"
#include "document/document.h"
#include "game/level_check.h"
#include "game/local_web_server.h"
#include "game/project_levels.h"
#include "game/web_build.h"
#include "game/web_package.h"
#include "io/export_options.h"
#include "io/file_utils.h"
#include "io/glb_export.h"
#include "io/model_import.h"
#include "io/obj_export.h"
#include "io/project.h"
#include "io/scene_file.h"
#include "version.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace orva {

namespace {

// [SECTION] Helpers

void fail(std::FILE* err, const std::string& message) { std::fprintf(err, "%s: %s\n", kAppName, message.c_str()); }

// A model import's progress on a terminal: one line rewritten in place ("Importing tree.fbx:
// reading 40%"), wiped when the import ends. Nothing when standard error is not a terminal, so
// scripts keep their one line per failure.
class TerminalImportProgress {
public:
    TerminalImportProgress(std::FILE* err, const std::string& name) : err_(err), name_(name) {
        // Whether err is a terminal is decided once, here. When it is not, callback returns an
        // empty function, so the import reports no progress.
        active_ = isatty(fileno(err)) == 1;
    }
    ~TerminalImportProgress() {
        // The ANSI sequence (carriage return, then erase to end of line) is written only if a
        // progress line was actually printed.
        if (active_ && shown_) {
            std::fputs("\r\033[K", err_);
            std::fflush(err_);
        }
    }
    io::ImportProgress callback() {
        if (!active_)
            return {};
        // The lambda captures this, so the object must outlive the import that calls it.
        return [this](io::ImportPhase phase, float fraction) {
            // A negative fraction means the percentage is unknown and only the phase is shown. The
            // value is rounded to the nearest percent: 0.396 gives 40.1, which becomes 40.
            const int percent = fraction >= 0.0f ? int(fraction * 100.0f + 0.5f) : -1;
            // Redrawing only when the phase or the percent changes keeps the terminal from being
            // flooded. The callback always returns true.
            if (shown_ && phase == phase_ && percent == percent_)
                return true;
            phase_ = phase;
            percent_ = percent;
            shown_ = true;
            std::fprintf(err_, "\r\033[KImporting %s: %s", name_.c_str(), io::importPhaseName(phase));
            if (percent >= 0)
                std::fprintf(err_, " %d%%", percent);
            std::fflush(err_);
            return true;
        };
    }

private:
    std::FILE* err_;
    std::string name_;
    bool active_ = false, shown_ = false;
    io::ImportPhase phase_ = io::ImportPhase::Reading;
    // -2 matches neither -1 nor any 0 to 100 value. The first call prints anyway, because shown_
    // is still false.
    int percent_ = -2;
};

// The scene a task works on: the scene file `path`, or the default scene when `path` is empty.
// `title` receives the file's stem, or "ORVA Game" for the default scene.
// `project`, when given, receives the project INPUT names (closed for any other input).
bool loadInputScene(const std::string& path, Scene& scene, std::string& title, std::FILE* err, std::string* error,
                    const io::ImportOptions& importOptions = {}, io::Project* projectOut = nullptr) {
    // A fresh Document supplies the default scene, which is copied out.
    if (path.empty()) {
        Document document;
        scene = document.state.scene;
        title = "ORVA Game";
        return true;
    }
    const std::string ext = io::lowerExtension(path);
    std::error_code ec;
    // The error_code overload returns false for a path that does not exist instead of throwing.
    const bool folder = std::filesystem::is_directory(io::pathFromUtf8(path), ec);
    // A folder, or a file named project.json, is opened as a project, and its active scene stands
    // in for it.
    if (folder || io::fileName(path) == "project.json") {
        // A project stands for its active scene.
        io::Project project;
        if (!project.open(path, error))
            return false;
        io::ProjectData data;
        std::vector<std::string> warnings;
        const std::string scenePath =
            io::pathToUtf8(io::pathFromUtf8(project.root) / io::pathFromUtf8(project.activeScene));
        if (!io::loadOrvaProject(scenePath, data, error, &warnings))
            return false;
        for (const std::string& warning : warnings)
            fail(err, "warning: " + warning);
        scene = std::move(data.scene);
        // The title is the name of the project's root folder.
        title = io::fileName(project.root);
        if (projectOut)
            *projectOut = std::move(project);
        return true;
    }
    // Only .orva scenes and importable models get past this check. Anything else, such as an
    // image, is an error here.
    if (ext != ".orva" && !io::isImportableModel(path)) {
        *error = path + " is not a scene or a model.";
        return false;
    }
    if (io::isImportableModel(path)) {
        // A model arrives in an empty scene, as the editor would import it into a new one.
        io::ImportResult result;
        std::string reason;
        Scene imported;
        bool ok;
        {
            // The braces end progress here, so its destructor wipes the progress line before any
            // warning below is printed.
            TerminalImportProgress progress(err, io::fileName(path));
            ok = io::importModel(imported, path, &result, &reason, importOptions, progress.callback());
        }
        if (!ok) {
            *error = "Cannot import " + path + ": " + reason;
            return false;
        }
        // Importer warnings and reader messages are both reported as plain warnings. They do not
        // fail the task.
        for (const std::string& warning : result.warnings)
            fail(err, "warning: " + warning);
        for (const std::string& message : result.readerMessages)
            fail(err, "warning: " + message);
        scene = std::move(imported);
        title = io::fileStem(path);
        return true;
    }
    // What remains is a .orva scene file.
    io::ProjectData data;
    std::vector<std::string> warnings;
    if (!io::loadOrvaProject(path, data, error, &warnings))
        return false;
    for (const std::string& warning : warnings)
        fail(err, "warning: " + warning);
    scene = std::move(data.scene);
    title = io::fileStem(path);
    return true;
}

// The game a web task builds: a project's level list (or its active scene alone), or the one
// scene of any other INPUT.
struct InputGame {
    Scene scene; // the project's active scene, or the input's scene
    game::ProjectLevels levels;
    std::string title;
};

// The single level holds a pointer into game.scene, so the InputGame must stay in place while its
// levels are used.
bool loadInputGame(const LaunchOptions& options, InputGame& game, std::FILE* err, std::string* error) {
    io::Project project;
    if (!loadInputScene(options.path, game.scene, game.title, err, error, options.import, &project))
        return false;
    // project stays unopened for every INPUT that is not a project, and such an input becomes one
    // level titled after it.
    if (!project.isOpen()) {
        game.levels.levels = {game::GameLevel{game.title, &game.scene}};
        return true;
    }
    std::vector<std::string> warnings;
    // The already loaded active scene is handed over with its name. Warnings are printed whether
    // or not the level list loads.
    const bool ok = game::loadProjectLevels(project, project.activeScene, game.scene, game.levels, warnings, error);
    for (const std::string& warning : warnings)
        fail(err, "warning: " + warning);
    return ok;
}

// The level check's problems, one warning line each; with --strict any problem stops the task
// before anything is written.
bool passesLevelCheck(const LaunchOptions& options, const InputGame& game, std::FILE* err) {
    // Every problem is printed. Without --strict the task goes on regardless. With --strict, one
    // problem yields "1 problem".
    const std::vector<std::string> problems = game::checkGameLevels(game.levels.levels);
    for (const std::string& problem : problems)
        fail(err, "warning: " + problem);
    if (options.strict && !problems.empty()) {
        fail(err, "The level check found " + std::to_string(problems.size()) +
                      (problems.size() == 1 ? " problem" : " problems") + "; nothing was built (--strict).");
        return false;
    }
    return true;
}

// [SECTION] Tasks

int buildWeb(const LaunchOptions& options, std::FILE* out, std::FILE* err) {
    InputGame input;
    std::string error;
    if (!loadInputGame(options, input, err, &error)) {
        fail(err, error);
        return 1;
    }
    // The check runs after loading and before anything is written, so --strict leaves the target
    // untouched.
    if (!passesLevelCheck(options, input, err))
        return 1;
    game::WebBuildResult result;
    if (!game::buildWebGame(input.levels.levels, options.taskTarget, game::WebBuildOptions{input.title}, &result,
                            &error)) {
        fail(err, "Web build failed: " + error);
        return 1;
    }
    // A missing Spawn Point only adds a note to the result line. The build still succeeds.
    std::fprintf(out, "Built web game in %s%s\n", result.outputDir.c_str(),
                 result.spawn.found ? "" : " (no Spawn Point in the scene: using a default start position)");
    // Scripts keep their one result line; a person at a terminal also gets the size report. The
    // level check's warnings (missing action targets among them) went to stderr before the build.
    if (isatty(fileno(out)) == 1 && result.report.files.size() > 0)
        std::fputs(game::sizeReportText(result.report).c_str(), out);
    return 0;
}

int packageWeb(const LaunchOptions& options, std::FILE* out, std::FILE* err) {
    game::PackageKind kind;
    std::string error;
    // The target's name is checked first, so a bad file name fails before any import or load work.
    if (!game::packageKindForPath(options.taskTarget, kind, &error)) {
        fail(err, error);
        return 1;
    }
    InputGame input;
    if (!loadInputGame(options, input, err, &error)) {
        fail(err, error);
        return 1;
    }
    if (!passesLevelCheck(options, input, err))
        return 1;
    game::WebPackageResult result;
    if (!game::packageWebGame(input.levels.levels, options.taskTarget, game::WebBuildOptions{input.title}, &result,
                              &error)) {
        fail(err, "Web package failed: " + error);
        return 1;
    }
    std::fprintf(out, "Packaged web game as %s%s\n", result.path.c_str(),
                 result.spawn.found ? "" : " (no Spawn Point in the scene: using a default start position)");
    // Unlike buildWeb, the size report is printed whether or not out is a terminal.
    std::fputs(game::sizeReportText(result.report).c_str(), out);
    return 0;
}

int exportScene(const LaunchOptions& options, std::FILE* out, std::FILE* err) {
    const std::string& target = options.taskTarget;
    const std::string ext = io::lowerExtension(target);
    // The extension is checked before loading, so a bad target costs no import. The comparison
    // uses the lowercased extension, so .GLB also passes.
    if (ext != ".glb" && ext != ".obj") {
        fail(err, "Cannot export to " + target + ": the file name must end in .glb or .obj.");
        return 1;
    }
    Scene scene;
    std::string title, error;
    if (!loadInputScene(options.path, scene, title, err, &error, options.import)) {
        fail(err, error);
        return 1;
    }
    // Default-constructed export options, passed to both the GLB and the OBJ exporter.
    const io::ExportOptions whole;
    const bool ok =
        ext == ".glb" ? io::exportGlb(scene, target, whole, &error) : io::exportObj(scene, target, whole, &error);
    if (!ok) {
        fail(err, "Export failed: " + error);
        return 1;
    }
    std::fprintf(out, "Exported %s\n", target.c_str());
    return 0;
}

int serve(const LaunchOptions& options, std::FILE* out, std::FILE* err) {
    std::error_code ec;
    // The error_code overload makes a missing path fail this check instead of throwing.
    if (!std::filesystem::is_directory(io::pathFromUtf8(options.taskTarget), ec)) {
        fail(err, "Cannot serve " + options.taskTarget + ": it is not a folder.");
        return 1;
    }
    // Blocked before the server thread starts, so that it inherits the mask and the signals
    // reach the sigwait below instead of ending the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    game::LocalWebServer server;
    std::string error;
    // The server is asked for port 8080. allowLan decides whether the local network is served as
    // well.
    if (!server.start(options.taskTarget, options.allowLan, 8080, &error)) {
        fail(err, "Could not start the game server: " + error);
        return 1;
    }
    std::string line = "Serving " + options.taskTarget + " at " + server.localUrl();
    if (options.allowLan) {
        const std::string lan = server.lanUrl();
        // An empty LAN address is reported as unknown rather than printed as a blank.
        line += lan.empty() ? " (local network address unknown)" : " and on the local network at " + lan;
    }
    std::fprintf(out, "%s\n", line.c_str());
    // On a terminal the phone address also comes as a QR code, drawn black on white.
    if (options.allowLan && isatty(fileno(out)) == 1) {
        const std::string code = qrCodeText(encodeQrCode(server.lanUrl()), true);
        std::fputs(code.c_str(), out);
    }
    std::fflush(out);

    int received = 0;
    // The thread waits here until SIGINT or SIGTERM arrives, then stops the server and exits with
    // status 0.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}

} // namespace

// Help prints this text to out, and a usage error prints it to err.
const char* commandLineUsage() {
    return "Usage: orva [options] [FILE]\n"
           "Opens FILE (a scene, a project folder or its project.json, a model or an image) in the editor.\n"
           "\n"
           "Options:\n"
           "  --screenshot FILE        write the window as a BMP file on the chosen frame, then exit\n"
           "  --frames N               the frame --screenshot captures (default 30)\n"
           "  --autosave-seconds N     auto-save unsaved work every N seconds this run (0: off)\n"
           "  --scale N                the interface scale in percent, 75 to 250 (default: the preference)\n"
           "  --size WxH               the window size in points (a screenshot's default is 1440x900)\n"
           "  --build-web FOLDER [INPUT]\n"
           "                           build the web game of INPUT (or of the default scene) into FOLDER\n"
           "  --package-web FILE.zip|FILE.html [INPUT]\n"
           "                           the web game of INPUT as one zip (index.html at its root, for game\n"
           "                           portals and web hosts) or one self-contained page that plays from disk\n"
           "  --export FILE.glb|FILE.obj [INPUT]\n"
           "                           export the whole scene of INPUT (or the default scene) to FILE\n"
           "                           INPUT is a .orva scene, a project (its folder or project.json) for its\n"
           "                           active scene (for a web game: its levels, when it lists them), or a\n"
           "                           model (.fbx .obj .gltf .glb .dae .ply .stl .3ds)\n"
           "                           imported into an empty scene\n"
           "  --import-scale F         with a model as INPUT: scale it by F after its own unit conversion\n"
           "                           (0.01 turns centimetres into metres; default 1)\n"
           "  --import-up y|z          with a model as INPUT: the model's up axis (default y)\n"
           "                           (on a terminal, a model's import shows its progress on standard error)\n"
           "  --serve FOLDER           serve FOLDER over HTTP (from port 8080) until interrupted\n"
           "  --strict                 with --build-web or --package-web: fail (status 1, nothing written)\n"
           "                           when the level check finds a problem (each is printed as a warning)\n"
           "  --lan                    with --serve: also serve to other devices on the local network\n"
           "                           (on a terminal the address is also shown as a QR code)\n"
           "  --help                   show this text\n"
           "\n"
           "--build-web, --package-web, --export, --serve and --help open no window: they print one\n"
           "result line (--package-web then a size report, as --build-web does on a terminal) and exit\n"
           "with status 0, or report the failure on standard error with status 1; an option missing\n"
           "its value prints its name and this text with status 2.\n";
}

bool hasCommandLineTask(const LaunchOptions& options) {
    // A parse error counts as a task, so a malformed command line gets status 2 here instead of
    // opening the window.
    return options.task != CommandLineTask::None || !options.error.empty();
}

int runCommandLineTask(const LaunchOptions& options, std::FILE* out, std::FILE* err) {
    // A command line that makes no sense is a usage error: the reason, then the usage, status 2.
    if (!options.error.empty()) {
        fail(err, options.error);
        std::fputs(commandLineUsage(), err);
        return 2;
    }
    // None leaves the switch and returns 0 without doing anything.
    switch (options.task) {
    case CommandLineTask::Help:
        std::fputs(commandLineUsage(), out);
        return 0;
    case CommandLineTask::BuildWeb:
        return buildWeb(options, out, err);
    case CommandLineTask::PackageWeb:
        return packageWeb(options, out, err);
    case CommandLineTask::Export:
        return exportScene(options, out, err);
    case CommandLineTask::Serve:
        return serve(options, out, err);
    case CommandLineTask::None:
        break;
    }
    return 0;
}

} // namespace orva

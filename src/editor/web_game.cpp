// The web game commands: build the scene into a folder, serve it with the built-in server and open
// the browser. When phones are allowed, a window shows the network address as a QR code for the
// phone's camera.
//
// Index of this file:
// [SECTION] Build folder
// [SECTION] Build and serve
// [SECTION] Phone window

#include "editor/web_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <imgui.h>

#include "document/document.h"
#include "editor/status_line.h"
#include "game/project_levels.h"
#include "game/web_build.h"
#include "game/web_package.h"
#include "io/file_utils.h"
#include "io/project.h"

namespace orva {

namespace {

// The port handed to every server start in build; the address shown to the user is read back from
// the server with localUrl afterwards, not formed from this number.
constexpr int kFirstWebPort = 8080;

// Shared by build and openInBrowser when no opener is installed or the opener reports failure.
std::string openItYourself(const std::string& url) { return "Open " + url + " in your web browser to play"; }

// A game of a project's levels is named for the project; a lone scene for its file.
std::string gameTitle(const Document& document, const io::Project& project) {
    // A project with levels names the game even when the open scene is unsaved: the title is the
    // file name of the project root.
    if (project.isOpen() && !project.levels.empty())
        return io::fileName(project.root);
    return document.path.empty() ? std::string("ORVA Game") : io::fileStem(document.path);
}

// The game a build makes: the project's levels with the open scene as the editor holds it, or the
// open scene alone. Warnings (a level skipped) go to the Messages window.
bool gameLevels(const Document& document, const io::Project& project, game::ProjectLevels& levels,
                StatusLine& status, std::string* error) {
    // Used only when the open scene is built alone; an unsaved document gives "Untitled".
    const std::string name = document.path.empty() ? std::string("Untitled") : io::fileStem(document.path);
    std::vector<std::string> warnings;
    bool ok = true;
    // An unsaved document inside a project has no path to place among the levels, so it is built
    // alone.
    if (!project.isOpen() || document.path.empty()) {
        levels.levels = {game::GameLevel{name, &document.state.scene}};
    } else {
        // The open scene's path relative to the project root. For example, root "/p" and document
        // "/p/levels/a.scene" give "levels/a.scene".
        const std::string openScene =
            io::pathToUtf8(io::pathFromUtf8(document.path).lexically_relative(io::pathFromUtf8(project.root)));
        ok = game::loadProjectLevels(project, openScene, document.state.scene, levels, warnings, error);
    }
    // The level check's problems come with the build's report (logWarnings), each once.
    for (const std::string& warning : warnings)
        status.log(MessageKind::Warning, warning);
    return ok;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Build folder
//-----------------------------------------------------------------------------

std::string webBuildDirectory(const Document& document, const io::Project& project,
                              const std::function<std::string()>& preferenceFolder) {
    // The folder follows the open document, not gameTitle, so a project build lands in
    // root/Builds/<scene>_web, e.g. "level1_web".
    const std::string folderName =
        (document.path.empty() ? std::string("Untitled") : io::fileStem(document.path)) + "_web";
    if (project.isOpen())
        return io::pathToUtf8(io::pathFromUtf8(project.root) / "Builds" / io::pathFromUtf8(folderName));
    if (!document.path.empty())
        return io::pathToUtf8(io::pathFromUtf8(document.path).parent_path() / io::pathFromUtf8(folderName));
    // Plain string concatenation: a null function or an empty result gives the relative
    // "WebBuild/Untitled_web".
    return (preferenceFolder ? preferenceFolder() : std::string()) + "WebBuild/Untitled_web";
}

// Either callable may be empty. Without openUrl the status line asks the user to open the address;
// without encodeQrCode the phone window gets a default QrCode.
WebGameController::WebGameController(std::function<bool(const std::string& url)> openUrl,
                                     std::function<QrCode(std::string_view text)> encodeQrCode)
    : openUrl_(std::move(openUrl)), encodeQrCode_(std::move(encodeQrCode)) {}

//-----------------------------------------------------------------------------
// [SECTION] Build and serve
//-----------------------------------------------------------------------------

void WebGameController::build(const Document& document, const io::Project& project, const std::string& folder, bool run,
                              StatusLine& status) {
    // A copy, so the per-build title never sticks to the stored options.
    game::WebBuildOptions options = options_;
    options.title = gameTitle(document, project);

    game::WebBuildResult result;
    std::string buildError;
    game::ProjectLevels levels;
    // Short-circuit: the build runs only after the levels load. Both steps write buildError, so
    // either failure shows one modal.
    if (!gameLevels(document, project, levels, status, &buildError) ||
        !game::buildWebGame(levels.levels, folder, options, &result, &buildError)) {
        status.error("Web build failed", buildError);
        return;
    }
    // Set only after a successful build and before the server starts, so a failed start still
    // leaves lastBuild_ pointing at the finished folder.
    lastBuild_ = folder;
    // The report is kept and logged before the run branch, so build-only and build-and-run both
    // keep it.
    keepReport(result.report, folder);
    logWarnings(result.report, status);
    const std::string suffix =
        result.spawn.found ? std::string() : " (no Spawn Point in the scene: using a default start position)";
    if (!run) {
        status.set("Built web game in " + folder + suffix);
        return;
    }

    std::string serverError;
    // On failure the built files stay in the folder; only the error modal reports it.
    if (!server_.start(folder, allowLan_, kFirstWebPort, &serverError)) {
        status.error("Could not start the game server", serverError);
        return;
    }
    // When no browser could be opened, the status line says where to go instead.
    const std::string url = server_.localUrl();
    // An empty opener counts as a failed launch.
    if (openUrl_ && openUrl_(url))
        status.set("Game running at " + url + suffix);
    else
        status.set(openItYourself(url) + suffix);
    // Recomputed on every run, so a later run without LAN (or with no LAN address) hides the
    // window.
    showPhoneWindow_ = allowLan_ && !server_.lanUrl().empty();
}

// Does nothing while the server has no address; it never rebuilds.
void WebGameController::openInBrowser(StatusLine& status) {
    const std::string url = server_.localUrl();
    if (url.empty())
        return;
    if (!openUrl_ || !openUrl_(url))
        status.set(openItYourself(url));
}

// The phone window closes itself on its next draw if the LAN address is gone.
void WebGameController::stopServer(StatusLine& status) {
    server_.stop();
    status.set("Game server stopped");
}

//-----------------------------------------------------------------------------
// [SECTION] Phone window
//-----------------------------------------------------------------------------

const QrCode& WebGameController::lanQrCode() {
    // Re-encoded only when the URL changes, so steady frames reuse the cached code; an empty URL
    // is cached the same way.
    const std::string url = server_.lanUrl();
    if (url != lanQrUrl_) {
        lanQr_ = encodeQrCode_ ? encodeQrCode_(url) : QrCode();
        lanQrUrl_ = url;
    }
    return lanQr_;
}

// Called every frame; it returns at once while the window is hidden.
void WebGameController::drawPhoneWindow() {
    // The window goes with the server: it is closed for good once the address is gone.
    if (showPhoneWindow_ && server_.lanUrl().empty())
        showPhoneWindow_ = false;
    if (!showPhoneWindow_)
        return;
    const float font = ImGui::GetFontSize();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Centred on the main work area only when the window appears, so a position the user chose is
    // kept.
    ImGui::SetNextWindowPos(
        ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.5f),
        ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // Width is 20 font sizes; height 0 lets ImGui fit the content.
    ImGui::SetNextWindowSize(ImVec2(20.0f * font, 0.0f), ImGuiCond_Appearing);
    if (ImGui::Begin("Play on Your Phone", &showPhoneWindow_, ImGuiWindowFlags_NoCollapse)) {
        const QrCode& code = lanQrCode();
        ImGui::TextWrapped("Scan the code with the camera of a phone on the same network, or open:");
        ImGui::TextWrapped("%s", lanQrUrl_.c_str());
        ImGui::Spacing();
        // Centred, as large as the window allows up to 10 pixels a module at a 16-pixel font.
        const float avail = ImGui::GetContentRegionAvail().x;
        // The cap scales with the font. A 16-pixel font gives lround(10) = 10, and a 20-pixel font
        // gives lround(12.5) = 13.
        const int modulePixels = qrModulePixels(code.size, avail, 2, static_cast<int>(std::lround(font * 0.625f)));
        const float side = qrCodeSide(code, modulePixels);
        // Clamped at zero, so a code wider than the row starts at the left edge instead of being
        // pushed left.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (avail - side) * 0.5f));
        qrCodeImage("##phoneqr", code, modulePixels);
        ImGui::Spacing();
        // Width -1 stretches the button across the row.
        if (ImGui::Button("Close", ImVec2(-1.0f, 0.0f)))
            showPhoneWindow_ = false;
    }
    ImGui::End();
}

//-----------------------------------------------------------------------------
// [SECTION] Packages and the size report
//-----------------------------------------------------------------------------

void WebGameController::keepReport(const game::SizeReport& report, const std::string& target) {
    // Overwritten by each successful build or package; reportTarget_ records which output the
    // report describes.
    report_ = report;
    reportTarget_ = target;
    const std::string text = "Size report for " + target + ":\n" + game::sizeReportText(report);
    // Also written to stdout and flushed at once, so the text appears even when stdout is
    // buffered.
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void WebGameController::logWarnings(const game::SizeReport& report, StatusLine& status) {
    for (const std::string& warning : report.warnings)
        status.log(MessageKind::Warning, "Web game: " + warning);
}

void WebGameController::package(const Document& document, const io::Project& project, const std::string& path,
                               StatusLine& status) {
    // Uses the same options and title as build, so a package and a served build of one scene
    // match.
    game::WebBuildOptions options = options_;
    options.title = gameTitle(document, project);
    game::WebPackageResult result;
    std::string error;
    game::ProjectLevels levels;
    if (!gameLevels(document, project, levels, status, &error) ||
        !game::packageWebGame(levels.levels, path, options, &result, &error)) {
        status.error("Web package failed", error);
        return;
    }
    // Packaging leaves lastBuild_ and the server untouched.
    keepReport(result.report, path);
    logWarnings(result.report, status);
    std::string line = "Packaged web game as " + path + " (" + game::byteSizeText(result.report.packageBytes) + ")";
    if (!result.report.warnings.empty())
        line += ": " + std::to_string(result.report.warnings.size()) + " warning(s) in the Tools panel";
    status.set(line);
}

// Only records the request; the modal opens on the next drawLargePageModal call, inside that
// frame's window stack.
void WebGameController::askLargePage(size_t estimatedBytes) {
    largePageBytes_ = estimatedBytes;
    openLargePage_ = true;
}

void WebGameController::drawLargePageModal(const std::function<void()>& exportPage,
                                           const std::function<void()>& exportZip) {
    // A one-shot flag, so OpenPopup runs once per request and not on every frame.
    if (openLargePage_) {
        openLargePage_ = false;
        ImGui::OpenPopup("Export Single HTML File");
    }
    // EndPopup is reached only when BeginPopupModal returned true, as ImGui requires.
    if (!ImGui::BeginPopupModal("Export Single HTML File", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::Text("This scene makes a page of about %s.", game::byteSizeText(largePageBytes_).c_str());
    ImGui::TextWrapped("Pages above %s open slowly and are hard to send; a web package (zip) suits a scene "
                       "this large better.",
                       game::byteSizeText(game::kSingleHtmlLargeBytes).c_str());
    ImGui::Spacing();
    // Each button closes the modal first; an empty callback just closes it.
    if (ImGui::Button("Export Web Package Instead")) {
        ImGui::CloseCurrentPopup();
        if (exportZip)
            exportZip();
    }
    ImGui::SameLine();
    if (ImGui::Button("Export Anyway")) {
        ImGui::CloseCurrentPopup();
        if (exportPage)
            exportPage();
    }
    ImGui::SameLine();
    // Escape cancels too, but only while the modal is drawn.
    if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGuiKey_Escape))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace orva

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editor/qr_code_view.h"
#include "game/local_web_server.h"
#include "game/size_report.h"
#include "game/web_build.h"

namespace orva {

class Document;
class StatusLine;
namespace io {
class Project;
}

// The folder a web build goes to (UTF-8): the project's "Builds" folder, else beside the scene file,
// else "WebBuild" below the folder `preferenceFolder` gives (the program's writable folder, ending
// with a separator; when it is empty or not given, below the working folder). `preferenceFolder` is
// asked only in that last case, since the platform may create the folder when asked.
std::string webBuildDirectory(const Document& document, const io::Project& project,
                              const std::function<std::string()>& preferenceFolder);

// The web game as the editor runs it: the last build, the local server that serves it, whether
// phones on the network may reach it, and the "Play on Your Phone" window with the QR code of its
// network address. Build failures go to the error modal, outcomes to the status line.
class WebGameController {
public:
    // `openUrl` opens an address in the browser (true when handed over; empty: never);
    // `encodeQrCode` makes the phone code (empty: no code).
    WebGameController(std::function<bool(const std::string& url)> openUrl,
                      std::function<QrCode(std::string_view text)> encodeQrCode);

    // Builds the document's scene as a web game into `folder`; with `run` also serves it and opens
    // the browser, and when phones are allowed and the network address is known, shows the phone
    // window.
    void build(const Document& document, const io::Project& project, const std::string& folder, bool run,
               StatusLine& status);
    // Opens the running game's local address in the browser; says where to go when it cannot.
    void openInBrowser(StatusLine& status);
    void stopServer(StatusLine& status);
    // Writes the document's game as one zip or one .html file (by `path`'s extension), with the
    // same build options; the size report follows on the terminal and in the Tools panel.
    void package(const Document& document, const io::Project& project, const std::string& path, StatusLine& status);

    // Compression and texture limits of every build and package ("Web Build Options" in the Game
    // menu); the title is set per build from the document.
    game::WebBuildOptions& buildOptions() { return options_; }
    // The report of the last successful build or package; empty before the first.
    const game::SizeReport& lastReport() const { return report_; }
    const std::string& lastReportTarget() const { return reportTarget_; }

    // Before a single-page export of a scene too large for it: asks whether to go on. Call
    // askLargePage with the estimate, then drawLargePageModal every frame; `exportPage` and
    // `exportZip` run on the user's choice.
    void askLargePage(size_t estimatedBytes);
    void drawLargePageModal(const std::function<void()>& exportPage, const std::function<void()>& exportZip);

    // The QR code of the server's network address, encoded again only when the address changes;
    // empty when there is none.
    const QrCode& lanQrCode();
    // "Play on Your Phone": the running game's network address as a QR code, while it is served to
    // the local network and the window is open.
    void drawPhoneWindow();

    game::LocalWebServer& server() { return server_; }
    const game::LocalWebServer& server() const { return server_; }
    // Serve web builds to phones on the local network too; the menu and the Tools panel toggle it.
    bool& allowLan() { return allowLan_; }
    // UTF-8 folder of the last successful build; empty before the first.
    const std::string& lastBuild() const { return lastBuild_; }
    bool phoneWindowOpen() const { return showPhoneWindow_; }

private:
    // Keeps the report for the Tools panel and prints it on the terminal.
    void keepReport(const game::SizeReport& report, const std::string& target);
    // Every warning of the report in the Messages window, where the build's other outcomes go.
    void logWarnings(const game::SizeReport& report, StatusLine& status);

    std::function<bool(const std::string& url)> openUrl_;
    std::function<QrCode(std::string_view text)> encodeQrCode_;
    game::LocalWebServer server_;
    bool allowLan_ = false;
    std::string lastBuild_;
    game::WebBuildOptions options_;
    game::SizeReport report_;
    std::string reportTarget_; // the folder or file the report is about
    size_t largePageBytes_ = 0; // the estimate the large-page question shows
    bool openLargePage_ = false;
    bool showPhoneWindow_ = false;
    QrCode lanQr_; // the code of lanQrUrl_
    std::string lanQrUrl_;
};

} // namespace orva

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editor/qr_code_view.h"
#include "game/local_web_server.h"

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
    void build(const Document& document, const std::string& folder, bool run, StatusLine& status);
    // Opens the running game's local address in the browser; says where to go when it cannot.
    void openInBrowser(StatusLine& status);
    void stopServer(StatusLine& status);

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
    std::function<bool(const std::string& url)> openUrl_;
    std::function<QrCode(std::string_view text)> encodeQrCode_;
    game::LocalWebServer server_;
    bool allowLan_ = false;
    std::string lastBuild_;
    bool showPhoneWindow_ = false;
    QrCode lanQr_; // the code of lanQrUrl_
    std::string lanQrUrl_;
};

} // namespace orva

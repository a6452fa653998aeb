#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/brand_images.h"
#include "editor/qr_code_view.h"

// What the editor needs of the application it runs in: the native file dialogs, a browser, QR
// codes, the branding images and the user's folders. The application fills an AppServices in and
// hands it to the Editor; tests fill it with fakes. The editor never reaches the platform otherwise.
namespace orva {

// The operating system's open-file and save-file dialogs, without blocking the frame loop: a dialog
// is started with a caller-chosen tag and its answer waits until the editor polls it. Main thread.
class FileDialogs {
public:
    enum class Kind {
        Open = 0, // open an existing file
        Save = 1, // choose a file to write
    };

    struct Filter {
        std::string name;    // label in the dialog's type list
        std::string pattern; // semicolon-separated extensions without dots ("png;jpg"); "*" or empty: all files
    };

    struct Result {
        int tag = 0;           // the tag given to show
        bool accepted = false; // the user chose a file: `path` holds it
        bool failed = false;   // no dialog could be shown: `error` says why
        std::string path;      // the chosen file (only the first one when several were chosen)
        std::string error;     // the platform's message when `failed`
        // Neither flag set: the user cancelled.
    };

    virtual ~FileDialogs() = default;

    // Starts a dialog and returns at once; its Result arrives through poll, in a later frame or
    // already before show returns. An empty `defaultLocation` lets the system choose where it opens.
    virtual void show(Kind kind, int tag, const std::vector<Filter>& filters, const std::string& defaultLocation) = 0;
    // Moves the oldest waiting result into `out` and returns true; false (with `out` untouched) when
    // none waits.
    virtual bool poll(Result& out) = 0;
    // True while at least one dialog is open.
    virtual bool pending() const = 0;
    // Asks for a folder; false, leaving `path` untouched, when none was chosen or no folder picker exists.
    virtual bool chooseDirectory(std::string& path) const = 0;
};

// A folder of the user's where dialogs may start.
enum class UserFolder { Documents, Home };

// Every member may be left empty: the editor then behaves as on a machine without that facility.
struct AppServices {
    // Not owned; outlives the editor. Null: every dialog fails, so the in-app file browser opens.
    FileDialogs* fileDialogs = nullptr;
    // Opens a web address in the default browser; true when it was handed over. Empty: never.
    std::function<bool(const std::string& url)> openUrl;
    // The QR code of `text`; an empty code when it cannot be encoded. Empty: no codes are shown.
    std::function<QrCode(std::string_view text)> encodeQrCode;
    // Uploads the branding images (the GL context is current); true only when all three exist.
    // Empty: no branding, so no splash.
    std::function<bool(BrandImages& images)> loadBranding;
    // Releases what loadBranding made, while the GL context is current; safe to call again.
    std::function<void(BrandImages& images)> releaseBranding;
    // The folder in UTF-8, without a trailing separator; empty when it is not known.
    std::function<std::string(UserFolder folder)> userFolder;
    // Shows the file or folder at `path` in the desktop's file manager; false with one sentence in
    // `error` when it cannot. Empty: not available.
    std::function<bool(const std::string& path, std::string* error)> showInFileManager;
    // The program's own writable folder in UTF-8, ending with a separator; empty when not known.
    std::function<std::string()> preferenceFolder;
    // The user's preferences file (io/preferences.h). Empty, or a function giving an empty path:
    // the editor runs on the defaults and keeps changes for this run only.
    std::function<std::string()> preferencesFile;
    // The folder of auto-saved recovery files and session locks (io/recovery_files.h). Empty, or a
    // function giving an empty path: no auto-save and no crash recovery.
    std::function<std::string()> recoveryFolder;
};

} // namespace orva

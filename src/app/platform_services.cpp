/*
 * Builds the AppServices the editor runs on. Each service is a lambda that forwards to SDL or to
 * the program's own helpers for QR codes, branding, preferences, recovery files and the file
 * manager; the file dialogs are passed in rather than created.
 */
#include "app/platform_services.h"

#include <SDL3/SDL.h>

#include "app/branding.h"
#include "app/file_manager.h"
#include "app/qr_code.h"
#include "io/preferences.h"
#include "io/recovery_files.h"
#include "version.h"

namespace orva {

namespace {

// Empty when SDL reports no folder. Separators are trimmed only while more than one character
// remains, so a root "/" stays "/".
std::string sdlFolder(SDL_Folder folder) {
    const char* path = SDL_GetUserFolder(folder);
    if (!path || !*path)
        return {};
    std::string text = path;
    // SDL ends the folder with a separator; the dialogs and the prompt show it without.
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

} // namespace

AppServices platformServices(FileDialogs* dialogs) {
    AppServices services;
    services.fileDialogs = dialogs;
    // Returns SDL_OpenURL's own success result.
    services.openUrl = [](const std::string& url) { return SDL_OpenURL(url.c_str()); };
    services.encodeQrCode = [](std::string_view text) { return encodeQrCode(text); };
    services.loadBranding = [](BrandImages& images) { return loadBrandImages(images); };
    services.releaseBranding = [](BrandImages& images) { releaseBrandImages(images); };
    services.userFolder = [](UserFolder folder) {
        // Documents maps to SDL's documents folder; every other UserFolder value maps to the home
        // folder.
        return sdlFolder(folder == UserFolder::Documents ? SDL_FOLDER_DOCUMENTS : SDL_FOLDER_HOME);
    };
    services.preferenceFolder = [] {
        std::string folder;
        // SDL_GetPrefPath returns memory the caller releases with SDL_free, so the text is copied
        // first; when it fails the folder is an empty string.
        if (char* pref = SDL_GetPrefPath("ORVA", kAppName)) {
            folder = pref;
            SDL_free(pref);
        }
        return folder;
    };
    services.preferencesFile = [] { return io::preferencesPath(); };
    services.showInFileManager = [](const std::string& path, std::string* error) {
        return showInFileManager(path, error);
    };
    services.recoveryFolder = [] { return io::recoveryFolder(); };
    return services;
}

} // namespace orva

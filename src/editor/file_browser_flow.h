#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/app_services.h"
#include "editor/file_browser.h"
#include "editor/file_flow.h"

// The in-app file browser as the editor uses it: it stands in for the native dialog when none can be
// shown, or always when the preferences ask for it, and its answer goes where a dialog's would.
namespace orva {

class Renderer;
struct TextureData;

struct FileBrowserFlow {
    FileBrowser browser;
    DialogTag tag = DialogTag::None; // what the open browser chooses a file for
    // The image the preview shows, loaded once for the path the browser asks about.
    std::string thumbnailPath;
    std::shared_ptr<const TextureData> thumbnail;
};

// Opens the browser for `tag` (its title, and previews when choosing a texture) at `location`
// with `filters`. Its places are `projectRoot` (empty when no project is open) and the folders of
// `recentFiles`. Previews are drawn by `renderer`, which must outlive the open browser.
void openFileBrowser(FileBrowserFlow& flow, bool save, DialogTag tag, const std::vector<FileDialogs::Filter>& filters,
                     const std::string& location, const std::string& projectRoot,
                     const std::vector<std::string>& recentFiles, Renderer& renderer);

// What the browser answered this frame: None while it is closed or still open, Chosen with
// `path`, or Cancelled; `tag` is what it was opened for.
struct FileBrowserAnswer {
    FileBrowser::Outcome outcome = FileBrowser::Outcome::None;
    DialogTag tag = DialogTag::None;
    std::string path;
};
FileBrowserAnswer drawFileBrowserFlow(FileBrowserFlow& flow);

} // namespace orva

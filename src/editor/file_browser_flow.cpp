// The editor's side of the in-app file browser: it stands in for the native dialog when none can be
// shown, or always when the preferences ask for it, and its answer goes where a dialog's would.

#include "editor/file_browser_flow.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "io/file_utils.h"
#include "io/image.h"
#include "render/renderer.h"

namespace orva {

namespace fs = std::filesystem;

namespace {

// Gives the browser its title from the dialog's tag; None, and any tag not listed, falls through
// to "Choose File".
const char* browserTitle(DialogTag tag) {
    switch (tag) {
    case DialogTag::OpenScene:
    case DialogTag::OpenAny:
        return "Open";
    case DialogTag::SaveSceneAs:
        return "Save Scene As";
    case DialogTag::ExportObjScene:
    case DialogTag::ExportObjSelected:
    case DialogTag::ExportGlbScene:
    case DialogTag::ExportGlbSelected:
    case DialogTag::ExportWebPackage:
    case DialogTag::ExportSingleHtml:
        return "Export";
    case DialogTag::ImportFbx:
    case DialogTag::ImportObj:
    case DialogTag::ImportModel:
        return "Import";
    case DialogTag::MaterialTexture:
    case DialogTag::RelinkTexture:
        return "Choose Texture";
    case DialogTag::None:
        break;
    }
    return "Choose File";
}

} // namespace

// Turns the dialog's tag and filters into a browser request, opens the browser and keeps the tag
// in `flow` so drawFileBrowserFlow can hand it back with the answer.
void openFileBrowser(FileBrowserFlow& flow, bool save, DialogTag tag, const std::vector<FileDialogs::Filter>& filters,
                     const std::string& location, const std::string& projectRoot,
                     const std::vector<std::string>& recentFiles, Renderer& renderer) {
    FileBrowser::Request request;
    request.title = browserTitle(tag);
    request.save = save;
    for (const FileDialogs::Filter& f : filters)
        request.filters.push_back(FileBrowserFilter{f.name, f.pattern});
    request.startPath = location;
    request.thumbnails = tag == DialogTag::MaterialTexture;
    if (tag == DialogTag::OpenAny)
        request.acceptsFolder = [](const std::string& folder) {
            std::error_code ec;
            return fs::is_regular_file(io::pathFromUtf8(folder) / "project.json", ec);
        };
    FileBrowser& browser = flow.browser;
    browser.open(std::move(request));
    flow.tag = tag;
    // Forgets the last preview, so the new browser's first image is loaded afresh rather than
    // matched against an older path.
    flow.thumbnailPath.clear();
    flow.thumbnail.reset();

    // Recent places: the project and the folders of recent projects and scenes.
    browser.places.clear();
    // Skips empty folders, such as the project root when no project is open, and duplicates: two
    // recent scenes in one folder give one place.
    auto addPlace = [&](const std::string& folder) {
        if (!folder.empty() && std::find(browser.places.begin(), browser.places.end(), folder) == browser.places.end())
            browser.places.push_back(folder);
    };
    addPlace(projectRoot);
    for (const std::string& recent : recentFiles)
        addPlace(io::pathToUtf8(io::pathFromUtf8(recent).parent_path()));
    // Holds `flow` and `renderer` by reference, so both must outlive the open browser. One image
    // is cached, and it is reloaded only when the asked path changes.
    browser.thumbnail = [&flow, &renderer](const std::string& path) -> uint64_t {
        if (!renderer.initialized || !io::isImageFile(path))
            return 0;
        if (path != flow.thumbnailPath) {
            flow.thumbnailPath = path;
            flow.thumbnail = io::loadTextureFile(path);
        }
        // A failed load leaves `thumbnail` empty, so this gives 0. The path is still recorded, so
        // the same file is not retried every frame.
        return flow.thumbnail ? renderer.textureHandle(flow.thumbnail) : 0;
    };
}

FileBrowserAnswer drawFileBrowserFlow(FileBrowserFlow& flow) {
    FileBrowserAnswer answer;
    answer.outcome = flow.browser.draw(&answer.path);
    answer.tag = flow.tag;
    // Clears the tag once an answer arrives, so a later None frame does not carry the tag of a
    // finished request.
    if (answer.outcome != FileBrowser::Outcome::None)
        flow.tag = DialogTag::None;
    return answer;
}

} // namespace orva

// The editor's side of the in-app file browser: it stands in for the native dialog when none can be
// shown, or always when the preferences ask for it, and its answer goes where a dialog's would.

#include "editor/editor.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "io/file_utils.h"
#include "io/image.h"

namespace orva {

namespace fs = std::filesystem;

namespace {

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

void Editor::openFileBrowser(bool save, DialogTag tag, const std::vector<FileDialogs::Filter>& filters,
                             const std::string& location) {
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
    fileBrowser_.open(std::move(request));
    browserTag_ = tag;
    lastThumbnailPath_.clear();
    lastThumbnail_.reset();

    // Recent places: the project and the folders of recent projects and scenes.
    fileBrowser_.places.clear();
    auto addPlace = [&](const std::string& folder) {
        if (!folder.empty() && std::find(fileBrowser_.places.begin(), fileBrowser_.places.end(), folder) ==
                                   fileBrowser_.places.end())
            fileBrowser_.places.push_back(folder);
    };
    if (project_.isOpen())
        addPlace(project_.root);
    for (const std::string& recent : preferences_.recentFiles) {
        std::error_code ec;
        const fs::path p = io::pathFromUtf8(recent);
        addPlace(io::pathToUtf8(fs::is_directory(p, ec) ? p.parent_path() : p.parent_path()));
    }
    fileBrowser_.thumbnail = [this](const std::string& path) -> uint64_t {
        if (!renderer_.initialized || !io::isImageFile(path))
            return 0;
        if (path != lastThumbnailPath_) {
            lastThumbnailPath_ = path;
            lastThumbnail_ = io::loadTextureFile(path);
        }
        return lastThumbnail_ ? renderer_.textureHandle(lastThumbnail_) : 0;
    };
}

void Editor::drawFileBrowserModal() {
    std::string chosen;
    switch (fileBrowser_.draw(&chosen)) {
    case FileBrowser::Outcome::None:
        break;
    case FileBrowser::Outcome::Chosen:
        handleDialogPath(browserTag_, chosen);
        browserTag_ = DialogTag::None;
        break;
    case FileBrowser::Outcome::Cancelled:
        // A cancelled Save As drops the action that waited for it, as a cancelled dialog does.
        if (browserTag_ == DialogTag::SaveSceneAs)
            flow_.pendingAction = PendingAction::None;
        browserTag_ = DialogTag::None;
        break;
    }
}

} // namespace orva

#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// The in-app file browser: the fallback when no native file dialog can be shown, and the user's
// choice in Preferences. It lists one folder at a time and answers with one path; what is done with
// the path is the caller's business.
namespace orva {

// One row of a folder listing.
struct FileBrowserEntry {
    std::string name;
    bool folder = false;
    uintmax_t size = 0;      // bytes; 0 for folders
    std::time_t modified = 0; // seconds since the epoch; 0 when unknown
};

// What a browser shows files of: a label and extensions without dots ("png;jpg"); an empty
// pattern or "*" shows every file.
struct FileBrowserFilter {
    std::string name;
    std::string pattern;
};

// The entries of `folder`, folders first, then by name without regard to ASCII case. Names
// starting with '.' only with `showHidden`; files only when they match `filter`. False with the
// operating system's reason in `error` when the folder cannot be read.
bool listFolder(const std::string& folder, bool showHidden, const FileBrowserFilter& filter,
                std::vector<FileBrowserEntry>& out, std::string* error = nullptr);

// `name` matches `filter` (the extension compared without regard to ASCII case).
bool matchesFilter(const std::string& name, const FileBrowserFilter& filter);

// The completions of a typed absolute path: every entry of its folder part whose name starts
// with the last component, as full paths (folders end in '/'), sorted; hidden ones only when the
// typed component starts with '.' or `showHidden`.
std::vector<std::string> completePath(const std::string& typed, bool showHidden);

// The longest common start of `options` (empty for none).
std::string commonPrefix(const std::vector<std::string>& options);

// "1.2 KB", "3.4 MB" and so on; plain bytes below 1 KB.
std::string formatSize(uintmax_t bytes);

class FileBrowser {
public:
    enum class Outcome { None, Chosen, Cancelled };

    struct Request {
        std::string title;  // what the user is doing ("Open", "Save Scene As", ...)
        bool save = false;  // choosing a file to write: a new name may be typed
        std::vector<FileBrowserFilter> filters; // the first one is in use; "All files" is added
        std::string startPath; // a folder, or a file whose folder opens and whose name is prefilled
        bool thumbnails = false; // show a preview of a selected image
        // A folder the user may choose itself (a project folder, say); null: folders are entered.
        std::function<bool(const std::string& folder)> acceptsFolder;
    };

    // Opens the browser's modal on the next draw.
    void open(Request request);
    bool isOpen() const { return visible_; }

    // Places offered on the left besides Home: project root, recent folders. Set before draw.
    std::vector<std::string> places;
    // Texture of an image file for the preview (0: none). Empty: no previews.
    std::function<uint64_t(const std::string& path)> thumbnail;

    // Draws the modal (call every frame where popups may open). Chosen: `*chosen` holds the
    // absolute path; a save whose folder is missing creates the folder first, after saying so.
    Outcome draw(std::string* chosen);

    // For tests and the caller: the folder shown and the text of the path bar.
    const std::string& folder() const { return folder_; }
    std::string& pathText() { return pathText_; }
    const std::string& message() const { return message_; }

    static constexpr const char* kPopupName = "File Browser###file-browser";

private:
    void navigate(const std::string& folder, bool remember = true);
    void refresh();
    // Acts on the path bar: enters a folder, or chooses a file. True when a path was chosen.
    bool confirm(std::string* chosen);
    void drawToolbar();
    void drawPlaces();
    void drawListing(std::string* chosen, bool* done);
    void drawNewFolder();
    FileBrowserFilter currentFilter() const;

    Request request_;
    bool openNext_ = false;
    bool visible_ = false;
    std::string folder_;
    std::vector<std::string> back_; // folders visited before, newest last
    std::vector<FileBrowserEntry> entries_;
    std::string listError_;
    std::string pathText_;
    std::string message_; // one line under the path bar (a refusal, a question)
    std::string confirmCreate_; // the missing folder the next confirm creates
    bool showHidden_ = false;
    int filterIndex_ = 0;
    int selected_ = -1;
    bool newFolderOpen_ = false;
    std::string newFolderName_;
    bool focusPath_ = false;
};

} // namespace orva

// The in-app file browser.
//
// Index of this file:
// [SECTION] Listing and completion
// [SECTION] Browser state
// [SECTION] Drawing

#include "editor/file_browser.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "editor/ui_scale.h"
#include "editor/fit_widgets.h"
#include "editor/window_fit.h"
#include "io/file_utils.h"

namespace orva {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] Listing and completion
//-----------------------------------------------------------------------------

namespace {

// Orders names without regard to ASCII case, and only when the lowercased copies are equal falls
// back to a byte comparison of the originals, so "README" and "Readme" still get a fixed order
// ("README" first, since uppercase bytes are smaller).
bool lessNoCase(const std::string& a, const std::string& b) {
    const std::string la = io::asciiLower(a), lb = io::asciiLower(b);
    return la != lb ? la < lb : a < b;
}

// Converts a file timestamp to time_t by shifting it by the difference between the file clock's
// current time and the system clock's current time, since file_time_type's clock need not be the
// system clock.
std::time_t toTimeT(fs::file_time_type t) {
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    return std::chrono::system_clock::to_time_t(system);
}

// An empty pattern and "*" both let every file through; the "All files" filter that open() appends
// uses "*".
bool isAllPattern(const std::string& pattern) { return pattern.empty() || pattern == "*"; }

} // namespace

// The pattern is a ';'-separated list of extensions without dots, each lowercased and compared
// with the name's lowercased extension after its first character. For example, pattern "png;JPG"
// against "photo.jpg": the piece "JPG" becomes "jpg" and matches.
bool matchesFilter(const std::string& name, const FileBrowserFilter& filter) {
    if (isAllPattern(filter.pattern))
        return true;
    const std::string ext = io::lowerExtension(name);
    // An extension shorter than two characters (none, or a lone dot) matches nothing but the
    // all-files pattern.
    if (ext.size() < 2)
        return false;
    size_t start = 0;
    // The `<=` lets the piece after the last ';' be checked too. When `end` reaches the pattern's
    // size, `start` becomes size + 1 and the loop ends. An empty piece, as in "a;;b", never equals
    // a real extension.
    while (start <= filter.pattern.size()) {
        size_t end = filter.pattern.find(';', start);
        if (end == std::string::npos)
            end = filter.pattern.size();
        if (io::asciiLower(filter.pattern.substr(start, end - start)) == ext.substr(1))
            return true;
        start = end + 1;
    }
    return false;
}

// Fills `out` with the folder's entries. Names starting with '.' are skipped unless showHidden.
// Folders always pass, while files must match `filter`. Size is 0 for folders or when it cannot be
// read, and `modified` is 0 when the time is unknown. Returns false only when the folder cannot be
// opened.
bool listFolder(const std::string& folder, bool showHidden, const FileBrowserFilter& filter,
                std::vector<FileBrowserEntry>& out, std::string* error) {
    out.clear();
    std::error_code ec;
    fs::directory_iterator it(io::pathFromUtf8(folder), ec);
    if (ec) {
        io::setError(error, io::fileError("read the folder", folder, ec) + ".");
        return false;
    }
    // An error while stepping ends the loop with the entries read so far and still returns true,
    // without a message.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        FileBrowserEntry entry;
        entry.name = io::pathToUtf8(it->path().filename());
        if (!showHidden && !entry.name.empty() && entry.name[0] == '.')
            continue;
        std::error_code statEc;
        // When the type cannot be read, is_directory gives false and the entry is handled as a
        // file, so the filter applies to it.
        entry.folder = it->is_directory(statEc);
        if (!entry.folder && !matchesFilter(entry.name, filter))
            continue;
        if (!entry.folder) {
            const uintmax_t size = it->file_size(statEc);
            entry.size = statEc ? 0 : size;
        }
        const fs::file_time_type time = it->last_write_time(statEc);
        entry.modified = statEc ? 0 : toTimeT(time);
        out.push_back(std::move(entry));
    }
    // Folders first, then lessNoCase, the same order the listing table shows.
    std::sort(out.begin(), out.end(), [](const FileBrowserEntry& a, const FileBrowserEntry& b) {
        return a.folder != b.folder ? a.folder : lessNoCase(a.name, b.name);
    });
    return true;
}

// Completes the part after the last '/': lists the folder before it and returns each entry
// starting with that part, as the typed text with the full name put in and a '/' after folders.
// For example, "/home/u/Do" may give "/home/u/Documents/" and "/home/u/Downloads/". Text without
// '/' gives nothing.
std::vector<std::string> completePath(const std::string& typed, bool showHidden) {
    std::vector<std::string> options;
    const size_t slash = typed.rfind('/');
    if (slash == std::string::npos)
        return options;
    // A slash at index 0 means the root, so "/us" lists "/".
    const std::string folder = slash == 0 ? "/" : typed.substr(0, slash);
    const std::string prefix = typed.substr(slash + 1);
    // Typing a leading dot shows hidden entries even while they are off, so ".con" can complete to
    // ".config/".
    const bool hidden = showHidden || (!prefix.empty() && prefix[0] == '.');
    std::vector<FileBrowserEntry> entries;
    // The default filter has an empty pattern, so every file is offered; a folder that cannot be
    // read gives no options.
    if (!listFolder(folder, hidden, FileBrowserFilter{}, entries))
        return options;
    for (const FileBrowserEntry& e : entries)
        if (e.name.compare(0, prefix.size(), prefix) == 0)
            options.push_back(typed.substr(0, slash + 1) + e.name + (e.folder ? "/" : ""));
    // Sorted again byte by byte, because listFolder's order puts folders first and ignores case.
    std::sort(options.begin(), options.end());
    return options;
}

// The longest start shared by every option: "/a/Docs/" and "/a/Downloads/" give "/a/Do". One
// option returns itself, and none returns an empty string.
std::string commonPrefix(const std::vector<std::string>& options) {
    if (options.empty())
        return {};
    std::string prefix = options.front();
    for (const std::string& o : options) {
        size_t n = 0;
        while (n < prefix.size() && n < o.size() && prefix[n] == o[n])
            ++n;
        prefix.resize(n);
    }
    return prefix;
}

// Uses 1024-based units, dividing until the value is below 1024 or the unit is TB. For example,
// 1536 becomes "1.5 KB" and 5,000,000 becomes 4.77 MB, shown as "4.8 MB". Counts below 1024 show
// whole bytes, and values stay at most four digits before the point except past 1024 TB.
std::string formatSize(uintmax_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f %s", value, units[unit]);
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Browser state
//-----------------------------------------------------------------------------

void FileBrowser::open(Request request) {
    // Resets history, messages and selection for a new request. An existing folder as start path
    // is shown as is. Any other path splits into its parent folder and a name prefilled in the
    // path bar. A missing folder falls back to HOME when it is absolute, else "/".
    request_ = std::move(request);
    // Appended after the caller's filters, so index 0 picks the caller's first filter, or this one
    // when the caller gave none.
    request_.filters.push_back(FileBrowserFilter{"All files", "*"});
    filterIndex_ = 0;
    back_.clear();
    message_.clear();
    confirmCreate_.clear();
    newFolderOpen_ = false;
    selected_ = -1;
    std::error_code ec;
    const fs::path start = io::pathFromUtf8(request_.startPath);
    std::string folder = request_.startPath;
    std::string name;
    // is_directory is false for a path that does not exist, so a new save target "dir/new.txt"
    // starts in "dir" with "new.txt" typed.
    if (!start.empty() && !fs::is_directory(start, ec)) {
        folder = io::pathToUtf8(start.parent_path());
        name = io::pathToUtf8(start.filename());
    }
    if (folder.empty() || !fs::is_directory(io::pathFromUtf8(folder), ec)) {
        const char* home = std::getenv("HOME");
        folder = home && home[0] == '/' ? home : "/";
    }
    // Not remembered for Back. navigate also sets pathText_, which the next line replaces to add
    // the name.
    navigate(folder, false);
    pathText_ = io::pathToUtf8(io::pathFromUtf8(folder_) / io::pathFromUtf8(name));
    // With no name, the bar ends in '/' so typing continues inside the folder and confirm treats
    // the text as a folder.
    if (name.empty() && (pathText_.empty() || pathText_.back() != '/'))
        pathText_ += '/';
    // The popup itself opens in the next draw() call; focusPath_ gives the path bar the keyboard
    // there.
    openNext_ = true;
    focusPath_ = true;
}

// An index outside the filters gives a default filter with an empty pattern, which passes every
// file.
FileBrowserFilter FileBrowser::currentFilter() const {
    if (filterIndex_ < 0 || size_t(filterIndex_) >= request_.filters.size())
        return {};
    return request_.filters[size_t(filterIndex_)];
}

// weakly_canonical resolves ".." and links for the part that exists, and the text is kept as typed
// when it fails. The old folder goes to Back only when `remember` is set and the folder really
// changes, so repeats do not stack. The selection is cleared because its index belongs to the old
// listing.
void FileBrowser::navigate(const std::string& folder, bool remember) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(io::pathFromUtf8(folder), ec);
    const std::string target = ec ? folder : io::pathToUtf8(canonical);
    if (remember && !folder_.empty() && folder_ != target)
        back_.push_back(folder_);
    folder_ = target;
    pathText_ = folder_ == "/" ? folder_ : folder_ + "/";
    selected_ = -1;
    refresh();
}

// Re-reads the folder with the current hidden and filter settings; the caller must run it after
// changing either. The old error is cleared first, so a folder that now opens shows its listing
// again.
void FileBrowser::refresh() {
    listError_.clear();
    listFolder(folder_, showHidden_, currentFilter(), entries_, &listError_);
}

// Acts on the path bar. Relative text is resolved against the shown folder. An existing folder is
// chosen if acceptsFolder accepts it, otherwise entered. In save mode a missing parent folder is
// created only on a second press for the same folder. Returns true with `chosen` set when a path
// is picked.
bool FileBrowser::confirm(std::string* chosen) {
    if (pathText_.empty())
        return false;
    fs::path typed = io::pathFromUtf8(pathText_);
    if (typed.is_relative())
        typed = io::pathFromUtf8(folder_) / typed;
    const std::string path = io::pathToUtf8(typed.lexically_normal());
    std::error_code ec;
    if (fs::is_directory(typed, ec)) {
        std::string folder = path;
        // Drops trailing slashes but never the lone "/", so "/home/u/" becomes "/home/u".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (request_.acceptsFolder && request_.acceptsFolder(folder)) {
            *chosen = folder;
            return true;
        }
        navigate(folder);
        message_.clear();
        focusPath_ = true;
        return false;
    }
    // Reached only when the text is not an existing folder: a trailing '/' asked for a folder, so
    // nothing is chosen.
    if (!pathText_.empty() && pathText_.back() == '/') {
        message_ = "The folder " + path + " does not exist.";
        return false;
    }
    if (request_.save) {
        const fs::path parent = typed.lexically_normal().parent_path();
        // confirmCreate_ remembers which folder the warning was about. If the path now names
        // another missing folder, the user is asked again before anything is created.
        if (!parent.empty() && !fs::exists(parent, ec)) {
            const std::string parentText = io::pathToUtf8(parent);
            if (confirmCreate_ != parentText) {
                confirmCreate_ = parentText;
                message_ = "The folder " + parentText + " does not exist. Press Save again to create it.";
                focusPath_ = true;
                return false;
            }
            // Creates every missing folder in the chain, e.g. both "a" and "a/b" for "a/b/file".
            fs::create_directories(parent, ec);
            if (ec) {
                message_ = io::fileError("create the folder", parentText, ec) + ".";
                // Cleared so the next press asks again instead of retrying at once.
                confirmCreate_.clear();
                return false;
            }
        }
    }
    *chosen = io::pathToUtf8(typed.lexically_normal());
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing
//-----------------------------------------------------------------------------

namespace {

// A folder or page glyph drawn in a square the height of a text line.
void drawIcon(bool folder) {
    // All coordinates are fractions of the line height, so the glyph scales with the font.
    const float side = ImGui::GetTextLineHeight();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (folder) {
        const ImU32 c = IM_COL32(230, 190, 90, 255);
        list->AddRectFilled(ImVec2(p.x + 1, p.y + side * 0.22f), ImVec2(p.x + side * 0.5f, p.y + side * 0.35f), c, 1.0f);
        list->AddRectFilled(ImVec2(p.x + 1, p.y + side * 0.32f), ImVec2(p.x + side - 1, p.y + side * 0.85f), c, 2.0f);
    } else {
        const ImU32 c = IM_COL32(190, 200, 215, 255);
        list->AddRect(ImVec2(p.x + side * 0.2f, p.y + 1), ImVec2(p.x + side * 0.8f, p.y + side - 1), c, 1.0f);
        list->AddLine(ImVec2(p.x + side * 0.32f, p.y + side * 0.4f), ImVec2(p.x + side * 0.68f, p.y + side * 0.4f), c);
        list->AddLine(ImVec2(p.x + side * 0.32f, p.y + side * 0.6f), ImVec2(p.x + side * 0.68f, p.y + side * 0.6f), c);
    }
    // The draw-list shapes take no layout space; the Dummy reserves the square and moves the
    // cursor on.
    ImGui::Dummy(ImVec2(side, side));
}

// Zero is what listFolder stores when the time could not be read, shown as an empty cell. The
// format is 16 characters, the width sample "0000-00-00 00:00" used for the column.
std::string formatTime(std::time_t t) {
    if (t == 0)
        return "";
    std::tm local{};
    if (!localtime_r(&t, &local))
        return "";
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
    return text;
}

// The widest text `format` makes with digits in the current font: proportional fonts give digits
// different widths, so the sample is written with the widest one.
float widestDigitsWidth(const char* format) {
    // Finds the digit that draws widest in the current font; on a tie the earlier digit is kept.
    char widest = '0';
    for (char c = '1'; c <= '9'; ++c) {
        const char a[2] = {c, 0}, b[2] = {widest, 0};
        if (ImGui::CalcTextSize(a).x > ImGui::CalcTextSize(b).x)
            widest = c;
    }
    std::string sample = format;
    // Only the '0' characters are replaced, so dots, dashes, colons and unit letters are measured
    // as they are.
    std::replace(sample.begin(), sample.end(), '0', widest);
    return ImGui::CalcTextSize(sample.c_str()).x;
}

// `name` as it fits in `width`: whole, or its start and its end around "..." (the extension stays
// readable).
std::string elideMiddle(const std::string& name, float width) {
    if (ImGui::CalcTextSize(name.c_str()).x <= width)
        return name;
    // True for UTF-8 continuation bytes (10xxxxxx); both cut points step over them so a multi-byte
    // character is never split.
    auto isContinuation = [&](size_t i) {
        return i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80;
    };
    // Keep the last quarter of the room for the end, the rest for the start.
    const float dots = ImGui::CalcTextSize("...").x;
    size_t tail = name.size();
    // The end grows backwards one whole character at a time while its text fits in a quarter of
    // the room left beside "...".
    while (tail > 0 && ImGui::CalcTextSize(name.c_str() + tail - 1).x <= 0.25f * (width - dots)) {
        --tail;
        while (tail > 0 && isContinuation(tail))
            --tail;
    }
    const float tailWidth = ImGui::CalcTextSize(name.c_str() + tail).x;
    size_t head = 0;
    // The start then takes as many whole characters as still fit together with "..." and the end.
    // The result can be just "..." and the end when the column is very narrow.
    while (head < tail) {
        size_t next = head + 1;
        while (isContinuation(next))
            ++next;
        if (ImGui::CalcTextSize(name.c_str(), name.c_str() + next).x + dots + tailWidth > width)
            break;
        head = next;
    }
    return name.substr(0, head) + "..." + name.substr(tail);
}

} // namespace

void FileBrowser::drawToolbar() {
    // Back pops the last remembered folder and navigates without remembering, so going back never
    // adds to the history.
    ImGui::BeginDisabled(back_.empty());
    if (ImGui::Button("Back")) {
        const std::string previous = back_.back();
        back_.pop_back();
        navigate(previous, false);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    // At "/", the parent is "/" itself, and navigate records nothing because the folder does not
    // change.
    if (ImGui::Button("Up")) {
        const fs::path parent = io::pathFromUtf8(folder_).parent_path();
        if (!parent.empty())
            navigate(io::pathToUtf8(parent));
    }
    ImGui::SameLine();
    if (ImGui::Button("Home")) {
        const char* home = std::getenv("HOME");
        if (home && home[0] == '/')
            navigate(home);
    }
    ImGui::SameLine();
    // Opens the name field that drawNewFolder draws under the path bar.
    if (ImGui::Button("New Folder")) {
        newFolderOpen_ = true;
        newFolderName_.clear();
    }
    ImGui::SameLine();
    // The checkbox writes showHidden_ directly; refresh re-lists with it.
    if (ImGui::Checkbox("Hidden files", &showHidden_))
        refresh();
    // The filter goes to a line of its own when its name does not fit beside the buttons.
    const FileBrowserFilter current = currentFilter();
    // The combo's width is estimated as its text, its frame padding on both sides, and the square
    // arrow button.
    const float filterWidth = ImGui::CalcTextSize(current.name.c_str()).x +
                              ImGui::GetStyle().FramePadding.x * 2.0f + ImGui::GetFrameHeight();
    ImGui::SameLine();
    if (ImGui::GetContentRegionAvail().x < filterWidth)
        ImGui::NewLine();
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::BeginCombo("##filter", current.name.c_str())) {
        for (size_t i = 0; i < request_.filters.size(); ++i)
            if (ImGui::Selectable(request_.filters[i].name.c_str(), int(i) == filterIndex_)) {
                filterIndex_ = int(i);
                refresh();
            }
        ImGui::EndCombo();
    }
}

// The field takes the keyboard when the window appears and on every frame while the name is empty.
// Names with '/', ".", ".." or an existing entry are refused with a message. A created folder is
// entered and remembered for Back.
void FileBrowser::drawNewFolder() {
    if (!newFolderOpen_)
        return;
    ImGui::TextUnformatted("New folder name:");
    ImGui::SameLine();
    if (ImGui::IsWindowAppearing() || newFolderName_.empty())
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(ui::em(17.0f));
    const bool entered = ImGui::InputText("##new-folder", &newFolderName_, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if ((ImGui::Button("Create") || entered) && !newFolderName_.empty()) {
        std::error_code ec;
        if (newFolderName_.find('/') != std::string::npos || newFolderName_ == "." || newFolderName_ == "..") {
            message_ = "A folder name cannot contain '/' or be \".\" or \"..\".";
        } else {
            const fs::path made = io::pathFromUtf8(folder_) / io::pathFromUtf8(newFolderName_);
            // If exists fails, the folder is treated as absent and create_directory reports the
            // failure.
            if (fs::exists(made, ec))
                message_ = "\"" + newFolderName_ + "\" already exists here.";
            else if (!fs::create_directory(made, ec))
                message_ = io::fileError("create the folder", newFolderName_, ec) + ".";
            else {
                newFolderOpen_ = false;
                message_.clear();
                navigate(io::pathToUtf8(made));
            }
        }
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel##new-folder"))
        newFolderOpen_ = false;
}

void FileBrowser::drawPlaces() {
    // Each place is a selectable that is highlighted when it is the shown folder; empty folders
    // are skipped.
    auto place = [&](const char* label, const std::string& folder) {
        if (folder.empty())
            return;
        if (ImGui::Selectable(label, folder == folder_))
            navigate(folder);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
            ImGui::SetTooltip("%s", folder.c_str());
    };
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        place("Home", home);
    place("Computer", "/");
    ImGui::Separator();
    ImGui::TextDisabled("Recent places");
    // `places` is filled by the caller. A path whose last component is empty, such as "/", shows
    // in full, and PushID keeps places with the same last name apart.
    for (size_t i = 0; i < places.size(); ++i) {
        ImGui::PushID(int(i));
        place(io::fileName(places[i]).empty() ? places[i].c_str() : io::fileName(places[i]).c_str(), places[i]);
        ImGui::PopID();
    }
}

// Draws the listing, or only the error when the folder could not be read. A click puts the entry's
// full path in the bar, with '/' after folders. A double-click confirms after the table, because
// confirm may navigate and refresh would replace entries_ while the loop still reads them.
void FileBrowser::drawListing(std::string* chosen, bool* done) {
    if (!listError_.empty()) {
        ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.45f, 1.0f), "%s", listError_.c_str());
        return;
    }
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;
    if (!ImGui::BeginTable("##listing", 4, flags, ImVec2(0.0f, -1.0f)))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    // Size and date columns as wide as their widest possible text, so neither is ever cut, whatever
    // the folder holds; names take the rest and shorten when they must.
    const float padding = 2.0f * ImGui::GetStyle().CellPadding.x;
    // The icon column is one line height wide, the same square drawIcon fills.
    ImGui::TableSetupColumn("##icon", ImGuiTableColumnFlags_WidthFixed, ImGui::GetTextLineHeight());
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn(
        "Size", ImGuiTableColumnFlags_WidthFixed,
        std::max({widestDigitsWidth("0000.0 KB"), widestDigitsWidth("0000.0 MB"), widestDigitsWidth("0000.0 GB"),
                  widestDigitsWidth("0000.0 TB"), ImGui::CalcTextSize("Size").x}) +
            padding);
    ImGui::TableSetupColumn("Modified", ImGuiTableColumnFlags_WidthFixed,
                            std::max(widestDigitsWidth("0000-00-00 00:00"), ImGui::CalcTextSize("Modified").x) +
                                padding);
    ImGui::TableHeadersRow();
    std::string enter;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const FileBrowserEntry& e = entries_[i];
        ImGui::PushID(int(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        drawIcon(e.folder);
        ImGui::TableNextColumn();
        const ImGuiSelectableFlags sel = ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick;
        // A name too long for the column shortens in the middle; the whole name is its tooltip.
        const std::string shown = elideMiddle(e.name, ImGui::GetContentRegionAvail().x);
        const bool shortened = shown.size() != e.name.size();
        // The row's highlight reaches half the item spacing up and down: no more than the cell
        // padding, so rows meet without covering each other.
        const ImGuiStyle& style = ImGui::GetStyle();
        // Item spacing of twice the cell padding makes the highlight reach one cell padding above
        // and below the text.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x, 2.0f * style.CellPadding.y));
        // When shortened, the text after "##" is hidden by ImGui and only feeds the id, so the
        // row's id follows the full name.
        const bool clicked =
            ImGui::Selectable(shortened ? (shown + "##" + e.name).c_str() : e.name.c_str(), selected_ == int(i), sel);
        ImGui::PopStyleVar();
        if (clicked) {
            selected_ = int(i);
            const std::string full = io::pathToUtf8(io::pathFromUtf8(folder_) / io::pathFromUtf8(e.name));
            pathText_ = e.folder ? full + "/" : full;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                enter = pathText_;
        }
        if (shortened && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
            ImGui::SetTooltip("%s", e.name.c_str());
        ImGui::TableNextColumn();
        // Folders leave the size cell empty.
        if (!e.folder)
            ImGui::TextDisabled("%s", formatSize(e.size).c_str());
        ImGui::TableNextColumn();
        ImGui::TextDisabled("%s", formatTime(e.modified).c_str());
        ImGui::PopID();
    }
    ImGui::EndTable();
    if (!enter.empty()) {
        pathText_ = enter;
        *done = confirm(chosen);
    }
}

// Call every frame. Returns Chosen with `chosen` set, Cancelled on Cancel, Escape or when ImGui
// closes the modal, and None otherwise. open() only sets openNext_, so OpenPopup runs here under
// the same ID stack as BeginPopupModal, which ImGui needs to pair them.
FileBrowser::Outcome FileBrowser::draw(std::string* chosen) {
    if (openNext_) {
        openNext_ = false;
        visible_ = true;
        ImGui::OpenPopup(kPopupName);
    }
    if (!visible_)
        return Outcome::None;
    // ImGui takes the id only from the text after "###", so the title can change with each request
    // while the window stays the same.
    const std::string title = request_.title + " - File Browser###file-browser";
    // About 57 by 35 characters, at most the screen, centred each time it opens.
    ui::fitNextWindowToScreen();
    ImGui::SetNextWindowSize(ui::atMostScreen(ImVec2(ui::em(57.0f), ui::em(35.0f))), ImGuiCond_Appearing);
    // False when the modal is no longer open; this is reported once as Cancelled and visible_ is
    // cleared.
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings)) {
        visible_ = false;
        return Outcome::Cancelled;
    }
    Outcome outcome = Outcome::None;
    bool done = false;
    // Escape is ignored in the frame the modal appears, so an Escape press from that frame cannot
    // cancel it at once.
    const bool appearing = ImGui::IsWindowAppearing();

    drawToolbar();
    // The path bar: type a folder or a file; Tab completes, Enter goes there or chooses.
    if (focusPath_) {
        ImGui::SetKeyboardFocusHere();
        focusPath_ = false;
    }
    // Tab replaces the text with the longest start shared by every completion, only when that adds
    // something. For example, with "Documents/" and "Downloads/" under "/a/", "/a/D" grows to
    // "/a/Do", while "/a/Do" stays. The lambda captures nothing, so it converts to ImGui's
    // callback pointer; `this` comes back through UserData.
    auto completion = [](ImGuiInputTextCallbackData* data) -> int {
        if (data->EventFlag != ImGuiInputTextFlags_CallbackCompletion)
            return 0;
        auto* self = static_cast<FileBrowser*>(data->UserData);
        const std::string typed(data->Buf, size_t(data->BufTextLen));
        const std::string common = commonPrefix(completePath(typed, self->showHidden_));
        if (common.size() > typed.size()) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, common.c_str());
        }
        return 0;
    };
    // Leaves 140 scaled pixels for the Save/Open button beside the bar.
    ImGui::SetNextItemWidth(-scaled(140.0f));
    const bool entered = ImGui::InputText("##path", &pathText_,
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion,
                                          completion, this);
    const bool pathActive = ImGui::IsItemActive();
    const ImVec2 pathMin = ImGui::GetItemRectMin(), pathMax = ImGui::GetItemRectMax();
    ImGui::SameLine();
    // Enter in the path bar counts as pressing Save or Open.
    const bool confirmed = ImGui::Button(request_.save ? "Save" : "Open", ImVec2(-1.0f, 0.0f)) || entered;
    if (pathActive) {
        // A few completions while typing, directly below the bar as wide as it (a tooltip would
        // follow the mouse, wherever it rests), and never past the screen's right edge.
        const std::vector<std::string> options = completePath(pathText_, showHidden_);
        // Hidden when the only completion is exactly the typed text, since there is nothing left
        // to suggest.
        if (!options.empty() && !(options.size() == 1 && options[0] == pathText_)) {
            const ImGuiViewport* viewport = ImGui::GetMainViewport();
            const float right = viewport->WorkPos.x + viewport->WorkSize.x;
            const float width = std::min(pathMax.x - pathMin.x, right - pathMin.x);
            ImGui::SetNextWindowPos(ImVec2(pathMin.x, pathMax.y));
            ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
            ImGui::BeginTooltip();
            const float textWidth = width - 2.0f * ImGui::GetStyle().WindowPadding.x;
            // At most eight suggestions, each shortened at its start so the distinguishing end
            // stays visible.
            for (size_t i = 0; i < options.size() && i < 8; ++i)
                ImGui::TextUnformatted(ui::elideStart(options[i], textWidth).c_str());
            if (options.size() > 8)
                ImGui::TextDisabled("... %zu more (Tab completes)", options.size() - 8);
            ImGui::EndTooltip();
        }
    }
    if (!message_.empty())
        ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.35f, 1.0f), "%s", message_.c_str());
    drawNewFolder();
    // confirm runs before the listing is drawn, so a folder it enters is listed in this same
    // frame.
    if (confirmed)
        done = confirm(chosen);

    // Places on the left, the folder on the right, the preview beside it when there is one.
    const float footer = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("##places", ImVec2(ui::em(11.0f), -footer), ImGuiChildFlags_Borders);
    drawPlaces();
    ImGui::EndChild();
    ImGui::SameLine();
    // The caller's thumbnail function gives a texture id for the selected file. Zero means no
    // preview and no preview column.
    uint64_t preview = 0;
    if (request_.thumbnails && thumbnail && selected_ >= 0 && size_t(selected_) < entries_.size() &&
        !entries_[size_t(selected_)].folder)
        preview = thumbnail(io::pathToUtf8(io::pathFromUtf8(folder_) / io::pathFromUtf8(entries_[size_t(selected_)].name)));
    const float previewWidth = preview ? ui::em(12.0f) : 0.0f;
    // The listing gives up the preview's width plus an 8-pixel gap when a preview is shown.
    ImGui::BeginChild("##folder", ImVec2(preview ? -previewWidth - 8.0f : 0.0f, -footer), ImGuiChildFlags_Borders);
    // Once the path bar has confirmed a choice, the listing is skipped so a double-click cannot
    // confirm a second time in the same frame.
    if (!done)
        drawListing(chosen, &done);
    ImGui::EndChild();
    if (preview) {
        ImGui::SameLine();
        ImGui::BeginChild("##preview", ImVec2(0.0f, -footer));
        ImGui::Image(ImTextureRef(ImTextureID(preview)), ImVec2(previewWidth - 8.0f, previewWidth - 8.0f));
        ImGui::EndChild();
    }
    // The folder's path; a long one loses its start ("...") rather than running under Cancel.
    const float cancelWidth = ui::em(8.0f);
    // Cancel sits at the right edge, and the folder path gets the width from the cursor to it.
    const float cancelX = ImGui::GetWindowWidth() - ImGui::GetStyle().WindowPadding.x - cancelWidth;
    const float pathWidth = cancelX - ImGui::GetCursorPosX() - ImGui::GetStyle().ItemSpacing.x;
    ImGui::TextDisabled("%s", ui::elideStart(folder_, pathWidth).c_str());
    ImGui::SameLine(cancelX);
    const bool cancelled =
        ImGui::Button("Cancel", ImVec2(cancelWidth, 0.0f)) || (!appearing && ImGui::IsKeyPressed(ImGuiKey_Escape, false));

    // A choice made in the same frame as Cancel wins.
    if (done) {
        outcome = Outcome::Chosen;
    } else if (cancelled) {
        outcome = Outcome::Cancelled;
    }
    // Closing clears visible_, so later calls return None until open() is called again.
    if (outcome != Outcome::None) {
        ImGui::CloseCurrentPopup();
        visible_ = false;
    }
    ImGui::EndPopup();
    return outcome;
}

} // namespace orva

/*
 * Manages a project folder whose project.json manifest lists scene files as relative paths, plus
 * the active scene and optional levels. open parses the manifest, filters its entries through
 * usableEntry and fills root, scenes, activeScene and levels only after every check passes. Each
 * method that changes the project (create, addScene, setActiveScene, setLevels, renameScene) edits
 * the fields in memory, calls save, and puts the previous values back when the write fails, so the
 * fields keep matching the manifest on disk. Entries are held in normal form, because listed
 * compares them as exact strings.
 */
#include "io/project.h"

#include "io/file_utils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

namespace orva::io {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kManifestName = "project.json";
constexpr const char* kManifestFormat = "ORVAProject";
// Written into every manifest; open does not read it.
constexpr int kManifestVersion = 1;
constexpr const char* kScenesFolder = "Scenes";
constexpr const char* kSceneExtension = ".orva";

// Symlinks resolved where the path exists; the absolute form when even that fails.
fs::path canonicalFolder(const fs::path& folder) {
    std::error_code ec;
    // weakly_canonical resolves symlinks in the part of the path that exists and leaves the
    // remainder lexical.
    fs::path result = fs::weakly_canonical(folder, ec);
    if (ec || result.empty()) {
        ec.clear();
        result = fs::absolute(folder, ec);
    }
    return result;
}

// Exact string comparison, so both sides must be in the same normal form for a match.
bool listed(const std::vector<std::string>& scenes, const std::string& entry) {
    return std::find(scenes.begin(), scenes.end(), entry) != scenes.end();
}

// A manifest entry we are willing to use: relative, staying inside the project and naming a file.
// Returns the normal form, or an empty string for an entry to skip.
std::string usableEntry(const std::string& entry) {
    const fs::path path = pathFromUtf8(entry);
    // Rejects absolute paths and paths with a root name.
    if (path.has_root_path())
        return {};
    // Any ".." part is refused before normalising. "Scenes/../../x.orva" would normalise to
    // "../x.orva", outside the project, and even "Scenes/../Main.orva" is refused.
    for (const fs::path& part : path)
        if (part == "..")
            return {};
    const fs::path normal = path.lexically_normal();
    const fs::path name = normal.filename();
    // "Scenes/" normalises to an empty filename and "." to "."; both name a folder, not a file.
    if (name.empty() || name == ".")
        return {};
    return pathToUtf8(normal);
}

// True when something (even a dangling symlink) is at `path`.
bool occupied(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling link still counts as taken.
    return fs::exists(fs::symlink_status(path, ec));
}

// Scene or level entries in their normal form, unusable and repeated ones left out.
std::vector<std::string> usableEntries(const std::vector<std::string>& entries) {
    std::vector<std::string> kept;
    kept.reserve(entries.size());
    for (const std::string& entry : entries) {
        std::string usable = usableEntry(entry);
        // Duplicates are judged after normalising, so "Scenes/A.orva" and "Scenes/./A.orva" keep
        // only the first, and first-seen order is preserved.
        if (!usable.empty() && !listed(kept, usable))
            kept.push_back(std::move(usable));
    }
    return kept;
}


} // namespace

bool Project::create(const std::string& directory, std::string* error) {
    if (directory.empty()) {
        setError(error, "Cannot create project directory: " +
                            std::make_error_code(std::errc::no_such_file_or_directory).message());
        return false;
    }
    const fs::path folder = pathFromUtf8(directory);
    // Only the manifest marks a project; a folder with other files is accepted.
    if (occupied(folder / kManifestName)) {
        setError(error, "A ORVA project already exists in this folder.");
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder / kScenesFolder, ec);
    if (ec) {
        setError(error, "Cannot create project directory: " + ec.message());
        return false;
    }
    fs::create_directories(folder / "Assets" / "Textures", ec);
    if (ec) {
        setError(error, "Cannot create project asset directories: " + ec.message());
        return false;
    }

    // A project whose first manifest cannot be written is not opened: the object returns to the
    // project it held before, so the editor keeps working with that one.
    Project previous = std::move(*this);
    root = pathToUtf8(canonicalFolder(folder));
    scenes.clear();
    activeScene.clear();
    std::string firstScene;
    if (!addScene("Main", firstScene, error)) {
        *this = std::move(previous);
        return false;
    }
    return true;
}

bool Project::open(const std::string& path, std::string* error) {
    fs::path folder = pathFromUtf8(path);
    // Accepts either the folder or its manifest. A bare "project.json" has an empty parent, so the
    // current folder "." is used.
    if (folder.filename() == kManifestName) {
        folder = folder.parent_path();
        if (folder.empty())
            folder = ".";
    }

    std::string text;
    if (!readFile(pathToUtf8(folder / kManifestName), text, error))
        return false;

    std::string format;
    std::vector<std::string> entries;
    std::vector<std::string> levelEntries;
    std::string active;
    try {
        const json manifest = json::parse(text);
        // value() gives the default when the key is missing but throws json::exception when the
        // key has another type or the manifest is not an object; the catch below turns that into
        // an error.
        format = manifest.value("format", std::string());
        // get<vector> refuses a non-array; iterating would accept a lone string as one entry.
        entries = manifest.at("scenes").get<std::vector<std::string>>();
        active = manifest.value("activeScene", std::string());
        const auto levelsIt = manifest.find("levels");
        // "levels" is optional; a non-list value and non-string items are ignored silently.
        if (levelsIt != manifest.end() && levelsIt->is_array())
            for (const json& level : *levelsIt)
                if (level.is_string())
                    levelEntries.push_back(level.get<std::string>());
    } catch (const json::exception& e) {
        setError(error, std::string("Invalid project manifest: ") + e.what());
        return false;
    }
    if (format != kManifestFormat) {
        setError(error, "The selected folder is not a ORVA project.");
        return false;
    }

    std::vector<std::string> kept = usableEntries(entries);
    if (kept.empty()) {
        setError(error, "The project contains no scenes.");
        return false;
    }
    // The active entry is normalised the same way so it can match a kept entry. If it is unusable
    // or unlisted, for example a removed "Scenes/Old.orva", the first scene becomes active.
    std::string chosen = usableEntry(active);
    if (chosen.empty() || !listed(kept, chosen))
        chosen = kept.front();

    // Fields are assigned only here, after every check, so a failed open leaves the previously
    // open project untouched.
    root = pathToUtf8(canonicalFolder(folder));
    scenes = std::move(kept);
    activeScene = std::move(chosen);
    levels = usableEntries(levelEntries);
    return true;
}

bool Project::save(std::string* error) const {
    if (!isOpen()) {
        setError(error, "No project is open.");
        return false;
    }
    std::string text;
    try {
        json manifest = json::object();
        manifest["activeScene"] = activeScene;
        manifest["format"] = kManifestFormat;
        // Left out when empty; open reads a missing "levels" as none.
        if (!levels.empty())
            manifest["levels"] = levels;
        manifest["scenes"] = scenes;
        manifest["version"] = kManifestVersion;
        // Strict dump: a path that is not valid UTF-8 fails here rather than being altered.
        text = manifest.dump(1, '\t') + "\n";
    } catch (const json::exception& e) {
        setError(error, std::string("Cannot write project manifest: ") + e.what());
        return false;
    }
    return writeFileAtomic(pathToUtf8(pathFromUtf8(root) / kManifestName), text.data(), text.size(), error);
}

bool Project::addScene(const std::string& name, std::string& newScenePath, std::string* error) {
    if (!isOpen()) {
        setError(error, "No project is open.");
        return false;
    }
    std::string base = name;
    // Separator-like characters become '_', so "A/B" gives "Scenes/A_B.orva".
    for (char& c : base)
        if (c == '*' || c == '/' || c == ':' || c == '\\')
            c = '_';
    if (base.empty())
        base = "Scene";

    // A listed entry whose file is not written yet is as taken as an existing file: two entries
    // for one file would make the second scene overwrite the first.
    const fs::path rootPath = pathFromUtf8(root);
    fs::path candidate = fs::path(kScenesFolder) / pathFromUtf8(base + kSceneExtension);
    // Tries "Main.orva", then "Main 1.orva", "Main 2.orva" and so on. occupied checks the absolute
    // path on disk; listed compares the relative entry.
    for (int counter = 1; occupied(rootPath / candidate) || listed(scenes, pathToUtf8(candidate)); ++counter)
        candidate = fs::path(kScenesFolder) / pathFromUtf8(base + " " + std::to_string(counter) + kSceneExtension);

    const std::string previousActive = activeScene;
    // The new scene is listed and made active before save, so the manifest records both. Its file
    // is not created here.
    scenes.push_back(pathToUtf8(candidate));
    activeScene = scenes.back();
    if (!save(error)) {
        scenes.pop_back();
        activeScene = previousActive;
        return false;
    }
    // Absolute path, for the caller to write the scene file to.
    newScenePath = pathToUtf8(rootPath / candidate);
    return true;
}

bool Project::setActiveScene(const std::string& scenePath, std::string* error) {
    if (!isOpen()) {
        setError(error, "No project is open.");
        return false;
    }
    // Purely lexical: with root "/p", "/p/Scenes/A.orva" gives "Scenes/A.orva". The path must
    // therefore be spelt under the canonical root.
    const std::string relative = pathToUtf8(pathFromUtf8(scenePath).lexically_relative(pathFromUtf8(root)));
    if (!listed(scenes, relative)) {
        setError(error, "Scene is not part of this project.");
        return false;
    }
    const std::string previousActive = activeScene;
    activeScene = relative;
    if (!save(error)) {
        activeScene = previousActive;
        return false;
    }
    return true;
}

bool Project::setLevels(std::vector<std::string> newLevels, std::string* error) {
    if (!isOpen()) {
        setError(error, "No project is open.");
        return false;
    }
    // Moved out so the previous list can be restored if saving fails.
    std::vector<std::string> previous = std::move(levels);
    // Levels are normalised and deduplicated but are not required to be listed scenes.
    levels = usableEntries(newLevels);
    if (!save(error)) {
        levels = std::move(previous);
        return false;
    }
    return true;
}

std::string Project::levelName(const std::string& entry) {
    const fs::path path = pathFromUtf8(entry);
    // An entry whose lowerExtension equals the scene extension shows its stem, and any other entry
    // shows its full file name.
    return pathToUtf8(lowerExtension(entry) == kSceneExtension ? path.stem() : path.filename());
}

bool Project::renameScene(const std::string& scenePath, const std::string& newName, std::string& newScenePath,
                          std::string* error) {
    if (!isOpen()) {
        setError(error, "No project is open.");
        return false;
    }
    std::error_code ec;
    // Canonical, like root, so that a path spelt through a symlink still yields the listed
    // relative entry.
    const fs::path current = fs::weakly_canonical(pathFromUtf8(scenePath), ec);
    if (ec) {
        setError(error, "Could not resolve scene path: " + ec.message());
        return false;
    }
    const fs::path rootPath = pathFromUtf8(root);
    const std::string oldEntry = pathToUtf8(current.lexically_relative(rootPath));
    const auto entryIt = std::find(scenes.begin(), scenes.end(), oldEntry);
    if (entryIt == scenes.end()) {
        setError(error, "Scene is not part of this project.");
        return false;
    }

    const fs::path namePath = pathFromUtf8(newName);
    // A name containing a separator, such as "Sub/A", differs from its own filename and is
    // refused.
    if (newName.empty() || namePath.filename() != namePath || newName == "." || newName == "..") {
        setError(error, "Enter a scene name without a folder path.");
        return false;
    }
    const std::string extension = lowerExtension(newName);
    const fs::path target =
        current.parent_path() / pathFromUtf8(extension == kSceneExtension ? newName : newName + kSceneExtension);
    // Renaming to the same name succeeds without touching disk or manifest.
    if (target == current) {
        newScenePath = scenePath;
        return true;
    }
    const std::string newEntry = pathToUtf8(target.lexically_relative(rootPath));
    // A listed scene whose file is not written yet also owns its name.
    if (occupied(target) || listed(scenes, newEntry)) {
        setError(error, "A file with that scene name already exists.");
        return false;
    }
    // The file moves before the manifest is saved. A listed scene whose file does not exist yet
    // makes this rename fail, leaving everything unchanged.
    fs::rename(current, target, ec);
    if (ec) {
        setError(error, fileError("rename", pathToUtf8(current), ec));
        return false;
    }

    const std::string previousActive = activeScene;
    // Copies kept so the entries can be restored if saving fails.
    const std::vector<std::string> previousLevels = levels;
    *entryIt = newEntry;
    if (activeScene == oldEntry)
        activeScene = newEntry;
    // Level entries that named the old file follow it to the new name.
    std::replace(levels.begin(), levels.end(), oldEntry, newEntry);
    if (!save(error)) {
        // Put the file back so that the manifest on disk, still naming the old file, stays right.
        // Should that fail too, the entries keep following the file to where it now is.
        std::error_code backEc;
        fs::rename(target, current, backEc);
        // The entries are restored only once the file is back, so they always name where the file
        // really is.
        if (!backEc) {
            *entryIt = oldEntry;
            activeScene = previousActive;
            levels = previousLevels;
        }
        return false;
    }
    newScenePath = pathToUtf8(target);
    return true;
}

} // namespace orva::io

/*
 * Reads and writes the user's Preferences as one JSON object. loadPreferences reads and parses the
 * file, then hands the root object to small readers, one per kind of value. Each reader overwrites
 * a default only when its key is present and valid. Otherwise it appends a sentence to one shared
 * `problems` string, which becomes a single warning at the end. savePreferences builds the same
 * keys back from every field and writes them through writeFileAtomic, so a saved file loads back
 * without problems. preferencesPath picks the file's place from the environment.
 */
#include "io/preferences.h"

#include "io/file_utils.h"
#include "io/json_reader.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

namespace orva::io {

namespace {

using nlohmann::json;

// Reads an integer member into `value` when it is present, integral and within [low, high];
// otherwise adds a sentence to `problems` and leaves the default.
void readInt(const json& object, const char* key, int low, int high, int& value, std::string& problems) {
    // A missing key is not a problem: the default stays and nothing is reported.
    auto it = object.find(key);
    if (it == object.end())
        return;
    // Both bounds are checked on the 64-bit value before narrowing to int, so 70000 for
    // "undoMemoryLimitMiB" (at most 65536) is refused rather than cut down. A number such as 1.5
    // fails is_number_integer.
    if (it->is_number_integer() && it->get<long long>() >= low && it->get<long long>() <= high) {
        value = static_cast<int>(it->get<long long>());
        return;
    }
    // Every sentence starts with a space, so the sentences can be appended directly after the lead
    // sentence that loadPreferences puts in front of them.
    problems += std::string(" \"") + key + "\" must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ".";
}

void readBool(const json& object, const char* key, bool& value, std::string& problems) {
    auto it = object.find(key);
    if (it == object.end())
        return;
    if (it->is_boolean()) {
        value = it->get<bool>();
        return;
    }
    problems += std::string(" \"") + key + "\" must be true or false.";
}

void readPaths(const json& object, const char* key, std::vector<std::string>& value, std::string& problems) {
    auto it = object.find(key);
    if (it == object.end())
        return;
    // Only a non-list is reported; bad entries inside a list are dropped below without a sentence.
    if (!it->is_array()) {
        problems += std::string(" \"") + key + "\" must be a list of paths.";
        return;
    }
    for (const json& entry : *it) {
        // An entry that is not a non-empty string is skipped silently. Once kMaxRecentFiles paths
        // are held, the rest are ignored, so the first ten usable paths in file order survive.
        if (entry.is_string() && !entry.get<std::string>().empty() && value.size() < Preferences::kMaxRecentFiles)
            value.push_back(entry.get<std::string>());
    }
}

// "importOptions": {"fbx": {"applyTransforms": false, "mergeMeshes": false, "scale": 0.01, "upAxis": "z"}}.
// Formats that are not importable and values that make no sense are dropped with a sentence.
void readImportOptions(const json& object, std::map<std::string, ImportOptions>& value, std::string& problems) {
    auto it = object.find("importOptions");
    if (it == object.end())
        return;
    if (!it->is_object()) {
        problems += " \"importOptions\" must be an object of formats.";
        return;
    }
    for (const auto& [format, entry] : it->items()) {
        // A format is kept only when importOptionsKey, given "model." plus the name, returns that
        // same name. Any other name, or an entry that is not an object, is reported and skipped.
        if (importOptionsKey("model." + format) != format || !entry.is_object()) {
            problems += " \"importOptions\" has no format \"" + format + "\".";
            continue;
        }
        // Starts from the ImportOptions defaults, so a member that is missing or wrong keeps its
        // default while the entry's valid members still load.
        ImportOptions o;
        const auto scale = entry.find("scale");
        if (scale != entry.end()) {
            // A non-number becomes 0.0 so it goes through the same range check and the same
            // sentence as an out-of-range number.
            const double v = scale->is_number() ? scale->get<double>() : 0.0;
            if (v >= kMinImportScale && v <= kMaxImportScale)
                o.scale = float(v);
            else
                problems += " The import scale of \"" + format + "\" must be a number from 0.000001 to 1000000.";
        }
        const auto up = entry.find("upAxis");
        if (up != entry.end()) {
            // Compares the JSON string with each literal; only its first letter is stored.
            if (up->is_string() && (*up == "y" || *up == "z"))
                o.upAxis = up->get<std::string>()[0];
            else
                problems += " The up axis of \"" + format + "\" must be \"y\" or \"z\".";
        }
        readBool(entry, "mergeMeshes", o.mergeMeshes, problems);
        readBool(entry, "applyTransforms", o.applyTransforms, problems);
        value[format] = o;
    }
}

// "keyBindings": {"file.save": ["Ctrl+S", "F2"], "edit.undo": []}. An entry that is not a list of
// texts is dropped with one sentence naming the entries; the others load.
void readKeyBindings(const json& object, std::map<std::string, std::vector<std::string>>& value,
                     std::string& problems) {
    auto it = object.find("keyBindings");
    if (it == object.end())
        return;
    if (!it->is_object()) {
        problems += " \"keyBindings\" must be an object of command ids.";
        return;
    }
    // Bad ids are collected here, so one sentence names all of them, for example "\"a\", \"b\"".
    std::string skipped;
    for (const auto& [id, entry] : it->items()) {
        // One non-string chord rejects the whole entry, not only that chord. An empty id or a
        // non-list is rejected too.
        bool good = entry.is_array() && !id.empty();
        if (good)
            for (const json& chord : entry)
                good = good && chord.is_string();
        if (!good) {
            skipped += (skipped.empty() ? "\"" : ", \"") + id + "\"";
            continue;
        }
        // operator[] creates the entry, so an empty list is stored as an empty binding, meaning
        // the command has no keys.
        std::vector<std::string>& chords = value[id];
        for (const json& chord : entry)
            chords.push_back(chord.get<std::string>());
    }
    if (!skipped.empty())
        problems += " The keys of " + skipped + " must be a list of texts; their defaults apply.";
}

} // namespace

std::string preferencesPath() {
    // XDG_CONFIG_HOME is used only when it starts with '/'. An empty or relative value falls
    // through to HOME.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/orva/preferences.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/orva/preferences.json";
    // An empty path makes loadPreferences return the defaults and makes savePreferences fail with
    // its message.
    return {};
}

Preferences loadPreferences(const std::string& path, std::string* warning) {
    Preferences prefs;
    std::error_code ec;
    // A missing file, an empty path or a failed existence check gives the defaults without a
    // warning.
    if (path.empty() || !std::filesystem::exists(pathFromUtf8(path), ec))
        return prefs;
    std::string text;
    std::string readError;
    if (!readFile(path, text, &readError)) {
        setError(warning, "Preferences not read, using the defaults: " + readError);
        return prefs;
    }
    json root;
    // A parse failure and a top level that is not an object, such as an array, are treated alike.
    if (!parseJson(text, root) || !root.is_object()) {
        setError(warning, "Preferences file " + path + " is not valid JSON; using the defaults.");
        return prefs;
    }
    std::string problems;
    // Each reader keeps its own default on bad input, so one wrong value never discards the
    // others. The call order only decides the order of the sentences in the warning.
    readInt(root, "undoMemoryLimitMiB", 64, 65536, prefs.undoMemoryLimitMiB, problems);
    readInt(root, "autosaveSeconds", 0, 3600, prefs.autosaveSeconds, problems);
    readInt(root, "backupCount", 0, 9, prefs.backupCount, problems);
    readBool(root, "useBuiltInFileBrowser", prefs.useBuiltInFileBrowser, problems);
    readPaths(root, "recentFiles", prefs.recentFiles, problems);
    readInt(root, "interfaceScalePercent", Preferences::kMinInterfaceScalePercent,
            Preferences::kMaxInterfaceScalePercent, prefs.interfaceScalePercent, problems);
    readImportOptions(root, prefs.importOptions, problems);
    readBool(root, "askImportOptions", prefs.askImportOptions, problems);
    readInt(root, "windowX", -100000, 100000, prefs.windowX, problems);
    readInt(root, "windowY", -100000, 100000, prefs.windowY, problems);
    readInt(root, "windowWidth", 0, 100000, prefs.windowWidth, problems);
    readInt(root, "windowHeight", 0, 100000, prefs.windowHeight, problems);
    readBool(root, "windowMaximized", prefs.windowMaximized, problems);
    readKeyBindings(root, prefs.keyBindings, problems);
    if (!problems.empty())
        setError(warning, "Preferences file " + path + ": default kept where a value was wrong." + problems);
    return prefs;
}

bool savePreferences(const std::string& path, const Preferences& prefs, std::string* error) {
    if (path.empty()) {
        setError(error, "No folder for the preferences is known.");
        return false;
    }
    json root = {
        {"autosaveSeconds", prefs.autosaveSeconds},
        {"backupCount", prefs.backupCount},
        {"interfaceScalePercent", prefs.interfaceScalePercent},
        {"recentFiles", prefs.recentFiles},
        {"undoMemoryLimitMiB", prefs.undoMemoryLimitMiB},
        {"useBuiltInFileBrowser", prefs.useBuiltInFileBrowser},
        {"windowHeight", prefs.windowHeight},
        {"windowMaximized", prefs.windowMaximized},
        {"windowWidth", prefs.windowWidth},
        {"windowX", prefs.windowX},
        {"windowY", prefs.windowY},
    };
    json importOptions = json::object();
    for (const auto& [format, o] : prefs.importOptions)
        importOptions[format] = {{"applyTransforms", o.applyTransforms},
                                 {"mergeMeshes", o.mergeMeshes},
                                 {"scale", o.scale},
                                 {"upAxis", std::string(1, o.upAxis == 'z' ? 'z' : 'y')}};
    root["importOptions"] = std::move(importOptions);
    root["askImportOptions"] = prefs.askImportOptions;
    // A std::map: the ids are written sorted.
    json keyBindings = json::object();
    for (const auto& [id, chords] : prefs.keyBindings)
        keyBindings[id] = chords;
    root["keyBindings"] = std::move(keyBindings);
    std::error_code ec;
    // The error code of create_directories is not looked at; only writeFileAtomic's result decides
    // the return value.
    std::filesystem::create_directories(pathFromUtf8(path).parent_path(), ec);
    // Indented by two spaces, with a final newline.
    const std::string text = root.dump(2) + "\n";
    return writeFileAtomic(path, text.data(), text.size(), error);
}

} // namespace orva::io

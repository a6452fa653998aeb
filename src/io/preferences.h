#pragma once

#include "io/import_options.h"

#include <map>
#include <string>
#include <vector>

// The user's preferences: what the Preferences window edits, kept as JSON in the user's config
// folder and read once at start-up. Every value has a default; a missing file is the defaults.
namespace orva::io {

struct Preferences {
    // [SECTION] Undo
    int undoMemoryLimitMiB = 1024; // memory the undo history may hold beyond the live scene, 64..65536

    // [SECTION] Saving
    int autosaveSeconds = 120; // 0 turns autosave off; at most 3600
    int backupCount = 1;       // previous versions kept beside a scene on save (.bak, .bak2, ...), 0..9

    // [SECTION] Files
    bool useBuiltInFileBrowser = false;   // the in-app browser even when a native dialog exists
    std::vector<std::string> recentFiles; // projects and scenes, newest first, at most kMaxRecentFiles

    static constexpr size_t kMaxRecentFiles = 10;

    // [SECTION] Interface
    int interfaceScalePercent = 100; // times the display's own scale, kMinInterfaceScalePercent..kMax...

    static constexpr int kMinInterfaceScalePercent = 75;
    static constexpr int kMaxInterfaceScalePercent = 250;
    // [SECTION] Import
    // The last options used for each model format, by importOptionsKey ("fbx", "obj", ...); a
    // format missing here uses the defaults.
    std::map<std::string, ImportOptions> importOptions;
    bool askImportOptions = true; // show the import options before each import from the editor

    // [SECTION] Keys
    // The keys the user rebound, by command id ("file.save"): each chord as the editor's
    // chordText writes it ("Ctrl+Shift+P", "F3"); an empty list means the command has no keys.
    // Commands missing here use their default keys. The editor checks the ids and chords.
    std::map<std::string, std::vector<std::string>> keyBindings;

    // [SECTION] Window
    // The main window's normal (not maximised) place when the program last closed, in screen
    // points; a width or height of 0 means none is stored. Checked against the displays at start-up.
    int windowX = 0;
    int windowY = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    bool windowMaximized = false;
};

// "$XDG_CONFIG_HOME/orva/preferences.json", or "~/.config/orva/preferences.json" when
// XDG_CONFIG_HOME is not an absolute path; empty when neither is known.
std::string preferencesPath();

// The preferences in `path`. A missing file gives the defaults quietly. A file that is not a JSON
// object gives the defaults and one warning naming the file; a value of the wrong type or out of
// its range keeps its default and adds a sentence to the same warning. Unknown keys are ignored.
Preferences loadPreferences(const std::string& path, std::string* warning = nullptr);

// Writes `prefs` to `path` atomically, creating its folder; false with the reason in `error`.
bool savePreferences(const std::string& path, const Preferences& prefs, std::string* error = nullptr);

} // namespace orva::io

#pragma once

#include <string>

#include <imgui.h>

#include "io/preferences.h"

namespace orva {

class CommandRegistry;

// Edit > "Preferences...": one window with a section per subject.
struct PreferencesWindowState {
    bool open = false;

    // [SECTION] Keys
    std::string keyFilter{}; // the Keys section lists the commands whose label, menu, id or keys hold it
    // The key being recorded: a click on a key's button (or on "+") waits for the next chord.
    std::string recordingId{}; // the command's id; empty when nothing is recorded
    int recordingIndex = -1;   // which of its keys is replaced; its number of keys: a key is added
    // A recorded chord another command uses in an overlapping scope, waiting for "Swap" or "Cancel".
    std::string conflictId{};      // the command being given the key; empty when no question is open
    int conflictIndex = -1;        // as recordingIndex
    ImGuiKeyChord conflictChord = 0;
    float fontSize = 0.0f; // the font size the window was last sized for (pixels); 0 before
};

// True while the Keys section waits for a chord: the editor's shortcuts and the shortcut overlay
// must leave the keys alone then (the chord pressed is the new key, not a command).
bool keyRecordingActive(const PreferencesWindowState& state);

// Draws the window while it is open; true in the frame a value or a key binding was changed (the
// caller saves, copying the registry's keys with keyBindingsOf). The Keys section rebinds the
// commands of `registry`.
bool drawPreferencesWindow(PreferencesWindowState& state, io::Preferences& prefs, CommandRegistry& registry);

// The user's preferences as the editor keeps them: the values (read at start-up, written after
// every change), the window that edits them, and what was open when File > Open Recent's list was
// last updated, so that the list changes only when something else is opened.
struct PreferencesState {
    io::Preferences values;
    PreferencesWindowState window;
    std::string recentKey;
};

} // namespace orva

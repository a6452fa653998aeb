#pragma once

#include <string>

#include "io/preferences.h"

namespace orva {

// Edit > "Preferences...": one window with a section per subject.
struct PreferencesWindowState {
    bool open = false;
};

// Draws the window while it is open; true in the frame a value was changed (the caller saves).
bool drawPreferencesWindow(PreferencesWindowState& state, io::Preferences& prefs);

// The user's preferences as the editor keeps them: the values (read at start-up, written after
// every change), the window that edits them, and what was open when File > Open Recent's list was
// last updated, so that the list changes only when something else is opened.
struct PreferencesState {
    io::Preferences values;
    PreferencesWindowState window;
    std::string recentKey;
};

} // namespace orva

#pragma once

namespace orva {

namespace io {
struct Preferences;
}

// Edit > "Preferences...": one window with a section per subject.
struct PreferencesWindowState {
    bool open = false;
};

// Draws the window while it is open; true in the frame a value was changed (the caller saves).
bool drawPreferencesWindow(PreferencesWindowState& state, io::Preferences& prefs);

} // namespace orva

#pragma once

namespace orva {

struct BrandImages;
class CommandRegistry;

// Which of the Help menu's windows are wanted.
struct HelpWindowsState {
    bool showControls = false; // "Keyboard & Mouse Controls", a closable window
    bool showAbout = false;    // opens the About box next frame (then falls back to false)
};

// The Help menu's windows: the controls table (the mouse, then every key of `commands`) and the
// About box with the branding images (skipped when they did not load).
void drawHelpWindows(HelpWindowsState& state, const BrandImages& branding, const CommandRegistry& commands);

} // namespace orva

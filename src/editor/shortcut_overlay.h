#pragma once

#include "document/document.h"
#include "editor/commands/command_registry.h"

// The keyboard shortcut overlay: a compact card over the editor listing the shortcuts of the
// current mode, from the table of commands. Its command's keys (F1, or "?" when no text field has the
// keyboard) open and close it; Esc closes it too.
namespace orva {

struct ShortcutOverlayState {
    bool open = false;
};

// Closes the overlay on Esc. Call once a frame before the shortcuts are handled; it leaves the key
// alone while a text field has the keyboard or a popup is open.
void handleShortcutOverlayKeys(ShortcutOverlayState& state);

// Draws the overlay while it is open, centred on the window.
void drawShortcutOverlay(ShortcutOverlayState& state, const CommandRegistry& registry, InteractionMode mode);

} // namespace orva

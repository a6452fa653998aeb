#pragma once

#include "editor/array_dialog.h"
#include "editor/commands/command_search.h"
#include "editor/game_settings.h"
#include "editor/help_windows.h"
#include "editor/messages_window.h"
#include "editor/scene_dialogs.h"
#include "editor/shortcut_overlay.h"
#include "editor/splash.h"
#include "editor/undo_history_window.h"

namespace orva {

// The state of the editor's smaller windows and prompts between frames. Each is drawn by its own
// function, in the header beside its state, and takes only what it shows and changes.
struct EditorWindows {
    HelpWindowsState help;                // the controls window and the About box
    ShortcutOverlayState shortcutOverlay; // F1's card of shortcuts
    CommandSearchState commandSearch;     // Edit > "Search Commands..." (Ctrl+Shift+P, F3)
    GameSettingsState gameSettings;       // the "Game Settings" modal's draft of the game rules
    ArrayDialogState array;               // Object > "Array..."
    MessagesWindowState messages;         // the filters of View > Messages
    UndoHistoryWindowState undoHistory;   // Edit > "Undo History..."
    SceneDialogState scenes;              // the scene name prompt and the delete confirmation
    SplashState splash;                   // the start-up splash
};

} // namespace orva

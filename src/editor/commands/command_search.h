#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/commands/command_registry.h"

// The command search (Ctrl+Shift+P, F3, Edit > "Search Commands..."): a small window with a text
// field that finds any command of the registry by its label, its menu path or its id, fuzzily
// ("lpct" finds "Loop Cut"), and runs it.
//
// The editor, each frame:
//
//   runPendingCommandSearch(search, registry, &why);  // early, before the menus and windows
//   ...
//   drawCommandSearch(search, registry);              // with the other windows
//
// and openCommandSearch(search) for its keys and menu item. A command chosen in the window is not
// run inside it: the window closes in that frame and runPendingCommandSearch runs the command at
// the start of the next one, when no popup of the search is open any more, so a command that opens
// a modal or another popup ("Preferences...", "Open...") opens it normally.
namespace orva {

struct CommandSearchState {
    bool open = false;
    std::string query{};
    int chosen = 0;            // the row Up/Down moved to, in the list as ranked for `query`
    bool focusField = false;   // the text field takes the keyboard in the next frame
    bool scrollToChosen = false;
    std::string pending{};     // the id of the command chosen, run by runPendingCommandSearch
};

// Opens the window with an empty query and the first (most recent) row chosen.
void openCommandSearch(CommandSearchState& state);

// A command found, with its rank's score and whether it can run now.
struct CommandSearchHit {
    const Command* command = nullptr;
    int score = 0;
    std::string unavailable{}; // empty when it can run now, else why not (shown greyed)
};

// How well `query` matches `text`: its characters in order, case-insensitively, with bonuses for
// characters at word starts (after a space, '/', '.', '_', '-', '>' or at a lower-to-upper case
// step) and for consecutive characters. -1 when they are not all found in order; 0 for an empty
// query.
int fuzzyScore(std::string_view text, std::string_view query);

// The commands that match `query`, best first. Each is scored by its label (and the label the
// menus show now), its menu path ("Mesh > Merge") and its id, the label counting most; recently
// run commands (CommandRegistry::recent) get a bonus, and equal scores keep the table's order.
// An empty query lists every command: the recent ones first, newest first, then the rest in the
// table's order. Commands that cannot run now are listed too, with their reason.
std::vector<CommandSearchHit> searchCommands(const CommandRegistry& registry, std::string_view query);

// "Mesh > Merge" for the menu path "Mesh/Merge" of the command's first menu place; empty without one.
std::string commandMenuPath(const Command& command);

// Draws the window while it is open. Up/Down move the chosen row, Enter picks it (when it can
// run), a click picks a row, Escape or a click outside closes the window. A pick closes the window
// and leaves the command in `state.pending`.
void drawCommandSearch(CommandSearchState& state, CommandRegistry& registry);

// Runs the command picked in the last frame, if any: true when one ran; false with the reason in
// `why` when it could not run any more (empty `why` when nothing was pending).
bool runPendingCommandSearch(CommandSearchState& state, CommandRegistry& registry, std::string* why = nullptr);

} // namespace orva

#pragma once

#include <string>
#include <vector>

#include "document/document.h"
#include "editor/commands/command_registry.h"

// The keys of the table of commands as rows to read: the shortcut overlay and the Help window's
// list show them.
namespace orva {

// True when a key of `scope` works in `mode` (Viewport keys work in both modes).
bool scopeApplies(CommandScope scope, InteractionMode mode);

// One line: the keys of the commands that share a row text in one scope, joined with " / " (see
// keysLabel: "Numpad 1 / 3 / 7").
struct ShortcutRow {
    std::string keys;
    std::string action;
    CommandScope scope = CommandScope::Anywhere;
};

// The rows of the keys that work in `mode`, grouped by scope (Anywhere, Viewport, Object Mode,
// Edit Mode) and, inside a scope, in table order of each row's first key.
std::vector<ShortcutRow> shortcutRows(const CommandRegistry& registry, InteractionMode mode);
// Every row of both modes, each once.
std::vector<ShortcutRow> allShortcutRows(const CommandRegistry& registry);

} // namespace orva

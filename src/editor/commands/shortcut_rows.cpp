/*
 * Builds readable shortcut rows from the registry. rowsWhere puts each command's keys that pass a
 * scope filter into groups that share a scope and a row text, then emits the groups scope by scope
 * in a fixed order. shortcutRows filters by the current mode; allShortcutRows keeps every key.
 */
#include "editor/commands/shortcut_rows.h"

#include <algorithm>

namespace orva {

bool scopeApplies(CommandScope scope, InteractionMode mode) {
    switch (scope) {
    case CommandScope::Anywhere:
    case CommandScope::Viewport:
        return true;
    case CommandScope::ObjectMode:
        return mode == InteractionMode::Object;
    case CommandScope::EditMode:
        return mode == InteractionMode::Edit;
    }
    // Reached only for a value outside the four named scopes.
    return false;
}

namespace {

std::vector<ShortcutRow> rowsWhere(const CommandRegistry& registry, bool (*wanted)(CommandScope, InteractionMode),
                                   InteractionMode mode) {
    struct Group {
        std::vector<KeyBinding> keys;
        std::string action;
        CommandScope scope;
    };
    std::vector<Group> groups;
    for (const Command& command : registry.commands()) {
        // When the overlay text is set it names the row, so commands that share one overlay merge:
        // two commands with the overlay "View" in Viewport scope make one row with both keys.
        const std::string& action = command.overlay.empty() ? command.label : command.overlay;
        for (const KeyBinding& key : registry.keys(command)) {
            if (!wanted(key.scope, mode))
                continue;
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group& g) { return g.scope == key.scope && g.action == action; });
            if (group == groups.end())
                groups.push_back({{key}, action, key.scope});
            else
                group->keys.push_back(key);
        }
    }
    std::vector<ShortcutRow> rows;
    rows.reserve(groups.size());
    for (CommandScope scope :
         {CommandScope::Anywhere, CommandScope::Viewport, CommandScope::ObjectMode, CommandScope::EditMode})
        for (const Group& group : groups)
            if (group.scope == scope)
                rows.push_back({keysLabel(group.keys), group.action, scope});
    return rows;
}

} // namespace

std::vector<ShortcutRow> shortcutRows(const CommandRegistry& registry, InteractionMode mode) {
    return rowsWhere(registry, scopeApplies, mode);
}

std::vector<ShortcutRow> allShortcutRows(const CommandRegistry& registry) {
    // The filter ignores the mode, so Object is passed only to fill the parameter.
    return rowsWhere(registry, [](CommandScope, InteractionMode) { return true; }, InteractionMode::Object);
}

} // namespace orva

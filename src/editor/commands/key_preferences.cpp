/*
 * Moves the user's key bindings from the preferences map into registry keys and back.
 * applyKeyBindings parses and installs each entry, then keeps resetting any command whose custom
 * keys clash with another command's, and gathers every skipped entry into one warning.
 * keyBindingsOf writes the registry's custom keys out as chord texts.
 */
#include "editor/commands/key_preferences.h"

#include <algorithm>

namespace orva {

void applyKeyBindings(CommandRegistry& registry, const std::map<std::string, std::vector<std::string>>& bindings,
                      std::string* warning) {
    std::vector<std::string> skipped;
    for (const auto& [id, chords] : bindings) {
        const Command* command = registry.find(id);
        if (!command) {
            skipped.push_back("the unknown command \"" + id + "\"");
            continue;
        }
        std::vector<KeyBinding> keys;
        const std::string* bad = nullptr;
        for (const std::string& text : chords) {
            KeyBinding key;
            // The first chord that does not parse rejects the whole list, so a command never ends
            // up with only part of its keys.
            if (!parseChordText(text, &key)) {
                bad = &text;
                break;
            }
            // The scope is derived from the command and the chord, and duplicates are compared
            // only after it is set.
            key.scope = keyScope(*command, key);
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        }
        if (bad) {
            skipped.push_back("the key \"" + *bad + "\" of \"" + id + "\"");
            continue;
        }
        // An empty chord list installs an empty key set, which leaves the command without keys.
        registry.setKeys(*command, std::move(keys));
    }
    // A file edited by hand may give two commands one key where both would act: such a binding
    // goes back to the defaults, until no clash is left (each round resets at least one command).
    for (bool clash = true; clash;) {
        clash = false;
        for (const auto& [id, keys] : registry.customKeys()) {
            const Command* command = registry.find(id);
            const auto clashes = [&](const KeyBinding& key) { return registry.conflict(key, command) != nullptr; };
            if (command && std::any_of(keys.begin(), keys.end(), clashes)) {
                skipped.push_back("the keys of \"" + id + "\", which another command has");
                registry.resetKeys(*command);
                clash = true;
                break; // the map changed under the loop
            }
        }
    }
    if (skipped.empty() || !warning)
        return;
    std::string text = "Key preferences: skipped ";
    for (size_t i = 0; i < skipped.size(); ++i)
        text += (i == 0 ? "" : i + 1 == skipped.size() ? " and " : ", ") + skipped[i];
    *warning = text + "; the defaults apply.";
}

std::map<std::string, std::vector<std::string>> keyBindingsOf(const CommandRegistry& registry) {
    std::map<std::string, std::vector<std::string>> bindings;
    for (const auto& [id, keys] : registry.customKeys()) {
        // operator[] creates the entry even when no chord text comes out, so such a command is
        // saved with an empty list.
        std::vector<std::string>& chords = bindings[id];
        for (const KeyBinding& key : keys)
            if (const std::string text = chordText(key); !text.empty())
                chords.push_back(text);
    }
    return bindings;
}

} // namespace orva

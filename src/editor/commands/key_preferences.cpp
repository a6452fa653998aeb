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
            if (!parseChordText(text, &key)) {
                bad = &text;
                break;
            }
            key.scope = keyScope(*command, key);
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        }
        if (bad) {
            skipped.push_back("the key \"" + *bad + "\" of \"" + id + "\"");
            continue;
        }
        registry.setKeys(*command, std::move(keys));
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
        std::vector<std::string>& chords = bindings[id];
        for (const KeyBinding& key : keys)
            if (const std::string text = chordText(key); !text.empty())
                chords.push_back(text);
    }
    return bindings;
}

} // namespace orva

#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor/commands/command_registry.h"

// The user's key bindings between the command registry and the preferences file
// (io::Preferences::keyBindings: command id -> chord texts as chordText writes them).
namespace orva {

// Gives each command named in `bindings` those keys (in the command's own scope; an empty list
// leaves it without keys); the other commands keep their defaults. An unknown id, or a list with a
// chord parseChordText does not read, is skipped (that command keeps its defaults), so is a list
// that gives a command a key another command has where both would act; and one
// message in `warning` names every skipped entry: "Key preferences: skipped ...; the defaults
// apply." Nothing is written to `warning` when all was applied.
void applyKeyBindings(CommandRegistry& registry, const std::map<std::string, std::vector<std::string>>& bindings,
                      std::string* warning = nullptr);

// The user's bindings of `registry` as the preferences file keeps them: only commands whose keys
// differ from their defaults.
std::map<std::string, std::vector<std::string>> keyBindingsOf(const CommandRegistry& registry);

} // namespace orva

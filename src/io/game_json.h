#pragma once

#include "scene/game_role.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Game roles and rules as JSON, shared by the scene file (an object's "game" value and the
// top-level "game" section), the GLB export (a node's extras.game) and the web build (game.json).
// Keys are the lower-camel-case names the web player reads; numbers are single-precision values
// widened to double.
namespace orva::io {

// {"role": "pickup", ...}: "role" always, then the fields of that role (and "invisible") that
// differ from their defaults. Null for GameRoleType::None.
nlohmann::json gameRoleToJson(const GameRole& role);

// Reads an object's "game" value; null reads as no role. Each problem (not an object, an unknown
// or missing role, a value of the wrong type, a negative or non-finite number where the field does
// not allow one, an unknown motion or start, a message longer than kMaxMessageChars) appends one
// warning naming `objectName` and leaves that value at its default; an unknown or missing role
// leaves the object without a role. Fields of other roles and unknown keys are ignored. A trigger's
// or switch's actions of an unknown kind are dropped with one warning for the list; the others stay.
GameRole gameRoleFromJson(const nlohmann::json& value, const std::string& objectName,
                          std::vector<std::string>& warnings);

// The scene file's "game" section: only the rules that differ from the defaults (an empty object
// when none does).
nlohmann::json gameRulesToJson(const GameRules& rules);

// Reads the scene file's "game" section; null reads as the defaults. Problems as for
// gameRoleFromJson, each one warning with the value at its default; "lives" must be a whole
// number from 0.
GameRules gameRulesFromJson(const nlohmann::json& value, std::vector<std::string>& warnings);

} // namespace orva::io

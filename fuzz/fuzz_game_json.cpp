// The game sections of a scene file: any JSON value reads as a role and as level rules with at
// most warnings, never a crash; what was read writes back and reads again to the same values
// without a warning.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_files.h"
#include "io/game_json.h"

using orva::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nlohmann::json value =
        nlohmann::json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size, nullptr,
                              false, false);
    if (value.is_discarded())
        return -1;

    std::vector<std::string> warnings;
    const orva::GameRole role = orva::io::gameRoleFromJson(value, "Fuzzed", warnings);
    const orva::GameRules rules = orva::io::gameRulesFromJson(value, warnings);

    std::vector<std::string> again;
    check(orva::io::gameRoleFromJson(orva::io::gameRoleToJson(role), "Fuzzed", again) == role);
    check(orva::io::gameRulesFromJson(orva::io::gameRulesToJson(rules), again) == rules);
    check(again.empty());
    return 0;
}

/*
 * Converts game roles, trigger and switch actions, and game rules between the scene structs and
 * JSON. Each writer compares against a default-constructed struct and emits only the fields that
 * differ, so a missing key reads back as the same default. Reading goes through FieldReader, which
 * wraps one JSON object with a warning prefix; a missing or null value changes nothing, and a bad
 * one leaves the field alone and appends one warning to the caller's list. gameRoleFromJson
 * settles the role type first and then reads only that role's fields. Triggers and switches also
 * pass their "actions" array to actionsFromJson, which writes into the same warnings list.
 */
#include "io/game_json.h"

#include <cmath>
#include <limits>

// [SECTION] Writing
// [SECTION] Reading values
// [SECTION] Actions
// [SECTION] Roles and rules

namespace orva::io {

namespace {

using json = nlohmann::json;

// [SECTION] Writing

const char* motionKey(MoverMotion motion) { return motion == MoverMotion::Spin ? "spin" : "slide"; }

// Every start other than Near and Pickups writes "always", which is entry 0 of kStartKeys and so
// reads back as enumerator 0.
const char* startKey(MoverStart start) {
    switch (start) {
    case MoverStart::Near:
        return "near";
    case MoverStart::Pickups:
        return "pickups";
    default:
        return "always";
    }
}

// Sets `key` only when `value` differs from `fallback`.
template <class T> void putIfChanged(json& out, const char* key, const T& value, const T& fallback) {
    // The comparison is exact, so a float that differs from its default only in the last bit is
    // still written.
    if (value != fallback)
        out[key] = value;
}

// The float is widened to double, so the JSON holds its exact value: 0.1f is written as
// 0.10000000149011612, and reading it back as float gives 0.1f again.
void putFloatIfChanged(json& out, const char* key, float value, float fallback) {
    if (value != fallback)
        out[key] = double(value);
}

// [SECTION] Reading values

// Reads the members of one JSON object, appending one warning per bad value. Every getter leaves
// `target` unchanged when the key is missing, null or bad.
class FieldReader {
public:
    // object_ and warnings_ are stored as references, so both must outlive the reader. The prefix
    // is put in front of every warning, and the caller uses it to name the object or action.
    FieldReader(const json& object, std::string prefix, std::vector<std::string>& warnings)
        : object_(object), prefix_(std::move(prefix)), warnings_(warnings) {}

    void boolean(const char* key, bool& target) {
        const json* v = find(key);
        if (!v)
            return;
        if (!v->is_boolean())
            return wrongType(key);
        target = v->get<bool>();
    }

    void string(const char* key, std::string& target) {
        const json* v = find(key);
        if (!v)
            return;
        if (!v->is_string())
            return wrongType(key);
        target = v->get<std::string>();
    }

    // All three ranges first require a finite value within float range. NonNegative also accepts
    // 0, while Positive rejects it.
    enum class Range { Any, NonNegative, Positive };

    // A non-number such as "3" gets the wrong-type warning. A number that fails the range check
    // gets the out-of-range warning, so -1 for a Positive field reports "out of range (-1)".
    void number(const char* key, float& target, Range range) {
        const json* v = find(key);
        if (!v)
            return;
        if (!v->is_number())
            return wrongType(key);
        float f = 0.0f;
        if (!finiteFloat(*v, f) || !inRange(f, range))
            return outOfRange(key, *v);
        target = f;
    }

    // Only integral values from 0 to INT32_MAX pass, and 3.0 is stored as 3. Both 2.5 and -1 are
    // reported as out of range, and the comparison is negated so that a NaN would also fail it.
    void wholeNumber(const char* key, int32_t& target) {
        const json* v = find(key);
        if (!v)
            return;
        if (!v->is_number())
            return wrongType(key);
        const double d = v->get<double>();
        if (!(d >= 0.0 && d <= double(std::numeric_limits<int32_t>::max())) || std::trunc(d) != d)
            return outOfRange(key, *v);
        target = int32_t(d);
    }

    // The three values are parsed into a local vector and copied only when all of them are finite
    // floats. For [1, 1e40, 0] the target is left unchanged and one out-of-range warning is added.
    void vector3(const char* key, glm::vec3& target) {
        const json* v = find(key);
        if (!v)
            return;
        if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() || !(*v)[2].is_number())
            return wrongType(key);
        glm::vec3 out;
        for (int i = 0; i < 3; ++i)
            if (!finiteFloat((*v)[size_t(i)], out[i]))
                return outOfRange(key, *v);
        target = out;
    }

    // One of `count` key texts, whose index becomes the enumerator.
    template <class Enum> void choice(const char* key, Enum& target, const char* const* names, int count) {
        const json* v = find(key);
        if (!v)
            return;
        if (!v->is_string())
            return wrongType(key);
        const std::string& text = v->get_ref<const std::string&>();
        // The search is linear, exact and case-sensitive, so "Spin" counts as an unknown value.
        // `count` must not exceed the length of `names`.
        for (int i = 0; i < count; ++i) {
            if (text == names[i]) {
                target = Enum(i);
                return;
            }
        }
        warn("\"" + std::string(key) + "\" has an unknown value \"" + text + "\"; using the default.");
    }

    void warn(const std::string& text) { warnings_.push_back(prefix_ + text); }

private:
    // A null member is treated the same as a missing one: the field keeps its default and no
    // warning is added.
    const json* find(const char* key) const {
        const auto it = object_.find(key);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }

    // Numbers beyond the float range would become infinite in the scene.
    static bool finiteFloat(const json& v, float& out) {
        // Integer JSON numbers convert as well. A value such as 1e39 fits in a double but is over
        // the float maximum, so it is rejected here.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
            return false;
        out = float(d);
        return true;
    }

    static bool inRange(float f, Range range) {
        switch (range) {
        case Range::NonNegative:
            return f >= 0.0f;
        case Range::Positive:
            return f > 0.0f;
        default:
            return true;
        }
    }

    void wrongType(const char* key) { warn("\"" + std::string(key) + "\" has the wrong type; using the default."); }

    // dump() puts the JSON text of the bad value into the message, e.g. `"period" is out of range
    // (-2.5); using the default.`
    void outOfRange(const char* key, const json& v) {
        warn("\"" + std::string(key) + "\" is out of range (" + v.dump() + "); using the default.");
    }

    const json& object_;
    std::string prefix_;
    std::vector<std::string>& warnings_;
};

// A key's position in its table is its enumerator value. choice() reads with Enum(i), and the
// door, fires and mode writers index these tables with int(enum). The table order must therefore
// follow the enum order, and the counts passed to choice() must equal the table lengths.
constexpr const char* kMotionKeys[] = {"slide", "spin"};
constexpr const char* kStartKeys[] = {"always", "near", "pickups"};
constexpr const char* kDoorMotionKeys[] = {"slide", "swing"};
constexpr const char* kFiresKeys[] = {"enter", "exit", "both"};
constexpr const char* kSwitchModeKeys[] = {"toggle", "plate"};

// [SECTION] Actions

json actionToJson(const GameAction& a) {
    // "kind" is always written, and the other fields only when they differ from a default
    // GameAction.
    const GameAction d;
    json out = json::object();
    out["kind"] = gameActionKey(a.kind);
    putIfChanged(out, "target", a.target, d.target);
    putIfChanged(out, "text", a.text, d.text);
    putFloatIfChanged(out, "amount", a.amount, d.amount);
    putIfChanged(out, "level", a.level, d.level);
    putFloatIfChanged(out, "delay", a.delay, d.delay);
    return out;
}

// Every field is read whatever the kind, so that a kind changed back in the editor finds its
// values again; the writer keeps them all.
std::vector<GameAction> actionsFromJson(const json& object, const std::string& prefix,
                                        std::vector<std::string>& warnings) {
    // When "actions" is missing or null, the result is an empty list and no warning is added.
    std::vector<GameAction> actions;
    const auto it = object.find("actions");
    if (it == object.end() || it->is_null())
        return actions;
    if (!it->is_array()) {
        warnings.push_back(prefix + "\"actions\" has the wrong type; the role has no actions.");
        return actions;
    }
    // Unknown kinds (from a newer version) are dropped with one warning for the whole list.
    std::vector<std::string> unknown;
    for (const json& value : *it) {
        // The cap is checked before each entry is parsed, so at most kMaxGameActions actions are
        // kept. Entries of unknown kind are skipped before push_back and do not count toward the
        // cap, but once the cap is reached, the rest of the list is dropped without being
        // examined.
        if (actions.size() == kMaxGameActions) {
            warnings.push_back(prefix + "more than " + std::to_string(kMaxGameActions) +
                               " actions; the rest were dropped.");
            break;
        }
        // For a non-object entry, `kind` is end() and the entry is reported by its JSON text, so a
        // bare 7 is listed as 7.
        const auto kind = value.is_object() ? value.find("kind") : value.end();
        GameAction action;
        if (kind == value.end() || !kind->is_string() ||
            !gameActionFromKey(kind->get_ref<const std::string&>(), action.kind)) {
            unknown.push_back(kind != value.end() && kind->is_string() ? "\"" + kind->get<std::string>() + "\""
                                                                      : value.dump());
            continue;
        }
        // Each action gets its own reader, whose warnings start with the object prefix followed by
        // `action "<kind>": `.
        FieldReader read(value, prefix + "action \"" + kind->get<std::string>() + "\": ", warnings);
        read.string("target", action.target);
        read.string("text", action.text);
        // The text is read first and then cut to kMaxMessageChars characters. A warning is added
        // only when the truncation actually removed something.
        if (truncateUtf8(action.text, kMaxMessageChars))
            read.warn("the text is longer than " + std::to_string(kMaxMessageChars) + " characters and was cut.");
        read.number("amount", action.amount, FieldReader::Range::NonNegative);
        read.wholeNumber("level", action.level);
        read.number("delay", action.delay, FieldReader::Range::NonNegative);
        actions.push_back(std::move(action));
    }
    // For two dropped entries, "fly" and 7, the single warning reads `dropped 2 actions of unknown
    // kind ("fly", 7).`
    if (!unknown.empty()) {
        std::string list;
        for (const std::string& name : unknown)
            list += (list.empty() ? "" : ", ") + name;
        warnings.push_back(prefix + "dropped " + std::to_string(unknown.size()) + " action" +
                           (unknown.size() == 1 ? "" : "s") + " of unknown kind (" + list + ").");
    }
    return actions;
}

} // namespace

// [SECTION] Roles and rules

json gameRoleToJson(const GameRole& role) {
    // An empty key means the type has no JSON name, and null is returned instead of an object.
    const char* key = gameRoleKey(role.type);
    if (*key == '\0')
        return nullptr;
    const GameRole d;
    json out = json::object();
    out["role"] = key;
    putIfChanged(out, "invisible", role.invisible, d.invisible);
    // Only the current role's fields are written. Values that a GameRole holds for other role
    // types are not saved.
    switch (role.type) {
    case GameRoleType::Pickup:
        putIfChanged(out, "static", role.isStatic, d.isStatic);
        break;
    case GameRoleType::Goal:
        putIfChanged(out, "level", role.level, d.level);
        break;
    case GameRoleType::Message:
        putIfChanged(out, "text", role.text, d.text);
        break;
    case GameRoleType::Mover:
        if (role.motion != d.motion)
            out["motion"] = motionKey(role.motion);
        // The offset is written as a three-number array, which is the shape vector3() accepts when
        // reading.
        if (role.offset != d.offset)
            out["offset"] = {double(role.offset.x), double(role.offset.y), double(role.offset.z)};
        putFloatIfChanged(out, "period", role.period, d.period);
        putFloatIfChanged(out, "spinSpeed", role.spinSpeed, d.spinSpeed);
        if (role.start != d.start)
            out["start"] = startKey(role.start);
        putFloatIfChanged(out, "radius", role.radius, d.radius);
        break;
    case GameRoleType::JumpPad:
        putFloatIfChanged(out, "speed", role.speed, d.speed);
        break;
    case GameRoleType::Key:
        putIfChanged(out, "keyName", role.keyName, d.keyName);
        break;
    case GameRoleType::Door:
        putIfChanged(out, "keyName", role.keyName, d.keyName);
        if (role.doorMotion != d.doorMotion)
            out["motion"] = kDoorMotionKeys[int(role.doorMotion)];
        if (role.offset != d.offset)
            out["offset"] = {double(role.offset.x), double(role.offset.y), double(role.offset.z)};
        putFloatIfChanged(out, "swingAngle", role.swingAngle, d.swingAngle);
        putFloatIfChanged(out, "duration", role.duration, d.duration);
        putIfChanged(out, "consumeKey", role.consumeKey, d.consumeKey);
        break;
    case GameRoleType::Trigger:
    case GameRoleType::Switch:
        // Triggers and switches each write their own settings, then share the same actions block
        // below.
        if (role.type == GameRoleType::Trigger) {
            if (role.fires != d.fires)
                out["fires"] = kFiresKeys[int(role.fires)];
            putIfChanged(out, "once", role.once, d.once);
        } else {
            if (role.switchMode != d.switchMode)
                out["mode"] = kSwitchModeKeys[int(role.switchMode)];
            putFloatIfChanged(out, "reach", role.reach, d.reach);
        }
        // An empty action list is omitted, and a missing "actions" key reads back as an empty
        // list.
        if (!role.actions.empty()) {
            json actions = json::array();
            for (const GameAction& action : role.actions)
                actions.push_back(actionToJson(action));
            out["actions"] = std::move(actions);
        }
        break;
    default:
        break;
    }
    return out;
}

GameRole gameRoleFromJson(const json& value, const std::string& objectName, std::vector<std::string>& warnings) {
    GameRole role;
    const std::string prefix = "Object \"" + objectName + "\": ";
    // A null value means no role and adds no warning, which matches the null that the writer
    // produces for a role without a name.
    if (value.is_null())
        return role;
    if (!value.is_object()) {
        warnings.push_back(prefix + "the game role is not a JSON object; the object has no role.");
        return role;
    }
    const auto it = value.find("role");
    // A missing or non-string "role" gives an empty key. The branches below then pick one of three
    // warnings: no role named, wrong type, or unknown name.
    const std::string key = it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
    if (!gameRoleFromKey(key, role.type)) {
        if (it == value.end() || it->is_null())
            warnings.push_back(prefix + "the game role names no role; the object has no role.");
        else if (!it->is_string())
            warnings.push_back(prefix + "\"role\" has the wrong type; the object has no role.");
        else
            warnings.push_back(prefix + "unknown game role \"" + key + "\"; the object has no role.");
        return role;
    }

    // "invisible" is read for every role type, before the switch.
    FieldReader read(value, prefix, warnings);
    read.boolean("invisible", role.invisible);
    switch (role.type) {
    case GameRoleType::Pickup:
        read.boolean("static", role.isStatic);
        break;
    case GameRoleType::Goal:
        read.string("level", role.level);
        break;
    case GameRoleType::Message:
        read.string("text", role.text);
        if (truncateUtf8(role.text, kMaxMessageChars))
            read.warn("the message text is longer than " + std::to_string(kMaxMessageChars) +
                      " characters and was cut.");
        break;
    case GameRoleType::Mover:
        // The count of 2 matches kMotionKeys, and the count of 3 used for "start" matches
        // kStartKeys.
        read.choice("motion", role.motion, kMotionKeys, 2);
        read.vector3("offset", role.offset);
        read.number("period", role.period, FieldReader::Range::Positive);
        read.number("spinSpeed", role.spinSpeed, FieldReader::Range::Any);
        read.choice("start", role.start, kStartKeys, 3);
        read.number("radius", role.radius, FieldReader::Range::NonNegative);
        break;
    case GameRoleType::JumpPad:
        read.number("speed", role.speed, FieldReader::Range::Positive);
        break;
    case GameRoleType::Key:
        read.string("keyName", role.keyName);
        break;
    case GameRoleType::Door:
        read.string("keyName", role.keyName);
        read.choice("motion", role.doorMotion, kDoorMotionKeys, 2);
        read.vector3("offset", role.offset);
        read.number("swingAngle", role.swingAngle, FieldReader::Range::Any);
        read.number("duration", role.duration, FieldReader::Range::Positive);
        read.boolean("consumeKey", role.consumeKey);
        break;
    case GameRoleType::Trigger:
        read.choice("fires", role.fires, kFiresKeys, 3);
        read.boolean("once", role.once);
        // The actions reader uses the same prefix and warnings list, so its messages also name the
        // object.
        role.actions = actionsFromJson(value, prefix, warnings);
        break;
    case GameRoleType::Switch:
        read.choice("mode", role.switchMode, kSwitchModeKeys, 2);
        read.number("reach", role.reach, FieldReader::Range::NonNegative);
        role.actions = actionsFromJson(value, prefix, warnings);
        break;
    default:
        break;
    }
    return role;
}

// The result is an empty object when every rule equals its default.
json gameRulesToJson(const GameRules& rules) {
    const GameRules d;
    json out = json::object();
    putIfChanged(out, "title", rules.title, d.title);
    putFloatIfChanged(out, "walkSpeed", rules.walkSpeed, d.walkSpeed);
    putFloatIfChanged(out, "runSpeed", rules.runSpeed, d.runSpeed);
    putFloatIfChanged(out, "jumpSpeed", rules.jumpSpeed, d.jumpSpeed);
    putFloatIfChanged(out, "gravity", rules.gravity, d.gravity);
    putFloatIfChanged(out, "eyeHeight", rules.eyeHeight, d.eyeHeight);
    putIfChanged(out, "lives", rules.lives, d.lives);
    putFloatIfChanged(out, "timeLimit", rules.timeLimit, d.timeLimit);
    putIfChanged(out, "collectAll", rules.collectAll, d.collectAll);
    putIfChanged(out, "winText", rules.winText, d.winText);
    return out;
}

GameRules gameRulesFromJson(const json& value, std::vector<std::string>& warnings) {
    GameRules rules;
    const std::string prefix = "Game settings: ";
    if (value.is_null())
        return rules;
    if (!value.is_object()) {
        warnings.push_back(prefix + "not a JSON object; using the defaults.");
        return rules;
    }
    using Range = FieldReader::Range;
    FieldReader read(value, prefix, warnings);
    read.string("title", rules.title);
    read.number("walkSpeed", rules.walkSpeed, Range::NonNegative);
    read.number("runSpeed", rules.runSpeed, Range::NonNegative);
    read.number("jumpSpeed", rules.jumpSpeed, Range::NonNegative);
    read.number("gravity", rules.gravity, Range::NonNegative);
    read.number("eyeHeight", rules.eyeHeight, Range::NonNegative);
    // Lives must be a whole number: 2.5 or -1 keeps the default and adds an out-of-range warning.
    read.wholeNumber("lives", rules.lives);
    read.number("timeLimit", rules.timeLimit, Range::NonNegative);
    read.boolean("collectAll", rules.collectAll);
    read.string("winText", rules.winText);
    return rules;
}

} // namespace orva::io

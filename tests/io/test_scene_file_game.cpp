// Game roles and rules in the scene file: written only where they differ from the defaults, read
// back exactly, and a bad value costs only itself (one warning, its default) and nothing else.
#include "io/scene_file.h"

#include "io/file_utils.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orva::io {
namespace {

using json = nlohmann::json;

// String-literal concatenation joins the data-directory macro with the subfolder, so the macro
// must expand to a string literal. The golden files read in PreviousVersionLoadsUnchanged are
// found under this path.
const std::string kData = ORVA_TEST_DATA_DIR "/scene_file/";

// The save time is the only part of the text that changes between runs.
std::string withFixedTime(const std::string& text) {
    // The pattern matches the whole "savedUtc" key and any value up to its closing quote. It is
    // compiled once, on first use, and reused by every later call.
    static const std::regex kSaved("\"savedUtc\": \"[^\"]*\"");
    // Both sides of a comparison go through this function, so any constant works. The only
    // requirement is that the stamp matches the one stored in golden.orva, which is compared
    // unmodified in PreviousVersionLoadsUnchanged.
    return std::regex_replace(text, kSaved, "\"savedUtc\": \"2026-03-01T09:05:07Z\"");
}

// One object per role, each field of its role away from the default, plus a role left at all
// defaults and plain scenery.
Scene everyRoleScene() {
    // Objects are created in a fixed order, and DefaultsAreLeftOut reads them back by index: 0
    // Star, 1 Flag, 2 Lava, 6 Fan, 7 Spring, 8 Plain pickup, 9 Scenery, 12 Zone, 13 Lever, 14
    // Exit. Inserting or reordering objects here shifts those indices.
    Scene s;
    // Captures the scene by reference and returns the new object. This lets each call set one
    // field of its role in the same statement.
    auto add = [&](const char* name, GameRoleType type) {
        SceneObject* o = s.createObject(ObjectType::Mesh, name);
        o->game.type = type;
        return o;
    };
    add("Star", GameRoleType::Pickup)->game.isStatic = true;
    add("Flag", GameRoleType::Goal)->game.invisible = true;
    add("Lava", GameRoleType::Hazard);
    add("Camp", GameRoleType::Checkpoint)->game.invisible = true;
    GameRole& sign = add("Sign", GameRoleType::Message)->game;
    // The escaped quotes and the three-byte UTF-8 sequence check that JSON escaping and non-ASCII
    // text survive a save and a load byte for byte.
    sign.text = "Mind the \"gap\" \xE2\x80\x94 jump!";
    sign.invisible = true;
    GameRole& lift = add("Lift", GameRoleType::Mover)->game;
    lift.offset = glm::vec3(0.5f, -3.0f, 0.0f);
    lift.period = 2.5f;
    lift.start = MoverStart::Near;
    lift.radius = 0.0f; // the lower bound itself is allowed
    GameRole& fan = add("Fan", GameRoleType::Mover)->game;
    fan.motion = MoverMotion::Spin;
    fan.spinSpeed = -45.0f; // clockwise
    fan.start = MoverStart::Pickups;
    add("Spring", GameRoleType::JumpPad)->game.speed = 14.5f;
    add("Plain pickup", GameRoleType::Pickup);
    s.createObject(ObjectType::Mesh, "Scenery");
    add("Red", GameRoleType::Key)->game.keyName = "Red Key";
    GameRole& gate = add("Gate", GameRoleType::Door)->game;
    gate.keyName = "Red Key";
    gate.doorMotion = DoorMotion::Swing;
    gate.swingAngle = -110.0f;
    gate.duration = 0.5f;
    gate.consumeKey = true;
    GameRole& zone = add("Zone", GameRoleType::Trigger)->game;
    zone.fires = TriggerFires::Both;
    zone.once = true;
    zone.invisible = true;
    // Each field of an action away from its default, and an action whose target was deleted.
    zone.actions = {{GameActionKind::ShowMessage, "", "Welcome \xE2\x98\x85", 1.0f, 0, 0.0f},
                    {GameActionKind::OpenDoor, "Gate", "", 1.0f, 0, 2.5f},
                    {GameActionKind::AddTime, "", "", 30.0f, 0, 0.0f},
                    {GameActionKind::GoToLevel, "", "", 1.0f, 2, 0.0f},
                    {GameActionKind::Hide, "Deleted long ago", "", 1.0f, 0, 0.0f}};
    // Zero reach is kept and written out; the expected JSON in DefaultsAreLeftOut shows "reach":
    // 0.0. So zero is a value away from the default that the reader accepts.
    GameRole& lever = add("Lever", GameRoleType::Switch)->game;
    lever.switchMode = SwitchMode::Plate;
    lever.reach = 0.0f;
    lever.actions = {{GameActionKind::Win, "", "", 1.0f, 0, 0.0f}};
    add("Exit", GameRoleType::Goal)->game.level = "Cave \xE2\x80\x94 2"; // leads to a named level
    return s;
}

// These rules differ from the defaults, so the serializer must write a top-level "game" section
// for them. For comparison, everyRoleScene alone writes none.
GameRules changedRules() {
    GameRules r;
    r.title = "Collect \xE2\x98\x85s";
    r.walkSpeed = 3.0f;
    r.runSpeed = 6.5f;
    r.jumpSpeed = 7.0f;
    r.gravity = 9.81f;
    r.eyeHeight = 1.2f;
    r.lives = 3;
    r.timeLimit = 90.0f;
    r.collectAll = false;
    r.winText = "You did it!";
    return r;
}

// EXPECT_TRUE is used here, not ASSERT_TRUE, because gtest's ASSERT macros need a void function.
// If loading fails, the failure and its error text are recorded, and the caller still receives
// whatever data holds. Passing no warnings pointer lets callers ignore warnings.
ProjectData readBack(const std::string& text, std::vector<std::string>* warnings = nullptr) {
    ProjectData data;
    std::string error;
    EXPECT_TRUE(deserializeOrvaProject(text, data, &error, warnings)) << error;
    return data;
}

// Saves a scene with every role and changed rules, loads it back, and saves again. The test
// expects equal roles and rules, no warnings, and identical text apart from the save time.
TEST(SceneFileGame, EveryRoleAndRuleRoundTrips) {
    Scene scene = everyRoleScene();
    scene.gameRules = changedRules();
    // The empty braces pass a default-constructed view as the second argument, the same slot that
    // receives data.view in PreviousVersionLoadsUnchanged.
    const std::string text = serializeOrvaProject(scene, {});
    // nlohmann::json keeps object keys in sorted order by default, and dump(1, '\t') indents with
    // one tab per level. The serializer's text must therefore equal that exact re-print of itself.
    EXPECT_EQ(json::parse(text).dump(1, '\t'), text) << "keys stay sorted, the layout is the printer's";

    std::vector<std::string> warnings;
    const ProjectData data = readBack(text, &warnings);
    // gtest streams the message only when the expectation fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The size check is a hard ASSERT so that the loop below never indexes past the end of the
    // loaded objects.
    ASSERT_EQ(data.scene.objects.size(), scene.objects.size());
    for (size_t i = 0; i < scene.objects.size(); ++i)
        EXPECT_TRUE(data.scene.objects[i]->game == scene.objects[i]->game) << scene.objects[i]->name;
    EXPECT_TRUE(data.scene.gameRules == scene.gameRules);
    // The save time is written fresh on each save, which is why both texts get the fixed stamp
    // before they are compared.
    EXPECT_EQ(withFixedTime(serializeOrvaProject(data.scene, {})), withFixedTime(text));
}

// Only what differs from the defaults is written: "role" alone for a role at its defaults, no
// "game" key for scenery, no top-level "game" section for default rules.
TEST(SceneFileGame, DefaultsAreLeftOut) {
    // The scene from everyRoleScene keeps default rules, which is why no top-level "game" key is
    // expected.
    const json file = json::parse(serializeOrvaProject(everyRoleScene(), {}));
    // formatVersion is written as an object with the current major and minor numbers.
    EXPECT_EQ(file.at("formatVersion"), json({{"major", kSceneFormatMajor}, {"minor", kSceneFormatMinor}}));
    EXPECT_FALSE(file.contains("game"));
    const json& objects = file.at("objects");
    EXPECT_EQ(objects[2].at("game"), json({{"role", "hazard"}}));
    EXPECT_EQ(objects[7].at("game"), json({{"role", "jumppad"}, {"speed", 14.5}}));
    EXPECT_EQ(objects[8].at("game"), json({{"role", "pickup"}}));
    EXPECT_FALSE(objects[9].contains("game"));
    EXPECT_EQ(objects[14].at("game"), json({{"level", "Cave \xE2\x80\x94 2"}, {"role", "goal"}}));
    // Fields of another role are not the role's: a goal keeps no pickup or mover values.
    EXPECT_EQ(objects[1].at("game"), json({{"invisible", true}, {"role", "goal"}}));
    // The fan changes motion, spin speed and start. Its other mover fields, such as period and
    // offset, stay at their defaults and are absent.
    EXPECT_EQ(objects[6].at("game"),
              json({{"motion", "spin"}, {"role", "mover"}, {"spinSpeed", -45.0}, {"start", "pickups"}}));
    // An action keeps its kind and only the values away from their defaults.
    EXPECT_EQ(objects[12].at("game").at("actions")[1], json({{"delay", 2.5}, {"kind", "openDoor"}, {"target", "Gate"}}));
    // An action at all defaults except its kind is written as just {"kind": "win"}, inside an
    // array.
    EXPECT_EQ(objects[13].at("game"), json({{"actions", json::array({{{"kind", "win"}}})},
                                            {"mode", "plate"},
                                            {"reach", 0.0},
                                            {"role", "switch"}}));

    // A fresh scene with one rule changed shows that the "game" section holds only that key.
    Scene scene;
    scene.gameRules.lives = 2;
    EXPECT_EQ(json::parse(serializeOrvaProject(scene, {})).at("game"), json({{"lives", 2}}));
}

// A 1.3 file (before roles existed) reads with no warning into the same scene it always did.
TEST(SceneFileGame, PreviousVersionLoadsUnchanged) {
    // golden_1_3.orva predates roles. golden.orva is the same scene saved in the current version.
    std::string old, current;
    ASSERT_TRUE(readFile(kData + "golden_1_3.orva", old));
    ASSERT_TRUE(readFile(kData + "golden.orva", current));
    std::vector<std::string> warnings;
    const ProjectData data = readBack(old, &warnings);
    EXPECT_TRUE(warnings.empty());
    for (const auto& o : data.scene.objects)
        EXPECT_EQ(o->game.type, GameRoleType::None) << o->name;
    // Rules absent from an old file read as default-constructed GameRules.
    EXPECT_TRUE(data.scene.gameRules == GameRules());
    // The loaded view is passed through so that the re-saved text can equal the golden file in
    // full. Only the new text gets the fixed stamp, so golden.orva must already hold that same
    // stamp.
    EXPECT_EQ(withFixedTime(serializeOrvaProject(data.scene, data.view)), current)
        << "saved again, it is the current golden file: the same scene in the new version";
}

// Each case places raw JSON text either on object "M" or, when `rules` is set, as the top-level
// "game" section. It lists the exact warnings in order, then inspects M's role and the scene
// rules.
struct GameCase {
    const char* what;
    std::string game; // the object's "game" value, or the rules' when `rules` is set
    bool rules;
    std::vector<std::string> warnings; // in order
    std::function<void(const GameRole&, const GameRules&)> check;
};

// The game text is spliced in verbatim, so it must be valid JSON on its own. The document claims
// version 1.4, the version with roles, so roles are read and validated.
std::string document(const GameCase& c) {
    // Two objects around the one under test, so that a bad role is seen to cost nothing else.
    const std::string object = c.rules ? R"({"id": 2, "type": "mesh", "name": "M"})"
                                       : R"({"id": 2, "type": "mesh", "name": "M", "game": )" + c.game + "}";
    return R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 4},)" +
           (c.rules ? R"("game": )" + c.game + "," : std::string()) + R"("objects": [
        {"id": 1, "type": "spawn", "name": "Start", "transform": {"position": [1, 2, 3]}}, )" +
           object + R"(, {"id": 3, "type": "mesh", "name": "After", "game": {"role": "goal"}}]})";
}

// For each case: the file must still load, the warnings must match exactly, all three objects must
// survive, and the case's own check must pass.
TEST(SceneFileGame, BadValuesWarnOnceEachAndKeepTheirDefaults) {
    const std::string m = "Object \"M\": ";
    const std::string r = "Game settings: ";
    // 250 single-byte characters, so the 200-character cut keeps the first 200 bytes.
    const std::string longText(250, 'a');
    std::string longUtf8;
    // 250 characters of two bytes make 500 bytes. A cut at 200 characters keeps 400 bytes, which
    // the case checks with substr(0, 400).
    for (int i = 0; i < 250; ++i)
        longUtf8 += "\xC3\xA9"; // two bytes per character: the cut counts characters
    // Default-constructed role and rules for comparisons. The lambdas that capture by reference
    // only run inside this test, while these locals are alive.
    const GameRole none;
    const GameRules defaults;
    const std::vector<GameCase> cases = {
        {"unknown role",
         R"({"role": "collectible", "static": true})",
         false,
         {m + "unknown game role \"collectible\"; the object has no role."},
         [&](const GameRole& g, const GameRules&) { EXPECT_TRUE(g == none); }},
        {"role names are lower case",
         R"({"role": "Pickup"})",
         false,
         {m + "unknown game role \"Pickup\"; the object has no role."},
         [&](const GameRole& g, const GameRules&) { EXPECT_TRUE(g == none); }},
        {"role of the wrong type",
         R"({"role": 1})",
         false,
         {m + "\"role\" has the wrong type; the object has no role."},
         [&](const GameRole& g, const GameRules&) { EXPECT_TRUE(g == none); }},
        {"no role",
         R"({"static": true})",
         false,
         {m + "the game role names no role; the object has no role."},
         [&](const GameRole& g, const GameRules&) { EXPECT_TRUE(g == none); }},
        {"game not an object",
         R"("pickup")",
         false,
         {m + "the game role is not a JSON object; the object has no role."},
         [&](const GameRole& g, const GameRules&) { EXPECT_TRUE(g == none); }},
        {"null is no role", "null", false, {}, [&](const GameRole& g, const GameRules&) { EXPECT_TRUE(g == none); }},
        {"negative and zero periods, negative radius; the other fields stay",
         R"({"role": "mover", "period": -2, "radius": -1, "spinSpeed": -30, "offset": [1, 0, 0], "start": "near"})",
         false,
         {m + "\"period\" is out of range (-2); using the default.",
          m + "\"radius\" is out of range (-1); using the default."},
         [](const GameRole& g, const GameRules&) {
             EXPECT_EQ(g.type, GameRoleType::Mover);
             // A period of -2 falls back to the default 4, while a negative spinSpeed is kept.
             // Only some fields reject negatives.
             EXPECT_EQ(g.period, 4.0f);
             // -1 falls back to the default 5. Zero itself is accepted, as the Lift in
             // everyRoleScene shows.
             EXPECT_EQ(g.radius, 5.0f);
             EXPECT_EQ(g.spinSpeed, -30.0f) << "a spin may turn either way";
             // The rejected period and radius affect nothing else: offset and start keep their
             // read values.
             EXPECT_EQ(g.offset, glm::vec3(1, 0, 0));
             EXPECT_EQ(g.start, MoverStart::Near);
         }},
        {"a zero period",
         R"({"role": "mover", "period": 0})",
         false,
         {m + "\"period\" is out of range (0); using the default."},
         [](const GameRole& g, const GameRules&) { EXPECT_EQ(g.period, 4.0f); }},
        {"beyond the float range is not finite",
         R"({"role": "jumppad", "speed": 1e39})",
         false,
         {m + "\"speed\" is out of range (1e+39); using the default."},
         [](const GameRole& g, const GameRules&) { EXPECT_EQ(g.speed, 10.0f); }},
        {"wrong types",
         R"({"role": "pickup", "static": "yes", "invisible": 1})",
         false,
         {m + "\"invisible\" has the wrong type; using the default.",
          m + "\"static\" has the wrong type; using the default."},
         [](const GameRole& g, const GameRules&) {
             // The role survives even though both of its flags are rejected.
             EXPECT_EQ(g.type, GameRoleType::Pickup);
             // "yes" and 1 are not JSON booleans, and the reader does not convert them, so both
             // flags stay false.
             EXPECT_FALSE(g.isStatic);
             EXPECT_FALSE(g.invisible);
         }},
        {"offsets that are not three numbers",
         R"({"role": "mover", "offset": [1, 2], "period": "slow"})",
         false,
         {m + "\"offset\" has the wrong type; using the default.",
          m + "\"period\" has the wrong type; using the default."},
         [](const GameRole& g, const GameRules&) { EXPECT_EQ(g.offset, glm::vec3(0, 2, 0)); }},
        {"unknown motion and start",
         R"({"role": "mover", "motion": "zigzag", "start": 2})",
         false,
         {m + "\"motion\" has an unknown value \"zigzag\"; using the default.",
          m + "\"start\" has the wrong type; using the default."},
         [](const GameRole& g, const GameRules&) {
             // "zigzag" is a string but not a known motion, so it gets the "unknown value" warning
             // and falls back to Slide.
             EXPECT_EQ(g.motion, MoverMotion::Slide);
             // 2 is a number, not a name, so "start" gets the wrong-type warning rather than the
             // unknown-value one.
             EXPECT_EQ(g.start, MoverStart::Always);
         }},
        {"a message of 250 characters",
         R"({"role": "message", "text": ")" + longText + R"("})",
         false,
         {m + "the message text is longer than 200 characters and was cut."},
         [&](const GameRole& g, const GameRules&) { EXPECT_EQ(g.text, longText.substr(0, 200)); }},
        {"a message of 250 two-byte characters",
         R"({"role": "message", "text": ")" + longUtf8 + R"("})",
         false,
         {m + "the message text is longer than 200 characters and was cut."},
         [&](const GameRole& g, const GameRules&) { EXPECT_EQ(g.text, longUtf8.substr(0, 400)); }},
        {"fields of other roles and unknown keys are ignored",
         R"({"role": "goal", "period": -1, "sparkle": true})",
         false,
         {},
         [](const GameRole& g, const GameRules&) { EXPECT_EQ(g.type, GameRoleType::Goal); }},
        {"an unknown action kind costs only itself, with one warning for the list",
         R"({"role": "trigger", "fires": "exit", "actions": [{"kind": "openDoor", "target": "Gate"},
             {"kind": "explode", "target": "Gate"}, {"kind": "win"}, {"kind": "rain"}, 5]})",
         false,
         {m + "dropped 3 actions of unknown kind (\"explode\", \"rain\", 5)."},
         [](const GameRole& g, const GameRules&) {
             // Of the five entries, openDoor and win survive in their input order. The two unknown
             // kinds and the bare number 5 are dropped and listed together in one warning.
             EXPECT_EQ(g.type, GameRoleType::Trigger);
             EXPECT_EQ(g.fires, TriggerFires::Exit);
             // A hard ASSERT, so the indexing below stays in bounds.
             ASSERT_EQ(g.actions.size(), 2u);
             EXPECT_EQ(g.actions[0].kind, GameActionKind::OpenDoor);
             EXPECT_EQ(g.actions[0].target, "Gate");
             EXPECT_EQ(g.actions[1].kind, GameActionKind::Win);
         }},
        {"bad action values keep their defaults; the action stays",
         R"({"role": "switch", "mode": "lever", "actions": [{"kind": "addLife", "amount": -1, "delay": "soon",
             "level": 1.5}]})",
         false,
         {m + "\"mode\" has an unknown value \"lever\"; using the default.",
          m + "action \"addLife\": \"amount\" is out of range (-1); using the default.",
          m + "action \"addLife\": \"level\" is out of range (1.5); using the default.",
          m + "action \"addLife\": \"delay\" has the wrong type; using the default."},
         [](const GameRole& g, const GameRules&) {
             // "lever" is not a switch mode name, so the default Toggle is used.
             EXPECT_EQ(g.switchMode, SwitchMode::Toggle);
             ASSERT_EQ(g.actions.size(), 1u);
             // Comparing against a GameAction with only its kind set proves that amount, level and
             // delay all fell back to their defaults. A level of 1.5 is rejected as out of range
             // because it is fractional.
             EXPECT_TRUE(g.actions[0] == GameAction{GameActionKind::AddLife});
         }},
        {"actions that are not a list",
         R"({"role": "trigger", "actions": {"kind": "win"}})",
         false,
         {m + "\"actions\" has the wrong type; the role has no actions."},
         [](const GameRole& g, const GameRules&) {
             // An object given where a list belongs leaves the role in place but with an empty
             // action list.
             EXPECT_EQ(g.type, GameRoleType::Trigger);
             EXPECT_TRUE(g.actions.empty());
         }},
        {"a door with a bad duration and swing",
         R"({"role": "door", "keyName": "Blue Key", "duration": 0, "motion": "swing", "swingAngle": "wide"})",
         false,
         {m + "\"swingAngle\" has the wrong type; using the default.",
          m + "\"duration\" is out of range (0); using the default."},
         [](const GameRole& g, const GameRules&) {
             // The door keeps its valid fields, while the zero duration falls back to 1. These
             // warnings do not follow input order: swingAngle is reported before duration.
             EXPECT_EQ(g.keyName, "Blue Key");
             EXPECT_EQ(g.doorMotion, DoorMotion::Swing);
             EXPECT_EQ(g.duration, 1.0f);
         }},
        {"rules: negative, fractional and wrongly typed values",
         R"({"gravity": -5, "lives": 2.5, "timeLimit": "long", "collectAll": 1, "title": 7, "walkSpeed": 3,
             "winText": "Yay"})",
         true,
         {r + "\"title\" has the wrong type; using the default.",
          r + "\"gravity\" is out of range (-5); using the default.",
          r + "\"lives\" is out of range (2.5); using the default.",
          r + "\"timeLimit\" has the wrong type; using the default.",
          r + "\"collectAll\" has the wrong type; using the default."},
         [&](const GameRole&, const GameRules& rules) {
             // Only walkSpeed and winText are valid; every rejected field equals the default. The
             // warning order (title, gravity, lives, timeLimit, collectAll) follows the reader's
             // checks, not the keys' order in the input.
             GameRules expected;
             expected.walkSpeed = 3.0f;
             expected.winText = "Yay";
             EXPECT_TRUE(rules == expected);
         }},
        {"rules: negative lives, huge time",
         R"({"lives": -1, "timeLimit": 1e300, "runSpeed": 0})",
         true,
         {r + "\"lives\" is out of range (-1); using the default.",
          r + "\"timeLimit\" is out of range (1e+300); using the default."},
         [](const GameRole&, const GameRules& rules) {
             // -1 lives falls back to 0.
             EXPECT_EQ(rules.lives, 0);
             // 1e300 is beyond the float range and falls back to 0.
             EXPECT_EQ(rules.timeLimit, 0.0f);
             // runSpeed 0 is accepted: zero counts as in range.
             EXPECT_EQ(rules.runSpeed, 0.0f) << "zero is not negative";
         }},
        {"rules not an object",
         "[1, 2]",
         true,
         {r + "not a JSON object; using the defaults."},
         [&](const GameRole&, const GameRules& rules) { EXPECT_TRUE(rules == defaults); }},
    };

    // SCOPED_TRACE labels every failure inside this iteration with the case's description.
    for (const GameCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> warnings;
        ProjectData data;
        std::string error;
        // A failed load is a hard ASSERT, which ends the whole test, including the remaining
        // cases.
        ASSERT_TRUE(deserializeOrvaProject(document(c), data, &error, &warnings)) << error;
        // The count is checked first, so the element loop below stays in bounds. The ternary
        // avoids calling front() on an empty vector.
        ASSERT_EQ(warnings.size(), c.warnings.size()) << (warnings.empty() ? "" : warnings.front());
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_EQ(warnings[i], c.warnings[i]);
        // Nothing else of the scene is lost.
        ASSERT_EQ(data.scene.objects.size(), 3u);
        // The object before M keeps its transform, so a bad value does not disturb earlier
        // objects.
        EXPECT_EQ(data.scene.objects[0]->transform.position, glm::vec3(1, 2, 3));
        EXPECT_EQ(data.scene.objects[1]->name, "M");
        // The object after M keeps its goal role, so reading resumes normally after the bad entry.
        EXPECT_EQ(data.scene.objects[2]->game.type, GameRoleType::Goal);
        // Every case gets both M's role and the scene rules. Role cases ignore the rules, and
        // rules cases ignore the role.
        c.check(data.scene.objects[1]->game, data.scene.gameRules);
    }
}

} // namespace
} // namespace orva::io

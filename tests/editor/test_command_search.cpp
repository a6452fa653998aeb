// The command search's ranking and the key bindings between the registry and the preferences file,
// on small hand-made registries (no window).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>

#include "editor/commands/command_registry.h"
#include "editor/commands/command_search.h"
#include "editor/commands/key_preferences.h"

namespace orva {
namespace {

// An ImGui context for the key names.
class CommandSearchTable : public ::testing::Test {
protected:
    // Each test gets its own context, destroyed in TearDown, so no ImGui state carries from one
    // test to the next; no frame is ever begun with it.
    void SetUp() override { context_ = ImGui::CreateContext(); }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // Save, Undo, Loop Cut (Edit Mode only, greyed), Local View and Merge at Center.
    void fill() {
        using enum CommandScope;
        // The order of these adds is the table's order, which an empty query lists unchanged until
        // something has been run.
        registry.add({.id = "file.save", .label = "Save", .menus = {{.path = "File"}},
                      .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_S, Anywhere}}, .run = [this] { ran = "file.save"; }});
        // Save As shares every letter of "save" with Save, so the two tie on that query, and the
        // later tests use this pair to show which one wins.
        registry.add({.id = "file.save_as", .label = "Save As...", .menus = {{.path = "File"}},
                      .defaultKeys = {{ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_S, Anywhere}},
                      .run = [this] { ran = "file.save_as"; }});
        registry.add({.id = "edit.undo", .label = "Undo", .menus = {{.path = "Edit"}},
                      .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_Z, Anywhere}}, .run = [this] { ran = "edit.undo"; }});
        registry.add({.id = "view.local", .label = "Local View", .menus = {{.path = "View"}},
                      .scope = Viewport, .defaultKeys = {{ImGuiKey_KeypadDivide, Viewport}},
                      .run = [this] { ran = "view.local"; }});
        // Unlike the window tests' table, this reason is returned unconditionally, so Loop Cut is
        // always greyed here and runPendingCommandSearch refuses to run it.
        registry.add({.id = "mesh.loop_cut", .label = "Loop Cut", .menus = {{.path = "Mesh"}}, .scope = EditMode,
                      .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_R, EditMode}},
                      .unavailable = [] { return std::string("Enter Edit Mode first"); },
                      .run = [this] { ran = "mesh.loop_cut"; }});
        // The menu path uses a slash, which commandMenuPath shows as "Mesh > Merge"; the command
        // has no default keys.
        registry.add({.id = "mesh.merge_center", .label = "At Center", .menus = {{.path = "Mesh/Merge"}},
                      .scope = EditMode, .run = [this] { ran = "mesh.merge_center"; }});
    }

    // The ids come back in the ranking order of searchCommands, so front() is the best hit; the
    // vector is empty when nothing matches.
    std::vector<std::string> ids(std::string_view query) const {
        std::vector<std::string> out;
        for (const CommandSearchHit& hit : searchCommands(registry, query))
            out.push_back(hit.command->id);
        return out;
    }

    ImGuiContext* context_ = nullptr;
    CommandRegistry registry;
    // Each command's run overwrites this with its own id, so it holds only the last command run.
    std::string ran;
};

// [SECTION] Fuzzy matching

TEST(FuzzyScore, FindsLettersInOrderAndPrefersWordStartsAndRuns) {
    // A match is positive, no match is -1, and an empty query scores 0 against any label.
    EXPECT_GT(fuzzyScore("Loop Cut", "lpct"), 0);
    EXPECT_GT(fuzzyScore("Loop Cut", "LOOP"), 0) << "case does not matter";
    EXPECT_EQ(fuzzyScore("Loop Cut", "tcpl"), -1) << "the letters must come in order";
    EXPECT_EQ(fuzzyScore("Loop Cut", "loopx"), -1);
    // A query with more letters than the label can never match.
    EXPECT_EQ(fuzzyScore("Cut", "loop cut"), -1);
    EXPECT_EQ(fuzzyScore("Anything", ""), 0);
    // Word starts beat letters inside words, and a run beats scattered letters.
    EXPECT_GT(fuzzyScore("Loop Cut", "lc"), fuzzyScore("Cancel Loop", "lc"));
    // In "Duplicate" the three letters are a run at a word start; in "Add Cube Primitive" they are
    // spread over three words, mostly inside them.
    EXPECT_GT(fuzzyScore("Duplicate", "dup"), fuzzyScore("Add Cube Primitive", "dup"));
    // A space in the query matches any separator: "mesh merge" finds "Mesh > Merge".
    EXPECT_GT(fuzzyScore("Mesh > Merge > At Center", "mesh merge"), 0);
    // The space in the query matches the dot and underscore of an id, not only spaces or ">".
    EXPECT_GT(fuzzyScore("mesh.loop_cut", "loop cut"), 0);
}

// [SECTION] Ranking

TEST_F(CommandSearchTable, LpctFindsLoopCutFirst) {
    fill();
    const std::vector<std::string> found = ids("lpct");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), "mesh.loop_cut");
}

TEST_F(CommandSearchTable, SearchesLabelsMenuPathsAndIds) {
    fill();
    EXPECT_EQ(ids("at center").front(), "mesh.merge_center");
    // "merge" is not in the label "At Center", so this hit can come only from the menu path.
    EXPECT_EQ(ids("merge").front(), "mesh.merge_center") << "by its menu path Mesh > Merge";
    EXPECT_EQ(ids("save_as").front(), "file.save_as") << "by its id";
    // Both "Save" and "Save As..." contain "save" in label and id; the shorter label is ranked
    // first.
    EXPECT_EQ(ids("save").front(), "file.save") << "the shorter of two equal matches first";
    EXPECT_TRUE(ids("zzzz").empty());
    EXPECT_EQ(commandMenuPath(*registry.find("mesh.merge_center")), "Mesh > Merge");
}

TEST_F(CommandSearchTable, GreyedCommandsAreListedWithTheirReason) {
    fill();
    const std::vector<CommandSearchHit> hits = searchCommands(registry, "loop");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().command->id, "mesh.loop_cut");
    EXPECT_EQ(hits.front().unavailable, "Enter Edit Mode first");
    // An empty query lists every command, greyed or not; only commands that give a reason have
    // unavailable set.
    for (const CommandSearchHit& hit : searchCommands(registry, "")) {
        if (hit.command->id == "file.save") {
            EXPECT_EQ(hit.unavailable, "");
        }
    }
}

TEST_F(CommandSearchTable, RecentCommandsComeFirst) {
    fill();
    // Without a query: every command, in the table's order.
    EXPECT_EQ(ids(""), (std::vector<std::string>{"file.save", "file.save_as", "edit.undo", "view.local",
                                                 "mesh.loop_cut", "mesh.merge_center"}));
    // A successful run returns true and puts the command at the front of recent(), so View Local,
    // run last, leads.
    ASSERT_TRUE(registry.run("edit.undo"));
    ASSERT_TRUE(registry.run("view.local"));
    // The recent ones first, newest first, then the rest in the table's order.
    EXPECT_EQ(ids(""), (std::vector<std::string>{"view.local", "edit.undo", "file.save", "file.save_as",
                                                 "mesh.loop_cut", "mesh.merge_center"}));
    // With a query, recency breaks ties: "Save As..." run last comes before "Save" for "sa"...
    EXPECT_EQ(ids("save").front(), "file.save");
    // Once Save As has been run, it overtakes Save for "save"; Loop Cut still leads for "lpct"
    // because the other commands match that query poorly.
    ASSERT_TRUE(registry.run("file.save_as"));
    EXPECT_EQ(ids("save").front(), "file.save_as");
    // ...but does not lift a poor match over a good one.
    EXPECT_EQ(ids("lpct").front(), "mesh.loop_cut");
}

TEST_F(CommandSearchTable, PendingCommandRunsOnTheNextCall) {
    fill();
    CommandSearchState state;
    openCommandSearch(state);
    EXPECT_TRUE(state.open);
    // The "old" value shows that why is overwritten with "" when there is nothing pending.
    std::string why = "old";
    EXPECT_FALSE(runPendingCommandSearch(state, registry, &why));
    EXPECT_EQ(why, "");
    state.pending = "file.save";
    // The pending id is run through the registry and then cleared, so a second call would run
    // nothing.
    EXPECT_TRUE(runPendingCommandSearch(state, registry, &why));
    EXPECT_EQ(ran, "file.save");
    EXPECT_TRUE(state.pending.empty());
    state.pending = "mesh.loop_cut";
    // A greyed command is not run; its reason is passed back through why.
    EXPECT_FALSE(runPendingCommandSearch(state, registry, &why));
    EXPECT_EQ(why, "Enter Edit Mode first");
}

// [SECTION] Key bindings in the preferences

TEST_F(CommandSearchTable, KeyBindingsGoIntoTheRegistryAndBack) {
    fill();
    std::string warning;
    // Chords are parsed from their text; an empty list removes every key, and a recorded chord
    // takes its command's scope.
    applyKeyBindings(registry,
                     {{"file.save", {"Ctrl+Shift+P", "F3"}}, {"edit.undo", {}}, {"mesh.loop_cut", {"Ctrl+R", "Alt+L"}}},
                     &warning);
    EXPECT_EQ(warning, "");
    const Command& save = *registry.find("file.save");
    ASSERT_EQ(registry.keys(save).size(), 2u);
    EXPECT_EQ(registry.keys(save)[0], (KeyBinding{ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_P, CommandScope::Anywhere}));
    EXPECT_EQ(registry.keys(save)[1], (KeyBinding{ImGuiKey_F3, CommandScope::Anywhere}));
    EXPECT_TRUE(registry.keys(*registry.find("edit.undo")).empty()) << "an empty list: no keys";
    EXPECT_EQ(registry.keys(*registry.find("mesh.loop_cut"))[1].scope, CommandScope::EditMode)
        << "a recorded key works in the command's scope";
    // Multiple keys are joined with " / " in the order they were stored.
    EXPECT_EQ(registry.shortcutText(save), "Ctrl+Shift+P / F3");

    // Only commands with custom keys are returned, in a std::map ordered by id, which is why
    // edit.undo comes first.
    const auto stored = keyBindingsOf(registry);
    EXPECT_EQ(stored, (std::map<std::string, std::vector<std::string>>{
                          {"edit.undo", {}}, {"file.save", {"Ctrl+Shift+P", "F3"}}, {"mesh.loop_cut", {"Ctrl+R", "Alt+L"}}}));
    // The defaults are not stored.
    registry.resetKeys(save);
    EXPECT_FALSE(keyBindingsOf(registry).contains("file.save"));
}

TEST_F(CommandSearchTable, UnknownIdsAndGarbageChordsKeepTheDefaultsWithOneMessage) {
    fill();
    std::string warning;
    // One bad chord rejects the whole entry for file.save, including the valid F2, while the good
    // entry for edit.undo is still applied.
    applyKeyBindings(registry,
                     {{"file.explode", {"Ctrl+E"}},
                      {"file.save", {"F2", "Ctrl+Banana"}},
                      {"edit.undo", {"Ctrl+U"}}},
                     &warning);
    EXPECT_EQ(warning.rfind("Key preferences: skipped ", 0), 0u) << warning;
    EXPECT_NE(warning.find("\"file.explode\""), std::string::npos) << warning;
    EXPECT_NE(warning.find("\"Ctrl+Banana\" of \"file.save\""), std::string::npos) << warning;
    EXPECT_NE(warning.find("the defaults apply"), std::string::npos) << warning;
    // Searching from position 1 checks that the phrase appears only at the start of the warning,
    // so every skipped item shares one message.
    EXPECT_EQ(warning.find("Key preferences", 1), std::string::npos) << "one message: " << warning;
    const Command& save = *registry.find("file.save");
    EXPECT_FALSE(registry.hasCustomKeys(save));
    EXPECT_EQ(registry.keys(save), save.defaultKeys);
    EXPECT_EQ(registry.keys(*registry.find("edit.undo")),
              (std::vector<KeyBinding>{{ImGuiMod_Ctrl | ImGuiKey_U, CommandScope::Anywhere}}));
}

// A file edited by hand can give one key to two commands where both would act: that binding goes,
// while a swap made in the Preferences window (two bindings that only clash one at a time) stays.
TEST_F(CommandSearchTable, ABindingThatClashesGoesBackToTheDefaults) {
    fill();
    std::string warning;
    // Ctrl+R everywhere overlaps Loop Cut's Ctrl+R in Edit Mode, so the binding is dropped and
    // edit.undo is named in the warning.
    applyKeyBindings(registry, {{"edit.undo", {"Ctrl+R"}}}, &warning);
    EXPECT_NE(warning.find("\"edit.undo\""), std::string::npos) << warning;
    EXPECT_FALSE(registry.hasCustomKeys(*registry.find("edit.undo"))) << "Ctrl+R is Loop Cut's in Edit Mode";

    // Custom keys are cleared first so that the next file is applied to the defaults alone.
    registry.resetAllKeys();
    warning.clear();
    // Taken one at a time, each binding would clash with the other command's default; taken
    // together the two swap cleanly, so the clash must be judged against the whole file.
    applyKeyBindings(registry, {{"file.save", {"Ctrl+R"}}, {"mesh.loop_cut", {"Ctrl+S"}}}, &warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(registry.shortcutText(*registry.find("file.save")), "Ctrl+R");
    EXPECT_EQ(registry.shortcutText(*registry.find("mesh.loop_cut")), "Ctrl+S");
}

} // namespace
} // namespace orva

/*
 * Tests that loadPreferences and savePreferences round-trip the preference fields through a JSON
 * file inside a per-test temporary folder. They also check that loading never fails outright: a
 * missing file gives the defaults with no warning, and bad content gives defaults for the bad
 * fields plus one warning string. The fixture writes raw text with writeFileAtomic, so each case
 * can put any bytes in the file. preferencesPath is checked against XDG_CONFIG_HOME and HOME, and
 * the environment is restored afterwards. Key bindings are checked for sorted output and for
 * per-entry recovery.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "io/file_utils.h"
#include "io/preferences.h"
#include "support/temp_dir.h"

using orva::io::loadPreferences;
using orva::io::Preferences;
using orva::io::savePreferences;

namespace {

// All files go to preferences.json under the fixture's temporary folder. That file is overwritten
// by each write, so cases in one test see only the latest text.
class PreferencesFile : public orva::test::TempDirTest {
protected:
    // ASSERT_TRUE inside a void helper returns only from the helper on failure, so the calling
    // test keeps running and reports the later mismatches as well.
    void write(const std::string& text) {
        ASSERT_TRUE(orva::io::writeFileAtomic(path("preferences.json"), text.data(), text.size()));
    }
};

} // namespace

TEST_F(PreferencesFile, MissingFileGivesTheDefaultsQuietly) {
    std::string warning;
    // The "absent" folder does not exist either, so a missing parent directory is also treated as
    // a quiet first run rather than an error.
    const Preferences prefs = loadPreferences(path("absent/preferences.json"), &warning);
    EXPECT_EQ(warning, "");
    // These are the defaults the broken-file cases below fall back to: autosave 120 seconds and
    // one backup.
    EXPECT_EQ(prefs.autosaveSeconds, 120);
    EXPECT_EQ(prefs.backupCount, 1);
    EXPECT_EQ(prefs.undoMemoryLimitMiB, 1024);
    EXPECT_FALSE(prefs.useBuiltInFileBrowser);
    EXPECT_TRUE(prefs.recentFiles.empty());
}

TEST_F(PreferencesFile, SavedValuesComeBackIntoAFolderMadeForThem) {
    Preferences prefs;
    // Zero is a valid value here and must survive the round trip rather than being replaced by the
    // default of 120.
    prefs.autosaveSeconds = 0;
    prefs.backupCount = 9;
    prefs.undoMemoryLimitMiB = 64;
    prefs.useBuiltInFileBrowser = true;
    prefs.recentFiles = {"/a/b.orva", "/c/project.json"};
    prefs.interfaceScalePercent = 175;
    // The two formats differ in every field except 'z', so swapped or merged entries would show up
    // in the map comparison.
    prefs.importOptions["fbx"] = {0.01f, 'z', true, false};
    prefs.importOptions["stl"] = {0.001f, 'z', false, true};
    prefs.askImportOptions = false;
    std::string error;
    // Neither "new" nor "new/orva" exists yet, so the save has to create the parent folders; the
    // streamed error shows why it failed.
    ASSERT_TRUE(savePreferences(path("new/orva/preferences.json"), prefs, &error)) << error;
    std::string warning;
    const Preferences back = loadPreferences(path("new/orva/preferences.json"), &warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(back.autosaveSeconds, 0);
    EXPECT_EQ(back.backupCount, 9);
    EXPECT_EQ(back.undoMemoryLimitMiB, 64);
    EXPECT_TRUE(back.useBuiltInFileBrowser);
    EXPECT_EQ(back.recentFiles, prefs.recentFiles);
    EXPECT_EQ(back.interfaceScalePercent, 175);
    // The map is compared as a whole, so an extra, missing or altered format fails the check.
    EXPECT_TRUE(back.importOptions == prefs.importOptions);
    EXPECT_FALSE(back.askImportOptions);
}

// A broken file never stops the program: the defaults stand, with one warning naming the problem.
TEST_F(PreferencesFile, BrokenFilesKeepTheDefaultsWithOneWarning) {
    // backupCount is the value expected after loading, which shows whether a valid field read
    // alongside a broken one is kept.
    struct Case {
        const char* text;
        const char* warningPart;
        int backupCount;
    };
    // An invalid field falls back to its own default while valid fields still load: with
    // "useBuiltInFileBrowser": "yes", backupCount stays 3. A top-level array or empty text is
    // treated like unparsable JSON. With 2.5 and -1 both fields are bad, so backupCount is 1 and
    // autosaveSeconds is 120.
    const Case cases[] = {
        {"{ not json", "is not valid JSON", 1},
        {"[1, 2]", "is not valid JSON", 1},
        {"", "is not valid JSON", 1},
        {R"({"backupCount": 12})", "\"backupCount\" must be a whole number from 0 to 9", 1},
        {R"({"backupCount": 2.5, "autosaveSeconds": -1})", "\"autosaveSeconds\" must be", 1},
        {R"({"backupCount": 3, "useBuiltInFileBrowser": "yes"})", "\"useBuiltInFileBrowser\" must be true or false", 3},
        {R"({"backupCount": 3, "recentFiles": "x"})", "\"recentFiles\" must be a list", 3},
        // A scale the window could not be used at (text too small to read or too large to fit).
        {R"({"backupCount": 3, "interfaceScalePercent": 300})", "\"interfaceScalePercent\" must be a whole number from 75 to 250", 3},
        {R"({"backupCount": 3, "interfaceScalePercent": 50})", "\"interfaceScalePercent\" must be", 3},
        {R"({"backupCount": 3, "interfaceScalePercent": "150"})", "\"interfaceScalePercent\" must be", 3},
        {R"({"backupCount": 3, "importOptions": {"exe": {}}})", "has no format \"exe\"", 3},
        {R"({"backupCount": 3, "importOptions": {"obj": {"scale": 0}}})", "scale of \"obj\" must be", 3},
        {R"({"backupCount": 3, "importOptions": {"obj": {"upAxis": "x"}}})", "up axis of \"obj\"", 3},
    };
    for (const Case& c : cases) {
        write(c.text);
        std::string warning;
        const Preferences prefs = loadPreferences(path("preferences.json"), &warning);
        // Only a substring is required, so the sentence around the field name may change; on
        // failure the input and the actual warning are printed.
        EXPECT_NE(warning.find(c.warningPart), std::string::npos) << c.text << " -> " << warning;
        EXPECT_EQ(prefs.backupCount, c.backupCount) << c.text;
        EXPECT_EQ(prefs.autosaveSeconds, 120) << c.text;
        // interfaceScalePercent defaults to 100, including the cases where its own value was
        // rejected.
        EXPECT_EQ(prefs.interfaceScalePercent, 100) << c.text;
    }
}

TEST_F(PreferencesFile, RecentFilesKeepTenPathsAndSkipWhatIsNotOne) {
    // Of the 13 entries, the number 2 and the empty string are skipped, leaving "1","3",…,"12" (11
    // texts). Only the first ten are kept, so the last one is "11". The unknown "future" key is
    // ignored.
    write(R"({"recentFiles": ["1", 2, "", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"], "future": {}})");
    std::string warning;
    const Preferences prefs = loadPreferences(path("preferences.json"), &warning);
    EXPECT_EQ(warning, "") << "unknown keys and odd entries are no reason to complain";
    ASSERT_EQ(prefs.recentFiles.size(), 10u);
    EXPECT_EQ(prefs.recentFiles.front(), "1");
    EXPECT_EQ(prefs.recentFiles.back(), "11");
}

// Environment variables are process-wide, so the old XDG_CONFIG_HOME is saved and put back at the
// end. Only EXPECT checks run in between, so the restore always runs.
TEST(PreferencesPath, FollowsXdgConfigHomeElseHome) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer from getenv may be invalidated by the setenv calls
    // below.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(orva::io::preferencesPath(), "/tmp/cfg/orva/preferences.json");
    // A relative XDG_CONFIG_HOME is ignored and the path falls back to HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    const char* home = std::getenv("HOME");
    // The fallback can only be checked when HOME is set and absolute; otherwise this step checks
    // nothing.
    if (home && home[0] == '/') {
        EXPECT_EQ(orva::io::preferencesPath(), std::string(home) + "/.config/orva/preferences.json");
    }
    // XDG_CONFIG_HOME is unset again if it was unset before, so later tests see the original
    // environment.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// [SECTION] Key bindings

TEST_F(PreferencesFile, KeyBindingsComeBackSortedWithEmptyLists) {
    Preferences prefs;
    // Keys are inserted out of alphabetical order, and "edit.undo" has an empty list, which must
    // be saved rather than dropped.
    prefs.keyBindings["mesh.loop_cut"] = {"Ctrl+Shift+R", "F5"};
    prefs.keyBindings["edit.undo"] = {};
    prefs.keyBindings["file.save"] = {"Ctrl+S"};
    std::string error;
    ASSERT_TRUE(savePreferences(path("preferences.json"), prefs, &error)) << error;
    std::string text;
    ASSERT_TRUE(orva::io::readFile(path("preferences.json"), text));
    // On a miss, find returns npos, the largest size_t. If undo or save were missing, one of the
    // EXPECT_LT checks below would fail, so only loopCut needs its own npos check.
    const size_t undo = text.find("\"edit.undo\""), save = text.find("\"file.save\""),
                 loopCut = text.find("\"mesh.loop_cut\"");
    ASSERT_NE(loopCut, std::string::npos) << text;
    EXPECT_LT(undo, save) << text;
    EXPECT_LT(save, loopCut) << text;
    std::string warning;
    const Preferences back = loadPreferences(path("preferences.json"), &warning);
    EXPECT_EQ(warning, "");
    // The loaded map equals the saved one, including the empty list for "edit.undo".
    EXPECT_EQ(back.keyBindings, prefs.keyBindings);
}

// One entry that is not a list of texts is skipped with one sentence; the others load.
TEST_F(PreferencesFile, DamagedKeyBindingIsSkippedWithOneWarning) {
    // "file.save" is a number and "view.frame" holds the non-text 7. Both are skipped, while
    // "edit.undo" and backupCount still load.
    write(R"({"backupCount": 3, "keyBindings": {"file.save": 5, "edit.undo": ["Ctrl+U"], "view.frame": ["F", 7]}})");
    std::string warning;
    const Preferences prefs = loadPreferences(path("preferences.json"), &warning);
    EXPECT_NE(warning.find("The keys of \"file.save\", \"view.frame\" must be a list of texts"), std::string::npos)
        << warning;
    // find and rfind agree only when "Preferences file" appears at most once, so a second warning
    // sentence fails this check.
    EXPECT_EQ(warning.find("Preferences file"), warning.rfind("Preferences file")) << "one warning: " << warning;
    EXPECT_EQ(prefs.backupCount, 3);
    ASSERT_EQ(prefs.keyBindings.size(), 1u);
    EXPECT_EQ(prefs.keyBindings.at("edit.undo"), std::vector<std::string>{"Ctrl+U"});
}

// When keyBindings is not an object, the whole value is rejected and the map stays empty, but the
// other fields such as backupCount still load.
TEST_F(PreferencesFile, KeyBindingsOfTheWrongTypeGiveTheDefaults) {
    for (const char* text : {R"({"backupCount": 2, "keyBindings": ["Ctrl+S"]})",
                             R"({"backupCount": 2, "keyBindings": "Ctrl+S"})"}) {
        write(text);
        std::string warning;
        const Preferences prefs = loadPreferences(path("preferences.json"), &warning);
        EXPECT_NE(warning.find("\"keyBindings\" must be an object"), std::string::npos) << warning;
        EXPECT_TRUE(prefs.keyBindings.empty()) << text;
        EXPECT_EQ(prefs.backupCount, 2) << text;
    }
}

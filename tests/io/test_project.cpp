/*
 * Tests Project's create, addScene, open, setActiveScene, renameScene, setLevels and save. Each
 * project is built under the fixture's temporary folder, and the tests check both the in-memory
 * root, scenes, activeScene and levels and the exact manifest text against manifestText. Most
 * failure tests follow one pattern: copy an open project, force the operation to fail, then check
 * the error text and confirm that the object and the files on disk did not change. Failures are
 * forced by a plain file where a folder must go, or by a folder occupying the manifest's temporary
 * file. Scene entries are root-relative paths such as "Scenes/Main.orva", while the methods take
 * absolute paths built with scenePath.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "io/file_utils.h"
#include "io/project.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orva::io::Project;
using orva::io::readFile;
using orva::io::writeFileAtomic;

namespace {

// Uses EXPECT rather than ASSERT so it can return a value; on a failed read the test goes on and
// the following comparison reports the mismatch.
std::string contents(const fs::path& path) {
    std::string out;
    EXPECT_TRUE(readFile(path.string(), out)) << path;
    return out;
}

// The ASSERT returns only from this helper on failure; the calling test continues.
void writeText(const fs::path& path, const std::string& text) {
    ASSERT_TRUE(writeFileAtomic(path.string(), text.data(), text.size())) << path;
}

// The manifest text for these scenes, as the project writes it.
std::string manifestText(const std::string& active, const std::vector<std::string>& scenes) {
    // Keys appear in alphabetical order with tab indents and a final newline, and the tests
    // compare whole files, so any formatting change in the project's writer must be copied here.
    std::string text = "{\n\t\"activeScene\": \"" + active + "\",\n\t\"format\": \"ORVAProject\",\n\t\"scenes\": [";
    for (size_t i = 0; i < scenes.size(); ++i)
        text += std::string(i ? "," : "") + "\n\t\t\"" + scenes[i] + "\"";
    // An empty list closes on the same line, giving "scenes": [].
    return text + (scenes.empty() ? "]" : "\n\t]") + ",\n\t\"version\": 1\n}\n";
}

// Keeps the manifest from being written: the temporary file it goes through cannot be opened
// where a non-empty folder of that name stands. (Tests run as root, so permissions do not help.)
void blockManifestWrites(const fs::path& root) { fs::create_directories(root / "project.json.tmp" / "keep"); }

class ProjectTest : public orva::test::TempDirTest {
protected:
    // A created project at dir/game with its first scene written, as the editor leaves it.
    Project makeProject() {
        // The result is returned by value, and tests copy it as a snapshot to compare with after a
        // failed call.
        Project project;
        std::string error;
        // The folder is always dir/game, and create refuses a folder that already has a manifest,
        // so calling this twice in one test needs dir/game removed first.
        EXPECT_TRUE(project.create((dir / "game").string(), &error)) << error;
        // The scene file is written so that later renames find a real file to move.
        writeText(scenePath(project, "Scenes/Main.orva"), "{}");
        return project;
    }
    // Joins without normalising, so an entry like "Scenes/./Main.orva" or one with ".." reaches
    // the method under test exactly as spelled.
    static fs::path scenePath(const Project& project, const std::string& entry) {
        return fs::path(project.root) / entry;
    }

    // Levels are not compared here; the level tests check them on their own.
    static void expectSame(const Project& actual, const Project& expected) {
        EXPECT_EQ(actual.root, expected.root);
        EXPECT_EQ(actual.scenes, expected.scenes);
        EXPECT_EQ(actual.activeScene, expected.activeScene);
    }
};

} // namespace

// [SECTION] create

TEST_F(ProjectTest, CreateMakesTheLayoutAndAManifestNamingMain) {
    const fs::path folder = dir / "new" / "game"; // missing parents are created too
    Project project;
    std::string error;
    ASSERT_TRUE(project.create(folder.string(), &error)) << error;

    // The root is stored as the weakly canonical form of the given folder, which is absolute and
    // free of "." and ".." parts.
    EXPECT_EQ(project.root, fs::weakly_canonical(folder).string());
    EXPECT_EQ(project.scenes, std::vector<std::string>{"Scenes/Main.orva"});
    EXPECT_EQ(project.activeScene, "Scenes/Main.orva");
    // The new manifest lists only Main and makes it active.
    EXPECT_EQ(contents(folder / "project.json"), manifestText("Scenes/Main.orva", {"Scenes/Main.orva"}));
    EXPECT_TRUE(fs::is_empty(folder / "Scenes")); // the caller writes the first scene
    EXPECT_TRUE(fs::is_empty(folder / "Assets" / "Textures"));
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(folder / "project.json.tmp"));
}

// A second create on the same folder (a manifest of any kind present) must not overwrite it,
// and the object keeps the project it had open.
TEST_F(ProjectTest, CreateRefusesAFolderThatAlreadyHasAManifest) {
    Project first = makeProject();
    const std::string manifest = contents(dir / "game" / "project.json");
    const fs::path manifestFolder = dir / "other" / "project.json";
    fs::create_directories(manifestFolder); // not even a file: still taken

    // An existing manifest file and a folder named project.json both count as an existing project.
    for (const fs::path& folder : {dir / "game", dir / "other"}) {
        SCOPED_TRACE(folder.string());
        Project project = first;
        std::string error;
        EXPECT_FALSE(project.create(folder.string(), &error));
        // The message is the same whether the manifest is a file or a folder.
        EXPECT_EQ(error, "A ORVA project already exists in this folder.");
        expectSame(project, first);
    }
    // The existing manifest is byte-for-byte unchanged, and no layout is started in the "other"
    // folder.
    EXPECT_EQ(contents(dir / "game" / "project.json"), manifest);
    EXPECT_TRUE(fs::is_directory(manifestFolder));
    EXPECT_FALSE(fs::exists(dir / "other" / "Scenes"));
}

// Each case puts a plain file where create needs a folder. The error must start with the case's
// prefix and carry the system's reason after it.
TEST_F(ProjectTest, CreateReportsFoldersItCannotMakeAndKeepsTheOpenProject) {
    struct Case {
        const char* blocker; // a plain file where a folder has to go
        const char* messagePrefix;
    };
    const Case cases[] = {
        {"Scenes", "Cannot create project directory: "},
        {"Assets", "Cannot create project asset directories: "},
        {"Assets/Textures", "Cannot create project asset directories: "},
    };
    const Project first = makeProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocker);
        // &c - cases is the case index (0, 1, 2), so each case gets its own fresh folder such as
        // blocked_1.
        const fs::path folder = dir / ("blocked_" + std::to_string(&c - cases));
        // For "Assets/Textures" this creates blocked_2/Assets first, so the blocking file can be
        // written inside it.
        fs::create_directories((folder / c.blocker).parent_path());
        writeText(folder / c.blocker, "x");

        Project project = first;
        std::string error;
        EXPECT_FALSE(project.create(folder.string(), &error));
        // rfind with position 0 only matches at the start, so this is a starts-with check.
        EXPECT_EQ(error.rfind(c.messagePrefix, 0), 0u) << error;
        // A longer error shows that the system's reason was appended after the prefix.
        EXPECT_GT(error.size(), std::string(c.messagePrefix).size()) << "system message missing";
        expectSame(project, first);
        // A failed create leaves no manifest in a half-made folder.
        EXPECT_FALSE(fs::exists(folder / "project.json"));
    }
}

TEST_F(ProjectTest, CreateWhoseManifestCannotBeWrittenKeepsTheOpenProject) {
    const Project first = makeProject();
    const fs::path folder = dir / "unwritable";
    blockManifestWrites(folder);

    Project project = first;
    std::string error;
    EXPECT_FALSE(project.create(folder.string(), &error));
    // The path in the message is the weakly canonical manifest path, the same form the root would
    // have taken.
    EXPECT_EQ(error.rfind("Could not write \"" + (fs::weakly_canonical(folder) / "project.json").string() + "\": ", 0),
              0u)
        << error;
    expectSame(project, first);
    EXPECT_FALSE(fs::exists(folder / "project.json"));
}

// [SECTION] addScene

TEST_F(ProjectTest, AddSceneSanitisesNamesAndCountsPastTakenOnes) {
    struct Case {
        const char* name;
        bool writeScene; // whether the caller writes the scene file before the next add
        const char* entry;
    };
    // '/', '*', ':' and '\\' each become '_', and an empty name becomes "Scene". A taken name gets
    // " 1", then " 2": "Main" clashes with the scene makeProject created. Each added scene becomes
    // active and is written to the manifest at once.
    const Case cases[] = {
        {"Level/1", true, "Scenes/Level_1.orva"},
        {"a*b:c\\d", true, "Scenes/a_b_c_d.orva"},
        {"", true, "Scenes/Scene.orva"},
        {"Main", true, "Scenes/Main 1.orva"},
        {"Main", true, "Scenes/Main 2.orva"},
        // A listed scene whose file was never written still owns its name.
        {"Next", false, "Scenes/Next.orva"},
        {"Next", false, "Scenes/Next 1.orva"},
        {"Next", true, "Scenes/Next 2.orva"},
    };
    Project project = makeProject();
    // Starts as {"Scenes/Main.orva"} from makeProject; every add appends at the end.
    std::vector<std::string> expected = project.scenes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string newPath, error;
        ASSERT_TRUE(project.addScene(c.name, newPath, &error)) << error;
        expected.push_back(c.entry);
        // The out path is absolute, made from the root plus the new entry.
        EXPECT_EQ(newPath, scenePath(project, c.entry).string());
        EXPECT_EQ(project.scenes, expected);
        EXPECT_EQ(project.activeScene, c.entry);
        EXPECT_EQ(contents(fs::path(project.root) / "project.json"), manifestText(c.entry, expected));
        if (c.writeScene)
            writeText(newPath, "{}");
    }
}

TEST_F(ProjectTest, AddSceneFailuresLeaveTheProjectAsItWas) {
    // A default-constructed Project has no root, so every editing call reports that no project is
    // open.
    Project closed;
    std::string newPath = "untouched", error;
    EXPECT_FALSE(closed.addScene("Level", newPath, &error));
    EXPECT_EQ(error, "No project is open.");
    // The out parameter is left as it was on failure.
    EXPECT_EQ(newPath, "untouched");

    Project project = makeProject();
    const Project before = project;
    const std::string manifest = contents(fs::path(project.root) / "project.json");
    // With the temporary file blocked, the manifest write fails and addScene must undo its
    // in-memory change.
    blockManifestWrites(project.root);
    EXPECT_FALSE(project.addScene("Level", newPath, &error));
    // Here the message uses the stored root followed by "/project.json".
    EXPECT_EQ(error.rfind("Could not write \"" + project.root + "/project.json\": ", 0), 0u) << error;
    EXPECT_EQ(newPath, "untouched");
    expectSame(project, before);
    EXPECT_EQ(contents(fs::path(project.root) / "project.json"), manifest);
}

// [SECTION] open

TEST_F(ProjectTest, OpenByFolderOrManifestPathGivesTheSameProject) {
    Project created = makeProject();
    std::string newPath;
    // Two scenes make the check meaningful. Switching back to Main also confirms the stored active
    // entry.
    ASSERT_TRUE(created.addScene("Level", newPath));
    ASSERT_TRUE(created.setActiveScene(scenePath(created, "Scenes/Main.orva").string()));

    const fs::path folder = dir / "game";
    for (const fs::path& path :
         {folder, folder / "project.json", dir / "." / "game" / "", fs::path(dir / "game" / "Scenes" / "..")}) {
        SCOPED_TRACE(path.string());
        Project opened;
        std::string error;
        ASSERT_TRUE(opened.open(path.string(), &error)) << error;
        expectSame(opened, created);
    }
}

TEST_F(ProjectTest, OpenKeepsOnlyUsableSceneEntries) {
    struct Case {
        const char* label;
        std::string manifest;
        std::vector<std::string> scenes; // empty: the open must fail with "no scenes"
        std::string active;
    };
    // Every manifest has version 7, which shows that a version other than 1 is not rejected on
    // open.
    const auto manifest = [](const std::string& active, const std::string& scenes) {
        return R"({"format": "ORVAProject", "version": 7, "activeScene": ")" + active + R"(", "scenes": [)" + scenes +
               "]}";
    };
    // Absolute paths, "../" paths and paths that climb out through "Scenes/../.." are skipped, and
    // so are entries that name no file. The rest are normalised ("Scenes//A.orva" becomes
    // "Scenes/A.orva"), and a repeat keeps its first position. The active entry is normalised too,
    // and falls back to the first scene when it is missing, empty or unlisted. When no entry is
    // usable, open fails.
    const Case cases[] = {
        {"absolute and parent entries skipped",
         manifest("Scenes/B.orva", R"("/etc/passwd", "../outside.orva", "Scenes/../../x.orva", "Scenes/B.orva")"),
         {"Scenes/B.orva"},
         "Scenes/B.orva"},
        {"nothing usable", manifest("/abs.orva", R"("/abs.orva", "../up.orva", "Scenes/../../x.orva")"), {}, ""},
        {"empty list", manifest("", ""), {}, ""},
        {"entries naming no file skipped", manifest("", R"("", ".", "Scenes/", "Scenes/.")"), {}, ""},
        {"unknown active scene falls back to the first",
         manifest("Scenes/Gone.orva", R"("Scenes/A.orva", "Scenes/B.orva")"),
         {"Scenes/A.orva", "Scenes/B.orva"},
         "Scenes/A.orva"},
        {"missing active scene falls back to the first",
         R"({"format": "ORVAProject", "scenes": ["Scenes/A.orva"]})",
         {"Scenes/A.orva"},
         "Scenes/A.orva"},
        {"entries normalised and repeats dropped",
         manifest("Scenes/./B.orva", R"("Scenes//A.orva", "./Scenes/B.orva", "Scenes/A.orva")"),
         {"Scenes/A.orva", "Scenes/B.orva"},
         "Scenes/B.orva"},
        {"dots inside a file name are not a parent folder",
         manifest("", R"("Scenes/a..b.orva", "Scenes/..orva")"),
         {"Scenes/a..b.orva", "Scenes/..orva"},
         "Scenes/a..b.orva"},
    };
    const Project first = makeProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case index gives each case a fresh folder with its own manifest.
        const fs::path folder = dir / ("case_" + std::to_string(&c - cases));
        fs::create_directories(folder);
        writeText(folder / "project.json", c.manifest);

        Project project = first;
        std::string error;
        const bool ok = project.open(folder.string(), &error);
        if (c.scenes.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "The project contains no scenes.");
            // A failed open leaves the copy holding the earlier project.
            expectSame(project, first);
            continue;
        }
        ASSERT_TRUE(ok) << error;
        // Root and entries are compared in normalised form, but the manifest on disk keeps its
        // original text.
        EXPECT_EQ(project.root, fs::weakly_canonical(folder).string());
        EXPECT_EQ(project.scenes, c.scenes);
        EXPECT_EQ(project.activeScene, c.active);
        EXPECT_EQ(contents(folder / "project.json"), c.manifest) << "opening must not rewrite the manifest";
    }
}

TEST_F(ProjectTest, MalformedManifestsGiveOneClearMessageAndChangeNothing) {
    struct Case {
        const char* text; // null: no manifest; "<dir>": a folder named project.json
        std::string expected;
        bool prefixOnly;
    };
    // After this prefix comes the parser's own exception text, so those cases match only the
    // exception kind.
    const std::string invalid = "Invalid project manifest: [json.exception.";
    const std::string notProject = "The selected folder is not a ORVA project.";
    // Empty text, truncated text and a byte that is not valid UTF-8 are parse errors. Wrong value
    // types are type errors, including a null activeScene, whereas a missing activeScene opens
    // (see above). A missing "scenes" key is out_of_range. A wrong or missing "format" gives the
    // plain not-a-project message.
    const Case cases[] = {
        {"", invalid + "parse_error", true},
        {"{\"format\": \"ORVAProject\", \"scenes\": [", invalid + "parse_error", true},
        {"{\"format\": \"ORVAProject\", \"scenes\": [\"Scenes/\xff.orva\"]}", invalid + "parse_error", true},
        {"[\"Scenes/Main.orva\"]", invalid + "type_error", true},
        {"{\"format\": \"ORVAProject\"}", invalid + "out_of_range", true},
        {"{\"format\": \"ORVAProject\", \"scenes\": \"Scenes/Main.orva\"}", invalid + "type_error", true},
        {"{\"format\": \"ORVAProject\", \"scenes\": [\"Scenes/Main.orva\", 3]}", invalid + "type_error", true},
        {"{\"format\": 1, \"scenes\": [\"Scenes/Main.orva\"]}", invalid + "type_error", true},
        {"{\"format\": \"ORVAProject\", \"scenes\": [\"Scenes/Main.orva\"], \"activeScene\": null}",
         invalid + "type_error", true},
        {"{\"format\": \"ORVA\", \"scenes\": [\"Scenes/Main.orva\"]}", notProject, false},
        {"{\"scenes\": [\"Scenes/Main.orva\"]}", notProject, false},
        {nullptr, "Could not read ", false},
        {"<dir>", "Could not read ", false},
    };
    const Project first = makeProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no manifest)");
        const fs::path folder = dir / ("case_" + std::to_string(&c - cases));
        fs::create_directories(folder);
        std::string expected = c.expected;
        // For a missing manifest or a folder in its place, the full message is "Could not read"
        // plus the unnormalised manifest path in quotes and the system's reason.
        if (!c.text || std::string(c.text) == "<dir>") {
            expected += "\"" + (folder / "project.json").string() + "\": " +
                        (c.text ? "Is a directory" : "No such file or directory");
            if (c.text)
                fs::create_directories(folder / "project.json");
        } else {
            writeText(folder / "project.json", c.text);
        }

        Project project = first;
        std::string error;
        EXPECT_FALSE(project.open(folder.string(), &error));
        // Parser errors are matched by prefix only; all other messages must match exactly.
        if (c.prefixOnly)
            EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        else
            EXPECT_EQ(error, expected);
        expectSame(project, first);
    }
}

// [SECTION] setActiveScene

TEST_F(ProjectTest, SetActiveSceneSwitchesOnlyToListedScenes) {
    Project project = makeProject();
    std::string newPath, error;
    ASSERT_TRUE(project.addScene("Level", newPath));
    // The call takes an absolute path, and the manifest is rewritten with the new active scene
    // while the scene order stays the same.
    ASSERT_TRUE(project.setActiveScene(scenePath(project, "Scenes/Main.orva").string(), &error)) << error;
    EXPECT_EQ(project.activeScene, "Scenes/Main.orva");
    EXPECT_EQ(contents(fs::path(project.root) / "project.json"),
              manifestText("Scenes/Main.orva", {"Scenes/Main.orva", "Scenes/Level.orva"}));

    // Rejected are an unlisted file in Scenes, a file outside the root, Main.orva at the root
    // level, and a relative path spelled like a listed entry, which is not read relative to the
    // root.
    for (const fs::path& outside : {scenePath(project, "Scenes/Other.orva"), dir / "Main.orva",
                                    scenePath(project, "Main.orva"), fs::path("Scenes/Level.orva")}) {
        SCOPED_TRACE(outside.string());
        EXPECT_FALSE(project.setActiveScene(outside.string(), &error));
        EXPECT_EQ(error, "Scene is not part of this project.");
        EXPECT_EQ(project.activeScene, "Scenes/Main.orva");
    }

    blockManifestWrites(project.root);
    // newPath is the listed Level scene; only the failed manifest write blocks the switch, and the
    // active scene stays Main.
    EXPECT_FALSE(project.setActiveScene(newPath, &error));
    EXPECT_EQ(error.rfind("Could not write \"" + project.root + "/project.json\": ", 0), 0u) << error;
    EXPECT_EQ(project.activeScene, "Scenes/Main.orva");

    Project closed;
    // The closed-project check comes after the scene check, since this path is a listed scene of
    // another project.
    EXPECT_FALSE(closed.setActiveScene(newPath, &error));
    EXPECT_EQ(error, "No project is open.");
}

// [SECTION] renameScene

TEST_F(ProjectTest, RenameSceneMovesTheFileAndTheEntry) {
    struct Case {
        const char* scene; // entry to rename
        const char* newName;
        const char* entry; // the entry afterwards
    };
    // A name without an extension gets ".orva", and any other extension gets ".orva" appended
    // after it.
    const Case cases[] = {
        {"Scenes/Main.orva", "Intro", "Scenes/Intro.orva"},
        {"Scenes/Main.orva", "Intro.ORVA", "Scenes/Intro.ORVA"}, // extension test ignores case
        {"Scenes/Main.orva", "Intro.txt", "Scenes/Intro.txt.orva"},
        {"Scenes/Main.orva", "My level 2", "Scenes/My level 2.orva"},
        {"Scenes/Level.orva", "Boss", "Scenes/Boss.orva"}, // not the active scene: active stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        // Each case starts from a fresh project, because create refuses dir/game once it has a
        // manifest.
        fs::remove_all(dir / "game");
        Project project = makeProject();
        std::string newPath, error;
        ASSERT_TRUE(project.addScene("Level", newPath));
        // Both scenes exist on disk with different contents, so the test can tell which file was
        // moved.
        writeText(newPath, "level");
        ASSERT_TRUE(project.setActiveScene(scenePath(project, "Scenes/Main.orva").string()));
        // Read before the rename, so the check after it shows the file was moved, not recreated
        // empty.
        const std::string content = contents(scenePath(project, c.scene));

        ASSERT_TRUE(project.renameScene(scenePath(project, c.scene).string(), c.newName, newPath, &error)) << error;
        EXPECT_EQ(newPath, scenePath(project, c.entry).string());
        EXPECT_FALSE(fs::exists(scenePath(project, c.scene)));
        EXPECT_EQ(contents(newPath), content);

        std::vector<std::string> scenes = {"Scenes/Main.orva", "Scenes/Level.orva"};
        // The renamed entry keeps its position in the list.
        std::replace(scenes.begin(), scenes.end(), std::string(c.scene), std::string(c.entry));
        // The active entry follows the rename only when the renamed scene was the active one.
        const std::string active = c.scene == std::string("Scenes/Main.orva") ? c.entry : "Scenes/Main.orva";
        EXPECT_EQ(project.scenes, scenes);
        EXPECT_EQ(project.activeScene, active);
        EXPECT_EQ(contents(fs::path(project.root) / "project.json"), manifestText(active, scenes));
    }
}

// The scene path may arrive in a non-canonical spelling; the result is still the same file.
TEST_F(ProjectTest, RenameSceneToItsOwnNameTouchesNothing) {
    Project project = makeProject();
    const std::string manifest = contents(fs::path(project.root) / "project.json");
    // The timestamp shows the manifest was not rewritten at all; writing identical text would
    // still change it.
    const fs::file_time_type stamp = fs::last_write_time(fs::path(project.root) / "project.json");
    const std::string given = (fs::path(project.root) / "Scenes" / "." / "Main.orva").string();
    for (const char* name : {"Main", "Main.orva"}) {
        SCOPED_TRACE(name);
        std::string newPath, error;
        ASSERT_TRUE(project.renameScene(given, name, newPath, &error)) << error;
        // newPath returns the caller's spelling unchanged, not a canonical form.
        EXPECT_EQ(newPath, given);
        EXPECT_EQ(project.scenes, std::vector<std::string>{"Scenes/Main.orva"});
        EXPECT_TRUE(fs::exists(scenePath(project, "Scenes/Main.orva")));
    }
    EXPECT_EQ(contents(fs::path(project.root) / "project.json"), manifest);
    EXPECT_EQ(fs::last_write_time(fs::path(project.root) / "project.json"), stamp);
}

TEST_F(ProjectTest, RenameSceneRefusalsLeaveDiskAndProjectAlone) {
    struct Case {
        std::string scene; // relative to the root
        const char* newName;
        std::string expected;
    };
    const std::string badName = "Enter a scene name without a folder path.";
    const std::string taken = "A file with that scene name already exists.";
    // A name containing a separator, an empty name, "." or ".." is refused as a path. A name
    // already used by a file, a folder or a listed-but-unwritten scene counts as taken. The listed
    // Level has no file, so its rename fails with the system's reason. A 300-character folder name
    // is longer than the usual 255-byte limit for a name.
    const Case cases[] = {
        {"Scenes/Main.orva", "sub/Intro", badName},
        {"Scenes/Main.orva", "Intro/", badName},
        {"Scenes/Main.orva", "/Intro", badName},
        {"Scenes/Main.orva", "", badName},
        {"Scenes/Main.orva", ".", badName},
        {"Scenes/Main.orva", "..", badName},
        {"Scenes/Main.orva", "Loose", taken},  // an unlisted file of that name
        {"Scenes/Main.orva", "Level", taken},  // a listed scene whose file is not written yet
        {"Scenes/Main.orva", "Folder", taken}, // a folder of that name
        {"Scenes/Loose.orva", "Intro", "Scene is not part of this project."},
        {"Main.orva", "Intro", "Scene is not part of this project."},
        {"../elsewhere.orva", "Intro", "Scene is not part of this project."},
        {"Scenes/Level.orva", "Intro", "Could not rename \"{scene}\": No such file or directory"},
        {"Scenes/" + std::string(300, 'x') + "/Main.orva", "Intro", "Could not resolve scene path: File name too long"},
    };
    Project project = makeProject();
    std::string newPath;
    // Level is listed in the manifest but its file is never written, which drives both the "taken"
    // and the "Could not rename" cases.
    ASSERT_TRUE(project.addScene("Level", newPath)); // listed, never written
    ASSERT_TRUE(project.setActiveScene(scenePath(project, "Scenes/Main.orva").string()));
    writeText(scenePath(project, "Scenes/Loose.orva"), "loose");
    fs::create_directories(scenePath(project, "Scenes/Folder.orva"));
    const Project before = project;
    const std::string manifest = contents(fs::path(project.root) / "project.json");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + " -> " + c.newName);
        std::string out = "untouched", error;
        // Each refusal must leave the out parameter alone.
        EXPECT_FALSE(project.renameScene(scenePath(project, c.scene).string(), c.newName, out, &error));
        std::string expected = c.expected;
        // Replaces the "{scene}" placeholder (7 characters) with the absolute scene path the call
        // was given.
        if (const size_t at = expected.find("{scene}"); at != std::string::npos)
            expected.replace(at, 7, scenePath(project, c.scene).string());
        EXPECT_EQ(error, expected);
        EXPECT_EQ(out, "untouched");
        expectSame(project, before);
    }
    // After every refusal, the scene files and the manifest on disk are unchanged.
    EXPECT_EQ(contents(scenePath(project, "Scenes/Main.orva")), "{}");
    EXPECT_EQ(contents(scenePath(project, "Scenes/Loose.orva")), "loose");
    EXPECT_EQ(contents(fs::path(project.root) / "project.json"), manifest);

    Project closed;
    std::string error;
    EXPECT_FALSE(closed.renameScene(scenePath(project, "Scenes/Main.orva").string(), "Intro", newPath, &error));
    EXPECT_EQ(error, "No project is open.");
}

// The file is renamed before the manifest is written; when that write fails the file must go
// back, or the manifest on disk would name a file that no longer exists.
TEST_F(ProjectTest, RenameSceneRollsBackWhenTheManifestCannotBeWritten) {
    Project project = makeProject();
    const Project before = project;
    const fs::path manifestPath = fs::path(project.root) / "project.json";
    const std::string manifest = contents(manifestPath);
    blockManifestWrites(project.root);

    std::string newPath = "untouched", error;
    EXPECT_FALSE(project.renameScene(scenePath(project, "Scenes/Main.orva").string(), "Intro", newPath, &error));
    // The failure is reported as the manifest write, not as the rename that came before it.
    EXPECT_EQ(error.rfind("Could not write \"" + manifestPath.string() + "\": ", 0), 0u) << error;
    EXPECT_EQ(newPath, "untouched");
    expectSame(project, before);
    // The scene file is back under its old name, and no Intro file remains.
    EXPECT_EQ(contents(scenePath(project, "Scenes/Main.orva")), "{}");
    EXPECT_FALSE(fs::exists(scenePath(project, "Scenes/Intro.orva")));
    EXPECT_EQ(contents(manifestPath), manifest);

    // Once the manifest can be written again the same rename goes through.
    fs::remove_all(fs::path(project.root) / "project.json.tmp");
    ASSERT_TRUE(project.renameScene(scenePath(project, "Scenes/Main.orva").string(), "Intro", newPath, &error))
        << error;
    // After the successful retry, Intro is both the only scene and the active one.
    EXPECT_EQ(contents(manifestPath), manifestText("Scenes/Intro.orva", {"Scenes/Intro.orva"}));
}

// [SECTION] levels

// The level list survives a save and an open; a manifest written before levels existed, or one
// whose "levels" is not a list of names, opens with no levels and is written back without the key.
TEST_F(ProjectTest, LevelsRoundTripAndOlderManifestsStayAsTheyWere) {
    Project project = makeProject();
    std::string newPath, error;
    ASSERT_TRUE(project.addScene("Cave", newPath));
    writeText(newPath, "{}");
    // Repeats and paths leaving the project are dropped; order is kept.
    ASSERT_TRUE(project.setLevels({"Scenes/Cave.orva", "./Scenes/Main.orva", "Scenes/Cave.orva", "../x.orva"}, &error))
        << error;
    // "./Scenes/Main.orva" is normalised, the second Cave and "../x.orva" are dropped, and the
    // first-seen order is kept.
    const std::vector<std::string> expected = {"Scenes/Cave.orva", "Scenes/Main.orva"};
    EXPECT_EQ(project.levels, expected);
    Project reopened;
    ASSERT_TRUE(reopened.open(project.root, &error)) << error;
    EXPECT_EQ(reopened.levels, expected);
    // With levels set, the saved manifest contains a "levels" key.
    EXPECT_NE(contents(fs::path(project.root) / "project.json").find("\"levels\""), std::string::npos);

    const struct {
        const char* name;
        const char* levelsValue; // JSON text after "levels": ; null: no key at all
    } cases[] = {{"no key", nullptr}, {"a string", "\"Scenes/Main.orva\""}, {"numbers", "[1, 2]"}, {"an object", "{}"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = manifestText("Scenes/Main.orva", {"Scenes/Main.orva"});
        if (c.levelsValue)
            text.insert(1, std::string("\n\t\"levels\": ") + c.levelsValue + ",");
        writeText(fs::path(project.root) / "project.json", text);
        Project old;
        ASSERT_TRUE(old.open(project.root, &error)) << error;
        EXPECT_TRUE(old.levels.empty());
        ASSERT_TRUE(old.save(&error)) << error;
        // With an empty level list, save leaves the "levels" key out, so the result matches the
        // manifest without levels.
        EXPECT_EQ(contents(fs::path(project.root) / "project.json"), manifestText("Scenes/Main.orva", {"Scenes/Main.orva"}));
    }
}

TEST_F(ProjectTest, LevelEntriesFollowARenamedSceneAndSurviveAFailedWrite) {
    Project project = makeProject();
    std::string newPath, error;
    ASSERT_TRUE(project.addScene("Cave", newPath));
    writeText(newPath, "{}");
    ASSERT_TRUE(project.setLevels({"Scenes/Main.orva", "Scenes/Cave.orva"}, &error)) << error;
    ASSERT_TRUE(project.renameScene(newPath, "Deep Cave", newPath, &error)) << error;
    // The level entry is renamed in place and keeps its second position.
    EXPECT_EQ(project.levels, (std::vector<std::string>{"Scenes/Main.orva", "Scenes/Deep Cave.orva"}));
    // levelName gives the file name without its folder and extension: "Scenes/Deep Cave.orva"
    // becomes "Deep Cave".
    EXPECT_EQ(Project::levelName(project.levels[1]), "Deep Cave");

    const std::string manifest = contents(fs::path(project.root) / "project.json");
    blockManifestWrites(project.root);
    // A failed setLevels leaves both the in-memory list and the manifest as they were.
    EXPECT_FALSE(project.setLevels({"Scenes/Main.orva"}, &error));
    EXPECT_EQ(project.levels, (std::vector<std::string>{"Scenes/Main.orva", "Scenes/Deep Cave.orva"}));
    EXPECT_EQ(contents(fs::path(project.root) / "project.json"), manifest);
}

// The real program in everyday use: opening a project from the command line.
// Needs a display (the test script provides Xvfb with Mesa's software GL).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "document/document.h"
#include "io/file_utils.h"
#include "io/project.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ProgramWorkflow : public orva::test::TempDirTest {
protected:
    // Runs orva with `args` (already shell-quoted); its preference and config folders are the
    // test's own, so the recent-files list it keeps can be read back.
    int run(const std::string& args, std::string* out, std::string* err) {
        const std::string cmd = "XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CONFIG_HOME='" +
                                (dir / "config").string() + "' '" ORVA_EXE "' " + args + " </dev/null";
        return orva::test::runShell(cmd, out, err);
    }

    std::vector<std::string> recentFiles() {
        std::string text;
        if (!orva::io::readFile((dir / "config" / "orva" / "preferences.json").string(), text))
            return {};
        const nlohmann::json prefs = nlohmann::json::parse(text, nullptr, false);
        if (!prefs.is_object() || !prefs.contains("recentFiles"))
            return {};
        return prefs["recentFiles"].get<std::vector<std::string>>();
    }
};

} // namespace

// `orva FOLDER` and `orva FOLDER/project.json` open the project: it becomes the newest recent
// entry, which the program records only once the project is open in the editor.
TEST_F(ProgramWorkflow, AFolderOrItsManifestOnTheCommandLineOpensTheProject) {
    orva::io::Project project;
    std::string error;
    ASSERT_TRUE(project.create(path("My Game"), &error)) << error;
    orva::Document scene;
    ASSERT_TRUE(scene.save((fs::path(project.root) / project.activeScene).string(), &error)) << error;

    for (const std::string& arg : {path("My Game"), path("My Game/project.json")}) {
        fs::remove_all(dir / "config");
        std::string out, err;
        const int status = run("--screenshot '" + path("shot.bmp") + "' --frames 3 '" + arg + "'", &out, &err);
        ASSERT_EQ(status, 0) << err;
        const std::vector<std::string> recent = recentFiles();
        ASSERT_EQ(recent.size(), 1u) << arg << "\n" << out << err;
        EXPECT_EQ(recent[0], project.root) << arg;
    }
}

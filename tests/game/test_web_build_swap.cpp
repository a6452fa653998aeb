// A web build replaces the previous one only when it is complete: one that fails part-way (a file
// size limit standing in for a full disk) leaves the earlier build and no half-written folder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/document.h"
#include "game/web_build.h"
#include "io/file_utils.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

class WebBuildSwap : public TempDirTest {};

std::string read(const fs::path& path) {
    std::string text;
    io::readFile(path.string(), text);
    return text;
}

TEST_F(WebBuildSwap, AFailedBuildLeavesThePreviousOneAndAFinishedOneKeepsTheUsersFiles) {
    const Document document; // the default scene
    const fs::path out = dir / "Game_web";
    std::string error;
    ASSERT_TRUE(game::buildWebGame(document.state.scene, out.string(), {"First"}, nullptr, &error)) << error;
    const std::string firstJson = read(out / "game.json");
    ASSERT_NE(firstJson.find("First"), std::string::npos);
    const std::string note = "my notes";
    ASSERT_TRUE(io::writeFileAtomic((out / "notes.txt").string(), note.data(), note.size()));

    // The child may write at most 64 KB per file: the runtime's largest file does not fit.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string childError;
        const bool ok = game::buildWebGame(document.state.scene, out.string(), {"Second"}, nullptr, &childError);
        _exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the build should fail under the size limit";
    EXPECT_EQ(read(out / "game.json"), firstJson) << "the previous build is untouched";
    EXPECT_TRUE(fs::is_regular_file(out / "index.html"));
    EXPECT_EQ(read(out / "notes.txt"), note);
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), "Game_web") << "nothing is left beside the build";

    // A finished build replaces the old one; the user's own file stays.
    ASSERT_TRUE(game::buildWebGame(document.state.scene, out.string() + "/", {"Third"}, nullptr, &error)) << error;
    EXPECT_NE(read(out / "game.json").find("Third"), std::string::npos);
    EXPECT_EQ(read(out / "notes.txt"), note);
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), "Game_web");
}

} // namespace
} // namespace orva::test

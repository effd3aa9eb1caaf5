// The scene checker on folders that hold no game: each is refused with a message that says why,
// and a copy of the real scenes folder passes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/program_log.h"
#include "tests/support/scratch_folder.h"

namespace tools {
namespace scene_check_test {
namespace {

namespace fs = std::filesystem;

class SceneCheck : public redrun::testing::ScratchFolderTest {
protected:
    SceneCheck() : ScratchFolderTest("redrun_scene_check_") {}

    // The checker's exit status on `folder`; what it said on standard error goes to `said`.
    int check(const fs::path& folder, std::string& said) {
        const fs::path err = dir_ / "stderr.log";
        const std::string command = std::string(SCENE_CHECK_PROGRAM) + " " + folder.string() +
                                    " >/dev/null 2>" + err.string();
        int status = std::system(command.c_str());
        std::ifstream in(err);
        said.assign(std::istreambuf_iterator<char>(in), {});
        redrun::testing::relayProgramLog(err, "scene_check");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(SceneCheck, RefusesAFolderThatHoldsNoGame) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // the folder from a copy of the real one
        std::string fragment;                       // what the refusal says ("" for none)
    };
    auto writeList = [](const fs::path& folder, const char* list) {
        std::ofstream(folder / "build.json") << list;
    };
    const Case cases[] = {
        {"the real scenes", [](const fs::path&) {}, ""},
        {"missing", [](const fs::path& f) { fs::remove_all(f); }, "missing: no such folder"},
        {"empty",
         [](const fs::path& f) {
             fs::remove_all(f);
             fs::create_directories(f);
         },
         "no build list (the folder holds no scene files)"},
        {"without a build list", [](const fs::path& f) { fs::remove(f / "build.json"); },
         "build.json: no build list\n"},
        {"a template in the build list",
         [&](const fs::path& f) {
             writeList(f, R"({"scenes": ["startup.json", "templates/Coin.json"]})");
         },
         "scenes[1]: names the template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / (c.fragment.rfind("missing", 0) == 0 ? "missing" : "scenes");
        fs::remove_all(folder);
        fs::copy(REDRUN_SCENES_FOLDER, folder, fs::copy_options::recursive);
        c.make(folder);
        std::string said;
        const int exit = check(folder, said);
        if (c.fragment.empty()) {
            EXPECT_EQ(exit, 0) << said;
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(exit, 0);
            EXPECT_NE(said.find("refused: "), std::string::npos) << said;
            EXPECT_NE(said.find(c.fragment), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace scene_check_test
}  // namespace tools

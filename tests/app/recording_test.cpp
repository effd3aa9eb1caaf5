// Recorded runs: a run of each world recorded with the autoplay bot replays to the same
// summary, through the real program; and a file that is not a recording is refused.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/recording.h"
#include "game/game.h"
#include "tests/support/program_log.h"

namespace app {
namespace recording_test {
namespace {

namespace fs = std::filesystem;

// The last line the program printed on standard output.
std::string lastLineOf(const std::string& command) {
    std::string out, line;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe)) {
        line += buffer.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            if (!line.empty()) out = line;
            line.clear();
        }
    }
    int status = pclose(pipe);
    return status == 0 ? out : "exit status " + std::to_string(status);
}

class RecordingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id too: other checkouts on the machine run the same test at once.
        dir_ = fs::temp_directory_path() /
               ("redrun_recording_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // What the program logged is the test's to claim, as if it had run in the test itself.
    void TearDown() override {
        redrun::testing::relayProgramLog(dir_ / "stderr.log", "redrun");
        fs::remove_all(dir_);
    }
    std::string program(const std::string& args, const std::string& dataDir) const {
        return std::string(REDRUN_PROGRAM) + " " + args + " --data-dir " +
               (dir_ / dataDir).string() + " 2>>" + (dir_ / "stderr.log").string();
    }
    fs::path dir_;
};

TEST_F(RecordingFolder, EveryWorldReplaysToTheSummaryItWasRecordedWith) {
    std::ifstream list(game::buildListFile());
    const auto scenes = nlohmann::json::parse(list).at("scenes");
    int worlds = 0;
    for (int index = 0; index < int(scenes.size()); ++index) {
        const std::string name = scenes[std::size_t(index)].get<std::string>();
        if (name.rfind("world", 0) != 0) continue;  // the start-up scene and the menu
        ++worlds;
        SCOPED_TRACE(name);
        const fs::path file = dir_ / (name + ".rec");
        // Each run keeps its own progress, so the replay starts from what the recording did.
        std::string recorded =
            lastLineOf(program("--headless --autoplay --seed 5 --seconds 20 --scene " +
                                   std::to_string(index) + " --record " + file.string(),
                               name + ".a"));
        // The replay, recorded in its turn, saw the same touch in every frame.
        const fs::path again = dir_ / (name + ".again.rec");
        std::string replayed = lastLineOf(
            program("--replay " + file.string() + " --record " + again.string(), name + ".b"));
        ASSERT_EQ(recorded.rfind("{\"scene\":" + std::to_string(index), 0), 0u) << recorded;
        EXPECT_EQ(replayed, recorded);

        std::string error;
        auto recording = loadRecording(file, error);
        ASSERT_TRUE(recording) << error;
        EXPECT_EQ(recording->scene, index);
        EXPECT_EQ(recording->frameCount(), 1200);  // 20 s at the headless step
        // The bot's finger went down and moved: the replay had touches to play.
        ASSERT_GT(recording->touches.size(), 100u);
        EXPECT_EQ(recording->touches.front().phase, engine::TouchPhase::Began);
        auto replay = loadRecording(again, error);
        ASSERT_TRUE(replay) << error;
        EXPECT_EQ(replay->seed, recording->seed);
        ASSERT_EQ(replay->touches.size(), recording->touches.size());
        for (std::size_t i = 0; i < replay->touches.size(); ++i) {
            const auto &a = recording->touches[i], &b = replay->touches[i];
            ASSERT_TRUE(a.frame == b.frame && a.phase == b.phase && a.position == b.position)
                << "touch " << i << " of frame " << a.frame << " replayed differently";
        }
    }
    EXPECT_GE(worlds, 1);
}

TEST_F(RecordingFolder, RefusesFilesThatAreNotRecordingsAndSaysWhy) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    const std::string good = R"("seed":1,"scene":2,"screens":[[0,1080,1920]],"steps":[[0.016,3]])";
    const Case cases[] = {
        {"not json", "cannot be replayed"},
        {R"({"seed":1})", "not a recording of this version"},
        {R"({"redrun-recording":1,"seed":1})", "cannot be replayed"},
        {R"({"redrun-recording":1,)" /**/
         R"("seed":1,"scene":2,"screens":[],"steps":[[-1,3]],"touches":[]})",
         "a frame step is out of range"},
        {R"({"redrun-recording":1,"seed":1,"scene":2,"screens":[],"steps":[],"touches":[[0,"Pressed",1,1]]})",
         "unknown touch phase \"Pressed\""},
        {R"({"redrun-recording":1,"seed":1,"scene":2,"screens":[],"steps":[],"touches":[[5,"Began",1,1],[4,"Ended",0,0]]})",
         "touches out of frame order"},
    };
    // Each field out of the range the command line gives it, or of a type that would be
    // undefined to convert: the file is refused naming the field.
    const std::string head = R"({"redrun-recording":1,)";
    const std::string screens = R"("screens":[[0,1080,1920]],)";
    const std::string steps = R"("steps":[[0.016,3]],)";
    const std::string rest = R"("seed":1,"scene":2,)";
    const std::vector<std::pair<std::string, std::string>> hostile = {
        // The version is a whole number: 1.5 is not 1, and 1e300 is no int at all.
        {R"({"redrun-recording":1.5,)" + rest + screens + steps + R"("touches":[]})",
         "not a recording of this version"},
        {R"({"redrun-recording":1e300,)" + rest + screens + steps + R"("touches":[]})",
         "not a recording of this version"},
        {R"({"redrun-recording":"1",)" + rest + screens + steps + R"("touches":[]})",
         "not a recording of this version"},
        {head + R"("seed":1e300,"scene":2,)" + screens + steps + R"("touches":[]})", "\"seed\""},
        {head + R"("seed":-1,"scene":2,)" + screens + steps + R"("touches":[]})", "\"seed\""},
        {head + R"("seed":1,"scene":1e10,)" + screens + steps + R"("touches":[]})", "\"scene\""},
        {head + R"("seed":1,"scene":-1,)" + screens + steps + R"("touches":[]})", "\"scene\""},
        {head + R"("seed":1,"scene":2.5,)" + screens + steps + R"("touches":[]})", "\"scene\""},
        {head + rest + screens + R"("steps":[[1e39,3]],"touches":[]})",
         "\"steps\" needs a frame step"},
        {head + rest + screens + R"("steps":[[0.5,3]],"touches":[]})",
         "\"steps\" needs a frame step"},
        {head + rest + screens + R"("steps":[[0.016,1e10]],"touches":[]})", "\"steps\""},
        {head + rest + screens + R"("steps":[[0,10000000000]],"touches":[]})", "\"steps\""},
        // Each run in range, together past the longest run.
        {head + rest + screens + R"("steps":[[0.016,20000000],[0,20000000]],"touches":[]})",
         "\"steps\" run longer"},
        {head + rest + screens + R"("steps":[[0.3,1300000]],"touches":[]})",
         "\"steps\" run longer"},
        {head + rest + screens + R"("steps":[[0.016]],"touches":[]})", "\"steps\""},
        {head + rest + screens + R"("steps":{"a":[0.016,3]},"touches":[]})", "\"steps\""},
        {head + rest + R"("screens":[[0,1e39,1920]],)" + steps + R"("touches":[]})", "\"screens\""},
        {head + rest + R"("screens":[[0,32,1920]],)" + steps + R"("touches":[]})", "\"screens\""},
        {head + rest + R"("screens":[[0,1080,5000]],)" + steps + R"("touches":[]})", "\"screens\""},
        {head + rest + R"("screens":[[-1,1080,1920]],)" + steps + R"("touches":[]})",
         "\"screens\""},
        {head + rest + R"("screens":[[5,1080,1920],[4,540,960]],)" + steps + R"("touches":[]})",
         "\"screens\""},
        {head + rest + screens + steps + R"("touches":[[1e10,"Began",1,1]]})", "\"touches\""},
        {head + rest + screens + steps + R"("touches":[[-1,"Began",1,1]]})", "\"touches\""},
        {head + rest + screens + steps + R"("touches":[[0,"Began",1e39,1]]})", "\"touches\""},
        {head + rest + screens + steps + R"("touches":[[0,7,1,1]]})", "unknown touch phase 7"},
        // Deeper than a recording nests: refused while it is read.
        {head + rest + screens + steps + R"("touches":[[[0,"Began",1,1]]]})",
         "nest deeper than a recording"},
        {std::string(100000, '['), "nest deeper than a recording"},
    };
    for (const auto& [text, fragment] : hostile) {
        const fs::path file = dir_ / "hostile.rec";
        std::ofstream(file) << text;
        std::string error;
        EXPECT_FALSE(loadRecording(file, error)) << text.substr(0, 200);
        EXPECT_NE(error.find(fragment), std::string::npos)
            << text.substr(0, 200) << " said: " << error;
    }
    {
        // Larger than any recording, whatever it holds: refused before it is read.
        const fs::path file = dir_ / "large.rec";
        std::ofstream(file) << "{}";
        fs::resize_file(file, kMaxRecordingBytes + 1);
        std::string error;
        EXPECT_FALSE(loadRecording(file, error));
        EXPECT_NE(error.find("bytes, more than a recording's"), std::string::npos) << error;
    }
    for (const Case& c : cases) {
        const fs::path file = dir_ / "bad.rec";
        std::ofstream(file) << c.text;
        std::string error;
        EXPECT_FALSE(loadRecording(file, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " said: " << error;
    }
    std::string error;
    EXPECT_FALSE(loadRecording(dir_ / "missing.rec", error));
    EXPECT_NE(error.find("cannot read the recording"), std::string::npos) << error;

    // What the good fields above read as, so the cases differ from it only by their fault.
    std::ofstream(dir_ / "ok.rec") << "{\"redrun-recording\":1," << good << ",\"touches\":[]}";
    auto ok = loadRecording(dir_ / "ok.rec", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->frameCount(), 3);
}

// The program refuses a hostile recording as it refuses a bad option: exit status 2 and a
// line naming the field, before any frame runs.
TEST_F(RecordingFolder, TheProgramRefusesAHostileRecordingNamingTheField) {
    const fs::path file = dir_ / "hostile.rec";
    std::ofstream(file) << R"({"redrun-recording":1,"seed":1,"scene":2,"screens":[[0,1080,1920]],)"
                        << R"("steps":[[1e39,3]],"touches":[]})";
    EXPECT_EQ(lastLineOf(program("--replay " + file.string(), "data")),
              "exit status " + std::to_string(2 << 8));
    std::ifstream log(dir_ / "stderr.log");
    const std::string said((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(said.find("\"steps\" needs a frame step"), std::string::npos) << said;
}

}  // namespace
}  // namespace recording_test
}  // namespace app

// Recorded runs: a run of each world recorded with the autoplay bot replays to the same
// summary, through the real program, whatever the data folder holds; and a file that is not a
// recording, or one of other scene files or another version, is refused.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"
#include "game/game.h"
#include "game/player/first_run_hint.h"
#include "game/run/recording.h"
#include "tests/support/program_log.h"
#include "tests/support/program_output.h"
#include "tests/support/scratch_folder.h"

namespace game {
namespace recording_test {
namespace {

namespace fs = std::filesystem;

using redrun::testing::lastLineOf;

// The start of a recording of this format, up to its seed: the version, a digest and the
// progress of a fresh folder.
std::string headOf(const std::string& version = programVersion()) {
    nlohmann::json progress = nlohmann::json::object();
    for (const ProgressKey& k : progressKeys()) progress[k.key] = 0;
    return R"({"redrun-recording":2,"version":")" + version + R"(","scenes":")" +
           std::string(64, 'a') + R"(","progress":)" + progress.dump() + ",";
}

// Every file under `folder` with its bytes: what a run could have changed there.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) {
            std::ifstream f(e.path(), std::ios::binary);
            files[e.path().lexically_relative(folder).string()] =
                std::string((std::istreambuf_iterator<char>(f)), {});
        }
    return files;
}

std::string readText(const fs::path& file) {
    std::ifstream f(file);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

class RecordingFolder : public redrun::testing::ScratchFolderTest {
protected:
    RecordingFolder() : ScratchFolderTest("redrun_recording_") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(dir_ / "tmp");
    }
    // What the program logged is the test's to claim, as if it had run in the test itself.
    void TearDown() override {
        redrun::testing::relayProgramLog(dir_ / "stderr.log", "redrun");
        ScratchFolderTest::TearDown();
    }
    // The program's temporary folder is the test's own, so that what a replay leaves there
    // shows; its device id is the stage's, so that a stage can set up its progress.
    std::string program(const std::string& args, const std::string& dataDir) const {
        return "TMPDIR=" + (dir_ / "tmp").string() + " " + std::string(REDRUN_PROGRAM) + " " +
               args + " --device-id stage-device --data-dir " + (dir_ / dataDir).string() + " 2>>" +
               (dir_ / "stderr.log").string();
    }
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
        std::string text;
        const char* fragment;
    };
    const std::string good = R"("seed":1,"scene":2,"screens":[[0,1080,1920]],"steps":[[0.016,3]])";
    const std::string empty = R"("seed":1,"scene":2,"screens":[],"steps":[],)";
    const Case cases[] = {
        {"not json", "cannot be replayed"},
        {R"({"seed":1})", "not a recording of this version"},
        {R"({"redrun-recording":4,"seed":1})", "not a recording of this version"},
        // Written before recordings kept their progress, scenes and version.
        {R"({"redrun-recording":1,)" + good + R"(,"touches":[]})", "of an older format (1)"},
        {headOf() + R"("seed":1})", "cannot be replayed"},
        {headOf() + R"("seed":1,"scene":2,"screens":[],"steps":[[-1,3]],"touches":[]})",
         "a frame step is out of range"},
        {headOf() + empty + R"("touches":[[0,"Pressed",1,1]]})", "unknown touch phase \"Pressed\""},
        {headOf() + empty + R"("touches":[[5,"Began",1,1],[4,"Ended",0,0]]})",
         "touches out of frame order"},
    };
    // Each field out of the range the command line gives it, or of a type that would be
    // undefined to convert: the file is refused naming the field.
    const std::string head = headOf();
    const std::string screens = R"("screens":[[0,1080,1920]],)";
    const std::string steps = R"("steps":[[0.016,3]],)";
    const std::string rest = R"("seed":1,"scene":2,)";
    std::vector<std::pair<std::string, std::string>> hostile = {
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
    // The fields a replay starts from, each out of what the program writes: the version and
    // digest as texts of their own shape, every saved key present, and each within what the
    // game saves under it.
    const std::string tail = rest + screens + steps + R"("touches":[]})";
    auto with = [&](const std::string& field, const std::string& key, const std::string& value) {
        auto r = nlohmann::ordered_json::parse(headOf() + tail);
        auto& at = key.empty() ? r[field] : r[field][key];
        if (value.empty())
            r[field].erase(key);
        else
            at = nlohmann::ordered_json::parse(value);
        return r.dump();
    };
    const std::pair<std::string, std::string> started[] = {
        {with("version", "", "7"), "\"version\" needs"},
        {with("version", "", R"("")"), "\"version\" needs"},
        {with("version", "", "\"" + std::string(65, '1') + "\""), "\"version\" needs"},
        {with("version", "", R"("1.0\n")"), "\"version\" needs"},
        {with("scenes", "", R"("abc")"), "\"scenes\" needs"},
        {with("scenes", "", "\"" + std::string(64, 'A') + "\""), "\"scenes\" needs"},
        {with("scenes", "", "12"), "\"scenes\" needs"},
        {with("progress", "", "[]"), "\"progress\" needs the 18 saved keys"},
        {with("progress", "coins", ""), "\"progress\" needs the 18 saved keys"},
        {with("progress", "SET_SELCHARACTER", "10"), "\"SET_SELCHARACTER\" from 0 to 9"},
        {with("progress", "SET_LASTWORLD", "3"), "\"SET_LASTWORLD\" from 0 to 2"},
        {with("progress", "SET_LASTWORLD", "-1"), "\"SET_LASTWORLD\" from 0 to 2"},
        {with("progress", "coins", "1e10"), "\"coins\" from 0 to 1000000000"},
        {with("progress", "coins", "1000000001"), "\"coins\" from 0 to 1000000000"},
        {with("progress", "highscore2", "2.5"), "\"highscore2\" from 0"},
        {with("progress", "BOSS_1DEAD", "2"), "\"BOSS_1DEAD\" from 0 to 1"},
        {with("progress", "SKIN_9", R"("1")"), "\"SKIN_9\" from 0 to 1"},
    };
    hostile.insert(hostile.end(), std::begin(started), std::end(started));
    {
        // A key the recording does not take, in place of one it does.
        auto r = nlohmann::ordered_json::parse(headOf() + tail);
        r["progress"].erase("BOSS_1DEAD");
        r["progress"]["MAINED_COINS"] = 0;
        hostile.push_back({r.dump(), "\"progress\" needs the key \"BOSS_1DEAD\""});
    }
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
    std::ofstream(dir_ / "ok.rec") << headOf() << good << ",\"touches\":[]}";
    auto ok = loadRecording(dir_ / "ok.rec", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->frameCount(), 3);
    EXPECT_EQ(ok->version, programVersion());
    EXPECT_EQ(ok->progress.size(), progressKeys().size());

    // The longest run the program records, 100 hours at the headless step, replays: the step
    // as written adds up to a little over 360000 s.
    std::ofstream(dir_ / "longest.rec")
        << headOf() << R"("seed":1,"scene":2,"screens":[[0,1080,1920]],)"
        << R"("steps":[[0.01666666753590107,21600000]],"touches":[]})";
    auto longest = loadRecording(dir_ / "longest.rec", error);
    ASSERT_TRUE(longest) << error;
    EXPECT_EQ(longest->frameCount(), 21600000);
}

// The boss world's first victory pays 100 coins once, and the selected skin decides the
// extra-life rule: a recording made in a fresh folder replays to its summary from another fresh
// folder and from a player's folder where the boss was beaten and skin 9 (one life, unbounded
// extra lives) is selected, and neither folder is written to.
TEST_F(RecordingFolder, ARecordingReplaysAlikeWhateverTheDataFolderHolds) {
    constexpr int kBossWorld = 3;
    const fs::path file = dir_ / "boss.rec";
    // Seed 4: a run the bot wins, with the boss down at 59 s.
    const std::string recorded =
        lastLineOf(program("--headless --autoplay --seed 4 --seconds 120 --scene " +
                               std::to_string(kBossWorld) + " --record " + file.string(),
                           "recorded"));
    const auto summary = nlohmann::json::parse(recorded);
    ASSERT_EQ(summary.at("ended"), "boss") << recorded;
    ASSERT_GT(summary.at("coins").get<int>(), 100) << "the first victory's reward: " << recorded;

    // The player's folder: the recorded run's own (the boss beaten there), with skin 9 bought
    // and selected and a balance the run would add to.
    const fs::path player = dir_ / "recorded";
    {
        engine::testing::Stage stage({.dataFolder = player});
        ASSERT_EQ(game::SPlayerPrefs::GetInt("BOSS_1DEAD"), 1);
        game::SPlayerPrefs::SetInt("SKIN_9", 1);
        game::SPlayerPrefs::SetInt("SET_SELCHARACTER", 9);
        game::SPlayerPrefs::SetInt("coins", 4321);
    }
    const auto before = filesIn(player);

    const fs::path again = dir_ / "again.rec";
    EXPECT_EQ(lastLineOf(program("--replay " + file.string(), "fresh")), recorded);
    EXPECT_EQ(lastLineOf(
                  program("--replay " + file.string() + " --record " + again.string(), "recorded")),
              recorded);
    EXPECT_FALSE(fs::exists(dir_ / "fresh")) << "a replay made the --data-dir folder";
    EXPECT_TRUE(filesIn(player) == before) << "a replay wrote into the player's folder";
    // Each replay's scratch folder is gone with it.
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));

    // The recording kept the fresh folder's progress, and the replay's recording the same,
    // not the player's.
    std::string error;
    auto recording = loadRecording(file, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->progress.at("BOSS_1DEAD"), 0);
    EXPECT_EQ(recording->progress.at("SET_SELCHARACTER"), 0);
    auto replay = loadRecording(again, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->progress, recording->progress);
    EXPECT_EQ(replay->scenes, recording->scenes);
}

// Whether the drag hint was put away decides when world 0's walls and enemies come: a run
// recorded after it was replays alike from a fresh folder, where it never was.
TEST_F(RecordingFolder, ALaterRunReplaysAsALaterRunFromAFreshFolder) {
    const fs::path player = dir_ / "player";
    {
        engine::testing::Stage stage({.dataFolder = player});
        game::SPlayerPrefs::SetInt(game::FirstRunHint::SEEN_KEY, 1);
    }
    const fs::path file = dir_ / "later.rec";
    const std::string recorded = lastLineOf(
        program("--headless --autoplay --seed 2 --seconds 60 --scene 2 --record " + file.string(),
                "player"));
    ASSERT_EQ(recorded.rfind("{\"scene\":2", 0), 0u) << recorded;
    EXPECT_EQ(lastLineOf(program("--replay " + file.string(), "fresh")), recorded);
    std::string error;
    auto recording = loadRecording(file, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->progress.at(game::FirstRunHint::SEEN_KEY), 1);
}

// A recording is refused, with exit status 2 and a line naming why, when it was made by another
// version of the program, with other scene files, or before recordings kept either.
TEST_F(RecordingFolder, RefusesARecordingOfOtherScenesOrAnotherVersionNamingWhich) {
    const fs::path file = dir_ / "world.rec";
    const std::string recorded = lastLineOf(program(
        "--headless --autoplay --seed 5 --seconds 1 --scene 2 --record " + file.string(), "a"));
    ASSERT_EQ(recorded.rfind("{\"scene\":2", 0), 0u) << recorded;
    const auto original = nlohmann::ordered_json::parse(readText(file));
    // The digest is of the scene files the program loads.
    std::string error;
    EXPECT_EQ(original.at("scenes"), sceneDigest(error).value_or(error));
    EXPECT_EQ(original.at("version"), programVersion());

    struct Case {
        const char* what;
        std::function<void(nlohmann::ordered_json&)> change;
        std::string said;
    };
    std::string otherScenes = original.at("scenes");
    otherScenes[0] = otherScenes[0] == '0' ? '1' : '0';
    const Case cases[] = {
        {"another version", [](auto& r) { r["version"] = "0.9.0"; },
         std::string("recorded by version 0.9.0 of the program, this is ") + programVersion()},
        {"other scene files", [&](auto& r) { r["scenes"] = otherScenes; },
         "recorded with other scene files (their digest " + otherScenes.substr(0, 12)},
        {"an older format",
         [](auto& r) {
             r["redrun-recording"] = 1;
             for (const char* field : {"version", "scenes", "progress"}) r.erase(field);
         },
         "of an older format (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto changed = original;
        c.change(changed);
        const fs::path other = dir_ / "other.rec";
        std::ofstream(other) << changed.dump();
        // What this replay said: the log past what the runs before it wrote.
        const std::size_t from = readText(dir_ / "stderr.log").size();
        EXPECT_EQ(lastLineOf(program("--replay " + other.string(), "b")),
                  "exit status " + std::to_string(2 << 8));
        const std::string said = readText(dir_ / "stderr.log").substr(from);
        EXPECT_NE(said.find("cannot be replayed: "), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    // The file as it was recorded still replays.
    EXPECT_EQ(lastLineOf(program("--replay " + file.string(), "b")), recorded);

    // A store damaged past what the game saves plays (as skin 0), but its recording says at
    // once that it will not replay, and the replay refuses it naming the key.
    {
        engine::testing::Stage stage({.dataFolder = dir_ / "damaged"});
        game::SPlayerPrefs::SetInt("SET_SELCHARACTER", 42);
    }
    engine::LogAudit::open()->claim(
        engine::LogLevel::Warning,
        "The recording will not replay: the saved \"SET_SELCHARACTER\" is 42, outside 0 to 9");
    const fs::path damaged = dir_ / "damaged.rec";
    EXPECT_EQ(lastLineOf(program("--headless --autoplay --seed 5 --seconds 1 --scene 2 --record " +
                                     damaged.string(),
                                 "damaged")),
              recorded);
    const std::size_t from = readText(dir_ / "stderr.log").size();
    EXPECT_EQ(lastLineOf(program("--replay " + damaged.string(), "b")),
              "exit status " + std::to_string(2 << 8));
    const std::string said = readText(dir_ / "stderr.log").substr(from);
    EXPECT_NE(said.find("\"SET_SELCHARACTER\" from 0 to 9, got 42"), std::string::npos) << said;
}

// The program refuses a hostile recording as it refuses a bad option: exit status 2 and a
// line naming the field, before any frame runs.
TEST_F(RecordingFolder, TheProgramRefusesAHostileRecordingNamingTheField) {
    const fs::path file = dir_ / "hostile.rec";
    std::ofstream(file) << headOf() << R"("seed":1,"scene":2,"screens":[[0,1080,1920]],)"
                        << R"("steps":[[1e39,3]],"touches":[]})";
    EXPECT_EQ(lastLineOf(program("--replay " + file.string(), "data")),
              "exit status " + std::to_string(2 << 8));
    std::ifstream log(dir_ / "stderr.log");
    const std::string said((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(said.find("\"steps\" needs a frame step"), std::string::npos) << said;
}

}  // namespace
}  // namespace recording_test
}  // namespace game

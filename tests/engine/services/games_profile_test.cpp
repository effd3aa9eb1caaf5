// The games profile on real SQLite files: what the service keeps survives the end of the
// program, and a file that is not a healthy profile is reported and left as it is.
#include "engine/services/games_profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/storage/settings_store.h"
#include "tests/engine/services/service_rig.h"
#include "tests/engine/support/bad_files.h"
#include "tests/engine/support/file_bytes.h"

namespace engine::testing {
namespace games_profile_test {
namespace {

namespace fs = std::filesystem;

// The child process writes through the service and leaves with _exit, so no destructor gets a
// chance to save anything late. What the parent then finds in the same data folder had reached the
// file while the child was still running.
TEST(GamesProfile, WhatTheServiceKeptIsThereAfterTheProgramEnds) {
    Stage::Options options;
    // The path is built before the fork, so getpid() gives the parent's number in both processes
    // and they share one folder. Two runs of the tests at once get different folders.
    options.dataFolder = fs::temp_directory_path() / ("redrun-profile-" + std::to_string(getpid()));
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A first run of the game, ended without closing anything.
        ServiceRig rig(options);
        LocalGamesService& service = rig.service();
        service.setAutoAnswer(true);
        service.signIn({});
        rig.stage.frames(3);
        // _exit runs no destructors: the stage's own folder (the catalogue) goes by hand.
        std::error_code ignored;
        // Leaving with 3 turns a failed sign-in into a failure of the parent's check for exit
        // status 0.
        if (!service.isSignedIn()) {
            fs::remove_all(rig.stage.tempFolder(), ignored);
            _exit(3);
        }
        service.unlockAchievement("ach_far", {});
        service.reportScore(57, "board_green", {});
        service.incrementEvent("ev_coins", 9);
        fs::remove_all(rig.stage.tempFolder(), ignored);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this is checked before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    {
        ServiceRig rig(options);
        LocalGamesService& service = rig.service();
        // Nothing in this block signs in: the signed-in state has to come back from the profile,
        // like the unlock, the score and the event count.
        EXPECT_TRUE(service.isProfilePersistent());
        EXPECT_TRUE(service.isSignedIn());
        EXPECT_EQ(service.unlockedAchievements(), (std::vector<std::string>{"ach_far"}));
        EXPECT_EQ(service.bestScore("board_green"), 57);
        EXPECT_EQ(service.eventCount("ev_coins"), 9);
        EXPECT_EQ(rig.stage.log().count(LogLevel::Error), 0);
    }
    // The folder was named by the test and lies outside the stage's own. It goes after the block
    // has ended, when the rig no longer uses it.
    fs::remove_all(options.dataFolder);
}

TEST(GamesProfile, AnUnlockKeepsItsFirstTimeAndTextsAreBoundNotPasted) {
    Stage stage;
    // The quote would end an SQL string literal if the text were pasted into a statement. It
    // serves as achievement id, board name and stored value, so each of those paths has to bind
    // it.
    const std::string odd = "'); DROP TABLE scores; --";
    {
        auto profile = GamesProfile::open(stage.tempFolder() / "p.db");
        ASSERT_TRUE(profile->isPersistent());
        EXPECT_TRUE(profile->unlock(odd, 100));
        // The second unlock reports false and its time is dropped: after reopening, the entry
        // still says 100, not 200.
        EXPECT_FALSE(profile->unlock(odd, 200));
        EXPECT_TRUE(profile->unlock("b", 150));
        EXPECT_TRUE(profile->postScore(odd, "Аня", 5, 1));
        profile->setValue("player", odd);
    }
    auto profile = GamesProfile::open(stage.tempFolder() / "p.db");
    auto unlocked = profile->unlocked();
    ASSERT_EQ(unlocked.size(), 2u);
    EXPECT_EQ(unlocked[0].id, odd);
    EXPECT_EQ(unlocked[0].time, 100);
    EXPECT_EQ(unlocked[1].id, "b");
    EXPECT_EQ(profile->best(odd, "Аня")->score, 5);
    EXPECT_EQ(profile->value("player"), odd);
}

// A second copy of the game on the data folder, while the first holds its settings: the
// profile reads what was kept, plays on memory with one warning, and the file is not touched.
TEST(GamesProfile, ASecondCopyOnTheFolderKeepsNothingAndSaysSoOnce) {
    Stage stage;
    const fs::path folder = stage.tempFolder() / "shared";
    const fs::path file = folder / "games-profile.db";
    // The profile is not kept in a variable, so it is closed again before the fork, leaving one
    // entry on disk.
    GamesProfile::open(file)->unlock("ach_far", 10);
    // The pipe is the starting signal: the child writes one byte once it holds the settings, and
    // the parent's read blocks until then.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::close(ready[0]);
        // release() gives up ownership, so the store stays open until the process is killed.
        SettingsStore* settings = SettingsStore::open(folder / "settings.db").release();
        if (!settings->isPersistent()) ::_exit(3);
        (void)!::write(ready[1], "w", 1);
        // pause() returns after a handled signal, so it is called again and again until the kill.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char signal = 0;
    // If the child leaves early, read gives 0 at end of file instead of hanging. That works
    // because the parent has closed its own copy of the write end.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the first copy did not start";
    ::close(ready[0]);
    const std::string before = bytesOf(file);

    // Cleared so that the counts below cover the second copy's opening alone.
    stage.log().clear();
    {
        auto profile = GamesProfile::open(file);
        EXPECT_FALSE(profile->isPersistent());
        ASSERT_EQ(profile->unlocked().size(), 1u) << "what was kept is shown";
        // A score is still accepted here, though it lasts no longer than this profile object.
        EXPECT_TRUE(profile->postScore("board", "Аня", 5, 20));
        EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
        // One warning in total, so the two fragments looked for next must both be in that same
        // message.
        EXPECT_EQ(stage.log().count(LogLevel::Warning), 1);
        EXPECT_EQ(stage.log().count(LogLevel::Warning, "Another copy of Red Run is using"), 1);
        EXPECT_EQ(stage.log().count(LogLevel::Warning, "achievements and best scores"), 1);
        stage.log().expect(LogLevel::Warning,
                           str("Another copy of Red Run is using \"", folder.string(), '"'));
    }
    EXPECT_TRUE(bytesOf(file) == before) << "the file was changed";
    ::kill(first, SIGKILL);
    // Waiting for the killed child makes sure that it is gone, and its file locks with it, before
    // the file is opened again.
    ASSERT_EQ(::waitpid(first, nullptr, 0), first);

    auto profile = GamesProfile::open(file);
    EXPECT_TRUE(profile->isPersistent());
    // The score of 5 was posted to memory, so the reopened file knows nothing of it.
    EXPECT_EQ(profile->best("board", "Аня"), std::nullopt);
}

// A healthy profile with a few entries, closed.
void makeProfile(const fs::path& file) {
    auto profile = GamesProfile::open(file);
    ASSERT_TRUE(profile->isPersistent());
    // Ids achievement_0 to achievement_39, with times 0 to 39.
    for (int i = 0; i < 40; ++i) profile->unlock(str("achievement_", i), i);
    profile->setValue("player", "Player");
}

class BadProfileFile : public ::testing::TestWithParam<BadFile> {};

// Runs once for each bad file. GetParam() supplies the function that makes it and the reason that
// the logged error has to name.
TEST_P(BadProfileFile, IsReportedAndLeftAsItIsWhileTheServiceRunsInMemory) {
    ServiceRig rig;
    fs::path file = rig.profileFile();
    fs::create_directories(file.parent_path());
    GetParam().make(file);
    ASSERT_TRUE(fs::exists(file));
    const std::string before = bytesOf(file);
    const auto namesBefore = namesIn(file.parent_path());
    // The bad file is in place before the service is asked for, and the log is emptied in between,
    // so the single error counted below comes from meeting this file.
    rig.stage.log().clear();

    LocalGamesService& service = rig.service();
    rig.signIn();
    EXPECT_FALSE(service.isProfilePersistent());
    // An ASSERT, because the next line takes element 0 of the error texts.
    ASSERT_EQ(rig.stage.log().count(LogLevel::Error), 1);
    std::string error = rig.stage.log().texts(LogLevel::Error)[0];
    EXPECT_NE(error.find('"' + file.string() + '"'), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(rig.stage.log().count(LogLevel::Warning, "in memory only"), 1);
    rig.stage.log().expect(LogLevel::Error, str("Games profile \"", file.string(), "\" "));
    rig.stage.log().expect(LogLevel::Error, GetParam().reason);
    rig.stage.log().expect(LogLevel::Warning, "The games profile is kept in memory only");

    // The session goes on in memory; nothing of it reaches the file.
    std::optional<bool> answer;
    // The optional tells an answer of false from no answer at all by the end of the frame.
    service.unlockAchievement("ach_first", [&](bool ok) { answer = ok; });
    service.reportScore(10, "board_green", {});
    rig.stage.frame();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(service.bestScore("board_green"), 10);
    // The service is unset before the comparison, so anything its removal did to the file would
    // show as well.
    setGamesService(nullptr);
    EXPECT_EQ(bytesOf(file), before) << "the file was changed";
    // SQLite can put journal files beside a database, so the folder's names are compared too, not
    // just the bytes.
    EXPECT_EQ(namesIn(file.parent_path()), namesBefore) << "files were added beside it";
}

// The second maker writes a valid file through SettingsStore rather than GamesProfile.
INSTANTIATE_TEST_SUITE_P(Cases, BadProfileFile,
                         ::testing::ValuesIn(badFilesOfKind(makeProfile,
                                                            [](const fs::path& f) {
                                                                SettingsStore::open(f)->setText(
                                                                    "coins", "9");
                                                            })),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace games_profile_test
}  // namespace engine::testing

// The saved-progress format over a real settings file.
#include <gtest/gtest.h>

#include <regex>

#include "engine/platform/platform.h"
#include "engine/storage/store_service.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"
#include "tests/support/full_disk_mount.h"

namespace game {
namespace s_player_prefs_test {
namespace {

using engine::testing::Stage;

std::string stored(const std::string& key) {
    return engine::settingsStore().getText(SPlayerPrefs::storedName(key)).value_or("<none>");
}

// A value and the length of its stored text. Base64 writes every 3 bytes, or part of 3, as 4
// characters: one 8-byte block gives 12 characters, two blocks (16 bytes) give 24.
struct StoredSize {
    const char* value;
    std::size_t base64Length;
};

TEST(SPlayerPrefs, ValuesAreEncipheredInWholeBlocks) {
    Stage stage;
    // "12" is 4 bytes of UTF-16: one block; "1000" is 8 bytes: a whole padding block more.
    for (StoredSize c : {StoredSize{"12", 12}, StoredSize{"1000", 24}, StoredSize{"", 12}}) {
        SPlayerPrefs::SetString("K", c.value);
        EXPECT_EQ(stored("K").size(), c.base64Length) << c.value;
        // The default "x" is none of the values, so a read that fell back to it would show.
        EXPECT_EQ(SPlayerPrefs::GetString("K", "x"), c.value);
        // The whole text is standard base64, padded at the end only.
        EXPECT_TRUE(std::regex_match(stored("K"), std::regex("[A-Za-z0-9+/]*={0,2}")))
            << c.value << " is stored as " << stored("K");
    }
    // An integer is enciphered as its decimal text, so 12 takes the same single block as the
    // string "12" above.
    SPlayerPrefs::SetInt("BRONZE", 12);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", 0), 12);
    EXPECT_EQ(stored("BRONZE").size(), 12u);
}

TEST(SPlayerPrefs, NumbersRoundTripAndFloatsAreWrittenWithAPoint) {
    Stage stage;
    SPlayerPrefs::SetInt("N", -42);
    EXPECT_EQ(SPlayerPrefs::GetInt("N", 0), -42);
    EXPECT_EQ(SPlayerPrefs::GetString("N"), "-42");
    SPlayerPrefs::SetFloat("F", -0.125f);
    EXPECT_FLOAT_EQ(SPlayerPrefs::GetFloat("F", 0), -0.125f);
    // The stored text itself, as another build or device would read it.
    EXPECT_EQ(SPlayerPrefs::GetString("F"), "-0.125");
    SPlayerPrefs::SetFloat("F", 1e-5f);  // small values too, without an exponent
    EXPECT_EQ(SPlayerPrefs::GetString("F"), "0.00001");
    EXPECT_FLOAT_EQ(SPlayerPrefs::GetFloat("F", 0), 1e-5f);
    // The text must be refused as a whole: reading up to the comma would give 2, and taking the
    // comma as a point 2.5. The default 1 differs from both.
    SPlayerPrefs::SetString("F", "2,5");  // a comma is not our format
    stage.log().expect(engine::LogLevel::Error, "Saved value \"F\" is not a number");
    EXPECT_FLOAT_EQ(SPlayerPrefs::GetFloat("F", 1), 1);
}

TEST(SPlayerPrefs, DefaultsOnAnEmptyStoreAndAfterDeleteKey) {
    Stage stage;
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", 0), 0);
    EXPECT_EQ(SPlayerPrefs::GetString("S", "d"), "d");
    EXPECT_FLOAT_EQ(SPlayerPrefs::GetFloat("F", 1.5f), 1.5f);
    EXPECT_FALSE(SPlayerPrefs::HasKey("BRONZE"));
    SPlayerPrefs::SetInt("K", 3);
    EXPECT_TRUE(SPlayerPrefs::HasKey("K"));
    SPlayerPrefs::DeleteKey("K");
    EXPECT_EQ(SPlayerPrefs::GetInt("K", 7), 7);
    SPlayerPrefs::SetInt("A", 1);
    // Written straight to the store under a plain name, not one from storedName. DeleteAll removes
    // it as well: it empties the whole settings store, so whatever else is kept there goes too.
    engine::settingsStore().setText("foreign", "entry");
    SPlayerPrefs::DeleteAll();
    EXPECT_FALSE(SPlayerPrefs::HasKey("A"));
    EXPECT_FALSE(engine::settingsStore().hasKey("foreign"));
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
}

TEST(SPlayerPrefs, StoredNamesAreHexAndDependOnTheDevice) {
    Stage stage;
    // The name is worked out afresh on each call, so it must come out the same every time or a
    // saved value could not be found again.
    std::string here = SPlayerPrefs::storedName("coins");
    EXPECT_TRUE(std::regex_match(here, std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(SPlayerPrefs::storedName("coins"), here);
    EXPECT_NE(SPlayerPrefs::storedName("BRONZE"), here);

    // The data folder stays the same while the device id changes. Entries saved under one id are
    // therefore not found by name under another, even in the same settings file.
    engine::platform::PlatformOptions other;
    other.deviceId = "another-device";
    other.dataFolder = stage.dataFolder();
    other.askSystem = false;
    engine::platform::configure(other);
    EXPECT_NE(SPlayerPrefs::storedName("coins"), here);
}

TEST(SPlayerPrefs, ADamagedEntryReadsAsTheDefaultAndIsLeftAsItIs) {
    Stage stage;
    // The damaged texts are put in under the stored name, because SetString would encipher them
    // and make them healthy values.
    const std::string name = SPlayerPrefs::storedName("coins");
    stage.log().expect(engine::LogLevel::Error, "Saved value \"coins\" cannot be deciphered");
    stage.log().expect(engine::LogLevel::Error, "Saved value \"coins\" is not a whole number");
    struct Damage {
        const char* stored;
        const char* why;
    };
    for (Damage d : {Damage{"not base64 !!", "cannot be deciphered"},
                     Damage{"AAAAAAAAAAA=", "cannot be deciphered"},  // wrong padding
                     Damage{"", "cannot be deciphered"}}) {
        engine::settingsStore().setText(name, d.stored);
        // Emptied each round, so the count of 1 below belongs to this read alone.
        stage.log().clear();
        EXPECT_EQ(SPlayerPrefs::GetInt("coins", 5), 5) << d.stored;
        EXPECT_EQ(stage.log().count(engine::LogLevel::Error, "\"coins\""), 1) << d.stored;
        // Reading neither repairs nor removes the entry, so the damaged text is still there to be
        // kept aside by a later save.
        EXPECT_EQ(engine::settingsStore().getText(name), d.stored);
    }
    // A value that deciphers but is no number (the damaged one before it is kept aside).
    stage.log().expect(engine::LogLevel::Warning, "Saved value \"coins\" could not be deciphered");
    SPlayerPrefs::SetString("coins", "lots");
    // Drops what the save above logged, leaving only the messages of the next read.
    stage.log().clear();
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 5), 5);
    EXPECT_TRUE(stage.log().contains("is not a whole number"));
    // Writing the key again mends it.
    SPlayerPrefs::SetInt("coins", 9);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 5), 9);
}

// What the error says holds past the next save: the damaged text is kept aside, not replaced.
TEST(SPlayerPrefs, ADamagedEntryIsKeptAsideWhenTheKeyIsSavedAgain) {
    Stage stage;
    engine::SettingsStore& store = engine::settingsStore();
    const std::string name = SPlayerPrefs::storedName("BRONZE");
    stage.log().expect(engine::LogLevel::Error, "Saved value \"BRONZE\" cannot be deciphered");
    stage.log().expect(engine::LogLevel::Warning, "Saved value \"BRONZE\" could not be deciphered");

    store.setText(name, "AAAAAAAAAAA=");
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", 0), 0);
    SPlayerPrefs::SetInt("BRONZE", 12);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", 0), 12);
    // The suffix goes on the stored hex name, not on the key, so the copy is reached through the
    // store and not through GetString.
    EXPECT_EQ(store.getText(name + ".undecipherable"), "AAAAAAAAAAA=");
    EXPECT_EQ(stage.log().count(engine::LogLevel::Warning, name + ".undecipherable"), 1);

    // A healthy value is replaced as ever; a second damaged one is kept beside the first.
    SPlayerPrefs::SetInt("BRONZE", 13);
    // This time SetString does the saving: both setters keep a damaged text aside. The first place
    // holds a different text, so this one goes to "-2".
    store.setText(name, "not base64 !!");
    SPlayerPrefs::SetString("BRONZE", "14");
    EXPECT_EQ(store.getText(name + ".undecipherable"), "AAAAAAAAAAA=");
    EXPECT_EQ(store.getText(name + ".undecipherable-2"), "not base64 !!");
    EXPECT_FALSE(store.hasKey(name + ".undecipherable-3"));
    // One warning for each damaged text put aside; replacing the healthy 12 with 13 added none.
    EXPECT_EQ(stage.log().count(engine::LogLevel::Warning), 2);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", 0), 14);
    // The same damaged text again is not kept twice.
    store.setText(name, "not base64 !!");
    // The match is found in "-2", although the first place holds another text, so looking at the
    // first place alone would not be enough.
    SPlayerPrefs::SetInt("BRONZE", 15);
    EXPECT_FALSE(store.hasKey(name + ".undecipherable-3"));
}

TEST(SPlayerPrefs, OnAFullDiskProgressPlaysOnAndIsAllKeptOnceThereIsRoom) {
    redrun::testing::SmallDisk disk("redrun_full_disk_prefs");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    Stage::Options options;
    options.dataFolder = disk.root() / "data";
    {
        // The block ends this stage before another opens the same folder, so the last checks read
        // what reached the disk and not what this stage still held in memory.
        Stage stage(options);
        stage.log().expect(engine::LogLevel::Warning, "progress is not being kept for now");
        // Saved while there is room. A 40 read later would mean that the change to 52 was lost.
        SPlayerPrefs::SetInt("coins", 40);
        ASSERT_TRUE(disk.fill());
        // The savers of a run, one after another, on a disk with no room.
        EXPECT_NO_THROW({
            SPlayerPrefs::SetInt("BOSS_1DEAD", 1);
            SPlayerPrefs::SetInt("coins", 52);
            SPlayerPrefs::SetString("REWARDDATE", "2027-01-01");
            SPlayerPrefs::Save();
        });
        // Without owed changes the writes never met a full disk, and the checks after this would
        // prove nothing.
        ASSERT_GT(engine::settingsStore().owedChanges(), 0u) << "the disk had room after all";
        EXPECT_EQ(SPlayerPrefs::GetInt("BOSS_1DEAD", 0), 1);
        EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 52);
        // Three sets and a Save without room give a single warning, not one each.
        EXPECT_EQ(stage.log().count(engine::LogLevel::Warning), 1);
        disk.makeRoom();
        // An ordinary save is enough to bring the owed changes to disk along with its own; no
        // separate retry is called.
        SPlayerPrefs::SetInt("BRONZE_COLLECTEDALL", 3);
        EXPECT_EQ(engine::settingsStore().owedChanges(), 0u);
    }
    Stage again(options);
    // The defaults here and below differ from the expected values, so a lost entry cannot pass as
    // a kept one.
    EXPECT_EQ(SPlayerPrefs::GetInt("BOSS_1DEAD", 0), 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 52);
    EXPECT_EQ(SPlayerPrefs::GetString("REWARDDATE", "0"), "2027-01-01");
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE_COLLECTEDALL", 0), 3);
}

}  // namespace
}  // namespace s_player_prefs_test
}  // namespace game

// Platform queries: where the language comes from, the data folder, the device id and which
// addresses may be opened.
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace platform_test {
namespace {

namespace fs = std::filesystem;
using platform::PlatformOptions;

// Every variable the queries (or SDL behind them) read, restored after each test.
constexpr const char* kVariables[] = {"LC_ALL",   "LC_MESSAGES",           "LANG",
                                      "LANGUAGE", "SDL_PREFERRED_LOCALES", "XDG_DATA_HOME"};

// Runs each test with none of the listed variables set, then puts the environment and the platform
// options back. Both are shared by the whole process, so a test that leaked them would change the
// answers of later ones.
class PlatformTest : public ::testing::Test {
protected:
    PlatformTest() {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The value is copied into a string before the variable is removed, since the pointer
            // from getenv need not stay valid after that. A variable that was unset is kept as
            // nullopt, apart from one set to an empty string.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~PlatformTest() override {
        // Relies on the constructor having pushed one entry per name, in the order of kVariables.
        // A nullopt entry removes the variable again, even if the test had set it.
        for (std::size_t i = 0; i < saved_.size(); ++i) set(kVariables[i], saved_[i]);
        platform::configure({});
    }

    // An empty string still sets the variable; only nullopt removes it. The language cases need
    // both states.
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    // Options that leave the answer to what the test sets up.
    static PlatformOptions isolated(fs::path dataFolder = {}) {
        // SDL's locales and the machine id are switched off, so the computer running the tests
        // cannot decide the result. Tests that want either one turn it back on afterwards.
        PlatformOptions o;
        o.dataFolder = std::move(dataFolder);
        o.askSystem = false;
        o.useMachineId = false;
        return o;
    }

    // A file that cannot be opened reads as an empty string, so a caller cannot tell it from an
    // empty file. The machine id test relies on this when it probes paths that may not exist.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // the next line can read or run it. Earlier content is replaced, and a failed write is not
    // reported.
    static void write(const fs::path& file, std::string_view text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    static bool isGeneratedId(const std::string& id) {
        return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    // The id must never reach the log, at any level.
    void expectNotLogged(const std::string& id) {
        // Covers only what has been logged so far, so call it after the id was asked for. An empty
        // id would be found in every entry and fail the check.
        for (const LogEntry& e : stage_.log().entries())
            EXPECT_EQ(e.text.find(id), std::string::npos) << "the log shows the id: " << e.text;
    }

    // Destroyed after the destructor's body has run, so the stage still exists while the
    // environment and the options are put back.
    Stage stage_;

private:
    // Entry i belongs to kVariables[i]; nullopt means the variable was not set before the test.
    std::vector<std::optional<std::string>> saved_;
};

TEST(LanguageFromLocale, TakesTheLanguagePartOfALocaleName) {
    // The part before the first separator counts only if it is exactly two letters, and is
    // lower-cased: "RU" gives "ru", while "C.UTF-8" leaves the single letter "C" and so gives
    // nothing. "english" is too long, and "r1_RU" has a digit in the part that counts.
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "ru"},
        {"uk_UA", "uk"},
        {"RU", "ru"},
        {"en-US", "en"},
        {"de.UTF-8", "de"},
        {"sr@latin", "sr"},
        {"pt_BR@x", "pt"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
        {"english", ""},
        {"r", ""},
        {"r1_RU", ""},
        {"_RU", ""},
    };
    for (auto [locale, code] : cases)
        EXPECT_EQ(platform::languageFromLocale(locale), code) << "locale \"" << locale << '"';
}

// One row of sources and the code that must win. In the environment fields null and "" differ: the
// first leaves the variable unset, the second sets it to nothing. An expected "" means that no
// language is known.
struct LanguageCase {
    const char* name;
    const char* flag;   // --lang, or null
    const char* lcAll;  // the environment; null leaves a variable unset
    const char* lcMessages;
    const char* lang;
    const char* system;  // SDL's preferred locales; null switches the SDL step off
    const char* expected;
    bool warns = false;  // an unreadable --lang is reported
    friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }
};

// PlatformTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LanguageOrder : public PlatformTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageOrder, FirstSourceThatNamesALanguageWins) {
    const LanguageCase& c = GetParam();
    auto maybe = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    set("LC_ALL", maybe(c.lcAll));
    set("LC_MESSAGES", maybe(c.lcMessages));
    set("LANG", maybe(c.lang));
    set("SDL_PREFERRED_LOCALES", maybe(c.system));
    PlatformOptions o = isolated();
    // A std::string must not be built from a null pointer, so a row without a flag becomes an
    // empty language.
    o.language = c.flag ? c.flag : "";
    o.askSystem = c.system != nullptr;
    platform::configure(o);

    EXPECT_EQ(platform::languageCode(), c.expected);
    EXPECT_EQ(platform::isRussian(), std::string_view(c.expected) == "ru");
    // The language has been asked for twice by now, through languageCode and isRussian, yet an
    // unreadable flag may be reported only once.
    EXPECT_EQ(stage_.log().count(LogLevel::Warning, "--lang"), c.warns ? 1 : 0);
    if (c.warns)
        stage_.log().expect(LogLevel::Warning, str("--lang \"", c.flag, "\" names no language"));
}

// Each row sets a source against those ranked below it. In UnreadableFlagFallsThrough, "russian"
// is no two-letter code, so LANG supplies "ru" and one warning is due. In
// SystemWhenEnvironmentIsSilent, "C.UTF-8" names nothing, and the system list "C,ru_RU,en" yields
// "ru" because its "C" is passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageOrder,
    ::testing::Values(
        LanguageCase{"FlagBeforeEnvironment", "ru", "en_US.UTF-8", nullptr, "en_US", nullptr, "ru"},
        LanguageCase{"FlagIsLowerCased", "RU", nullptr, nullptr, nullptr, nullptr, "ru"},
        LanguageCase{"UnreadableFlagFallsThrough", "russian", nullptr, nullptr, "ru_RU.UTF-8",
                     nullptr, "ru", true},
        LanguageCase{"LcAllFirst", nullptr, "de_DE", "fr_FR", "en_US", nullptr, "de"},
        LanguageCase{"LcMessagesBeforeLang", nullptr, nullptr, "uk_UA", "en_US", nullptr, "uk"},
        LanguageCase{"CAndPosixMeanNotSet", nullptr, "C", "POSIX", "ru_RU.UTF-8", nullptr, "ru"},
        LanguageCase{"EmptyMeansNotSet", nullptr, "", "", "ru", nullptr, "ru"},
        LanguageCase{"EnvironmentBeforeSystem", nullptr, nullptr, nullptr, "en_GB", "ru_RU", "en"},
        LanguageCase{"SystemWhenEnvironmentIsSilent", nullptr, nullptr, nullptr, "C.UTF-8",
                     "C,ru_RU,en", "ru"},
        LanguageCase{"NothingSetIsUnknown", nullptr, nullptr, nullptr, nullptr, nullptr, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlatformTest, TheSystemLanguageIsAskedAnewAndLangIsKept) {
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    platform::configure(isolated());
    EXPECT_TRUE(platform::isRussian());
    ::setenv("LANG", "en_US.UTF-8", 1);  // the player changes the system's language
    // There is no configure call between the change and this query, so an answer remembered from
    // the first one would still be "ru".
    EXPECT_EQ(platform::languageCode(), "en");
    PlatformOptions withLang = isolated();
    withLang.language = "ru";
    platform::configure(withLang);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(platform::languageCode(), "ru");
}

TEST_F(PlatformTest, PlatformNameOfThisBuild) {
#ifdef __linux__
    EXPECT_EQ(platform::platformName(), "Linux");
    EXPECT_EQ(platform::currentPlatform(), platform::Platform::Linux);
#else
    GTEST_SKIP() << "only the Linux name is known here";
#endif
}

TEST(PlatformOf, KnowsTheNamesPlatformNameGivesAndNothingElse) {
    using platform::Platform;
    struct Case {
        const char* name;
        Platform platform;
    };
    // Matching is exact, including case: "Android" is known but "android" is Other, as is an empty
    // name.
    for (Case c : {Case{"Linux", Platform::Linux}, Case{"Windows", Platform::Windows},
                   Case{"macOS", Platform::macOS}, Case{"Android", Platform::Android},
                   Case{"iOS", Platform::iOS}, Case{"android", Platform::Other},
                   Case{"Haiku", Platform::Other}, Case{"", Platform::Other}})
        EXPECT_EQ(platform::platformOf(c.name), c.platform) << c.name;
}

TEST_F(PlatformTest, DataDirIsMadeWhenAbsent) {
    // Neither "deep" nor "data" exists yet, so the parent has to be made as well.
    fs::path wanted = stage_.tempFolder() / "deep" / "data";
    platform::configure(isolated(wanted));
    EXPECT_EQ(platform::dataFolder(), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
}

TEST_F(PlatformTest, WithoutDataDirThePerUserFolderIsUsed) {
#ifdef __linux__
    // Lies inside the stage's temporary folder, so the test never touches the real per-user data.
    // It must be set before the folder is asked for.
    fs::path home = stage_.tempFolder() / "xdg";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    platform::configure(isolated());
    EXPECT_EQ(platform::dataFolder(), home / "RedRun" / "RedRun");
    EXPECT_TRUE(fs::is_directory(home / "RedRun" / "RedRun"));
#else
    GTEST_SKIP() << "the per-user folder's place is known for Linux only";
#endif
}

TEST_F(PlatformTest, AFolderThatCannotBeMadeIsReported) {
    // A regular file in the way stops even a root user from making the folder.
    write(stage_.tempFolder() / "blocker", "x");
    fs::path wanted = stage_.tempFolder() / "blocker" / "data";
    platform::configure(isolated(wanted));
    // The wanted path is returned even though it could not be made, so getting a path back does
    // not prove that the folder exists.
    EXPECT_EQ(platform::dataFolder(), wanted);
    // With exactly one error in the log, the two counts below must both match that same entry: it
    // names the path and also tells the consequence.
    ASSERT_EQ(stage_.log().count(LogLevel::Error), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, wanted.string()), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "will not be kept"), 1);
    stage_.log().expect(LogLevel::Error,
                        str("Data folder \"", wanted.string(), "\" cannot be made"));
}

TEST_F(PlatformTest, DeviceIdFlagWins) {
    PlatformOptions o = isolated(stage_.tempFolder());
    o.deviceId = "test-device-7";
    // Left on deliberately, so that the flag has a competing source to beat.
    o.useMachineId = true;
    platform::configure(o);
    EXPECT_EQ(platform::deviceId(), "test-device-7");
    // An id given by flag is not written down, so it cannot become the kept id of a later run.
    EXPECT_FALSE(fs::exists(stage_.tempFolder() / "device-id"));
}

TEST_F(PlatformTest, MachineIdComesBeforeAGeneratedOne) {
    std::string machine;
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        machine = read(file);
        // For blank or empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // everything is erased. For "abc\n" it gives 2, and erasing from 3 drops just the newline.
        machine.erase(machine.find_last_not_of(" \t\r\n") + 1);
        if (!machine.empty() && machine != "uninitialized") break;
        // Without this a rejected "uninitialized" from the last file would survive the loop and be
        // taken for a real id.
        machine.clear();
    }
    if (machine.empty()) GTEST_SKIP() << "this machine has no machine id";
    PlatformOptions o = isolated(stage_.tempFolder());
    o.useMachineId = true;
    platform::configure(o);
    EXPECT_EQ(platform::deviceId(), machine);
    EXPECT_FALSE(fs::exists(stage_.tempFolder() / "device-id"));
    expectNotLogged(machine);
}

TEST_F(PlatformTest, AGeneratedIdIsKeptAndReadBack) {
    fs::path folder = stage_.tempFolder() / "data";
    platform::configure(isolated(folder));
    std::string id = platform::deviceId();
    EXPECT_TRUE(isGeneratedId(id)) << id;
    EXPECT_EQ(read(folder / "device-id"), id + "\n");
    // Nothing but the id file is left behind (no temporary from the atomic write).
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Info, "kept in"), 1);

    platform::configure(isolated(folder));  // a later run
    EXPECT_EQ(platform::deviceId(), id);

    // A different folder must give a different id, which shows that the match above came from the
    // folder's file and not from a value held in memory.
    platform::configure(isolated(stage_.tempFolder() / "other"));  // another device
    std::string other = platform::deviceId();
    EXPECT_TRUE(isGeneratedId(other));
    EXPECT_NE(other, id);
    expectNotLogged(id);
    expectNotLogged(other);
}

// The content is a C string, so a case cannot hold a zero byte.
struct KeptFile {
    const char* name;
    const char* content;
    const char* expected;  // the id read back, or null when a new one must replace the file
    friend void PrintTo(const KeptFile& k, std::ostream* os) { *os << k.name; }
};

class KeptIdFile : public PlatformTest, public ::testing::WithParamInterface<KeptFile> {};

TEST_P(KeptIdFile, IsReadBackOrReplacedWithAWarning) {
    fs::path folder = stage_.tempFolder();
    write(folder / "device-id", GetParam().content);
    platform::configure(isolated(folder));
    std::string id = platform::deviceId();
    if (GetParam().expected) {
        EXPECT_EQ(id, GetParam().expected);
        // Blanks around the id are trimmed from the answer only; the file keeps them as they were
        // written.
        EXPECT_EQ(read(folder / "device-id"), GetParam().content)
            << "a usable file is not rewritten";
        EXPECT_EQ(stage_.log().count(LogLevel::Warning), 0);
    } else {
        EXPECT_TRUE(isGeneratedId(id)) << id;
        EXPECT_EQ(read(folder / "device-id"), id + "\n");
        EXPECT_EQ(stage_.log().count(LogLevel::Warning, "device-id"), 1);
        stage_.log().expect(
            LogLevel::Warning,
            str("Device id file \"", (folder / "device-id").string(), "\" holds no usable id"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptIdFile,
                         ::testing::Values(KeptFile{"EditedByHand", "  phone-of-anna\n",
                                                    "phone-of-anna"},
                                           KeptFile{"Empty", "", nullptr},
                                           KeptFile{"NotOneWord", "two words\n", nullptr},
                                           KeptFile{"ControlBytes", "ab\x01\x02", nullptr}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlatformTest, AnIdThatCannotBeKeptServesTheSession) {
    write(stage_.tempFolder() / "blocker", "x");
    const fs::path wanted = stage_.tempFolder() / "blocker" / "data";
    stage_.log().expect(LogLevel::Error,
                        str("Data folder \"", wanted.string(), "\" cannot be made"));
    platform::configure(isolated(wanted));
    std::string id = platform::deviceId();
    EXPECT_TRUE(isGeneratedId(id)) << id;
    // Asking again must neither generate a second id nor log the failure again, as the counts
    // below are taken after both calls.
    EXPECT_EQ(platform::deviceId(), id) << "the same id for the whole session";
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "device-id"), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "this session only"), 1);
    stage_.log().expect(LogLevel::Error, "Device id cannot be kept in");
    expectNotLogged(id);
}

class RefusedAddress : public PlatformTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedAddress, IsNotOpenedAndIsNamedInAWarning) {
    std::string address = GetParam();
    EXPECT_FALSE(platform::openAddress(address));
    // Exactly one warning, so the address and the "https" hint checked next have to stand in the
    // same message.
    ASSERT_EQ(stage_.log().count(LogLevel::Warning), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Warning, '"' + address + '"'), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Warning, "https"), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0) << "refused, not attempted";
    stage_.log().expect(LogLevel::Warning,
                        str("Refused to open \"", address, "\": only https:// web addresses"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedAddress,
                         ::testing::Values("http://example.com/", "file:///etc/passwd",
                                           "javascript:alert(1)", "example.com", "", "https://",
                                           "https://example.com/a b", "ftp://https://x"));

// The opener a desktop uses, swapped for a script on PATH that talks on both outputs and notes
// the address it was given: none of its talk may reach the game's own stdout or stderr.
TEST_F(PlatformTest, AnOpenedAddressSendsNothingToTheGamesTerminal) {
#if !defined(__linux__)
    GTEST_SKIP() << "xdg-open is the Linux opener";
#endif
    const fs::path bin = stage_.tempFolder() / "bin";
    const fs::path noted = stage_.tempFolder() / "noted";
    fs::create_directories(bin);
    // The script talks first and notes the address last. It writes to a ".part" file and renames
    // it, so once the noted file exists it is complete.
    write(bin / "xdg-open", str("#!/bin/sh\necho browser says hello\necho browser complains >&2\n",
                                "printf '%s' \"$1\" > '", noted.string(), ".part' && mv '",
                                noted.string(), ".part' '", noted.string(), "'\n"));
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied before setenv replaces the value. PATH is not among kVariables, so the fixture does
    // not restore it and this test has to.
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);

    // The game's stdout and stderr go to a file while the address opens, and until the
    // opener has noted it.
    const fs::path terminal = stage_.tempFolder() / "terminal";
    // Text still buffered from before would otherwise be written into the terminal file and
    // counted as the opener's talk.
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = ::dup(1), err = ::dup(2);
    const int file = ::open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    ::dup2(file, 2);
    // Characters a shell would act on reach the opener as they are.
    const std::string address = "https://example.com/?q=$(echo no)&a='b'\"c`d`;e";
    std::string error;
    const bool opened = platform::backend::openUrl(address, error);
    // The opener may still be running when openUrl returns, so this waits up to 500 × 10 ms, five
    // seconds, and stops as soon as the address is noted.
    for (int i = 0; i < 500 && !fs::exists(noted); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Flushed while the outputs still point at the file, so that anything buffered during the call
    // is caught there.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    ::close(file);

    // Checked only after stdout and stderr are back, because a failure printed earlier would have
    // gone into the file.
    EXPECT_TRUE(opened) << error;
    EXPECT_EQ(read(noted), address);
    EXPECT_EQ(read(terminal), "");

    // Without an opener to run, the failure says so.
    ::setenv("PATH", (stage_.tempFolder() / "nothing").c_str(), 1);
    // Emptied so that the text checked below can only come from the second call.
    error.clear();
    EXPECT_FALSE(platform::backend::openUrl(address, error));
    EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
    ::setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
}  // namespace platform_test
}  // namespace engine::testing

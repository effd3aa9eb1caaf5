// The command line: what it accepts, and that every value that cannot work is refused with a
// message that names the mistake.
#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace options_test {
namespace {

// Clears error first, so a test that reuses one string over several calls sees only what the
// latest call said.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error) {
    error.clear();
    return parseOptions(args, error);
}

// The values sit on their limits: the seed is 2^64 - 1, the largest that 64 bits hold, and 360000
// seconds equals kMaxSeconds, so the limit itself is accepted.
TEST(Options, ReadsEveryOption) {
    std::string error;
    auto o = parse(
        {"--headless", "--scene", "2", "--seed", "18446744073709551615", "--seconds", "360000",
         "--autoplay", "--restarts", "--data-dir", "d", "--lang", "ru", "--device-id", "x"},
        error);
    // ASSERT ends the test when nothing was parsed, since the lines below dereference o.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->autoplay);
    EXPECT_TRUE(o->restarts);
    EXPECT_FALSE(o->soak);
    EXPECT_EQ(o->scene, 2);
    EXPECT_EQ(o->seed, 18446744073709551615ull);
    EXPECT_EQ(o->seconds, kMaxSeconds);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->lang, "ru");
    EXPECT_EQ(o->deviceId, "x");

    // Zero is a valid length of game time, and --screenshot is refused without --seconds, so the
    // two are given together.
    o = parse({"--screenshot", "shot.png", "--seconds", "0", "--size", "1080x2520"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->screenshot, "shot.png");
    EXPECT_EQ(o->seconds, 0.0);
    // The size reads as width, then height. The extra parentheses keep the comma inside the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(o->size, (std::pair{1080, 2520}));

    // A soak is a headless run.
    o = parse({"--soak", "--scene", "2", "--seconds", "36000"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->soak);
    // No --headless was given on this command line, yet the flag must be set.
    EXPECT_TRUE(o->headless);

    // A replay is headless: it ends with the summary of the run it replays.
    o = parse({"--replay", "run.json"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->replay, "run.json");
    EXPECT_TRUE(o->headless);

    o = parse({"-h"}, error);
    ASSERT_TRUE(o) << error;
    // The short form sets the same flag as --help, and needs no other option beside it.
    EXPECT_TRUE(o->help);
}

// Every case must fail to parse and must fail for its own reason: a line refused with some other
// message fails the test as well.
TEST(Options, RefusesWhatCannotWorkAndSaysWhy) {
    struct Case {
        std::vector<std::string> args;
        // Part of the expected message, looked up as a substring, so a case fixes the words that
        // name the mistake and leaves the rest of the text free.
        std::string fragment;
    };
    // Many values lie just past a limit: 360000.5 seconds, sides of 63 and 4097 pixels against 64
    // to 4096, and a seed of 2^64, one more than the largest accepted. Text that overflows a
    // double, such as 1e999, gets the same "at most" message as inf, while nan and -inf get the
    // one that states the whole range.
    const Case cases[] = {
        // Game time that would take days, or is no time at all.
        {{"--seconds", "1e30"}, "--seconds is at most 360000"},
        {{"--seconds", "360000.5"}, "--seconds is at most 360000"},
        {{"--seconds", "1e999"}, "--seconds is at most 360000"},
        {{"--seconds", "inf"}, "--seconds is at most 360000"},
        {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 360000"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds from 0 to 360000"},
        {{"--seconds", "-inf"}, "--seconds needs a number of seconds from 0 to 360000"},
        {{"--seconds", "5s"}, "got \"5s\""},
        // Below what a double holds: too small, not too large.
        {{"--seconds", "1e-400"}, "--seconds \"1e-400\" is too small to tell from 0"},
        // File names and other texts: never empty.
        {{"--screenshot", "", "--seconds", "1"}, "--screenshot needs a file name, got an empty"},
        {{"--data-dir", ""}, "--data-dir needs a folder, got an empty value"},
        {{"--lang", ""}, "--lang needs a language code, got an empty value"},
        {{"--device-id", ""}, "--device-id needs an identifier, got an empty value"},
        // Whole numbers out of their range.
        {{"--scene", "99999999999"},
         "--scene needs a build index (0 or more), got \"99999999999\""},
        {{"--scene", "-1"}, "--scene needs a build index (0 or more), got \"-1\""},
        {{"--scene", "2.5"}, "got \"2.5\""},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number from 0 to"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to"},
        // Sizes: both sides, whole pixels, within what a canvas can hold.
        {{"--size", "1080"}, "--size needs WIDTHxHEIGHT, each 64 to 4096 pixels, got \"1080\""},
        {{"--size", "1080x"}, "got \"1080x\""},
        {{"--size", "x1920"}, "got \"x1920\""},
        {{"--size", "1080x1920x2"}, "got \"1080x1920x2\""},
        {{"--size", "63x1920"}, "got \"63x1920\""},
        {{"--size", "1080x4097"}, "got \"1080x4097\""},
        {{"--size", "-540x960"}, "got \"-540x960\""},
        {{"--replay", "r", "--size", "540x960"}, "--replay and --size cannot be used together"},
        // The command line's own mistakes.
        {{"--scene", "2", "--scene", "3"}, "--scene is given twice"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"-h", "--help"}, "--help is given twice"},
        {{"--sceen", "2"}, "unknown option \"--sceen\""},
        {{"2"}, "unexpected argument \"2\""},
        {{"--scene"}, "--scene needs a build index"},
        // A value that is another option: the real value went missing.
        {{"--screenshot", "--seconds", "5"},
         "--screenshot needs a file name, got the option \"--seconds\""},
        {{"--data-dir", "--headless"}, "--data-dir needs a folder, got the option \"--headless\""},
        {{"--lang", "-h"}, "--lang needs a language code, got the option \"-h\""},
        // Combinations.
        {{"--screenshot", "a.png"}, "--screenshot needs --seconds S"},
        {{"--soak", "--scene", "2"}, "--soak needs --seconds S"},
        {{"--soak", "--seconds", "5", "--screenshot", "a.png"}, "cannot be used together"},
        {{"--soak", "--seconds", "5", "--record", "r"}, "--soak and --record cannot"},
        {{"--replay", "r", "--seed", "1"}, "--replay and --seed cannot be used together"},
        {{"--autoplay", "--replay", "r"}, "--replay and --autoplay cannot be used together"},
        {{"--replay", "r", "--seconds", "5"}, "--replay and --seconds cannot be used together"},
        {{"--headless", "--restarts"}, "--restarts needs --autoplay"},
        {{"--replay", "r", "--autoplay", "--restarts"}, "cannot be used together"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Brackets make an empty argument visible in a failure: --lang with an empty value prints
        // as [--lang][].
        for (const auto& a : c.args) line += "[" + a + "]";
        std::string error;
        // EXPECT rather than ASSERT, so one line that is wrongly accepted does not hide the
        // results of the cases after it.
        EXPECT_FALSE(parse(c.args, error)) << line;
        EXPECT_NE(error.find(c.fragment), std::string::npos)
            << line << " said: " << error << "\nexpected: " << c.fragment;
    }
}

// Checks the order of precedence: --verbose first, then a level named by REDRUN_LOG, then Warning
// as the default.
TEST(Options, TheTerminalShowsWarningsAndErrorsUnlessAskedForMore) {
    using engine::LogLevel;
    struct Case {
        std::vector<std::string> args;
        // Handed to terminalLogLevel as an argument, so the cases do not have to change the
        // environment of the test process.
        const char* redrunLog;  // null: unset
        LogLevel shown;
        const char* warning;  // what the warning must hold; null: none
    };
    // An empty value counts as unset, and case does not matter, as "INFO" shows. An unknown name
    // falls back to Warning and is reported, but only when it would have decided: "loud" alone
    // gives a warning, while "loud" beside --verbose gives Info and no warning. Names must be
    // whole, so "warn" is unknown although "warning" is a level.
    const std::vector<Case> cases = {
        {{}, nullptr, LogLevel::Warning, nullptr},
        {{}, "", LogLevel::Warning, nullptr},
        {{"--verbose"}, nullptr, LogLevel::Info, nullptr},
        // The command line wins over the environment.
        {{"--verbose"}, "error", LogLevel::Info, nullptr},
        {{"--verbose"}, "loud", LogLevel::Info, nullptr},
        {{}, "info", LogLevel::Info, nullptr},
        {{}, "INFO", LogLevel::Info, nullptr},
        {{}, "warning", LogLevel::Warning, nullptr},
        {{}, "error", LogLevel::Error, nullptr},
        {{}, "loud", LogLevel::Warning, "REDRUN_LOG=\"loud\" names no log level"},
        {{}, "warn", LogLevel::Warning, "REDRUN_LOG=\"warn\""},
    };
    for (const Case& c : cases) {
        // A null pointer cannot be appended to a string, so the unset case is spelled out, which
        // also tells it from the empty value in a failure's output.
        SCOPED_TRACE(::testing::PrintToString(c.args) +
                     " REDRUN_LOG=" + (c.redrunLog ? c.redrunLog : "(unset)"));
        // Fresh strings for each case, so the check for an empty warning cannot see the text of
        // the case before.
        std::string error, warning;
        auto o = parse(c.args, error);
        ASSERT_TRUE(o) << error;
        // Holds because --verbose is the one option this table uses: an argument list that is not
        // empty means it was given. A case with another option would need a different check here.
        EXPECT_EQ(o->verbose, !c.args.empty());
        EXPECT_EQ(terminalLogLevel(*o, c.redrunLog, warning), c.shown);
        if (c.warning)
            EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        else
            EXPECT_EQ(warning, "");
    }
    std::string error;
    EXPECT_FALSE(parse({"--verbose", "--verbose"}, error));
    // The whole message is compared here, not a fragment, so any change of its wording shows.
    EXPECT_EQ(error, "--verbose is given twice");
    EXPECT_NE(std::string(usage()).find("--verbose"), std::string::npos);
}

// The number is written out as text, so a new limit has to be changed here, in the usage, in the
// refusal messages expected above and in the command line that is compared with kMaxSeconds.
TEST(Options, TheUsageStatesTheLimitOfGameTime) {
    EXPECT_NE(std::string(usage()).find("0 to 360000"), std::string::npos);
}

}  // namespace
}  // namespace options_test
}  // namespace app

// The main of every test program. Two rules hold for each test, checked here once rather than
// test by test:
// - its log is part of its verdict: an error or warning that the test did not claim (with
//   LogCapture::expect), or a claim that never came, fails it (engine::LogAudit);
// - it keeps to folders of its own: the per-user data folder points at a scratch folder for the
//   whole program, and a test that leaves anything there fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

class TestRules : public ::testing::EmptyTestEventListener {
public:
    explicit TestRules(fs::path userData) : userData_(std::move(userData)) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        audit_ = std::make_unique<engine::LogAudit>();
    }

    // Called while the test is still the current one, after its fixture is gone, so a failure
    // added here is the test's own.
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::string faults = audit_->faults();
        audit_.reset();
        if (!faults.empty())
            ADD_FAILURE() << "the log does not match what the test claimed:\n" << faults;
        std::error_code ec;
        if (!fs::is_empty(userData_, ec) && !ec) {
            std::string left;
            for (const auto& entry : fs::recursive_directory_iterator(userData_, ec))
                left += entry.path().string() + "\n";
            ADD_FAILURE() << "the test wrote into the per-user data folder instead of its own:\n"
                          << left;
            for (const auto& entry : fs::directory_iterator(userData_, ec))
                fs::remove_all(entry, ec);
        }
    }

private:
    fs::path userData_;
    std::unique_ptr<engine::LogAudit> audit_;
};

fs::path makeScratchUserData() {
    std::string pattern = (fs::temp_directory_path() / "redrun-user-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Where the platform would keep a player's data (SDL's per-user folder follows
    // XDG_DATA_HOME); programs the tests start inherit it too.
    const fs::path userData = makeScratchUserData();
    if (userData.empty()) {
        std::fprintf(stderr, "cannot make a scratch folder for the per-user data\n");
        return 1;
    }
    setenv("XDG_DATA_HOME", userData.c_str(), 1);
    // Appended after the result printer, so the printer, which hears a test's end last, shows
    // the failures added here.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestRules(userData));
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(userData, ec);
    return result;
}

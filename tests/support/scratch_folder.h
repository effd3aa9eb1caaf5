#pragma once
// A test's own folder under the system's temporary folder, empty when the test starts and
// removed when it ends. It is named by the test and the process: other checkouts on the
// machine run the same tests at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace redrun::testing {

class ScratchFolderTest : public ::testing::Test {
protected:
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};

}  // namespace redrun::testing

#pragma once
// The real redrun-server, started by a test as an operator would start it, on loopback and a
// port of its own choosing, with its log in a file. Its warnings and errors come back into the
// test's log when it ends, under the same rule as the test's own lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_log.h"

namespace redrun::testing {

class ServerProcess {
public:
    explicit ServerProcess(std::filesystem::path log) : log_(std::move(log)) {}
    ~ServerProcess() {
        if (pid_ > 0) kill(SIGKILL);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts it with `args` and waits for its first line, "listening on ADDR:PORT"; false
    // when it ended first or never said so.
    bool start(const std::vector<std::string>& args) {
        std::vector<std::string> all = {REDRUN_SERVER_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(fd);
        const std::regex listening("listening on [0-9.]+:([0-9]+)");
        for (int i = 0; i < 3000; ++i) {
            std::smatch m;
            const std::string text = log();
            if (std::regex_search(text, m, listening)) {
                port_ = std::stoi(m[1]);
                return true;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Sends `signal` and waits for the end; the exit code (128 + the signal for one that
    // ended it).
    int stop(int signal = SIGTERM) { return kill(signal); }

    int port() const { return port_; }
    int exitCode() const { return exitCode_; }
    std::string log() const {
        std::ifstream in(log_);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    int kill(int signal) {
        if (pid_ <= 0) return exitCode_;
        ::kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        relayProgramLog(log_, "redrun-server");
        return exitCode_;
    }

    std::filesystem::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
    int exitCode_ = -1;
};

}  // namespace redrun::testing

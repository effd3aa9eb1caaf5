#pragma once
// A throwaway PostgreSQL cluster from Debian's packaged programs (initdb, pg_ctl), in a folder
// of its own under the temporary folder, listening on a free loopback port and no socket file.
// PostgreSQL refuses to run as root, so a test run as root runs the cluster as a system user
// made for it (once per machine). The cluster is stopped and its folder removed when the object
// goes, whether the test passed or not.
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pqxx/pqxx>

namespace redrun::testing {

class PostgresCluster {
public:
    // The folder of the newest installed PostgreSQL's programs; empty when there is none.
    static std::filesystem::path programs() {
        std::error_code ec;
        std::vector<std::filesystem::path> found;
        for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            if (std::filesystem::exists(version.path() / "bin" / "initdb") &&
                std::filesystem::exists(version.path() / "bin" / "pg_ctl"))
                found.push_back(version.path() / "bin");
        }
        if (found.empty()) return {};
        return *std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::stoi(a.parent_path().filename().string()) <
                   std::stoi(b.parent_path().filename().string());
        });
    }

    static constexpr const char* kNotInstalled =
        "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb); "
        "scripts/install-deps.sh installs it";

    // Throws std::runtime_error, with the programs' output, when the cluster cannot start.
    PostgresCluster() : bin_(programs()) {
        if (bin_.empty()) throw std::runtime_error(kNotInstalled);
        std::string pattern = (std::filesystem::temp_directory_path() / "redrun-pg-XXXXXX");
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make the cluster folder");
        folder_ = pattern;
        watch();
        try {
            if (geteuid() == 0) {
                const passwd* user = clusterUser();
                if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0)
                    throw std::runtime_error("cannot give the cluster folder to its user");
            }
            run({(bin_ / "initdb").string(), "-D", data().string(), "-U", "postgres", "-A", "trust",
                 "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"});
            // Durability against a crash of the machine is not what these tests are about; a
            // clean stop or restart keeps every commit either way.
            std::ofstream(data() / "postgresql.conf", std::ios::app)
                << "listen_addresses = '127.0.0.1'\n"
                << "unix_socket_directories = ''\n"
                << "fsync = off\nfull_page_writes = off\nshared_buffers = 32MB\n";
            start();
        } catch (...) {
            stopQuietly();
            throw;
        }
    }

    ~PostgresCluster() {
        stopQuietly();
        if (watchdog_ > 0) {
            close(watched_);
            waitpid(watchdog_, nullptr, 0);
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    int port() const { return port_; }
    std::string uri(const std::string& database = "postgres") const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }

    // A new empty database of the cluster; its address.
    std::string createDatabase() {
        std::string name = "store_" + std::to_string(++databases_);
        pqxx::connection connection(uri());
        pqxx::nontransaction tx(connection);
        tx.exec("CREATE DATABASE " + tx.quote_name(name));
        return uri(name);
    }

    // Stops at once (clients see their connections close) and starts again on the same port.
    void restart() {
        run({(bin_ / "pg_ctl").string(), "-D", data().string(), "-l", serverLog().string(), "-w",
             "-t", "60", "-m", "fast", "restart"});
    }

    // The server's own log, for a failure message.
    std::string serverLogText() const {
        std::ifstream in(serverLog());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path data() const { return folder_ / "data"; }
    std::filesystem::path serverLog() const { return folder_ / "server.log"; }

    static const passwd* clusterUser() {
        static const char* kUser = "redrun-pg";
        if (const passwd* user = getpwnam(kUser)) return user;
        // Another test process may make it at the same moment; either way it exists after.
        runCommand({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                    "--shell", "/usr/sbin/nologin", kUser},
                   nullptr);
        if (const passwd* user = getpwnam(kUser)) return user;
        throw std::runtime_error("cannot make the system user redrun-pg for the cluster");
    }

    // Runs a program to its end, as the cluster's user when this process is root; its output
    // goes to `output` (when given). Returns the exit status.
    static int runCommand(const std::vector<std::string>& argv, std::string* output) {
        char logName[] = "/tmp/redrun-pg-run-XXXXXX";
        int log = mkstemp(logName);
        if (log < 0) throw std::runtime_error("cannot make a file for a program's output");
        unlink(logName);
        pid_t child = fork();
        if (child == 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, STDIN_FILENO);
            std::vector<char*> args;
            for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        int status = 0;
        while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (output) {
            lseek(log, 0, SEEK_SET);
            char buffer[4096];
            for (ssize_t n; (n = read(log, buffer, sizeof buffer)) > 0;)
                output->append(buffer, static_cast<std::size_t>(n));
        }
        close(log);
        if (child < 0) throw std::runtime_error("cannot start " + argv[0]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void run(std::vector<std::string> argv) const {
        if (geteuid() == 0) argv.insert(argv.begin(), {"runuser", "-u", "redrun-pg", "--"});
        std::string output;
        int status = runCommand(argv, &output);
        if (status != 0) {
            std::string command;
            for (const std::string& arg : argv) command += arg + " ";
            throw std::runtime_error(command + "ended with " + std::to_string(status) + ":\n" +
                                     output + serverLogText());
        }
    }

    static int freePort() {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        close(s);
        if (port == 0) throw std::runtime_error("no free loopback port");
        return port;
    }

    // A port found free may be taken before the server binds it (other test programs run at
    // once), so a few are tried.
    void start() {
        for (int attempt = 0;; ++attempt) {
            port_ = freePort();
            std::ofstream(data() / "postgresql.auto.conf", std::ios::app)
                << "port = " << port_ << "\n";
            try {
                run({(bin_ / "pg_ctl").string(), "-D", data().string(), "-l", serverLog().string(),
                     "-w", "-t", "60", "start"});
                started_ = true;
                return;
            } catch (const std::runtime_error&) {
                if (attempt == 4) throw;
            }
        }
    }

    // A test program that crashes or is killed runs no destructor, and the server would go on
    // without it. So a process of its own (in a session of its own, which a signal to the
    // test's process group does not reach) waits for this one's end of a pipe to close, as it
    // does however this process ends, and then stops the cluster and removes its folder.
    void watch() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        const std::string stop =
            (geteuid() == 0 ? std::string("runuser -u redrun-pg -- ") : std::string()) + "'" +
            (bin_ / "pg_ctl").string() + "' -D '" + data().string() + "' -m immediate stop";
        const std::string script =
            "read line; " + stop + " >/dev/null 2>&1; rm -rf '" + folder_.string() + "'";
        watchdog_ = fork();
        if (watchdog_ == 0) {
            setsid();
            dup2(ends[0], STDIN_FILENO);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[0]);
        watched_ = ends[1];
    }

    void stopQuietly() {
        if (started_) {
            std::string output;
            std::vector<std::string> argv = {
                (bin_ / "pg_ctl").string(), "-D", data().string(), "-w", "-m", "immediate", "stop"};
            if (geteuid() == 0) argv.insert(argv.begin(), {"runuser", "-u", "redrun-pg", "--"});
            runCommand(argv, &output);
            started_ = false;
        }
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    std::filesystem::path bin_;
    std::filesystem::path folder_;
    int port_ = 0;
    int databases_ = 0;
    bool started_ = false;
    pid_t watchdog_ = -1;
    int watched_ = -1;  // the pipe's end the watchdog waits on
};

}  // namespace redrun::testing

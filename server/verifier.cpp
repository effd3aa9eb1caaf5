/*
 * Worker threads claim queued runs from the store and settle each by replaying it in a child
 * process and comparing the outcome with the claimed summary. Control passes from work() to
 * check() to replay(), and ends in the store's verify() or refuse(), or in neither when the server
 * is stopping. Two flags steer the shutdown: stopping_ ends the claiming loops, abandon_ makes
 * replay() kill its child. One condition variable serves both the idle workers and the deadline
 * thread of stop().
 */
#include "server/verifier.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/run/recording.h"
#include "engine/core/log.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock time, because claim times are kept in the store and must mean the same to other
// processes; waits inside this process use the steady Clock.
std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blank lines are skipped, so "a\nb\n\n" gives "b"; text without a filled line gives an empty
// string.
std::string lastLine(const std::string& text) {
    std::istringstream in(text);
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line;
    return last;
}

// Needs a JSON object, which check() has made sure of for both summaries; absent fields show as 0
// or "?".
std::string describe(const nlohmann::json& s) {
    return engine::str("score ", s.value("score", 0), ", ", s.value("coins", 0), " coins, ",
                       s.value("ended", std::string("?")));
}

}  // namespace

Verifier::Verifier(Store& store, const Limits& limits, std::string program, std::string scenes)
    : store_(store), limits_(limits), program_(std::move(program)), scenes_(std::move(scenes)) {
    char host[256] = {};
    // One byte is held back from the zeroed buffer, so a cut-off host name still ends in a null.
    gethostname(host, sizeof host - 1);
    name_ = engine::str(host, ":", getpid());
}

Verifier::~Verifier() {
    stop();
}

void Verifier::start(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { work(i); });
}

void Verifier::wake() {
    wake_.notify_all();
}

void Verifier::stop() {
    // A second call, such as the destructor's after an explicit stop, finds no threads and
    // returns.
    if (threads_.empty()) return;
    stopping_ = true;
    wake_.notify_all();
    // Replays are short; a long one is left for the next start rather than hold the stop.
    const auto grace = Clock::now() + std::chrono::seconds(5);
    // Raises abandon_ once the grace time is over. If the workers finish sooner, the code after
    // the joins raises it instead and this wait ends early.
    std::thread deadline([this, grace] {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_until(lock, grace, [&] { return abandon_.load(); })) abandon_ = true;
    });
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    {
        // Set under the mutex so the change cannot fall between the deadline thread's test and its
        // sleep; it would then miss the notification and sit out the rest of the grace time.
        std::lock_guard lock(mutex_);
        abandon_ = true;
    }
    wake_.notify_all();
    deadline.join();
}

void Verifier::work(int index) {
    const std::string worker = engine::str(name_, "/", index);
    while (!stopping_) {
        std::optional<RunRecord> run;
        try {
            const std::int64_t now = unixNow();
            // With replaySeconds at 60, the claim runs until now + 90, so it outlasts the replay's
            // own time limit.
            run = store_.claimQueued(worker, now, now + claimSeconds());
        } catch (const StoreUnavailable& e) {
            engine::log::warning(engine::str("worker ", index, ": ", e.what()));
        } catch (const std::exception& e) {
            // Any other failure of the store ends this claim, not the server.
            engine::log::error(engine::str("worker ", index, ": ", e.what()));
        }
        // Reached on an empty queue and on a failed claim alike, so an unreachable store is
        // retried about once a second, not in a tight loop. The wait has no condition: a missed or
        // stray wake-up only shifts the next look.
        if (!run) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(1));
            continue;
        }
        try {
            check(*run);
        } catch (const StoreUnavailable& e) {
            // The claim runs out and another worker, or this one, takes the run again.
            engine::log::warning(engine::str("worker ", index, ": run ", run->id, ": ", e.what()));
        } catch (const std::exception& e) {
            // Not the database being away: the run would fail again, so it is refused.
            engine::log::error(engine::str("worker ", index, ": run ", run->id, ": ", e.what()));
            // The store may fail here too, and an exception leaving a thread's function would end
            // the whole process.
            try {
                store_.refuse(run->id, std::string("replay-failed: ") + e.what());
            } catch (const std::exception&) {
                // Left to its claim's end.
            }
        }
    }
}

// Cheap comparisons come first, so a run that cannot pass costs no child process.
void Verifier::check(const RunRecord& run) {
    auto refuse = [&](const std::string& reason, const std::string& why) {
        engine::log::info(engine::str("run ", run.id, " refused: ", reason, " (", why, ")"));
        store_.refuse(run.id, why.empty() ? reason : reason + ": " + why);
    };
    std::string error;
    const std::optional<game::Recording> recording = game::parseRecording(run.recording, error);
    if (!recording) return refuse("bad-recording", error);
    if (recording->version != game::programVersion())
        return refuse("other-version", "recorded by version " + recording->version +
                                           ", the server plays " + game::programVersion());
    if (recording->scenes != scenes_)
        return refuse("other-scenes", "recorded with scene files " +
                                          recording->scenes.substr(0, 12) +
                                          "..., the server's are " + scenes_.substr(0, 12) + "...");
    if (recording->frameCount() > limits_.frames)
        return refuse("too-long",
                      engine::str(recording->frameCount(), " frames, more than ", limits_.frames));
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object either.
    nlohmann::json claimed = nlohmann::json::parse(run.claimed, nullptr, false);
    if (!claimed.is_object()) return refuse("bad-recording", "the claimed summary is not JSON");

    bool abandoned = false;
    std::optional<std::string> line = replay(run, error, abandoned);
    // Nothing is written, so the run stays queued and can be claimed again when this claim ends.
    if (abandoned) return;
    if (!line) return refuse("replay-failed", error);
    const nlohmann::json replayed = nlohmann::json::parse(*line, nullptr, false);
    // Gives null for an absent field or a non-object, so the type checks below cover those cases
    // as well.
    auto field = [&](const char* name) {
        return replayed.is_object() ? replayed.value(name, nlohmann::json()) : nlohmann::json();
    };
    if (!field("score").is_number_integer() || !field("coins").is_number_integer() ||
        !field("ended").is_string() || !(field("board").is_string() || field("board").is_null()))
        return refuse("replay-failed", "the replay printed no summary");
    if (field("board").is_null())
        return refuse("no-board", "the run ends in a world without a board");
    // A field absent from the claim reads as null and cannot equal the replay's checked value. A
    // claimed score of 120 against a replayed 100 is refused; what gets stored below comes from
    // the replay alone.
    for (const char* name : {"score", "coins", "ended"})
        if (claimed.value(name, nlohmann::json()) != field(name))
            return refuse("summary-mismatch",
                          "claimed " + describe(claimed) + "; the replay: " + describe(replayed));
    const std::string board = replayed["board"].get<std::string>();
    store_.verify(run.id, board, replayed["score"].get<int>(), replayed["coins"].get<int>(),
                  replayed["ended"].get<std::string>());
    engine::log::info(
        engine::str("run ", run.id, " verified: ", describe(replayed), " on ", board));
}

std::optional<std::string> Verifier::replay(const RunRecord& run, std::string& why,
                                            bool& abandoned) {
    // mkdtemp writes the final name over the X's in place, so the string holds the real path
    // afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "redrun-verify-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        why = "no scratch folder for the replay";
        return std::nullopt;
    }
    // Removes the folder on every return path, after the output files have been read.
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } cleanup{folder};
    const std::filesystem::path file = cleanup.path / "run.json";
    const std::filesystem::path out = cleanup.path / "out.txt";
    const std::filesystem::path err = cleanup.path / "err.txt";
    {
        // The inner block closes the stream, which flushes the recording to disk before the child
        // opens it.
        std::ofstream f(file, std::ios::binary);
        f << run.recording;
        if (!f) {
            why = "cannot write the recording for its replay";
            return std::nullopt;
        }
    }
    // Close-on-exec keeps these descriptors out of children that other workers start at the same
    // moment; the dup2 copies made below do not carry the flag.
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string fileText = file.string();
    const char* argv[] = {program_.c_str(), "--verify", fileText.c_str(), nullptr};
    // The replay's own scratch folder goes inside this one, so that a child ended mid-replay
    // leaves nothing behind once this folder is removed.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) environment.emplace_back(*e);
    environment.push_back("TMPDIR=" + cleanup.path.string());
    std::vector<char*> envp;
    // The pointers lead into the strings of environment, so they are taken only once that vector
    // has stopped growing. All of this is built before the fork because the child must not
    // allocate.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = outFd < 0 || errFd < 0 ? -1 : fork();
    if (pid == 0) {
        // Only what is safe between fork and exec in a threaded program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after the prctl call; a changed parent
        // id shows it was gone already.
        if (getppid() != parent) _exit(127);
        sigset_t none;
        sigemptyset(&none);
        // A signal mask survives exec, so the replay would otherwise inherit whatever this thread
        // blocks.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(outFd, 1);
        dup2(errFd, 2);
        execve(argv[0], const_cast<char* const*>(argv), envp.data());
        // Reached only when execve fails; the parent then reports an exit with 127.
        _exit(127);
    }
    if (outFd >= 0) ::close(outFd);
    if (errFd >= 0) ::close(errFd);
    if (pid < 0) {
        why = "cannot start the replay";
        return std::nullopt;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(limits_.replaySeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (abandon_ || Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            // Collects the killed child so it does not remain as a zombie. Abandonment is tested
            // before the time limit, so a run that meets both stays queued.
            waitpid(pid, &status, 0);
            if (abandon_) {
                abandoned = true;
                return std::nullopt;
            }
            why = engine::str("the replay took more than ", limits_.replaySeconds, " s");
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string said = lastLine(readAll(err));
        why = WIFSIGNALED(status) ? engine::str("the replay was ended by signal ", WTERMSIG(status))
                                  : engine::str("the replay exited with ", WEXITSTATUS(status));
        if (!said.empty()) why += ": " + said;
        return std::nullopt;
    }
    // Earlier output is ignored. If nothing was printed, the empty string fails to parse in
    // check() and the run is refused.
    return lastLine(readAll(out));
}

}  // namespace server

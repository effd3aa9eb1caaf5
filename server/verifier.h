#pragma once
// The validation workers: threads that claim queued runs from the store and replay each in a
// child process of this program (--verify), so that only what the game itself scores is ranked.
// A claim lasts the replay's time bound and a little more; a worker killed mid-replay leaves
// its run to be claimed again once that has passed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/options.h"
#include "server/store/store.h"

namespace server {

class Verifier {
public:
    // `program` is this program's own file, run with --verify for each replay; `scenes` the
    // digest of the scene files the replays run on.
    Verifier(Store& store, const Limits& limits, std::string program, std::string scenes);
    ~Verifier();

    void start(int workers);
    // A run was queued: a waiting worker looks at once.
    void wake();
    // Claims no more; replays under way get a few seconds to end, then their children are
    // ended and their runs stay queued.
    void stop();

    // How long a claim holds, in seconds.
    std::int64_t claimSeconds() const { return limits_.replaySeconds + 30; }

private:
    void work(int index);
    void check(const RunRecord& run);
    // The replay's summary line, or none with the reason in `why`; `abandoned` when the
    // server is stopping and the run should stay queued.
    std::optional<std::string> replay(const RunRecord& run, std::string& why, bool& abandoned);

    Store& store_;
    Limits limits_;
    std::string program_;
    std::string scenes_;
    std::string name_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> abandon_{false};
};

}  // namespace server

// redrun-server: the leaderboard server. Players register a public key and submit recorded
// runs; workers replay each run with the game's own engine, and only what the replays score is
// ranked.
#include <httplib.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/core/log.h"
#include "game/run/recording.h"
#include "server/api.h"
#include "server/options.h"
#include "server/store/open_store.h"
#include "server/verifier.h"
#include "server/verify_child.h"

namespace {

std::string ownProgram(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : self.string();
}

int serve(const server::ServerOptions& options, const std::string& program) {
    std::string error;
    const std::optional<std::string> scenes = game::sceneDigest(error);
    if (!scenes) {
        std::cerr << "redrun-server: " << error << '\n';
        return 1;
    }
    bool unsupported = false;
    std::unique_ptr<server::Store> store = server::openStore(options, error, unsupported);
    if (!store) {
        std::cerr << "redrun-server: " << error << '\n';
        return unsupported ? 2 : 1;
    }

    // SIGTERM and SIGINT reach one thread, which stops the server; every other thread, the
    // HTTP pool's and the workers', is made with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client gone mid-answer is no reason to end.
    signal(SIGPIPE, SIG_IGN);

    server::Verifier verifier(*store, options.limits, program, *scenes);
    httplib::Server http;
    // Answers are small and come in one write each: waiting to fill a packet only adds the
    // peer's delayed acknowledgement (40 ms) to every request of a kept-alive connection.
    http.set_tcp_nodelay(true);
    server::serveApi(http, *store, options.limits, [&] { verifier.wake(); });
    server::allowOrigins(http, options.allowOrigins);
    const int port = options.port == 0
                         ? http.bind_to_any_port(options.listen)
                         : (http.bind_to_port(options.listen, options.port) ? options.port : -1);
    if (port < 0) {
        std::cerr << "redrun-server: cannot listen on " << options.listen << ":" << options.port
                  << '\n';
        return 1;
    }
    engine::log::info(engine::str("listening on ", options.listen, ":", port));
    verifier.start(options.workers);

    std::thread stopper([&] {
        int got = 0;
        sigwait(&stopSignals, &got);
        engine::log::info(engine::str("stopping (", got == SIGTERM ? "SIGTERM" : "SIGINT",
                                      "): runs not yet replayed stay queued"));
        http.stop();
    });
    const bool served = http.listen_after_bind();
    if (!served) {
        // Not stopped by a signal: wake the stopper so that it ends too.
        kill(getpid(), SIGTERM);
    }
    stopper.join();
    verifier.stop();
    engine::log::info("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = server::parseServerOptions(args, error);
    if (!options) {
        std::cerr << "redrun-server: " << error << "\n\n" << server::serverUsage();
        return 2;
    }
    if (options->help) {
        std::cout << server::serverUsage();
        return 0;
    }
    if (!options->verify.empty()) return server::runVerify(options->verify);
    if (sodium_init() < 0) {
        std::cerr << "redrun-server: libsodium cannot start\n";
        return 1;
    }
    engine::log::setEchoLevel(engine::LogLevel::Info);
    return serve(*options, ownProgram(argv[0]));
}

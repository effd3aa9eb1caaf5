#pragma once
// An HTTP server of the test's own on loopback (cpp-httplib on a thread), on a port it picked or
// was given; tests set its handlers before start(). stop() and start() again on the same port
// stand for a server that goes away and comes back.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace redrun::testing {

class LoopbackServer {
public:
    httplib::Server http;

    ~LoopbackServer() { stop(); }
    // Listens on `port` (0: any free one) and returns the port; 0 when it cannot.
    int start(int port = 0) {
        // One request a connection: stopping never waits out a kept-alive connection.
        http.set_keep_alive_max_count(1);
        port_ = port == 0 ? http.bind_to_any_port("127.0.0.1") : port;
        if (port != 0 && !http.bind_to_port("127.0.0.1", port)) return 0;
        thread_ = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void stop() {
        if (!thread_.joinable()) return;
        http.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace redrun::testing

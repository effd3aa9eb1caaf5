#pragma once
// Requests to an HTTP server, answered on the main thread. On the desktop the requests go out on
// one worker thread of the client's own (libcurl); in the browser through the page's fetch. An
// answer, or the failure that stands for one, is posted to the engine's main-thread queue and so
// reaches its callback at the start of a later frame, never inside the call that asked: nothing
// on the main thread ever waits on the network, and no promise is made for an answer, so a
// server that answers late or never changes no frame.
//
// Every request has a timeout; one the server has not answered by then fails with status 0.
// Requests still under way when the client goes are dropped, and their callbacks never run.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class MainThreadQueue;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds timeout{15000};
};

struct HttpResponse {
    int status = 0;  // 0: no answer (refused, unreachable, timed out)
    std::string body;
    std::string error;     // why there was no answer
    long retryAfter = -1;  // seconds the server asked to wait, -1 when it did not say

    bool answered() const { return status != 0; }
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Thread of the caller: the main one. `done` may be empty.
    virtual void send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
    // Requests sent and not yet answered on the main thread.
    virtual int pending() const = 0;
};

// The platform's client, handing its answers to `queue`.
std::unique_ptr<HttpClient> makeHttpClient(std::shared_ptr<MainThreadQueue> queue);

}  // namespace engine

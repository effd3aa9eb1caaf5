/*
 * Sends HTTP requests without blocking the caller and brings each answer back as a task on a
 * main-thread queue. In a browser build the page's fetch does the work; elsewhere one worker
 * thread drives libcurl, taking requests from a locked list that send fills. Both keep a request's
 * data in a heap-allocated call until the transfer ends, then pass its callback and response to
 * deliver. A counter and a closed flag are shared with the queued tasks and outlive the client.
 */
#include "engine/net/http.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/scene/main_thread_queue.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>
#else
#include <curl/curl.h>

#include <deque>
#include <thread>
#endif

namespace engine {
namespace {

// What counts the requests of one client not yet answered on the main thread; shared with the
// calls in flight, so an answer after the client has gone touches nothing of it.
struct Shared {
    // Raised in send and lowered only when the queued task runs, so an answer still waiting in the
    // queue counts as pending.
    std::atomic<int> pending{0};
    std::atomic<bool> closed{false};
};

// On the desktop this runs on the worker thread, so it only queues a task. The closed flag is
// tested when the task runs, not when it is posted: a client destroyed in between still silences
// the callback. The count goes down even when done is empty.
void deliver(const std::shared_ptr<MainThreadQueue>& queue, const std::shared_ptr<Shared>& shared,
             std::function<void(HttpResponse)> done, HttpResponse response) {
    queue->post([shared, done = std::move(done), response = std::move(response)]() mutable {
        --shared->pending;
        if (!shared->closed && done) done(std::move(response));
    });
}

#ifdef __EMSCRIPTEN__

// The page's fetch: the browser sends and calls back on the main thread, between frames; the
// answer is posted so that it lands at the start of a frame as on the desktop.
class WebHttpClient : public HttpClient {
public:
    explicit WebHttpClient(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {}
    ~WebHttpClient() override { shared_->closed = true; }

    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        // The call holds its own references to the queue and the counter and owns the data the
        // fetch points at, so the fetch may end after the client is gone. finished deletes it.
        auto* call = new Call{queue_, shared_, std::move(done), std::move(request), {}};
        ++shared_->pending;
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // attr_init has zeroed the attributes, so copying one byte less than the array holds keeps
        // even a method cut short terminated.
        std::strncpy(attr.requestMethod, call->request.method.c_str(),
                     sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(call->request.timeout.count());
        // By reference, since the pointers must lead into strings the call owns. The array runs
        // name, value, name, value and ends with a null pointer.
        for (auto& [name, value] : call->request.headers) {
            call->headerPointers.push_back(name.c_str());
            call->headerPointers.push_back(value.c_str());
        }
        call->headerPointers.push_back(nullptr);
        attr.requestHeaders = call->headerPointers.data();
        if (!call->request.body.empty()) {
            attr.requestData = call->request.body.data();
            attr.requestDataSize = call->request.body.size();
        }
        attr.userData = call;
        attr.onsuccess = &WebHttpClient::finished;
        attr.onerror = &WebHttpClient::finished;
        emscripten_fetch(&attr, call->request.url.c_str());
    }
    int pending() const override { return shared_->pending; }

private:
    struct Call {
        std::shared_ptr<MainThreadQueue> queue;
        std::shared_ptr<Shared> shared;
        std::function<void(HttpResponse)> done;
        HttpRequest request;
        std::vector<const char*> headerPointers;
    };

    // Serves success and failure alike and tells them apart by status: a 404 is an answer with its
    // body, a 0 gets the error text. Everything needed is copied out before the fetch is closed,
    // which frees it.
    static void finished(emscripten_fetch_t* fetch) {
        auto* call = static_cast<Call*>(fetch->userData);
        HttpResponse response;
        // A refused connection or a timeout reads as status 0 in the page too.
        response.status = fetch->status;
        if (fetch->data && fetch->numBytes > 0)
            response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        if (!response.answered()) response.error = fetch->statusText;
        if (response.status == 429) {
            std::size_t size = emscripten_fetch_get_response_headers_length(fetch);
            std::string headers(size + 1, '\0');
            emscripten_fetch_get_response_headers(fetch, headers.data(), size + 1);
            // The label is 12 characters long, so reading starts just after the colon:
            // "retry-after: 30" gives 30.
            if (auto at = headers.find("retry-after:"); at != std::string::npos)
                response.retryAfter = std::strtol(headers.c_str() + at + 12, nullptr, 10);
        }
        emscripten_fetch_close(fetch);
        deliver(call->queue, call->shared, std::move(call->done), std::move(response));
        delete call;
    }

    std::shared_ptr<MainThreadQueue> queue_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

#else

// libcurl's multi interface on one thread: every request in flight at once, each with its own
// timeout, and the thread woken at once for a new request or for closing.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {
        // libcurl's global setup runs once per process, however many clients are made. The thread
        // starts last, when all it uses is ready.
        static std::once_flag global;
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        worker_ = std::thread([this] { work(); });
    }
    // The order matters: closed silences answers already queued, stopping_ and the wakeup end the
    // worker's loop, and the join ensures that nothing uses multi_ when it is cleaned up.
    ~CurlHttpClient() override {
        shared_->closed = true;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        worker_.join();
        curl_multi_cleanup(multi_);
    }

    void send(HttpRequest request, std::function<void(HttpResponse)> done) override {
        ++shared_->pending;
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::make_unique<Call>(std::move(request), std::move(done)));
        }
        // If the worker is not polling at this moment, its next poll returns at once, so the new
        // call never waits out the poll's timeout.
        curl_multi_wakeup(multi_);
    }
    int pending() const override { return shared_->pending; }

private:
    struct Call {
        Call(HttpRequest r, std::function<void(HttpResponse)> d)
            : request(std::move(r)), done(std::move(d)) {}
        // The handle goes before the header list it refers to. Both are null for a call that was
        // never started. A started handle must have left multi_ by now.
        ~Call() {
            if (easy) curl_easy_cleanup(easy);
            if (headers) curl_slist_free_all(headers);
        }
        HttpRequest request;
        std::function<void(HttpResponse)> done;
        HttpResponse response;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        char error[CURL_ERROR_SIZE] = {};
    };

    // The body may come in pieces, so each is appended. Returning a count other than the one
    // received would abort the transfer.
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* call) {
        static_cast<Call*>(call)->response.body.append(data, size * count);
        return size * count;
    }
    // Called for each header line. Header names ignore case, so a lowercased copy is compared.
    static std::size_t header(char* data, std::size_t size, std::size_t count, void* call) {
        std::string line(data, size * count);
        for (char& c : line) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (line.rfind("retry-after:", 0) == 0)
            static_cast<Call*>(call)->response.retryAfter =
                std::strtol(line.c_str() + 12, nullptr, 10);
        return size * count;
    }

    // Worker thread only. libcurl keeps plain pointers to the body, the error buffer and the call;
    // they stay valid while running_ grows because each call has its own heap allocation.
    void start(std::unique_ptr<Call> call) {
        CURL* easy = curl_easy_init();
        call->easy = easy;
        const HttpRequest& r = call->request;
        curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.method != "GET") {
            // The body is not copied by libcurl, and the explicit size lets it contain zero bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        }
        for (auto& [name, value] : r.headers)
            call->headers = curl_slist_append(call->headers, (name + ": " + value).c_str());
        // No "Expect: 100-continue" round trip before a large body.
        call->headers = curl_slist_append(call->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, call->headers);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(r.timeout.count()));
        // Connecting gets at most 10 seconds of the whole: the default 15000 ms gives 10000, while
        // 3000 stays 3000.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         long(std::min<long long>(r.timeout.count(), 10000)));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttpClient::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, call.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlHttpClient::header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, call.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, call->error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, call.get());
        call->response.body.clear();
        curl_multi_add_handle(multi_, easy);
        running_.push_back(std::move(call));
    }

    // The handle leaves multi_ first, since the call's destructor cleans it up on return. An HTTP
    // error such as 500 still arrives as CURLE_OK, with its status and body.
    void finish(CURL* easy, CURLcode result) {
        curl_multi_remove_handle(multi_, easy);
        auto it = std::find_if(running_.begin(), running_.end(),
                               [&](const std::unique_ptr<Call>& c) { return c->easy == easy; });
        if (it == running_.end()) return;
        std::unique_ptr<Call> call = std::move(*it);
        running_.erase(it);
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            call->response.status = int(status);
        } else {
            // A transfer cut off midway may have left part of a body, which must not pass for an
            // answer.
            call->response.status = 0;
            call->response.body.clear();
            call->response.error = call->error[0] ? call->error : curl_easy_strerror(result);
        }
        deliver(queue_, shared_, std::move(call->done), std::move(call->response));
    }

    void work() {
        for (;;) {
            // Calls are swapped out under the lock and started after it is released, so send is
            // held up only for the swap.
            std::deque<std::unique_ptr<Call> > starting;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                starting.swap(waiting_);
            }
            for (auto& call : starting) start(std::move(call));
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int left = 0;
            // The result is passed by value because removing the handle invalidates the message.
            while (CURLMsg* m = curl_multi_info_read(multi_, &left))
                if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Requests still in flight are dropped here without a callback.
        for (auto& call : running_) curl_multi_remove_handle(multi_, call->easy);
        running_.clear();
    }

    std::shared_ptr<MainThreadQueue> queue_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    // While the worker runs, other threads may only call curl_multi_wakeup on it.
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    // Guarded by mutex_, as is stopping_.
    std::deque<std::unique_ptr<Call> > waiting_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Call> > running_;  // the worker's own
    std::thread worker_;
};

#endif

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient(std::shared_ptr<MainThreadQueue> queue) {
#ifdef __EMSCRIPTEN__
    return std::make_unique<WebHttpClient>(std::move(queue));
#else
    return std::make_unique<CurlHttpClient>(std::move(queue));
#endif
}

}  // namespace engine

/*
 * Serves the game's HTTP interface: players register, submit recorded runs, save progress, and
 * read boards, runs and recordings. serveApi() passes each routed request through a guard to one
 * shared Api object, which checks it and turns the store's answers into JSON. Requests that change
 * a player's data go through signer() first, which checks the signature, the time and the nonce;
 * player() also requires a registered key. A newly submitted run is stored and announced through
 * queued_, and its status is read back later by its number. allowOrigins() separately adds the
 * headers that browsers need.
 */
#include "server/api.h"

#include <httplib.h>
#include <algorithm>

#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.h"
#include "game/run/recording.h"
#include "server/signing.h"

namespace server {
namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kTimeWindow = 300;  // seconds either side of the server's clock
constexpr int kMaxTop = 100;
constexpr int kMaxAround = 25;
// Achievements and events count together against this: 300 and 212 are accepted, 300 and 213 are
// refused.
constexpr std::size_t kMaxProgressEntries = 512;
constexpr std::size_t kMaxIdLength = 64;

// When the request this thread serves began (each request is served by one thread).
thread_local Clock::time_point requestStart;

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// `code` is a fixed word that a client can branch on and `reason` a sentence for people, so
// changing a code changes the interface.
void refuse(httplib::Response& res, int status, const std::string& code,
            const std::string& reason) {
    answer(res, status, {{"error", code}, {"reason", reason}});
}

const char* statusName(RunStatus s) {
    switch (s) {
        case RunStatus::Verified:
            return "verified";
        case RunStatus::Refused:
            return "refused";
        case RunStatus::Queued:
            break;
    }
    return "queued";
}

json entryJson(const BoardEntry& e) {
    return {{"rank", e.rank},
            {"player", e.player},
            {"name", e.name},
            {"score", e.score},
            {"run", e.run}};
}

// A missing value is sent as null rather than left out, so an answer has the same fields whatever
// the run's status.
template <class T>
json orNull(const std::optional<T>& v) {
    return v ? json(*v) : json();
}

// Accepts text only when the whole of it is a number from `least` to `most`. stoll stops at the
// first character that does not fit, hence the length test: "12x" uses 2 of 3 characters and
// fails. Empty text and numbers too large for long long throw, which becomes false. `out` is
// written only on success, so a caller's preset value survives a failure.
bool parseInt(const std::string& text, std::int64_t least, std::int64_t most, std::int64_t& out) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size() || v < least || v > most) return false;
        out = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A run is known by what it started from: its seed (fresh for every run the game plays), its
// world, the progress it read, the scenes and the version. Another recording from the same
// start is the same run, whatever its touches: a copy of another player's run with a touch
// moved is still that player's run.
std::string startDigest(const game::Recording& r) {
    // nlohmann's default object keeps its keys sorted, so equal starts give equal text and an
    // equal digest. Adding, renaming or dropping a field here changes the digests, and a run
    // stored under the old form would no longer be recognised when it is sent again.
    const json start = {{"version", r.version},
                        {"scenes", r.scenes},
                        {"progress", r.progress},
                        {"seed", r.seed},
                        {"scene", r.scene}};
    return sha256Hex(start.dump());
}

// Achievement and event ids are the catalogue's: short, printable ASCII.
bool isId(const std::string& id) {
    // Spaces and control characters fail the first comparison. Bytes outside ASCII fail as well,
    // whether char is signed (they are negative) or unsigned (they are above '~').
    return !id.empty() && id.size() <= kMaxIdLength &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c <= '~'; });
}

// One object serves requests on several threads, so the state it changes itself, registrations_,
// is guarded by mutex_. The store is held by reference and has to outlive the server's handlers.
class Api {
public:
    Api(Store& store, const Limits& limits, std::function<void()> queued)
        : store_(store), limits_(limits), queued_(std::move(queued)) {}

    // The key that signed the request, or none with the refusal answered.
    std::optional<std::string> signer(const httplib::Request& req, httplib::Response& res) {
        const std::string key = req.get_header_value("X-Redrun-Player");
        const std::string time = req.get_header_value("X-Redrun-Time");
        const std::string nonce = req.get_header_value("X-Redrun-Nonce");
        const std::string signature = req.get_header_value("X-Redrun-Signature");
        std::int64_t at = 0;
        // The shape tests come first, so signatureHolds() gets hex of the expected lengths and a
        // time that parsed. Method, path, time, nonce and body are all part of the signed text, so
        // a change to one of them no longer fits the signature.
        if (!isHex(key, 64) || !isHex(nonce, 32) || !isHex(signature, 128) ||
            !parseInt(time, 0, std::int64_t(1) << 40, at) ||
            !signatureHolds(key, signature,
                            signedText(req.method, req.path, time, nonce, req.body))) {
            refuse(res, 401, "bad-signature", "The request is not signed by the key it names.");
            return std::nullopt;
        }
        const std::int64_t now = nowSeconds();
        // Both ends are included: with the server at 1000, times from 700 to 1300 pass and 699 is
        // stale.
        if (at < now - kTimeWindow || at > now + kTimeWindow) {
            refuse(res, 401, "stale", "The request's time is more than 300 s from the server's.");
            return std::nullopt;
        }
        // A nonce matters while its time is in the window: up to twice the window after it
        // was first seen.
        if (!store_.useNonce(key, nonce, now, now - 2 * kTimeWindow)) {
            // The nonce is tested last, so a request with a bad signature or a stale time does not
            // use one up. It stays used when a later step refuses the request, so a client that
            // tries again has to sign with a new nonce. A request seen at 1000 and dated 1300
            // stays in the window until 1600, which is why the cutoff lies 600 s back.
            refuse(res, 409, "replayed", "This request was sent before.");
            return std::nullopt;
        }
        return key;
    }

    // The registered signer, or none with the refusal answered.
    std::optional<std::string> player(const httplib::Request& req, httplib::Response& res) {
        auto key = signer(req, res);
        // When the key is missing, signer() has already written its refusal, and this one must not
        // replace it.
        if (key && !store_.player(*key)) {
            refuse(res, 404, "unknown-player", "This key has not registered.");
            return std::nullopt;
        }
        return key;
    }

    void registerPlayer(const httplib::Request& req, httplib::Response& res) {
        const auto key = signer(req, res);
        if (!key) return;
        // Counted before the name is read, so a refused name, or a registered key sending a new
        // name, also uses up one of the address's registrations.
        if (!countRegistration(req.remote_addr)) {
            res.set_header("Retry-After", "3600");
            refuse(res, 429, "rate-limited", "Too many registrations from this address.");
            return;
        }
        // With exceptions turned off, parse() returns a discarded value for malformed JSON. That
        // is not an object, so the name stays null and the request ends in the 400 below.
        // submitRun() and postProgress() rely on the same behaviour.
        const json body = json::parse(req.body, nullptr, false);
        const json name = body.is_object() ? body.value("name", json()) : json();
        const std::optional<std::string> shown =
            name.is_string() ? displayName(name.get<std::string>()) : std::nullopt;
        if (!shown) {
            refuse(res, 400, "bad-name",
                   "A name is 1 to 24 printable characters, without control, direction or "
                   "zero-width marks.");
            return;
        }
        const bool added = store_.putPlayer({*key, *shown});
        answer(res, added ? 201 : 200, {{"player", *key}, {"name", *shown}});
    }

    void submitRun(const httplib::Request& req, httplib::Response& res) {
        const auto key = player(req, res);
        if (!key) return;
        const std::int64_t now = nowSeconds();
        // Used twice: for the hourly limit here and, after addRun(), to tell a new run from one
        // sent again. With a limit of 20, the 20th run finds 19 and passes, and the 21st finds 20
        // and is refused.
        const std::int64_t before = store_.submissionsSince(*key, now - 3600);
        if (before >= limits_.submissionsPerHour) {
            res.set_header("Retry-After", "60");
            refuse(res, 429, "rate-limited",
                   engine::str("A player submits at most ", limits_.submissionsPerHour,
                               " runs an hour."));
            return;
        }
        const json body = json::parse(req.body, nullptr, false);
        const json recording = body.is_object() ? body.value("recording", json()) : json();
        const json summary = body.is_object() ? body.value("summary", json()) : json();
        static const std::set<std::string> kEnds = {"died", "caged", "boss", "running"};
        // The null default makes a missing field fail its type test instead of throwing, and 12.5
        // or "12" fails as a score. The order matters: `ended` must be known to be a string before
        // get() reads it.
        if (!summary.is_object() || !summary.value("score", json()).is_number_integer() ||
            !summary.value("coins", json()).is_number_integer() ||
            !summary.value("ended", json()).is_string() ||
            !kEnds.count(summary["ended"].get<std::string>())) {
            refuse(res, 400, "bad-request",
                   "A submission needs a summary of its score, coins and how it ended.");
            return;
        }
        std::string error;
        // parseRecording() takes text, so the object is written out again for it. Without an
        // object it is not called and `error` stays empty, which gives the answer "No recording."
        const std::optional<game::Recording> parsed =
            recording.is_object() ? game::parseRecording(recording.dump(), error) : std::nullopt;
        if (!parsed) {
            refuse(res, 400, "bad-recording", error.empty() ? "No recording." : error);
            return;
        }
        // Kept as the program writes it: a copy reformatted, or with a field added that nothing
        // reads, is the same recording.
        const std::string text = game::recordingText(*parsed);
        const json claimed = {
            {"score", summary["score"]}, {"coins", summary["coins"]}, {"ended", summary["ended"]}};
        // The record that comes back may be an earlier one with the same start digest, even
        // another player's, so its owner is checked before its number or status is told.
        const RunRecord run = store_.addRun(*key, startDigest(*parsed), text, claimed.dump(), now);
        if (run.player != *key) {
            refuse(res, 409, "duplicate", "Another player submitted this recording.");
            return;
        }
        // A run stored just now raises the player's count above `before`, so it is announced and
        // answered with 202. One sent again leaves the count as it was, is not announced a second
        // time, and gets 200 with its present status.
        const bool added = store_.submissionsSince(*key, now - 3600) > before;
        if (added) queued_();
        answer(res, added ? 202 : 200, {{"run", run.id}, {"status", statusName(run.status)}});
    }

    void getRun(const httplib::Request& req, httplib::Response& res) {
        std::int64_t id = 0;
        if (!parseInt(req.matches[1], 1, INT64_MAX, id))
            return refuse(res, 404, "not-found", "No such run.");
        const auto run = store_.run(id);
        if (!run) return refuse(res, 404, "not-found", "No such run.");
        json rank;
        // The rank belongs to the player's entry on the board, so it is given only when that entry
        // is this very run. A verified run whose player has another run on the board has a null
        // rank.
        if (run->status == RunStatus::Verified && run->board)
            if (auto e = store_.entry(*run->board, run->player); e && e->run == run->id)
                rank = e->rank;
        // A refusal is kept as its code and what the worker saw ("code: detail").
        json reason, detail;
        if (run->reason) {
            // "late: frame 12" becomes the reason "late" and the detail "frame 12". Without a ": "
            // the find gives npos, substr keeps the whole text as the reason, and the detail stays
            // null.
            const auto colon = run->reason->find(": ");
            reason = run->reason->substr(0, colon);
            if (colon != std::string::npos) detail = run->reason->substr(colon + 2);
        }
        answer(res, 200,
               {{"run", run->id},
                {"player", run->player},
                {"board", orNull(run->board)},
                {"status", statusName(run->status)},
                {"reason", reason},
                {"detail", detail},
                {"score", orNull(run->score)},
                {"coins", orNull(run->coins)},
                {"ended", orNull(run->ended)},
                {"rank", rank}});
    }

    void getRecording(const httplib::Request& req, httplib::Response& res) {
        std::int64_t id = 0;
        std::optional<RunRecord> run;
        // A malformed number leaves `run` empty, so it gets the same 404 as an unknown run or one
        // not verified. The recording of a queued or refused run is therefore not given out.
        if (parseInt(req.matches[1], 1, INT64_MAX, id)) run = store_.run(id);
        if (!run || run->status != RunStatus::Verified)
            return refuse(res, 404, "not-found", "No verified run of that number.");
        res.status = 200;
        res.set_content(run->recording, "application/json");
    }

    void getBoard(const httplib::Request& req, httplib::Response& res) {
        const std::string board = req.matches[1];
        // These defaults stand when a parameter is absent. A value out of range is refused, not
        // clipped: top=101 gives 400, while top=0 is allowed.
        std::int64_t top = 10, around = 5;
        if ((req.has_param("top") && !parseInt(req.get_param_value("top"), 0, kMaxTop, top)) ||
            (req.has_param("around") &&
             !parseInt(req.get_param_value("around"), 0, kMaxAround, around)))
            return refuse(res, 400, "bad-request", "top is 0 to 100, around 0 to 25.");
        json out = {{"board", board}, {"players", store_.rankedPlayers(board)}};
        json entries = json::array();
        for (const BoardEntry& e : store_.top(board, int(top))) entries.push_back(entryJson(e));
        out["top"] = entries;
        out["player"] = json();
        json near = json::array();
        if (req.has_param("player")) {
            // A player without an entry on this board is no error: "player" stays null and
            // "around" stays empty.
            if (auto e = store_.entry(board, req.get_param_value("player"))) {
                out["player"] = entryJson(*e);
                // The range is not clipped here: rank 2 with around 5 asks the store for ranks -3
                // to 7.
                for (const BoardEntry& n : store_.ranks(board, e->rank - around, e->rank + around))
                    near.push_back(entryJson(n));
            }
        }
        out["around"] = near;
        answer(res, 200, out);
    }

    void getPlayer(const httplib::Request& req, httplib::Response& res) {
        const std::string key = req.matches[1];
        // Text that cannot be a key is answered with 404 without asking the store.
        const auto p = isHex(key, 64) ? store_.player(key) : std::nullopt;
        if (!p) return refuse(res, 404, "unknown-player", "No player has this key.");
        json bests = json::array();
        for (const BoardEntry& e : store_.bests(key))
            bests.push_back(
                {{"board", e.board}, {"score", e.score}, {"rank", e.rank}, {"run", e.run}});
        json out = {{"player", p->key}, {"name", p->name}, {"bests", bests}};
        addProgress(out, store_.progress(key));
        answer(res, 200, out);
    }

    void postProgress(const httplib::Request& req, httplib::Response& res) {
        const auto key = player(req, res);
        if (!key) return;
        const json body = json::parse(req.body, nullptr, false);
        Progress given;
        // All or nothing: once `ok` turns false it stays false, and the store is reached only
        // after both loops, so one bad entry keeps the good ones from being saved too. A missing
        // list or map counts as empty.
        bool ok = body.is_object();
        const json achievements = ok ? body.value("achievements", json::array()) : json();
        const json events = ok ? body.value("events", json::object()) : json();
        ok = ok && achievements.is_array() && events.is_object() &&
             achievements.size() + events.size() <= kMaxProgressEntries;
        for (const json& a : ok ? achievements : json::array()) {
            // The type test has to stand before get(), which throws on a value of another type;
            // the count in the next loop is guarded the same way.
            ok = ok && a.is_string() && isId(a.get<std::string>());
            if (ok) given.achievements.push_back(a.get<std::string>());
        }
        if (ok)
            for (const auto& [id, count] : events.items()) {
                ok = ok && isId(id) && count.is_number_integer() && count.get<std::int64_t>() >= 0;
                if (ok) given.events[id] = count.get<std::int64_t>();
            }
        if (!ok)
            return refuse(res, 400, "bad-request",
                          "Progress is a list of achievement ids and a count per event id.");
        json out = json::object();
        addProgress(out, store_.addProgress(*key, given));
        answer(res, 200, out);
    }

    void health(httplib::Response& res) {
        if (store_.healthy())
            answer(res, 200, {{"status", "ok"}});
        else
            answer(res, 503, {{"status", "unavailable"}});
    }

private:
    static void addProgress(json& out, const Progress& p) {
        out["achievements"] = p.achievements;
        json events = json::object();
        for (const auto& [id, n] : p.events) events[id] = n;
        out["events"] = events;
    }

    // A sliding hour for each address, kept in memory, so a restart forgets it. A refused attempt
    // is not added and does not lengthen the wait. With a limit of 2 and registrations at seconds
    // 0 and 1000, one at 2000 is refused; at 3600 the first drops out and another passes.
    bool countRegistration(const std::string& address) {
        std::lock_guard lock(mutex_);
        const std::int64_t now = nowSeconds();
        auto& times = registrations_[address];
        std::erase_if(times, [&](std::int64_t t) { return t <= now - 3600; });
        if (int(times.size()) >= limits_.registrationsPerHour) return false;
        times.push_back(now);
        return true;
    }

    Store& store_;
    Limits limits_;
    std::function<void()> queued_;
    std::mutex mutex_;
    std::map<std::string, std::vector<std::int64_t>> registrations_;
};

}  // namespace

void serveApi(httplib::Server& http, Store& store, const Limits& limits,
              std::function<void()> queued) {
    // Each handler below holds a copy of this pointer, so the object lives as long as the server
    // keeps its routes.
    auto api = std::make_shared<Api>(store, limits, std::move(queued));
    // Every handler answers 503 when the store cannot be reached, and the client tries later.
    auto guarded = [](auto handler) {
        return [handler](const httplib::Request& req, httplib::Response& res) {
            try {
                handler(req, res);
            } catch (const StoreUnavailable& e) {
                engine::log::warning(std::string("store unavailable: ") + e.what());
                res.set_header("Retry-After", "5");
                refuse(res, 503, "unavailable", "The server's store cannot be reached now.");
            }
        };
    };
    http.set_payload_max_length(limits.bodyBytes);
    const std::size_t most = limits.bodyBytes;
    http.set_pre_routing_handler([most](const httplib::Request& req, httplib::Response& res) {
        // A thread serves many requests in turn, so the start is set anew for each; the logger
        // measures from it.
        requestStart = Clock::now();
        // Refused on its length alone, before a byte of it is read.
        if (req.has_header("Content-Length")) {
            std::int64_t length = 0;
            // A length that is not a number is refused like one that is too long. The lower bound
            // of 0 keeps a negative value from turning into a huge one in the cast.
            if (!parseInt(req.get_header_value("Content-Length"), 0, INT64_MAX, length) ||
                std::uint64_t(length) > most) {
                refuse(res, 413, "too-large",
                       engine::str("A request body is at most ", most, " bytes."));
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A refusal written by this code already has its body and is kept. An error raised by
            // the library has only a status, and gets the same JSON form here.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            if (res.status == 413)
                refuse(res, 413, "too-large", "The request body is over the limit.");
            else if (res.status == 404)
                refuse(res, 404, "not-found", "No such address.");
            else
                refuse(res, res.status, "bad-request", "The server cannot read this request.");
            return httplib::Server::HandlerResponse::Handled;
        }));
    // One line a request; the player is named by the public key that is their id, and
    // nothing else a request carries (signature, body) is logged.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const std::string key = req.get_header_value("X-Redrun-Player");
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - requestStart)
                .count();
        // The time is cut to a tenth of a millisecond: 12345 us is written as 12.3. The key is
        // printed only when it is 64 hex digits, so other header text shows as "-".
        engine::log::info(engine::str(req.method, " ", req.path, " ", res.status, " ", us / 1000,
                                      ".", us / 100 % 10,
                                      " ms player=", isHex(key, 64) ? key : "-"));
    });

    http.Get("/health", guarded([api](const auto&, auto& res) { api->health(res); }));
    http.Post("/v1/players",
              guarded([api](const auto& req, auto& res) { api->registerPlayer(req, res); }));
    http.Post("/v1/runs", guarded([api](const auto& req, auto& res) { api->submitRun(req, res); }));
    // The group takes one path segment and the pattern must match the whole path, so
    // "/v1/runs/7/recording" does not land here but at the next route.
    http.Get(R"(/v1/runs/([^/]+))",
             guarded([api](const auto& req, auto& res) { api->getRun(req, res); }));
    http.Get(R"(/v1/runs/([^/]+)/recording)",
             guarded([api](const auto& req, auto& res) { api->getRecording(req, res); }));
    http.Get(R"(/v1/boards/([^/]+))",
             guarded([api](const auto& req, auto& res) { api->getBoard(req, res); }));
    // "me" is a fixed word: the player is whoever signed the request, so nobody's progress is
    // named in the path.
    http.Post("/v1/players/me/progress",
              guarded([api](const auto& req, auto& res) { api->postProgress(req, res); }));
    http.Get(R"(/v1/players/([^/]+))",
             guarded([api](const auto& req, auto& res) { api->getPlayer(req, res); }));
}

void allowOrigins(httplib::Server& http, const std::vector<std::string>& origins) {
    if (origins.empty()) return;
    // With "*" in the list each origin passes, but the answer still names the caller's own origin.
    const bool any = std::find(origins.begin(), origins.end(), "*") != origins.end();
    // Every answer goes through here, the error handler's and the refusals before routing too.
    http.set_post_routing_handler(
        [any, origins](const httplib::Request& req, httplib::Response& res) {
            // Set before the origin is tested, because the headers depend on the origin for
            // refused ones too, and a cache must not hand one origin's answer to another.
            res.set_header("Vary", "Origin");
            const std::string origin = req.get_header_value("Origin");
            if (origin.empty() ||
                (!any && std::find(origins.begin(), origins.end(), origin) == origins.end()))
                return;
            res.set_header("Access-Control-Allow-Origin", origin);
            if (req.method != "OPTIONS") return;
            res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            // The four X-Redrun headers are those signer() reads. One added there has to be added
            // here too, or browsers will not send it from another origin.
            res.set_header("Access-Control-Allow-Headers",
                           "Content-Type, X-Redrun-Player, X-Redrun-Time, X-Redrun-Nonce, "
                           "X-Redrun-Signature");
            res.set_header("Access-Control-Max-Age", "600");
        });
    // Browsers ask with OPTIONS before they send the signed headers. The API's routes take only
    // GET and POST, so without this the question would end in 404; the handler above then adds the
    // headers to this empty answer.
    http.Options(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
}

}  // namespace server

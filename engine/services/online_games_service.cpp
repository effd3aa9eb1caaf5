/*
 * Extends the local games service with a server while the profile on the device stays the first
 * place progress is written. Registrations, progress and runs become items in an outbox, which
 * pump() sends one at a time, signed with the player's key; sent() then removes an item or
 * failed() sets when to try it again. Board and recording reads skip the outbox and go straight to
 * the HTTP client, with an empty or local result when they fail. initialise() has to load the key
 * before outbox_ and http_ exist, and the other methods test those two to fall back to local
 * behaviour. Callbacks that outlive a call check alive_ before they touch the service.
 */
#include "engine/services/online_games_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/services/screen_widgets.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

// Besides the name, this key's presence in the profile marks that a registration was once queued;
// initialise() relies on that.
constexpr const char* kNameKey = "online name";
// A prefix: the board's id is appended, so each board keeps its own best.
constexpr const char* kSentBestKey = "online best sent ";
// An upper bound for board and recording reads, on which a player is waiting; a shorter timeout_
// still wins through std::min.
constexpr std::chrono::milliseconds kBoardTimeout{10000};

// The next code point of UTF-8 text, or none for a byte that starts no valid sequence.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& at) {
    // The cast matters where char is signed: a lead byte such as 0xD0 would be negative and the
    // shifts below would match no length.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char first = byte(at);
    // The lead byte's high bits give the length: 0xD0 >> 5 is 6, so two bytes. A continuation byte
    // such as 0x98 matches no case and gives 0.
    int length = first < 0x80         ? 1
                 : (first >> 5) == 6  ? 2
                 : (first >> 4) == 14 ? 3
                 : (first >> 3) == 30 ? 4
                                      : 0;
    // Also refuses a sequence cut off by the end of the text. On failure `at` does not move, so a
    // caller that loops must stop at the first nullopt.
    if (length == 0 || at + std::size_t(length) > s.size()) return std::nullopt;
    // The mask keeps the payload bits of the lead byte, and each later byte adds six. For 0xD0
    // 0x98: 0xD0 & 0x1F is 0x10, shifted to 0x400, plus 0x18 gives U+0418.
    char32_t c = length == 1 ? first : first & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + std::size_t(i)) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(at + std::size_t(i)) & 0x3F);
    }
    at += std::size_t(length);
    return c;
}

// Control characters, and the marks that change the direction of text or take no room: a name
// that holds them can look like another player's.
bool isRefusedInName(char32_t c) {
    // Surrogates and values above 0x10FFFF are tested here because nextCodePoint checks only the
    // shape of the bytes: ED A0 80 decodes to 0xD800 without complaint.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == 0x061C ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF) ||
           c > 0x10FFFF;
}

// Strips spaces and tabs at both ends and leaves inner ones; text made only of them gives an empty
// string.
std::string trimmedName(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

// What a board's entry is called on its row: the name, or the key's start when it has none.
std::string entryName(const json& entry) {
    // A name that is null or of another type counts as no name. The entry must be a JSON object,
    // since value() throws on other types; the caller checks that first.
    if (entry.contains("name") && entry["name"].is_string()) return entry["name"];
    return entry.value("player", std::string()).substr(0, 8);
}

}  // namespace

// Returns the reason a name is refused, or an empty string when it is fine. It judges the trimmed
// name without changing the caller's. Length is counted in code points, so 24 Cyrillic letters
// pass although they take 48 bytes.
std::string onlineNameProblem(std::string_view name, bool russian) {
    const std::string trimmed = trimmedName(name);
    std::size_t count = 0;
    for (std::size_t at = 0; at < trimmed.size(); ++count) {
        auto c = nextCodePoint(trimmed, at);
        if (!c || isRefusedInName(*c))
            return russian ? "В имени не может быть управляющих и невидимых знаков"
                           : "A name cannot hold control, direction or invisible marks";
    }
    // Checked after the marks, so a long name with a forbidden mark reports the mark. A blank name
    // arrives here with a count of 0.
    if (count == 0 || count > 24)
        return russian ? "В имени от 1 до 24 знаков" : "A name has 1 to 24 characters";
    return {};
}

// Trailing slashes are dropped because the request paths here begin with one.
OnlineGamesService::OnlineGamesService(Engine& engine, std::string server)
    : LocalGamesService(engine), server_(std::move(server)) {
    while (!server_.empty() && server_.back() == '/') server_.pop_back();
}

OnlineGamesService::~OnlineGamesService() {
    // The client's worker stops first: no answer comes after this.
    http_.reset();
    // The ticker's object is kept across scene loads, so no load removes it; it has to be
    // dismissed here while the engine still runs.
    if (!engine().hasQuit()) dismiss(ticker_);
}

// A given option wins and is returned untouched. Otherwise the first line of the server file is
// used; a missing file leaves the line empty, and so the result.
std::string OnlineGamesService::serverFor(std::string_view option) {
    if (!option.empty()) return std::string(option);
    std::ifstream in(platform::dataFolder() / kServerFile);
    std::string line;
    std::getline(in, line);
    return trimmedName(line);
}

void OnlineGamesService::initialise() {
    LocalGamesService::initialise();
    if (ready_) return;
    // Set before the key is loaded, so a failure is not tried again on later calls, and submitRun
    // and fetchBestRun can call initialise() freely.
    ready_ = true;
    const fs::path folder = platform::dataFolder();
    std::string error;
    // The key comes before the outbox and the client: wherever http_ is set, key_ may be used
    // without a test. Returning early leaves both unset.
    key_ = PlayerKey::loadOrCreate(folder, error);
    if (!key_) {
        log::error(str("Games service: ", error, "; the server is not used this session"));
        return;
    }
    outbox_.emplace(folder / kOutboxFolder);
    http_ = makeHttpClient(engine().mainThread());
    std::string name;
    try {
        // Offers the name last registered, or else the local player's. If the profile cannot be
        // read, the suggestion is empty.
        name = profile().value(kNameKey).value_or(signedInPlayer());
    } catch (const ProfileError& e) {
        log::error(e.what());
    }
    askForName(true, name);
    log::info(str("Games service: online at ", server_));
    // A player signed in before the server was named is registered under the name kept.
    if (isSignedIn() && !outbox_->front()) {
        // Stays false when the profile cannot be read, so the registration is then queued again
        // rather than skipped.
        bool registered = false;
        try {
            registered = profile().value(kNameKey).has_value();
        } catch (const ProfileError&) {
        }
        if (!registered) signedInAs(signedInPlayer());
    }
    pump();
}

// Includes the request in flight, because an item leaves the outbox only once its answer is final.
std::size_t OnlineGamesService::waiting() const {
    return outbox_ ? outbox_->items().size() : 0;
}

std::string OnlineGamesService::checkName(std::string_view name) const {
    return onlineNameProblem(name, platform::isRussian());
}

void OnlineGamesService::signedInAs(const std::string& name) {
    if (!outbox_) return;
    try {
        profile().setValue(kNameKey, name);
    } catch (const ProfileError& e) {
        log::error(e.what());
    }
    // Queued ahead of the progress below: the outbox goes oldest first, and the server has to know
    // the player before it takes that player's progress.
    outbox_->put("player", "POST", "/v1/players", json{{"name", name}}.dump());
    // Set here as well because queueProgress() can return before setting it, for instance on a
    // profile error; the ticker then still sends the registration.
    mayWait_ = true;
    queueProgress();
}

// --- What goes to the server ---

void OnlineGamesService::unlockAchievement(std::string id, std::function<void(bool)> done) {
    // The local service goes first, since queueProgress() reads the profile. `id` and `done` are
    // moved from here and must not be used afterwards.
    LocalGamesService::unlockAchievement(std::move(id), std::move(done));
    queueProgress();
}

void OnlineGamesService::incrementEvent(std::string id, int steps) {
    LocalGamesService::incrementEvent(std::move(id), steps);
    queueProgress();
}

// The progress goes whole, as the profile holds it: the server keeps a union and the largest
// counts, so sending it again, or an older copy late, loses nothing.
void OnlineGamesService::queueProgress() {
    // With nobody signed in nothing is queued; the profile is read in full at the next call that
    // gets past this line.
    if (!outbox_ || !isSignedIn()) return;
    json body = {{"achievements", json::array()}, {"events", json::object()}};
    try {
        for (const UnlockedAchievement& a : profile().unlocked())
            body["achievements"].push_back(a.id);
        for (const CatalogueEntry& e : catalogue().events) {
            const long long total = profile().eventTotal(e.id);
            // Events never counted are left out of the body.
            if (total > 0) body["events"][e.id] = total;
        }
    } catch (const ProfileError& e) {
        log::error(e.what());
        // The body may be half filled at this point, so it is dropped instead of queued.
        return;
    }
    outbox_->put("progress", "POST", "/v1/players/me/progress", body.dump());
    mayWait_ = true;
    pump();
}

// Queues a run only if it beats the best score already queued for its board, then records the new
// best. The recording is embedded in the body as JSON, not as a quoted string.
void OnlineGamesService::submitRun(std::string board, std::string recording, RunSummary summary) {
    initialise();
    if (!outbox_ || !isSignedIn()) return;
    std::optional<std::string> sent;
    try {
        sent = profile().value(kSentBestKey + board);
    } catch (const ProfileError& e) {
        log::error(e.what());
    }
    // Compares with the best put in the outbox, which the server may not have answered yet. With
    // 1200 stored, a run of 1200 stops here and one of 1201 goes on.
    if (sent && summary.score <= std::atoll(sent->c_str())) return;
    // With exceptions off, unreadable text gives a discarded value, which is not an object and so
    // takes the warning path.
    json parsed = json::parse(recording, nullptr, false);
    if (!parsed.is_object()) {
        log::warning(str("Games service: the run for \"", board,
                         "\" has no readable recording; it is not sent"));
        return;
    }
    json body = {{"recording", std::move(parsed)},
                 {"summary",
                  {{"score", summary.score}, {"coins", summary.coins}, {"ended", summary.ended}}}};
    // The best score is stored only after the item was added. Stored earlier, a failed add would
    // block later runs of the same score.
    if (!outbox_->add("run", "POST", "/v1/runs", body.dump())) return;
    mayWait_ = true;
    try {
        profile().setValue(kSentBestKey + board, std::to_string(summary.score));
    } catch (const ProfileError& e) {
        log::error(e.what());
    }
    log::info(str("Games service: a run of ", summary.score, " on \"", board, "\" is sent"));
    pump();
}

// nextTry_ is set and compared on this clock, so both sides have to come from here.
double OnlineGamesService::clockNow() const {
    return engine().clock().unscaledTime();
}

// One request at a time, oldest first; the next goes when this one is answered.
void OnlineGamesService::pump() {
    if (!outbox_ || !http_ || inFlight_) return;
    if (!ticker_) {
        // Tries again after a failure from a kept object's frames, whatever the scene.
        SceneObject& o = engine().createObject("Online games service");
        engine().keepAcrossLoads(o);
        // The lambda holds a bare `this`; the weak pointer keeps a late frame from reaching a
        // service that has gone.
        o.addComponent<FrameTicker>().tick = [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) tick();
        };
        ticker_ = Ref<SceneObject>(&o);
    }
    // A wait after a failure holds back newly queued requests too, which keeps the order of the
    // outbox.
    if (!mayWait_ || clockNow() < nextTry_) return;
    std::optional<OutboxItem> item = outbox_->front();
    if (!item) {
        // Spares the ticker from asking the outbox on each frame; whatever queues an item has to
        // set this to true again.
        mayWait_ = false;
        return;
    }
    HttpRequest request;
    request.method = item->method;
    request.url = url(item->path);
    request.body = item->body;
    request.timeout = timeout_;
    // Signed at the time of sending, not of queueing, so an item that waited long or is tried
    // again carries a current time. The signature is made from this method, path and body, so they
    // must not change after it.
    request.headers =
        key_->signedHeaders(item->method, item->path, item->body, std::int64_t(std::time(nullptr)));
    request.headers.emplace_back("Content-Type", "application/json");
    inFlight_ = true;
    http_->send(std::move(request), [this, alive = std::weak_ptr<bool>(alive_),
                                     item = std::move(*item)](HttpResponse response) {
        if (!alive.lock()) return;
        // Cleared before the calls below, or pump() would return at once. sent() has by then
        // removed the item or moved nextTry_ forward, so pump() either takes the next item or
        // waits.
        inFlight_ = false;
        sent(item, response);
        pump();
    });
}

void OnlineGamesService::tick() {
    // Repeats pump()'s own conditions so that an idle or waiting frame costs only these
    // comparisons.
    if (mayWait_ && !inFlight_ && clockNow() >= nextTry_) pump();
}

// Sorts an answer three ways: try again later and keep the item, refused for good and remove it,
// or accepted and remove it.
void OnlineGamesService::sent(const OutboxItem& item, const HttpResponse& response) {
    // Any answer counts as online, a 500 included; only a request without one sets this to false.
    online_ = response.answered();
    const int status = response.status;
    // Worth trying again: no answer, the server's own trouble, too many at once, a clock
    // apart, a nonce it had seen, a player it does not know yet (the registration waits ahead).
    if (!response.answered() || status >= 500 || status == 429 || status == 401 || status == 404 ||
        (status == 409 && response.body.find("\"replayed\"") != std::string::npos)) {
        failed(response);
        return;
    }
    failures_ = 0;
    nextTry_ = 0;
    // Removed only now, so an item whose answer never came is still in the outbox.
    outbox_->remove(item.name);
    if (!response.ok()) {
        // Refused for good (a name the server will not take, a recording it cannot read, a run
        // it already has from another key): trying again cannot help.
        log::warning(str("Games service: the server refused ", item.method, ' ', item.path, " (",
                         status, "): ", response.body));
        return;
    }
    if (item.path == "/v1/players/me/progress") mergeProgress(response.body);
    if (item.path == "/v1/runs") log::info(str("Games service: run queued: ", response.body));
}

void OnlineGamesService::failed(const HttpResponse& response) {
    ++failures_;
    // Doubles from one second: failures 1, 2, 3 and 4 give 1, 2, 4 and 8, up to kLongestWait. The
    // exponent stops at 10, which keeps the power small however long the trouble lasts.
    double wait = std::min(kLongestWait, std::pow(2.0, std::min(failures_ - 1, 10)));
    // A negative retryAfter means none was given. The server's wish may exceed kLongestWait: after
    // the fourth failure, a value of 30 gives 30 and not 8.
    if (response.retryAfter >= 0) wait = std::max(wait, double(response.retryAfter));
    nextTry_ = clockNow() + wait;
    // Logged once per run of failures; sent() sets the count back to 0 at the next final answer.
    if (failures_ == 1)
        log::info(str("Games service: the server does not answer (",
                      response.answered() ? str("status ", response.status) : response.error,
                      "); requests wait in the outbox"));
}

// What another device of the player unlocked or counted comes here too.
void OnlineGamesService::mergeProgress(const std::string& body) {
    const json answer = json::parse(body, nullptr, false);
    if (!answer.is_object()) return;
    try {
        // Writes below go to the profile directly, not through unlockAchievement() or
        // incrementEvent(), which would queue the progress again. Ids that the catalogue lacks are
        // skipped.
        std::vector<std::string> have;
        for (const UnlockedAchievement& a : profile().unlocked()) have.push_back(a.id);
        if (answer.contains("achievements") && answer["achievements"].is_array())
            for (const json& id : answer["achievements"])
                if (id.is_string() && catalogue().achievement(id.get<std::string>()) &&
                    std::find(have.begin(), have.end(), id.get<std::string>()) == have.end())
                    profile().unlock(id.get<std::string>(), std::int64_t(std::time(nullptr)));
        if (answer.contains("events") && answer["events"].is_object())
            for (auto& [id, count] : answer["events"].items())
                if (count.is_number_integer() && catalogue().event(id)) {
                    const long long local = profile().eventTotal(id);
                    // Only the difference is added, because the profile takes steps and not
                    // totals: 3 here and 5 on the server adds 2. A smaller count from the server
                    // changes nothing.
                    if (count.get<long long>() > local)
                        profile().addToEvent(id, count.get<long long>() - local);
                }
    } catch (const ProfileError& e) {
        log::error(e.what());
    }
    viewChanged();
}

// --- Boards ---

void OnlineGamesService::showLeaderboard(std::string board) {
    // Opens the screen first, so there is something to look at while the server is asked; when no
    // list for this board opened, no request is made.
    LocalGamesService::showLeaderboard(board);
    if (isListOpen(board)) fetchBoard(board);
}

void OnlineGamesService::fetchBoard(const std::string& board) {
    Board& shown = boards_[board];
    // Connecting lasts until boardArrived() sets Online or Offline; boardView() shows the device's
    // own entries in the meantime.
    shown.state = Board::State::Connecting;
    viewChanged();
    if (!http_) {
        shown.state = Board::State::Offline;
        return;
    }
    HttpRequest request;
    // The public key is passed so that the answer can include the player's own place; unlike
    // outbox requests, this one carries no signature.
    request.url = url(str("/v1/boards/", board, "?top=", kBoardTop, "&around=", kBoardAround,
                          "&player=", key_->publicHex()));
    request.timeout = std::min(timeout_, kBoardTimeout);
    http_->send(std::move(request),
                [this, alive = std::weak_ptr<bool>(alive_), board](HttpResponse response) {
                    if (alive.lock()) boardArrived(board, response);
                });
}

void OnlineGamesService::boardArrived(const std::string& board, const HttpResponse& response) {
    Board& shown = boards_[board];
    // A failed response becomes a null value, so it takes the same Offline path as an unreadable
    // body.
    const json answer = response.ok() ? json::parse(response.body, nullptr, false) : json();
    online_ = response.answered();
    if (!answer.is_object() || !answer.contains("top") || !answer["top"].is_array()) {
        // A server in trouble (5xx) is as good as none; a refusal is worth a look.
        if (response.status >= 400 && response.status < 500)
            log::warning(str("Games service: the board \"", board, "\" cannot be read (",
                             response.status, ")"));
        shown.state = Board::State::Offline;
        viewChanged();
        return;
    }
    const bool ru = platform::isRussian();
    const ServiceTexts& t = serviceTexts(ru);
    const CatalogueEntry* entry = catalogue().leaderboard(board);
    shown.view =
        ScreenView{str(entry ? entry->name.in(ru) : board, " · ", t.everyone), {}, t.noEntries};
    shown.runs.clear();
    const std::string me = key_->publicHex();
    std::vector<std::string> listed;
    // Adds one row per player: the same one can come in the top, in the entries around and as the
    // player. view.rows and runs have to grow together, because watchRow() uses a row's index in
    // both.
    auto add = [&](const json& e) {
        if (!e.is_object()) return;
        const std::string player = e.value("player", std::string());
        if (std::find(listed.begin(), listed.end(), player) != listed.end()) return;
        listed.push_back(player);
        // A run's id may be text or a number; dump() turns 42 into "42". An empty id marks a row
        // that cannot be watched.
        const std::string run = e.contains("run") && e["run"].is_string()
                                    ? e["run"].get<std::string>()
                                : e.contains("run") && e["run"].is_number() ? e["run"].dump()
                                                                            : std::string();
        shown.view.rows.push_back({str(e.value("rank", 0), ". ", entryName(e)),
                                   str(e.value("score", 0LL)),
                                   {},
                                   player == me,
                                   {},
                                   !run.empty()});
        shown.runs.push_back(run);
    };
    for (const json& e : answer["top"]) add(e);
    // The player's own place, when it is below the top, with the entries around it; a row of
    // its own marks the ranks left out between.
    const int lastTop = answer["top"].empty() ? 0 : answer["top"].back().value("rank", 0);
    json below =
        answer.contains("around") && answer["around"].is_array() ? answer["around"] : json::array();
    if (answer.contains("player") && answer["player"].is_object())
        below.push_back(answer["player"]);
    // The player's own entry was appended last, so sorting puts it in its place among the entries
    // around it.
    std::sort(below.begin(), below.end(),
              [](const json& a, const json& b) { return a.value("rank", 0) < b.value("rank", 0); });
    for (const json& e : below) {
        if (!e.is_object() || e.value("rank", 0) <= lastTop) continue;
        // Marks a gap once: when 10 top rows end at rank 10 and the next is 41, the sizes match
        // and the mark is added. Rank 11 needs none, and after any further row runs is longer than
        // the top.
        if (e.value("rank", 0) > lastTop + 1 && shown.runs.size() == answer["top"].size()) {
            shown.view.rows.push_back({"…", {}, {}, false, {}, false});
            // An empty run for the mark keeps the indexes of runs and rows in step.
            shown.runs.emplace_back();
        }
        add(e);
    }
    shown.state = Board::State::Online;
    viewChanged();
    // The screen opens where the player stands.
    for (std::size_t i = 0; i < shown.view.rows.size(); ++i)
        if (shown.view.rows[i].lit) showRowOf(board, i);
}

std::optional<ScreenView> OnlineGamesService::boardView(const std::string& board) const {
    auto it = boards_.find(board);
    if (it == boards_.end()) return std::nullopt;
    // No view means the profile's own screen. The server's rows are used only while Online; in the
    // other states local rows are built below.
    if (it->second.state == Board::State::Online) return it->second.view;
    // This device's board, saying why.
    const bool ru = platform::isRussian();
    const CatalogueEntry* entry = catalogue().leaderboard(board);
    if (!entry) return std::nullopt;
    // profile() is not const, though the entries are only read here.
    auto* self = const_cast<OnlineGamesService*>(this);
    std::vector<LeaderboardEntry> entries;
    try {
        entries = self->profile().entries(board);
    } catch (const ProfileError& e) {
        log::error(e.what());
    }
    ScreenView view = leaderboardView(*entry, entries, signedInPlayer(), ru);
    const ServiceTexts& t = serviceTexts(ru);
    view.heading +=
        str(" · ", it->second.state == Board::State::Offline ? t.offline : t.connecting);
    return view;
}

void OnlineGamesService::watchRow(const std::string& board, std::size_t row) {
    auto it = boards_.find(board);
    // Unless the board is Online the screen shows local rows, whose indexes have nothing to do
    // with runs.
    if (it == boards_.end() || it->second.state != Board::State::Online ||
        row >= it->second.runs.size() || it->second.runs[row].empty())
        return;
    watchRun(it->second.runs[row]);
}

// True means only that the request went out, not that a run was found. The bare `this` is covered
// by the alive_ checks made before the answer is called.
bool OnlineGamesService::watchBestRun(std::string board) {
    return fetchBestRun(std::move(board),
                        [this](std::string recording) { playRun(std::move(recording)); });
}

// Takes two requests: the board's first entry, then that run's recording. The answer gets an empty
// string when either fails, and is not called when this returns false or the service has gone.
bool OnlineGamesService::fetchBestRun(std::string board, std::function<void(std::string)> answer) {
    initialise();
    if (!http_) return false;
    HttpRequest request;
    request.url = url(str("/v1/boards/", board, "?top=1&around=0"));
    request.timeout = std::min(timeout_, kBoardTimeout);
    http_->send(std::move(request), [this, alive = std::weak_ptr<bool>(alive_),
                                     answer = std::move(answer)](HttpResponse response) {
        if (!alive.lock()) return;
        const json best = response.ok() ? json::parse(response.body, nullptr, false) : json();
        // Each test guards the next: reading a missing key of a const JSON value is undefined, so
        // contains() has to come first.
        if (!best.is_object() || !best.contains("top") || !best["top"].is_array() ||
            best["top"].empty() || !best["top"][0].is_object() || !best["top"][0].contains("run")) {
            log::info("Games service: no best run to watch");
            answer(std::string());
            return;
        }
        const json& run = best["top"][0]["run"];
        fetchRun(run.is_string() ? run.get<std::string>() : run.dump(), answer);
    });
    return true;
}

void OnlineGamesService::watchRun(const std::string& run) {
    fetchRun(run, [this](std::string recording) { playRun(std::move(recording)); });
}

void OnlineGamesService::playRun(std::string recording) {
    // An empty recording is how fetchRun() and fetchBestRun() report failure.
    if (recording.empty()) return;
    if (!watcher_) {
        log::warning("Games service: a run to watch, but nothing plays runs");
        return;
    }
    // Closed before the run starts, as an open list would go on holding the input over it.
    closeScreens();
    watcher_(std::move(recording));
}

void OnlineGamesService::fetchRun(const std::string& run, std::function<void(std::string)> answer) {
    if (!http_) return;
    HttpRequest request;
    request.url = url(str("/v1/runs/", run, "/recording"));
    request.timeout = std::min(timeout_, kBoardTimeout);
    http_->send(std::move(request), [alive = std::weak_ptr<bool>(alive_),
                                     answer = std::move(answer)](HttpResponse response) {
        if (!alive.lock()) return;
        // An empty body counts as a failure, since an empty string already means that to the
        // callers.
        if (!response.ok() || response.body.empty()) {
            log::info(str("Games service: the run cannot be fetched (",
                          response.answered() ? str(response.status) : response.error, ")"));
            answer(std::string());
            return;
        }
        answer(response.body);
    });
}

// Null when the running service is of another kind, so callers have to test the result.
OnlineGamesService* onlineGamesService() {
    return dynamic_cast<OnlineGamesService*>(&gamesService());
}

}  // namespace engine

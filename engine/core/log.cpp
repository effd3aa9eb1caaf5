/*
 * Sends each log line to up to three places: the open audit, the innermost capture and stderr. One
 * mutex guards the pointers to the first two and the echo level, so a write from another thread
 * sees them whole. Captures form a chain through previous_, while an audit stands alone and
 * gathers lines and claims until faults() matches them.
 */
#include "engine/core/log.h"

#include <iostream>
#include <mutex>

#include "engine/core/assert.h"

namespace engine {
namespace {
// Log writes may come from service threads (adverts answer on their own thread).
std::mutex& logMutex() {
    // Made on first call, so a line logged during another file's static initialisation still finds
    // a working mutex.
    static std::mutex m;
    return m;
}
LogCapture* activeCapture = nullptr;
LogAudit* openAudit = nullptr;
LogLevel leastEchoed = LogLevel::Warning;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void log::write(LogLevel level, std::string_view text) {
    // The mutex is not recursive: nothing called while it is held may log or call back into these
    // functions.
    std::lock_guard lock(logMutex());
    // Comes before the capture's early return, so a muted capture cannot hide a warning from the
    // audit.
    if (openAudit && level != LogLevel::Info)
        openAudit->lines_.push_back({level, std::string(text)});
    if (activeCapture) {
        activeCapture->entries_.push_back({level, std::string(text)});
        if (!activeCapture->echo_) return;
    }
    if (level < leastEchoed) return;
    std::cerr << '[' << levelName(level) << "] " << text << '\n';
}

void log::setEchoLevel(LogLevel least) {
    std::lock_guard lock(logMutex());
    leastEchoed = least;
}

LogLevel log::echoLevel() {
    std::lock_guard lock(logMutex());
    return leastEchoed;
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    std::lock_guard lock(logMutex());
    previous_ = activeCapture;
    activeCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(logMutex());
    // Captures must end in the reverse order of their making, since each puts back the one it
    // found.
    activeCapture = previous_;
}

void LogCapture::expect(LogLevel level, std::string fragment) {
    // open() has released the mutex by the time claim() takes it. With no audit open the claim is
    // dropped.
    if (LogAudit* audit = LogAudit::open()) audit->claim(level, std::move(fragment));
}

void LogCapture::tolerate(LogLevel level, std::string fragment) {
    if (LogAudit* audit = LogAudit::open()) audit->claim(level, std::move(fragment), false);
}

LogAudit::LogAudit() {
    std::lock_guard lock(logMutex());
    ENGINE_ASSERT(!openAudit, "a log audit is already open");
    openAudit = this;
}

LogAudit::~LogAudit() {
    std::lock_guard lock(logMutex());
    if (openAudit == this) openAudit = nullptr;
}

LogAudit* LogAudit::open() {
    std::lock_guard lock(logMutex());
    return openAudit;
}

// An Info claim can never be met, because write() keeps no Info lines for the audit.
void LogAudit::claim(LogLevel level, std::string fragment, bool required) {
    std::lock_guard lock(logMutex());
    claims_.push_back({level, std::move(fragment), required});
}

std::string LogAudit::faults() const {
    std::lock_guard lock(logMutex());
    std::string out;
    std::vector<bool> met(claims_.size(), false);
    for (const LogEntry& line : lines_) {
        bool claimed = false;
        for (std::size_t i = 0; i < claims_.size(); ++i) {
            if (claims_[i].level != line.level ||
                line.text.find(claims_[i].fragment) == std::string::npos)
                continue;
            // No break here: a line "disk full" meets both a claim on "disk" and one on "full",
            // and one claim may cover many lines.
            claimed = true;
            met[i] = true;
        }
        if (!claimed) out += str("unclaimed ", levelName(line.level), ": ", line.text, '\n');
    }
    for (std::size_t i = 0; i < claims_.size(); ++i)
        if (!met[i] && claims_[i].required)
            out += str("claimed ", levelName(claims_[i].level), " never came: \"",
                       claims_[i].fragment, "\"\n");
    return out;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

// The default empty fragment is found in every text, so count(level) counts all entries of that
// level.
int LogCapture::count(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.level == level && e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine

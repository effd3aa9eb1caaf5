/*
 * Hands every log entry to the innermost capture, to stderr, or to both, under one mutex. Captures
 * form a chain through previous_ with activeCapture at its head, so they must end in the reverse
 * of the order they began.
 */
#include "engine/core/log.h"

#include <iostream>
#include <mutex>

namespace engine {
namespace {
// Log writes may come from service threads (adverts answer on their own thread).
std::mutex& logMutex() {
    // Made on first use, so logging already works while other globals are being constructed.
    static std::mutex m;
    return m;
}
LogCapture* activeCapture = nullptr;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(logMutex());
    if (activeCapture) {
        activeCapture->entries_.push_back({level, std::string(text)});
        // A muted capture keeps the entry to itself.
        if (!activeCapture->echo_) return;
    }
    std::cerr << '[' << levelName(level) << "] " << text << '\n';
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    std::lock_guard lock(logMutex());
    previous_ = activeCapture;
    activeCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(logMutex());
    activeCapture = previous_;
}

// Reads without the lock, so other threads must have stopped logging.
std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

// The default empty fragment matches every text, which gives the total for the level.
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

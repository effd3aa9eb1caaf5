#pragma once
// The developer log: three levels, written to stderr. Tests capture it with LogCapture.
// Only the lines at or above the echo level reach stderr (a player's terminal shows warnings
// and errors); captures and audits see every line whatever the level.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace log {
void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) {
    write(LogLevel::Info, text);
}
inline void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
inline void error(std::string_view text) {
    write(LogLevel::Error, text);
}
// The least level echoed to stderr; Warning unless the program asks for more or less.
void setEchoLevel(LogLevel least);
LogLevel echoLevel();
}  // namespace log

// Concatenates any streamable values into one text: str("No object of type ", name, " found").
template <class... Parts>
std::string str(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// While alive, every log entry is recorded here (and still echoed to stderr unless muted, if
// at the echo level).
// Captures nest: the innermost one records.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    std::vector<std::string> texts(LogLevel level) const;
    // Entries of the level whose text contains the fragment.
    int count(LogLevel level, std::string_view fragment = {}) const;
    bool contains(std::string_view fragment) const;
    void clear() { entries_.clear(); }
    // Room for `n` entries, so that recording them needs no allocation (for tests that count).
    void reserve(std::size_t n) { entries_.reserve(n); }
    // Claims the warnings or errors of `level` that contain `fragment` as this test's own:
    // the open LogAudit lets them pass, and fails the test if none comes.
    void expect(LogLevel level, std::string fragment);
    // As expect, but the line may never come: for fixtures whose set-up may bring a line in
    // some later frame, or not at all when the test goes another way.
    void tolerate(LogLevel level, std::string fragment);

private:
    friend void log::write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
    bool echo_;
    LogCapture* previous_;
};

// A test's account of its log. While one is open, every warning and error written anywhere
// (whichever capture records it, on any thread) is kept; the lines a test brings on itself are
// claimed with LogCapture::expect or claim(). What nobody claimed, and a claim that no line met,
// are faults: the failure boundary turns exceptions into error lines, so a test that never read
// the log would otherwise pass over them. One audit is open at a time.
class LogAudit {
public:
    LogAudit();
    ~LogAudit();
    LogAudit(const LogAudit&) = delete;
    LogAudit& operator=(const LogAudit&) = delete;

    static LogAudit* open();
    void claim(LogLevel level, std::string fragment, bool required = true);
    // The unclaimed lines and the unmet claims, one to a line; empty for a clean log.
    std::string faults() const;

private:
    friend void log::write(LogLevel, std::string_view);
    struct Claim {
        LogLevel level;
        std::string fragment;
        bool required;
    };
    std::vector<LogEntry> lines_;
    std::vector<Claim> claims_;
};

}  // namespace engine

#pragma once
// The rewarded video's date: moments of the device's local wall-clock time, and their text in
// the settings store, written and read in the device's culture (Russian or English) as its
// general date-and-time form to the second: "dd.MM.yyyy H:mm:ss" or "M/d/yyyy h:mm:ss AM".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

// Local civil time in whole seconds since 1970-01-01 00:00 (of that same local clock).
using LocalTime = std::int64_t;

// The device's wall clock in local time, per engine. Tests set it to a fixed moment and move
// it on by hand; otherwise it reads the system clock.
class LocalClock {
public:
    explicit LocalClock(engine::Engine&) {}
    LocalTime now() const;
    void set(LocalTime moment) { fixed_ = moment; }
    void advance(std::int64_t seconds);

private:
    std::optional<LocalTime> fixed_;
};
LocalClock& localClock();

LocalTime localMoment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
LocalTime midnightOf(LocalTime moment);

// In the culture the device uses now (platform::isRussian()).
std::string formatLocalTime(LocalTime moment);
// Nothing when the text is not a date and time of that culture's form.
std::optional<LocalTime> parseLocalTime(std::string_view text);

}  // namespace game

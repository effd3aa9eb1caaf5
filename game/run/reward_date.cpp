/*
 * Converts between calendar dates, counts of local seconds and their text form. localMoment folds
 * a date and time into seconds through daysFromCivil, and civilFrom takes them apart again for
 * midnightOf and formatLocalTime. parseLocalTime eats its text from the left with number and
 * literal, checks the ranges, then goes back through localMoment. Writing and reading both ask the
 * platform for its language at the moment of the call, so a text written in one language parses to
 * nothing in the other.
 */
#include "game/run/reward_date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/engine.h"
#include "engine/platform/platform.h"

namespace game {
namespace {

constexpr std::int64_t kDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01 y becomes 1969,
    // giving era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

struct Civil {
    int year, month, day, hour, minute, second;
};

Civil civilFrom(LocalTime moment) {
    std::int64_t days = moment / kDay;
    std::int64_t secs = moment % kDay;
    // Division truncates towards zero, so a moment before 1970 can leave a negative rest: -1
    // becomes day -1 with 86399 seconds, 23:59:59.
    if (secs < 0) {
        secs += kDay;
        days -= 1;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, and y gains one for
    // them below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = std::int64_t(yoe) + era * 400 + (m <= 2);
    return {int(y), int(m), int(d), int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
}

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads a run of 1 to `most` digits; `exact` asks for exactly that many.
bool number(std::string_view& text, int most, bool exact, int& out) {
    int count = 0;
    out = 0;
    while (count < most && count < int(text.size()) && text[count] >= '0' && text[count] <= '9')
        out = out * 10 + (text[count++] - '0');
    // A failure leaves text as it was, though out may already hold digits.
    if (count == 0 || (exact && count != most)) return false;
    text.remove_prefix(count);
    return true;
}
bool literal(std::string_view& text, std::string_view what) {
    if (text.substr(0, what.size()) != what) return false;
    text.remove_prefix(what.size());
    return true;
}

}  // namespace

LocalClock& localClock() {
    return engine::Engine::current().service<LocalClock>();
}

LocalTime LocalClock::now() const {
    if (fixed_) return *fixed_;
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    return localMoment(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec);
}

void LocalClock::advance(std::int64_t seconds) {
    // Reads now() before fixing it, so from here on the clock stands still until it is moved
    // again.
    fixed_ = now() + seconds;
}

LocalTime localMoment(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, unsigned(month), unsigned(day)) * kDay + hour * 3600 + minute * 60 +
           second;
}

LocalTime midnightOf(LocalTime moment) {
    const Civil c = civilFrom(moment);
    return localMoment(c.year, c.month, c.day);
}

std::string formatLocalTime(LocalTime moment) {
    const Civil c = civilFrom(moment);
    char out[48];
    if (engine::platform::isRussian()) {
        std::snprintf(out, sizeof out, "%02d.%02d.%04d %d:%02d:%02d", c.day, c.month, c.year,
                      c.hour, c.minute, c.second);
    } else {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
        std::snprintf(out, sizeof out, "%d/%d/%04d %d:%02d:%02d %s", c.month, c.day, c.year, hour12,
                      c.minute, c.second, c.hour < 12 ? "AM" : "PM");
    }
    return out;
}

std::optional<LocalTime> parseLocalTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (engine::platform::isRussian()) {
        if (!number(text, 2, false, day) || !literal(text, ".") || !number(text, 2, false, month) ||
            !literal(text, ".") || !number(text, 4, true, year) || !literal(text, " ") ||
            !number(text, 2, false, hour) || !literal(text, ":") ||
            !number(text, 2, true, minute) || !literal(text, ":") ||
            !number(text, 2, true, second) || !text.empty() || hour > 23)
            return std::nullopt;
    } else {
        if (!number(text, 2, false, month) || !literal(text, "/") || !number(text, 2, false, day) ||
            !literal(text, "/") || !number(text, 4, true, year) || !literal(text, " ") ||
            !number(text, 2, false, hour) || !literal(text, ":") ||
            !number(text, 2, true, minute) || !literal(text, ":") ||
            !number(text, 2, true, second) || !literal(text, " "))
            return std::nullopt;
        // Whatever follows the last space must be exactly the marker, so trailing text is refused.
        const bool pm = text == "PM";
        if ((!pm && text != "AM") || hour < 1 || hour > 12) return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // The month test comes first because daysIn indexes its table with month - 1.
    if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month) || minute > 59 ||
        second > 59)
        return std::nullopt;
    return localMoment(year, month, day, hour, minute, second);
}

}  // namespace game

/*
 * Pads the digits of the absolute value, taken in 64 bits so INT_MIN fits, then restores the sign:
 * -5 gives -05.
 */
#include "game/run/number_format.h"

#include <cstdlib>

namespace game {

std::string formatD2(int value) {
    std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string formatD1(int value) {
    return std::to_string(value);
}

}  // namespace game

#pragma once
// The two number formats of the screens: "d2" (at least two digits: 5 shows as 05) for scores
// and best times, "d1" (plain digits) for coins and lives. Negative numbers keep their sign.
#include <string>

namespace game {

std::string formatD2(int value);
std::string formatD1(int value);

}  // namespace game

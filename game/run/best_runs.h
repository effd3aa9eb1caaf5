#pragma once
// Where the game-over panel finds the world's best run to offer for watching. The online games
// service sets a source that fetches the best run of all players; without one, the panel offers
// the best run played on this device since the game started (the player's own).
#include <functional>
#include <optional>

#include "game/run/recording.h"

namespace game {

// Called on the main thread, at once or later; none when there is no run to offer.
using BestRunAnswer = std::function<void(std::optional<Recording>)>;
using BestRunSource = std::function<void(int scene, BestRunAnswer answer)>;

// An empty source puts back the device's own best runs.
void setBestRunSource(BestRunSource source);
void findBestRun(int scene, BestRunAnswer answer);
// The best run of the world played on this device since the game started.
std::optional<Recording> deviceBestRun(int scene);

}  // namespace game

#pragma once
// The three volume settings of the sound output: everything, effects and music.
namespace game {

enum class AudioChannel { Master = 0, SFX = 1, Music = 2 };

}  // namespace game

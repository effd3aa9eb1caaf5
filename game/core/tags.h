#pragma once
// The tags the game's code looks for, each named once. Scene files and templates spell them
// out (they are data); the code compares against these names, so a misspelt tag does not
// compile and the autopilot sees exactly what the game sees.
#include <string_view>

namespace game::tags {

inline constexpr std::string_view kPlayer = "Player";      // the character
inline constexpr std::string_view kPlayerToucher = "ppl";  // its child that takes the key
inline constexpr std::string_view kShield = "wPl";         // the shield round the character
inline constexpr std::string_view kEnemy = "EnemiesTag";   // enemies, the boss among them
inline constexpr std::string_view kCager = "CageItFly";    // the enemy that cages
inline constexpr std::string_view kProjectile = "Projectile";
inline constexpr std::string_view kBossHurting = "Projectile2";  // the one shot that hurts the boss
inline constexpr std::string_view kBullet = "Bullet";
inline constexpr std::string_view kObstacle = "Obstacle";
inline constexpr std::string_view kKey = "OpenKeyBoss";           // the boss world's cage key
inline constexpr std::string_view kCage = "Cage";                 // the cages the key opens
inline constexpr std::string_view kCagedFigure = "CagedPlayerB";  // who waits in the cages
inline constexpr std::string_view kRedRunner = "toRun";           // what the chasers run at

// Every hazard of the game: what the character keeps away from.
inline constexpr std::string_view kHazards[] = {kEnemy,  kProjectile, kBossHurting,
                                                kBullet, kObstacle,   kCager};

}  // namespace game::tags

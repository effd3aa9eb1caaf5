/*
 * Gives each id a C++ name, so that a misspelt name fails to compile, where a misspelt string
 * would compile and only fail to match the catalogue. Leaderboards, events and achievements share
 * one struct and one string type, so the compiler does not stop an event id from being passed
 * where a leaderboard id is meant. Nothing here changes at run time: the struct is a bare scope
 * whose constants are read without making an object.
 */
#pragma once
// The games service's identifiers of this deployment: every achievement, event and leaderboard
// the game names in a request. They are the ids of the catalogue the service knows the game by
// (resources/Services/games_catalogue.json for the local service); a deployment to an online
// service puts that console's ids here instead.
#include <string>

namespace game {

// The members are inline, so each file that includes this header shares one string object and no
// source file has to define them. They are std::string objects built during start-up: a static
// initialiser in another source file that reaches them indirectly may run before they exist.
struct GPGSIds {
    // The number in the constant and the number in the id differ here: world_1 carries the board
    // of world 0, while world_2 below carries the board of world 2. Go by the string when matching
    // a board to a world index.
    static inline const std::string leaderboard_world_1 = "rr_lb_world_0";
    static inline const std::string leaderboard_world_2 = "rr_lb_world_2";

    // The ids tell which way the coins go: won for this one, spent for the next.
    static inline const std::string event_maining = "rr_ev_coins_won";
    static inline const std::string event_spending = "rr_ev_coins_spent";

    // For the alive, win and spend groups the number in the id repeats the one in the constant's
    // name, so a changed threshold touches both as well as the catalogue.
    static inline const std::string achievement_stay_alive_50_seconds = "rr_ach_alive_50";
    static inline const std::string achievement_stay_alive_100_seconds = "rr_ach_alive_100";
    static inline const std::string achievement_stay_alive_150_seconds = "rr_ach_alive_150";
    static inline const std::string achievement_stay_alive_200_seconds = "rr_ach_alive_200";
    static inline const std::string achievement_stay_alive_250_seconds = "rr_ach_alive_250";
    static inline const std::string achievement_stay_alive_300_seconds = "rr_ach_alive_300";
    static inline const std::string achievement_stay_alive_400_seconds = "rr_ach_alive_400";
    static inline const std::string achievement_stay_alive_500_seconds = "rr_ach_alive_500";
    static inline const std::string achievement_stay_alive_666_seconds = "rr_ach_alive_666";
    static inline const std::string achievement_win_200_coins = "rr_ach_win_200";
    static inline const std::string achievement_win_500_coins = "rr_ach_win_500";
    static inline const std::string achievement_win_1000_coins = "rr_ach_win_1000";
    static inline const std::string achievement_spend_200_coins = "rr_ach_spend_200";
    static inline const std::string achievement_spend_500_coins = "rr_ach_spend_500";
    static inline const std::string achievement_spend_1000_coins = "rr_ach_spend_1000";
    static inline const std::string achievement_spend_1500_coins = "rr_ach_spend_1500";
    static inline const std::string achievement_unlock_first_world_boss = "rr_ach_world_boss";
    static inline const std::string achievement_unlock_world_2 = "rr_ach_world_2";
    static inline const std::string achievement_unlock_new_character = "rr_ach_skin_1";
    static inline const std::string achievement_unlock_2_characters = "rr_ach_skin_2";
    static inline const std::string achievement_unlock_4_characters = "rr_ach_skin_4";
    static inline const std::string achievement_slowmo = "rr_ach_slowmo";
    static inline const std::string achievement_collect_bronze_coin = "rr_ach_bronze_1";
    static inline const std::string achievement_collect_2_bronze_coins = "rr_ach_bronze_2";
    static inline const std::string achievement_collect_5_bronze_coins = "rr_ach_bronze_5";
    static inline const std::string achievement_collect_10_bronze_coins = "rr_ach_bronze_10";
    // Several names from here on share little with their ids, so look an entry up in the catalogue
    // by its string.
    static inline const std::string achievement_one_live__one_love = "rr_ach_unhurt_bronze";
    static inline const std::string achievement_tragedy_cause = "rr_ach_slowmo_death";
    static inline const std::string achievement_meet_boss_of_first_world = "rr_ach_boss_met";
    static inline const std::string achievement_beat_first_boss = "rr_ach_boss_beaten";
    static inline const std::string achievement_help_your_brothers = "rr_ach_runner_helped";
    static inline const std::string achievement_destroy_enemy_with_shield = "rr_ach_kill_shield";
    static inline const std::string achievement_beat_enemy_with_projectile = "rr_ach_kill_ring";
    static inline const std::string achievement_shoot_them_selfs = "rr_ach_kill_bullet";
    static inline const std::string achievement_destroy_shooter_tower = "rr_ach_kill_by_cager";
    static inline const std::string achievement_beat_enemy_in_slowmo = "rr_ach_kill_slowmo";
    static inline const std::string achievement_beat_shooter_enemy = "rr_ach_kill_shooter";
    static inline const std::string achievement_beat_cager_enemy = "rr_ach_kill_cager";
    static inline const std::string achievement_speed_up_time = "rr_ach_speed_up";
    static inline const std::string achievement_let_your_self_caged = "rr_ach_caged";
    static inline const std::string achievement_set_free_your_brothers = "rr_ach_set_free";
    static inline const std::string achievement_shield_enemy = "rr_ach_shield_enemy";
};

}  // namespace game

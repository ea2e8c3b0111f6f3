// Fights between players in contested zones: the three postures, who may attack, the notoriety
// of an unprovoked kill, the wanted mark, its decay pace and the bounty constants.
#pragma once

#include <array>
#include <string_view>

namespace zerav::PvpRules {

enum Posture : int { PEACE = 0, DISPUTE = 1, HOSTILE = 2 };

constexpr std::array<std::string_view, 3> NAMES = {"Pacifista", "Disputa", "Hostil"};
constexpr std::array<std::string_view, 3> HINTS = {"no atacás a nadie",
                                                   "podés atacar a hostiles y buscados",
                                                   "podés atacar a cualquiera en disputa"};

constexpr int PER_KILL = 150;  // notoriety an unprovoked kill of a player adds
constexpr int WANTED = 100;    // notoriety from which a player is wanted
constexpr int MAX = 600;
constexpr double DECAY_SECONDS = 6.0;  // clean time per point of notoriety lost
constexpr int BOUNTY_GOLD = 100;
constexpr double WANTED_LOSS = 0.1;

// The posture the "mode" action moves to: Pacifista, Disputa, Hostil and back.
int next(int posture);
bool wanted(int notoriety);
// provoked: the other player is HOSTILE or wanted.
bool may_attack(int posture, bool provoked);
// A provoked kill leaves notoriety as it was; any other adds PER_KILL up to MAX.
int after_kill(int notoriety, bool provoked);

}  // namespace zerav::PvpRules

namespace zerav {
namespace Pvp = PvpRules;
}  // namespace zerav

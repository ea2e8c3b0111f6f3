// What a chest of a fallen boss gives the player who opens it: the currencies into the wallet
// or the cultivation counts, the pieces into the bag while it has room, the gains and loot
// events, and everything stored. The valley boss's contested chest and the raid rooms share it.
#pragma once

#include "engine/core/value.hpp"

namespace zerav::server {

class GameServer;
struct Player;

void open_chests(GameServer& s, Player& p, const List& chests);

}  // namespace zerav::server

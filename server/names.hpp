// Players named by what another player typed: the typed name is cleaned as a join name is, then
// matched without regard to case; an exact match wins over others that differ only in case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zerav::server {

class GameServer;
struct Player;

namespace NameText {
constexpr std::string_view NOBODY = "No hay nadie conectado con ese nombre.";
constexpr std::string_view AMBIGUOUS =
    "Hay más de un jugador con ese nombre; no se sabe a quién te referís.";
}  // namespace NameText

// The one player among `among` that the typed name names, or null with the refusal in `why`.
Player* named(const std::vector<Player*>& among, std::string_view typed, std::string* why);
// The same among every joined player.
Player* named(GameServer& s, std::string_view typed, std::string* why);

}  // namespace zerav::server

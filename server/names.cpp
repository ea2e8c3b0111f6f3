/*
 * Resolves a typed name to one joined player: the server-wide overload gathers the joined players
 * and hands them to the list overload, which does the matching.
 */
#include "server/names.hpp"

#include "engine/core/unicode.hpp"
#include "server/game.hpp"

namespace zerav::server {

Player* named(const std::vector<Player*>& among, std::string_view typed, std::string* why) {
  const std::string name = Rules::typed_name(typed);
  std::vector<Player*> exact;
  std::vector<Player*> loose;
  for (Player* p : among) {
    if (p->name == name)
      exact.push_back(p);
    else if (text::equal_ignore_case(p->name, name))
      loose.push_back(p);
  }
  // Typing "ana" while "Ana" and "ANA" are on gives two loose matches and is refused as ambiguous.
  const std::vector<Player*>& found = exact.empty() ? loose : exact;
  if (!name.empty() && found.size() == 1) return found.front();
  if (why) *why = std::string(found.size() > 1 ? NameText::AMBIGUOUS : NameText::NOBODY);
  return nullptr;
}

Player* named(GameServer& s, std::string_view typed, std::string* why) {
  std::vector<Player*> all;
  for (auto& [id, p] : s.players()) all.push_back(p.get());
  return named(all, typed, why);
}

}  // namespace zerav::server

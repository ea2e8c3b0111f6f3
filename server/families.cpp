// Every request family of the server, one line each: a family is built by
// `make_<name>(GameServer&, Router&)` in its own file family_<name>.cpp.
#include "server/router.hpp"

#define ZERAV_FAMILIES(X) \
  X(arena)                \
  X(bosses)               \
  X(clans)                \
  X(companions)           \
  X(daily)                \
  X(economy)              \
  X(market)               \
  X(mining)               \
  X(mounts)               \
  X(party)                \
  X(raids)                \
  X(pvp)                  \
  X(rooms)                \
  X(runes)                \
  X(social)               \
  X(spirits)              \
  X(story)                \
  X(travel)               \
  X(wardrobe)

namespace zerav::server {

#define ZERAV_DECLARE(name) std::unique_ptr<Family> make_##name(GameServer&, Router&);
ZERAV_FAMILIES(ZERAV_DECLARE)
#undef ZERAV_DECLARE

void add_families(GameServer& server, Router& router) {
#define ZERAV_ADD(name) router.add(make_##name(server, router));
  ZERAV_FAMILIES(ZERAV_ADD)
#undef ZERAV_ADD
}

}  // namespace zerav::server

/*
 * Looks up the entries of TABLE by id or by position and turns them into Dict records. Both
 * lookups return pointers into the constant table, so callers must not free them.
 */
#include "shared/npc_db.hpp"

#include "shared/rules.hpp"

namespace zerav::NpcDb {

const Npc* find(std::string_view id) {
  for (const Npc& n : TABLE)
    if (n.id == id) return &n;
  return nullptr;
}

const Npc* near(const glm::vec3& point) {
  const Npc* found = nullptr;
  // No early return: where two ranges overlap, the later entry replaces the earlier one.
  for (const Npc& n : TABLE)
    if (Rules::flat_distance(point, n.pos) <= TALK_RANGE) found = &n;
  return found;
}

Dict entry(const Npc& n) {
  return Dict{{"name", n.name},    {"title", n.title},     {"zone", n.zone},
              {"role", n.role},    {"pos", n.pos},         {"look", n.look},
              {"skin", n.skin},    {"service", n.service}, {"lines", List{n.lines[0], n.lines[1]}},
              {"locked", n.locked}};
}

Dict npcs() {
  Dict out;
  for (const Npc& n : TABLE) out.set(n.id, entry(n));
  return out;
}

}  // namespace zerav::NpcDb

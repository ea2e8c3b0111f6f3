/*
 * Hero lookups share one linear search, and unknown ids fall back to DEFAULT, except in has.
 */
#include "shared/classes.hpp"

#include <algorithm>

namespace zerav::Classes {

namespace {
const HeroEntry* find(std::string_view id) {
  for (const HeroEntry& e : HEROES) {
    if (e.id == id) return &e;
  }
  return nullptr;
}
}  // namespace

bool has(std::string_view id) {
  return find(id) != nullptr;
}

std::string sanitize(std::string_view id) {
  return std::string(has(id) ? id : DEFAULT);
}

const HeroEntry& stats(std::string_view id) {
  const HeroEntry* e = find(id);
  // Dereferenced unchecked, so HEROES must keep an entry for DEFAULT.
  return e != nullptr ? *e : *find(DEFAULT);
}

double reach(std::string_view id, double range, bool area) {
  if (area) return range;
  // For vael (4.0), range 2.6 gives 10.4, while range 5 would give 20 and stops at 11.
  return std::min(range * stats(id).reach, std::max(range, MAX_REACH));
}

double reach(std::string_view id, const Dict& row) {
  return reach(id, row.get_float("range"), row.get_bool("area"));
}

bool ranged(std::string_view id) {
  return stats(id).reach >= RANGED_FROM;
}

}  // namespace zerav::Classes

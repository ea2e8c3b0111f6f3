/*
 * Resolves skin ids to looks, titles and neighbours in the picker. Every lookup goes through
 * index_of, whose position serves LIST, the look table and each hero's names alike.
 */
#include "shared/skins.hpp"

namespace zerav::Skins {

namespace {

// Built once on first use and kept for the program's life, so references from look stay valid.
const std::array<Dict, LIST.size()>& looks() {
  static const std::array<Dict, LIST.size()> table = [] {
    std::array<Dict, LIST.size()> out;
    for (size_t i = 0; i < LIST.size(); ++i) {
      const SkinDef& s = LIST[i];
      // An empty chi marks a skin without a look; its record stays empty.
      if (s.chi.empty()) continue;
      out[i] = Dict{{"metal", s.metal}, {"blade", s.blade}, {"chi", s.chi},  {"wrap", s.wrap},
                    {"shaft", s.shaft}, {"crest", s.crest}, {"aura", s.aura}};
    }
    return out;
  }();
  return table;
}

}  // namespace

size_t index_of(std::string_view id) {
  for (size_t i = 0; i < LIST.size(); ++i)
    if (LIST[i].id == id) return i;
  return 0;  // DEFAULT is first
}

std::string sanitize(std::string_view id) {
  return std::string(LIST[index_of(id)].id);
}

const Dict& look(std::string_view id) {
  return looks()[index_of(id)];
}

std::string title(std::string_view hero, std::string_view skin) {
  const HeroNames* names = &NAMES[0];
  for (const HeroNames& n : NAMES)
    if (n.hero == hero) names = &n;
  return std::string(names->names[index_of(skin)]);
}

std::string step(std::string_view id, int delta) {
  const auto n = static_cast<int64_t>(LIST.size());
  // The remainder lies in -9..9, so adding n keeps the sum from going negative: -1 from position 0
  // gives 9.
  int64_t i = (static_cast<int64_t>(index_of(id)) + delta % n + n) % n;
  return std::string(LIST[static_cast<size_t>(i)].id);
}

}  // namespace zerav::Skins

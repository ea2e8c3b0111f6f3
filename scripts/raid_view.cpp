/*
 * Switches a monster view to the raid's boss, then sets the raid's health on the view's
 * definition.
 */
#include "scripts/raid_view.hpp"

#include "scripts/monster.hpp"

namespace zerav::RaidView {

void apply(MonsterView& view, const Dict& raid) {
  if (raid.empty()) return;
  const std::string boss = raid.get_text("boss");
  // Repeated events for the same boss do not apply it again.
  if (view.boss_id() != boss) view.apply_boss(boss);
  if (view.boss_def.empty()) return;
  if (raid.has("max_hp")) {
    Dict copy = view.boss_def;
    copy.set("max_hp", raid.get_float("max_hp", copy.get_float("max_hp")));
    view.boss_def = std::move(copy);
  }
}

}  // namespace zerav::RaidView

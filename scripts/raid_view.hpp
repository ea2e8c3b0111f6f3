// Turns the monster view of a raid slot into the raid's boss: the catalogue's boss, with the
// health the raid record gives it. The catalogue's own definition is never changed.
#pragma once

#include "engine/core/value.hpp"
#include "shared/raid_rules.hpp"

namespace zerav {

class MonsterView;

namespace RaidView {

constexpr int SLOTS = RaidRules::SLOTS;

// `raid` is the raid record of the "raid" event (`boss`, `max_hp`, ...); {} does nothing.
void apply(MonsterView& view, const Dict& raid);

}  // namespace RaidView
}  // namespace zerav

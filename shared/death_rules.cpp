/*
 * Decides when a fallen character may choose and what each way back costs; the gold is tested here
 * but not taken.
 */
#include "shared/death_rules.hpp"

#include <fmt/format.h>

namespace zerav::DeathRules {

bool can_choose(double left) {
  // The 0.001 absorbs rounding: with 28.5 seconds left, 1.5 have passed and the choice opens.
  return DOWN_SECONDS - left >= CHOICE_AFTER - 0.001;
}

ReviveResult revive(std::string_view kind, int64_t gold) {
  ReviveResult r;
  if (kind == "city") {
    r.ok = true;
    r.where = "city";
    r.hp = 1.0;
  } else if (kind == "here") {
    // Set before the gold test, so a refusal also carries the price.
    r.cost = REVIVE_GOLD;
    if (gold < REVIVE_GOLD) {
      r.reason = fmt::format("Necesitás {} de oro para resucitar acá", REVIVE_GOLD);
    } else {
      r.ok = true;
      r.where = "here";
      r.hp = REVIVE_HP;
    }
  } else {
    r.reason = "Opción desconocida";
  }
  return r;
}

Dict ReviveResult::to_dict() const {
  Dict d;
  d.set("ok", ok);
  d.set("where", where);
  d.set("cost", cost);
  d.set("hp", hp);
  d.set("reason", reason);
  return d;
}

}  // namespace zerav::DeathRules

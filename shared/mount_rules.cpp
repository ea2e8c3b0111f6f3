/*
 * Runs a character's mounts as functions that leave the record passed in unchanged and return the
 * next one. summon starts a timer, tick runs it down and seats the rider, and dismount ends either
 * phase, with a cooldown only after riding. summon_problem is the one gate for starting, so summon
 * and the reason text always agree.
 */
#include "shared/mount_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav::MountRules {

namespace {

bool owns(const Dict& state, std::string_view id) {
  const Value* owned = state.find("owned");
  if (!owned || !owned->is_list()) return false;
  const List& l = owned->list();
  return std::any_of(l.begin(), l.end(),
                     [&](const Value& v) { return v.is_text() && v.text() == id; });
}

// A timer still runs while above the tolerance.
bool running(double left) {
  return left > TIMER_TOLERANCE;
}

bool rides_or_summons(const Dict& state) {
  return state.get_bool("mounted") || running(state.get_float("summon_left"));
}

}  // namespace

const Mount* find(std::string_view id) {
  for (const Mount& m : MOUNTS) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

Dict new_state() {
  return Dict{{"owned", List{}},
              {"active", ""},
              {"mounted", false},
              {"summon_left", 0.0},
              {"cooldown", 0.0}};
}

Dict grant(const Dict& state, std::string_view id) {
  // An unknown or already owned id changes nothing, so granting twice leaves no duplicate.
  if (!find(id) || owns(state, id)) return state;
  Dict out = state;
  List owned = state.get_list("owned");
  owned.emplace_back(std::string(id));
  out.set("owned", std::move(owned));
  if (state.get_text("active").empty()) out.set("active", std::string(id));
  return out;
}

Dict choose(const Dict& state, std::string_view id) {
  if (!owns(state, id)) return state;
  // Choosing goes through dismount, so picking a mount while riding gets the rider off and starts
  // the cooldown.
  Dict out = dismount(state);
  out.set("active", std::string(id));
  return out;
}

std::string summon_problem(const Dict& state) {
  if (state.get_text("active").empty()) return "Todavía no tenés montura";
  if (rides_or_summons(state)) return "Ya estás invocando tu montura";
  // Rounding up keeps the message from saying 0: with 0.2 s left it reads 1.
  if (const double cd = state.get_float("cooldown"); running(cd)) {
    return fmt::format("Esperá {:.0f} s para volver a montar", std::ceil(cd));
  }
  return "";
}

Dict summon(const Dict& state) {
  if (!summon_problem(state).empty()) return state;
  Dict out = state;
  out.set("summon_left", SUMMON_TIME);
  return out;
}

Dict dismount(const Dict& state) {
  if (!rides_or_summons(state)) return state;
  Dict out = state;
  // Only getting off starts the wait; a cancelled summon does not.
  if (state.get_bool("mounted")) out.set("cooldown", COOLDOWN);
  out.set("mounted", false);
  out.set("summon_left", 0.0);
  return out;
}

Dict tick(const Dict& state, double elapsed) {
  // The negated test turns a NaN into 0 as well as a negative number; a NaN would wipe the timers
  // and a negative one would lengthen them.
  if (!(elapsed > 0.0)) elapsed = 0.0;
  Dict out = state;
  const double cooldown = state.get_float("cooldown") - elapsed;
  out.set("cooldown", running(cooldown) ? cooldown : 0.0);
  if (const double left = state.get_float("summon_left"); running(left)) {
    const double next = left - elapsed;
    if (!running(next)) {
      out.set("summon_left", 0.0);
      out.set("mounted", true);
    } else {
      out.set("summon_left", next);
    }
  }
  return out;
}

double speed(const Dict& state, double effects_mult) {
  // The larger factor wins, not the product: riding with an effect of 1.2 gives 1.6, and with 2.0
  // gives 2.0.
  return state.get_bool("mounted") ? std::max(SPEED_MULT, effects_mult) : effects_mult;
}

std::string shown(const Dict& state) {
  return state.get_bool("mounted") ? state.get_text("active") : std::string();
}

Dict to_save(const Dict& state) {
  return Dict{{"owned", state.get_list("owned")}, {"active", state.get_text("active")}};
}

Dict sanitize(const Value& raw) {
  Dict out = new_state();
  if (!raw.is_dict()) return out;
  const Dict& in = raw.dict();
  // Replaying the saved ids through grant drops unknown ones and repeats, and makes the first
  // valid one active in case the saved choice is not owned.
  for (const Value& id : in.get_list("owned")) out = grant(out, id.as_text());
  if (const std::string active = in.get_text("active"); owns(out, active)) {
    out.set("active", active);
  }
  return out;
}

}  // namespace zerav::MountRules

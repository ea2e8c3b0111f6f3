/*
 * Builds the effect entries that are sent to a client and rebuilds them on arrival. `collect` and
 * `from_engine` turn running states into entries through `make_entry`, which joins the kind and
 * icon from `def_of` with the filled texts from `describe`; the companion skill has its own path
 * in `pet_entry`. `sanitize` runs received data through the same builders, so names, descriptions
 * and kinds always come from the local tables and not from the message. `signature` and
 * `remaining` work on finished entries, and nothing here keeps state between calls.
 */
#include "shared/status_effects.hpp"

#include "engine/core/numbers.hpp"
#include "shared/pvp_rules.hpp"
#include "shared/spirits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace zerav::StatusEffects {

namespace {

const Local* local_of(std::string_view id) {
  for (const Local& l : EFFECTS) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

const Text* text_of(std::string_view id) {
  for (const Text& t : TEXTS) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Times travel snapped to tenths, halves up.
double snap_tenths_up(double x) {
  // ENDLESS passes through unchanged: floor(-10 + 0.5) is -10, which gives -1.0 again.
  return std::floor(x * 10.0 + 0.5) / 10.0;
}

// A whole number without decimals (within a small tolerance), else one decimal.
std::string number_text(double x) {
  if (!std::isfinite(x)) x = 0.0;
  const double whole = std::round(x);
  // The tolerance is relative above 1 and fixed at 0.00001 below it, so 2.000001 prints as "2" and
  // 2.04 goes on to the one-decimal form.
  if (std::fabs(x - whole) < std::max(0.00001, 0.00001 * std::fabs(x))) {
    return fmt::format("{}", num::round_half_away(whole));
  }
  // Adding 0.0 turns a negative zero into zero: -0.04 prints "0.0", not "-0.0".
  return fmt::format("{:.1f}", std::round(x * 10.0) / 10.0 + 0.0);
}

// Goes over the pattern once, so inserted text is never scanned for placeholders. An unknown key
// or an unclosed brace is copied as it stands. With 3 stacks of value 0.8, `{t}` gives "2.4".
std::string fill(std::string_view pattern, int64_t stacks, double value) {
  std::string out;
  out.reserve(pattern.size() + 8);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
      const char key = pattern[i + 1];
      if (key == 'n') {
        out += std::to_string(stacks);
        i += 2;
        continue;
      }
      if (key == 'v') {
        out += number_text(value);
        i += 2;
        continue;
      }
      if (key == 't') {
        out += number_text(value * static_cast<double>(stacks));
        i += 2;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

Dict make_entry(std::string_view id, double left, int64_t stacks, double value) {
  const Dict d = def_of(id);
  // Raised before the texts are made, so that the `stacks` field and the number shown in the texts
  // agree.
  stacks = std::max<int64_t>(1, stacks);
  const Dict texts = describe(id, stacks, value);
  return Dict{{"id", std::string(id)},          {"kind", d.get_text("kind")},
              {"left", snap_tenths_up(left)},   {"stacks", stacks},
              {"icon", d.get_text("icon")},     {"value", value},
              {"name", texts.get_text("name")}, {"desc", texts.get_text("desc")}};
}

// The companion-skill entry of a spirit; nothing when the spirit has no skill.
std::optional<Dict> pet_entry(std::string_view spirit_id, double left) {
  const std::optional<Spirits::Skill> skill = Spirits::skill(spirit_id);
  if (!skill) return std::nullopt;
  const std::string amount = number_text(skill->value);
  std::string desc;
  if (skill->act == "heal") {
    desc = fmt::format("Te cura {}% de la vida", amount);
  } else if (skill->act == "shield") {
    desc = fmt::format("Escudo de {}% de tu vida", amount);
  } else if (skill->act == "strike") {
    desc = fmt::format("Golpe de {} veces su ataque", amount);
  } else {
    // Any other act is described by the effect that the skill gives, at one stack.
    desc = describe(skill->effect, 1, skill->value).get_text("desc");
  }
  return Dict{{"id", "pet_skill"},
              {"kind", "companion"},
              {"left", snap_tenths_up(left)},
              {"stacks", 1},
              {"icon", std::string(spirit_id)},
              {"value", skill->value},
              {"name", std::string(skill->name)},
              {"desc", std::move(desc)}};
}

// A received field as a number: a text counts as the number it spells (0 when none); a missing
// field, or one of another kind, gives `def`.
double read_number(const Dict& item, std::string_view key, double def) {
  const Value* v = item.find(key);
  if (!v) return def;
  if (v->is_number() || v->is_bool()) return v->as_float(def);
  if (!v->is_text()) return def;
  // Blanks and control bytes are cut from both ends; the unsigned cast keeps bytes above 127 from
  // counting as negative.
  std::string_view s = v->text();
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  // std::from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double out = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be a number: "12" gives 12, but "12s" gives 0 and not `def`.
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return 0.0;
  return out;
}

}  // namespace

// The local table is searched first, so a local id hides an engine definition with the same id.
// `sanitize` takes the empty record as the sign of an unknown id.
Dict def_of(std::string_view id) {
  if (const Local* l = local_of(id)) {
    return Dict{{"kind", std::string(l->kind)}, {"icon", std::string(l->icon)}};
  }
  if (const EffectRules::Def* d = EffectRules::def(id)) {
    return Dict{{"kind", std::string(d->kind)}, {"icon", std::string(d->icon)}};
  }
  return Dict{};
}

Dict describe(std::string_view id, int64_t stacks, double value) {
  const Text* t = text_of(id);
  if (!t) return Dict{{"name", std::string(id)}, {"desc", ""}};
  return Dict{{"name", fill(t->name, stacks, value)}, {"desc", fill(t->desc, stacks, value)}};
}

// Entries come out in a fixed order, which `signature` relies on, since it compares by position.
List collect(const Dict& state) {
  List out;
  if (const double left = state.get_float("combat_left"); left > 0.0) {
    out.emplace_back(make_entry("in_combat", left, 1, 0.0));
  }
  if (const double left = state.get_float("pvp_left"); left > 0.0) {
    out.emplace_back(make_entry("pvp_lock", left, 1, 0.0));
  }
  if (const int64_t points = state.get_int("notoriety"); points > 0) {
    // The time left runs to the next lost point, not to the end of the state; the points
    // themselves travel as stacks to fill `{n}`.
    const double left = std::max(0.0, PvpRules::DECAY_SECONDS - state.get_float("clean_time"));
    out.emplace_back(make_entry("notoriety", left, points, 0.0));
  }
  if (state.get_bool("safe")) out.emplace_back(make_entry("safe_regen", ENDLESS, 1, 0.0));
  const Dict pet = state.get_dict("pet_skill");
  const std::string pet_id = pet.get_text("id");
  if (const double left = pet.get_float("left"); !pet_id.empty() && left > 0.0) {
    if (std::optional<Dict> e = pet_entry(pet_id, left)) out.emplace_back(std::move(*e));
  }
  if (const int64_t pct = state.get_int("clan_xp_pct"); pct > 0) {
    // The percentage goes in as stacks because the text uses `{n}`: 10 reads "Experiencia +10%".
    out.emplace_back(make_entry("clan_xp", ENDLESS, pct, 0.0));
  }
  return out;
}

List from_engine(const EffectRules::EffectList& fx) {
  List out;
  for (const EffectRules::Active& e : fx) {
    if (!EffectRules::has_def(e.id)) continue;
    // The value is per stack; the texts multiply it through `{t}`, so 2 stacks of poison at 3 read
    // as 6 per second.
    double value = EffectRules::per_stack(e);
    if (e.id == "shield") value = static_cast<double>(num::round_half_away(value));
    out.emplace_back(make_entry(e.id, e.left, e.stacks, value));
  }
  return out;
}

List signature(const List& list, double now_s) {
  List out;
  for (const Value& v : list) {
    if (!v.is_dict()) continue;
    const Dict& e = v.dict();
    const std::string id = e.get_text("id");
    const double left = e.get_float("left", ENDLESS);
    // Storing the end and not the time left keeps the signature steady: 12 s left at second 100
    // and 9 s left at second 103 both give 112. Endless entries and notoriety use -1, so the
    // notoriety countdown never changes the signature by itself.
    const int64_t end = (left < 0.0 || id == "notoriety") ? -1 : num::round_half_away(now_s + left);
    out.emplace_back(
        List{id, e.get_int("stacks", 1), end, num::round_half_away(e.get_float("value", 0.0))});
  }
  return out;
}

List sanitize(const Value& raw) {
  List out;
  if (!raw.is_list()) return out;
  const List& items = raw.list();
  // The cap counts raw items, so an entry skipped below still uses up a place.
  const size_t n = std::min(items.size(), static_cast<size_t>(MAX_ENTRIES));
  for (size_t i = 0; i < n; ++i) {
    if (!items[i].is_dict()) continue;
    const Dict& item = items[i].dict();
    const std::string id = item.get_text("id");
    if (def_of(id).empty()) continue;
    if (id == "pet_skill") {
      const double left = num::clamp(read_number(item, "left", 0.0), 0.0, PET_MAX_LEFT);
      // Only the time left and the spirit id, carried as the icon, are taken from the message; an
      // id without a skill drops the entry.
      if (std::optional<Dict> e = pet_entry(item.get_text("icon"), left)) {
        out.emplace_back(std::move(*e));
      }
      continue;
    }
    double left = num::clamp(read_number(item, "left", ENDLESS), ENDLESS, MAX_LEFT);
    // Any negative time counts as endless, so -0.5 becomes ENDLESS, the same as a missing field.
    if (left < 0.0) left = ENDLESS;
    const int64_t stacks =
        num::clamp_int(num::trunc_to_int(read_number(item, "stacks", 1.0)), 1, MAX_STACKS);
    // A text such as "nan" reads as a number, so the value is made finite before it is clamped.
    const double value =
        num::clamp(num::finite_or(read_number(item, "value", 0.0), 0.0), -MAX_VALUE, MAX_VALUE);
    out.emplace_back(make_entry(id, left, stacks, value));
  }
  return out;
}

// Both times must come from the same clock. With 10 s left at 5000 ms, 7500 ms gives 7.5; a
// `now_ms` before the arrival counts as no time passed.
double remaining(const Dict& entry, int64_t received_ms, int64_t now_ms) {
  const double left = entry.get_float("left", ENDLESS);
  if (left < 0.0) return ENDLESS;
  const double passed = static_cast<double>(std::max<int64_t>(0, now_ms - received_ms)) / 1000.0;
  return std::max(0.0, left - passed);
}

}  // namespace zerav::StatusEffects

/*
 * Decides which looks a character owns, how new ones are gained and which are worn. Ownership is
 * asked through owns, which takes free looks from the catalogue and the rest from the key list in
 * the state. Purchases, chests, achievements and the gift of an earlier skin all add their key
 * through with_owned. Each change comes back as a new state, and buy only reports its cost: taking
 * the gold is left to the caller. Stored data passes through sanitize, which rebuilds a state from
 * what the catalogues recognise.
 */
#include "shared/cosmetics.hpp"

#include <algorithm>
#include <span>

#include "shared/looks.hpp"
#include "shared/skins.hpp"

namespace zerav::Cosmetics {

namespace {

const Look* in(std::span<const Look> table, std::string_view id) {
  for (const Look& l : table) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

std::span<const Look> table_of(std::string_view kind) {
  if (kind == WEAPON) return WEAPONS;
  if (kind == OUTFIT) return OUTFITS;
  // An unknown kind gets an empty table, so lookups and loops simply find nothing and need no
  // check of their own.
  return {};
}

const Achievement* achievement(std::string_view id) {
  for (const Achievement& a : ACHIEVEMENTS) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

bool reached(const Achievement& a, const Dict& facts) {
  // Both goals must be met, and a missing fact counts as 0, which satisfies a goal of 0. With only
  // level 12 given, nivel_10 is reached and primer_companero is not.
  return facts.get_int("level", 0) >= a.level && facts.get_int("pets", 0) >= a.pets;
}

bool listed(const List& owned, std::string_view k) {
  return std::any_of(owned.begin(), owned.end(),
                     [k](const Value& v) { return v.is_text() && v.text() == k; });
}

Dict with_owned(const Dict& state, std::string_view k) {
  Dict out = state;
  List owned = state.get_list("owned");
  // Adding a key twice leaves the list unchanged, so it stays free of duplicates and in the order
  // gained.
  if (!listed(owned, k)) owned.emplace_back(k);
  out.set("owned", std::move(owned));
  return out;
}

Dict record_of(std::string_view kind, const Look& l) {
  Dict d{{"source", l.source}};
  if (l.source == SHOP) d.set("price", l.price);
  if (l.source == ACHIEVEMENT) d.set("achievement", l.achievement);
  if (kind == OUTFIT) {
    d.set("name_es", l.name_es);
    d.set("tone", List{l.tone.hue, l.tone.sat, l.tone.val});
  }
  return d;
}

}  // namespace

Dict new_state() {
  return Dict{{"owned", List{}}, {"weapon", DEFAULT_WEAPON}, {"outfit", DEFAULT_OUTFIT}};
}

std::string key(std::string_view kind, std::string_view id) {
  // The kind is part of the key because ids repeat between tables: weapon:jade and outfit:jade are
  // different looks.
  std::string out(kind);
  out += ':';
  out += id;
  return out;
}

Dict catalog(std::string_view kind) {
  Dict out;
  for (const Look& l : table_of(kind)) out.set(l.id, record_of(kind, l));
  return out;
}

const Look* look(std::string_view kind, std::string_view id) {
  return in(table_of(kind), id);
}

Dict info(std::string_view kind, std::string_view id) {
  const Look* l = look(kind, id);
  return l ? record_of(kind, *l) : Dict{};
}

std::string_view message(std::string_view code) {
  for (const Message& m : MESSAGES) {
    if (m.code == code) return m.text;
  }
  return OTHER_MESSAGE;
}

std::string title(std::string_view kind, std::string_view id, std::string_view hero) {
  if (kind == WEAPON) return Skins::title(hero, id);
  const Look* l = look(OUTFIT, id);
  return std::string(l && !l->name_es.empty() ? l->name_es : id);
}

std::vector<std::string> parse(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view kind = text.substr(0, colon);
  const std::string_view id = text.substr(colon + 1);
  // Looking the id up here lets callers use the result of look on the two parts without a null
  // check.
  if (id.find(':') != std::string_view::npos || !look(kind, id)) return {};
  return {std::string(kind), std::string(id)};
}

bool owns(const Dict& state, std::string_view kind, std::string_view id) {
  const Look* l = look(kind, id);
  if (!l) return false;
  // Answered before the state is read, so the default looks are owned even when the list is
  // missing.
  if (l->source == FREE) return true;
  const Value& owned = state.get("owned");
  return owned.is_list() && listed(owned.list(), key(kind, id));
}

Dict legacy_gift(const Dict& state, std::string_view earlier_skin) {
  const Look* l = look(WEAPON, earlier_skin);
  // Free and unknown skins need no gift. Any other is added to the list and also put on, replacing
  // the weapon look worn until then.
  if (!l || l->source == FREE) return state;
  Dict out = with_owned(state, key(WEAPON, earlier_skin));
  out.set(WEAPON, earlier_skin);
  return out;
}

Dict sanitize(const Value& raw) {
  if (!raw.is_dict()) return new_state();
  const Dict& d = raw.dict();
  List owned;
  const Value& raw_owned = d.get("owned");
  if (raw_owned.is_list()) {
    for (const Value& v : raw_owned.list()) {
      if (!v.is_text()) continue;
      const std::vector<std::string> parts = parse(v.text());
      // The order matters: parts is indexed only once it is known not to be empty. Free looks are
      // dropped because the list never holds them.
      if (parts.empty() || look(parts[0], parts[1])->source == FREE) continue;
      if (!listed(owned, v.text())) owned.push_back(v);
    }
  }
  // Starts from the defaults, then takes each worn id only if the cleaned list grants it. Wearing
  // a look whose key was dropped above therefore falls back to basica or original.
  Dict out{{"owned", std::move(owned)}, {"weapon", DEFAULT_WEAPON}, {"outfit", DEFAULT_OUTFIT}};
  const std::string weapon = d.get_text(WEAPON);
  const std::string outfit = d.get_text(OUTFIT);
  if (owns(out, WEAPON, weapon)) out.set(WEAPON, weapon);
  if (owns(out, OUTFIT, outfit)) out.set(OUTFIT, outfit);
  return out;
}

Purchase buy(const Dict& state, std::string_view kind, std::string_view id, int64_t gold) {
  const Look* l = look(kind, id);
  if (!l) return {state, std::string(UNKNOWN), 0};
  // Asked before the source, so an owned chest look reports owned rather than not_sold. Free looks
  // always stop here too.
  if (owns(state, kind, id)) return {state, std::string(OWNED), 0};
  if (l->source != SHOP) return {state, std::string(NOT_SOLD), 0};
  // Gold equal to the price is enough.
  if (gold < l->price) return {state, std::string(NO_GOLD), 0};
  return {with_owned(state, key(kind, id)), {}, l->price};
}

Outcome equip(const Dict& state, std::string_view kind, std::string_view id) {
  if (!look(kind, id)) return {state, std::string(UNKNOWN)};
  if (!owns(state, kind, id)) return {state, std::string(LOCKED)};
  Dict out = state;
  // The kind doubles as the state's field name; the lookup above has already limited it to weapon
  // or outfit.
  out.set(kind, id);
  return {std::move(out), {}};
}

std::vector<std::string> achieved(const Dict& facts) {
  std::vector<std::string> out;
  for (const Achievement& a : ACHIEVEMENTS) {
    if (reached(a, facts)) out.emplace_back(a.id);
  }
  return out;
}

Grant grant_achievements(const Dict& state, const Dict& facts) {
  Grant g{state, {}};
  for (std::string_view kind : KINDS) {
    for (const Look& l : table_of(kind)) {
      if (l.source != ACHIEVEMENT) continue;
      const Achievement* a = achievement(l.achievement);
      // Ownership is tested on the growing state, so calling again with the same facts adds
      // nothing. Level 30 on a new state gives weapon:trueno, weapon:imperio and outfit:dorado.
      if (!a || !reached(*a, facts) || owns(g.state, kind, l.id)) continue;
      g.state = with_owned(g.state, key(kind, l.id));
      g.added.push_back(key(kind, l.id));
    }
  }
  return g;
}

std::vector<std::string> chest_pool(const Dict& state) {
  std::vector<std::string> out;
  for (std::string_view kind : KINDS) {
    for (const Look& l : table_of(kind)) {
      // Owned looks leave the pool, so a chest never repeats one. A new state has six candidates,
      // weapons first.
      if (l.source == CHEST && !owns(state, kind, l.id)) out.push_back(key(kind, l.id));
    }
  }
  return out;
}

ChestWin chest_roll(const Dict& state, double roll, int64_t pick) {
  const std::vector<std::string> pool = chest_pool(state);
  // Written as a negation so that a NaN roll wins nothing. The empty test also protects the
  // remainder below from dividing by zero.
  if (!(roll < CHEST_CHANCE) || pool.empty()) return {state, {}};
  // The magnitude as unsigned, so that the lowest int64 has one too.
  const uint64_t magnitude =
      pick < 0 ? uint64_t{0} - static_cast<uint64_t>(pick) : static_cast<uint64_t>(pick);
  // With the six keys of a new state, a pick of 8 or -8 gives index 2, weapon:fenix.
  const std::string& won = pool[magnitude % pool.size()];
  return {with_owned(state, won), won};
}

std::string look_with(std::string_view base, std::string_view outfit) {
  const Look* l = look(OUTFIT, outfit);
  if (!l || l->id == DEFAULT_OUTFIT) return Looks::sanitize(Value(base));
  const Looks::Parts parts = Looks::parse(base);
  // Turns the hue into a signed shift: sakura's 320 becomes -40, while cielo's 175 stays.
  const int64_t hue = l->tone.hue > 180 ? l->tone.hue - 360 : l->tone.hue;
  return Looks::make(hue, l->tone.sat, l->tone.val, parts.skin, parts.hair);
}

}  // namespace zerav::Cosmetics

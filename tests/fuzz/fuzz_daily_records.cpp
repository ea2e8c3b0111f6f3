// Stored daily records, board states, market books, wardrobes and AUTO settings: cleaning must
// never fail and must be a fixed point, offer ids must come out unique, and every transition
// handles whatever the cleaner lets through. (The records are values, so a transition cannot
// change the one it is given; what it returns is not checked against the cleaner here.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "engine/core/json.hpp"
#include "shared/auto_rules.hpp"
#include "shared/board_rules.hpp"
#include "shared/cosmetics.hpp"
#include "shared/market_rules.hpp"
#include "shared/missions.hpp"

namespace {

using namespace zerav;

void check_missions(const Value& raw) {
  const Dict s = Missions::sanitize(raw);
  if (Missions::sanitize(Value(s)) != s) std::abort();
  for (const Missions::Mission& m : Missions::MISSIONS) {
    (void)Missions::claim(Missions::advance(s, m.event, 1000), m.id);
  }
  (void)Missions::check_in(Missions::roll(s, "2026-12-31"));
  (void)Missions::pending(s);
}

void check_board(const Value& raw) {
  const Dict s = BoardRules::sanitize(raw);
  if (BoardRules::sanitize(Value(s)) != s) std::abort();
  const Dict have{{"steel", 100}, {"herbs", 100}, {"crystals", 100}};
  for (const BoardRules::Task& t : BoardRules::POOL) {
    const Dict taken = BoardRules::take(s, t.id).state;
    (void)BoardRules::turn_in(BoardRules::advance(taken, t.event, 100), t.id, have);
    (void)BoardRules::drop(taken, t.id);
  }
  for (const BoardRules::Weekly& w : BoardRules::WEEKLY) (void)BoardRules::claim_weekly(s, w.id);
  (void)BoardRules::pending(s, have);
  (void)BoardRules::week_of(s.get_text("day"));
}

void check_market(const Value& raw) {
  const Dict book = Market::sanitize(raw);
  if (Market::sanitize(Value(book)) != book) std::abort();
  std::set<int64_t> ids;
  for (const Value& offer : book.get("listings").list()) {
    const int64_t id = offer.dict().get_int("id");
    if (!ids.insert(id).second || id >= book.get_int("next")) std::abort();
    (void)Market::item_price(offer.dict().get_dict("item"));
  }
  for (int64_t id : ids) {
    if (Market::remove(book, id).get("listings").list().size() + 1 != ids.size()) std::abort();
    (void)Market::sell(book, id, "x");
  }
  (void)Market::publish(book, "s", "S", Dict{{"lot", "steel"}}, 50);
}

void check_wardrobe(const Value& raw) {
  const Dict s = Cosmetics::sanitize(raw);
  if (Cosmetics::sanitize(Value(s)) != s) std::abort();
  (void)Cosmetics::chest_roll(s, 0.0, -1);
  (void)Cosmetics::grant_achievements(s, Dict{{"level", 99}, {"pets", 9}});
  if (raw.is_dict()) (void)Cosmetics::look_with(raw.dict().get_text("look"), "carmesi");
}

void check_auto(const Value& raw) {
  const Dict s = AutoRules::sanitize(raw);
  if (AutoRules::sanitize(Value(s)) != s) std::abort();
  const int64_t hp = s.get_int("hp_at");
  if (hp < 0 || hp > AutoRules::MAX_AT) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto v = zerav::json::parse(text);
  if (!v) return 0;
  check_missions(*v);
  check_board(*v);
  check_market(*v);
  check_wardrobe(*v);
  check_auto(*v);
  return 0;
}

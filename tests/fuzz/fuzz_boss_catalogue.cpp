// Boss catalogues from disk: whatever the file holds, reading, the checks, the valley pick, the
// portrait, strike points and the loot roll must never fail, and a roll must keep its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "shared/boss_body.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/grade_db.hpp"

// Parses the input as JSON, takes a boss list from it and walks the entries through the portrait,
// strike, loot and landing calls. One generator serves the whole list, so the rolls for a boss
// depend on the entries before it. Strike counts, loot sizes and the grade and rarity ranges are
// asserted with abort; the other calls only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zerav;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto v = json::parse(text);
  if (!v) return 0;
  const List list = Bosses::definitions_of(*v);
  (void)Bosses::validate(list);
  (void)Bosses::validate(v->list_or_empty());
  for (int level : {-5, 1, 60, 500}) (void)Bosses::pick(list, level, -3);
  // The constant seed lets a failing input replay with the same rolls.
  Pcg32 rng(1);
  for (const Value& b : list) {
    const Dict& boss = b.dict();
    (void)Bosses::title_of(boss);
    (void)Bosses::portrait(boss);
    (void)Bosses::damage_taken(boss, 100.0);
    for (const Value& p : boss.sub_list("aoe_patterns")) {
      if (Bosses::strike_points(p.dict_or_empty(), {}, {1.0, 0.0, 1.0}, rng).size() >
          static_cast<size_t>(Bosses::MAX_PIECES)) {
        std::abort();
      }
    }
    const Dict loot = Bosses::roll_loot(boss, rng);
    if (loot.sub("currencies").size() != Bosses::CURRENCIES.size()) std::abort();
    const List& pieces = loot.sub_list("pieces");
    if (pieces.size() > static_cast<size_t>(Bosses::MAX_PIECES)) std::abort();
    for (const Value& p : pieces) {
      const int64_t grade = p.dict().get_int("grade", -1);
      const int64_t rarity = p.dict().get_int("rarity", -1);
      // The -1 defaults make a piece without a grade or rarity fail here, so both must be present.
      if (grade < 0 || grade >= GradeDb::COUNT || rarity < 0 || rarity > 3) std::abort();
    }
    (void)BossBody::lands(boss.get_text("id"), {}, 0.3, {1.0, 0.0, 1.0});
  }
  return 0;
}

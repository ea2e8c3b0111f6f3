// Gear records and loadouts from the network and storage, and the gear stats table from disk:
// cleaning must never fail, must respect its bounds and must be a fixed point; the gear
// transitions must accept whatever the cleaner gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "shared/gear_stat_calculator.hpp"
#include "shared/items.hpp"
#include "shared/skill_db.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zerav;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto v = json::parse(text);
  if (!v) return 0;

  (void)GearStatCalculator::check(*v);

  const Dict gear = Items::sanitize(*v);
  if (Items::sanitize(Value(gear)) != gear) std::abort();
  const List items = gear.get_list("items");
  if (items.size() > static_cast<size_t>(Items::CAPACITY)) std::abort();
  std::set<int64_t> uids;
  std::vector<int64_t> all;
  for (const Value& item : items) {
    const int64_t uid = item.dict().get_int("uid");
    if (uid <= 0 || uid >= gear.get_int("next_uid") || !uids.insert(uid).second) std::abort();
    all.push_back(uid);
  }
  for (const auto& e : gear.get_dict("equipped"))
    if (Items::find(gear, e.value.as_int()).get_text("slot") != e.key) std::abort();

  FixedRandom rng{0.3, 0.7, 0.1};
  for (int64_t uid : all) {
    (void)Items::name_of(Items::find(gear, uid));
    (void)Items::upgrade(gear, uid, Dict{{"gold", 1000000}, {"steel", 1000000}}, 0.9, 0.1);
    (void)Items::fuse(gear, uid);
    (void)Items::equip(gear, uid);
  }
  (void)Items::salvage(gear, all);
  (void)Items::bonus(gear);
  (void)Items::add(gear, "ring", 1, 3);
  (void)Items::roll("golem", rng, 0.5);

  if (v->is_dict()) {
    const Dict loadout = Skills::full_loadout("lyra", v->dict());
    if (Skills::full_loadout("lyra", loadout) != loadout) std::abort();
  }
  return 0;
}

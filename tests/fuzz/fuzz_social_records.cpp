// Stored clan registries and arena standings, and live party registries: cleaning must never
// fail and must be a fixed point, and every transition handles whatever the cleaner let
// through. (The records are values, so a transition cannot change the one it is given; what it
// returns is not checked against the cleaner here.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.hpp"
#include "shared/arena_rules.hpp"
#include "shared/clan_ranks.hpp"
#include "shared/clans.hpp"
#include "shared/party.hpp"
#include "shared/raid_rules.hpp"
#include "shared/siege.hpp"

namespace {

using namespace zerav;

void check_clans(const Value& raw) {
  const Dict reg = Clans::sanitize(raw, 6);
  if (Clans::sanitize(Value(reg), 6) != reg) std::abort();
  std::vector<std::string> keys{"", "nobody"};
  for (const auto& c : reg.get_dict("clans"))
    for (const std::string& k : c.value.dict().get_dict("members").keys()) keys.push_back(k);
  const Dict info{{"name", "N"}, {"level", 1}, {"power", 0}};
  Dict invites;
  for (const std::string& a : keys) {
    (void)Clans::create(reg, a, info, "Clan Nuevo");
    (void)Clans::join(reg, a, info, "Clan Nuevo", true);
    (void)Clans::leave(reg, a);
    (void)Clans::claim(reg, a);
    (void)Clans::taxed(reg, a);
    (void)Clans::clan_record(reg, a, keys);
    (void)ClanRanks::set_open(reg, a, false);
    (void)ClanRanks::donate(reg, a, 5000, 5000);
    for (const std::string& b : keys) {
      for (std::string_view rank : {"sub", "elder", "member"})
        (void)ClanRanks::set_rank(reg, a, b, rank);
      (void)ClanRanks::transfer(reg, a, b);
      (void)ClanRanks::kick(reg, a, b);
      invites = ClanRanks::invite(reg, invites, a, b, 1.0).invites;
    }
  }
  for (const auto& c : reg.get_dict("clans")) {
    const int64_t id = std::stoll(c.key);
    (void)Clans::crown(reg, id);
    (void)Clans::badge(reg, id);
    (void)Clans::member_named(reg, id, "N");
    // A crowned registry cleans to itself too: rewards and lords survive a reload.
    const Dict crowned = Clans::crown(reg, id);
    if (Clans::sanitize(Value(crowned), 6) !=
        Clans::sanitize(Value(Clans::sanitize(Value(crowned), 6)), 6)) {
      std::abort();
    }
  }
  (void)Clans::share_tax(reg, 7);
  (void)Clans::war_state(reg, {1, 2}, {0.5}, 3, Siege::window(0, 0), "", 0);
}

void check_arena(const Value& raw) {
  const Dict standings = ArenaRules::sanitize(raw, 1);
  if (ArenaRules::sanitize(Value(standings), 1) != standings) std::abort();
  const Dict& records = standings.get("records").dict();
  for (const auto& r : records) {
    (void)ArenaRules::settle(r.value.dict(), "win", 1000, "d");
    (void)ArenaRules::fights_today(r.value.dict(), "d");
  }
  (void)ArenaRules::ranking(records, standings.get_int("week"));
  const ArenaRules::Season s = ArenaRules::close_season(records, standings.get_int("week"), 2);
  for (const auto& p : s.prizes)
    if (p.value.as_int() <= 0 || p.value.as_int() > ArenaRules::PRIZE_MAX) std::abort();
}

void check_party(const Value& raw) {
  // Party registries are live state, never stored: any record must still be handled.
  const Dict reg = raw.is_dict() ? raw.dict() : Party::new_registry();
  for (int64_t a = 0; a < 4; ++a) {
    (void)Party::accept(reg, a, 5.0);
    (void)Party::decline(reg, a);
    (void)Party::leave(reg, a);
    (void)Party::forget(reg, a);
    for (int64_t b = 0; b < 4; ++b) {
      (void)Party::invite(reg, a, b, 1.0);
      (void)Party::kick(reg, a, b);
      (void)Party::allies(reg, a, b);
    }
  }
  (void)Party::expire(reg, 100.0);
  (void)RaidRules::count_run(reg, "0", "d");
  (void)RaidRules::runs_today(reg, "0", "d");
  (void)Party::kill_shares(reg, {1, 2}, {{1, {0, 0, 0}}, {2, {1, 0, 1}}}, {0, 0, 0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto v = zerav::json::parse(text);
  if (!v) return 0;
  check_clans(*v);
  check_arena(*v);
  check_party(*v);
  return 0;
}

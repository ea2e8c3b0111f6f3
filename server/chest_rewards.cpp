/*
 * Applies the result of a chest draw to one player and then tells the client about it. Each
 * currency goes either to the wallet or to the progress kept in the story, and the pieces go into
 * the bag one at a time. The messages and the save come last, because they carry the state the
 * loops have changed.
 */
#include "server/chest_rewards.hpp"

#include <algorithm>

#include "engine/core/numbers.hpp"
#include "server/game.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/items.hpp"
#include "shared/progression.hpp"

namespace zerav::server {

void open_chests(GameServer& s, Player& p, const List& chests) {
  const Dict opened =
      BossChests::open_all(chests, p.level, s.rng(), Dict{}, BossChests::have_of(p.gear));
  Dict currencies;
  Dict progress = Progression::sanitize(p.story.get("progress"));
  for (const auto& [key, value] : opened.get_dict("currencies")) {
    const int64_t n = std::max<int64_t>(0, value.as_int());
    if (n == 0) continue;
    currencies.set(key, n);
    if (key == "crystals" || key == "steel" || key == "gold" || key == "stones" || key == "cores" ||
        key == "seals" || key == "wards") {
      p.wallet.set(key, num::sat_add(p.wallet_int(key), n));
    } else {
      progress.set(key, num::sat_add(progress.get_int(key), n));
    }
  }
  p.story.set("progress", progress);
  bool gear = false;
  for (const Value& piece : opened.sub_list("pieces")) {
    // The bag is measured again before each piece. With one place left and three pieces drawn, the
    // first is added and the other two are dropped without an event.
    if (static_cast<int>(p.gear.get("items").to_list().size()) >= Items::CAPACITY) break;
    const Dict d = piece.to_dict();
    p.gear = Items::add(p.gear, d.get_text("slot"), static_cast<int>(d.get_int("rarity")),
                        static_cast<int>(d.get_int("grade")));
    s.event(p.peer, "loot", Dict{{"item", p.gear.get("items").to_list().back()}});
    gear = true;
  }
  s.event(p.peer, "gains", Dict{{"xp", 0}, {"currencies", currencies}, {"items", Dict{}}});
  if (gear) s.send(p.peer, "s_gear", List{Value(p.gear)});
  s.send_story(p);
  p.self_due = true;
  s.save(p);
}

}  // namespace zerav::server

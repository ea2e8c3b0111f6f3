/*
 * Feeds the player's deeds to the quest rules and applies what they give back. Talking, purchases
 * and the tick's position checks all end in deed, which advances the quest, pays a finished one
 * through reward, then sends and saves. Quest, progress and seen cinematics live in the player's
 * story record; only the meditation timers and sanctum flags are held here, by peer. Since deed
 * and reward read progress afresh from that record, a caller must store its own changes there
 * before reporting a deed.
 */
#include "server/game.hpp"

// The story family: the chronicle (every deed of the player counted toward the current quest,
// the reward of a finished one), talking to the people of the refuge, meditating and reaching
// the sanctum's threshold, the cultivation purchases and technique choices, and the chapter
// cinematics seen.

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/numbers.hpp"
#include "shared/combat.hpp"
#include "shared/npc_db.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/quest_db.hpp"
#include "shared/quest_requirements.hpp"
#include "shared/skill_db.hpp"

namespace zerav::server {

namespace {

namespace Text {
constexpr std::string_view NO_NPC = "No hay nadie con ese nombre en el Refugio";
constexpr std::string_view FAR = "Acercate para hablar";
constexpr std::string_view NO_BUY = "Esa compra no existe";
}  // namespace Text

// The client walks to an NPC and talks from its talk range; a little more absorbs the last
// snapshot's lag.
constexpr double TALK_SLACK = 1.5;
// A move input this long breaks a meditation off.
constexpr double MOVE_BREAKS = 0.1;

// The wallet keys a reward pays into; the others go to the progress record when it counts them,
// else to the supply bag.
constexpr std::array<std::string_view, 2> WALLET_KEYS = {"crystals", "steel"};

// Decides whether reward adds a key to the progress record or to the supply bag.
bool counted(std::string_view key) {
  return std::find(Progression::COUNT_KEYS.begin(), Progression::COUNT_KEYS.end(), key) !=
         Progression::COUNT_KEYS.end();
}

class Story : public Family {
 public:
  explicit Story(GameServer& s) : s_(s) {}

  void cine_seen(const Request& q) {
    Player& p = q.player;
    // Text that does not parse leaves the 0 in place, which the range check then refuses.
    int chapter = 0;
    std::from_chars(q.value.data(), q.value.data() + q.value.size(), chapter);
    if (chapter < 1 || chapter > 6) return;
    List seen = p.story.get("cinematics").to_list();
    // A chapter already seen ends here, so the list holds it once and nothing is sent or saved
    // again.
    for (const Value& v : seen)
      if (v.as_int() == chapter) return;
    seen.push_back(Value(chapter));
    p.story.set("cinematics", seen);
    s_.send_story(p);
    s_.save_records(p, {"story"});
  }

  void talk(const Request& q) {
    Player& p = q.player;
    const auto npc = std::find_if(NpcDb::TABLE.begin(), NpcDb::TABLE.end(),
                                  [&](const NpcDb::Npc& n) { return n.id == q.value; });
    if (npc == NpcDb::TABLE.end()) return s_.notice(p.peer, Text::NO_NPC);
    if (p.dead) return;
    if (Rules::flat_distance(p.pos(), npc->pos) > NpcDb::TALK_RANGE + TALK_SLACK)
      return s_.notice(p.peer, Text::FAR);
    deed(p, "talk", npc->id, 1);
  }

  void buy(const Request& q) {
    Player& p = q.player;
    // "skill:abc" splits into kind "skill" and id "abc"; without a colon the whole value is the
    // kind and the id is empty.
    const size_t colon = q.value.find(':');
    const std::string_view kind = q.value.substr(0, colon);
    const std::string_view id =
        colon == std::string_view::npos ? std::string_view() : q.value.substr(colon + 1);
    // Choosing a technique spends nothing, so it skips the wallet and the purchase rules.
    if (kind == "equip") return equip(p, id);
    static constexpr std::array<std::string_view, 6> KINDS = {"meridian", "skill", "fuse",
                                                              "pillar",   "shop",  "goods"};
    if (std::find(KINDS.begin(), KINDS.end(), kind) == KINDS.end())
      return s_.notice(p.peer, Text::NO_BUY);
    Dict progress = Progression::sanitize(p.story.get("progress"));
    // Gold is held in the wallet; the purchase reads and spends it from the record.
    progress.set("gold", p.wallet_int("gold"));
    const Dict wallet{{"crystals", p.wallet_int("crystals")},
                      {"steel", p.wallet_int("steel")},
                      {"progress", progress}};
    const Progression::Purchase r = Progression::buy(wallet, kind, id);
    if (!r.ok) {
      // The refusal goes from the most specific reason to the least: the pillars still missing,
      // then an empty cost, meaning there is no such purchase, and otherwise a lack of materials.
      const std::string why = kind == "pillar" ? Progression::missing_pillars(progress, id) : "";
      if (!why.empty()) return s_.notice(p.peer, why);
      return s_.notice(p.peer, Progression::cost(progress, kind, id).empty()
                                   ? Text::NO_BUY
                                   : Notice::NO_MATERIALS);
    }
    Dict after = r.progress;
    // The wallet is the amount that counts: the gold left inside the progress record is
    // overwritten from it at the next purchase.
    p.wallet.set("gold", std::max<int64_t>(0, after.get_int("gold")));
    p.wallet.set("crystals", std::max<int64_t>(0, r.crystals));
    p.wallet.set("steel", std::max<int64_t>(0, r.steel));
    p.story.set("progress", after);
    if (kind == "shop") {
      // Each potion kind is topped up by the same amount and stops at 999, so a full stack gains
      // nothing.
      for (std::string_view k : POTION_KINDS)
        p.supplies.set(k,
                       std::min<int64_t>(999, p.supplies.get_int(k) + Progression::SHOP_POTIONS));
    }
    s_.refresh_stats(p);
    p.self_due = true;
    s_.send_story(p);
    s_.save(p);
    // Deeds come after the purchase is stored. A deed may finish a quest whose reward adds to the
    // progress record; storing the purchase's copy later would wipe that reward out.
    if (kind == "meridian") deed(p, "upgrade_meridian", "", 1);
    if (kind == "skill") deed(p, "upgrade_skill", "", 1);
    if (kind == "pillar") deed(p, "upgrade_pillar", "", 1);
    if (kind == "shop") deed(p, "shop", "", 1);
  }

  // Advances the quest with one deed. The rule also gets a snapshot of level, power, progress and
  // gear, taken at the moment of the deed, so requirements are judged on current values.
  void deed(Player& p, std::string_view type, std::string_view target, int64_t amount) override {
    const Dict state = QuestDb::sanitize(p.story.get("quest"));
    const Dict progress = Progression::sanitize(p.story.get("progress"));
    const Dict have = QuestRequirements::snapshot(
        p.level, PowerCalc::power(p.hero, p.level, p.gear, progress), progress, p.gear);
    const QuestDb::Advance a = QuestDb::advance(state, type, target, amount, have);
    // Tick and purchases report deeds without asking whether the quest wants them; one that
    // changes nothing stops here, with no send or save.
    if (a.state == state) return;
    p.story.set("quest", a.state);
    // The reward only changes the player in memory; the send and save below carry it along with
    // the new quest state.
    if (!a.finished.empty()) reward(p, a.finished);
    s_.send_story(p);
    s_.save(p);
  }

  void tick(double dt) override {
    for (auto& [peer, pp] : s_.players()) {
      Player& p = *pp;
      if (p.dead) continue;
      const glm::vec3 at = p.pos();
      // Still means no real move input and no walk target pending, since a player can be walking
      // toward a target without any input.
      const bool still = glm::length(p.input) <= MOVE_BREAKS && !p.move.target;
      double& sat = meditating_[peer];
      // Moving or stepping out of range sets the timer back to zero rather than pausing it, so the
      // time has to be sat in one stretch.
      sat = still && Rules::flat_distance(at, QuestDb::MEDITATE_POINT) <= QuestDb::POINT_RANGE
                ? sat + dt
                : 0.0;
      if (sat >= QuestDb::MEDITATE_TIME) {
        // Restarting from zero lets a player who stays seated earn the deed again after another
        // full stretch.
        sat = 0.0;
        deed(p, "meditate", "", 1);
      }
      bool& there = at_sanctum_[peer];
      const bool now = Rules::flat_distance(at, QuestDb::SANCTUM_POINT) <= QuestDb::POINT_RANGE;
      // Counts the step from outside to inside, not each tick spent there. A new entry starts as
      // false, so a player first seen already inside counts once.
      if (now && !there) deed(p, "enter_sanctum", "", 1);
      there = now;
    }
  }

  // Both maps are keyed by peer, so whoever gets the same number later must not inherit a timer or
  // flag.
  void leaving(Player& p) override {
    meditating_.erase(p.peer);
    at_sanctum_.erase(p.peer);
  }

 private:
  void equip(Player& p, std::string_view id) {
    // "abc-2" gives technique "abc" and index 2; without a dash the whole id is the technique and
    // the index stays -1.
    const size_t dash = id.find('-');
    int64_t index = -1;
    if (dash != std::string_view::npos)
      std::from_chars(id.data() + dash + 1, id.data() + id.size(), index);
    Dict progress = Progression::sanitize(p.story.get("progress"));
    const Dict loadout =
        Skills::equip(p.hero, progress.get_dict("loadout"), id.substr(0, dash), index);
    // An empty loadout is the rule's refusal; returning here keeps the stored one.
    if (loadout.empty()) return s_.notice(p.peer, Text::NO_BUY);
    progress.set("loadout", loadout);
    p.story.set("progress", progress);
    s_.send_story(p);
    s_.save_records(p, {"story"});
  }

  // Pays each key of the reward to its holder: xp aside, gold and wallet keys to the wallet,
  // counted keys to progress, the rest to supplies. Negative amounts count as zero, and wallet and
  // progress sums saturate instead of overflowing.
  void reward(Player& p, const Dict& quest) {
    const Dict pay = quest.get_dict("reward");
    Dict progress = Progression::sanitize(p.story.get("progress"));
    Dict currencies;
    Dict items;
    int64_t xp = 0;
    for (const auto& [key, value] : pay) {
      const int64_t n = std::max<int64_t>(0, value.as_int());
      if (key == "xp") {
        xp = n;
      } else if (key == "gold") {
        p.wallet.set("gold", num::sat_add(p.wallet_int("gold"), n));
        currencies.set(key, n);
      } else if (std::find(WALLET_KEYS.begin(), WALLET_KEYS.end(), key) != WALLET_KEYS.end()) {
        p.wallet.set(key, num::sat_add(p.wallet_int(key), n));
        currencies.set(key, n);
      } else if (counted(key)) {
        progress.set(key, num::sat_add(progress.get_int(key), n));
        currencies.set(key, n);
      } else {
        p.supplies.set(key, std::min<int64_t>(999, p.supplies.get_int(key) + n));
        items.set(key, n);
      }
    }
    // Progress was gathered in a local copy and is stored once, before the experience is granted.
    p.story.set("progress", progress);
    s_.event(p.peer, "quest_done", Dict{{"id", quest.get_text("id")}});
    s_.event(p.peer, "gains", Dict{{"xp", xp}, {"currencies", currencies}, {"items", items}});
    s_.gain_xp(p, xp);
    p.self_due = true;
  }

  GameServer& s_;
  std::unordered_map<int, double> meditating_;  // seconds sat still at the meditation place
  // Whether the player was within the threshold's range at the last tick spent alive; dead players
  // are skipped, so the flag waits.
  std::unordered_map<int, bool> at_sanctum_;
};

}  // namespace

std::unique_ptr<Family> make_story(GameServer& s, Router& r) {
  auto f = std::make_unique<Story>(s);
  Story* me = f.get();
  r.on("c_world", "cine_seen", [me](const Request& q) { me->cine_seen(q); });
  r.on("c_story", "talk", [me](const Request& q) { me->talk(q); });
  // The "equip" choices arrive through this op too, as a kind of purchase.
  r.on("c_story", "buy", [me](const Request& q) { me->buy(q); });
  return f;
}

}  // namespace zerav::server

// Server events: the hit feed's split, delays and stacking, and the dispatch of every event kind
// the controller reads, through a stage that records what it is asked to show.
#include "scripts/server_events.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Each row's parts sum to its amount, so splitting neither adds nor loses damage. The part count
// is the number of impacts, cut down to the amount and never below one: 2 over 3 becomes two parts
// of 1, and 0 over 2 is still one part of 0.
TEST(HitFeed, SplitsOverTheImpactsAndKeepsTheRemainderLast) {
  struct Case {
    int64_t amount;
    size_t parts;
    std::vector<int64_t> want;
  };
  const std::vector<Case> cases = {
      {10, 3, {3, 3, 4}},               // the example: the last part takes the rest
      {2, 3, {1, 1}},                   // never more parts than the amount
      {1, 3, {1}},                      // one damage from a three-impact strike is one number
      {7, 1, {7}},        {0, 2, {0}},  // nothing still shows once
      {9, 0, {9}},                      // no impact times: one part
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitFeed::split(c.amount, c.parts), c.want) << c.amount << " over " << c.parts;
}

// Impact times are seconds after the strike, while the clock is in milliseconds. For the strike at
// 1000, a read at 1100 takes 0.1 s off both times, giving 0.14 and 0.5.
TEST(HitFeed, DelaysCountDownFromTheStrikeAndExpireAfterTheWindow) {
  HitFeed feed;
  EXPECT_EQ(feed.delays(5, 0), std::vector<double>{0.0});  // no strike: at once
  feed.strike(5, {0.24, 0.6}, 1000);
  const auto d = feed.delays(5, 1100);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(d[0], 0.14, 1e-9);
  EXPECT_NEAR(d[1], 0.5, 1e-9);
  // Reading the delays does not use the strike up: the same one answers again here. With 0.4 s
  // gone, 0.24 would be negative and is held at 0, and 0.6 leaves 0.2.
  const auto later = feed.delays(5, 1400);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0], 0.0);  // past: at once
  EXPECT_NEAR(later[1], 0.2, 1e-9);
  EXPECT_EQ(feed.delays(5, 3000), std::vector<double>{0.0});  // 2 s late: at once, forgotten
  // The clock value of the first read, which gave two delays then. A single zero now shows that
  // the late read erased the strike rather than just passing over it.
  EXPECT_EQ(feed.delays(5, 1100), std::vector<double>{0.0});
}

// Strikes whose hits never come (a monster that died first, and came back with a new id) are not
// kept for good: a long fight's casters stay bounded, and the recent ones keep their impacts.
TEST(HitFeed, StrikesWithoutTheirHitsAreForgotten) {
  HitFeed feed;
  // One strike from each of 5000 casters, 100 ms apart, with no read in between, so the feed has
  // to drop old entries while it records new ones.
  for (int64_t id = 0; id < 5000; ++id) feed.strike(id, {0.3}, id * 100);
  EXPECT_LE(feed.strike_count(), HitFeed::MAX_STRIKES);
  // The newest strike must outlive the trimming: it came at 499900, so 100 ms later 0.2 of its 0.3
  // s is left.
  const auto d = feed.delays(4999, 4999 * 100 + 100);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(d[0], 0.2, 1e-9);
}

TEST(HitFeed, NumbersOnOneSpotStackAndStartAgain) {
  HitFeed feed;
  const glm::vec3 spot(3.1f, 0.0f, -2.0f);
  std::vector<double> lifts;
  // Five numbers within 2 s climb in steps of 0.38 and wrap after the fourth: 0, 0.38, 0.76, 1.14,
  // then 0 again.
  for (int i = 0; i < 5; ++i) lifts.push_back(feed.lift(spot, i * 500));
  ASSERT_EQ(lifts.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(lifts[i], (i % 4) * 0.38, 1e-9) << i;
  EXPECT_EQ(feed.lift(spot, 5000), 0.0);  // long after: back at the ground
  EXPECT_NEAR(feed.lift(spot + glm::vec3(0.4f, 0, 0), 5100), 0.38, 1e-9);  // same 1.2 m cell
  // Seventy spots 5 m apart fall in seventy different cells, all at the same clock value. Age
  // cannot tell them apart, so the bound below holds only if the feed also limits how many cells
  // it keeps.
  for (int i = 0; i < 70; ++i) feed.lift(glm::vec3(i * 5.0f, 0, 0), 6000);
  EXPECT_LE(feed.cell_count(), 65u);
}

// A stage that notes every call as one line and holds delayed calls until the test runs them.
class RecordingStage : public EventStage {
 public:
  std::vector<std::string> log;
  // Seconds still to wait, paired with the call. The time is relative to the last run(), not a
  // point on `clock`.
  std::vector<std::pair<double, std::function<void()>>> pending;
  // The views that exist, by id: hero name for players, kind for monsters. An id absent from these
  // maps stands for a player or monster this client does not show, and a test may erase one
  // midway.
  std::map<int64_t, std::string> avatars{{1, "kaelen"}, {2, "lyra"}};
  std::map<int64_t, std::string> monsters{{40, "wolf"}, {90, "boss"}};
  int64_t me = 1;
  // Fixed unless a test sets it: run() does not move it. Strikes and stacked numbers therefore do
  // not age while delayed calls are played out.
  int64_t clock = 10000;
  bool chest = false;
  // What every roll() returns. The high default makes a chance fail, so voices stay out of the log
  // unless a test lowers it.
  double next_roll = 0.99;
  // Seconds from a strike to each of its blows, returned by strike() for any caster and kind. Set
  // it before sending the strike event, since the controller takes the times from that call.
  std::vector<double> impacts{0.24};

  void note(std::string line) { log.push_back(std::move(line)); }
  // Matches the start of a line only, so a test can leave out trailing fields it does not care
  // about. The reverse also holds: "number 25" would accept "number 250".
  bool saw(std::string_view prefix) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  int count(std::string_view prefix) const {
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  // Runs the delayed calls due within `seconds`, in order of time; the rest come that much
  // nearer, so two short runs reach what one long run does.
  void run(double seconds) {
    // Stable, so calls due at the same moment run in the order they were asked for.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The due calls are moved out before any of them runs. A call may itself ask for later(),
    // which appends to `pending` and would invalidate a loop over it; what it adds waits for the
    // next run().
    std::vector<std::pair<double, std::function<void()>>> due, rest;
    // The small margin keeps a call due exactly at the end from being missed through rounding, as
    // its time may already have been reduced by earlier runs.
    for (auto& p : pending) (p.first <= seconds + 1e-9 ? due : rest).push_back(std::move(p));
    for (auto& p : rest) p.first -= seconds;
    pending = std::move(rest);
    for (auto& [t, fn] : due) {
      // Marks the time in the log ahead of what the call shows, so a run that had anything due
      // never leaves the log empty.
      note(fmt::format("@{:.2f}", t));
      fn();
    }
  }

  int64_t my_id() const override { return me; }
  int64_t now_ms() const override { return clock; }
  bool has_avatar(int64_t p) const override { return avatars.count(p) != 0; }
  glm::vec3 avatar_position(int64_t) const override { return {1, 0, 1}; }
  std::string hero_of(int64_t p) const override {
    return avatars.count(p) ? avatars.at(p) : std::string();
  }
  bool has_monster(int64_t id) const override { return monsters.count(id) != 0; }
  // at() throws for an unknown id, here and in monster_kind, so a controller that skips
  // has_monster first fails the test instead of getting a made-up answer.
  bool monster_is_boss(int64_t id) const override { return monsters.at(id) == "boss"; }
  std::string monster_kind(int64_t id) const override { return monsters.at(id); }
  // Not zero, unlike the heights in most test events, so a y of 2.0 in the log shows that a
  // position was put on the ground.
  float ground_height(const glm::vec3&) const override { return 2.0f; }
  float boss_hit_lift(const glm::vec3&) const override { return 0.0f; }
  // A round figure that makes damage to the local player read as a percentage: a hit of 40 takes
  // 40 % of its life.
  double own_max_hp() const override { return 100.0; }
  double roll() override { return next_roll; }
  bool chest_shown() const override { return chest; }
  // A call with no delay runs on the spot and gets no "@" line. This is how the tests tell "at
  // once" from "soon".
  void later(double seconds, std::function<void()> fn) override {
    if (seconds <= 0.0) return fn();
    pending.emplace_back(seconds, std::move(fn));
  }
  std::vector<double> strike(int64_t p, std::string_view kind, std::optional<glm::vec3>,
                             std::string_view kind_fx) override {
    note(fmt::format("strike {} {} {}", p, kind, kind_fx));
    return impacts;
  }
  // True for player 1 with the default avatars and false for player 2, so both paths can be
  // reached by choosing the caster.
  bool own_impact(int64_t p) const override { return hero_of(p) == "kaelen"; }
  bool layered(int64_t, std::string_view) const override { return false; }
  void world_fx(std::string_view kind, const glm::vec3&, std::string_view rarity) override {
    note(fmt::format("world_fx {} {}", kind, rarity));
  }
  void skill_effect(int64_t p, std::string_view kind_fx, const glm::vec3& ground, double radius,
                    double scale, int tier, bool) override {
    note(fmt::format("skill_effect {} {} y={:.1f} r={:.1f} s={:.2f} t={}", p, kind_fx, ground.y,
                     radius, scale, tier));
  }
  void shout(int64_t p, std::string_view kind_fx) override {
    note(fmt::format("shout {} {}", p, kind_fx));
  }
  void feel(const Impact::Feel& f, int64_t p, std::optional<glm::vec3> at, double reach,
            double delay) override {
    note(fmt::format("feel {} shake={:.2f} pause={:.2f} at={} reach={:.1f} delay={:.2f}", p,
                     f.shake, f.pause, at.has_value(), reach, delay));
  }
  void sound(std::string_view id, const glm::vec3&, double db, std::string_view bus,
             double) override {
    note(fmt::format("sound {} {} {}", id, db, bus));
  }
  void ui_sound(std::string_view id, double db, std::string_view, double) override {
    note(fmt::format("ui_sound {} {}", id, db));
  }
  void hit_sound(int64_t by, const glm::vec3&) override { note(fmt::format("hit_sound {}", by)); }
  void hurt_voice(const Dict&, bool player) override { note(fmt::format("voice {}", player)); }
  void warn(int64_t caster, const glm::vec3& at) override {
    note(fmt::format("warn {} y={:.1f}", caster, at.y));
  }
  void number(const glm::vec3& at, const HitLook::Look& look) override {
    // A look counts as critical when it carries a tag; the tag's wording is not recorded.
    note(fmt::format("number {} crit={} y={:.2f}", look.text, !look.tag.empty(), at.y));
  }
  void sparks(const glm::vec3&, const glm::vec4&, int amount) override {
    note(fmt::format("sparks {}", amount));
  }
  void crit_spark(const glm::vec3&) override { note("crit_spark"); }
  void burst(const glm::vec3& at, const glm::vec4&, float reach) override {
    note(fmt::format("burst {:.1f} y={:.2f}", reach, at.y));
  }
  void pillar(const glm::vec3&, const glm::vec4&, float radius) override {
    note(fmt::format("pillar {:.1f}", radius));
  }
  void glow_monsters(const glm::vec3&, const glm::vec3& tint, bool crit) override {
    note(fmt::format("glow {:.2f} {}", tint.r, crit));
  }
  void portal(const glm::vec3& at) override { note(fmt::format("portal y={:.1f}", at.y)); }
  void legendary_orb() override { note("orb"); }
  void shake(double strength) override { note(fmt::format("shake {:.2f}", strength)); }
  void lunge(int64_t m, double windup) override { note(fmt::format("lunge {} {:.2f}", m, windup)); }
  void cone(int64_t m, double radius, double degrees, double alpha, double seconds,
            double lock) override {
    note(fmt::format("cone {} r={:.1f} {:.0f} a={:.2f} {:.2f}s lock={:.2f}", m, radius, degrees,
                     alpha, seconds, lock));
  }
  void bite_lands(int64_t m, const Dict&) override { note(fmt::format("bite_lands {}", m)); }
  void notice(std::string_view text) override { note(fmt::format("notice {}", text)); }
  void achievement(std::string_view text) override { note(fmt::format("achievement {}", text)); }
  void chat(std::string_view c, std::string_view n, std::string_view t) override {
    note(fmt::format("chat {} {} {}", c, n, t));
  }
  void loot(const Dict& item, bool crafted) override {
    note(fmt::format("loot {} {}", item.get_text("name"), crafted));
  }
  void set_travel(const List& visited) override { note(fmt::format("travel {}", visited.size())); }
  void pass(std::string_view kind, const Dict&) override { note(fmt::format("pass {}", kind)); }
};

// A negative `by` leaves the key out altogether, which is a hit with no known hitter. `player` is
// the one hurt, and 0 means no player was. The position is the same for every hit, so repeated
// hits on one stage can stack.
Dict hit(int64_t amount, bool crit, int64_t by, int64_t player = 0) {
  Dict d;
  d.set("pos", Value(glm::vec3(4, 0, 4)));
  d.set("amount", Value(amount));
  d.set("crit", Value(crit));
  d.set("player", Value(player));
  if (by >= 0) d.set("by", Value(by));
  return d;
}

TEST(ServerEvents, AStrikeThenItsHitShowSplitNumbersOnTheBeat) {
  RecordingStage stage;
  ServerEvents events(stage);
  stage.impacts = {0.2, 0.5, 0.8};
  Dict strike;
  strike.set("id", Value(int64_t{1}));
  strike.set("kind", Value("skill"));
  strike.set("at", Value(glm::vec3(4, 0, 4)));
  strike.set("grade", Value(int64_t{2}));
  strike.set("plus", Value(int64_t{4}));
  strike.set("tier", Value(int64_t{3}));
  events.on_event("strike", strike);
  // The stage's strike comes before the other calls, because it returns the impact times they are
  // scheduled by.
  EXPECT_EQ(stage.log[0], "strike 1 skill skill");
  EXPECT_TRUE(stage.saw("shout 1 skill"));
  // kaelen plays its own impact: a skill with an aim point is then not felt by the controller.
  EXPECT_TRUE(stage.saw("feel 1 shake=0.00 pause=0.00 at=true reach=2.0 delay=0.20"));
  stage.log.clear();
  // The first blow is at 0.2 s, so the effect is due at 0.05 s and this short run reaches it.
  // `clock` has not moved, so the hit below still waits the full 0.2, 0.5 and 0.8 s.
  stage.run(0.1);  // kaelen's technique effect starts 0.15 s before the first blow
  EXPECT_TRUE(stage.saw("skill_effect 1 skill y=2.0 r=0.0 s=1.14 t=3")) << stage.log.back();

  stage.log.clear();
  events.on_event("hit", hit(10, true, 1));
  EXPECT_TRUE(stage.log.empty());  // every part waits for its blow
  stage.run(1.0);
  // 10 over three blows, in order. Each part is stacked on the one before it, hence the 0.38 steps
  // in height.
  const std::vector<std::string> numbers = {
      "number 3 crit=true y=0.00", "number 3 crit=false y=0.38", "number 4 crit=false y=0.76"};
  std::vector<std::string> shown;
  for (const auto& l : stage.log)
    if (l.rfind("number", 0) == 0) shown.push_back(l);
  EXPECT_EQ(shown, numbers);
  // Only the first part is critical; the later ones show small sparks only.
  EXPECT_EQ(stage.count("crit_spark"), 1);
  EXPECT_EQ(stage.count("sound crit_thud"), 1);
  // Two of the three parts: the first one has the critical's own effects instead.
  EXPECT_EQ(stage.count("sparks 10"), 2);
  EXPECT_EQ(stage.count("voice"), 1);  // a critical always cries out
  EXPECT_EQ(stage.count("glow"), 1);
}

TEST(ServerEvents, HitsOfAbsentCastersAndDamageTakenShowAtOnce) {
  RecordingStage stage;
  ServerEvents events(stage);
  Dict strike;
  strike.set("id", Value(int64_t{7}));  // no view of player 7: ignored entirely
  strike.set("kind", Value("attack"));
  events.on_event("strike", strike);
  EXPECT_TRUE(stage.log.empty());
  // Player 7 left no strike behind, so the hit is one part with no delay and shows without a
  // run().
  events.on_event("hit", hit(25, false, 7));
  EXPECT_TRUE(stage.saw("number 25 crit=false"));
  EXPECT_TRUE(stage.saw("sparks 18"));
  EXPECT_TRUE(stage.saw("glow 1.00 false"));  // no view of the hitter: the warm white
  EXPECT_FALSE(stage.saw("voice"));           // the roll said no

  stage.log.clear();
  stage.next_roll = 0.1;
  // No hitter, and 40 of the 100 life points: heavy enough for a strong shake and a pause.
  events.on_event("hit", hit(40, false, -1, 1));  // the local player is bitten hard
  EXPECT_TRUE(stage.saw("voice true"));
  EXPECT_TRUE(stage.saw("feel 1 shake=0.80 pause=0.09 at=false"));
  EXPECT_FALSE(stage.saw("glow"));
}

// A NaN position in an event must not reach the stage as a place. In the teleport only one end is
// bad, so the good end can still be shown.
TEST(ServerEvents, PositionsThatAreNoNumbersPlaceNothingThere) {
  RecordingStage stage;
  ServerEvents events(stage);
  const glm::vec3 nan(std::nanf(""));
  Dict bad_hit = hit(25, true, 2);
  bad_hit.set("pos", Value(nan));
  events.on_event("hit", bad_hit);
  events.on_event("healed", Dict{{"pos", Value(nan)}, {"amount", int64_t{12}}});
  events.on_event("revived", Dict{{"pos", Value(nan)}, {"id", int64_t{2}}});
  events.on_event("teleport", Dict{{"from", Value(nan)}, {"to", Value(glm::vec3(3, 0, 3))}});
  // Brings in the delayed calls too, so the check below covers them.
  stage.run(5.0);
  ASSERT_TRUE(stage.saw("number 25")) << "the hit itself is still shown";
  // fmt prints a NaN as "nan", so a bad height in any noted call would be found here. Only heights
  // are written to the log, not x or z.
  for (const std::string& line : stage.log) EXPECT_EQ(line.find("nan"), std::string::npos) << line;
}

TEST(ServerEvents, BitesWarnTheirTargetAndLandAfterTheWindup) {
  RecordingStage stage;
  ServerEvents events(stage);
  Dict light;
  light.set("id", Value(int64_t{40}));
  light.set("light", Value(true));
  light.set("target", Value(int64_t{1}));
  light.set("reach", Value(2.5));
  light.set("yaw", Value(0.3));
  events.on_event("bite", light);
  EXPECT_EQ(stage.log[0], "lunge 40 0.45");  // a wolf's wind-up by default
  // The mark lasts as long as the wind-up, and its radius is the reach itself.
  EXPECT_EQ(stage.log[1], "cone 40 r=2.5 80 a=0.45 0.45s lock=0.00");
  stage.run(0.4);
  EXPECT_FALSE(stage.saw("bite_lands 40")) << "not before the wind-up ends";
  stage.run(0.1);
  EXPECT_TRUE(stage.saw("bite_lands 40"));

  stage.log.clear();
  // This bite still lands later: its call stays in `pending` and runs during the heavy bite below,
  // which is why those checks name monster 90.
  light.set("target", Value(int64_t{2}));  // aimed at someone else: no mark
  events.on_event("bite", light);
  EXPECT_FALSE(stage.saw("cone"));

  stage.log.clear();
  Dict heavy;
  heavy.set("id", Value(int64_t{90}));
  heavy.set("windup", Value(1.2));
  heavy.set("reach", Value(4.0));
  heavy.set("yaw", Value(1.0));
  heavy.set("lock_ms", Value(int64_t{400}));
  events.on_event("bite", heavy);
  // A heavy bite names no target and is marked anyway. Its radius is half a metre over the reach,
  // 4.0 to 4.5, and lock_ms turns from 400 into 0.40 s.
  EXPECT_EQ(stage.log[1], "cone 90 r=4.5 120 a=1.00 1.20s lock=0.40");
  stage.run(1.1);
  EXPECT_FALSE(stage.saw("bite_lands 90")) << "not before its longer wind-up ends";
  // The landing was scheduled while the boss existed, with 0.1 s left. It must look for the
  // monster again when it runs, not when it is scheduled.
  stage.monsters.erase(90);  // gone before it lands
  stage.run(2.0);
  EXPECT_FALSE(stage.saw("bite_lands 90"));

  stage.log.clear();
  Dict unknown;
  unknown.set("id", Value(int64_t{12345}));
  events.on_event("bite", unknown);
  EXPECT_TRUE(stage.log.empty());
}

TEST(ServerEvents, EveryOtherKindReachesItsPlace) {
  RecordingStage stage;
  ServerEvents events(stage);
  Dict me;
  me.set("id", Value(int64_t{1}));
  me.set("pos", Value(glm::vec3(0, 0, 0)));
  me.set("level", Value(int64_t{12}));
  Dict heal;
  heal.set("pos", Value(glm::vec3(0, 0, 0)));
  heal.set("amount", Value(int64_t{30}));
  Dict tp;
  tp.set("id", Value(int64_t{1}));
  tp.set("from", Value(glm::vec3(0, 0, 0)));
  tp.set("to", Value(glm::vec3(50, 0, 0)));
  Dict chat;
  chat.set("name", Value("Mei"));
  chat.set("text", Value("hola"));
  Dict notice;
  notice.set("text", Value("Llegó un jefe"));
  Dict legendary;
  Dict item;
  item.set("name", Value("Espada"));
  item.set("rarity", Value(int64_t{3}));
  legendary.set("item", Value(item));
  Dict visited;
  visited.set("visited", Value(List{Value(int64_t{1})}));
  Dict more;
  more.set("visited", Value(List{Value(int64_t{1}), Value(int64_t{2})}));
  Dict won;
  won.set("winner", Value(int64_t{1}));
  // Player 7 has no view, yet its telegraph still warns, at the event's own height of 0.5.
  Dict tele;
  tele.set("id", Value(int64_t{7}));
  tele.set("pos", Value(glm::vec3(3, 0.5f, 4)));
  Dict hop;
  hop.set("id", Value(int64_t{2}));
  hop.set("kind", Value("jump"));

  struct Case {
    std::string kind;
    Dict data;
    std::vector<std::string> want;  // lines that must appear, in any order
  };
  // All rows go through one controller, so their order matters: the second travel row plays its
  // sound because the first has already told which places were known.
  const std::vector<Case> cases = {
      {"healed", heal, {"number +30", "pillar 0.6", "world_fx curacion"}},
      {"revived", me, {"burst 3.0 y=0.15", "world_fx revivir"}},
      {"levelup",
       me,
       {"pillar 1.1", "sound levelup -2", "burst 5.0", "achievement Subiste al nivel 12",
        "world_fx nivel"}},
      {"teleport",
       tp,
       {"portal y=3.2", "sound tp_depart -2", "sound tp_arrive 0", "shake 0.25",
        "world_fx viaje_salida", "world_fx viaje_llegada"}},
      {"travel", visited, {"travel 1"}},
      {"travel", more, {"ui_sound cine_region -6", "travel 2"}},
      {"chat", chat, {"chat chat Mei hola"}},
      {"notice", notice, {"notice Llegó un jefe"}},
      {"loot",
       legendary,
       {"loot Espada false", "ui_sound pickup -4", "ui_sound loot_legendary -6", "orb",
        "world_fx botin legendario"}},
      {"crafted", legendary, {"loot Espada true", "ui_sound reward -4", "pass crafted"}},
      {"hop", hop, {"pass hop"}},
      {"telegraph", me, {"pass telegraph"}},
      {"telegraph", tele, {"pass telegraph", "warn 7 y=0.5"}},
      {"boss_phase", me, {"pass boss_phase"}},
      {"pet_strike", me, {"pass pet_strike"}},
      {"effect", me, {"pass effect"}},
      {"party", me, {"pass party"}},
      {"party_invite", me, {"pass party_invite"}},
      {"companions", me, {"pass companions"}},
      {"wardrobe", me, {"pass wardrobe"}},
      {"arena", me, {"pass arena"}},
      {"raid", me, {"pass raid"}},
      {"refine", me, {"pass refine"}},
      {"chest", me, {"pass chest", "world_fx cofre"}},
      {"quest_done", me, {"ui_sound reward -4", "pass quest_done"}},
      {"chest_claim", won, {}},  // no chest shown: nothing
      {"chest_gone", me, {}},
      {"badges", me, {}},  // read by the HUD itself
  };
  // Nothing delayed is run here, so each wanted line must appear during on_event itself. Extra
  // lines are accepted, except where `want` is empty: then the event must show nothing.
  for (const Case& c : cases) {
    stage.log.clear();
    events.on_event(c.kind, c.data);
    for (const std::string& line : c.want) EXPECT_TRUE(stage.saw(line)) << c.kind << ": " << line;
    if (c.want.empty()) {
      EXPECT_TRUE(stage.log.empty()) << c.kind;
    }
  }
  stage.log.clear();
  events.on_event("travel", visited);  // the first travel event of a run plays no sound
  // A new controller is needed because the first one has already seen travel events. Even two
  // places at once stay silent when there is no earlier list to compare with.
  RecordingStage fresh;
  ServerEvents first(fresh);
  first.on_event("travel", more);
  EXPECT_FALSE(fresh.saw("ui_sound cine_region"));

  // The same claim that showed nothing in the table now passes, and the coin sound plays because
  // the winner is the local player.
  stage.chest = true;
  stage.log.clear();
  events.on_event("chest_claim", won);
  EXPECT_TRUE(stage.saw("pass chest_claim"));
  EXPECT_TRUE(stage.saw("ui_sound gold_up -2"));
  hop.set("id", Value(int64_t{1}));  // the local player's own hop is already shown
  stage.log.clear();
  events.on_event("hop", hop);
  EXPECT_TRUE(stage.log.empty());
}

}  // namespace

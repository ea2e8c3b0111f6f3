// The sound choices of combat and movement, with the sound player's file probe faked so that
// the tests decide which ids have an asset: hits by hero, boss sounds and the rage chain,
// monster fallbacks, loot, the roar gate, the warned boss, shouts, footsteps and hurt voices.
#include "audio/combat_sounds.hpp"

#include "audio/hurt_voice.hpp"
#include "audio/sfx.hpp"
#include "engine/audio/stream.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Drives the choice functions with a faked file probe. They return sound ids as text, so the
// fixture needs no scene tree, and `files_` alone decides which ids count as recorded.
class CombatSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sfx::reset();
    Sfx::Hooks h;
    // Reads `files_` on each probe, so `give` also works in the middle of a test, for ids that
    // have not been looked up yet.
    h.exists = [this](const std::string& rel) { return files_.count(rel) > 0; };
    // Any path loads the same 441 samples, 10 ms at 44100 Hz; what is in a sound plays no part in
    // these tests.
    h.load = [](const std::string&) -> Sfx::StreamPtr {
      return audio::pcm_stream(std::vector<int16_t>(441, 100), 1);
    };
    Sfx::set_hooks(h);
  }
  void TearDown() override { Sfx::reset(); }
  // Only adds: ids given earlier in a test stay recorded until its end. The id "mob_bite_plant"
  // becomes "assets/audio/mob_bite_plant.ogg".
  void give(std::initializer_list<std::string> ids) {
    for (const auto& id : ids) files_.insert("assets/audio/" + id + ".ogg");
  }
  std::set<std::string> files_;
};

TEST_F(CombatSoundsTest, HitOfEveryHero) {
  // The last two rows are the fallback: an unknown hero and an empty one both get the plain "hit".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"kaelen", "hit_blade"}, {"thorne", "hit_blade"},
      {"sora", "hit_blade"},   {"lyra", "hit_magic"},
      {"mei", "hit_magic"},    {"suyin", "hit_magic"},
      {"vael", "hit_arrow"},   {"bram", "hit_blunt"},
      {"nadie", "hit"},        {"", "hit"},
  };
  for (const auto& [hero, sound] : cases) EXPECT_EQ(CombatSounds::hit_for(hero), sound) << hero;
}

TEST_F(CombatSoundsTest, BossSoundsTakeTheirOwnThenTheGenericThenTheRoar) {
  // The sound player keeps what it found for an id, so each case names ids of its own.
  EXPECT_EQ(CombatSounds::boss_sound("rey", "slam"), "boss_slam") << "nothing at all: generic";
  EXPECT_EQ(CombatSounds::boss_sound("rey", "enrage"), "boss_roar")
      << "rage without any sound of its own takes the roar choice";
  // This boss has a roar but no rage sound, so rage passes over the missing "boss_enrage_reina"
  // and takes the boss's own roar before the generic one.
  give({"boss_roar_reina"});
  EXPECT_EQ(CombatSounds::boss_sound("reina", "enrage"), "boss_roar_reina");
  // "boss_warn_" is the name that joining the kind and an empty boss id would give. It is recorded
  // on purpose, so a lookup that tried it would return it and fail the check.
  give({"boss_warn", "boss_warn_"});
  EXPECT_EQ(CombatSounds::boss_sound("", "warn"), "boss_warn")
      << "an empty boss id never tries an own id";
  // None of these ids is the expected result of a check above, so no earlier miss is kept for
  // them. "rey" has its own death sound next to the generic one, while "otro" has only the generic
  // ones.
  give({"boss_die_rey", "boss_die", "boss_appear", "boss_enrage_principe", "boss_roar_principe"});
  EXPECT_EQ(CombatSounds::boss_sound("rey", "die"), "boss_die_rey");
  EXPECT_EQ(CombatSounds::boss_sound("otro", "die"), "boss_die");
  EXPECT_EQ(CombatSounds::boss_sound("otro", "appear"), "boss_appear");
  EXPECT_EQ(CombatSounds::boss_sound("principe", "enrage"), "boss_enrage_principe")
      << "a rage sound of its own comes before the roar";
}

TEST_F(CombatSoundsTest, MonsterSoundsByFamilyWithFallbacks) {
  // Only one plant sound and one golem sound are recorded, so the other rows must fall back to a
  // generic id.
  give({"mob_bite_plant", "mob_hurt_golem"});
  struct Case {
    std::string kind, look, want;
  };
  // Two looks of one family share its sound, as bamboo and treant do. Without a family sound the
  // generic id of the kind is used, which is "bite" for bites but "mob_hurt" and "mob_die" for the
  // others. A kind that is not known, "howl", ends at "hit".
  const std::vector<Case> cases = {
      {"bite", "bamboo", "mob_bite_plant"},
      {"bite", "treant", "mob_bite_plant"},
      {"bite", "wolf", "bite"},
      {"hurt", "quartz", "mob_hurt_golem"},
      {"hurt", "wisp", "mob_hurt"},
      {"die", "bandit", "mob_die"},
      {"howl", "wolf", "hit"},
      {"hurt", "unknown_look", "mob_hurt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CombatSounds::mob_sound(c.kind, c.look), c.want) << c.kind << " " << c.look;
  EXPECT_EQ(CombatSounds::family_of("mist_fox"), "beast");
  EXPECT_EQ(CombatSounds::family_of("tengu"), "humanoid");
  EXPECT_EQ(CombatSounds::family_of("forest"), "spirit");
  EXPECT_EQ(CombatSounds::family_of("dragon"), "beast");
}

TEST_F(CombatSoundsTest, LootRoarGateAndNearestBoss) {
  // Rarities outside 0 to 3 are held at the ends: -1 sounds common and 7 sounds legendary.
  const std::vector<std::pair<int64_t, std::string>> loot = {
      {-1, "loot_common"}, {0, "loot_common"},    {1, "loot_rare"},
      {2, "loot_epic"},    {3, "loot_legendary"}, {7, "loot_legendary"}};
  for (const auto& [rarity, sound] : loot) EXPECT_EQ(CombatSounds::loot_sound(rarity), sound);

  // The arguments are the time of the last roar and the time now. From 10.0 to 35.0 is exactly 25
  // s and passes, while 24.9 s does not. A negative last time means no roar yet, so the gate is
  // open even at time 0.
  EXPECT_FALSE(CombatSounds::may_roar(10.0, 34.9));
  EXPECT_TRUE(CombatSounds::may_roar(10.0, 35.0));
  EXPECT_TRUE(CombatSounds::may_roar(-1.0, 0.0));

  const glm::vec3 at(100.0f, 0.0f, 0.0f);
  const std::vector<CombatSounds::Boss> edge = {{"justo", {60.0f, 0.0f, 0.0f}}};
  EXPECT_EQ(CombatSounds::nearest_boss(at, edge), "justo") << "exactly 40 m counts";
  const std::vector<CombatSounds::Boss> past = {{"lejos", {100.0f, 9.0f, 40.01f}}};
  EXPECT_EQ(CombatSounds::nearest_boss(at, past), "") << "40.01 m does not, whatever the height";
  // The first two are both 12 m away, along different axes, and the third is 30 m away. On a tie
  // the order of the list decides, so a caller that reorders its bosses can change the answer.
  const std::vector<CombatSounds::Boss> tie = {{"primero", {112.0f, 0.0f, 0.0f}},
                                               {"segundo", {100.0f, 0.0f, -12.0f}},
                                               {"lejano", {130.0f, 0.0f, 0.0f}}};
  EXPECT_EQ(CombatSounds::nearest_boss(at, tie), "segundo") << "of equally near, the later";
  const std::vector<CombatSounds::Boss> none = {{"solo", {141.0f, 0.0f, 0.0f}}};
  EXPECT_EQ(CombatSounds::nearest_boss(at, none), "");
  EXPECT_EQ(CombatSounds::nearest_boss(at, {}), "");
}

TEST_F(CombatSoundsTest, ShoutsOnlyWhereRecorded) {
  // The ids use short forms of the kind: "skill" becomes "tec" and "ultimate" becomes "ult".
  // Unlike boss and monster sounds there is no fallback, and an empty result means no shout at
  // all.
  give({"grito_tec_kaelen", "grito_ult_kaelen"});
  EXPECT_EQ(CombatSounds::shout_for("kaelen", "skill"), "grito_tec_kaelen");
  EXPECT_EQ(CombatSounds::shout_for("kaelen", "ultimate"), "grito_ult_kaelen");
  EXPECT_EQ(CombatSounds::shout_for("kaelen", "whirl"), "") << "no generic shout";
  EXPECT_EQ(CombatSounds::shout_for("kaelen", "attack"), "") << "a kind without a shout";
  EXPECT_EQ(CombatSounds::shout_for("lyra", "skill"), "");
}

TEST_F(CombatSoundsTest, FootstepsByGround) {
  struct Case {
    bool road;
    std::string region;
    int room;
    std::string want;
  };
  // A room number of 0 or more stands for a room and -1 for none. Room 2 is wet even with a road
  // and a snow region set, so the room is looked at first, yet room 3 is plain stone. A road does
  // not always mean gravel: in the refuge it still sounds like grass.
  const std::vector<Case> cases = {
      {true, "cumbre_soberano_cristal", 2, "step_wet"},
      {false, "cumbre_soberano_cristal", -1, "step_snow"},
      {true, "valle_vetas_abisales", -1, "step_gravel"},
      {true, "refugio_de_paz", -1, "step_grass"},
      {false, "", -1, "step_stone"},
      {false, "", 3, "step_stone"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CombatSounds::step_sound(c.road, c.region, c.room), c.want) << c.region << c.room;
}

TEST_F(CombatSoundsTest, HurtVoices) {
  struct Case {
    bool player;
    double roll;
    bool crit;
    std::string want;
  };
  // The roll must lie below 0.6 for the player and below 0.45 for a monster; the limit itself
  // stays silent. A critical hit sounds whatever the roll, as the two 0.99 rows show.
  const std::vector<Case> cases = {
      {true, 0.6, false, ""},          {true, 0.59, false, "hurt_hero"},
      {false, 0.45, false, ""},        {false, 0.44, false, "mob_hurt"},
      {false, 0.99, true, "mob_hurt"}, {true, 0.99, true, "hurt_hero"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HurtVoice::voice(c.player, c.roll, c.crit), c.want) << c.player << " " << c.roll;
  // No file is recorded in this test, so the name is chosen by hero alone. An unknown hero gets
  // the "_m" voice, and only an empty id gets the one without a suffix.
  EXPECT_EQ(HurtVoice::hero_voice("lyra"), "hurt_hero_f");
  EXPECT_EQ(HurtVoice::hero_voice("suyin"), "hurt_hero_f");
  EXPECT_EQ(HurtVoice::hero_voice("bram"), "hurt_hero_m");
  EXPECT_EQ(HurtVoice::hero_voice("forastero"), "hurt_hero_m");
  EXPECT_EQ(HurtVoice::hero_voice(""), "hurt_hero");
}

}  // namespace

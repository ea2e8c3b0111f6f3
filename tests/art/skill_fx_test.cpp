// The skill-effect director: sizes, rings, lights, sparks and lingering marks by tier, grade and
// detail; own effects and their sounds from the manifest; the unowned ultimate's pillars; the
// lingering cap; the sounds alone for strikes the layered effects draw.
#include "art/skill_fx.hpp"

#include "art/kit.hpp"
#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/particles.hpp"
#include "shared/graphics.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Fixed step in seconds for run(), fine enough to tell apart events a few hundredths of a second
// from each other.
constexpr double DT = 0.01;

// One call of the sound hook. The id and bus are copied into strings because the hook receives
// views, which need not outlive the call.
struct Sound {
  std::string id;
  double db;
  std::string bus;
};
struct Own {
  std::string id;
  glm::vec3 at;
  float scale;
};

// The director's stage with every hook recorded, at a profile, under a manifest of the given
// ids (the shipped one when none is given).
class Director : public ::testing::Test {
 protected:
  SceneTree tree;
  // Bound to a node inside tree, so tree has to be declared first: members are initialized in
  // declaration order.
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  std::vector<Sound> sounds;
  std::vector<Own> owns;
  std::vector<std::string> packs;
  // Read when the fixture is built, before manifest() can move the root, so TearDown knows what to
  // restore.
  std::filesystem::path shipped = files::resource_root();
  std::filesystem::path temp;

  void SetUp() override {
    profile("alto");
    auto& h = SkillFx::hooks();
    h.sound = [this](Node3D&, std::string_view id, const glm::vec3&, double db,
                     std::string_view bus, double) {
      sounds.push_back({std::string(id), db, std::string(bus)});
    };
    h.own = [this](Node3D&, std::string_view id, const glm::vec3& at, float k) {
      owns.push_back({std::string(id), at, k});
      // Returning true reports the effect as drawn.
      return true;
    };
    h.sheet = [this](Node3D&, std::string_view hero, std::string_view kind, const glm::vec3&) {
      // Sheets and pack effects share one log, so a test can compare their order across both kinds
      // as well as their number.
      packs.push_back("hoja " + std::string(hero) + ":" + std::string(kind));
    };
    h.sword_slash = [this](Node3D&, const glm::vec3&, const glm::vec3&) {
      packs.push_back("tajo");
    };
    h.fireball = [this](Node3D&, const glm::vec3&, const glm::vec3&) { packs.push_back("bola"); };
    h.lightning = [this](Node3D&, const glm::vec3&) { packs.push_back("rayo"); };
  }
  void TearDown() override {
    // The hooks are global and their lambdas capture this fixture, so they must be emptied before
    // it is destroyed, or a later play would call into a dead object.
    SkillFx::hooks() = {};
    // temp is set only by manifest(). The root goes back first, then the tables are reloaded from
    // it, and the folder is deleted once nothing reads from it.
    if (!temp.empty()) {
      files::set_resource_root(shipped);
      data_tables::reload_all();
      std::filesystem::remove_all(temp);
    }
    Graphics::reset();
  }
  // Puts a quality profile in force. The View is a throwaway; what counts is the global profile
  // that later plays read, which TearDown resets.
  void profile(std::string_view name) {
    Graphics::View v;
    Graphics::apply(v, name);
  }
  // Points the resource root at a fresh folder that holds just a manifest with these ids, so every
  // effect not listed counts as unowned. The process id and test name keep tests running in
  // parallel out of each other's folders. Ids are written unescaped and must not hold quotes or
  // backslashes. An empty list writes "[]", which leaves no hero an own effect.
  void manifest(const std::vector<std::string>& ids) {
    temp = std::filesystem::temp_directory_path() /
           ("zerav_director_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(temp / "data");
    std::ofstream out(temp / "data" / "vfx_manifest.json");
    out << "[";
    for (size_t i = 0; i < ids.size(); ++i)
      out << (i ? "," : "") << "{\"id\":\"" << ids[i] << "\",\"file\":\"data/vfx/x.json\"}";
    out << "]";
    // Closing flushes the text to disk; the reload below would otherwise read an empty or partial
    // file.
    out.close();
    // The root has to change before the reload, which reads from whichever root is set at that
    // moment.
    files::set_resource_root(temp);
    data_tables::reload_all();
  }
  void run(double seconds) {
    // The slack absorbs rounding in the summed time. Ten additions of 0.01 end just below 0.1, so
    // without it run(0.1) would take an eleventh step.
    for (double t = 0; t < seconds - 1e-9; t += DT) tree.step(DT);
  }
  // Direct children of the world of type T whose name starts with the given text, in child order.
  // A node queued for freeing still counts until the tree steps.
  template <class T>
  std::vector<T*> named(std::string_view name) const {
    std::vector<T*> out;
    for (Node& c : world.children())
      if (auto* n = dynamic_cast<T*>(&c); n && c.name().rfind(name, 0) == 0) out.push_back(n);
    return out;
  }
  // Spark amounts by colour.
  std::vector<std::pair<int, glm::vec4>> sparks() const {
    std::vector<std::pair<int, glm::vec4>> out;
    for (auto* p : named<render::CPUParticles3D>("Chispas")) {
      auto* m = dynamic_cast<render::StandardMaterial*>(p->material_override.get());
      // A burst without a standard material is listed with a zero colour, so its amount still
      // counts.
      out.emplace_back(p->amount(), m ? m->albedo_color : glm::vec4(0.0f));
    }
    return out;
  }
  glm::vec4 ring_color(const render::MeshInstance3D& r) const {
    // The ring must carry a standard material, since the cast's result is used unchecked.
    return dynamic_cast<render::StandardMaterial*>(r.material_override.get())->albedo_color;
  }
  bool heard(std::string_view id) const {
    for (const Sound& s : sounds)
      if (s.id == id) return true;
    return false;
  }
};

// On the ground at height 0, so the heights the tests expect are plain offsets above the strike.
const glm::vec3 AT(2.0f, 0.0f, -3.0f);

TEST_F(Director, LyrasOwnWhirlOnAltoIsOneFaintRingItsOwnEffectAndAStar) {
  SkillFx::play(world, "lyra", "whirl", AT, 4.0);
  ASSERT_EQ(owns.size(), 1u);
  EXPECT_EQ(owns[0].id, "VFX_Torbellino_Lyra");
  // The 4.0 passed in is drawn at size 4.8; a third of that is 1.6, cut to the limit of 1.5.
  EXPECT_FLOAT_EQ(owns[0].scale, 1.5f) << "4.8 / 3 clamped";
  EXPECT_NEAR(owns[0].at.y, 0.9f, 1e-5);
  auto lights = named<render::OmniLight3D>(SkillFx::LIGHT_NODE);
  ASSERT_EQ(lights.size(), 1u);
  // The factor 0.35 dims both the light, here to 0.63, and the ring below, to an alpha of 0.175,
  // so that the own effect stands out.
  EXPECT_NEAR(lights[0]->energy, 3.0 * 0.6 * 0.35, 1e-5);
  EXPECT_NEAR(lights[0]->global_position().y, 1.6f, 1e-5);
  auto rings = named<render::MeshInstance3D>(SkillFx::RING_NODE);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(ring_color(*rings[0]).a, 0.5f * 0.35f, 1e-5);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds[0].id, SkillFx::slot_sound("lyra", "whirl"));
  EXPECT_EQ(sounds[0].db, 0.0);
  EXPECT_TRUE(heard("residue"));
  auto marks = named<Node3D>(SkillFx::LINGER_NODE);
  ASSERT_EQ(marks.size(), 1u);
  auto* star = dynamic_cast<render::MeshInstance3D*>(marks[0]->find_child("Estrella"));
  ASSERT_NE(star, nullptr);
  // The 0.675 applies because the effect is owned: the next test, without one, expects the same
  // star at 4.8 times 0.85.
  EXPECT_NEAR(star->scale().x, 4.8f * 0.675f * 0.85f, 1e-4) << "about 2.75 m";
  // Three vertices per triangle with none shared: 8 rays of two triangles make 48, the band's 48
  // segments make 288, 336 together.
  EXPECT_EQ(star->mesh->surfaces[0].positions.size(), size_t(8 * 2 * 3 + 48 * 2 * 3))
      << "eight rays and the band";
  EXPECT_EQ(packs, std::vector<std::string>{"hoja lyra:whirl"}) << "the sheets choose their pairs";
  run(0.85);
  // The ring's scale is its radius, which has grown to nearly the full size by now; the node must
  // still be alive at this moment.
  EXPECT_NEAR(rings[0]->scale().x, 4.8f, 0.05f);
}

TEST_F(Director, TheSameWhirlWithoutItsOwnEffectDrawsThreeRingsAndBooms) {
  // The list names a different effect, so the whirl is unowned. The own hook is still installed,
  // which shows that the manifest decides and not the hook.
  manifest({"VFX_Rayo_Lyra"});
  SkillFx::play(world, "lyra", "whirl", AT, 4.0);
  EXPECT_TRUE(owns.empty());
  auto rings = named<render::MeshInstance3D>(SkillFx::RING_NODE);
  ASSERT_EQ(rings.size(), 3u);
  run(0.89);
  // Each ring is 0.576, or 12% of the first, smaller than the one before it, and the two tones
  // alternate.
  const float radii[] = {4.8f, 4.224f, 3.648f};
  const char* tones[] = {"ff8fd0", "a98bff", "ff8fd0"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(rings[i]->scale().x, radii[i], 0.06f) << i;
    EXPECT_EQ(glm::vec3(ring_color(*rings[i])), glm::vec3(Kit::color(tones[i]))) << i;
  }
  auto* star = named<Node3D>(SkillFx::LINGER_NODE)[0]->find_child("Estrella");
  EXPECT_NEAR(static_cast<Node3D*>(star)->scale().x, 4.8f * 0.85f, 1e-4) << "4.08 m";
  ASSERT_FALSE(sounds.empty());
  // The common boom takes the place of the slot's sound when there is no own effect.
  EXPECT_EQ(sounds[0].id, "boom");
  EXPECT_EQ(sounds[0].db, 0.0);
}

// Sparks: 40 (12 for an attack) times (level + 1) over 3; the detail follows the profile in
// force, and level 0 draws one ring, no light, no mark and no sheet.
TEST_F(Director, SparksRingsAndMarksFollowTheDetailOfTheProfileInForce) {
  struct Case {
    const char* profile;
    const char* kind;
    int sparks;
    size_t rings, lights, marks, sheets;
  };
  manifest({});
  // The three profiles give levels 2, 1 and 0, and fractions are dropped: 40 * 2 / 3 is 26 and 40
  // / 3 is 13. The light is the first layer to go, already at level 1, while the rings and the
  // mark stay.
  const Case cases[] = {
      {"alto", "skill", 40, 2, 1, 1, 1},        {"equilibrado", "skill", 26, 2, 0, 1, 1},
      {"rendimiento", "skill", 13, 1, 0, 0, 0}, {"alto", "attack", 12, 0, 0, 0, 1},
      {"equilibrado", "attack", 8, 0, 0, 0, 1}, {"rendimiento", "attack", 4, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.kind);
    for (Node& n : world.children()) n.queue_free();
    // queue_free only marks the nodes. A step of zero length removes them without advancing any
    // timer, so each case starts from an empty world.
    tree.step(0.0);
    packs.clear();
    profile(c.profile);
    SkillFx::play(world, "mei", c.kind, AT, 2.0);
    const auto s = sparks();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, c.sparks);
    EXPECT_EQ(named<render::MeshInstance3D>(SkillFx::RING_NODE).size(), c.rings);
    EXPECT_EQ(named<render::OmniLight3D>(SkillFx::LIGHT_NODE).size(), c.lights);
    EXPECT_EQ(named<Node3D>(SkillFx::LINGER_NODE).size(), c.marks);
    EXPECT_EQ(packs.size(), c.sheets) << "the sheet is asked for at level 1 and up";
  }
}

TEST_F(Director, AnAttackShowsGradeLayersOnlyWhenItsGradeHasThem) {
  SkillFx::play(world, "kaelen", "attack", AT, 0.0);
  EXPECT_EQ(sparks().size(), 1u);
  EXPECT_EQ(sparks()[0].first, 12);
  EXPECT_TRUE(named<render::MeshInstance3D>(SkillFx::RING_NODE).empty());
  EXPECT_TRUE(named<render::OmniLight3D>(SkillFx::LIGHT_NODE).empty());
  EXPECT_TRUE(named<Node3D>(SkillFx::LINGER_NODE).empty());
  EXPECT_TRUE(sounds.empty());

  for (Node& n : world.children()) n.queue_free();
  tree.step(0.0);
  // Same strike at grade 3, the last argument; the first call left it at its default.
  SkillFx::play(world, "kaelen", "attack", AT, 0.0, 1.0, std::nullopt, 3);
  const auto s = sparks();
  ASSERT_EQ(s.size(), 2u);
  // The grade's gold burst is added ahead of the attack's usual sparks, hence index 0.
  EXPECT_EQ(s[0].first, 18);
  EXPECT_EQ(s[0].second, Kit::color(SkillFx::GRADE_GOLD));
  auto halos = named<render::MeshInstance3D>(SkillFx::RING_NODE);
  // An attack draws no ring of its own, so the only one here is the grade's halo.
  ASSERT_EQ(halos.size(), 1u);
  EXPECT_EQ(glm::vec3(ring_color(*halos[0])), glm::vec3(Kit::color(SkillFx::GRADE_GOLD)));

  // Addresses are compared to show that grades past either end land on the table's first or last
  // row, not on an equal copy. An unknown kind likewise falls back to the first tier below.
  EXPECT_EQ(&SkillFx::grade_look(9), &SkillFx::GRADE_LOOKS[7]);
  EXPECT_EQ(&SkillFx::grade_look(-2), &SkillFx::GRADE_LOOKS[0]);
  EXPECT_DOUBLE_EQ(SkillFx::gear_scale(7, 20), 1.5);
  EXPECT_NEAR(SkillFx::gear_scale(2, 4), 1.14, 1e-12);
  EXPECT_EQ(&SkillFx::tier("patada"), &SkillFx::TIERS[0]);
  EXPECT_DOUBLE_EQ(SkillFx::tier("ultimate").trail_duration, 0.85);
}

TEST_F(Director, AnUnownedUltimateRaisesSixPillarsInTurnOnItsCircle) {
  manifest({});
  SkillFx::play(world, "thorne", "ultimate", AT, 0.0);
  ASSERT_EQ(named<Node3D>("Pilar").size(), 1u) << "the main pillar at once";
  EXPECT_TRUE(heard("ultimate"));
  auto booms = [this] {
    int n = 0;
    // Only booms at -6 dB count, the level of the pillars raised in turn, so a boom at another
    // loudness can't blur the tally.
    for (const Sound& s : sounds) n += s.id == "boom" && s.db == -6.0;
    return n;
  };
  // The runs add up: checks fall at 0.13, 0.15, 0.58 and 0.60 s. Six pillars from 0.14 to 0.59 s
  // stand 0.09 s apart, so the fifth rises at 0.50 and the sixth lies between the last two checks.
  run(0.13);
  EXPECT_EQ(booms(), 0);
  run(0.02);
  EXPECT_EQ(booms(), 1) << "the first after 0.14 s";
  run(0.43);
  EXPECT_EQ(booms(), 5);
  run(0.02);
  EXPECT_EQ(booms(), 6) << "the last after 0.59 s";
  auto pillars = named<Node3D>("Pilar");
  ASSERT_GE(pillars.size(), 3u) << "the latest ones still stand";
  for (Node3D* p3 : pillars) {
    const glm::vec3 p = p3->global_position();
    // Distance is taken on the ground plane only, so a pillar's height doesn't matter.
    EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(AT.x, AT.z)), 1.344f, 1e-3);
  }
}

TEST_F(Director, ReleasesCountOnlyForOwnEffects) {
  EXPECT_DOUBLE_EQ(SkillFx::release("kaelen", "skill"), 0.15);
  EXPECT_DOUBLE_EQ(SkillFx::release("kaelen", "attack"), 0.0);
  EXPECT_DOUBLE_EQ(SkillFx::release("nadie", "skill"), 0.0);
  manifest({"VFX_Rayo_Kaelen"});
  // With the skill's own effect gone its release drops from 0.15 to 0, and it draws its two common
  // rings. The bolt is still owned and keeps to one.
  EXPECT_DOUBLE_EQ(SkillFx::release("kaelen", "skill"), 0.0);
  EXPECT_EQ(SkillFx::common_rings("kaelen", "skill"), 2);
  EXPECT_EQ(SkillFx::common_rings("kaelen", "bolt"), 1);
}

TEST_F(Director, TheFifteenthLingeringMarkFreesTheFirstWhileItStillFades) {
  manifest({});
  SkillFx::play(world, "vael", "skill", AT, 2.0);
  // A weak reference can be asked later whether the mark was freed without keeping it alive.
  WeakRef<Node3D> first(named<Node3D>(SkillFx::LINGER_NODE)[0]);
  for (int i = 0; i < 13; ++i) SkillFx::play(world, "vael", "skill", AT, 2.0);
  // One mark plus thirteen more fills the cap of 14 exactly, so nothing has been freed yet.
  EXPECT_EQ(SkillFx::linger_count(), 14u);
  run(0.1);
  ASSERT_TRUE(first.valid());
  SkillFx::play(world, "vael", "skill", AT, 2.0);
  // No step runs between the play and this check: the oldest mark is freed at once and not queued.
  EXPECT_FALSE(first.valid());
  EXPECT_EQ(SkillFx::linger_count(), 14u);
  run(1.9);
  EXPECT_EQ(SkillFx::linger_count(), 0u) << "each goes after its linger time";
}

TEST_F(Director, LayeredStrikesOnlySound) {
  // The final true asks for the sounds alone, so no node may be added to the world even though
  // this bolt has an own effect.
  SkillFx::play(world, "sora", "bolt", AT, 3.0, 1.0, std::nullopt, 0, true);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].id, SkillFx::slot_sound("sora", "bolt"));
  EXPECT_EQ(sounds[1].id, "residue");
  EXPECT_EQ(world.child_count(), 0u);
  EXPECT_TRUE(owns.empty());

  manifest({});
  // The manifest switch leaves the recorded sounds in place, so they are cleared to hold only the
  // second play.
  sounds.clear();
  SkillFx::play(world, "sora", "bolt", AT, 3.0, 1.0, std::nullopt, 0, true);
  std::vector<std::string> ids;
  for (const Sound& s : sounds) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"boom", "residue", "thunder_clap"}));
  EXPECT_EQ(world.child_count(), 0u);
  EXPECT_TRUE(packs.empty());
}

TEST_F(Director, PackEffectsStandInForMissingOwnEffects) {
  manifest({});
  SkillFx::play(world, "kaelen", "skill", AT, 2.0);
  SkillFx::play(world, "kaelen", "bolt", AT, 2.0);
  SkillFx::play(world, "bram", "bolt", AT, 2.0);
  SkillFx::play(world, "bram", "skill", AT, 2.0);
  EXPECT_EQ(packs, (std::vector<std::string>{"hoja kaelen:skill", "tajo", "hoja kaelen:bolt",
                                             "bola", "hoja bram:bolt", "rayo", "hoja bram:skill"}));
  EXPECT_TRUE(heard("thunder_short"));
}

}  // namespace

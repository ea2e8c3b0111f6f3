// The cinematic player: a chapter without a scene changes nothing; the title and the black follow
// their fades; an actor waits for its start, walks, then stands at its end point; subtitles enter
// `lines_shown` once; plates (one on several layers, one that appears meanwhile) are hidden from
// the cinematic camera and given their own layers back; the end by time or by a skip (Escape or
// the button) is told once and gives the camera back only when it still exists. The controller
// hides its HUD and avatar meanwhile, starts a chapter's cinematic once on its own (never with the
// bot or without cinematics) and reports it seen unless it was a replay.
#include "scripts/cinematic_player.hpp"

#include "art/beast.hpp"
#include "art/humanoid.hpp"
#include "scripts/avatar.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/plate_bar.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label_3d.hpp"
#include "shared/cinematics.hpp"
#include "shared/terrain.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/scripts/controller_fixture.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace zerav;

namespace {

constexpr double FRAME = 1.0 / 60.0;

class Cinematic : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_cam = &tree.root().make_child<render::Camera3D>("CamaraDelRig");
    rig_cam->make_current();
  }
  CinematicPlayer& make(double speed = 1.0) {
    auto& p = tree.root().make_child<CinematicPlayer>();
    p.speed = speed;
    p.finished.connect(p, [this](int chapter, bool skipped) {
      ends.push_back({chapter, skipped});
    });
    return p;
  }
  // Steps until the player's clock reaches t (the tree's frames, as the game runs them).
  void run_to(CinematicPlayer& p, double t) {
    while (p.clock + FRAME <= t + 1e-9) tree.step(FRAME);
  }
  struct End {
    int chapter;
    bool skipped;
  };
  SceneTree tree;
  render::Camera3D* rig_cam = nullptr;
  std::vector<End> ends;
};

TEST_F(Cinematic, AChapterWithoutASceneChangesNothing) {
  for (int chapter : {0, 7, -1}) {
    CinematicPlayer& p = make();
    EXPECT_FALSE(p.play(chapter)) << chapter;
    EXPECT_EQ(p.child_count(), 0u) << "no camera, overlay or actors";
    EXPECT_TRUE(rig_cam->is_current());
    tree.root().remove_child(p);
  }
}

TEST_F(Cinematic, TitleAndBlackFollowTheirFades) {
  // The rules at the moments that matter, then the overlay as a 15 s scene plays.
  struct Case {
    double t, title, black;
  };
  const Case cases[] = {{0.0, 1.0, 1.0}, {0.3, 1.0, 0.5}, {2.4, 1.0, 0.0},  {2.7, 0.5, 0.0},
                        {3.0, 0.0, 0.0}, {8.0, 0.0, 0.0}, {14.7, 0.0, 0.5}, {15.0, 0.0, 1.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(CinematicPlayer::title_at(c.t), c.title, 1e-9) << c.t;
    EXPECT_NEAR(CinematicPlayer::fade_at(c.t, 15.0), c.black, 1e-9) << c.t;
  }
  EXPECT_GT(CinematicPlayer::fade_at(14.8, 15.0), 0.5) << "the last 0.3 s more than half black";

  CinematicPlayer& p = make();
  ASSERT_TRUE(p.play(1));
  EXPECT_DOUBLE_EQ(p.fade_opacity(), 1.0) << "black at the start";
  EXPECT_DOUBLE_EQ(p.title_opacity(), 1.0);
  EXPECT_EQ(p.camera()->fov, 55.0f);
  EXPECT_TRUE(p.camera()->is_current());
  EXPECT_FALSE(rig_cam->is_current());
  EXPECT_EQ(p.camera()->cull_mask & CinematicPlayer::PLATE_LAYER, 0u);
  run_to(p, 2.7);
  EXPECT_NEAR(p.title_opacity(), 0.5, 0.03);
  EXPECT_NEAR(p.fade_opacity(), 0.0, 1e-6);
  // The camera stands on its shot's point lifted to the ground and looks at the aim.
  const Dict cam = Cinematics::camera_at(Cinematics::scene(1), p.clock);
  const glm::vec3 from = CinematicPlayer::lifted(glm::vec3(cam.get_vec3("from")));
  const glm::vec3 aim = CinematicPlayer::lifted(glm::vec3(cam.get_vec3("look")));
  EXPECT_LT(glm::distance(p.camera()->global_position(), from), 1e-3f);
  const glm::vec3 forward = -glm::vec3(p.camera()->global_transform()[2]);
  EXPECT_GT(glm::dot(glm::normalize(forward), glm::normalize(aim - from)), 0.999f);
}

TEST_F(Cinematic, AnActorWaitsForItsStartWalksThenStands) {
  // Chapter 2: a wolf from 0 to 5 s, then the hero from 4 to 9 s.
  CinematicPlayer& p = make();
  ASSERT_TRUE(p.play(2));
  const std::vector<Node3D*> cast = p.actors();
  ASSERT_EQ(cast.size(), 2u);
  auto* wolf = dynamic_cast<Beast*>(cast[0]);
  auto* hero = dynamic_cast<Humanoid*>(cast[1]);
  ASSERT_TRUE(wolf && hero);
  EXPECT_EQ(wolf->kind, "wolf");
  EXPECT_EQ(hero->hero, "kaelen");
  EXPECT_TRUE(wolf->is_visible());
  EXPECT_TRUE(wolf->moving);
  run_to(p, 3.95);
  EXPECT_FALSE(hero->is_visible()) << "not before its start";
  run_to(p, 6.0);
  EXPECT_TRUE(hero->is_visible());
  EXPECT_EQ(hero->state, BodyState::RUN);
  EXPECT_DOUBLE_EQ(hero->speed, 0.6);
  EXPECT_FALSE(wolf->moving) << "past its end the wolf stands";
  const List cast_list = Cinematics::scene(2).get_list("cast");
  const Dict& actor = cast_list[1].dict();
  const glm::dvec3 d = actor.get_vec3("to") - actor.get_vec3("from");
  EXPECT_NEAR(hero->rotation().y, std::atan2(d.x, d.z), 1e-5);
  run_to(p, 10.0);
  EXPECT_EQ(hero->state, BodyState::IDLE);
  EXPECT_DOUBLE_EQ(hero->speed, 0.0);
  const glm::vec3 to(actor.get_vec3("to"));
  EXPECT_LT(glm::distance(hero->global_position(), Terrain::on_ground(to.x, to.z)), 1e-3f);
}

TEST_F(Cinematic, SubtitlesEnterTheListOnceInOrder) {
  CinematicPlayer& p = make();
  ASSERT_TRUE(p.play(1));
  run_to(p, 0.5);
  EXPECT_TRUE(p.lines_shown.empty());
  EXPECT_EQ(p.line_text(), "");
  run_to(p, 3.0);  // the narrator's line over many frames
  ASSERT_EQ(p.lines_shown.size(), 1u);
  EXPECT_EQ(p.speaker_text(), "") << "the narrator has no name";
  run_to(p, 7.0);
  EXPECT_EQ(p.speaker_text(), "Maestro Shen Yun");
  const List& lines = Cinematics::scene(1).get_list("lines");
  ASSERT_EQ(p.lines_shown.size(), 2u);
  EXPECT_EQ(p.lines_shown[0], lines[0].dict().get_text("text"));
  EXPECT_EQ(p.lines_shown[1], lines[1].dict().get_text("text"));
  EXPECT_EQ(p.line_text(), lines[1].dict().get_text("text"));
}

TEST_F(Cinematic, PlatesAreHiddenFromItsCameraAndGivenTheirLayersBack) {
  auto& name = tree.root().make_child<ui::Label3D>("Nombre", "Ana");
  name.layers = 0b101;  // on several layers
  auto& bar = tree.root().make_child<PlateBar>(glm::vec2(0.8f, 0.06f));
  auto& rock = tree.root().make_child<render::MeshInstance3D>("Roca");
  CinematicPlayer& p = make();
  ASSERT_TRUE(p.play(1));
  EXPECT_EQ(p.hidden_plates(), 2);
  EXPECT_EQ(name.layers, CinematicPlayer::PLATE_LAYER);
  EXPECT_EQ(bar.layers, CinematicPlayer::PLATE_LAYER);
  EXPECT_EQ(rock.layers, 1u) << "not a plate";
  // A player who joins meanwhile: hidden within a scan.
  auto& late = tree.root().make_child<ui::Label3D>("Nombre", "Bo");
  run_to(p, 0.35);
  EXPECT_EQ(late.layers, CinematicPlayer::PLATE_LAYER);
  EXPECT_EQ(p.hidden_plates(), 3);
  // One that goes meanwhile is simply left out at the end.
  tree.root().remove_child(bar);
  p.skip();
  EXPECT_EQ(name.layers, 0b101u);
  EXPECT_EQ(late.layers, 1u);
  EXPECT_EQ(p.hidden_plates(), 0);
}

TEST_F(Cinematic, TheEndIsToldOnceAndTheCameraGivenBackWhenItStillExists) {
  {
    // Skipped at 4 s by Escape: told once; Escape and the button then do nothing.
    CinematicPlayer& p = make();
    ASSERT_TRUE(p.play(1));
    run_to(p, 4.0);
    input::InputEvent esc = test::key_event(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(p.unhandled_input(esc));
    EXPECT_TRUE(esc.handled);
    input::InputEvent again = test::key_event(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(p.unhandled_input(again));
    EXPECT_FALSE(again.handled);
    p.skip_button()->pressed.emit();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].chapter, 1);
    EXPECT_TRUE(ends[0].skipped);
    EXPECT_TRUE(rig_cam->is_current());
    tree.step(FRAME);
    EXPECT_EQ(tree.root().find_child("Cinematica"), nullptr) << "freed after the end";
  }
  ends.clear();
  {
    // To its end by itself, fast, with the camera that was current gone meanwhile.
    CinematicPlayer& p = make(8.0);
    ASSERT_TRUE(p.play(3));
    tree.root().remove_child(*rig_cam);
    rig_cam = nullptr;
    render::Camera3D* own = p.camera();
    bool own_current = true;
    p.finished.connect(p, [&](int, bool) { own_current = own->is_current(); });
    for (int i = 0; i < 200 && ends.empty(); ++i) tree.step(FRAME);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].chapter, 3);
    EXPECT_FALSE(ends[0].skipped);
    EXPECT_FALSE(own_current) << "no camera is made current";
    EXPECT_EQ(tree.root().find_child("Cinematica"), nullptr);
  }
}

// --- The controller's side ------------------------------------------------------------------

class CinematicTrigger : public test::ControllerTest {
 protected:
  Main& join(std::vector<std::string> args) {
    args.emplace_back("--token=t");
    Main& m = start(args);
    m._on_welcomed(2);
    Dict r{{"id", int64_t(2)}, {"pos", glm::dvec3(Terrain::on_ground(0.0, 6.0))},
           {"hp", 100.0},      {"max_hp", 100.0},
           {"name", "Ana"},    {"hero", "kaelen"}};
    m.views().last_self = Dict{{"speed_mult", 1.0}};
    m.views().on_snapshot(List{Value(r)}, {});
    return m;
  }
  static Dict story(int64_t step, List seen = {}) {
    return Dict{{"quest", Dict{{"step", step}, {"count", int64_t(0)}}},
                {"progress", Dict{}},
                {"cinematics", std::move(seen)}};
  }
  void story_arrives(const Dict& d) { main_->views().story = d, main_->_maybe_cinematic(); }
  std::vector<List> seen_calls() const {
    std::vector<List> out;
    for (const List& a : link.of("c_world"))
      if (!a.empty() && a[0].text() == "cine_seen") out.push_back(a);
    return out;
  }
};

TEST_F(CinematicTrigger, ANewChapterPlaysOnceHidesTheGameAndIsReportedSeen) {
  Main& m = join({});
  ASSERT_NE(m.player().me, nullptr);
  story_arrives(story(0));
  CinematicPlayer* p = m.cinematic();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->chapter, 1);
  EXPECT_FALSE(m.hud->is_visible());
  EXPECT_FALSE(m.player().me->is_visible());
  EXPECT_TRUE(m.cinematic_sent.contains(1));
  story_arrives(story(0));
  EXPECT_EQ(m.cinematic(), p) << "one at a time";
  p->skip();
  EXPECT_EQ(m.cinematic(), nullptr);
  EXPECT_TRUE(m.hud->is_visible());
  EXPECT_TRUE(m.player().me->is_visible());
  ASSERT_EQ(seen_calls().size(), 1u);
  EXPECT_EQ(seen_calls()[0][1].text(), "1");
  tree_->step(FRAME);
  // The server has not listed it yet: this run started it once, so it stays done.
  story_arrives(story(0));
  EXPECT_EQ(m.cinematic(), nullptr);
  // A chapter the server lists as seen does not start either.
  story_arrives(story(3, List{Value(int64_t(2))}));
  EXPECT_EQ(m.cinematic(), nullptr);
  EXPECT_TRUE(m.cinematic_sent.size() == 1u);
}

TEST_F(CinematicTrigger, BotAndNoCinematicsPlayNothingButAReplayStillPlaysUnreported) {
  for (const char* arg : {"--bot", "--no-cinematics"}) {
    Main& m = join({arg});
    story_arrives(story(0));
    EXPECT_EQ(m.cinematic(), nullptr) << arg;
    m.hud->cinematic_requested.emit(2);
    CinematicPlayer* p = m.cinematic();
    ASSERT_NE(p, nullptr) << arg;
    EXPECT_EQ(p->chapter, 2);
    EXPECT_TRUE(m.cinematic_sent.empty()) << "replays never enter";
    p->skip();
    EXPECT_TRUE(seen_calls().empty()) << arg;
    EXPECT_TRUE(m.hud->is_visible());
  }
  EXPECT_EQ(main_->play_cinematic(9, true), nullptr) << "no scene";
  EXPECT_TRUE(main_->hud->is_visible());
}

TEST_F(CinematicTrigger, EscapeSkipsThroughTheController) {
  Main& m = join({});
  story_arrives(story(0));
  ASSERT_NE(m.cinematic(), nullptr);
  input::InputEvent esc = test::key_event(SDL_SCANCODE_ESCAPE);
  m._unhandled_input(esc);
  EXPECT_TRUE(esc.handled);
  EXPECT_EQ(m.cinematic(), nullptr);
  EXPECT_EQ(seen_calls().size(), 1u);
}

}  // namespace

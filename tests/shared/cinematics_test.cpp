/*
 * Checks the story scenes: their stored data, what they show at a given second, and which of them
 * a player may see. The scene returned by Cinematics::scene is a plain Dict that camera_at,
 * line_at and actor_at sample without keeping any playback state. The seen list is likewise passed
 * in and handed back by mark, while the progress Dict decides which chapters are open. The shipped
 * scenes must pass the same problems() check that is tried on broken ones at the end.
 */
#include "shared/cinematics.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

// Progress at a story step, in the form that pending, mark and can_replay take; the count stays 0
// so that only the step varies.
Dict at(int64_t step) {
  return Dict{{"step", step}, {"count", 0}};
}

void expect_near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Cinematics, EveryShippedSceneIsValid) {
  for (int c = Cinematics::FIRST; c <= Cinematics::LAST; ++c) {
    EXPECT_TRUE(Cinematics::problems(Cinematics::scene(c)).empty()) << c;
  }
  EXPECT_TRUE(Cinematics::scene(7).empty());
}

TEST(Cinematics, CameraLinesAndActors) {
  const Dict& one = Cinematics::scene(1);
  struct Case {
    double t;
    glm::vec3 from;
    int64_t shot;
  };
  // The first shot moves from (-2.5, 9, 12) to (-2.5, 5, 6) in five seconds, so at 2.5 the camera
  // is at the midpoint. Second 5.0 still belongs to shot 0, and a time past the end holds the last
  // shot.
  const Case cases[] = {{0.0, {-2.5f, 9.0f, 12.0f}, 0},
                        {2.5, {-2.5f, 7.0f, 9.0f}, 0},
                        {5.0, {-2.5f, 5.0f, 6.0f}, 0},
                        {99.0, {-4.0f, 2.4f, 0.5f}, 2}};
  for (const Case& c : cases) {
    const Dict cam = Cinematics::camera_at(one, c.t);
    expect_near(cam.get_vec3("from"), c.from);
    EXPECT_EQ(cam.get_int("shot"), c.shot) << c.t;
  }
  // Just past the cut the next shot is running; the wider tolerance allows for movement already
  // made in that hundredth of a second.
  const Dict cut = Cinematics::camera_at(one, 5.01);
  EXPECT_EQ(cut.get_int("shot"), 1);
  expect_near(cut.get_vec3("from"), {1.5f, 1.8f, -1.5f}, 0.01f);
  EXPECT_TRUE(Cinematics::camera_at(Dict{}, 1.0).empty());

  EXPECT_TRUE(Cinematics::line_at(one, 4.8).empty());
  EXPECT_TRUE(Cinematics::line_at(one, 5.0).empty());
  EXPECT_EQ(Cinematics::line_at(one, 5.2).get_text("who"), "Maestro Shen Yun");

  const Dict hero = Cinematics::scene(2).get_list("cast")[1].dict();
  // The actor has no position before second 4.0, so callers must test the optional before reading
  // it.
  EXPECT_FALSE(Cinematics::actor_at(hero, 3.9).has_value());
  expect_near(*Cinematics::actor_at(hero, 4.0), {7.0f, 0, -5.0f});
  expect_near(*Cinematics::actor_at(hero, 20.0), {9.0f, 0, -8.5f});
}

TEST(Cinematics, SeenListsPendingMarkAndReplay) {
  const List none;
  const List first{Value(1)};
  EXPECT_EQ(Cinematics::pending(none, at(0)), 1);
  EXPECT_EQ(Cinematics::pending(first, at(5)), 0);
  EXPECT_EQ(Cinematics::pending(first, at(6)), 2);
  // Being unseen is not enough: at step 24 with an empty list nothing is pending.
  EXPECT_EQ(Cinematics::pending(none, at(24)), 0);

  EXPECT_EQ(Cinematics::mark(first, 3, at(6)).error, "Todavía no llegaste a ese capítulo");
  EXPECT_EQ(Cinematics::mark(first, 7, at(6)).error, "Esa escena no existe");
  const List both{Value(1), Value(2)};
  // Marking a seen scene again adds no duplicate, and the next check shows that the list stays
  // sorted whatever the order of marking.
  EXPECT_EQ(Cinematics::mark(both, 2, at(10)).seen, both);
  EXPECT_EQ(Cinematics::mark(List{Value(2)}, 1, at(10)).seen, both);

  // Replay depends on progress, not on the seen list, which is empty here.
  EXPECT_TRUE(Cinematics::can_replay(none, 6, at(24)));
  EXPECT_FALSE(Cinematics::can_replay(first, 0, at(24)));
  EXPECT_FALSE(Cinematics::can_replay(none, 3, at(6)));

  // 1.9 is cut to 1, the text "2" is dropped, the repeated 3 is merged, and 9 and 0 are out of
  // range.
  const List raw{Value(3), Value(1.9), Value("2"), Value(3), Value(9), Value(0)};
  EXPECT_EQ(Cinematics::sanitize(Value(raw)), (List{Value(1), Value(3)}));
  EXPECT_EQ(Cinematics::title(4), "Capítulo IV · Frontera de Sangre y Codicia");
  EXPECT_EQ(Cinematics::title(9), Cinematics::title(6));
  EXPECT_EQ(Cinematics::title(0), "Capítulo  · ");
}

TEST(Cinematics, ProblemsOfABrokenScene) {
  const Dict long_one{{"length", 25.0}, {"shots", List{Dict{{"until", 25.0}}}}, {"lines", List{}}};
  EXPECT_EQ(Cinematics::problems(long_one), (List{Value("dura 25.0 s")}));
  // The second shot ends at 4.0, before the first one's 6.0 and short of the length 12.0, which
  // gives two camera problems. The second line starts before the first has ended and also runs
  // past the end, yet yields a single timing problem, plus one for its 120 characters.
  const Dict broken{
      {"length", 12.0},
      {"shots", List{Dict{{"until", 6.0}}, Dict{{"until", 4.0}}}},
      {"lines", List{Dict{{"at", 1.0}, {"until", 3.0}, {"text", "Primera línea del relato"}},
                     Dict{{"at", 2.0}, {"until", 13.0}, {"text", std::string(120, 'a')}}}}};
  EXPECT_EQ(
      Cinematics::problems(broken),
      (List{Value("tramos de cámara desordenados"), Value("la cámara no cubre toda la escena"),
            Value("subtítulo fuera de tiempo: aaaaaaaaaaaaaaaaaaaa"),
            Value("subtítulo muy largo: aaaaaaaaaaaaaaaaaaaa")}));
  EXPECT_EQ(Cinematics::problems(Dict{}), (List{Value("no existe")}));
}

}  // namespace
}  // namespace zerav

// The application hears the world from its current camera.
#include "engine/app/app.hpp"
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

using namespace zerav;

// The voice sits at x = 200 with a reach of 45, so it is silent from the origin and audible from a
// camera 4 units away, where sample 16384 / 32768 gives 0.5. The mixer is shared, hence a reset at
// both ends; step() must precede render() for the camera to count.
TEST(AppAudio, ListenerFollowsTheCurrentCamera) {
  app::AppConfig cfg;
  cfg.mode = app::DisplayMode::HEADLESS;
  cfg.headless_fps = 0.0;
  app::App a(cfg);
  ASSERT_TRUE(a.open());
  audio::Mixer& m = audio::mixer();
  m.reset();
  audio::VoiceParams p;
  p.stream = audio::pcm_stream(std::vector<int16_t>(44100, 16384), 1);
  p.positional = true;
  p.spatial.position = {200, 0, 0};
  p.spatial.max_distance = 45.0f;
  m.play(p);
  a.step(0.016);
  m.render(1024);
  EXPECT_EQ(m.render(512)[100], 0.0f) << "heard from the origin: too far";

  auto& cam = a.tree().root().make_child<render::Camera3D>("Cam");
  cam.set_position({200, 0, 4});
  cam.make_current();
  a.step(0.016);
  m.render(1024);
  EXPECT_NEAR(m.render(512)[100], 0.5f, 0.01f);
  m.reset();
}

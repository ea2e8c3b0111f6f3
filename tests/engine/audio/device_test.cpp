// The SDL device pulling from the mixer; with no sound card it runs on SDL's dummy driver.
#include "engine/audio/device.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace zerav::audio;

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libpulse\nleak:libasound\n";
}

TEST(AudioDevice, PullsFromTheMixerOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer m;
  AudioDevice dev;
  ASSERT_TRUE(dev.open(m));
  EXPECT_TRUE(dev.is_open());
  EXPECT_EQ(dev.driver(), "dummy");
  VoiceParams p;
  p.stream = pcm_stream(std::vector<int16_t>(2205, 1000), 1);  // 50 ms
  const VoiceId v = m.play(p);
  // The device takes blocks at the real rate: the voice ends on its own.
  bool done = false;
  for (int i = 0; i < 400 && !done; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done = m.take_finished(v);
  }
  EXPECT_TRUE(done);
  dev.close();
  EXPECT_FALSE(dev.is_open());
  SDL_Quit();
}

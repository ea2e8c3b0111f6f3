// The sound card: SDL2's audio device pulling blocks from the mixer on SDL's own thread. Where
// no real output works (no sound card, CI), SDL's dummy driver takes the blocks at the real
// rate, so playback, finished notices and voice counts run as they would with sound.
#pragma once

#include "engine/audio/mixer.hpp"

#include <string>

namespace zerav::audio {

class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default output at 44100 Hz stereo, else the dummy driver, and starts pulling from
  // `source`. False, with a logged line, when even that fails.
  bool open(Mixer& source = mixer());
  void close();
  bool is_open() const { return device_ != 0; }
  // The SDL driver in use ("pulseaudio", "alsa", "dummy" ...), empty when closed.
  const std::string& driver() const { return driver_; }

 private:
  bool try_open(Mixer& source);
  unsigned device_ = 0;
  bool subsystem_ = false;
  std::string driver_;
};

}  // namespace zerav::audio

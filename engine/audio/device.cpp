#include "engine/audio/device.hpp"

#include "engine/core/log.hpp"

#include <SDL2/SDL.h>

namespace zerav::audio {

namespace {

// 512 frames: about 12 ms per pull, short enough for hits to land on the frame they are asked.
constexpr Uint16 DEVICE_FRAMES = 512;

void pull(void* user, Uint8* stream, int bytes) {
  auto* source = static_cast<Mixer*>(user);
  const int frames = bytes / static_cast<int>(sizeof(float) * 2);
  source->mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

AudioDevice::~AudioDevice() {
  close();
}

bool AudioDevice::try_open(Mixer& source) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = MIX_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = DEVICE_FRAMES;
  want.callback = pull;
  want.userdata = &source;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts whatever the card wants from our 44100 Hz float stereo.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool AudioDevice::open(Mixer& source) {
  if (is_open()) return true;
  if (try_open(source)) return true;
  const std::string reason = SDL_GetError();
  // No usable output: the dummy driver keeps time without a card.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (try_open(source)) {
    log::info("Sin salida de sonido ({}); el audio corre sin tarjeta", reason);
    return true;
  }
  log::error("No se pudo abrir el audio: {}", SDL_GetError());
  return false;
}

void AudioDevice::close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  driver_.clear();
}

}  // namespace zerav::audio

// Mixing the game's voices through the whole bus graph: 32 voices (mono and stereo, positional
// and not, on every bus, pitched) through compressors, side-chains, reverbs, the echo, the
// low-pass, the trim and the master limiter; with play, also two music tracks and two ambient
// beds cross-fading, all four kept encoded as Ogg and decoded while they play. Goal: a 10 ms
// block (441 frames) in under 0.5 ms, under 5 % of one core in real time.
#include "audio/sfx.hpp"
#include "audio/synth.hpp"
#include "engine/audio/mixer.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using namespace zerav;

namespace {

void setup_graph_and_voices(int voices) {
  audio::mixer().reset();
  Sfx::reset();
  Sfx::ensure_buses();
  Sfx::set_echo(true);
  const std::array<const char*, 6> ids = {"hit",          "bolt", "ultimate",
                                          "crystal_loop", "boom", "forge_trans"};
  const std::array<std::string_view, 6> buses = {"SFX",     "Combat_Heavy", "Alert",
                                                 "Ambient", "Music",        "UI"};
  for (int i = 0; i < voices; ++i) {
    audio::VoiceParams p;
    p.stream = Synth::make(ids[static_cast<size_t>(i) % ids.size()]);
    p.bus = std::string(buses[static_cast<size_t>(i) % buses.size()]);
    p.restart_on_finish = true;  // keep all of them sounding
    p.pitch_scale = 0.93f + 0.01f * static_cast<float>(i % 14);
    p.volume_db = -6.0f;
    p.positional = i % 2 == 0;
    p.spatial.position = {static_cast<float>(i % 7) * 3.0f - 9.0f, 0.0f, -5.0f - i};
    p.spatial.reference_distance = 8.0f;
    p.spatial.max_distance = 70.0f;
    p.spatial.lowpass_cutoff_hz = 6500.0f;
    p.spatial.lowpass_db = -14.0f;
    audio::mixer().play(p);
  }
}

void BM_MixBlock(benchmark::State& state) {
  setup_graph_and_voices(static_cast<int>(state.range(0)));
  std::vector<float> out(441 * 2);
  for (auto _ : state) {
    audio::mixer().mix(out.data(), 441);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voces"] = static_cast<double>(audio::mixer().voice_count());
}
BENCHMARK(BM_MixBlock)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond);

// A stereo chord of `seconds`, written as Ogg and read back kept encoded, as tracks and beds are.
std::shared_ptr<const audio::AudioStream> encoded(double base_hz, double seconds) {
  const int frames = static_cast<int>(seconds * audio::MIX_RATE);
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / audio::MIX_RATE;
    const double v = 0.3 * std::sin(2.0 * std::numbers::pi * base_hz * t) +
                     0.2 * std::sin(2.0 * std::numbers::pi * base_hz * 1.5 * t);
    pcm[2 * static_cast<size_t>(i)] = static_cast<int16_t>(v * 32767.0);
    pcm[2 * static_cast<size_t>(i) + 1] = static_cast<int16_t>(v * 30000.0);
  }
  const auto path = std::filesystem::temp_directory_path() /
                    ("zerav_bench_" + std::to_string(static_cast<int>(base_hz)) + ".ogg");
  audio::save_ogg(*audio::pcm_stream(std::move(pcm), 2), path);
  auto stream = audio::load_sound(path, audio::Load::STREAMED);
  std::filesystem::remove(path);
  if (stream) stream->loop = true;
  return stream;
}

void BM_MixPlay(benchmark::State& state) {
  setup_graph_and_voices(32);
  const std::array<std::pair<double, const char*>, 4> long_sounds = {
      {{220.0, "Music"}, {330.0, "Music"}, {110.0, "Ambient"}, {165.0, "Ambient"}}};
  for (const auto& [hz, bus] : long_sounds) {
    audio::VoiceParams p;
    p.stream = encoded(hz, 20.0);
    p.bus = bus;
    p.volume_db = -7.0f;
    audio::mixer().play(p);
  }
  std::vector<float> out(441 * 2);
  for (auto _ : state) {
    audio::mixer().mix(out.data(), 441);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voces"] = static_cast<double>(audio::mixer().voice_count());
}
BENCHMARK(BM_MixPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

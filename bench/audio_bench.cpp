// Mixing the game's voices through the whole bus graph: 32 voices (mono and stereo, positional
// and not, on every bus, pitched) through compressors, side-chains, reverbs, the echo, the
// low-pass, the trim and the master limiter. Goal: a 10 ms block (441 frames) in under 0.5 ms,
// under 5 % of one core in real time.
#include "audio/sfx.hpp"
#include "audio/synth.hpp"
#include "engine/audio/mixer.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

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

}  // namespace

BENCHMARK_MAIN();

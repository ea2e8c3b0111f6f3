// The procedural synthesizer: renders a sound id's recipe (layers of gliding tones and filtered
// noise) at 44100 Hz with numbered variants, peak normalisation and an optional stereo reverb
// tail; generates the two looped beds by formula; packs samples into 16-bit PCM streams. No state
// survives between calls: the same id and variant always render the same samples.
//
// Sections: layers and recipes, the per-id lists, rendering, packing. The rows of the recipe
// tables live in synth_tables.cpp.
#pragma once

#include "engine/audio/stream.hpp"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav::Synth {

constexpr int RATE = 44100;
constexpr int VARIANTS = 3;

// Reverb of the stereo tail.
constexpr std::array<int, 6> COMBS = {1116, 1188, 1277, 1356, 1422, 1491};
constexpr std::array<int, 3> ALLPASS = {556, 441, 341};
constexpr int CHANNEL_SPREAD = 23;  // samples added to every length on the right channel
constexpr double DAMPING = 0.28;
constexpr double PRE_DELAY = 0.012;  // seconds
constexpr double WET = 0.34;

enum class FilterMode { LP, BP, HP };

// One layer of a recipe: a tone whose pitch glides exponentially, or a noise whose filter cutoff
// glides linearly, with its own envelope.
struct SoundLayer {
  bool tonal = true;
  double from_hz = 440.0;
  double to_hz = 440.0;
  double len = 0.1;                  // seconds
  double vol = 0.0;                  // linear gain
  double at = 0.0;                   // seconds from the start of the sound
  double attack = 0.005;             // share of the layer's length; at least 0.001
  double curve = 2.2;                // decay (1 - t)^curve
  std::vector<double> ring = {1.0};  // partials of a tone
  bool fm = false;                   // a two-operator FM tone; ring is then ignored
  double fm_ratio = 1.0;
  double fm_index = 0.0;
  double detune = 0.0;  // cents
  double drive = 0.0;
  FilterMode mode = FilterMode::LP;
  double q = 0.8;  // at least 0.3
  double crackle = 0.0;
};

using Recipe = std::vector<SoundLayer>;
using RecipeTable = std::vector<std::pair<std::string, Recipe>>;
// One channel (mono) or two (left, then right) of equal length, nominally within -1..1.
using Channels = std::vector<std::vector<double>>;

// --- The tables and per-id lists (rows in synth_tables.cpp) -----------------------------------
extern const RecipeTable RECIPES;
extern const RecipeTable HEAVY;
extern const RecipeTable FORGE;
extern const RecipeTable NEW;
extern const std::map<std::string, double, std::less<>> PEAKS;  // id -> peak target
extern const std::map<std::string, double, std::less<>> TAILS;  // id -> tail seconds
extern const std::set<std::string, std::less<>> REPEATED;       // baked in VARIANTS variants
extern const std::array<std::string_view, 2> LOOPS;

// --- Interfaces -------------------------------------------------------------------------------
// RECIPES, then HEAVY and FORGE without replacing ids already present, then NEW replacing any;
// in that order (53 ids).
const RecipeTable& all_recipes();
// The recipe of an id, or null.
const Recipe* recipe(std::string_view sound);
// The ids of all_recipes() in order, then "wind_night" and "crystal_loop".
std::vector<std::string> all_names();

// The rendered sound; no channels when the id is neither a recipe nor a loop.
Channels render(std::string_view sound, int variant = 0);
// Steps 3 on of render() with a given recipe, normalised and tailed by the lists' entries for
// `sound`; the seed is `sound`'s too. render() calls it with the table's recipe.
Channels render_recipe(std::string_view sound, const Recipe& recipe, int variant = 0);
// A 16-bit stream of render(sound, variant), looped for the ids of LOOPS; null when render
// answers no channels.
std::shared_ptr<audio::AudioStream> make(std::string_view sound, int variant = 0);
// Packs one or two channels as 16-bit samples at full scale ±30000 (clamped, cut toward zero),
// with as many channels as it is given; looped forward over the whole stream when `looped`.
// Null for no channels or more than two.
std::shared_ptr<audio::AudioStream> _wav(const Channels& channels, bool looped);

}  // namespace zerav::Synth

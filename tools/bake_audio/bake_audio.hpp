// The offline audio bake: renders every synthesizer sound in its variants, writes each as a WAV
// file into the game's sound folder and prints one line of figures per file.
#pragma once

#include "audio/synth.hpp"

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace zerav::BakeAudio {

struct Options {
  std::filesystem::path root;  // the folder that holds assets/
  bool help = false;
};

// Reads `--raiz=DIR` (or `--raiz DIR`) and `--ayuda`; the root defaults to the game's data root.
// Answers the Spanish reason when the arguments cannot be used.
std::string parse_args(std::span<char* const> args, Options& out);

// "assets/audio/<id>.wav" for variant 0, "assets/audio/<id>_<variant>.wav" otherwise.
std::string file_name(std::string_view sound, int variant);

// The printed line of one rendering (figures of its first channel).
std::string figures_line(std::string_view sound, int variant, const Synth::Channels& channels);

// Bakes every sound under `opts.root`; the lines go to `out`, each failed write to `err`.
// Answers 0 when every file was written, else 1.
int run(const Options& opts, std::ostream& out, std::ostream& err);

}  // namespace zerav::BakeAudio

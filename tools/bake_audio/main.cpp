// bake_audio: writes the synthesizer's sounds as WAV files under the data root.
#include "tools/bake_audio/bake_audio.hpp"

#include <iostream>
#include <span>

int main(int argc, char** argv) {
  using namespace zerav;
  BakeAudio::Options opts;
  // The reason is checked before the help flag, so an unusable argument ends with 2 even beside
  // --ayuda. Help ends with 0, and otherwise the bake's own 0 or 1 is the exit code.
  const std::string problem =
      BakeAudio::parse_args(std::span<char* const>(argv + 1, static_cast<size_t>(argc - 1)), opts);
  if (!problem.empty()) {
    std::cerr << "bake_audio: " << problem << "\n";
    return 2;
  }
  if (opts.help) {
    std::cout << "uso: bake_audio [--raiz=CARPETA]\n"
                 "  Escribe cada sonido del sintetizador en CARPETA/assets/audio/ como WAV.\n"
                 "  Sin --raiz usa la carpeta de datos del juego.\n";
    return 0;
  }
  return BakeAudio::run(opts, std::cout, std::cerr);
}

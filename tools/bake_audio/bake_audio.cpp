/*
 * Renders each synthesizer sound to samples, saves it as a WAV file under a root folder and prints
 * its length and levels. The arguments are first read into Options, whose root then decides every
 * path. The bake walks names and variants one by one; a failed write is reported and counted but
 * does not stop the rest, and that count alone decides the result.
 */
#include "tools/bake_audio/bake_audio.hpp"

#include "engine/audio/stream.hpp"
#include "engine/core/files.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <system_error>

namespace zerav::BakeAudio {

namespace {
constexpr std::string_view ROOT_FLAG = "--raiz";
}

std::string parse_args(std::span<char* const> args, Options& out) {
  // Set before the loop so that a given folder replaces it; when several are given, the last one
  // counts.
  out.root = files::resource_root();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--ayuda" || a == "-h" || a == "--help") {
      // Reading goes on after the help flag, so a bad argument later in the list still gives its
      // reason.
      out.help = true;
    } else if (a == ROOT_FLAG) {
      if (i + 1 >= args.size()) return "falta la carpeta tras --raiz";
      // Takes the next argument as the folder whatever it looks like, and steps past it so the
      // loop does not read it as an option.
      out.root = args[++i];
    } else if (a.substr(0, ROOT_FLAG.size() + 1) == "--raiz=") {
      const std::string_view dir = a.substr(ROOT_FLAG.size() + 1);
      if (dir.empty()) return "falta la carpeta tras --raiz=";
      out.root = std::string(dir);
    } else {
      return fmt::format("opción desconocida: {}", a);
    }
  }
  return {};
}

std::string file_name(std::string_view sound, int variant) {
  if (variant == 0) return fmt::format("assets/audio/{}.wav", sound);
  return fmt::format("assets/audio/{}_{}.wav", sound, variant);
}

std::string figures_line(std::string_view sound, int variant, const Synth::Channels& channels) {
  // at() throws when there is no channel, so callers must pass at least one; run() skips empty
  // renderings first.
  const std::vector<double>& first = channels.at(0);
  double peak = 0.0;
  double energy = 0.0;
  for (double v : first) {
    peak = std::max(peak, std::fabs(v));
    energy += v * v;
  }
  const double frames = static_cast<double>(first.size());
  // The floor keeps log10 away from zero: silence prints -100 dB, and a peak of 0.5 prints -6.0
  // dB.
  const double peak_db = 20.0 * std::log10(std::max(peak, 0.00001));
  // Mean energy is already squared, hence the factor 10 instead of 20. The floor makes silence -70
  // dB, and the test on `frames` avoids dividing by zero.
  const double rms_db = 10.0 * std::log10(std::max(frames > 0 ? energy / frames : 0.0, 0.0000001));
  return fmt::format("{:<18} v{}  {:.2f} s  {}  pico {:.1f} dB  rms {:.1f} dB", sound, variant,
                     frames / Synth::RATE, channels.size() == 2 ? "estéreo" : "mono   ", peak_db,
                     rms_db);
}

int run(const Options& opts, std::ostream& out, std::ostream& err) {
  int failures = 0;
  const std::filesystem::path dir = opts.root / "assets" / "audio";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << fmt::format("No se pudo crear la carpeta {}: {}\n", dir.string(), ec.message());
  }
  for (const std::string& id : Synth::all_names()) {
    // Sounds in REPEATED get variants 0 to VARIANTS - 1; the others get only variant 0, whose file
    // name has no number.
    const int versions = Synth::REPEATED.count(id) ? Synth::VARIANTS : 1;
    for (int variant = 0; variant < versions; ++variant) {
      const Synth::Channels channels = Synth::render(id, variant);
      if (channels.empty()) continue;
      const auto stream = Synth::_wav(channels, false);
      const std::filesystem::path path = opts.root / file_name(id, variant);
      // An empty `why` means the file was saved; a null stream gets a reason of its own and never
      // reaches save_wav.
      const std::string why = stream ? audio::save_wav(*stream, path) : "no hay muestras";
      if (!why.empty()) {
        err << fmt::format("No se pudo escribir {}: {}\n", path.string(), why);
        ++failures;
      }
      out << figures_line(id, variant, channels) << "\n";
    }
  }
  out.flush();
  return failures == 0 ? 0 : 1;
}

}  // namespace zerav::BakeAudio

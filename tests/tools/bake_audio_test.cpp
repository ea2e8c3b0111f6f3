// The audio bake: every file written, its printed figures against sox's own measure of the file,
// repeatable output, write failures reported, arguments.
#include "tools/bake_audio/bake_audio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

// Full scale of the packing against the file's 16-bit full scale, in dB: 20 log10(30000 / 32768).
const double PACKING_DB = 20.0 * std::log10(30000.0 / 32768.0);

// Reads the whole file in binary mode, so that two runs can be compared byte for byte. A file that
// can't be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the command through the shell and returns what it prints on standard output; callers add
// 2>&1 when the text they want goes to standard error. The exit status is dropped, so a failed
// command shows only through its text, and an empty string comes back when the pipe can't be
// opened.
std::string run_command(const std::string& cmd) {
  std::string out;
  // pclose as the deleter closes the pipe and waits for the child on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  // fgets stops at 511 characters or at a line's end; longer lines arrive in pieces that the
  // appending joins again.
  char buf[512];
  while (fgets(buf, sizeof(buf), pipe.get())) out += buf;
  return out;
}

// sox's peak and RMS level of the first channel, in dB of the file's full scale.
bool sox_levels(const fs::path& file, double& peak_db, double& rms_db) {
  // "remix 1" keeps the first channel, the one figures_line measures, and "-n" discards the audio.
  // The stats effect reports on standard error, hence the 2>&1.
  const std::string text = run_command("sox '" + file.string() + "' -n remix 1 stats 2>&1");
  std::smatch m;
  const std::regex pk(R"(Pk lev dB\s+(-?[0-9.]+|-inf))");
  const std::regex rms(R"(RMS lev dB\s+(-?[0-9.]+|-inf))");
  if (!std::regex_search(text, m, pk)) return false;
  // Digital silence is reported as -inf; -200 stands for it so that later comparisons work on
  // finite numbers. The value is taken out of m before the next search overwrites it.
  peak_db = m[1] == "-inf" ? -200.0 : std::stod(m[1]);
  if (!std::regex_search(text, m, rms)) return false;
  rms_db = m[1] == "-inf" ? -200.0 : std::stod(m[1]);
  return true;
}

class BakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("zerav_bake_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(BakeTest, WritesEveryFileAndPrintsFiguresThatSoxConfirms) {
  BakeAudio::Options opts;
  opts.root = root_;
  std::ostringstream out, err;
  ASSERT_EQ(BakeAudio::run(opts, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");

  // The channel word is matched with its padding: "mono" carries three spaces to line up with the
  // seven letters of "estéreo", so the comparison with m[4] below needs those spaces too.
  const std::regex line(
      R"(^(\S+)\s+ v(\d)  (\d+\.\d\d) s  (estéreo|mono   )  pico (-?\d+\.\d) dB  rms (-?\d+\.\d) dB$)");
  std::istringstream lines(out.str());
  std::string l;
  int count = 0;
  std::map<std::string, int> versions;
  while (std::getline(lines, l)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    // For "hit", 15 spaces fill the id to 18 characters, and the space before the "v" then sits at
    // index 18.
    EXPECT_GE(l.find(" v"), 18u) << "the id fills 18 characters";
    const std::string id = m[1];
    const int variant = std::stoi(m[2]);
    ++versions[id];
    ++count;
    const fs::path file = root_ / BakeAudio::file_name(id, variant);
    ASSERT_TRUE(fs::exists(file)) << file;

    // The file says the same as the line: channels, length, and the first channel's levels
    // (the rendering's 1.0 is the packing's 30000, sox's 0 dB is 32768).
    const std::string info = run_command("soxi '" + file.string() + "' 2>&1");
    EXPECT_NE(info.find(m[4] == "mono   " ? "Channels       : 1" : "Channels       : 2"),
              std::string::npos)
        << l;
    EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos);
    EXPECT_NE(info.find("16-bit"), std::string::npos);
    const double seconds = std::stod(run_command("soxi -D '" + file.string() + "'"));
    // The printed length is rounded to two decimals, which alone can be off by 0.005 s.
    EXPECT_NEAR(seconds, std::stod(m[3]), 0.006) << l;
    double peak = 0, rms = 0;
    ASSERT_TRUE(sox_levels(file, peak, rms)) << file;
    // A printed peak of -1.0 dB should measure about -1.77 dB in the file, as PACKING_DB is about
    // -0.77. One printed decimal accounts for 0.05 of the tolerance; the rest is left for 16-bit
    // and sox's own rounding.
    EXPECT_NEAR(peak, std::stod(m[5]) + PACKING_DB, 0.06) << l;
    EXPECT_NEAR(rms, std::stod(m[6]) + PACKING_DB, 0.06) << l;
  }
  EXPECT_EQ(count, 95);
  EXPECT_EQ(versions.size(), 55u);
  EXPECT_EQ(versions["hit"], 3);
  EXPECT_EQ(versions["gold_up"], 1);
  // Variant 0 carries no number in its file name, so hit_0.wav must not exist, and a sound with a
  // single version such as gold_up has no numbered file.
  EXPECT_TRUE(fs::exists(root_ / "assets/audio/hit_2.wav"));
  EXPECT_FALSE(fs::exists(root_ / "assets/audio/hit_0.wav"));
  EXPECT_FALSE(fs::exists(root_ / "assets/audio/gold_up_1.wav"));

  // A second run writes the same bytes over the first.
  const std::string first = slurp(root_ / "assets/audio/bolt_1.wav");
  std::ostringstream out2, err2;
  ASSERT_EQ(BakeAudio::run(opts, out2, err2), 0);
  EXPECT_EQ(out2.str(), out.str());
  EXPECT_EQ(slurp(root_ / "assets/audio/bolt_1.wav"), first);
}

TEST_F(BakeTest, WriteFailuresAreReportedAndTheExitCodeSaysSo) {
  fs::create_directories(root_ / "assets");
  // A plain file takes the place of the output folder, so nothing can be created beneath it,
  // whatever rights the user running the test has. The temporary stream closes at the end of the
  // statement, which puts the file on disk before the bake starts.
  std::ofstream(root_ / "assets" / "audio") << "not a folder";
  BakeAudio::Options opts;
  opts.root = root_;
  std::ostringstream out, err;
  EXPECT_EQ(BakeAudio::run(opts, out, err), 1);
  size_t failures = 0;
  std::istringstream lines(err.str());
  std::string l;
  while (std::getline(lines, l)) failures += l.rfind("No se pudo escribir ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(failures, 95u) << err.str().substr(0, 300);
  EXPECT_NE(out.str().find("crystal_loop"), std::string::npos) << "every line is still printed";
}

TEST(BakeLine, SilenceAndFormat) {
  // One second at 44100 Hz. The logarithm of zero has no finite value, so the line shows fixed
  // floors: -100 for the peak and -70 for the RMS.
  const Synth::Channels silent = {std::vector<double>(44100, 0.0)};
  EXPECT_EQ(BakeAudio::figures_line("quiet", 0, silent),
            "quiet              v0  1.00 s  mono     pico -100.0 dB  rms -70.0 dB");
  // 22050 samples make 0.50 s, and a constant 0.5 has equal peak and RMS: 20 log10(0.5) is about
  // -6.0 dB. Averaging the silent second channel in would bring the RMS down to about -9.0.
  const Synth::Channels stereo = {std::vector<double>(22050, 0.5), std::vector<double>(22050, 0.0)};
  EXPECT_EQ(BakeAudio::figures_line("both", 2, stereo),
            "both               v2  0.50 s  estéreo  pico -6.0 dB  rms -6.0 dB")
      << "figures of the first channel only";
  EXPECT_EQ(BakeAudio::file_name("hit", 0), "assets/audio/hit.wav");
  EXPECT_EQ(BakeAudio::file_name("hit", 2), "assets/audio/hit_2.wav");
}

TEST(BakeArgs, RootOptionAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    std::string root;  // empty: an error is expected
  };
  const Case cases[] = {
      {{"--raiz=/tmp/x"}, "/tmp/x"},
      {{"--raiz", "/tmp/y"}, "/tmp/y"},
      {{"--raiz"}, ""},
      {{"--raiz="}, ""},
      {{"--otra"}, ""},
  };
  for (const Case& c : cases) {
    // parse_args takes writable char pointers, so the arguments are copied; argv points into these
    // strings, which must stay alive and unchanged in number until the call is over. No program
    // name comes first.
    std::vector<std::string> copy = c.args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    BakeAudio::Options o;
    const std::string problem = BakeAudio::parse_args(argv, o);
    if (c.root.empty()) {
      EXPECT_NE(problem, "") << c.args[0];
    } else {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(o.root, fs::path(c.root));
    }
  }
}

}  // namespace

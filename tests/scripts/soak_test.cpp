// Long runs of the real programs, watched from outside through /proc: the client under the
// offscreen driver held on every screen of a new player's way (its soak tour), and the server
// under 32 bots. Each fails when the process dies or when its resident memory keeps growing
// once warmed up.
//
// The bound: after WARM_SECONDS on a stop (VALLEY_WARM_SECONDS in the valley, which goes on
// loading after the join), memory may rise at most SLOPE_MB_S on average (the
// least-squares slope of the samples) and never more than RISE_MB above where the warm-up left
// it. A leak per frame or per message shows as tens to hundreds of MB a second (frames piled up
// for the finishing thread grew the title by ~550 MB/s); what a healthy run still does after the
// warm-up (the allocator settling, a glyph or a texture met late, the sanitizer's quarantine
// filling: it holds 256 MB of freed blocks by default and its shadow follows the heap) stays
// well under both. The sanitizer's quarantine is cut to QUARANTINE_MB for the watched client so
// that its climb ends within the warm-up; use-after-free is still caught on recent blocks.
#include "tests/scripts/local_server.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zerav;
using Clock = std::chrono::steady_clock;

constexpr double HOLD_SECONDS = 20.0;
constexpr double WARM_SECONDS = 8.0;
constexpr double VALLEY_WARM_SECONDS = 12.0;
constexpr int BOTS = 32;
constexpr double BOT_SECONDS = 60.0;
constexpr double SLOPE_MB_S = 2.0;
constexpr double RISE_MB = 96.0;
constexpr int QUARANTINE_MB = 32;
constexpr double SAMPLE_SECONDS = 0.5;
const std::vector<std::string> STOPS = {"título", "clases", "aspecto", "cuenta", "valle"};

struct Sample {
  double t = 0.0;  // seconds since the process started
  double mb = 0.0;
};

// Resident memory of `pid` in MB, or a negative value once it is gone.
double resident_mb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1.0;
}

// True while `pid` runs (a zombie has exited).
bool running(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Checks one stretch of samples against the bound; `what` names it in the failure.
void expect_flat(const std::vector<Sample>& all, const std::string& what, double warm) {
  if (all.empty()) {
    ADD_FAILURE() << what << ": no samples";
    return;
  }
  const double from = all.front().t + warm;
  std::vector<Sample> s;
  for (const Sample& x : all)
    if (x.t >= from) s.push_back(x);
  ASSERT_GE(s.size(), 8u) << what << ": too short a stretch after the warm-up";
  double mt = 0, mm = 0;
  for (const Sample& x : s) {
    mt += x.t;
    mm += x.mb;
  }
  mt /= double(s.size());
  mm /= double(s.size());
  double num = 0, den = 0, peak = 0;
  for (const Sample& x : s) {
    num += (x.t - mt) * (x.mb - mm);
    den += (x.t - mt) * (x.t - mt);
    peak = std::max(peak, x.mb);
  }
  const double slope = den > 0 ? num / den : 0.0;
  std::string trace;
  for (size_t i = 0; i < all.size(); i += 4) trace += std::to_string(int(all[i].mb)) + " ";
  EXPECT_LE(slope, SLOPE_MB_S) << what << ": memory keeps growing (MB): " << trace;
  EXPECT_LE(peak - s.front().mb, RISE_MB)
      << what << ": memory rose after the warm-up (MB): " << trace;
  std::printf("%s: %.0f MB at the warm-up's end, peak %.0f, slope %.2f MB/s\n", what.c_str(),
              s.front().mb, peak, slope);
}

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_soak_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "user");
    const auto server = test::server_binary();
    if (!std::filesystem::exists(server)) GTEST_SKIP() << "zerav-server is not built";
    ASSERT_TRUE(test::make_certificate(dir_));
    port_ = 24000 + (::getpid() * 11 + 5) % 16000;
    // The server's own sanitizer settings (a child reads them when it starts).
    if (const char* old = std::getenv("ASAN_OPTIONS")) asan_before_ = old;
    ::setenv("ASAN_OPTIONS", sanitizer_options().c_str(), 1);
    test::start_server(server, dir_, port_, server_);
  }
  void TearDown() override {
    test::stop_process(other_);
    test::stop_process(bots_);
    test::stop_process(host_);
    test::stop_process(server_);
    if (asan_before_) {
      ::setenv("ASAN_OPTIONS", asan_before_->c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
    if (!dir_.empty() && !std::getenv("ZERAV_KEEP_FRAMES")) std::filesystem::remove_all(dir_);
  }
  // Runs `argv` with its output in `log` and `env` added; the child goes with the test.
  pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& log,
              const std::map<std::string, std::string>& env) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      FILE* f = std::freopen(log.c_str(), "w", stderr);
      (void)f;
      ::dup2(::fileno(stderr), STDOUT_FILENO);
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    return pid;
  }

  // The watched programs' sanitizer options: no leak report at exit (the GL driver's blocks are
  // not ours, and growth is what is watched), a short quarantine.
  static std::string sanitizer_options() {
    return "detect_leaks=0:intercept_tls_get_addr=0:quarantine_size_mb=" +
           std::to_string(QUARANTINE_MB);
  }

  std::optional<std::string> asan_before_;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t server_ = -1;
  pid_t other_ = -1;  // the client
  pid_t host_ = -1;   // the bots' server
  pid_t bots_ = -1;
};

// Every stop of a new player's way, 20 s each: the title, class select, the look editor, the
// account form and the valley after registering and joining (30 s: it settles last). Meanwhile,
// a second server plays host to 32 bots that register, join, walk, strike and chat for 60 s:
// the two runs share the time the test takes.
TEST_F(Soak, ClientOnEveryScreenAndServerUnder32Bots) {
  const std::filesystem::path client = std::getenv("ZERAV_CLIENT_BIN")
                                           ? std::getenv("ZERAV_CLIENT_BIN")
                                           : (test::build_dir() / "scripts" / "zerav").string();
  const auto bots = test::build_dir() / "server" / "zerav-bots";
  if (!std::filesystem::exists(client)) GTEST_SKIP() << "zerav is not built";
  if (!std::filesystem::exists(bots)) GTEST_SKIP() << "zerav-bots is not built";
  const std::filesystem::path host = dir_ / "anfitrion";
  std::filesystem::create_directories(host);
  ASSERT_TRUE(test::make_certificate(host));
  ASSERT_NO_FATAL_FAILURE(test::start_server(test::server_binary(), host, port_ + 1, host_));

  const std::filesystem::path log = dir_ / "client.log";
  const std::filesystem::path bots_log = dir_ / "bots.log";
  const auto start = Clock::now();
  other_ = spawn({client.string(), "--", "--recorrido=" + std::to_string(int(HOLD_SECONDS)),
                  "--port=" + std::to_string(port_)},
                 log,
                 {{"SDL_VIDEODRIVER", "offscreen"},
                  {"XDG_DATA_HOME", (dir_ / "user").string()},
                  {"ZERAV_TLS_CA", (dir_ / "cert.pem").string()},
                  {"ASAN_OPTIONS", sanitizer_options()}});
  ASSERT_GT(other_, 0);
  bots_ = spawn({bots.string(), "--host=127.0.0.1", "--port=" + std::to_string(port_ + 1),
                 "--count=" + std::to_string(BOTS), "--seconds=" + std::to_string(int(BOT_SECONDS)),
                 "--ca=" + (host / "cert.pem").string()},
                bots_log, {});
  ASSERT_GT(bots_, 0);

  const std::regex stop_line("recorrido: (\\S+)");
  std::map<std::string, std::vector<Sample>> by_stop;
  std::vector<Sample> host_samples;
  std::string at;
  // Five holds, the connection and the join, and a slow start under the sanitizers.
  const double limit = HOLD_SECONDS * (double(STOPS.size()) + 0.5) + 240.0;
  int status = 0, bots_status = 0;
  while (std::chrono::duration<double>(Clock::now() - start).count() < limit &&
         (other_ > 0 || bots_ > 0)) {
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    if (other_ > 0) {
      const double mb = resident_mb(other_);
      if (::waitpid(other_, &status, WNOHANG) == other_) {
        other_ = -1;
      } else {
        const std::string text = test::slurp(log);
        for (std::sregex_iterator it(text.begin(), text.end(), stop_line), end; it != end; ++it)
          at = (*it)[1];
        if (!at.empty() && mb > 0) by_stop[at].push_back({t, mb});
      }
    }
    if (bots_ > 0) {
      ASSERT_TRUE(running(host_)) << "the server under the bots died\n"
                                  << test::slurp(host / "server.log");
      if (const double mb = resident_mb(host_); mb > 0 && t <= BOT_SECONDS)
        host_samples.push_back({t, mb});
      if (::waitpid(bots_, &bots_status, WNOHANG) == bots_) bots_ = -1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(SAMPLE_SECONDS));
  }

  ASSERT_LE(other_, 0) << "the tour did not end in time; last stop " << at << "\n"
                       << test::slurp(log);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the client died or failed (status " << status << ")\n"
      << test::slurp(log);
  EXPECT_EQ(at, "fin");
  for (const std::string& s : STOPS) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(by_stop.count(s)) << "never reached " << s << "\n" << test::slurp(log);
    expect_flat(by_stop[s], "cliente, " + s, s == "valle" ? VALLEY_WARM_SECONDS : WARM_SECONDS);
  }

  ASSERT_LE(bots_, 0) << "the bots did not finish\n" << test::slurp(bots_log);
  const std::string out = test::slurp(bots_log);
  // The bots start a little apart and one turned away (the server lets one address hold only a
  // few handshakes at a time) tries again: every one must be in.
  const std::smatch joins = [&out] {
    std::smatch m;
    std::regex_search(out, m, std::regex("entradas: ([0-9]+)"));
    return m;
  }();
  ASSERT_FALSE(joins.empty()) << out;
  EXPECT_EQ(std::stoi(joins[1]), BOTS) << out;
  // Only while the bots play; their joins are the warm-up.
  expect_flat(host_samples, "servidor, 32 bots", WARM_SECONDS);
}

}  // namespace

// AUTO end to end against zerav-server, in the game's offscreen window: a new hero switches AUTO
// hunting on with the HUD's button and, without another touch, walks out of the refuge, finds
// monsters and kills them until its experience rises. The long watched run (ten minutes on
// AUTO: it keeps hunting, never stands idle for 10 s, never dies over and over) is kept apart:
// run it by hand with --gtest_also_run_disabled_tests (ZERAV_SOAK_SECONDS sets its length).
#include "scripts/auto_pilot.hpp"
#include "scripts/main_scene.hpp"
#include "shared/rules.hpp"
#include "tests/scripts/window_driver.hpp"
#include "ui/hud.hpp"
#include "ui/quick_button.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

using namespace zerav;

namespace {

using test::flat;
using test::slurp;

class AutoHunt : public test::WindowDriver {
 protected:
  AutoHunt() : WindowDriver("auto", {1280, 720}) {}

  // The client in the world with AUTO hunting switched on at the HUD's button.
  Main* hunt() {
    Main* m = start_window_client({1280, 720});
    if (!m) return nullptr;
    EXPECT_TRUE(
        frames_until([&] { return m->player().me && m->views().self_record().has("xp"); }, 60.0))
        << "menu: " << m->hud->menu_message() << "\n"
        << slurp(dir_ / "server.log");
    if (!m->player().me) return nullptr;
    m->hud->layer->auto_attack->set_pressed(true);
    EXPECT_TRUE(m->auto_pilot->attack);
    EXPECT_TRUE(m->hud->auto_attack());
    return m;
  }
  int64_t xp(const Main& m) const { return m.views().self_record().get_int("xp"); }
  int64_t level(const Main& m) const { return m.views().self_record().get_int("level", 1); }
};

TEST_F(AutoHunt, TheHeroHuntsByItselfUntilItsExperienceRises) {
  Main* m = hunt();
  if (!m) GTEST_SKIP() << "no GL context under the offscreen driver";
  const int64_t xp0 = xp(*m), level0 = level(*m);
  const glm::vec3 start = m->player().me->position();
  int gains = 0;
  Net::find_hub(*m)->event_received.connect(*m, [&](const std::string& kind, const Dict& d) {
    if (kind == "gains" && d.get_int("xp") > 0) ++gains;
  });
  bool pictured = false;
  const bool rose = frames_until([&] { return level(*m) > level0 || xp(*m) > xp0; }, 150.0,
                                 [&] {
                                   // A look at the hunt once it has a prey.
                                   if (!pictured && m->auto_pilot->prey_id >= 0) {
                                     pictured = true;
                                     picture("auto_presa.png");
                                   }
                                 });
  EXPECT_TRUE(rose) << "experience " << xp(*m) << " (from " << xp0 << "), walked "
                    << flat(m->player().me->position(), start) << " m, prey "
                    << m->auto_pilot->prey_id;
  EXPECT_GE(gains, 1);
  EXPECT_GT(flat(m->player().me->position(), start), 3.0) << "it walked out to hunt";
  EXPECT_TRUE(m->auto_pilot->attack) << "still on, untouched";
  picture("auto_cazando.png");
}

// The process's resident memory in MB and its CPU seconds so far.
std::pair<double, double> usage() {
  double rss = 0.0, cpu = 0.0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) == 2)
      rss = double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1e6;
    std::fclose(f);
  }
  cpu = double(std::clock()) / CLOCKS_PER_SEC;
  return {rss, cpu};
}

TEST_F(AutoHunt, DISABLED_SoakOnAutoKeepsHuntingWithoutStandingIdleOrDyingInALoop) {
  const char* env = std::getenv("ZERAV_SOAK_SECONDS");
  const double seconds = env ? std::atof(env) : 600.0;
  Main* m = hunt();
  if (!m) GTEST_SKIP() << "no GL context under the offscreen driver";
  const int64_t xp0 = xp(*m), level0 = level(*m);
  const int64_t me_id = m->session().my_id();
  int kills = 0, deaths = 0, hits = 0;
  // The last moment of each sign of life: a step, a blow dealt, health regained.
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto now = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  double last_active = 0.0, idle_worst = 0.0, last_hit = 0.0;
  std::deque<double> death_times;
  int death_loops = 0;
  Net::find_hub(*m)->event_received.connect(*m, [&](const std::string& kind, const Dict& d) {
    if (kind == "gains" && d.get_int("xp") > 0) ++kills;
    if (kind == "hit" && d.get_int("by", -1) == me_id) {
      ++hits;
      last_hit = now();
    }
  });
  glm::vec3 mark = m->player().me->position();
  double hp_seen = m->views().own_entry().get_float("hp");
  bool was_dead = false;
  double next_report = 60.0, next_revive = 0.0;
  frames_until([&] { return now() >= seconds; }, seconds + 5.0,
               [&] {
                 const Dict& entry = m->views().own_entry();
                 const bool dead = entry.get_bool("dead");
                 if (dead && !was_dead) {
                   ++deaths;
                   death_times.push_back(now());
                   // Three deaths within two minutes count as dying in a loop.
                   while (!death_times.empty() && death_times.front() < now() - 120.0)
                     death_times.pop_front();
                   if (death_times.size() >= 3) ++death_loops;
                 }
                 // Fallen: the player's own choice brings it back in the refuge (AUTO is not the
                 // one to).
                 if (dead && now() >= next_revive) {
                   next_revive = now() + 1.0;
                   m->session().link().c_action("revive_city");
                 }
                 was_dead = dead;
                 if (!m->player().me) return;
                 const glm::vec3 p = m->player().me->position();
                 const double hp = entry.get_float("hp");
                 if (dead || flat(p, mark) > 1.0 || hp > hp_seen + 0.5 || last_hit > last_active) {
                   mark = p;
                   last_active = now();
                 }
                 hp_seen = hp;
                 idle_worst = std::max(idle_worst, now() - last_active);
                 if (now() >= next_report) {
                   next_report += 60.0;
                   const auto [rss, cpu] = usage();
                   std::fprintf(
                       stderr,
                       "[soak] %.0f s: nivel %lld, xp %lld, muertes %d, presas %d, golpes %d, "
                       "quieto a lo sumo %.1f s, RSS %.0f MB, CPU %.0f s\n",
                       now(), (long long)level(*m), (long long)xp(*m), deaths, kills, hits,
                       idle_worst, rss, cpu);
                 }
               });
  const auto [rss, cpu] = usage();
  std::fprintf(stderr,
               "[soak] fin: nivel %lld -> %lld, xp %lld -> %lld, muertes %d, presas %d, "
               "quieto a lo sumo %.1f s, RSS %.0f MB, CPU %.0f s\n",
               (long long)level0, (long long)level(*m), (long long)xp0, (long long)xp(*m), deaths,
               kills, idle_worst, rss, cpu);
  EXPECT_TRUE(level(*m) > level0 || xp(*m) > xp0);
  EXPECT_GE(kills, 1);
  EXPECT_LE(idle_worst, 10.0);
  EXPECT_EQ(death_loops, 0);
  EXPECT_TRUE(m->auto_pilot->attack);
  picture("auto_fin.png");
}

}  // namespace

// A fight end to end against zerav-server on loopback, drawn offscreen at 1280x720: the client
// walks to the nearest wolf and strikes it until it dies; the slashes, the split damage numbers
// and the sparks show on the beat, the wolf bites back under its warning cone, and the death
// and the gains arrive. Pictures at the moments of impact stay for a look with
// ZERAV_KEEP_FRAMES set.
#include "art/effects.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/traveler.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/net.hpp"
#include "shared/world.hpp"
#include "tests/scripts/client_driver.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace zerav;

namespace {

using test::flat;
using test::slurp;

class Fight : public test::ClientDriver {
 protected:
  Fight() : ClientDriver("fight", {1280, 720}) {}
};

// Nodes under the world named `name` (slashes are "Tajo", warning cones "Aviso").
int count_named(const Node& world, std::string_view name) {
  int n = 0;
  world.for_each_descendant([&](const Node& node) { n += node.name() == name; });
  return n;
}

// Where the nearest living crystal guardian stands within `within` metres of `at`, if one does.
// Each camp's fourth monster is one; the server's strike hits the nearest monster in reach,
// whatever it is, so a hero fighting beside it spends its blows on the guardian.
std::optional<glm::vec3> guardian_near(const Main& m, const glm::vec3& at, double within) {
  std::optional<glm::vec3> best;
  double best_d = within;
  for (const Value& v : m.views().beasts()) {
    const Dict& r = v.dict();
    if (r.get_text("kind") == "wolf" || r.get_bool("dead")) continue;
    const glm::vec3 p(r.get_vec3("pos"));
    const double d = flat(p, at);
    if (d <= best_d) {
      best_d = d;
      best = p;
    }
  }
  return best;
}

// The nearest living wolf that can be drawn out of its camp, or -1. A wolf standing within a
// step of a guardian notices the hero (6.5 m) only once the hero is in the guardian's own waking
// reach: a hero keeping clear of the guardian would circle it for ever. Any wolf does when every
// one stands so; they wander off again.
int64_t lurable_wolf(const Main& m) {
  if (!m.player().me) return -1;
  std::vector<glm::vec3> guards;
  for (const Value& v : m.views().beasts()) {
    const Dict& r = v.dict();
    if (r.get_text("kind") != "wolf" && !r.get_bool("dead")) guards.emplace_back(r.get_vec3("pos"));
  }
  int64_t best = -1, any = -1;
  double best_d = 1e9, any_d = 1e9;
  for (const Value& v : m.views().beasts()) {
    const Dict& r = v.dict();
    if (r.get_text("kind") != "wolf" || r.get_bool("dead")) continue;
    if (!m.views().monsters.contains(r.get_int("id"))) continue;  // no view of it to follow
    const glm::vec3 p(r.get_vec3("pos"));
    const double d = flat(p, m.player().me->position());
    if (d < any_d) any_d = d, any = r.get_int("id");
    const bool by_guard = std::any_of(guards.begin(), guards.end(),
                                      [&](const glm::vec3& g) { return flat(p, g) < 2.0; });
    if (!by_guard && d < best_d) best_d = d, best = r.get_int("id");
  }
  return best >= 0 ? best : any;
}

TEST_F(Fight, StrikeAWolfUntilItDiesAndBeBittenUnderTheCone) {
  // A fight in real time needs the machine's headroom: with more runnable work than cores the
  // client falls behind the server's ticks and the fight measures the machine, not the game.
  double load = 0.0;
  if (::getloadavg(&load, 1) == 1 && load > static_cast<double>(::sysconf(_SC_NPROCESSORS_ONLN)))
    GTEST_SKIP() << "load " << load << " above the core count: a real-time fight would not be fair";
  Main& m = start_client();
  ASSERT_TRUE(
      run_until([&] { return m.player().me != nullptr && !m.views().beasts().empty(); }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  std::map<std::string, int> events;
  std::vector<int64_t> amounts;
  Net::find_hub(m)->event_received.connect(*main_, [&](const std::string& kind, const Dict& d) {
    ++events[kind];
    if (kind == "hit" && d.get_int("player", 0) == 0) amounts.push_back(d.get_int("amount"));
  });
  run_until([] { return false; }, 1.0);
  const int64_t wolf = nearest_wolf();
  ASSERT_GE(wolf, 0);
  // Up to the wolf until it is the target.
  key(SDL_SCANCODE_W, true);
  const bool targeted =
      run_until([&] { return m.views().target_id >= 0; }, 60.0,
                [&] {
                  if (!m.player().me) return;
                  const glm::vec3 w = m.views().monsters.at(wolf)->position();
                  face({w.x - m.player().me->position().x, w.z - m.player().me->position().z});
                });
  key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(targeted) << "no monster within reach";
  m.rig->distance = 6.5f;  // zoomed in for the fight, as players do
  // The nearest wolf that can be drawn out (the pack comes; the server strikes the nearest in
  // reach), or null.
  auto target = [&]() -> MonsterView* {
    const auto it = m.views().monsters.find(lurable_wolf(m));
    return it == m.views().monsters.end() ? nullptr : it->second;
  };

  // Strike on every beat, closing in on the target, until a kill pays its gains.
  bool shot_slash = false, shot_numbers = false, shot_cone = false;
  int most_numbers = 0, most_slashes = 0, cones = 0, cone_frames = 0;
  double next_strike = 0.0, t = 0.0;
  // The crystal guardian, an elite, stands among the wolves by the start and can fell a new
  // hero: as a player would, keep out of its reach (it wakes within 6.5 m) and let the wolves
  // come; if the hero falls all the same, take the free return to the refuge at once and go on.
  int revivals = 0;
  float round_side = 1.0f;  // which way round the guardian, kept so the hero does not dither
  // Where things stood every few seconds, for a failure's message.
  std::vector<std::string> trace;
  double next_trace = 0.0, next_route = 0.0, straight_until = 0.0;
  std::optional<glm::vec3> route_from;  // where the hero stood when the last route was asked
  const bool died = run_until(
      [&] { return events["gains"] > 0; }, 180.0,
      [&] {
        // The strike beat follows the clock, as a player's does, not the frame count: a
        // slow frame on a busy machine must not slow the hero's blows.
        t += tree_->frame_delta();
        if (m.hud->death->is_visible()) {
          if (events["revived"] <= revivals - 1) return;  // asked, not yet back
          ++revivals;
          m.hud->death->chosen.emit("city");
          return;
        }
        const int numbers = Effects::number_count(*m.world);
        const int slashes = count_named(m, "Tajo");  // under the avatars' world
        const int cone = count_named(*m.world, "Aviso");
        most_numbers = std::max(most_numbers, numbers);
        most_slashes = std::max(most_slashes, slashes);
        cones = std::max(cones, cone);
        if (!shot_slash && slashes > 0 && numbers == 0) {
          shot("impacto_tajo.png");
          shot_slash = true;
        }
        if (!shot_numbers && numbers >= 2) {
          shot("impacto_numeros.png");
          shot_numbers = true;
        }
        cone_frames = cone > 0 ? cone_frames + 1 : 0;
        if (!shot_cone && cone_frames == 15) {  // a quarter of a second into the wind-up
          shot("mordida_cono.png");
          shot_cone = true;
        }
        MonsterView* now = target();
        if (t >= next_trace) {
          next_trace = t + 5.0;
          if (!m.player().me || !now) {
            trace.push_back(
                fmt::format("t={:.0f} {}", t, m.player().me ? "no wolf in view" : "no hero"));
          } else {
            const glm::vec3 me = m.player().me->position();
            const auto g = guardian_near(m, me, 7.5);
            trace.push_back(fmt::format(
                "t={:.0f} hero ({:.1f}, {:.1f}) wolf {:.1f} m guardian {} strikes {} bites {}", t,
                me.x, me.z, flat(now->position(), me),
                g ? fmt::format("{:.1f} m", flat(*g, me)) : "-", events["strike"], events["bite"]));
          }
        }
        if (!now || !m.player().me) {
          key(SDL_SCANCODE_W, false);  // not on along the last heading into the unknown
          return;
        }
        const glm::vec3 w = now->position();
        const glm::vec3 me = m.player().me->position();
        const auto g = guardian_near(m, me, 7.5);
        if (g) {
          // Away from it and round it toward the wolf's side: a wolf beyond the
          // guardian would otherwise keep the hero pacing on the near side. The way
          // round changes only when the wolf is plainly the other way.
          const glm::vec2 away = glm::normalize(glm::vec2(me.x - g->x, me.z - g->z));
          const glm::vec2 to_wolf(w.x - me.x, w.z - me.z);
          glm::vec2 round(-away.y, away.x);
          if (glm::dot(round * round_side, to_wolf) < -0.3f * glm::length(to_wolf))
            round_side = -round_side;
          face(away * 0.5f + round * round_side);
          key(SDL_SCANCODE_W, true);
        } else if (flat(w, me) > 6.0 && t >= straight_until) {
          // Far off, rocks may stand in the straight way: walk there by a route, as a click
          // on the ground does, planned again as the wolf moves.
          key(SDL_SCANCODE_W, false);
          if (t >= next_route) {
            // A route that took the hero nowhere (none found from here) gives way to a few
            // seconds of walking straight at the wolf, as a player would.
            if (route_from && flat(me, *route_from) < 0.3) {
              m.traveler->stop();
              straight_until = t + 3.0;
              route_from.reset();
              return;
            }
            m.traveler->walk(w);
            route_from = me;
            next_route = t + 2.0;
          }
        } else if (flat(w, me) > 6.0) {
          face({w.x - me.x, w.z - me.z});
          key(SDL_SCANCODE_W, true);
        } else {
          m.traveler->stop();
          face({w.x - me.x, w.z - me.z});
          key(SDL_SCANCODE_W, flat(w, me) > 1.8);
        }
        // Blows only at a wolf within reach: a strike roots the hero for a moment,
        // which a hero stepping clear of the guardian cannot spare.
        if (now->is_visible() && flat(w, me) < 3.0 && t >= next_strike) {
          m.player().do_action("attack");
          next_strike = t + 0.65;
        }
      });
  key(SDL_SCANCODE_W, false);
  std::string steps;
  for (const std::string& line : trace) steps += line + "\n";
  ASSERT_TRUE(died) << "nothing fell (" << revivals << " returns to the refuge)\n"
                    << steps << slurp(dir_ / "server.log");
  EXPECT_GT(events["strike"], 0);
  EXPECT_GT(most_slashes, 0) << "the strikes drew their slashes";
  EXPECT_GT(most_numbers, 0) << "damage numbers showed";
  EXPECT_FALSE(amounts.empty());
  EXPECT_GT(events["bite"], 0) << "the wolf bit back";
  EXPECT_GT(cones, 0) << "under a warning cone";
  EXPECT_GT(events["gains"], 0) << "the kill paid";
  run_until([] { return false; }, 0.4);
  shot("muerte.png");
}

}  // namespace

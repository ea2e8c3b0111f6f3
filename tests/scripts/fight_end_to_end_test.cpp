// A fight end to end against zerav-server on loopback, drawn offscreen at 1280x720: the client
// walks to the nearest wolf and strikes it until that wolf itself dies; the slashes, the damage
// numbers (a two-blow skill's hit split in two numbers that add up to it) and the sparks show on
// the beat (a hit that came early waits for its blow's moment), the wolf bites back and the bite
// lands on a hero standing inside the cone that warned of it, and the gains arrive. It runs on a
// loaded machine too: the link is serviced on its own thread, so a slow frame drops nobody.
// Pictures at the moments of impact stay for a look with ZERAV_KEEP_FRAMES set.
#include "art/effects.hpp"
#include "art/strike_timing.hpp"
#include "engine/ui/label_3d.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/traveler.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/hit_look.hpp"
#include "shared/net.hpp"
#include "shared/world.hpp"
#include "tests/scripts/client_driver.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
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

// Nodes under the world named `name` (slashes are "Tajo" or layered "CapaHD", warning cones
// "Aviso").
int count_named(const Node& world, std::string_view name) {
  int n = 0;
  world.for_each_descendant([&](const Node& node) { n += node.name() == name; });
  return n;
}

// The number a damage label shows, its digits read whatever separates the thousands.
int64_t shown_amount(const std::string& text) {
  int64_t n = 0;
  for (const char c : text)
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

// The damage labels that appeared since the last call (a pooled label shown again, or with a new
// text), by their amounts. Numbers over the hero (its hurts, which wait for the bite's beat, and
// its heals) are left out: only the hero's own hits are timed.
class NumberWatch {
 public:
  static bool on_hero(const ui::Label3D& l) {
    if (l.text().starts_with('+')) return true;
    const glm::vec3 c(l.modulate);
    for (const HitLook::Look& look :
         {HitLook::of(1, false, true, true), HitLook::of(1, true, true, true)}) {
      if (glm::length(c - glm::vec3(Effects::hex(look.color))) < 0.01f) return true;
    }
    return false;
  }

  std::vector<int64_t> fresh(const Node& world) {
    std::map<const Node*, Seen> now;
    for (const Node& child : world.children()) {
      const auto* l = dynamic_cast<const ui::Label3D*>(&child);
      if (l && l->name() == "Numero" && l->is_visible() && !on_hero(*l))
        now[l] = {l->text(), l->position().y};
    }
    std::vector<int64_t> out;
    for (const auto& [label, seen] : now) {
      const auto it = seen_.find(label);
      // A label that finished and was taken again within one frame keeps its text when the
      // amount is the same; it starts again from below, where its flight began.
      if (it == seen_.end() || it->second.text != seen.text ||
          seen.height < it->second.height - 0.02f)
        out.push_back(shown_amount(seen.text));
    }
    seen_ = std::move(now);
    return out;
  }

 private:
  struct Seen {
    std::string text;
    float height = 0.0f;
  };
  std::map<const Node*, Seen> seen_;
};

// A warning cone as drawn: where from, which way, and when it was last seen.
struct Cone {
  glm::mat4 to_local{1.0f};
  double seen = 0.0;
};
constexpr double CONE_HALF_DEGREES = 40.0;  // of the common cone (80 degrees)
constexpr double CONE_SLACK_DEGREES = 15.0;
constexpr double CONE_SLACK_METRES = 1.0;

// Whether `at` lies within a cone of radius `reach` (and some slack: the hero and the wolf move
// between the frame seen and the bite).
bool inside(const Cone& c, const glm::vec3& at, double reach) {
  const glm::vec3 p(c.to_local * glm::vec4(at, 1.0f));
  const double r = std::hypot(p.x, p.z);
  const double angle = std::abs(std::atan2(p.x, p.z)) * 180.0 / M_PI;
  return r <= reach + CONE_SLACK_METRES &&
         (r < 0.5 || angle <= CONE_HALF_DEGREES + CONE_SLACK_DEGREES);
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
  Main& m = start_client();
  ASSERT_TRUE(
      run_until([&] { return m.player().me != nullptr && !m.views().beasts().empty(); }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  std::map<std::string, int> events;
  std::vector<int64_t> amounts;
  // The fight on the tree's own clock (the delayed shows of the event stage follow it). A frame
  // longer than the driver's step cap (0.25 s) leaves that clock behind the wall clock the game
  // times its strikes by, so blows and hits keep their wall time too.
  double t = 0.0;
  const auto started = std::chrono::steady_clock::now();
  const auto wall = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  // The hero's hits on monsters as they arrived, and the bites that landed on the hero.
  struct Hit {
    double at = 0.0;
    int64_t amount = 0;
    double wall = 0.0;
  };
  std::vector<Hit> my_hits;
  // The tree's clock and the wall clock at every frame.
  struct Tick {
    double t = 0.0, wall = 0.0;
  };
  std::vector<Tick> clocks;
  std::vector<double> hurt_at;  // any hit on the hero
  std::vector<Cone> recent_cones;
  std::map<int64_t, double> bite_reach;  // by monster, the last bite's reach
  int bites_checked = 0, bites_in_cone = 0;
  const int64_t me_id = m.session().my_id();
  Net::find_hub(m)->event_received.connect(*main_, [&](const std::string& kind, const Dict& d) {
    ++events[kind];
    if (kind == "bite" && d.get_int("target", -1) == me_id)
      bite_reach[d.get_int("id")] = d.get_float("reach", 3.0);
    if (kind != "hit") return;
    if (d.get_int("player", 0) == 0) {
      amounts.push_back(d.get_int("amount"));
      if (d.get_int("by", -1) == me_id) my_hits.push_back({t, d.get_int("amount"), wall()});
      return;
    }
    if (d.get_int("player", 0) != me_id) return;
    hurt_at.push_back(t);
    if (d.get_int("by", -1) >= 0 || bite_reach.empty()) return;
    // A monster's bite: it lands on a hero inside a cone seen within the last wind-up.
    ++bites_checked;
    double reach = 0.0;
    for (const auto& [id, r] : bite_reach) reach = std::max(reach, r);
    const glm::vec3 at(d.get_vec3("pos"));
    const bool in = std::any_of(recent_cones.begin(), recent_cones.end(), [&](const Cone& c) {
      return t - c.seen < 1.0 && inside(c, at, reach);
    });
    bites_in_cone += in;
  });
  ASSERT_GT(me_id, 0);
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

  // Strike on every beat, closing in on the target, until a wolf struck at dies: the wolf's own
  // row says so (the gains alone could pay for any monster the blows met).
  bool shot_slash = false, shot_numbers = false, shot_cone = false;
  int most_numbers = 0, most_slashes = 0, most_sparks = 0, cones = 0, cone_frames = 0;
  double next_strike = 0.0, next_skill = 2.0;
  // Blows as the hero pressed them (the prediction starts at the press), and the numbers as they
  // appeared.
  struct Blow {
    double at = 0.0;
    std::string kind;
    double wall = 0.0;
  };
  std::vector<Blow> blows;
  struct Shown {
    double at = 0.0;
    int64_t amount = 0;
  };
  std::vector<Shown> shown;
  NumberWatch watch;
  std::set<int64_t> struck;  // wolves the hero struck at
  int64_t fallen = -1;
  auto struck_wolf_dead = [&]() -> int64_t {
    for (const Value& v : m.views().beasts()) {
      const Dict& r = v.dict();
      if (r.get_bool("dead") && struck.contains(r.get_int("id"))) return r.get_int("id");
    }
    return -1;
  };
  // The crystal guardian, an elite, stands among the wolves by the start and can fell a new
  // hero: as a player would, keep out of its reach (it wakes within 6.5 m) and let the wolves
  // come; if the hero falls all the same, take the free return to the refuge at once and go on.
  int revivals = 0;
  float round_side = 1.0f;  // which way round the guardian, kept so the hero does not dither
  // Where things stood every few seconds, for a failure's message.
  std::vector<std::string> trace;
  double next_trace = 0.0, next_route = 0.0, straight_until = 0.0;
  std::optional<glm::vec3> route_from;  // where the hero stood when the last route was asked
  // Each hero's hit that arrived before its blow's moment waits for it: no number shows between
  // its arrival and the moment, and one shows at it (unless the hero was bitten about then).
  const double frame = 0.1;  // a frame or two of a busy machine
  // Whether the wall clock ran ahead of the tree's between two of its times: a frame stalled
  // past the driver's step cap.
  const auto stalled = [&](double from, double to) {
    const auto at = [&](double x) {
      const auto it = std::lower_bound(clocks.begin(), clocks.end(), x,
                                       [](const Tick& c, double v) { return c.t < v; });
      return it == clocks.end() ? clocks.back() : *it;
    };
    if (clocks.empty()) return false;
    const Tick a = at(from), b = at(to);
    return (b.wall - a.wall) - (b.t - a.t) > 0.25 + 0.05;
  };
  constexpr double HURT_HOLDS = 0.7;
  struct Beat {
    int early = 0, on_time = 0, split = 0, skill_hits = 0;
    std::string timing;
  };
  const auto beat = [&] {
    Beat r;
    int& early = r.early;
    int& on_time = r.on_time;
    int& split = r.split;
    int& skill_hits = r.skill_hits;
    std::string& timing = r.timing;
    for (const Hit& h : my_hits) {
      const Blow* blow = nullptr;
      for (const Blow& b : blows)
        if (b.at <= h.at && h.at - b.at < 1.0) blow = &b;
      if (!blow) continue;
      // A stalled frame between the press and the hit: the game's moment of the blow is not the
      // one this clock gives. A hit is stamped with the clock of the frame before the one that
      // brought it, so up to one whole frame under the cap is no stall.
      if ((h.wall - blow->wall) - (h.at - blow->at) > 0.25 + 0.05) continue;
      const std::vector<double> times = StrikeTiming::hits(m.player().my_hero, blow->kind);
      if (times.empty()) continue;
      const double due = blow->at + times.front();
      // So too a frame that stalled between the hit and the last blow's moment (the game's
      // first use of an effect can stall one on a software renderer).
      if (stalled(h.at, due + times.back() - times.front() + frame)) continue;
      // A skill's hit spread over its blows, whenever it came: two numbers or more adding up to
      // it, shown from its arrival to its last blow's moment.
      if (times.size() >= 2 && blow->at + times.back() + frame < t) {
        ++skill_hits;
        int64_t sum = 0, count = 0;
        for (const Shown& n : shown) {
          if (n.at < h.at || n.at > std::max(h.at, blow->at + times.back()) + 2.5 * frame) continue;
          sum += n.amount;
          ++count;
        }
        split += count >= 2 && sum == h.amount;
      }
      if (h.at >= due - frame) continue;                             // came late: shown at once
      if (due + times.back() - times.front() + frame > t) continue;  // the fight ended first
      // A bite taken just before the press or before the moment holds the hero's blow back (the
      // hurt reaction), so its moment is not the one this clock gives.
      const bool hurt_near = std::any_of(hurt_at.begin(), hurt_at.end(), [&](double x) {
        return x >= blow->at - HURT_HOLDS && x <= due + frame;
      });
      if (hurt_near) continue;
      ++early;
      std::vector<Shown> after;
      for (const Shown& n : shown)
        if (n.at >= h.at && n.at <= due + times.back() - times.front() + frame) after.push_back(n);
      const bool too_soon = std::any_of(after.begin(), after.end(),
                                        [&](const Shown& n) { return n.at < due - 0.05; });
      const bool at_beat = std::any_of(after.begin(), after.end(), [&](const Shown& n) {
        return n.at >= due - 0.05 && n.at <= due + frame;
      });
      on_time += !too_soon && at_beat;
      timing += fmt::format("{} pressed {:.2f} hit {:.2f} ({}) due {:.2f} shown", blow->kind,
                            blow->at, h.at, h.amount, due);
      for (const Shown& n : after) timing += fmt::format(" {:.2f}({})", n.at, n.amount);
      timing += "\n";
    }
    return r;
  };
  // After the first kill the hero fights on (for at most BEAT_SECONDS more) until BEAT_HITS
  // hits came early enough to time their numbers and BEAT_SKILLS skill hits came to split: a
  // short fight on a busy machine may bring neither.
  constexpr double BEAT_SECONDS = 45.0;
  constexpr int BEAT_HITS = 3, BEAT_SKILLS = 2;
  double killed_at = -1.0, next_beat = 0.0;
  const bool died = run_until(
      [&] {
        if (killed_at < 0.0) {
          fallen = struck_wolf_dead();
          if (fallen < 0 || events["gains"] <= 0) return false;
          killed_at = t;
        }
        if (t - killed_at > BEAT_SECONDS) return true;
        if (t < next_beat) return false;
        next_beat = t + 1.0;
        const Beat b = beat();
        return b.early >= BEAT_HITS && b.skill_hits >= BEAT_SKILLS;
      },
      180.0 + BEAT_SECONDS,
      [&] {
        // The strike beat follows the clock, as a player's does, not the frame count: a
        // slow frame on a busy machine must not slow the hero's blows.
        t += tree_->frame_delta();
        clocks.push_back({t, wall()});
        for (const int64_t amount : watch.fresh(*m.world)) shown.push_back({t, amount});
        m.world->for_each_descendant([&](const Node& n) {
          if (n.name() != "Aviso") return;
          if (const auto* c = dynamic_cast<const Node3D*>(&n))
            recent_cones.push_back({glm::inverse(c->global_transform()), t});
        });
        std::erase_if(recent_cones, [&](const Cone& c) { return t - c.seen > 1.0; });
        if (m.hud->death->is_visible()) {
          if (events["revived"] <= revivals - 1) return;  // asked, not yet back
          ++revivals;
          m.hud->death->chosen.emit("city");
          return;
        }
        const int numbers = Effects::number_count(*m.world);
        // Under the avatars' world: the older crescents, or the strikes' layered effects.
        const int slashes = count_named(m, "Tajo") + count_named(m, "CapaHD");
        const int cone = count_named(*m.world, "Aviso");
        most_sparks = std::max(most_sparks, count_named(*m.world, "Chispas"));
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
        // Now and then the two-blow skill, whose one hit shows as two numbers.
        if (now->is_visible() && flat(w, me) < 3.0 && t >= next_strike) {
          const bool skill = t >= next_skill;
          m.player().do_action(skill ? "skill" : "attack");
          blows.push_back({t, skill ? "skill" : "attack", wall()});
          struck.insert(lurable_wolf(m));
          next_strike = t + (skill ? 1.15 : 0.65);
          if (skill) next_skill = t + 4.0;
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
  EXPECT_GE(fallen, 0) << "a wolf the hero struck at died";
  EXPECT_GT(most_sparks, 0) << "the hits threw sparks";
  EXPECT_GT(bites_checked, 0) << "a bite landed on the hero";
  EXPECT_GT(bites_in_cone, 0) << "of " << bites_checked << " bites, none landed inside its cone";

  const Beat measured = beat();
  const int early = measured.early, on_time = measured.on_time, split = measured.split,
            skill_hits = measured.skill_hits;
  const std::string& timing = measured.timing;
  EXPECT_GT(early, 0) << "no hit came before its blow's moment to check its timing\n" << timing;
  std::string hurt;
  for (const double x : hurt_at) hurt += fmt::format(" {:.2f}", x);
  std::string all;
  for (const Shown& n : shown)
    if (n.at < 8.0) all += fmt::format(" {:.2f}({})", n.at, n.amount);
  // One hit may meet a hitch this clock cannot see; numbers that never wait fail every one.
  EXPECT_GE(on_time, early - (early >= BEAT_HITS ? 1 : 0))
      << "numbers off the beat:\n"
      << timing << "hero hurt at" << hurt << "\nnumbers shown" << all;
  EXPECT_GT(skill_hits, 0) << "no skill hit came";
  EXPECT_GT(split, 0) << "of " << skill_hits
                      << " skill hits, none showed as two numbers or more adding up to it\n"
                      << timing << "numbers shown" << all;
  run_until([] { return false; }, 0.4);
  shot("muerte.png");
}

}  // namespace

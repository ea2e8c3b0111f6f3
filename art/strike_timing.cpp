/*
 * Answers timing questions from two constant tables and plays a strike's blows off scene-tree
 * timers. The lookups scan the tables and fall back to neutral values when no row fits, so callers
 * need no check of their own. `play` reads the blow times and the shake through those lookups,
 * then asks for one pause (when there is a model) and one timer per blow. The timers share the
 * first-hit callback and hold the caster's view weakly, since it may be gone when they fire.
 */
#include "art/strike_timing.hpp"

#include "art/hit_stop.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/weak_ref.hpp"
#include "shared/graphics.hpp"

#include <algorithm>
#include <memory>

namespace zerav::StrikeTiming {

namespace {

constexpr glm::vec3 FRONT{0.0f, 0.0f, 1.0f};

Timing row(std::string_view hero, std::string_view action, double time, std::vector<double> hits,
           double from, double to, double shake, std::optional<glm::vec3> aim = {}) {
  return Timing{hero, action, time, std::move(hits), from, to, shake, aim};
}

// A window that ends before it starts: `trail_window` turns it into an empty vector, and
// `trail_on` then answers false.
constexpr double NONE_FROM = 0.0, NONE_TO = -1.0;

}  // namespace

// Built on the first call and kept until the program ends, so the row pointers `timing` hands out
// stay valid. Apart from thorne's, the rows with a trail open it 0.15 s before the first blow, but
// not below 0, and close it 0.1 s after the last: kaelen's skill lands at 0.33 and 0.46, so its
// trail runs from 0.18 to 0.56.
const std::vector<Timing>& HEROES() {
  static const std::vector<Timing> table = {
      row("thorne", "attack", 0.6, {0.07, 0.5}, 0.0, 0.57, 0.0, FRONT),
      row("thorne", "skill", 1.1, {0.22, 0.97}, 0.05, 1.05, 0.3),
      row("thorne", "whirl", 1.2, {0.67}, 0.42, 0.8, 0.5),
      row("kaelen", "attack", 0.6, {0.24}, 0.09, 0.34, 0.0),
      row("kaelen", "skill", 1.1, {0.33, 0.46}, 0.18, 0.56, 0.3),
      row("kaelen", "whirl", 1.2, {0.6, 0.74, 0.89}, 0.45, 0.99, 0.45),
      row("suyin", "attack", 0.6, {0.46}, NONE_FROM, NONE_TO, 0.0),
      row("suyin", "skill", 1.1, {0.29}, NONE_FROM, NONE_TO, 0.3),
      row("suyin", "whirl", 1.2, {0.51}, 0.36, 0.61, 0.45),
      row("vael", "attack", 0.6, {0.13}, NONE_FROM, NONE_TO, 0.0),
      row("vael", "skill", 1.1, {0.23}, NONE_FROM, NONE_TO, 0.3),
      row("vael", "whirl", 1.2, {0.69}, 0.54, 0.79, 0.45),
      row("bram", "attack", 0.6, {0.12, 0.45}, 0.0, 0.55, 0.0, FRONT),
      row("bram", "skill", 1.1, {0.37, 0.49, 0.62}, 0.22, 0.72, 0.3),
      row("bram", "whirl", 1.2, {0.67, 0.91}, 0.52, 1.01, 0.45),
      row("sora", "attack", 0.6, {0.11, 0.44}, 0.0, 0.54, 0.0),
      row("sora", "skill", 1.1, {0.16, 0.46, 0.76}, 0.01, 0.86, 0.3),
      row("sora", "whirl", 1.2, {0.14, 0.26, 0.83}, 0.0, 0.93, 0.45),
      row("mei", "attack", 0.6, {0.27}, NONE_FROM, NONE_TO, 0.0),
      row("mei", "skill", 1.1, {0.97}, NONE_FROM, NONE_TO, 0.3),
      row("mei", "whirl", 1.2, {0.25}, 0.1, 0.35, 0.45),
      row("lyra", "attack", 0.6, {0.21}, NONE_FROM, NONE_TO, 0.0),
      row("lyra", "skill", 1.1, {0.5}, NONE_FROM, NONE_TO, 0.3),
      row("lyra", "whirl", 1.2, {0.42}, 0.27, 0.52, 0.45),
  };
  return table;
}

const std::vector<TrailStyle>& TRAILS() {
  static const std::vector<TrailStyle> table = {
      {"thorne", "59e0a0", 1.5, std::array<double, 2>{0.45, 1.65}},
      {"kaelen", "ffcc66", 1.3, std::nullopt},
      {"sora", "8a5cff", 1.4, std::nullopt},
      {"bram", "66b8ff", 1.3, std::nullopt},
      {"mei", "4fe0b0", 1.2, std::nullopt},
      {"suyin", "5fe0c4", 1.2, std::nullopt},
  };
  return table;
}

const Timing* timing(std::string_view hero, std::string_view action) {
  for (const Timing& t : HEROES())
    if (t.hero == hero && t.action == action) return &t;
  return nullptr;
}

const TrailStyle* trail_style(std::string_view hero) {
  for (const TrailStyle& t : TRAILS())
    if (t.hero == hero) return &t;
  return nullptr;
}

bool has_timing(std::string_view hero) {
  return std::any_of(HEROES().begin(), HEROES().end(),
                     [&](const Timing& t) { return t.hero == hero; });
}

bool custom_clips(std::string_view hero) {
  return has_timing(hero);
}

double action_time(std::string_view hero, std::string_view action, double fallback) {
  const Timing* t = timing(hero, action);
  return t ? t->time : fallback;
}

std::vector<double> hits(std::string_view hero, std::string_view action) {
  const Timing* t = timing(hero, action);
  return t ? t->hits : std::vector<double>{};
}

// A result of 0 also stands for an action without a row.
double first_hit(std::string_view hero, std::string_view action) {
  const Timing* t = timing(hero, action);
  return t && !t->hits.empty() ? t->hits.front() : 0.0;
}

std::vector<double> trail_window(std::string_view hero, std::string_view action) {
  const Timing* t = timing(hero, action);
  if (!t) return {0.0, NO_END};  // drawn throughout
  if (t->trail_to < t->trail_from) return {};
  return {t->trail_from, t->trail_to};
}

// Both ends count as on. An action without a row has the window [0, infinity], so its trail is off
// only while `elapsed` is negative.
bool trail_on(std::string_view hero, std::string_view action, double elapsed) {
  const std::vector<double> w = trail_window(hero, action);
  return w.size() == 2 && w[0] <= elapsed && elapsed <= w[1];
}

glm::vec3 aim(std::string_view hero, std::string_view action) {
  const Timing* t = timing(hero, action);
  return t && t->aim ? *t->aim : glm::vec3(0.0f);
}

double shake(std::string_view hero, std::string_view action) {
  const Timing* t = timing(hero, action);
  return t ? t->shake : 0.0;
}

bool lively() {
  return Graphics::current() != "rendimiento";
}

// An action without blows runs the first-hit callback at once, even when the caster is outside the
// tree. Otherwise a caster without a tree ends the call with nothing scheduled and the callback
// unused.
void play(Node3D& owner, Node3D* model, std::string_view hero, std::string_view action,
          std::optional<glm::vec3> at, const glm::vec3& color, bool local,
          std::function<void()> on_first, double already, const Hooks& hooks) {
  const std::vector<double> blows = hits(hero, action);
  if (blows.empty()) {
    if (on_first) on_first();
    return;
  }
  SceneTree* tree = owner.tree();
  if (!tree) return;
  const double strength = shake(hero, action);
  // One impact shared by the blows' timers; it runs at most once.
  auto impact = std::make_shared<std::function<void()>>(std::move(on_first));
  WeakRef<Node3D> view(owner);
  for (size_t i = 0; i < blows.size(); ++i) {
    // A blow already past is not dropped but comes with no delay. With blows at 0.07 and 0.5 and
    // 0.2 s already played, the delays are 0 and 0.3; with `already` at -0.1 they are 0.17 and
    // 0.6.
    const double t = std::max(0.0, blows[i] - already);
    if (model) HitStop::apply(*tree, {model}, t, HIT_PAUSE);
    // Everything is captured by value, because `play` has returned by the time a later blow lands.
    tree->create_timer(t, [view, i, at, color, local, strength, impact, hooks] {
      Node3D* v = view.get();
      if (!v || !v->is_inside_tree()) return;
      if (i == 0) {
        if (*impact) (*impact)();
        *impact = nullptr;
      } else if (at && hooks.extra_hit_sound) {
        hooks.extra_hit_sound(*at + glm::vec3(0, 1, 0));
      }
      // Asked as the blow lands, so a profile changed during the strike counts. The impact and the
      // extra sound stand above this line and do not depend on it.
      if (!lively()) return;
      if (i > 0 && at && hooks.flare) hooks.flare(*at + glm::vec3(0, 1, 0), color, FLARE_SIZE);
      // Unlike the flare, the shake comes with the first blow too.
      if (local && strength > 0.0 && hooks.shake) hooks.shake(strength);
    });
  }
}

}  // namespace zerav::StrikeTiming

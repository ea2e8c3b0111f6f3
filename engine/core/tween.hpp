// Property tweens: steps that run one after another (or side by side in parallel groups), each
// a property change through a setter, a wait or a callback, with easing curves. Tweens are
// owned by the scene tree and stepped once per frame after timers.
//
//   tree.create_tween()
//       .property([&](float a) { mat.alpha = a; }, 1.0f, 0.0f, 0.3).ease(Ease::QUAD_IN)
//       .parallel().property([&](glm::vec3 s) { n.set_scale(s); }, n.scale(), {2, 2, 2}, 0.3)
//       .callback([&] { n.queue_free(); });
#pragma once

#include "engine/core/weak_ref.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zerav {

class Node;
class SceneTree;

enum class Ease : uint8_t {
  LINEAR,
  QUAD_IN,
  QUAD_OUT,
  QUAD_IN_OUT,
  QUART_OUT,
  EXPO_OUT,
  SINE_OUT,
  SINE_IN_OUT,
};

// The eased share for a linear share t in [0, 1] (clamped); 0 maps to 0 and 1 to 1.
double ease_value(Ease ease, double t);

class TweenHandle;

class Tween {
 public:
  // --- Building (each call appends a step, unless the step joins a parallel group) -----------
  // Animates a value of type float, glm::vec2, glm::vec3 or glm::vec4 (colours) from `from`
  // to `to` over `seconds`, calling `set` every frame with the eased value and exactly `to` at
  // the end.
  template <class V, class F>
  Tween& property(F&& set, V from, V to, double seconds) {
    static_assert(is_tweenable<V>, "tweens animate float, vec2, vec3 or vec4");
    return add_property(Prop<V>{std::function<void(V)>(std::forward<F>(set)), {}, from, to},
                        seconds);
  }
  // As property(), starting from `get()` read when the step begins.
  template <class V, class G, class F>
  Tween& property_from_current(G&& get, F&& set, V to, double seconds) {
    static_assert(is_tweenable<V>, "tweens animate float, vec2, vec3 or vec4");
    return add_property(Prop<V>{std::function<void(V)>(std::forward<F>(set)),
                                std::function<V()>(std::forward<G>(get)), to, to},
                        seconds);
  }
  // Waits `seconds`.
  Tween& interval(double seconds);
  // Calls `fn` when the step is reached.
  Tween& callback(std::function<void()> fn);

  // Modifiers of the step added last.
  Tween& ease(Ease e);
  Tween& delay(double seconds);

  // The next step runs alongside the previous one (they finish when the longest does).
  Tween& parallel();
  // From now on every step joins the current group, until chain().
  Tween& set_parallel(bool on = true);
  // The next step starts a new group after the current one.
  Tween& chain();
  // Called once when the tween has run every step (not when killed).
  Tween& on_finished(std::function<void()> fn);

  // --- Control -------------------------------------------------------------------------------
  // Stops at once; no further step, setter or finish callback runs.
  void kill() { killed_ = true; }
  bool is_running() const { return !killed_ && !finished_; }
  bool is_inert() const { return inert_; }
  // Seconds run so far (while running).
  double elapsed() const { return elapsed_; }
  TweenHandle handle();

  // The tween returned where no tree is at hand: it is killed and ignores every call.
  static Tween& inert();

  Tween();  // use SceneTree::create_tween or Node::create_tween
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

 private:
  friend class SceneTree;

  template <class V>
  static constexpr bool is_tweenable = std::is_same_v<V, float> || std::is_same_v<V, glm::vec2> ||
                                       std::is_same_v<V, glm::vec3> || std::is_same_v<V, glm::vec4>;

  template <class V>
  struct Prop {
    std::function<void(V)> set;
    std::function<V()> get;
    V from;
    V to;
  };
  using AnyProp =
      std::variant<std::monostate, Prop<float>, Prop<glm::vec2>, Prop<glm::vec3>, Prop<glm::vec4>>;
  struct Step {
    AnyProp prop;
    std::function<void()> call;
    double delay = 0.0;
    double duration = 0.0;
    Ease ease = Ease::LINEAR;
    uint32_t group = 0;
    bool started = false;
    bool done = false;
  };

  Tween& add_property(AnyProp prop, double seconds);
  Tween& add_step(Step step);
  // Advances by dt; false once finished or killed (the tree then drops it).
  bool advance(double dt);
  // Runs the current group at group time t; true when all its steps are done.
  bool run_group(double t, double& group_end);
  bool stopped() const;
  static void apply(Step& s, double share);

  std::vector<Step> steps_;
  std::vector<std::function<void()>> finish_fns_;
  std::shared_ptr<detail::NodeLife> bound_;  // dies with this node, pauses with its subtree
  bool has_bound_ = false;
  size_t group_begin_ = 0;  // first step of the running group
  double group_time_ = 0.0;
  double elapsed_ = 0.0;
  uint32_t groups_ = 0;
  bool next_parallel_ = false;
  bool next_chain_ = false;
  bool all_parallel_ = false;
  bool started_ = false;
  bool killed_ = false;
  bool finished_ = false;
  bool inert_ = false;
  std::weak_ptr<Tween> self_;
};

// A weak handle to a tween: kill() and is_running() stay safe after the tween is gone.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<Tween> t) : t_(std::move(t)) {}
  void kill() {
    if (auto t = t_.lock()) t->kill();
  }
  bool is_running() const {
    auto t = t_.lock();
    return t && t->is_running();
  }
  Tween* get() const { return t_.lock().get(); }

 private:
  std::weak_ptr<Tween> t_;
};

}  // namespace zerav

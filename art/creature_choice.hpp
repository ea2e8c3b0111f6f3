// Which body a creature wears, from its family, its look and whether a boss body or a model
// can be set up: the first rule that applies wins, and a look whose model is missing falls
// back to a procedural body or the wolf.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zerav::CreatureChoice {

constexpr double BANDIT_TALL = 1.85;
constexpr double GOLEM_TALL = 2.9;
constexpr double TREANT_TALL = 7.0;
constexpr double WOLF_TALL = 1.45;

enum class Form {
  BOSS,        // the boss body is worn
  ANIMATED,    // an animated model at a height
  WALKER,      // a walker model at a height
  FLOATER,     // a hovering model at a height
  MODEL,       // the family's model fitted to WOLF_TALL, with the quadruped gait
  PROCEDURAL,  // a built body: `procedural` names it
};

struct Choice {
  Form form = Form::PROCEDURAL;
  std::string model;       // model name, "" for BOSS and PROCEDURAL
  double height = 0.0;     // metres, 0 for BOSS and PROCEDURAL
  std::string procedural;  // "wolf", "bandit", "spirit", "treant" or "golem" for PROCEDURAL
  bool operator==(const Choice&) const = default;
};

// `can_boss`: the boss body can be worn; `can_animate(model, height)`: the model opens with
// every clip it needs; `has_model(model)`: the model file exists.
struct Probes {
  std::function<bool()> can_boss;
  std::function<bool(std::string_view, double)> can_animate;
  std::function<bool(std::string_view)> has_model;
};

Choice choose(std::string_view kind, std::string_view look, std::string_view boss_id,
              const Probes& probes);

}  // namespace zerav::CreatureChoice

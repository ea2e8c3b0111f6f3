/*
 * Picks a body by walking an ordered list of rules and asking the caller's probes what can be set
 * up, so no file is touched here. The boss comes first, then the looks of the wolf and golem
 * families, then the model named after the family. The order matters, because later rules are
 * broader and would take creatures meant for earlier ones.
 */
#include "art/creature_choice.hpp"

#include <array>
#include <utility>

namespace zerav::CreatureChoice {

namespace {

struct Entry {
  std::string_view look;
  std::string_view model;
  double height;
};

constexpr std::array<Entry, 4> COMMON_MODELS = {{{"tengu", "monster_tengu", 1.85},
                                                 {"bamboo", "monster_bamboo", 2.0},
                                                 {"mist_fox", "monster_mist_fox", 1.1},
                                                 {"vein_miner", "monster_vein_miner", 1.7}}};
constexpr std::array<Entry, 4> FLOATERS = {{{"quartz", "monster_quartz", 2.0},
                                            {"forest", "monster_forest", 2.0},
                                            {"wisp", "monster_wisp", 1.3},
                                            {"crystal", "monster_crystal", 1.7}}};

template <size_t N>
const Entry* find(const std::array<Entry, N>& table, std::string_view look) {
  for (const auto& e : table) {
    if (e.look == look) return &e;
  }
  return nullptr;
}

// Calling an empty std::function would throw, so an unset probe counts as a no.
bool call(const std::function<bool(std::string_view)>& f, std::string_view model) {
  return f && f(model);
}

Choice built(std::string name) {
  return {Form::PROCEDURAL, "", 0.0, std::move(name)};
}

Choice placed(Form form, std::string_view model, double height) {
  return {form, std::string(model), height, ""};
}

}  // namespace

Choice choose(std::string_view kind, std::string_view look, std::string_view boss_id,
              const Probes& probes) {
  // A boss whose body cannot be worn goes on through the ordinary rules by kind and look.
  if (!boss_id.empty() && probes.can_boss && probes.can_boss()) return {Form::BOSS, "", 0.0, ""};
  const bool wolf = kind == "wolf";
  const bool golem = kind == "golem";
  if (wolf) {
    // A look found here whose animation probe fails matches none of the later look rules, so it
    // ends at the family model on the last lines.
    if (const Entry* e = find(COMMON_MODELS, look)) {
      if (probes.can_animate && probes.can_animate(e->model, e->height)) {
        return placed(Form::ANIMATED, e->model, e->height);
      }
    }
    if (look == "bandit") {
      return call(probes.has_model, "monster_bandit")
                 ? placed(Form::WALKER, "monster_bandit", BANDIT_TALL)
                 : built("bandit");
    }
    if (look == "spirit") return built("spirit");
  }
  // Must stay ahead of the general golem rule, which accepts any look and would take the treant.
  if (golem && look == "treant") {
    return call(probes.has_model, "monster_treant")
               ? placed(Form::WALKER, "monster_treant", TREANT_TALL)
               : built("treant");
  }
  if (wolf) {
    if (const Entry* e = find(FLOATERS, look)) {
      return call(probes.has_model, e->model) ? placed(Form::FLOATER, e->model, e->height)
                                              : built("spirit");
    }
  }
  if (golem) {
    return call(probes.has_model, "monster_golem")
               ? placed(Form::WALKER, "monster_golem", GOLEM_TALL)
               : built("golem");
  }
  // Reached by wolves with no body so far and by other kinds: a kind "boar" asks for
  // "monster_boar" and, without that model, gets the built wolf.
  const std::string model = "monster_" + std::string(kind);
  return call(probes.has_model, model) ? placed(Form::MODEL, model, WOLF_TALL) : built("wolf");
}

}  // namespace zerav::CreatureChoice

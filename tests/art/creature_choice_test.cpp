// Creature body choice: boss bodies first, animated common looks, walkers and floaters with
// their procedural fall-backs, and the wolf for everything else.
#include "art/creature_choice.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zerav;
using namespace zerav::CreatureChoice;

namespace {

// Builds probes that answer from a fixed list of models. The lambdas capture by value, so they
// stay usable after this returns; can_animate ignores its number, and the animation and model
// probes agree on each name.
Probes with(std::set<std::string> models, bool boss = false) {
  Probes p;
  p.can_boss = [boss] { return boss; };
  p.can_animate = [models](std::string_view m, double) { return models.count(std::string(m)); };
  p.has_model = [models](std::string_view m) { return models.count(std::string(m)) > 0; };
  return p;
}

}  // namespace

TEST(CreatureChoice, FirstRuleThatAppliesWins) {
  // The boss probe says yes here, yet rows with an empty boss id still expect other forms: a boss
  // body needs both the id and the probe.
  const Probes all = with({"monster_tengu", "monster_bandit", "monster_treant", "monster_wisp",
                           "monster_golem", "monster_wolf"},
                          true);
  const Probes none = with({});
  const Probes wolf_only = with({"monster_wolf"});
  // No callbacks are set, so choose must test each one before calling it; the last row expects the
  // same result as with no models.
  const Probes unset{};
  struct Row {
    const char* kind;
    const char* look;
    const char* boss;
    const Probes* probes;
    Choice want;
  };
  // Fallbacks differ by look. Tengu goes from its animated body to the wolf model and then to the
  // procedural wolf, while bandit and treant drop straight to procedural bodies of their own.
  // Spirit and crystal both end as the procedural spirit even with the full list, which holds no
  // model under either name.
  const Row rows[] = {
      {"golem", "golem", "jefe_x", &all, {Form::BOSS, "", 0.0, ""}},
      {"golem", "golem", "jefe_x", &none, {Form::PROCEDURAL, "", 0.0, "golem"}},
      {"wolf", "tengu", "", &all, {Form::ANIMATED, "monster_tengu", 1.85, ""}},
      {"wolf", "tengu", "", &none, {Form::PROCEDURAL, "", 0.0, "wolf"}},
      {"wolf", "tengu", "", &wolf_only, {Form::MODEL, "monster_wolf", 1.45, ""}},
      {"wolf", "bandit", "", &all, {Form::WALKER, "monster_bandit", 1.85, ""}},
      {"wolf", "bandit", "", &none, {Form::PROCEDURAL, "", 0.0, "bandit"}},
      {"wolf", "spirit", "", &all, {Form::PROCEDURAL, "", 0.0, "spirit"}},
      {"golem", "treant", "", &all, {Form::WALKER, "monster_treant", 7.0, ""}},
      {"golem", "treant", "", &none, {Form::PROCEDURAL, "", 0.0, "treant"}},
      {"wolf", "wisp", "", &all, {Form::FLOATER, "monster_wisp", 1.3, ""}},
      {"wolf", "crystal", "", &all, {Form::PROCEDURAL, "", 0.0, "spirit"}},
      {"golem", "quartz", "", &all, {Form::WALKER, "monster_golem", 2.9, ""}},
      {"wolf", "wolf", "", &all, {Form::MODEL, "monster_wolf", 1.45, ""}},
      {"wolf", "wolf", "", &none, {Form::PROCEDURAL, "", 0.0, "wolf"}},
      {"wolf", "bandit", "", &unset, {Form::PROCEDURAL, "", 0.0, "bandit"}},
  };
  for (const auto& r : rows) {
    // The rows share one assertion, so the trace tells which of them failed.
    SCOPED_TRACE(std::string(r.kind) + "/" + r.look + "/" + r.boss);
    // Compares the whole choice, so fields that a form leaves unused must be empty or zero.
    EXPECT_EQ(choose(r.kind, r.look, r.boss, *r.probes), r.want);
  }
}

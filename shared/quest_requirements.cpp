/*
 * Weighs a character's facts against a quest's requirements and lists each shortfall as an action
 * and a text. snapshot packs the facts into one record and missing reads them back by the same
 * keys, so the two must change together. Neither keeps state between calls.
 */
#include "shared/quest_requirements.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "shared/items.hpp"
#include "shared/progression.hpp"

namespace zerav::QuestRequirements {

namespace {

Dict entry(std::string_view action, std::string text) {
  return Dict{{"action", action}, {"text", std::move(text)}};
}

}  // namespace

Dict snapshot(int64_t level, int64_t power, const Dict& progress, const Dict& gear) {
  // The best plus among the worn pieces counts, so one strong piece is enough; with nothing
  // equipped it stays 0.
  int64_t enhance = 0;
  for (const auto& e : gear.sub("equipped")) {
    enhance = std::max(enhance, Items::find(gear, e.value.as_int()).get_int("plus"));
  }
  return Dict{{"level", level}, {"pc", power}, {"progress", progress}, {"enhance", enhance}};
}

List missing(const Dict& requirements, const Dict& have) {
  List out;
  const int64_t level = have.get_int("level");
  const int64_t pc = have.get_int("pc");
  const int64_t enhance = have.get_int("enhance");
  const Dict& progress = have.sub("progress");
  // Meeting the number exactly is enough: with a minimum of 10, level 9 adds an entry and level 10
  // does not.
  if (const int64_t need = requirements.get_int("min_level"); level < need) {
    out.emplace_back(entry("hunt", fmt::format("Nivel {} (tenés {})", need, level)));
  }
  if (const int64_t need = requirements.get_int("min_pc"); pc < need) {
    out.emplace_back(entry("forge", fmt::format("PC {} (tenés {})", need, pc)));
  }
  if (const int64_t need = requirements.get_int("min_enhance_level"); enhance < need) {
    out.emplace_back(
        entry("forge", fmt::format("Una pieza puesta a +{} (tenés +{})", need, enhance)));
  }
  const int64_t meridian = progress.get_int("meridian");
  if (const int64_t need = requirements.get_int("meridian_level"); meridian < need) {
    out.emplace_back(
        entry("meridian", fmt::format("Meridianos Nv. {} (tenés {})", need, meridian)));
  }
  const Dict& pillars = progress.sub("pillars");
  // Each pillar is judged by itself, so one requirement record can add several entries.
  for (const auto& p : requirements.sub("pillar_requirements")) {
    const int64_t need = p.value.as_int();
    const int64_t got = pillars.get_int(p.key);
    if (got < need) {
      out.emplace_back(entry("pillars", fmt::format("Pilar de {} Nv. {} (tenés {})",
                                                    Progression::pillar_name(p.key), need, got)));
    }
  }
  const Dict& skill = requirements.sub("min_skill_level");
  if (!skill.empty()) {
    const int64_t need_level = skill.get_int("level");
    const int64_t need_count = skill.get_int("count");
    const Dict& skills = progress.sub("skills");
    // Counts techniques at or above the level. For level 3 and count 2, levels 3, 5, 1 and 0 give
    // qualify = 2, which passes.
    int64_t qualify = 0;
    for (std::string_view t : TECHNIQUES)
      if (skills.get_int(t) >= need_level) ++qualify;
    if (qualify < need_count) {
      out.emplace_back(entry("skills", fmt::format("{} técnicas en Nv. {} (tenés {})", need_count,
                                                   need_level, qualify)));
    }
  }
  return out;
}

}  // namespace zerav::QuestRequirements

// The entry conditions of a chronicle chapter and the Spanish texts that say what is still
// missing, with where the player can mend each.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::QuestRequirements {

inline constexpr std::array<std::string_view, 6> KEYS = {"min_level",         "min_pc",
                                                         "meridian_level",    "pillar_requirements",
                                                         "min_enhance_level", "min_skill_level"};
inline constexpr std::array<std::string_view, 5> ACTIONS = {"hunt", "forge", "meridian", "skills",
                                                            "pillars"};
// The techniques that count for min_skill_level; the ultimate never does.
inline constexpr std::array<std::string_view, 4> TECHNIQUES = {"attack", "skill", "whirl", "bolt"};

// Requirement facts: {level, pc, progress, enhance}.
Dict snapshot(int64_t level, int64_t power, const Dict& progress, const Dict& gear);
// The missing requirements in check order, each {action, text}; empty when the quest is open.
List missing(const Dict& requirements, const Dict& have);

}  // namespace zerav::QuestRequirements

// The chronicle: 24 quests in six chapters that every character follows in order, the chapter
// names, two story places, the quest state and the transition that counts the player's deeds.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::QuestDb {

inline constexpr std::array<std::string_view, 13> TYPES = {
    "talk",           "move_fly",      "mine_crystal", "gather_iron",      "gather_herb",
    "kill_mob",       "upgrade_gear",  "meditate",     "upgrade_meridian", "upgrade_skill",
    "upgrade_pillar", "enter_sanctum", "shop"};
inline constexpr std::array<std::string_view, 7> CHAPTERS = {"",
                                                             "La Grieta en el Refugio",
                                                             "El Precio del Hierro Abisal",
                                                             "Nudos en los Meridianos",
                                                             "Frontera de Sangre y Codicia",
                                                             "Los Pilares y la Cisterna Astral",
                                                             "El Sello Quebrado del Valle"};
inline constexpr glm::vec3 MEDITATE_POINT{-7.5f, 0.0f, 3.5f};
inline constexpr glm::vec3 SANCTUM_POINT{-13.0f, 0.0f, -13.0f};
inline constexpr double POINT_RANGE = 2.5;
inline constexpr double MEDITATE_TIME = 4.0;
inline constexpr int COUNT = 24;  // quests in the table; a step of COUNT means the end

// The quest table, in order: each entry is a record with id, chapter, title, giver, type,
// target, count, requirements (when the quest has any), reward, guide, narration_intro and
// narration_complete.
const List& quests();
// The quest with that id, an empty record for none.
const Dict& find(std::string_view id);
// The index of the quest with that id, -1 for none.
int step_of(std::string_view id);

Dict new_state();
Dict sanitize(const Value& raw);
const Dict& current(const Dict& state);

struct Advance {
  Dict state;
  Dict finished;  // the quest this event finished, empty for none
};
// `have` holds the requirement facts of shared/quest_requirements.
Advance advance(const Dict& state, std::string_view type, std::string_view target, int64_t amount,
                const Dict& have);

}  // namespace zerav::QuestDb

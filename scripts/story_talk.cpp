/*
 * Turns the story, player and gear records into what is shown for the current quest. missing()
 * compares the quest's requirements with a snapshot of the player, and line() takes that list to
 * choose its detail text and lock flag, so both calls need the same story record.
 */
#include "scripts/story_talk.hpp"

#include "shared/npc_db.hpp"
#include "shared/quest_db.hpp"
#include "shared/quest_requirements.hpp"

#include <fmt/format.h>

namespace zerav::StoryTalk {

List missing(const Dict& story, const Dict& me, const Dict& gear) {
  if (story.empty() || me.empty()) return {};
  const Dict& quest = QuestDb::current(QuestDb::sanitize(story.get("quest")));
  if (quest.empty()) return {};
  const Dict have = QuestRequirements::snapshot(
      me.get_int("level", 1), int64_t(me.get_float("power")), story.sub("progress"), gear);
  return QuestRequirements::missing(quest.sub("requirements"), have);
}

Dict line(const Dict& story, const List& missing) {
  if (story.empty()) return {};
  const Dict state = QuestDb::sanitize(story.get("quest"));
  const Dict& quest = QuestDb::current(state);
  if (quest.empty()) {
    return Dict{
        {"title", "Crónica completa"}, {"detail", "El valle te recuerda"}, {"locked", false}};
  }
  // A missing requirement outranks the count, and the count outranks the plain guide. With nothing
  // missing, a goal of 5 and a state of 2 give the guide followed by "(2/5)"; a goal of 1 shows no
  // count.
  std::string detail;
  if (!missing.empty() && missing.front().is_dict()) {
    detail = "Falta: " + missing.front().dict().get_text("text");
  } else if (quest.get_int("count", 1) > 1) {
    detail = fmt::format("{} ({}/{})", quest.get_text("guide"), state.get_int("count"),
                         quest.get_int("count", 1));
  } else {
    detail = quest.get_text("guide");
  }
  return Dict{{"title", fmt::format("{}. {}", quest.get_int("chapter"), quest.get_text("title"))},
              {"detail", detail},
              {"locked", !missing.empty()}};
}

std::string near(const glm::vec3& at) {
  const NpcDb::Npc* npc = NpcDb::near(at);
  return npc ? std::string(npc->id) : std::string();
}

}  // namespace zerav::StoryTalk

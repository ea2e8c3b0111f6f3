// The story as the client shows it (scripts/main, story section): what the current quest still
// lacks, the story line the HUD's quest line and tracker show, and the NPC the player may talk
// to. Pure functions over the last story record, the own entry and the gear record.
#pragma once

#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <string>

namespace zerav::StoryTalk {

// The current quest's unmet requirements ({action, text} in check order); empty without a
// story record, an own entry or a current quest.
List missing(const Dict& story, const Dict& me, const Dict& gear);
// The story line: title "%d. %s", detail (what is missing, or the guide with the count), and
// locked; "Crónica completa" once the chronicle is done; {} without a story record.
Dict line(const Dict& story, const List& missing);
// The NPC within talking range of a point, "" for none (the later one in the table wins).
std::string near(const glm::vec3& at);

}  // namespace zerav::StoryTalk

// Chapter cinematics as data: six short scenes of three camera shots, walking figures, a title
// and three subtitles; sampling at a time, the list of chapters seen, which scene is due and
// which may be replayed, and a check of a scene against its timing rules.
#pragma once

#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/value.hpp"

namespace zerav::Cinematics {

inline constexpr int FIRST = 1;
inline constexpr int LAST = 6;
inline constexpr double MIN_LENGTH = 10.0;
inline constexpr double MAX_LENGTH = 20.0;
inline constexpr double TITLE_TIME = 3.0;
inline constexpr size_t SUBTITLE_MAX = 110;

const Dict& scene(int chapter);
std::string title(int chapter);
int reached(const Dict& quest_state);
int pending(const List& seen, const Dict& quest_state);
struct Marked {
  List seen;
  std::string error;
};
Marked mark(const List& seen, int chapter, const Dict& quest_state);
bool can_replay(const List& seen, int chapter, const Dict& quest_state);
List sanitize(const Value& raw);

Dict camera_at(const Dict& data, double t);
Dict line_at(const Dict& data, double t);
std::optional<glm::vec3> actor_at(const Dict& actor, double t);
List problems(const Dict& data);

}  // namespace zerav::Cinematics

// Story navigation (scripts/main, story walks section): walks the local player to whatever the
// current quest needs (an NPC, a hunting camp, a vein, a point) and talks, starts AUTO or tells
// something on arrival; runs the trips of the region map over the world map's legs, a portal
// first, with their patience; and gives travel casts their sounds. Refusals are HUD notices.
// The rules (which walk a quest asks for, which trip is refused, the points) are pure functions;
// `StoryWalks` is the controller's piece that carries them out.
//
// Sections: rules, the walks piece (travel, story walks, trips, arrival, cast sounds).
#pragma once

#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "scripts/client_nodes.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zerav {

class Node;
class Session;
class LocalPlayer;
class WorldViews;

namespace StoryWalk {

inline constexpr std::string_view ON_THE_WAY = "En camino";
inline constexpr std::string_view LEAVE_ROOM = "Primero salí de la sala (Menú, Salas)";
inline constexpr std::string_view BACK_TO_VALLEY = "Primero volvé al valle";
inline constexpr std::string_view BREATHE = "Quedate quieto y respirá";
inline constexpr int64_t TRIP_PATIENCE_MS = 60000;
inline constexpr double HUNT_SHARE = 0.6;  // of the way from a vein's camp to the vein
inline constexpr int HUNT_VEIN = 1;
// Arrival actions besides talking (LocalPlayer::TALK_ON_ARRIVAL): what follows the prefix is
// the AUTO kind or the notice.
inline constexpr std::string_view AUTO = "auto:";
inline constexpr std::string_view SAY = "say:";

// What the story button does for a quest.
struct Walk {
  enum class Kind { NONE, VISIT, GO, SCREEN, NOTICE };
  Kind kind = Kind::NONE;
  std::string npc;        // VISIT: the NPC to talk to
  glm::vec3 point{0.0f};  // GO: where to
  std::string arrival;    // GO: the arrival action ("" for none)
  std::string text;       // SCREEN: the screen id; NOTICE: the text
};
// The walk for a quest record by its type (nothing for an empty quest or an unknown type).
Walk plan(const Dict& quest);
// Where a hunt at a vein's camp begins: 60 % of the way from the camp to the vein.
glm::vec3 hunt_point(int vein_index);
// Where AUTO gathering at vein 0 begins: within mining reach, toward the world origin.
glm::vec3 mine_point();
// Where a visit to an NPC ends (short of it toward the origin).
glm::vec3 visit_point(const glm::vec3& npc);
// Why a trip from `from` to `to` cannot start: the room notice, the portal gate's message, or
// "" when it may (`quest_step` the story's step, the gate's ALL_DONE without a quest state).
std::string trip_refusal(const glm::vec3& from, const glm::vec3& to, int level, int64_t quest_step);

}  // namespace StoryWalk

class StoryWalks {
 public:
  StoryWalks(Node& owner, ClientNodes& nodes, Session& session, LocalPlayer& player,
             WorldViews& views);

  // The client clock in milliseconds (trips' ages, the last teleport).
  std::function<int64_t()> now_ms;

  struct Trip {
    glm::vec3 point{0.0f};
    std::string mode;  // "attack" or "gather"
    int64_t at_ms = 0;
  };

  // Walks to a point with notices (AUTO off, the pending arrival dropped); nothing unless
  // joined, with the own avatar, alive.
  void travel_to(const glm::vec3& point);
  // The story button: a locked quest opens its giver's dialogue; else the quest type's walk.
  void follow_story();
  // A story walk: refused in rooms, sent back to the valley from the ruins, else walked with
  // `then` as the arrival action.
  void go(const glm::vec3& point, std::string_view then);
  void visit(std::string_view npc_id);
  void hunt(int vein_index);
  void start_auto(std::string_view kind);
  // The follower arrived: the pending arrival action, taken.
  void arrive();
  void run_arrival(std::string_view action);

  // The region map's trip (mode "attack" or "gather", label the destination's name).
  void start_trip(const glm::vec3& point, std::string_view mode, std::string_view label);
  // The next leg of the trip under way.
  void trip_step();
  void drop_trip() { trip_.reset(); }
  const std::optional<Trip>& trip() const { return trip_; }
  std::optional<Trip>& trip() { return trip_; }
  // The player was moved into another domain: the trip's next leg at the end of the frame.
  void domain_changed();

  // Every own entry's "cast": the charge sound while it rises, the cancel when it breaks off.
  void travel_sound(double cast);
  // A "teleport" event arrived.
  void teleported();
  int64_t teleported_ms() const { return teleported_ms_; }

 private:
  bool able() const;
  Node& owner_;
  ClientNodes& nodes_;
  Session& session_;
  LocalPlayer& player_;
  WorldViews& views_;
  std::optional<Trip> trip_;
  double cast_prev_ = 0.0;
  WeakRef<Node> cast_sound_;
  int64_t teleported_ms_ = -10000;
};

}  // namespace zerav

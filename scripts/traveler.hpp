// The path follower (scripts/traveler): walks the local character along a route of the
// navigation region by setting its movement target waypoint by waypoint, notices when it is
// stuck, plans again, and reports arrival. Click-to-move walks quietly.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zerav {

struct ClientNodes;
class LocalPlayer;
class WorldState;

class PathFollower : public Node {
 public:
  static constexpr double ARRIVE = 1.2;      // a waypoint short of the last is reached within
  static constexpr double DONE = 0.6;        // the last waypoint is reached within
  static constexpr double STUCK_TIME = 1.0;  // seconds without PROGRESS count as stuck
  static constexpr double PROGRESS = 0.5;    // metres that count as progress
  static constexpr int MAX_REPLANS = 3;
  // The movement target is set again when it strays this far from the next waypoint.
  static constexpr double STEER_SLACK = 0.1;
  static constexpr std::string_view ARRIVED = "Llegaste";
  static constexpr std::string_view UNREACHABLE = "No se puede llegar hasta ahí";

  // What the follower needs of the game (the main scene controller fills it in).
  struct Game {
    virtual ~Game() = default;
    // The local character's position; none while there is no local avatar view.
    virtual std::optional<glm::vec3> position() const = 0;
    // The movement target the character walks toward; none when it has none.
    virtual std::optional<glm::vec3> target() const = 0;
    // The own player entry says dead.
    virtual bool dead() const = 0;
    virtual std::vector<glm::vec3> route(const glm::vec3& from, const glm::vec3& to) = 0;
    virtual void notify(std::string_view text) = 0;
    // Sets the movement target and sends it to the server.
    virtual void move_to(const glm::vec3& point) = 0;
  };
  // The controller's side of the follower: the local player walks, the navigation region plans
  // and the HUD tells.
  static std::unique_ptr<Game> game_of(const ClientNodes& nodes, LocalPlayer& player,
                                       const WorldState& world);

  PathFollower() : Node("Ruta") {}
  std::unique_ptr<Game> game;

  // Plans and follows a route to `point`, with notices and `arrived`; nothing without a local
  // avatar view.
  void start(const glm::vec3& point);
  // The same, quietly: no notices and no `arrived` (click-to-move).
  void walk(const glm::vec3& point);
  // Drops the remaining waypoints; the movement target already set stays.
  void stop() { path_.clear(); }
  bool active() const { return !path_.empty(); }
  bool quiet() const { return quiet_; }
  int replans() const { return replans_; }
  // The remaining waypoints, the next first (the map draws them as the route).
  const std::vector<glm::vec3>& path() const { return path_; }
  // The goal of `start`/`walk` was reached (never for `walk`).
  Signal<> arrived;

  // One frame of following; the frame pass calls it.
  void follow(double delta);

 private:
  void process(double delta) override { follow(delta); }
  void plan(const glm::vec3& from);
  std::vector<glm::vec3> path_;
  glm::vec3 goal_{0.0f};
  glm::vec3 mark_{0.0f};
  double stuck_ = 0.0;
  int replans_ = 0;
  bool quiet_ = false;
};

}  // namespace zerav

/*
 * Walks the local character to a goal by handing it one waypoint at a time. A route begins in
 * start or walk, plan fills path_, and follow then runs each frame: it drops reached waypoints,
 * watches for a stall and renews the movement target. An empty path_ is the idle state, so ending
 * a route means clearing it. MainGame ties this logic to the avatar, world state, navigation
 * region and HUD.
 */
#include "scripts/traveler.hpp"

#include "scripts/avatar.hpp"
#include "scripts/client_nodes.hpp"
#include "scripts/local_player.hpp"
#include "scripts/navigation.hpp"
#include "shared/rules.hpp"
#include "ui/hud.hpp"

namespace zerav {

void PathFollower::start(const glm::vec3& point) {
  if (!game) return;
  const auto at = game->position();
  if (!at) return;
  goal_ = point;
  replans_ = 0;
  quiet_ = false;
  plan(*at);
}

void PathFollower::walk(const glm::vec3& point) {
  start(point);
  // Set after start, which clears the flag for the noisy case.
  quiet_ = true;
}

void PathFollower::plan(const glm::vec3& from) {
  path_ = game->route(from, goal_);
  // No mesh yet, or no route: the straight line.
  if (path_.size() < 2) path_ = {from, goal_};
  // The first point is where the character already stands. At least the goal remains, so front()
  // is valid afterwards.
  path_.erase(path_.begin());
  mark_ = from;
  stuck_ = 0.0;
}

void PathFollower::follow(double delta) {
  if (path_.empty() || !game) return;
  const auto at = game->position();
  if (!at || game->dead()) {
    stop();
    return;
  }
  // Several waypoints can go in one frame, but the last one stays, because it has to meet the
  // tighter DONE distance below.
  while (path_.size() > 1 && Rules::flat_distance(*at, path_.front()) <= ARRIVE) {
    path_.erase(path_.begin());
  }
  if (path_.size() == 1 && Rules::flat_distance(*at, path_.front()) <= DONE) {
    stop();
    // The path is already empty here, so a listener of arrived may start a new route at once.
    if (!quiet_) {
      game->notify(ARRIVED);
      arrived.emit();
    }
    return;
  }
  stuck_ += delta;
  // Progress is measured from mark_, not from the previous frame, so small steps add up: at 1 m/s
  // the mark moves on after about half a second, while 0.3 m/s counts as stuck.
  if (Rules::flat_distance(*at, mark_) > PROGRESS) {
    mark_ = *at;
    stuck_ = 0.0;
  } else if (stuck_ > STUCK_TIME) {
    // Only start resets this count, so three stalls each bring a new plan and the fourth gives up.
    if (++replans_ > MAX_REPLANS) {
      stop();
      if (!quiet_) game->notify(UNREACHABLE);
    } else {
      plan(*at);
    }
    return;
  }
  const glm::vec3 next(path_.front().x, 0.0f, path_.front().z);
  const auto target = game->target();
  // The target is sent only when it differs from the waypoint, which spares the server a message
  // every frame.
  if (!target || Rules::flat_distance(*target, next) > STEER_SLACK) game->move_to(next);
}

// --- The controller's side ----------------------------------------------------------------------

namespace {

class MainGame : public PathFollower::Game {
 public:
  MainGame(const ClientNodes& nodes, LocalPlayer& player, const WorldState& world)
      : nodes_(nodes), player_(player), world_(world) {}
  std::optional<glm::vec3> position() const override {
    const AvatarView* me = player_.avatar();
    if (!me) return std::nullopt;
    return me->global_position();
  }
  std::optional<glm::vec3> target() const override {
    const AvatarView* me = player_.avatar();
    if (!me || !me->state.target) return std::nullopt;
    return glm::vec3(*me->state.target);
  }
  bool dead() const override { return world_.own_entry().get_bool("dead"); }
  std::vector<glm::vec3> route(const glm::vec3& from, const glm::vec3& to) override {
    auto* region = dynamic_cast<NavigationRegion*>(nodes_.navigation);
    // A missing region, or a node of another type, gives an empty route, which plan turns into a
    // straight line.
    return region ? region->route(from, to) : std::vector<glm::vec3>{};
  }
  void notify(std::string_view text) override {
    if (nodes_.hud) nodes_.hud->notify(text);
  }
  void move_to(const glm::vec3& point) override { player_.move_to(point); }

 private:
  const ClientNodes& nodes_;
  LocalPlayer& player_;
  const WorldState& world_;
};

}  // namespace

// The result keeps references to all three arguments, so they must outlive it.
std::unique_ptr<PathFollower::Game> PathFollower::game_of(const ClientNodes& nodes,
                                                          LocalPlayer& player,
                                                          const WorldState& world) {
  return std::make_unique<MainGame>(nodes, player, world);
}

}  // namespace zerav

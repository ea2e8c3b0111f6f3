// The AUTO pilot (scripts/auto_pilot): plays the local character for the player. Every quarter
// second it drinks potions by the AUTO settings, retreats to heal, hunts the monsters around it
// (the bosses by the boss focus), waits at monster camps and mines crystal veins. It has two
// switches, hunting ("attack") and gathering ("gather"), and acts only through what a player's
// input uses: actions, a movement target and routes of the navigation region.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

struct ClientNodes;
class LocalPlayer;
class WorldState;

class AutoPilot : public Node {
 public:
  static constexpr double THINK = 0.25;
  static constexpr double HUNT_RADIUS = 16.0;
  static constexpr double PREY_HYSTERESIS = 6.0;
  static constexpr double SEEK_RADIUS = 70.0;
  static constexpr double EMPTY_CAMP_SECONDS = 20.0;
  static constexpr double ARRIVE = 1.2;
  static constexpr double RETREAT_AT = 0.4;     // share of health below which AUTO goes to heal
  static constexpr double HEALED_AT = 0.9;      // share of health at which it leaves the refuge
  static constexpr double SPECIAL_POWER = 0.7;  // of the recommended power, at special levels
  static constexpr double GOLEM_HEALTH = 0.5;   // share of own health above which golems count
  static constexpr double CAMP_REACH = 3.0;     // a camp this near is looked at (and reached)
  static constexpr double STUCK = 0.3;          // metres between two walk decisions: stuck
  static constexpr double SIDESTEP = 3.5;
  static constexpr double DETOUR = 0.6;  // seconds without a new walk after a sidestep
  static constexpr double STEER_SLACK = 0.1;
  static constexpr std::string_view SPECIAL_LEVEL =
      "Nivel Especial: refiná o mejorá antes de seguir (PC {} de {})";
  static constexpr std::string_view NOT_HERE = "Acá no se puede usar el AUTO";
  // The strikes in the order their ties go, the ultimate apart.
  static constexpr std::string_view STRIKES[4] = {"bolt", "skill", "whirl", "attack"};

  // What AUTO reads and does of the game (the main scene controller fills it in).
  struct Game {
    // A monster's view as AUTO weighs it.
    struct Body {
      bool boss = false;
      double radius = 0.0;  // the boss body's radius, 0 for common monsters
    };
    virtual ~Game() = default;
    // The local character's position; none without a local avatar view.
    virtual std::optional<glm::vec3> position() const = 0;
    // The movement target; none when there is none.
    virtual std::optional<glm::vec3> target() const = 0;
    // The own entry (row merged with the self record), {} before the first.
    virtual const Dict& own_entry() const = 0;
    virtual const std::string& hero() const = 0;
    // The story's progress record (techniques, loadout).
    virtual const Dict& progress() const = 0;
    virtual const List& beasts() const = 0;
    virtual int veins_left(size_t index) const = 0;
    // The view of a monster; none when it has none.
    virtual std::optional<Body> body(int64_t id) const = 0;
    virtual std::vector<glm::vec3> route(const glm::vec3& from, const glm::vec3& to) = 0;
    virtual void do_action(const std::string& action) = 0;
    virtual void move_to(const glm::vec3& point) = 0;
    virtual void stop_moving() = 0;
    virtual void notify(std::string_view text) = 0;
    // Shows both switches on the HUD's AUTO buttons.
    virtual void show_switches(bool attack, bool gather) = 0;
    // The client clock, milliseconds.
    virtual int64_t now_ms() const = 0;
    // A unit real for the sidestep's side.
    virtual double roll() = 0;
  };
  static std::unique_ptr<Game> game_of(const ClientNodes& nodes, LocalPlayer& player,
                                       const WorldState& world);

  AutoPilot() : Node("Auto") {}
  std::unique_ptr<Game> game;
  bool attack = false;
  bool gather = false;
  // The monster id of the prey of the last decision, -1 for none.
  int64_t prey_id = -1;

  bool enabled() const { return attack || gather; }
  void set_enabled(bool on) { attack = gather = on; }
  void set_kind(std::string_view kind, bool on);
  // The prey choice over all monster rows (updates prey_id); {} without a view or own entry.
  Dict choose_prey();
  // A bite event: a boss's is recorded whoever it bit, a common one only when it bit us.
  void note_bite(int64_t id, bool boss, bool on_me);
  // Forgets the route and the last walk position.
  void reset();

  // One frame; the decision runs every THINK seconds.
  void step(double delta);
  // One decision now.
  void decide();

  const std::vector<glm::vec3>& route() const { return route_; }
  double detour_left() const { return detour_; }

 private:
  void process(double delta) override { step(delta); }
  void drink(const Dict& entry);
  bool special_gate(const Dict& entry);
  Dict prey_at(const glm::vec3& here, const Dict& entry);
  bool takeable(const Dict& row, const Dict& entry) const;
  double edge_radius(int64_t id) const;
  void fight(const Dict& prey, const glm::vec3& here, const Dict& entry);
  std::string strike(const glm::vec3& here, const Dict& entry);
  void wait_at_camp(const glm::vec3& here, const Dict& entry);
  void mine(const glm::vec3& here);
  void walk_to(const glm::vec3& goal, const glm::vec3& here);
  void follow(const glm::vec3& here);

  double think_ = 0.0;
  std::optional<glm::vec3> last_walk_;
  double detour_ = 0.0;
  std::vector<glm::vec3> route_;
  std::map<size_t, int64_t> empty_camps_;  // by the camp's vein index
  std::map<int64_t, int64_t> boss_bites_;
  int64_t common_bite_ms_ = -1000000;
};

}  // namespace zerav

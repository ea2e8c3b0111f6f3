// The monster view (scripts/monster): one per monster id the client has seen. It carries the
// creature body, a name label, a title label for elites and bosses and a health bar; it glides
// between the sparse server rows with the follow maths (velocity estimate, bounded lead, capped
// catch-up), turns toward the server facing, sleeps far from the player, and plays the
// monster's death, roar, rage and appearance. The controller hides it, never frees it, while
// the monster is absent or dead.
//
// Sections: constants, fields, operations, per frame.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "vfx_hd/status_head.hpp"

#include <glm/vec3.hpp>

#include <string>

namespace zerav {

class Beast;
class PlateBar;
namespace ui {
class Label3D;
}

class MonsterView : public Node3D, public StatusFx::HeadHeight {
 public:
  static constexpr double AWAKE_DISTANCE = 55.0;
  static constexpr double PLATE_GAP = 0.5;
  static constexpr double HEAVY_RADIUS = 0.75;
  static constexpr double BOSS_SCALE = 1.9;
  static constexpr double PLATE_ABOVE_BOSS = 0.6;  // plate over a worn boss body, metres
  static constexpr double MOVING_GAP = 0.08;       // metres from the server position: walking
  static constexpr double BOSS_TURN = 14.0;
  static constexpr double NAME_HIDE = 26.0;
  static constexpr double BOSS_BAR_HIDE = 45.0;
  static constexpr double RAGE_SHARE = 0.3;
  static constexpr double DIE_RISE = 0.8, DIE_DB = -5.0;

  MonsterView();
  ~MonsterView() override;

  // --- Fields (set before the view enters the world) -----------------------------------------
  std::string kind = "wolf";
  Dict spot_info;
  int fixed_level = 1;
  glm::vec3 server_position{0.0f};
  double server_yaw = 0.0;
  double hp = 0.0;
  Dict boss_def;
  Beast* model = nullptr;

  // --- Operations -----------------------------------------------------------------------------
  // One monster row: `id`, `pos`, `yaw`, `hp`, `dead`, `returning`.
  void sync(const Dict& row);
  void set_awake(const glm::vec3& viewer);
  void apply_boss(std::string_view id);
  std::string display_name() const;
  int level() const;
  double max_hp() const;
  double body_height() const;
  // Status overlays stand on the body, not on the plate above it.
  float head_height() const override { return static_cast<float>(body_height()); }
  bool is_boss() const;
  std::string boss_id() const;
  bool awake() const { return awake_; }
  bool raging() const { return raging_; }

  const ui::Label3D& name_label() const { return *name_; }
  const ui::Label3D* title_label() const { return title_; }
  const PlateBar& health_bar() const { return *bar_; }
  // The plate's top above the feet.
  double plate_top() const { return top_; }

  void step(double delta);

 protected:
  void enter_tree() override;

 private:
  void process(double delta) override { step(delta); }
  void build_plate();
  void place_plate(double top);
  void roar();
  void alert(std::string_view kind_of_sound, double rise, double volume_db);

  ui::Label3D* name_ = nullptr;
  ui::Label3D* title_ = nullptr;
  PlateBar* bar_ = nullptr;
  glm::dvec3 velocity_{0.0};
  double last_row_ = -1.0;
  double since_row_ = 0.0;
  bool was_alive_ = false;
  bool seen_dead_ = false;
  double last_roar_ = -1.0;
  bool raging_ = false;
  // The layered rage aura while enraged (none when the layered effects leave this boss out).
  WeakRef<Node3D> rage_aura_;
  bool awake_ = true;
  double top_ = 1.65;
};

}  // namespace zerav

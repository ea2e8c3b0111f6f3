// The visible player (scripts/avatar): one per player of the snapshot, the local one included.
// A character body that carries the hero body, a three-line nameplate with a health bar and the
// sounds of its own motion (dash, footsteps, landing, altitude wind, death and revival). The
// local view is stepped by the controller every tick and drawn smoothed between ticks; remote
// views glide toward their last server position. Altitude, landings and footsteps are measured
// against the collision floor under the body, so a player on a rock stands, not jumps.
//
// Sections: constants, fields, operations, per frame, nameplate.
#pragma once

#include "art/tick_smooth.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/character_body.hpp"
#include "scripts/camera_rig.hpp"
#include "shared/movement.hpp"
#include "vfx_hd/status_head.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zerav {

class ChannelFx;
class Humanoid;
class PlateBar;
namespace ui {
class Label3D;
}
namespace audio {
class AudioPlayer3D;
}
namespace render {
class CPUParticles3D;
}

class AvatarView : public Node3D, public VisualPositioned, public StatusFx::HeadHeight {
 public:
  // --- Constants --------------------------------------------------------------------------
  static constexpr double STRIDE = 2.3;
  static constexpr double HEAD = 1.8;  // the hero figure's head, under the status line
  static constexpr double MINE_BEAT = 0.9;
  static constexpr double PREDICT_WINDOW = 0.5;
  static constexpr double FAST_TURN_SECONDS = 0.15;
  static constexpr double FAST_TURN_RATE = 40.0;
  static constexpr double TURN_RATE = 18.0;
  static constexpr double REMOTE_SNAP = 30.0;  // metres from the server position: placed there
  static constexpr double REMOTE_RATE = 14.0;
  static constexpr double SPEED_RATE = 20.0;
  static constexpr double MAX_GROUND_SPEED = 24.0;
  static constexpr double DASH_SPEED = 11.0;
  static constexpr double RUN_SPEED = 0.8;
  static constexpr double AIRBORNE = 0.3;  // altitude above which a fall is being measured
  static constexpr double JUMP_ALTITUDE = 0.45;
  static constexpr double LAND_MIN = 7.0;   // m/s: softer landings show nothing
  static constexpr double LAND_MAX = 60.0;  // m/s: faster is a snap, not a fall
  static constexpr double LAND_GAIN = 0.05;
  static constexpr double WIND_ALTITUDE = 6.0;
  // The floor probe starts this far above the feet, so a body resting on a surface finds it.
  static constexpr double FLOOR_PROBE_UP = 0.5;
  static constexpr double FLOOR_PROBE_DOWN = 200.0;
  // The double jump's rune disc: laid at the feet, it widens and fades out, then goes.
  static constexpr float HOP_RUNE_RADIUS = 1.3f;
  static constexpr float HOP_RUNE_GROW = 1.5f;
  static constexpr double HOP_RUNE_SECONDS = 0.55;
  static constexpr int PLATE_OUTLINE = 9;
  static constexpr float PLATE_PIXEL = 0.0055f;
  static constexpr std::array<std::string_view, 4> RANKS = {"Discípulo", "Guerrero", "Maestro",
                                                            "Gran Maestro"};

  // What a player entry of the snapshot says about the player.
  struct Info {
    std::string name;
    double hp = 0.0;
    double max_hp = 1.0;
    bool dead = false;
    int level = 1;
    int weapon = 0;  // rarity index of the equipped weapon
    bool hostile = false;
    std::string clan;
    bool wanted = false;
    std::string clan_name;
    std::string title;
  };

  AvatarView();
  ~AvatarView() override;

  // --- Fields (set before the view enters the world unless noted) --------------------------
  bool is_local = false;
  std::string hero;
  std::string skin = "basica";
  std::string look;
  // Stepped by the controller for the local player; its yaw is the local facing.
  Movement::State state = Movement::new_state();
  glm::vec3 server_position{0.0f};
  double server_yaw = 0.0;
  bool mining = false;
  bool flying = false;
  double seat = 0.0;  // mount seat height, written by the mount views
  // Status overlays stand on the figure (raised by a mount's seat), not on the plate.
  float head_height() const override { return static_cast<float>(HEAD + seat); }
  Humanoid* model = nullptr;
  // The mining channel, made on the body's first mining; null before.
  ChannelFx* channel = nullptr;
  bool down = false;
  bool smooth_ticks = true;
  // The server entered, for every view; the plate does not show it.
  static inline std::string realm;
  // What the body stands on; none measures against the terrain alone.
  const physics::CollisionWorld* collision = nullptr;
  // The monotonic millisecond clock a prediction's age counts on (tests set their own).
  std::function<int64_t()> now_ms = [] { return clock::ticks_ms(); };

  // Emitted after a hard landing with its strength; the local one dips the camera.
  Signal<double> landed;

  // --- Operations ---------------------------------------------------------------------------
  void set_info(const Info& info);
  void restyle(const std::string& new_skin, const std::string& new_look);
  // A strike sent by local control: the animation starts before the server confirms it.
  void predict(std::string_view kind, std::optional<glm::vec3> at);
  // Seconds since the stored prediction of `action`, or -1 (none, another action, too old).
  double _predicted_elapsed(std::string_view action);
  // The weapon draw stored with the prediction of `action`, else 0; and dropping it (the strike
  // that arrives after a prediction uses it up).
  double predicted_draw(std::string_view action) const {
    return predicted_ && predicted_->action == action ? predicted_->draw : 0.0;
  }
  void clear_prediction() { predicted_.reset(); }
  void _face(const glm::vec3& point);
  void hop(std::string_view kind);
  glm::vec3 visual_position() const override;
  // The body action of a strike kind for a hero.
  static std::string action_for(std::string_view hero, std::string_view kind);

  // The movement body (the local player's prediction moves it).
  physics::CharacterBody& body() { return *body_; }
  // Puts the view and its body at a point (creation, snaps, domain arrival).
  void place(const glm::dvec3& point);
  // The view follows its body after the controller stepped it.
  void follow_body();

  // The plate's texts as the last entry left them.
  const ui::Label3D& title_line() const { return *title_; }
  const ui::Label3D& name_line() const { return *name_; }
  const ui::Label3D& status_line() const { return *status_; }
  const PlateBar& health_bar() const { return *bar_; }

  // Height of the view above the floor under it (the collision floor, else the terrain).
  double altitude() const;
  double ground_speed() const { return speed_; }
  const std::string& body_state() const { return body_state_; }
  bool trail_emitting() const { return trail_on_; }
  double walked() const { return walked_; }
  int steps_played() const { return steps_; }
  double fast_turn_left() const { return fast_turn_; }
  bool wind_playing() const;
  glm::vec3 drawing_offset() const;

  // One frame (process() calls it with the frame time).
  void step(double delta);

  static std::string rank_of(int level);
  // The weapon skin's chi colour (six hex digits), else `fallback`.
  std::string _element(std::string_view fallback) const;

 protected:
  void enter_tree() override;

 private:
  void update_channel();
  void process(double delta) override { step(delta); }
  void physics_process(double delta) override;
  void build_model();
  void build_plate();
  void _set_down(bool dead);
  void play_at(std::string_view sound, double volume_db, double rise = 0.0);
  void burst_at(std::string_view colour, double reach, double rise);
  void pillar_at(std::string_view colour, double radius);
  void hop_rune(std::string_view colour);
  std::string step_sound_here() const;

  std::unique_ptr<physics::CollisionWorld> own_world_;
  std::unique_ptr<physics::CharacterBody> body_;
  ui::Label3D* title_ = nullptr;
  ui::Label3D* name_ = nullptr;
  ui::Label3D* status_ = nullptr;
  PlateBar* bar_ = nullptr;
  render::CPUParticles3D* trail_ = nullptr;
  audio::AudioPlayer3D* wind_ = nullptr;
  bool wind_made_ = false;

  double last_hp_ = std::numeric_limits<double>::infinity();
  struct Prediction {
    std::string action;
    int64_t ms = 0;
    double draw = 0.0;
  };
  std::optional<Prediction> predicted_;
  double fast_turn_ = 0.0;
  double speed_ = 0.0;
  std::optional<glm::vec3> last_position_;
  double fall_speed_ = 0.0;
  bool dashing_ = false;
  double walked_ = 0.6 * STRIDE;
  double since_death_ = 0.0;
  bool trail_on_ = false;
  std::string body_state_ = "idle";
  int steps_ = 0;
  TickSmooth smoother_;
};

}  // namespace zerav

// The hero viewer: a framed panel showing one hero's body in 3D on its own small stage. The
// player turns it by dragging, zooms with the wheel, faces it front, side or back, and plays
// sample moves; left alone it spins slowly. Optional arrows ask the owner for the previous or
// next hero.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/input/input.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "shared/looks.hpp"
#include "ui/ui_style.hpp"

#include <array>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

namespace zerav {

class Humanoid;

// The body and the controls are nodes in the tree under this one, and the raw pointers below
// merely refer to them. They are null until build or show_hero has run.
class HeroViewer : public ui::Control {
 public:
  // state is the pose the body holds and action a one-shot played over it, which is repeated until
  // another move is chosen. An empty action plays nothing.
  struct Move {
    std::string_view caption, state, action;
  };
  // The size must match moves_, whose buttons are paired with these entries by index.
  static constexpr std::array<Move, 6> MOVES = {{{"Reposo", "idle", ""},
                                                 {"Correr", "run", ""},
                                                 {"Ataque", "idle", "attack"},
                                                 {"Técnica", "idle", "skill"},
                                                 {"Giro", "idle", "whirl"},
                                                 {"Salto", "idle", "flip"}}};
  struct Facing {
    std::string_view caption;
    double angle;
  };
  // Angles are in radians, added about the vertical axis, with 0 facing the camera; facings_
  // follows the same order.
  static constexpr std::array<Facing, 3> FACINGS = {
      {{"Frente", 0.0}, {"Perfil", std::numbers::pi / 2.0}, {"Espalda", std::numbers::pi}}};
  // Radians per second, so a full turn takes about 18 seconds.
  static constexpr double IDLE_SPIN = 0.35;
  static constexpr double SPIN_PAUSE = 3.0;
  // Radians per unit of horizontal drag: moving 100 units turns the body by 1.2, about 69 degrees.
  static constexpr double DRAG_GAIN = 0.012;
  // Camera distances, so the minimum is the closest view.
  static constexpr double ZOOM_MIN = 2.8, ZOOM_MAX = 6.5, ZOOM_STEP = 0.3;
  static constexpr double START_DISTANCE = 3.8, START_YAW = 0.3;
  static constexpr double REPEAT = 1.6, FACE_SECONDS = 0.45;
  static constexpr int LOOK_SIZE = 2048;
  static constexpr std::string_view HINT = "Arrastrá para girar, rueda para acercar";

  HeroViewer();
  ~HeroViewer() override;

  // Read once, when the viewer enters the interface.
  bool steps = true;
  // Carries -1 for the previous hero and 1 for the next. The viewer does not change the hero
  // itself; the owner answers with show_hero.
  Signal<int> step_requested;

  void show_hero(std::string_view hero, std::string_view skin,
                 std::string_view look = Looks::DEFAULT);
  void play_move(std::string_view state, std::string_view action);
  // Starts a turn of FACE_SECONDS to the given angle by the shorter way round; a press on the view
  // cancels it.
  void face(double angle);
  // Pointer input on the 3D view (what the view forwards).
  void view_input(input::InputEvent& e);
  // One frame of work, public so that it can be driven with a chosen delta.
  void advance(double delta);

  const std::string& hero() const { return hero_; }
  const std::string& skin() const { return skin_; }
  Humanoid* body() const { return body_; }
  double yaw() const { return yaw_; }
  double distance() const { return distance_; }
  const std::string& move_state() const { return move_state_; }
  const std::string& move_action() const { return move_action_; }
  bool facing() const { return face_.has_value(); }
  bool has_arrows() const { return prev_ != nullptr; }
  // Null before the build; i must be below the size of MOVES.
  ui::Button* move_button(size_t i) const { return moves_[i]; }
  ui::Button* facing_button(size_t i) const { return facings_[i]; }
  // Any negative value gives the previous arrow, and 0 counts as next. Both are null when steps
  // was false at build time.
  ui::Button* arrow(int by) const { return by < 0 ? prev_ : next_; }
  render::SubViewport* view() const { return view_; }

 protected:
  void enter_tree() override;
  void draw(ui::Canvas& c) override;

 private:
  // Angles in radians and the seconds elapsed. to may lie outside a single turn, since it is
  // chosen close to from.
  struct FaceTween {
    double from, to, time;
  };
  void process(double delta) override { advance(delta); }
  void build();
  void aim();
  void on_resized() override;

  bool built_ = false;
  std::string hero_, skin_ = "basica";
  Humanoid* body_ = nullptr;
  double yaw_ = START_YAW;
  // Starting at the full pause lets the first body spin at once instead of after 3 seconds.
  double idle_ = SPIN_PAUSE;
  bool dragging_ = false;
  double distance_ = START_DISTANCE;
  std::string move_state_ = "idle", move_action_;
  double repeat_ = 0.0;
  // Holds a value while a facing turn is running, and takes priority over the idle spin.
  std::optional<FaceTween> face_;
  UI::PreviewPace pace_;

  ui::SubViewportContainer* stage_ = nullptr;
  render::SubViewport* view_ = nullptr;
  render::Camera3D* camera_ = nullptr;
  Node3D* stand_ = nullptr;
  ui::Button* prev_ = nullptr;
  ui::Button* next_ = nullptr;
  std::array<ui::Button*, 6> moves_{};
  std::array<ui::Button*, 3> facings_{};
  ui::Label* hint_ = nullptr;
};

}  // namespace zerav

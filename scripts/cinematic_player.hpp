// The cinematic player (scripts/cinematic_player): plays one chapter's scripted scene in the game
// world itself, with a camera of its own along the scene's shots, the hero and beasts walking
// their paths, the chapter title, subtitles with the speaker, letterbox bars, fades from and to
// black and a skip button; name plates and 3D labels are moved to a layer its camera does not
// draw while it plays. One player per play: it frees itself after `finished`.
//
// Sections: timing rules, the player (fields, play and skip, frames), plates.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/input/input.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zerav {

namespace render {
class Camera3D;
class VisualInstance3D;
}  // namespace render
namespace ui {
class CanvasLayer;
class ColorRect;
class Label;
class Button;
}  // namespace ui

class CinematicPlayer : public Node3D {
 public:
  static constexpr double BAR = 0.11;   // each letterbox bar, share of the screen height
  static constexpr double FADE = 0.6;   // fade in, fade out and the title's fade, seconds
  static constexpr int PLATE_BIT = 19;  // the render layer hidden plates are moved to
  static constexpr uint32_t PLATE_LAYER = uint32_t{1} << PLATE_BIT;
  static constexpr double PLATE_SCAN = 0.3;  // seconds between scans for new plates
  static constexpr float FOV = 55.0f;
  static constexpr int OVERLAY_LAYER = 60;
  static constexpr double HERO_WALK_SPEED = 0.6;
  static constexpr std::string_view SKIP_TEXT = "Saltar (Esc)";
  static constexpr std::string_view WHOOSH = "cine_whoosh";

  // The black's opacity at t of a scene `length` long: out of black over the first FADE
  // seconds, into it over the last.
  static double fade_at(double t, double length);
  // The title's opacity at t: full until TITLE_TIME - FADE, gone at TITLE_TIME.
  static double title_at(double t);
  // A scene point lifted onto the ground: its y is read as the height above the terrain.
  static glm::vec3 lifted(const glm::vec3& p);

  CinematicPlayer();
  ~CinematicPlayer() override;

  // Set by the creator before `play`.
  std::string hero = "kaelen";
  std::string look;
  // While playing.
  int chapter = 0;
  double speed = 1.0;
  double clock = 0.0;
  std::vector<std::string> lines_shown;
  int hidden_plates() const { return int(plates_.size()); }
  bool done() const { return done_; }

  // Starts the chapter's scene (the player must be in the tree); false when the chapter has
  // none, and then nothing was changed.
  bool play(int new_chapter);
  // Ends at once as skipped (nothing once done).
  void skip();
  // Escape skips while playing; the event is then handled. True when it was taken.
  bool unhandled_input(input::InputEvent& e);
  // Once, at the end by itself (false) or by a skip (true); the player frees itself after.
  Signal<int, bool> finished;

  // What a test reads of the overlay and the scene.
  render::Camera3D* camera() const { return camera_; }
  double fade_opacity() const;
  double title_opacity() const;
  std::string speaker_text() const;
  std::string line_text() const;
  ui::Button* skip_button() const { return skip_; }
  // The actors' bodies in cast order.
  std::vector<Node3D*> actors() const;

 private:
  void process(double delta) override;
  void build_overlay();
  void build_cast();
  void show(double t);
  void hide_plates();
  void restore_plates();
  void finish(bool skipped);

  Dict data_;
  render::Camera3D* camera_ = nullptr;
  WeakRef<render::Camera3D> before_;
  ui::CanvasLayer* overlay_ = nullptr;
  ui::ColorRect* black_ = nullptr;
  ui::Label* title_ = nullptr;
  ui::Label* speaker_ = nullptr;
  ui::Label* line_ = nullptr;
  ui::Button* skip_ = nullptr;
  struct Actor {
    Node3D* body;
    Dict record;
  };
  std::vector<Actor> cast_;
  std::vector<std::pair<WeakRef<render::VisualInstance3D>, uint32_t>> plates_;
  double scan_left_ = PLATE_SCAN;
  bool playing_ = false;
  bool done_ = false;
};

}  // namespace zerav

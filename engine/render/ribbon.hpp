// Meshes rebuilt from a list of points every frame: weapon trails, beams and energy arcs as
// ribbons that face the camera (or a fixed normal), and animated sprites cut from a sheet.
//
// Sections: Ribbon3D, SpriteSheet and AnimatedSprite3D, current_camera.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zerav::render {

// The camera the view holding `n` draws with (the main world's or a sub-view's), else null.
Camera3D* current_camera(const Node& n);

// A strip through its points in world space (the node is top level). Each point has a width
// and a colour; U runs 0..1 along the strip, V 0..1 across it.
class Ribbon3D : public MeshInstance3D {
 public:
  struct Point {
    glm::vec3 position{0.0f};
    float width = 0.1f;
    glm::vec4 color{1.0f};
  };
  enum class Facing : uint8_t { CAMERA, NORMAL };

  Ribbon3D();
  explicit Ribbon3D(std::string name);

  std::vector<Point> points;
  Facing facing = Facing::CAMERA;
  glm::vec3 normal{0, 1, 0};  // the strip's face for Facing::NORMAL

  // Rebuilds the strip for a viewer at `eye` (process() uses the view's current camera).
  void rebuild(const glm::vec3& eye);
  void process(double delta) override;
};

// Frames of a sprite sheet: a grid of `hframes` x `vframes` cells read left to right, top to
// bottom, or explicit regions in pixels.
struct SpriteSheet {
  std::shared_ptr<Texture> texture;
  int hframes = 1, vframes = 1;
  std::vector<glm::ivec4> regions;  // x, y, width, height; used when not empty
  int frame_count() const;
  // The UV rect (u0, v0, u1, v1) and pixel size of a frame.
  glm::vec4 frame_uv(int frame) const;
  glm::vec2 frame_pixels(int frame) const;
};

// A textured quad showing one frame of a sheet, played at `fps`; billboarded or flat.
class AnimatedSprite3D : public MeshInstance3D {
 public:
  AnimatedSprite3D();
  explicit AnimatedSprite3D(std::string name);

  SpriteSheet sheet;
  float fps = 10.0f;
  bool loop = true;
  float pixel_size = 0.01f;  // metres per texel
  bool billboard = true;
  bool nearest = false;  // nearest filtering keeps pixel art sharp
  bool centered = true;
  glm::vec4 tint{1.0f};  // may exceed 1 to glow
  bool additive = false;
  bool shaded = false;
  bool no_depth_test = false;
  int render_priority = 0;
  Signal<> animation_finished;

  void play(int from_frame = 0);
  void stop() { playing_ = false; }
  bool is_playing() const { return playing_; }
  void set_frame(int frame);
  int frame() const { return frame_; }
  void process(double delta) override;
  // Makes the quad and material for the current frame and settings (done on change).
  void refresh();

 private:
  bool playing_ = false;
  int frame_ = 0;
  double clock_ = 0.0;
  int built_frame_ = -1;
  uint64_t built_key_ = 0;
};

}  // namespace zerav::render

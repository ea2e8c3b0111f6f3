// Effect files: our own versioned JSON description of a particle effect (one or more emitters:
// CPU particles, a ribbon or a sprite-sheet animation), read through a checked loader. A malformed
// or out-of-range file is refused whole with one logged line; nothing in a file can crash the game
// or reach outside the data folder.
#pragma once

#include "engine/render/particles.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::render {

// What a dynamic input drives: the value becomes base x (offset + factor x input).
enum class InputTarget : uint8_t { LENGTH, WIDTH, ALPHA, SCALE, VELOCITY, AMOUNT };

struct InputBinding {
  int input = 0;  // 0..3
  InputTarget target = InputTarget::ALPHA;
  float factor = 1.0f;
  float offset = 0.0f;
};

struct EffectEmitterSpec {
  enum class Kind : uint8_t { PARTICLES, RIBBON, SPRITE };
  std::string name;
  Kind kind = Kind::PARTICLES;
  // 0..3: the emitter waits for that trigger and starts over each time it comes; -1: starts on
  // play after its delay.
  int trigger = -1;
  std::vector<InputBinding> inputs;
  bool additive = true;  // particles and sprites: add light rather than cover
  bool soft = true;      // particles: a soft round dot rather than a flat square
  int amount = 8;
  float lifetime = 1.0f;
  float lifetime_randomness = 0.0f;
  bool one_shot = true;
  float explosiveness = 0.0f;
  float delay = 0.0f;  // seconds after play before this emitter starts
  CPUParticles3D::Shape shape = CPUParticles3D::Shape::POINT;
  float radius = 1.0f;      // sphere and ring
  glm::vec3 axis{0, 1, 0};  // the ring's axis: by default it lies flat on the ground
  glm::vec3 extents{1.0f};
  glm::vec3 direction{0, 1, 0};
  float spread = 45.0f;
  float velocity_min = 0.0f, velocity_max = 0.0f;
  glm::vec3 gravity{0, -9.8f, 0};
  float damping_min = 0.0f, damping_max = 0.0f;
  float scale_min = 1.0f, scale_max = 1.0f;
  glm::vec4 color{1.0f};
  Curve scale_curve;
  ColorRamp color_ramp;
  bool local_coords = false;
  // Ribbon: a strip from the emitter along its +y axis, faded by the colour ramp over its life
  // (looping when not one-shot).
  float length = 1.0f;
  float width = 0.2f;
  float width_end = -1.0f;  // negative: as `width`
  int segments = 8;
  // Sprite: frames of a sheet under data/, played at `fps` (looping when not one-shot).
  std::string texture;
  int hframes = 1, vframes = 1;
  float fps = 12.0f;
  float pixel_size = 0.01f;
  bool billboard = true;
};

struct EffectFile {
  static constexpr int VERSION = 1;
  // Bounds that keep one file from costing a frame: a few emitters of a few hundred particles.
  static constexpr int MAX_EMITTERS = 16;
  static constexpr int MAX_AMOUNT = 1024;
  static constexpr int MAX_POINTS = 32;  // per curve or ramp
  static constexpr float MAX_LIFETIME = 30.0f;
  static constexpr float MAX_DELAY = 30.0f;
  static constexpr float MAX_SPEED = 1000.0f;   // velocities and gravity, m/s
  static constexpr float MAX_EXTENT = 1000.0f;  // radii, extents, scales
  static constexpr size_t MAX_BYTES = 256 * 1024;
  static constexpr int INPUTS = 4;  // dynamic inputs and triggers are numbered 0..3
  static constexpr int MAX_SEGMENTS = 64;
  static constexpr int MAX_FRAMES = 64;  // per side of a sprite sheet

  int version = VERSION;
  std::vector<EffectEmitterSpec> emitters;
};

struct EffectParse {
  std::optional<EffectFile> effect;
  std::string error;  // Spanish, set when `effect` is empty
};

// Checks a parsed file; refuses the whole file on the first problem. Logs nothing.
[[nodiscard]] EffectParse parse_effect(const Value& root);
[[nodiscard]] EffectParse parse_effect_text(std::string_view text);

// True for a relative path inside the data folder ("data/..."), without climbing components.
bool is_effect_path(std::string_view relative);
// Reads an effect file named by a data file; nullopt (with one logged line) when the path
// leaves the data folder or the file is missing, too large or malformed.
std::optional<EffectFile> load_effect(std::string_view relative);
// The same without logging (safe off the main thread); `error` is the whole line to log.
[[nodiscard]] EffectParse read_effect(std::string_view relative);

}  // namespace zerav::render

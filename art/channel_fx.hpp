// The mining channel between a crystal vein and the miner's hands: a tapered glowing beam,
// violet motes streaming from the vein to the hands on an arch, a ground rune at the feet, a
// light, a humming loop and small arcs. Its avatar creates it on the first mining, shows and
// hides it with the mining state and sets both ends every frame (in its own coordinates).
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/core/random.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

namespace audio {
class AudioPlayer3D;
}

class ChannelFx : public Node3D {
 public:
  static constexpr int MOTES = 26;
  static constexpr std::string_view TONE = "9d6bff";
  static constexpr double ARC_EVERY = 0.12;

  ChannelFx();
  glm::vec3 from{0.0f};            // the vein's end
  glm::vec3 to{0.0f, 1.1f, 0.4f};  // the hands' end
  double clock() const { return clock_; }
  render::MeshInstance3D* beam() const { return beam_; }
  render::MeshInstance3D* mote(int i) const { return motes_[static_cast<size_t>(i)]; }
  audio::AudioPlayer3D* hum() const { return hum_; }
  // Where mote i stands at a clock and its scale (the stream from `from` to `to`).
  struct Mote {
    glm::vec3 at;
    float scale;
  };
  static Mote mote_at(const glm::vec3& from, const glm::vec3& to, double clock, int i);
  // The unit side of the channel: (to − from) × up, or +x when that has no length.
  static glm::vec3 side_of(const glm::vec3& from, const glm::vec3& to);

 protected:
  void ready() override;

 private:
  void process(double delta) override;
  void place();
  void shown_changed();

  std::array<render::MeshInstance3D*, MOTES> motes_{};
  render::MeshInstance3D* beam_ = nullptr;
  audio::AudioPlayer3D* hum_ = nullptr;
  double clock_ = 0.0;
  double arc_left_ = 0.0;
  bool was_visible_ = true;
  Pcg32 rng_{11};
};

}  // namespace zerav

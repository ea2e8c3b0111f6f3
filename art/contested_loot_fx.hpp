// The contested chest as it shows: a chest under a light beam, a ring marking the contest zone,
// rising motes, a countdown label and ticking sounds that hurry as time runs out. The server
// decides the contest; the chest only shows it, opens when claimed and sinks away when it
// fizzles (by itself shortly after its countdown ends, when no word comes).
#pragma once

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

namespace ui {
class Label3D;
}

class ContestedLoot : public Node3D {
 public:
  static constexpr double URGENT = 10.0;
  static constexpr std::string_view CALM = "ffcf6a";
  static constexpr std::string_view HOT = "ff5a30";
  static constexpr double CLAIM_TAIL = 4.0;
  static constexpr double CLAIM_WAIT = 1.2;
  static constexpr std::string_view GENERIC_TITLE = "Botín en Disputa";

  ContestedLoot();
  // Set before the chest is added.
  double seconds = 30.0;
  std::string kind;

  void claim();
  void fizzle();
  bool claimed() const { return claimed_; }
  double time_left() const { return left_; }
  const std::string& title() const { return title_; }
  glm::vec4 calm() const { return calm_; }
  // What the build made, for tests.
  ui::Label3D* label() const { return label_; }
  render::OmniLight3D* light() const { return light_; }
  render::CPUParticles3D* motes() const { return motes_; }
  Node3D* lid() const { return lid_; }
  const std::shared_ptr<render::StandardMaterial>& beam() const { return beam_; }
  const std::shared_ptr<render::StandardMaterial>& ring() const { return ring_; }
  const std::shared_ptr<render::StandardMaterial>& zone() const { return zone_; }
  render::MeshInstance3D* ring_view() const { return ring_view_; }
  // The pulse rate per second and the colour at a time left.
  static double pulse_rate(double left);
  glm::vec4 color_at(double left) const;

 protected:
  void ready() override;

 private:
  void process(double delta) override;
  void sound(std::string_view id, double db, std::string_view bus = "SFX");

  glm::vec4 calm_;
  std::string title_ = std::string(GENERIC_TITLE);
  double left_ = 30.0;
  double clock_ = 0.0;
  double tick_left_ = 1.0;
  bool claimed_ = false;
  bool built_ = false;
  Node3D* lid_ = nullptr;
  std::shared_ptr<render::StandardMaterial> beam_, ring_, zone_;
  render::MeshInstance3D* ring_view_ = nullptr;
  render::OmniLight3D* light_ = nullptr;
  ui::Label3D* label_ = nullptr;
  render::CPUParticles3D* motes_ = nullptr;
};

}  // namespace zerav

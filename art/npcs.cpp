/*
 * Places a body and three labels on the ground for each entry of the character table, once, when
 * the node enters the tree. Lookup by id then goes through maps of plain pointers, and marking a
 * giver only toggles and recolours labels that already exist. Each frame counts down to a check of
 * the saved graphics profile, which sets shadows and draw range on the bodies.
 */
#include "art/npcs.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/label_3d.hpp"
#include "shared/npc_db.hpp"
#include "shared/terrain.hpp"

namespace zerav {

TownFolk::TownFolk() : Node3D("Aldeanos") {
  set_behaviour(true);
}

void TownFolk::enter_tree() {
  add_to_group(Graphics::PROFILE_GROUP);
  build();
}

void TownFolk::build() {
  // Entering the tree again must not add a second set of bodies and labels.
  if (built_) return;
  built_ = true;
  for (const NpcDb::Npc& npc : NpcDb::TABLE) {
    const glm::vec3 feet = Terrain::on_ground(npc.pos.x, npc.pos.z);
    auto body = std::make_unique<Humanoid>(std::string(npc.id));
    body->hero = std::string(npc.look);
    body->skin = std::string(npc.skin);
    body->set_position(feet);
    // Turns the body's +z towards the world origin: at x = 10, z = 0 the yaw is -90 degrees, which
    // points +z along -x.
    body->set_rotation({0.0f, std::atan2(-feet.x, -feet.z), 0.0f});
    // The tree owns the body; the map keeps only its address, valid while the child remains.
    bodies_.emplace(std::string(npc.id), &add_child(std::move(body)));
    auto label = [&](std::string name, std::string text, float height, float size,
                     std::string_view colour) -> ui::Label3D& {
      auto& l = make_child<ui::Label3D>(std::move(name), std::move(text));
      l.set_position(feet + glm::vec3(0.0f, height, 0.0f));
      l.font_size = size;
      l.outline_size = 10.0f;
      l.modulate = Kit::color(colour);
      l.cast_shadow = false;
      l.shared_atlas = true;
      return l;
    };
    label("Nombre", std::string(npc.name), 2.45f, 34.0f, "9fe8c8");
    label("Titulo", std::string(npc.title), 2.17f, 24.0f, "d9d2c4");
    auto& bang = label("Aviso", "!", 2.95f, 96.0f, MARK);
    bang.set_visible(false);
    marks_.emplace(std::string(npc.id), &bang);
  }
}

void TownFolk::mark(std::string_view giver, bool locked) {
  for (auto& [id, label] : marks_) {
    // An empty giver matches no one, so it hides all the marks; otherwise at most one stays
    // visible.
    const bool shown = !giver.empty() && id == giver;
    label->set_visible(shown);
    if (shown) label->modulate = Kit::color(locked ? MARK_LOCKED : MARK);
  }
}

ui::Label3D* TownFolk::mark_of(std::string_view id) const {
  const auto it = marks_.find(id);
  return it == marks_.end() ? nullptr : it->second;
}

Humanoid* TownFolk::body_of(std::string_view id) const {
  const auto it = bodies_.find(id);
  return it == bodies_.end() ? nullptr : it->second;
}

void TownFolk::process(double delta) {
  poll_left_ -= delta;
  if (poll_left_ > 0.0) return;
  poll_left_ = PROFILE_POLL;
  const std::string saved = Graphics::saved();
  // Compared with the last polled value, not the applied profile, so a profile set directly
  // through set_profile holds until the saved one changes.
  if (saved == polled_) return;
  polled_ = saved;
  set_profile(saved);
}

void TownFolk::set_profile(std::string_view profile) {
  if (profile == profile_) return;
  profile_ = std::string(profile);
  const bool high = Graphics::valley_high(profile);
  for_each_descendant([&](Node& n) {
    auto* drawn = dynamic_cast<render::VisualInstance3D*>(&n);
    // Labels are passed over, so they keep the shadowless setting from build and stay readable
    // beyond the low profile's range.
    if (!drawn || dynamic_cast<ui::Label3D*>(drawn)) return;
    drawn->cast_shadow = high;
    drawn->visibility_range_end = high ? 0.0f : static_cast<float>(LOW_RANGE);
  });
}

}  // namespace zerav

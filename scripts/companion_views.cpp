/*
 * Keeps one creature body for each player whose spirit is in the catalogue and whose avatar
 * exists. sync matches the map to a snapshot by creating, replacing and dropping bodies, and step
 * moves them frame by frame, towards a place beside the owner or towards a struck point while a
 * dash lasts. strike records that dash and starts the lunge. Bodies and owners are held weakly, so
 * step drops an entry when either has gone.
 */
#include "scripts/companion_views.hpp"

#include "art/beast.hpp"
#include "art/figure_mesh.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"
#include "scripts/avatar.hpp"
#include "scripts/player_rows.hpp"
#include "shared/spirits.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace zerav {

namespace {

void tint_views(Node& node, const glm::vec3& tint) {
  if (auto* view = dynamic_cast<render::MeshInstance3D*>(&node)) {
    if (auto* figure = dynamic_cast<FigureMesh*>(view)) {
      figure->set_instance_shader_parameter("albedo_tint", tint);
    } else if (view->mesh) {
      for (size_t i = 0; i < view->mesh->surfaces.size(); ++i) {
        const auto own =
            std::dynamic_pointer_cast<render::StandardMaterial>(view->active_material(i));
        if (!own) continue;
        // The material may be shared with other meshes, so the tint goes on a copy that overrides
        // this instance's surface alone.
        auto copy = own->duplicate();
        copy->albedo_color *= glm::vec4(tint, 1.0f);
        view->set_surface_override_material(i, copy);
      }
    }
  }
  for (Node& c : node.children()) tint_views(c, tint);
}

// Gives the signed turn in -pi to pi. From 3.0 to -3.0 the plain difference is -6.0; adding a full
// turn makes it about 0.28, a small step forward instead of nearly a whole turn back.
double shortest(double from, double to) {
  constexpr double TAU = 2.0 * std::numbers::pi;
  double d = std::fmod(to - from, TAU);
  if (d > std::numbers::pi) d -= TAU;
  if (d < -std::numbers::pi) d += TAU;
  return d;
}

}  // namespace

CompanionViews::CompanionViews() : Node3D("Acompanantes") {}

void CompanionViews::tint(Beast& body, const glm::vec3& tint) {
  // A body not built yet bakes the tint into its parts (and shares its mesh with its twins).
  if (!body.body_built()) {
    body.tint = tint;
    return;
  }
  tint_views(body, tint);
}

Beast* CompanionViews::body_of(int64_t owner) const {
  const auto it = pets_.find(owner);
  return it == pets_.end() ? nullptr : it->second.body.get();
}

void CompanionViews::sync(std::span<const PlayerRow> players,
                          const std::map<int64_t, AvatarView*>& avatars) {
  std::set<int64_t> seen;
  for (const PlayerRow& p : players) {
    const std::string id = p.text("pet");
    const auto view = avatars.find(p.id());
    // The spirit that follows its player (the profile names the team leader).
    const Spirits::Entry* entry = id.empty() ? nullptr : Spirits::find(id);
    // Players skipped here are not marked as seen, so the sweep below removes a body they had
    // before.
    if (!entry || view == avatars.end() || !view->second) continue;
    seen.insert(p.id());
    // A changed spirit needs a new body; dropping the old one first lets the block below build it
    // in the same pass.
    if (auto it = pets_.find(p.id()); it != pets_.end() && it->second.id != id) drop(p.id());
    if (!pets_.count(p.id())) {
      auto body = std::make_unique<Beast>();
      body->kind = "wolf";
      body->look = std::string(entry->look);
      body->set_scale(glm::vec3(float(entry->scale)));
      if (entry->tint) tint(*body, glm::vec3(entry->tint->r, entry->tint->g, entry->tint->b));
      Beast& b = add_child(std::move(body));
      // Placed along the world axes here; step then eases it to the same offset turned with the
      // owner.
      b.set_position(view->second->position() + glm::vec3(OFFSET.x, 0.0f, OFFSET.y));
      pets_[p.id()] = Pet{id, WeakRef<Beast>(b), {}, 0.0, glm::vec3(0.0f)};
    }
    // Renewed with each snapshot, because the owner's view may be a new one while the companion
    // stays.
    pets_[p.id()].owner = WeakRef<AvatarView>(*view->second);
  }
  for (auto it = pets_.begin(); it != pets_.end();) {
    const int64_t owner = it->first;
    // drop erases the entry, which would invalidate an iterator still standing on it, so the
    // iterator moves on first.
    ++it;
    if (!seen.count(owner)) drop(owner);
  }
}

void CompanionViews::drop(int64_t owner) {
  const auto it = pets_.find(owner);
  if (it == pets_.end()) return;
  if (Beast* b = it->second.body.get()) b->queue_free();
  pets_.erase(it);
}

void CompanionViews::strike(int64_t owner, const glm::vec3& at) {
  const auto it = pets_.find(owner);
  if (it == pets_.end()) return;
  // A strike during a dash restarts the time and replaces the target.
  it->second.dash_left = DASH_TIME;
  it->second.dash_to = at;
  if (Beast* b = it->second.body.get()) b->lunge(DASH_WINDUP);
}

void CompanionViews::step(double delta) {
  for (auto it = pets_.begin(); it != pets_.end();) {
    Pet& pet = it->second;
    AvatarView* owner = pet.owner.get();
    Beast* body = pet.body.get();
    if (!owner || !body) {
      const int64_t id = it->first;
      ++it;
      drop(id);
      continue;
    }
    ++it;
    const glm::vec3 home = owner->position();
    glm::vec3 goal =
        home + glm::vec3(glm::mat3(owner->transform()) * glm::vec3(OFFSET.x, 0.0f, OFFSET.y));
    const bool dashing = pet.dash_left > 0.0;
    if (dashing) {
      pet.dash_left -= delta;
      // Stops a quarter of the way back towards the owner: with the owner at x = 0 and the target
      // at 8, the goal is 6.
      goal = pet.dash_to + (home - pet.dash_to) * 0.25f;
    }
    const glm::vec3 at = body->position();
    glm::vec3 gap = goal - at;
    gap.y = 0.0f;
    body->moving = glm::length(gap) > 0.4f;
    // At 0.016 s this covers 0.08 of the gap. The cap at 1 makes a long frame land on the goal
    // instead of overshooting it.
    const float k = float(std::min(1.0, FOLLOW * delta));
    // The height eases to the owner's, even in a dash at a higher or lower point.
    const glm::vec3 target(goal.x, home.y, goal.z);
    const glm::vec3 moved = at + (target - at) * k;
    body->set_position(moved);
    const glm::vec3 look = dashing && pet.dash_left > 0.0 ? pet.dash_to : moved + gap;
    const glm::vec2 flat(look.x - moved.x, look.z - moved.z);
    // Closer than this the direction is too short to trust, so the heading is kept.
    if (glm::length(flat) > 0.05f) {
      glm::vec3 r = body->rotation();
      const double yaw = std::atan2(double(flat.x), double(flat.y));
      r.y += float(shortest(r.y, yaw) * std::min(1.0, 8.0 * delta));
      body->set_rotation(r);
    }
  }
}

}  // namespace zerav

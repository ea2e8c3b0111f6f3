/*
 * Maps leftover input events to game actions. Keys go through the bindings to HUD screens, camera
 * toggles, player actions or previews; the wheel and mouse drags move the camera rig; a left press
 * and release that count as a click cast a ray into the world's collision. What the ray finds
 * becomes a target player, an NPC visit or a walk. Button and motion events share one pointer
 * state, so press, move and release must be fed in order.
 */
#include "scripts/world_input.hpp"

#include "art/skill_fx.hpp"
#include "engine/core/log.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/physics/collision_world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/event_stage.hpp"
#include "scripts/local_player.hpp"
#include "scripts/traveler.hpp"
#include "scripts/world_views.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/npc_db.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"
#include "ui/forge_fx.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>

namespace zerav {

using InputBindings::Command;

void WorldInput::unhandled(input::InputEvent& e) {
  using input::EventType;
  switch (e.type) {
    case EventType::KEY:
      key(e);
      return;
    case EventType::MOUSE_WHEEL:
      if (e.wheel.y == 0.0f) return;
      // Only the wheel's sign counts: a step of 3 zooms as far as a step of 1, and scrolling up
      // passes a negative amount.
      nodes_.rig->zoom(e.wheel.y > 0.0f ? -InputBindings::WHEEL_ZOOM : InputBindings::WHEEL_ZOOM);
      e.handled = true;
      return;
    case EventType::MOUSE_BUTTON:
      if (e.button == input::MOUSE_RIGHT) {
        pointer.right_held = e.pressed;
      } else if (e.button == input::MOUSE_LEFT && e.pressed) {
        pointer = InputBindings::press_left(pointer, e.position);
      } else if (e.button == input::MOUSE_LEFT) {
        // The release decides whether the press was a click, and the new pointer state is stored
        // before click() acts on it.
        const auto r = InputBindings::release_left(pointer);
        pointer = r.state;
        if (r.click) click(e.position);
      }
      return;
    case EventType::MOUSE_MOTION: {
      const auto m = InputBindings::move(pointer, e.position, input::Input::is_touchscreen(),
                                         nodes_.rig->mouse_look);
      pointer = m.state;
      if (m.orbit) nodes_.rig->orbit(e.relative);
      return;
    }
    default:
      return;  // touches arrive again as the mouse events made from them
  }
}

// Key releases, auto-repeat and typing in the HUD are dropped first. Commands that return instead
// of breaking did nothing, so their event stays unhandled.
void WorldInput::key(input::InputEvent& e) {
  if (!e.pressed || e.repeat) return;
  if (nodes_.hud->is_typing()) return;
  const InputBindings::KeyBinding b = InputBindings::bind_key(e.scancode, session_.joined());
  switch (b.command) {
    case Command::NONE:
      return;
    case Command::OPEN_SCREEN:
      if (nodes_.rig->mouse_look) nodes_.rig->toggle_mouse_look();
      nodes_.hud->open_screen(b.name);
      break;
    case Command::ESCAPE:
      // One press of Escape undoes one thing: open screens close first, and only when there were
      // none does it go on to release mouse look.
      if (nodes_.hud->close_screens()) break;
      [[fallthrough]];
    case Command::RELEASE_MOUSE_LOOK:
      if (!nodes_.rig->mouse_look) return;
      nodes_.rig->toggle_mouse_look();
      break;
    case Command::OPEN_CHAT:
      nodes_.hud->open_chat();
      break;
    case Command::TOGGLE_MOUSE_LOOK:
      nodes_.rig->toggle_mouse_look();
      break;
    case Command::PREVIEW_EFFECTS:
      preview_effects();
      break;
    case Command::PREVIEW_FORGE:
      preview_forge();
      break;
    case Command::PREVIEW_LOOT:
      preview_loot();
      break;
    case Command::TOGGLE_GRAPHICS:
      if (toggle_quality) toggle_quality();
      break;
    case Command::ACTION:
      player_.do_action(std::string(b.name));
      break;
  }
  e.handled = true;
}

glm::vec2 WorldInput::view_size() const {
  // Ray projection needs a size, so when no Gui is found for the HUD's tree, 1280 by 720 stands
  // in.
  if (const ui::Gui* gui = ui::Gui::of(nodes_.hud->tree())) return glm::vec2(gui->pixel_size());
  return {1280.0f, 720.0f};
}

// Where the camera looks (its -z axis).
glm::vec3 WorldInput::camera_forward() const {
  return -glm::vec3(nodes_.rig->camera().global_transform()[2]);
}

// The running walk stops before the ray is cast, so a click on the sky or on a player also cancels
// it.
void WorldInput::click(glm::vec2 screen) {
  nodes_.traveler->stop();
  const render::Camera3D& cam = nodes_.rig->camera();
  const glm::vec2 size = view_size();
  const glm::dvec3 from(cam.project_ray_origin(screen, size));
  const glm::dvec3 dir(cam.project_ray_normal(screen, size));
  const auto hit = nodes_.world->collision().ray(from, from + dir * InputBindings::CLICK_RAY_LENGTH,
                                                 InputBindings::CLICK_LAYER);
  if (!hit) return;  // the sky
  const InputBindings::Click c =
      InputBindings::choose_click(glm::vec3(hit->position), views_.players(), session_.my_id());
  // Written for every kind of hit, so the result replaces the earlier player target even when the
  // click leads to a walk or a visit.
  views_.player_target = c.player;
  switch (c.kind) {
    case InputBindings::ClickKind::PLAYER:
      return;
    case InputBindings::ClickKind::NPC:
      if (visit) visit(c.npc);
      return;
    case InputBindings::ClickKind::GROUND:
      // Cleared before the new walk, so an arrival still pending from an earlier one is not
      // carried over to this point.
      player_.pending_arrival.clear();
      nodes_.traveler->walk(c.point);
      return;
  }
}

// The dialogue closes whatever the action is; a name that matches no branch does nothing more.
void WorldInput::shortcut(const std::string& action) {
  nodes_.hud->dialog->close();
  if (action == "forge" || action == "board") {
    nodes_.hud->open_screen(action);
  } else if (action == "meridian" || action == "skills") {
    if (visit) visit("lin_yue");
  } else if (action == "pillars") {
    if (visit) visit("anciano_corvo");
  } else if (action == "hunt") {
    if (hunt) hunt();
  }
}

void WorldInput::preview_loot(double seconds) {
  if (!session_.joined() || !player_.me || !views_.event_stage) return;
  // Advanced after the guards, so a refused call does not skip a chest kind in the cycle.
  preview_chest = InputBindings::next_in_cycle(preview_chest, InputBindings::LOOT_CYCLE.size());
  const std::string_view kind = InputBindings::LOOT_CYCLE[size_t(preview_chest)];
  const glm::vec3 at = InputBindings::ahead(player_.me->global_position(), camera_forward(),
                                            InputBindings::LOOT_AHEAD);
  MainEventStage& stage = *views_.event_stage;
  stage.show_chest(Terrain::on_ground(at.x, at.z), seconds, kind);
  stage.notice(fmt::format("Prueba: {}", BossChests::title_of_kind(kind)));
  // That chest, if still there when its time is up, opens as if won.
  const WeakRef<ContestedLoot> shown(stage.chest());
  stage.later(seconds, [shown] {
    if (ContestedLoot* chest = shown.get()) chest->claim();
  });
}

void WorldInput::preview_forge() {
  if (!session_.joined()) return;
  preview_forge_case =
      InputBindings::next_in_cycle(preview_forge_case, InputBindings::FORGE_CYCLE.size());
  const auto& c = InputBindings::FORGE_CYCLE[size_t(preview_forge_case)];
  nodes_.hud->forge_fx->play(InputBindings::forge_preview(c, player_.my_hero));
}

void WorldInput::preview_effects() {
  if (!session_.joined() || !player_.me || !views_.event_stage || !nodes_.world) return;
  preview_hero = InputBindings::next_in_cycle(preview_hero, SkillFx::PROFILES.size());
  const std::string hero(SkillFx::PROFILES[size_t(preview_hero)].hero);
  // Both points are taken once, so all steps use the place and view the player had at the key
  // press, even if they move meanwhile.
  const glm::vec3 from = player_.me->global_position();
  const glm::vec3 ahead = InputBindings::ahead(from, camera_forward(), InputBindings::EFFECT_AHEAD);
  const glm::vec3 at = Terrain::on_ground(ahead.x, ahead.z);
  MainEventStage& stage = *views_.event_stage;
  const WeakRef<Node3D> world(static_cast<Node3D*>(nodes_.world));
  // The hero's technique, whirl, bolt and ultimate one after another, each with its notice.
  for (const InputBindings::EffectStep& step : InputBindings::EFFECT_STEPS) {
    // The step is copied and the world is held weakly, so a step that comes due after the world
    // has gone plays nothing and shows no notice.
    stage.later(step.at, [&stage, world, hero, step, at, from] {
      Node3D* w = world.get();
      if (!w) return;
      SkillFx::play(*w, hero, step.kind, at, step.radius, 1.0, from);
      stage.notice(InputBindings::effect_notice(hero, step));
    });
  }
}

std::unique_ptr<Node3D> WorldInput::build_marker() {
  auto mat = std::make_shared<render::StandardMaterial>();
  mat->state.unshaded = true;
  // Near white, about 0.93, 0.91 and 0.94; being unshaded, the ring keeps this colour in any
  // light.
  mat->albedo_color = {0xec / 255.0f, 0xe8 / 255.0f, 0xf0 / 255.0f, 1.0f};
  auto ring = std::make_unique<render::MeshInstance3D>(
      "Destino", render::mesh_of(render::torus_surface(0.3f, 0.4f, 32, 8)), mat);
  ring->cast_shadow = false;
  ring->set_visible(false);
  return ring;
}

}  // namespace zerav

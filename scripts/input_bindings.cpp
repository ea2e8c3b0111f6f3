/*
 * Turns raw input into decisions without keeping any state. The pointer functions take a Pointer
 * by value and hand back the changed copy, which the caller must store and pass to the next call:
 * press, then moves, then release. Key lookups return views of names in the constant tables, so
 * those names stay valid.
 */
#include "scripts/input_bindings.hpp"

#include "scripts/target_pick.hpp"
#include "shared/npc_db.hpp"
#include "shared/rules.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zerav::InputBindings {

Held held_keys(const std::function<bool(SDL_Scancode)>& is_down) {
  Held h;
  for (const MoveKey& k : MOVE_KEYS) {
    // Axes add up, so opposite keys cancel and W with D gives (1, -1), which is longer than 1.
    if (is_down(k.key)) h.move += k.axis;
  }
  h.jump = is_down(JUMP_HELD_KEY);
  return h;
}

KeyBinding bind_key(SDL_Scancode key, bool joined) {
  // Before joining, a screen key falls through to the tables below, matches nothing there and ends
  // as NONE.
  if (joined) {
    for (const Bound& b : SCREEN_KEYS) {
      if (b.key == key) return {Command::OPEN_SCREEN, b.name};
    }
  }
  switch (key) {
    case SDL_SCANCODE_ESCAPE:
      return {joined ? Command::ESCAPE : Command::RELEASE_MOUSE_LOOK, {}};
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return {joined ? Command::OPEN_CHAT : Command::NONE, {}};
    case SDL_SCANCODE_TAB:
      return {Command::TOGGLE_MOUSE_LOOK, {}};
    case SDL_SCANCODE_F9:
      return {joined ? Command::PREVIEW_EFFECTS : Command::NONE, {}};
    case SDL_SCANCODE_F8:
      return {joined ? Command::PREVIEW_FORGE : Command::NONE, {}};
    case SDL_SCANCODE_F7:
      return {joined ? Command::PREVIEW_LOOT : Command::NONE, {}};
    case SDL_SCANCODE_F10:
      return {Command::TOGGLE_GRAPHICS, {}};
    default:
      break;
  }
  for (const Bound& b : ACTION_KEYS) {
    if (b.key == key) return {Command::ACTION, b.name};
  }
  return {};
}

Pointer press_left(Pointer p, glm::vec2 at) {
  p.press = at;
  p.dragged = false;
  p.left_held = true;
  return p;
}

Release release_left(Pointer p) {
  Release r;
  // Must be worked out before the press and drag flag are reset below.
  r.click = p.has_press() && !p.dragged;
  p.press = Pointer{}.press;
  p.dragged = false;
  p.left_held = false;
  r.state = p;
  return r;
}

Motion move(Pointer p, glm::vec2 at, bool touchscreen, bool mouse_look) {
  // The drag flag latches: moving back within the slop does not make the press a click again.
  // Without a touch screen it is never set here, so a mouse press still clicks after moving.
  if (touchscreen && p.left_held && p.has_press() && !p.dragged &&
      glm::distance(at, p.press) > CLICK_SLOP) {
    p.dragged = true;
  }
  return {p, p.dragged || mouse_look || p.right_held};
}

Click choose_click(const glm::vec3& hit, const List& players, int64_t my_id) {
  return choose_click(hit, PlayerRows::over(players), my_id);
}

Click choose_click(const glm::vec3& hit, std::span<const PlayerRow> players, int64_t my_id) {
  Click c;
  // Height is dropped, so a hit on a wall or roof picks by its ground position.
  c.point = {hit.x, 0.0f, hit.z};
  c.player = TargetPick::player_at(c.point, players, my_id, PLAYER_PICK_RADIUS);
  if (c.player >= 0) {
    c.kind = ClickKind::PLAYER;
    return c;
  }
  for (const NpcDb::Npc& npc : NpcDb::TABLE) {
    // Takes the first match in table order, not the nearest, so the order decides where two
    // circles overlap.
    if (Rules::flat_distance(npc.pos, c.point) < NPC_CLICK_RADIUS) {
      c.kind = ClickKind::NPC;
      c.npc = npc.id;
      return c;
    }
  }
  return c;
}

glm::vec3 visit_point(const glm::vec3& npc) {
  const glm::vec2 flat(npc.x, npc.z);
  const float len = glm::length(flat);
  // An NPC at the origin has no direction to step along, and dividing by the length would give
  // NaN.
  if (len < 1e-6f) return npc;
  const glm::vec2 dir = flat / len;
  // An NPC at x 3, z 4 is 5 m out, direction (0.6, 0.8), so the visit goes to x 2.04, z 2.72.
  return {npc.x - dir.x * float(VISIT_SHORT), npc.y, npc.z - dir.y * float(VISIT_SHORT)};
}

int next_in_cycle(int index, size_t count) {
  if (count == 0) return -1;
  // With 6 entries, -1 gives 0 and 5 wraps to 0; anything below -1 counts as -1.
  return int((size_t(std::max(index, -1) + 1)) % count);
}

Dict forge_preview(const ForgeCase& c, std::string_view hero) {
  Dict item;
  item.set("slot", std::string("weapon"));
  item.set("rarity", int64_t(2));
  item.set("plus", int64_t(c.plus));
  item.set("grade", int64_t(2));
  item.set("broken", c.result == "fractura");
  Dict out;
  out.set("result", std::string(c.result));
  out.set("level", int64_t(c.level));
  out.set("plus", int64_t(c.plus));
  out.set("trans", int64_t(1));
  out.set("item", std::move(item));
  out.set("hero", std::string(hero));
  return out;
}

std::string effect_notice(std::string_view hero, const EffectStep& step) {
  std::string name(hero);
  // The cast matters because toupper is undefined for negative char values, which bytes of
  // accented letters can be.
  if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
  return fmt::format("{}: {}", name, step.label);
}

glm::vec3 ahead(const glm::vec3& from, const glm::vec3& camera_forward, double metres) {
  glm::vec2 flat(camera_forward.x, camera_forward.z);
  const float len = glm::length(flat);
  // The length test avoids dividing by zero for a vertical view.
  flat = len < 1e-6f ? glm::vec2(0.0f, -1.0f) : flat / len;
  return {from.x + flat.x * float(metres), from.y, from.z + flat.y * float(metres)};
}

}  // namespace zerav::InputBindings

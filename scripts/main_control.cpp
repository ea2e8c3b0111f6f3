// The main scene controller's local control: every fixed tick it reads the keys (or the bot's
// drive), sends the input, predicts the local body with the shared movement step, keeps it out
// of boss bodies and pulls it back toward the server's position; domain arrival and zone
// notices; the local side of jumps, flight, dashes and predicted strikes.
#include "art/valley.hpp"
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/traveler.hpp"
#include "scripts/world_services.hpp"

#include "audio/sfx.hpp"
#include "engine/input/input.hpp"
#include "shared/boss_body.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/movement.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/zone_manager.hpp"
#include "ui/hud.hpp"

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace zerav {

namespace {

constexpr double BOSS_NEAR = 12.0;  // metres (flat): bosses nearer than this push the body out

float axis(const input::Input& keys, SDL_Scancode minus, SDL_Scancode plus) {
  return (keys.is_key_pressed(plus) ? 1.0f : 0.0f) - (keys.is_key_pressed(minus) ? 1.0f : 0.0f);
}

}  // namespace

void Main::_control_tick(double delta) {
  if (!_joined || !me || my_data.get_bool("dead")) return;
  glm::vec2 move = bot_move;
  bool held = bot_held;
  // While a text field has the focus the keys type; the bot's hooks (zero by default) move.
  if (!bot && !hud->is_typing()) {
    held = _touch_jump || (keys && keys->is_key_pressed(SDL_SCANCODE_SPACE));
    glm::vec2 k(0.0f);
    if (keys) {
      k = {axis(*keys, SDL_SCANCODE_A, SDL_SCANCODE_D),
           axis(*keys, SDL_SCANCODE_W, SDL_SCANCODE_S)};
    }
    k += hud->stick_vector();
    if (glm::length(k) > 1.0f) k = glm::normalize(k);
    // Turned by the camera's yaw: forward is away from the camera.
    const float c = std::cos(rig->yaw), s = std::sin(rig->yaw);
    move = {k.x * c + k.y * s, -k.x * s + k.y * c};
    if (move != glm::vec2(0.0f)) {
      traveler->stop();
      if (auto_pilot->enabled) {
        auto_pilot->enabled = false;
        hud->set_auto(false, false);
      }
    }
  }
  link_->c_input(move, held);
  physics::CharacterBody& body = me->body();
  me->state.speed_mult = last_self.get_float("speed_mult", 1.0);
  me->state.held = last_self.get_bool("held");
  Movement::step(body, me->state, glm::dvec2(move), delta, held);
  // Out of every body that counts as a boss, lair bosses included.
  std::vector<BossBody::Near> near;
  for (const auto& [id, view] : monsters) {
    if (!view->is_visible() || !view->is_boss() || !_beast_alive(id)) continue;
    const glm::vec3 at = view->position();
    const glm::vec2 flat(at.x - float(body.position.x), at.z - float(body.position.z));
    if (double(glm::length(flat)) < BOSS_NEAR) near.push_back({view->boss_id(), at});
  }
  if (!near.empty()) body.position = glm::dvec3(BossBody::keep_out(glm::vec3(body.position), near));
  me->follow_body();
  weather->follow(me->position());
  _ambience->follow(me->position(), delta);
  _reconcile(move, delta);
  if (!me->state.target) marker->set_visible(false);
}

void Main::_reconcile(glm::vec2 move, double delta) {
  physics::CharacterBody& body = me->body();
  const auto fix = LocalControl::reconcile(body.position, glm::dvec3(me->server_position),
                                           move != glm::vec2(0.0f), me->state.target.has_value(),
                                           body.is_on_floor(), delta);
  switch (fix.fix) {
    case LocalControl::Fix::ARRIVE:
      _arrive(fix.domain);
      break;
    case LocalControl::Fix::SNAP:
    case LocalControl::Fix::EASE:
      body.position = fix.position;
      me->follow_body();
      break;
    case LocalControl::Fix::NONE:
      break;
  }
}

void Main::_arrive(int domain) {
  if (!me) return;
  me->place(glm::dvec3(me->server_position));
  me->state.target.reset();
  traveler->stop();
  auto_pilot->reset();
  marker->set_visible(false);
  rig->jump_to(me->server_position + glm::vec3(0.0f, CameraRig::FOLLOW_RISE, 0.0f));
  valley->set_domain(domain);
}

bool Main::_may_strike(const std::string& action) const {
  const int level = int(my_data.get_int("level", 1));
  if (!Combat::unlocked(action, level) || my_data.get_bool("dead")) return false;
  const double cost = PowerCalc::chi_cost(action, my_hero, level) *
                      Progression::chi_factor(story.sub("progress"), action);
  return my_data.get_float("chi") >= cost;
}

void Main::_zone_changes(const Dict& entry) {
  const glm::vec3 pos = entry.get_vec3("pos");
  const int zone = int(Rules::zone_at(pos));
  if (zone == int(Rules::Zone::CONTESTED) && _my_zone != int(Rules::Zone::CONTESTED)) {
    Sfx::ui(this, "pvp_alarm", -6.0);
    hud->alert(ZoneManager::contested_warning(int(entry.get_int("posture"))));
  }
  _my_zone = zone;
  const Dict& record = ZoneManager::at(pos);
  const std::string id = record.get_text("id");
  if (id.empty() || id == _my_zone_id) return;
  const bool first = _my_zone_id.empty();
  _my_zone_id = id;
  if (!first) {
    hud->notify(ZoneManager::entry_text(record, entry.sub("world").get_int("left")));
  }
}

}  // namespace zerav

/*
 * Moves the local player at once and corrects it afterwards: tick() sends the input, steps the
 * body, pushes it out of bosses and only then reconciles, which may end in arrive(). Attacks pass
 * through do_action(), where attack_ready() lets them be sent or leaves them to the buffer, and
 * flush_queue() feeds a buffered one back into do_action(). Own entries and story records drive
 * the zone notices, the quest line and the dialogue. adopt() sets the avatar pointer and lose()
 * clears it; tick() and do_action() do nothing while it is null.
 */
#include "scripts/local_player.hpp"

#include "art/npcs.hpp"
#include "art/valley.hpp"
#include "art/weather.hpp"
#include "audio/ambience.hpp"
#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/input_bindings.hpp"
#include "scripts/monster.hpp"
#include "scripts/session.hpp"
#include "scripts/story_talk.hpp"
#include "scripts/traveler.hpp"
#include "scripts/world_views.hpp"
#include "shared/boss_body.hpp"
#include "shared/combat.hpp"
#include "shared/movement.hpp"
#include "shared/npc_db.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/quest_db.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "shared/zone_manager.hpp"
#include "ui/hud.hpp"
#include "ui/minimap.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace zerav {

void LocalPlayer::adopt(AvatarView& view, const glm::vec3& at) {
  // Only the address is kept, nothing here owns the view, so lose() has to clear it when the view
  // goes.
  me = &view;
  CameraRig* rig = nodes_.rig;
  view.landed.connect(*rig, [rig](double s) { rig->land(float(s)); });
  rig->follow(&view);
  rig->jump_to(at + glm::vec3(0.0f, CameraRig::FOLLOW_RISE, 0.0f));
}

// The attack buffer, the cooldown data and the remembered zone are left as they are.
void LocalPlayer::lose() {
  me = nullptr;
  nodes_.rig->follow(nullptr);
}

glm::vec2 LocalPlayer::read_move(bool& held) {
  Hud& hud = *nodes_.hud;
  glm::vec2 move = bot_move;
  held = bot_held;
  // While a text field has the focus the keys type; the bot's hooks (zero by default) move.
  if (nodes_.bot || hud.is_typing()) return move;
  InputBindings::Held down;
  if (const input::Input* input = keys) {
    down = InputBindings::held_keys([input](SDL_Scancode c) { return input->is_key_pressed(c); });
  }
  held = touch_jump || down.jump;
  glm::vec2 k = down.move + hud.stick_vector();
  // Keys and stick add up, so (1, 0) plus (0.5, 0) would give 1.5 and is cut back to length 1.
  // Shorter vectors keep their length, which leaves a half-pushed stick at half strength.
  if (glm::length(k) > 1.0f) k = glm::normalize(k);
  // Turned by the camera's yaw: forward is away from the camera.
  const float c = std::cos(nodes_.rig->yaw), s = std::sin(nodes_.rig->yaw);
  // At yaw 0 the vector passes unchanged; at a quarter turn (c = 0, s = 1) an input of (0, -1)
  // becomes (-1, 0). The turn keeps the length, so the limit above still holds.
  move = {k.x * c + k.y * s, -k.x * s + k.y * c};
  // Movement by hand takes over from the path follower and AUTO. Holding jump alone leaves both
  // running, since only the vector is tested.
  if (move != glm::vec2(0.0f)) {
    nodes_.traveler->stop();
    if (nodes_.auto_pilot->enabled()) {
      nodes_.auto_pilot->set_enabled(false);
      nodes_.auto_pilot->reset();
      hud.set_auto(false, false);
    }
  }
  return move;
}

void LocalPlayer::tick(double delta) {
  if (!session_.joined() || !me || views_.my_data.get_bool("dead")) return;
  bool held = false;
  const glm::vec2 move = read_move(held);
  // The server gets the same move and held values that the local step uses below; changing them in
  // between would make the two positions drift apart.
  session_.link().c_input(move, held);
  physics::CharacterBody& body = me->body();
  me->state.speed_mult = views_.last_self.get_float("speed_mult", 1.0);
  me->state.held = views_.last_self.get_bool("held");
  Movement::step(body, me->state, glm::dvec2(move), delta, held);
  // Out of every body that counts as a boss, lair bosses included.
  std::vector<BossBody::Near> near;
  for (const auto& [id, view] : views_.monsters) {
    if (!view->is_visible() || !view->is_boss() || !views_.beast_alive(id)) continue;
    const glm::vec3 at = view->position();
    // Height is left out, so a boss far above or below still counts when it is within BOSS_NEAR on
    // the ground plane.
    const glm::vec2 flat(at.x - float(body.position.x), at.z - float(body.position.z));
    if (double(glm::length(flat)) < BOSS_NEAR) near.push_back({view->boss_id(), at});
  }
  // Skipped when no boss is near, which also spares the double position a round trip through
  // float.
  if (!near.empty()) body.position = glm::dvec3(BossBody::keep_out(glm::vec3(body.position), near));
  // Has to come before the weather and ambience calls, which read the view's position and not the
  // body's.
  me->follow_body();
  nodes_.weather->follow(me->position(), delta);
  nodes_._ambience->follow(me->position(), delta);
  reconcile(move, delta);
  // An arrival runs the domain_changed callback, and outside code may clear the pointer there.
  if (!me) return;
  if (!me->state.target) nodes_.marker->set_visible(false);
  watch_folk(me->position());
}

void LocalPlayer::reconcile(glm::vec2 move, double delta) {
  physics::CharacterBody& body = me->body();
  const auto fix = LocalControl::reconcile(body.position, glm::dvec3(me->server_position),
                                           move != glm::vec2(0.0f), me->state.target.has_value(),
                                           body.is_on_floor(), delta);
  switch (fix.fix) {
    case LocalControl::Fix::ARRIVE:
      arrive(fix.domain);
      break;
    case LocalControl::Fix::SNAP:
    case LocalControl::Fix::EASE:
      body.position = fix.position;
      me->follow_body();
      break;
    case LocalControl::Fix::REFUSED:
      if (!refused_logged_) {
        log::warn("posición del servidor no válida para el jugador local: se ignora");
        // Nothing resets this flag, so a stream of bad positions logs a single line for the life
        // of the object.
        refused_logged_ = true;
      }
      break;
    case LocalControl::Fix::NONE:
      break;
  }
}

void LocalPlayer::arrive(int domain) {
  if (!me) return;
  me->place(glm::dvec3(me->server_position));
  // A goal picked in the old domain would otherwise keep pulling the body from its new place.
  me->state.target.reset();
  nodes_.traveler->stop();
  nodes_.auto_pilot->reset();
  nodes_.marker->set_visible(false);
  nodes_.rig->jump_to(me->server_position + glm::vec3(0.0f, CameraRig::FOLLOW_RISE, 0.0f));
  nodes_.valley->set_domain(domain);
  // Called last, so the listener finds the body, camera and valley already in the new domain.
  if (domain_changed) domain_changed();
}

bool LocalPlayer::may_strike(const std::string& action) const {
  const Dict& data = views_.my_data;
  const int level = int(data.get_int("level", 1));
  if (!Combat::unlocked(action, level) || data.get_bool("dead")) return false;
  // The progress factor scales the base cost: 20 at a factor of 0.8 needs 16 chi, and exactly 16
  // is enough.
  const double cost = PowerCalc::chi_cost(action, my_hero, level) *
                      Progression::chi_factor(views_.story.sub("progress"), action);
  return data.get_float("chi") >= cost;
}

void LocalPlayer::zone_changes(const Dict& entry) {
  Hud& hud = *nodes_.hud;
  const glm::vec3 pos = entry.get_vec3("pos");
  const int zone = int(Rules::zone_at(pos));
  // Fires on the way in only, not on each entry inside the zone. The remembered zone starts at -1,
  // so a first entry that is already contested raises the alarm too.
  if (zone == int(Rules::Zone::CONTESTED) && my_zone_ != int(Rules::Zone::CONTESTED)) {
    Sfx::ui(nodes_.rig, "pvp_alarm", -6.0);
    hud.warn_contested(ZoneManager::contested_warning(int(entry.get_int("posture"))));
  }
  my_zone_ = zone;
  refresh_story();
  // Placed ahead of the return below, which would otherwise skip it whenever the named zone stays
  // the same.
  if (own_entry_seen) own_entry_seen(entry);
  const Dict& record = ZoneManager::at(pos);
  const std::string id = record.get_text("id");
  // A place without an id does not overwrite the remembered one, so stepping out of a zone into
  // such a place and back gives no second notice.
  if (id.empty() || id == my_zone_id_) return;
  const bool first = my_zone_id_.empty();
  my_zone_id_ = id;
  if (!first) hud.notify(ZoneManager::entry_text(record, entry.sub("world").get_int("left")));
}

// --- Actions ------------------------------------------------------------------------------------

void LocalPlayer::do_action(const std::string& action) {
  // Before the welcome or without the own avatar there is nobody to act.
  if (!session_.joined() || !me) return;
  // Near an NPC the mine action turns into talking and is not sent as an action.
  if (action == "mine" && !views_.nearby_npc.empty()) return talk_to(views_.nearby_npc);
  if (action.starts_with(TALK_ON_ARRIVAL)) return talk_to(action.substr(TALK_ON_ARRIVAL.size()));
  if (action == "camera") {
    CameraRig& rig = *nodes_.rig;
    // Toggles on the current distance and returns, so the server is not told about the camera.
    rig.zoom(rig.distance < 10.0f ? 6.0f : -6.0f);
    return;
  }
  if (action == "jump") {
    const std::string kind = Movement::jump(me->body(), me->state);
    // An empty kind means no hop is shown, yet the action is still sent below.
    if (!kind.empty()) me->hop(kind);
  } else if (action == "fly") {
    Movement::toggle_flight(me->body(), me->state);
  } else if (action == "dash") {
    Movement::dash(me->state);
  }
  // A refused attack is silent: too early is dropped or buffered.
  if (LocalControl::is_attack(action) && !attack_ready(action)) return;
  session_.link().c_action(action);
}

bool LocalPlayer::attack_ready(const std::string& action) {
  auto out = LocalControl::press(attacks, action, clock::ticks_ms());
  // Stored before the outcome is tested, because a BUFFERED press returns false and its queued
  // kind lives in this state.
  attacks = std::move(out.state);
  if (out.press != LocalControl::Press::READY) return false;
  // The strike animation starts now, toward the target; the server still decides.
  if (may_strike(action)) {
    std::optional<glm::vec3> at;
    if (MonsterView* target = views_.monster(views_.target_id)) at = target->position();
    me->predict(action, at);
    Movement::root(me->state, action);
  }
  return true;
}

// The time passed in must come from clock::ticks_ms(), the clock that stamps the sends and the
// self records.
double LocalPlayer::cooldown_left(const std::string& action, int64_t now) const {
  return LocalControl::cooldown_left(attacks, action, now);
}

void LocalPlayer::flush_queue() {
  if (attacks.queued.empty()) return;
  auto out = LocalControl::flush(attacks, clock::ticks_ms());
  // Must be stored before do_action(), which presses again and records the send in attacks;
  // storing it afterwards would wipe that record.
  attacks = std::move(out.state);
  if (!out.fire.empty()) do_action(out.fire);
}

void LocalPlayer::on_self(const Dict& self) {
  attacks = LocalControl::on_self(attacks, self, clock::ticks_ms());
}

void LocalPlayer::move_to(const glm::vec3& point) {
  // The local prediction walks there too, as the server does.
  if (me) me->state.target = glm::dvec3(point);
  // The ring marks where the walk ends: the route's last point while following one.
  const PathFollower& traveler = *nodes_.traveler;
  // While a route is followed, point may be just its next stop. Taking the last element relies on
  // an active follower having a non-empty path.
  const glm::vec3 end = traveler.active() ? traveler.path().back() : point;
  nodes_.marker->set_position(Terrain::on_ground(end.x, end.z) +
                              glm::vec3(0.0f, MARKER_LIFT, 0.0f));
  nodes_.marker->set_visible(true);
  session_.link().c_target(point);
}

void LocalPlayer::stop_moving() {
  if (me) me->state.target.reset();
  nodes_.marker->set_visible(false);
  // The stop is sent as a target at the avatar's own position, which replaces the earlier goal.
  if (session_.joined() && me) session_.link().c_target(me->global_position());
}

}  // namespace zerav

namespace zerav {

// --- The story ----------------------------------------------------------------------------------

void LocalPlayer::watch_folk(const glm::vec3& at) {
  const std::string npc = StoryTalk::near(at);
  // Runs every tick, so this keeps the greeting to one per change of NPC.
  if (npc == views_.nearby_npc) return;
  views_.nearby_npc = npc;
  Hud& hud = *nodes_.hud;
  if (const NpcDb::Npc* who = NpcDb::find(npc)) {
    hud.notify(fmt::format("E: hablar con {}", who->name));
  } else if (hud.dialog->is_visible() && !hud.dialog->npc.empty()) {
    // Reached when nobody known is near. Going straight from one NPC to another takes the branch
    // above and leaves the dialogue open.
    hud.dialog->close();
  }
}

void LocalPlayer::talk_to(std::string_view npc_id) {
  // An unknown id stops here, before the server hears of it.
  if (!NpcDb::find(npc_id)) return;
  session_.link().c_story("talk", npc_id);
  open_dialog(npc_id);
}

void LocalPlayer::open_dialog(std::string_view npc_id) {
  // Without a story record nothing opens, although talk_to() has already told the server.
  if (views_.story.empty()) return;
  DialogBox& box = *nodes_.hud->dialog;
  box.hero = my_hero;
  box.open(npc_id, views_.story, StoryTalk::missing(views_.story, views_.my_data, views_.my_gear));
}

void LocalPlayer::on_story() {
  refresh_story();
  const DialogBox& box = *nodes_.hud->dialog;
  const NpcDb::Npc* shown = NpcDb::find(box.npc);
  // Reopening is limited to a visible service dialogue whose NPC is still at hand; other dialogues
  // are left untouched.
  if (box.is_visible() && shown && !shown->service.empty() && box.npc == views_.nearby_npc) {
    open_dialog(box.npc);
  }
}

void LocalPlayer::quest_done(std::string_view quest_id) {
  const Dict& quest = QuestDb::find(quest_id);
  if (!quest.empty()) nodes_.hud->dialog->complete(quest);
}

void LocalPlayer::refresh_story() {
  if (views_.story.empty()) return;
  const List missing = StoryTalk::missing(views_.story, views_.my_data, views_.my_gear);
  const Dict line = StoryTalk::line(views_.story, missing);
  // The giver's mark and the minimap pin sit behind this test as well, so they change only when
  // the line does.
  if (line == views_.story_line) return;  // not redrawn 20 times a second
  views_.story_line = line;
  nodes_.hud->set_story_line(line);
  const Dict& quest = QuestDb::current(QuestDb::sanitize(views_.story.get("quest")));
  // The giver's "!" over its head, grey while the quest lacks something.
  if (nodes_.folk) nodes_.folk->mark(quest.get_text("giver"), line.get_bool("locked"));
  // The minimap pins the quest's giver until nothing is missing, then the quest's place.
  nodes_.hud->layer->minimap->set_objective(QuestMarker::point(quest, missing.empty()));
}

}  // namespace zerav

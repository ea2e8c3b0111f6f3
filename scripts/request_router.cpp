/*
 * Connects the signals of the HUD to small lambdas that pass each one to the server link, the
 * local player, the path follower, AUTO, the story walks or a hook. The lambdas keep the router's
 * `this`, so the router must live as long as the connections. `walks` must be set before a travel,
 * trip, stop or story signal arrives. The function hooks may stay empty: their signals then do
 * nothing, except that a report still goes out.
 */
#include "scripts/request_router.hpp"

#include "audio/sfx.hpp"
#include "engine/core/log.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/local_player.hpp"
#include "scripts/session.hpp"
#include "scripts/story_walks.hpp"
#include "scripts/traveler.hpp"
#include "shared/classes.hpp"
#include "ui/hud.hpp"

namespace zerav {

// Hooks and `walks` are read when a signal fires, so they may be assigned after this call. The HUD
// and its death panel are used right here and must already exist.
void RequestRouter::wire(Node& owner) {
  Hud& h = *nodes_.hud;
  // Asks the session for its link at each use instead of keeping the one from wiring time. The
  // lambdas capture `remote` by copy because this local ends with the function.
  auto remote = [this]() -> ServerLink& { return session_.link(); };
  h.connect_requested.connect(owner, [this](const std::string& host, const std::string& name) {
    // The plates leave the chosen server's name out.
    AvatarView::realm = nodes_.hud->realm();
    if (connect) connect(host, name);
  });
  h.hero_chosen.connect(owner, [this](const std::string& id) {
    player_.my_hero = Classes::sanitize(id);
    // The AUTO screen gets the sanitized id, not the one the signal carried.
    if (GameScreen* screen = nodes_.hud->screen(ScreenId::AUTO)) screen->hero = player_.my_hero;
  });
  h.action_pressed.connect(owner, [this](const std::string& a) { player_.do_action(a); });
  h.jump_held.connect(owner, [this](bool held) { player_.touch_jump = held; });
  h.item_requested.connect(owner, [this, remote, &owner](const std::string& op, int64_t uid) {
    // The equip sound plays at once, without waiting for the server's answer.
    if (op == "equip") Sfx::ui(&owner, "ui_equip", -6.0);
    remote().c_item(op, uid);
  });
  h.chat_sent.connect(owner, [remote](const std::string& text) { remote().c_chat(text); });
  h.report_requested.connect(
      owner, [this, remote](const std::string& category, const std::string& text) {
        // The context is gathered at the moment of sending; without a hook an empty dictionary
        // goes along.
        remote().c_report(category, text, report_context ? report_context() : Dict{});
      });
  h.auto_toggled.connect(owner, [this](const std::string& kind, bool on) {
    nodes_.auto_pilot->set_kind(kind, on);
    if (on) {
      nodes_.traveler->stop();
    } else {
      nodes_.auto_pilot->reset();
    }
    log::info("AUTO {} {}", kind, on ? "activado" : "desactivado");
  });
  h.quality_pressed.connect(owner, [this] {
    if (toggle_quality) toggle_quality();
  });
  h.claim_requested.connect(owner, [remote](const std::string& id) { remote().c_claim(id); });
  h.travel_requested.connect(owner, [this](glm::vec3 point) {
    walks->drop_trip();
    walks->travel_to(point);
  });
  h.stop_travel_requested.connect(owner, [this] {
    walks->drop_trip();
    nodes_.traveler->stop();
    player_.stop_moving();
  });
  h.trip_requested.connect(
      owner, [this](glm::vec3 point, const std::string& mode, const std::string& label) {
        walks->start_trip(point, mode, label);
      });
  h.story_pressed.connect(owner, [this] { walks->follow_story(); });
  h.story_shortcut.connect(owner, [this](const std::string& action) {
    if (shortcut) shortcut(action);
  });
  h.story_buy.connect(owner, [remote](const std::string& kind, const std::string& id) {
    // Kind "rune" with id "7" is sent as "rune:7"; with an empty id it is just "rune", with no
    // colon.
    remote().c_story("buy", id.empty() ? kind : kind + ":" + id);
  });
  h.clan_requested.connect(
      owner, [remote](const std::string& op, const std::string& v) { remote().c_clan(op, v); });
  h.cinematic_requested.connect(owner, [this](int64_t chapter) {
    if (replay_cinematic) replay_cinematic(int(chapter));
  });
  h.party_requested.connect(
      owner, [remote](const std::string& op, const std::string& v) { remote().c_party(op, v); });
  h.world_requested.connect(
      owner, [remote](const std::string& op, const std::string& v) { remote().c_world(op, v); });
  h.rune_requested.connect(
      owner, [remote](const std::string& op, const std::string& v) { remote().c_rune(op, v); });
  // A choice of "here", for example, is sent as the action "revive_here".
  h.death->chosen.connect(
      owner, [remote](const std::string& kind) { remote().c_action("revive_" + kind); });
}

}  // namespace zerav

#include "scripts/main_scene.hpp"

#include "art/valley.hpp"
#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/account_flow.hpp"
#include "scripts/avatar.hpp"
#include "scripts/bot_driver.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/event_stage.hpp"
#include "scripts/identity.hpp"
#include "scripts/monster.hpp"
#include "scripts/navigation.hpp"
#include "scripts/target_pick.hpp"
#include "scripts/traveler.hpp"
#include "scripts/vfx.hpp"
#include "scripts/world_input.hpp"
#include "scripts/world_services.hpp"
#include "shared/classes.hpp"
#include "shared/looks.hpp"
#include "shared/monster_net.hpp"
#include "shared/movement.hpp"
#include "shared/net.hpp"
#include "shared/rules.hpp"
#include "shared/secure_link.hpp"
#include "shared/skins.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"
#include "ui/hud.hpp"
#include "ui/login_screen.hpp"

#include <fmt/format.h>
#include <sys/utsname.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <ctime>
#include <fstream>
#include <optional>
#include <utility>

#ifndef ZERAV_VERSION
#define ZERAV_VERSION ""
#endif

namespace zerav {

namespace {

// The remembered weapon skin (written by the skin picker of the start-up screens).
std::string last_skin() {
  const auto text = files::read_user_text("skin.txt");
  return Skins::sanitize(text ? text::trim(*text) : std::string());
}

std::string device_model() {
  std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
  std::string line;
  std::getline(in, line);
  return text::trim(line);
}

}  // namespace

Main::Main(std::vector<std::string> user_args) : Node3D("Main") {
  // 1. The user arguments.
  args = UserArgs::parse(user_args);
  graphics = std::string(Graphics::default_profile());
  my_hero = std::string(Classes::DEFAULT);
  if (const char* ca = std::getenv(std::string(TRUST_ENV).c_str()); ca && *ca) {
    if (auto pem = files::read_text(ca)) {
      trust_pem_ = *pem;
    } else {
      log::warn("no se pudo leer el certificado de confianza {}", ca);
    }
  }
}

Main::~Main() = default;

void Main::ready() {
  hub_ = Net::find_hub(*this);
  hub_link_.set_hub(hub_);
  build_world();
  // 3. The effect player; its screen cues shake the rig when near.
  vfx = &Vfx::ensure(*this);
  event_stage_ = std::make_unique<MainEventStage>(*this);
  events_ = std::make_unique<ServerEvents>(*event_stage_);
  vfx->scene = this;
  vfx->screen_cue.connect(*this,
                          [this](const std::string&, const Dict& screen, const glm::vec3& at) {
                            if (glm::distance(at, rig->global_position()) < CUE_REACH)
                              rig->shake(static_cast<float>(screen.get_float("shake", 0.0)));
                          });
  // 4. The `cam` view.
  if (auto cam = UserArgs::cam(args)) {
    rig->set_view(cam->x, cam->y);
    rig->distance = cam->z;
  }
  build_navigation();
  world_input = std::make_unique<WorldInput>(*this);
  // 6 and 9. Requests and server messages.
  wire_hud();
  wire_hub();
  // 7. Graphics for this run: a forced profile is not remembered.
  if (auto forced = UserArgs::forced_profile(args)) {
    _set_graphics(*forced);
  } else {
    _set_graphics(Graphics::saved());
  }

  // 8. The hero.
  my_hero = Classes::sanitize(UserArgs::has(args, "clase") ? UserArgs::get(args, "clase")
                                                           : hud->last_hero());
  hud->select_hero(my_hero);
  hud->screens.at("auto")->hero = my_hero;
  // 10. Music, then ambience.
  _music = &make_child<MusicDirector>();
  _ambience = &make_child<AmbienceDirector>();
  // 11. The account flow and its form over the HUD.
  wire_account();
  // 12. The compiled-in test bot.
  if (UserArgs::has(args, "bot")) {
    auto& driver = make_child<BotDriver>(UserArgs::get(args, "bot"));
    driver.game = this;
    bot = &driver;
  }
  // 13. Connect at once, or from the menu.
  if (UserArgs::has(args, "autoconnect")) {
    connect_to_server(UserArgs::get(args, "host", UserArgs::DEFAULT_HOST),
                      UserArgs::get(args, "name", UserArgs::DEFAULT_NAME));
  }
}

void Main::each_monster_view(const MonsterVisit& visit) const {
  for (const auto& [id, view] : monsters) {
    if (view) visit(id, *view, view->kind == "boss");
  }
}

void Main::build_world() {
  // 2. The collision world, the valley, companions and mounts, weather, the rig, the HUD, the
  // status overlays, AUTO; then the rig's camera becomes current.
  world = &make_child<World::WorldNode>();
  valley = &make_child<Valley>();
  pets = &make_child<Node3D>("Acompanantes");
  mounts = &make_child<Node3D>("Monturas");
  weather = &make_child<Weather>();
  rig = &make_child<CameraRig>();
  rig->collision = &world->collision();
  hud = &make_child<Hud>();
  status_fx = &make_child<Node>("EfectosDeEstado");
  auto pilot = std::make_unique<AutoPilot>();
  pilot->game = this;
  auto_pilot = &add_child(std::move(pilot));
  rig->camera().make_current();
}

void Main::build_navigation() {
  // 5. The movement-target marker, navigation, the path follower and the town figures.
  marker = &add_child(WorldInput::build_marker());
  navigation = &make_child<NavigationRegion>();
  auto follower = std::make_unique<PathFollower>();
  follower->game = PathFollower::game_of(*this);
  traveler = &add_child(std::move(follower));
  folk = &make_child<TownFolk>();
  traveler->arrived.connect(*this, [this] {
    const std::string action = std::exchange(pending_arrival, {});
    if (!action.empty()) do_action(action);
  });
}

void Main::wire_hud() {
  Hud& h = *hud;
  h.connect_requested.connect(*this, [this](const std::string& host, const std::string& name) {
    // The plates leave the chosen server's name out.
    AvatarView::realm = hud->realm();
    connect_to_server(host, name);
  });
  h.hero_chosen.connect(*this, [this](const std::string& id) {
    my_hero = Classes::sanitize(id);
    hud->screens.at("auto")->hero = my_hero;
  });
  h.action_pressed.connect(*this, [this](const std::string& a) { do_action(a); });
  h.jump_held.connect(*this, [this](bool held) { _touch_jump = held; });
  h.item_requested.connect(*this, [this](const std::string& op, int64_t uid) {
    if (op == "equip") Sfx::ui(this, "ui_equip", -6.0);
    link_->c_item(op, uid);
  });
  h.chat_sent.connect(*this, [this](const std::string& text) { link_->c_chat(text); });
  h.report_requested.connect(*this, [this](const std::string& category, const std::string& text) {
    link_->c_report(category, text, _report_context());
  });
  h.auto_toggled.connect(*this, [this](const std::string& kind, bool on) {
    auto_pilot->set_kind(kind, on);
    if (on) {
      traveler->stop();
    } else {
      auto_pilot->reset();
    }
    log::info("AUTO {} {}", kind, on ? "activado" : "desactivado");
  });
  h.quality_pressed.connect(*this, [this] { _toggle_quality(); });
  h.claim_requested.connect(*this, [this](const std::string& id) { link_->c_claim(id); });
  h.travel_requested.connect(*this, [this](glm::vec3 point) {
    traveler->stop();
    move_to(point);
  });
  h.stop_travel_requested.connect(*this, [this] {
    traveler->stop();
    stop_moving();
  });
  h.trip_requested.connect(
      *this, [this](glm::vec3 point, const std::string&, const std::string&) { move_to(point); });
  h.story_pressed.connect(*this, [] {});
  h.story_shortcut.connect(*this,
                           [this](const std::string& action) { world_input->shortcut(action); });
  h.story_buy.connect(*this, [this](const std::string& kind, const std::string& id) {
    link_->c_story("buy", id.empty() ? kind : kind + ":" + id);
  });
  h.clan_requested.connect(
      *this, [this](const std::string& op, const std::string& v) { link_->c_clan(op, v); });
  h.cinematic_requested.connect(*this, [](int64_t) {});
  h.party_requested.connect(
      *this, [this](const std::string& op, const std::string& v) { link_->c_party(op, v); });
  h.world_requested.connect(
      *this, [this](const std::string& op, const std::string& v) { link_->c_world(op, v); });
  h.rune_requested.connect(
      *this, [this](const std::string& op, const std::string& v) { link_->c_rune(op, v); });
  h.death->chosen.connect(*this,
                          [this](const std::string& kind) { link_->c_action("revive_" + kind); });
}

void Main::wire_hub() {
  if (!hub_) return;
  Net::Hub& n = *hub_;
  n.welcomed.connect(*this, [this](int64_t peer) { _on_welcomed(peer); });
  n.snapshot_received.connect(*this, [this](const Bytes& rows, const List& veins) {
    _on_snapshot(PlayerNet::unpack(rows, profiles), veins);
  });
  n.profiles_received.connect(*this, [this](const List& list) {
    for (const Value& v : list) {
      if (!v.is_dict()) continue;
      const Dict& p = v.dict();
      profiles.insert_or_assign(p.get_int("id"), p);
    }
  });
  n.self_received.connect(*this, [this](const Dict& d) {
    last_self = d;
    _attacks = LocalControl::on_self(_attacks, d, clock::ticks_ms());
    hud->remember_character(hud->selected_hero(), d.get_int("level", 1),
                            int64_t(d.get_float("power")), hud->zone_label);
  });
  n.monsters_received.connect(*this, [this](const FloatArray& packed) { _on_monsters(packed); });
  n.event_received.connect(
      *this, [this](const std::string& kind, const Dict& data) { events_->on_event(kind, data); });
  n.gear_received.connect(*this, [this](const Dict& d) {
    my_gear = d;
    hud->set_record("gear", d);
  });
  n.daily_received.connect(*this, [this](const Dict& d) { hud->set_record("daily", d); });
  n.clan_received.connect(*this, [this](const Dict& d) {
    my_clan = d.get_text("name");
    hud->set_clan_name(my_clan);
    hud->set_record("clan", d);
  });
  n.war_received.connect(*this, [this](const Dict& d) { on_war(d); });
  n.world_received.connect(*this, [this](const Dict& d) {
    if (d.has("market")) hud->set_record("market", d.get("market"));
  });
  n.story_received.connect(*this, [this](const Dict& d) { on_story(d); });
  n.rune_received.connect(*this, [this](const Dict& d) {
    hud->screens.at("runes")->show_result(d);
    if (d.get_text("outcome") == "UPGRADE_PLUS_2") {
      Sfx::ui(this, "reward", -4.0);
    } else {
      Sfx::ui(this, "pvp_alarm", -10.0);
    }
  });
  n.report_received.connect(*this,
                            [this](const Dict& d) { hud->screens.at("report")->show_result(d); });
}

void Main::wire_account() {
  auto flow = std::make_unique<AccountFlow>();
  flow->args = args;
  flow->legacy = _identity();
  flow->link = link_;
  flow->remote_address = [this]() -> std::string {
    if (!peer_) return {};
    const std::string addr = peer_->remote_address(wire::SERVER_PEER);
    if (addr.empty()) return {};
    return addr + ":" + std::to_string(peer_->remote_port(wire::SERVER_PEER));
  };
  flow->link_up = [this] {
    return peer_ && peer_->status(wire::SERVER_PEER) == wire::PeerStatus::CONNECTED;
  };
  account = &add_child(std::move(flow));
  hud->add_overlay(*account->screen);
  account->cancelled.connect(*this, [this] { _on_disconnected(LOGIN_CLOSED); });
  account->join_ready.connect(*this, [this](const std::string& token) {
    const std::string skin =
        UserArgs::has(args, "skin") ? UserArgs::get(args, "skin") : last_skin();
    const std::string look =
        UserArgs::has(args, "look") ? UserArgs::get(args, "look") : Looks::last(my_hero);
    link_->c_join(_player_name, token, my_hero, skin, look);
  });
}

std::string Main::_identity() {
  return Identity::token(args);
}

// --- Connection ---------------------------------------------------------------------------------

void Main::connect_to_server(const std::string& host, const std::string& player_name) {
  _player_name = Rules::sanitize_name(player_name);
  auto address = UserArgs::address(host, args);
  auto peer = std::make_shared<wire::Host>(Net::registry());
  const bool insecure = UserArgs::has(args, SecureLink::INSECURE_ARG);
  // The link is serviced on a thread of its own, so a long frame cannot let it time out.
  if (!address ||
      peer->create_client(address->host, address->port, {.own_thread = true}) !=
          wire::HostError::NONE ||
      SecureLink::secure_client(*peer, address->host, insecure, trust_pem_) !=
          wire::HostError::NONE) {
    hud->show_menu(UserArgs::BAD_ADDRESS);
    return;
  }
  drop_peer();
  peer_ = peer;
  wire::Host* raw = peer.get();
  // Events of a replaced peer must not reach the controller.
  peer->events.connected = [this, raw](int) {
    if (peer_.get() == raw) account->on_connected();
  };
  peer->events.connection_failed = [this, raw](wire::DisconnectReason) {
    if (peer_.get() != raw) return;
    account->on_connection_failed();
    _on_disconnected(CONNECT_FAILED);
  };
  peer->events.disconnected = [this, raw](int, wire::DisconnectReason why) {
    if (peer_.get() != raw) return;
    log::warn("conexión con el servidor perdida: {}{}{}", wire::disconnect_reason_name(why),
              raw->last_error().empty() ? "" : ": ", raw->last_error());
    account->on_server_closed();
    _on_disconnected(SERVER_CLOSED);
  };
  if (hub_) hub_->set_peer(peer_);
  hud->show_menu(CONNECTING);
}

void Main::drop_peer() {
  if (hub_ && peer_ && hub_->peer() == peer_.get()) hub_->set_peer(nullptr);
  if (peer_) {
    peer_->events = {};
    peer_->close();
  }
  peer_.reset();
}

// --- Ticks --------------------------------------------------------------------------------------

void Main::process(double delta) {
  fps_time_ += delta;
  ++fps_frames_;
  if (fps_time_ >= 1.0) {
    fps_ = double(fps_frames_) / fps_time_;
    fps_time_ = 0.0;
    fps_frames_ = 0;
  }
}

void Main::physics_process(double delta) {
  _update_ping(delta);
  _flush_queue();
  _control_tick(delta);
}

void Main::_update_ping(double delta) {
  _ping_wait -= delta;
  if (_ping_wait > 0.0 || !_joined) return;
  _ping_wait = PING_SECONDS;
  if (!peer_ || peer_->status(wire::SERVER_PEER) != wire::PeerStatus::CONNECTED) return;
  if (auto stats = peer_->peer_stats(wire::SERVER_PEER)) hud->set_ping(int(stats->rtt_ms));
}

// --- Welcome and disconnect ---------------------------------------------------------------------

void Main::_on_welcomed(int64_t peer) {
  my_id = peer;
  _joined = true;
  valley->set_domain(0);
  hud->show_game(_player_name);
}

void Main::_on_disconnected(std::string_view message) {
  _joined = false;
  me = nullptr;
  _ambience->stop();
  boss_fight = BossFight::fresh();
  auto_pilot->enabled = false;
  my_gear = {};
  story = {};
  chronicle_line.clear();
  nearby_npc.clear();
  my_clan.clear();
  war = {};
  rig->follow(nullptr);
  if (rig->mouse_look) rig->toggle_mouse_look();
  for (auto& [id, view] : avatars) view->queue_free();
  for (auto& [id, view] : monsters) view->queue_free();
  avatars.clear();
  monsters.clear();
  _raid = {};
  drop_peer();
  hud->show_menu(message);
}

// --- Requests -----------------------------------------------------------------------------------

void Main::do_action(const std::string& action) {
  if (!_joined) return;
  if (action == "camera") {
    rig->zoom(rig->distance < 10.0f ? 6.0f : -6.0f);
    return;
  }
  if (me) {
    if (action == "jump") {
      const std::string kind = Movement::jump(me->body(), me->state);
      if (!kind.empty()) me->hop(kind);
    } else if (action == "fly") {
      Movement::toggle_flight(me->body(), me->state);
    } else if (action == "dash") {
      Movement::dash(me->state);
    }
  }
  // A refused attack is silent: too early is dropped or buffered.
  if (LocalControl::is_attack(action) && !_attack_ready(action)) return;
  link_->c_action(action);
}

bool Main::_attack_ready(const std::string& action) {
  auto out = LocalControl::press(_attacks, action, clock::ticks_ms());
  _attacks = std::move(out.state);
  if (out.press != LocalControl::Press::READY) return false;
  // The strike animation starts now, toward the target; the server still decides.
  if (me && _may_strike(action)) {
    std::optional<glm::vec3> at;
    if (auto it = monsters.find(_target_id); it != monsters.end()) at = it->second->position();
    me->predict(action, at);
    Movement::root(me->state, action);
  }
  return true;
}

double Main::_cooldown_left(const std::string& action, int64_t now) const {
  return LocalControl::cooldown_left(_attacks, action, now);
}

void Main::_flush_queue() {
  if (_attacks.queued.empty()) return;
  auto out = LocalControl::flush(_attacks, clock::ticks_ms());
  _attacks = std::move(out.state);
  if (!out.fire.empty()) do_action(out.fire);
}

void Main::_unhandled_input(input::InputEvent& e) {
  world_input->unhandled(e);
}

void Main::move_to(const glm::vec3& point) {
  // The local prediction walks there too, as the server does.
  if (me) me->state.target = glm::dvec3(point);
  // The ring marks where the walk ends: the route's last point while following one.
  const glm::vec3 end = traveler->active() ? traveler->path().back() : point;
  marker->set_position(Terrain::on_ground(end.x, end.z) + glm::vec3(0.0f, MARKER_LIFT, 0.0f));
  marker->set_visible(true);
  link_->c_target(point);
}

void Main::stop_moving() {
  if (me) me->state.target.reset();
  marker->set_visible(false);
  if (_joined && me) link_->c_target(me->global_position());
}

int Main::veins_left(size_t index) const {
  if (index >= vein_charges.size()) return 0;
  return int(vein_charges[index].as_int());
}

void Main::_set_graphics(std::string_view profile) {
  graphics = Graphics::sanitize(profile);
  view_.node = this;
  if (window_height_ > 0) {
    view_.size_height = window_height_;
  } else if (const ui::Gui* gui = ui::Gui::of(tree())) {
    view_.size_height = gui->pixel_size().y;
  }
  Graphics::apply(view_, graphics);
  view_changed.emit(view_.quality, graphics);
}

void Main::on_window_resized(glm::ivec2 pixels) {
  window_height_ = pixels.y;
  _set_graphics(graphics);
}

void Main::_toggle_quality() {
  const std::string next = Graphics::next(graphics);
  Graphics::save(next);
  _set_graphics(next);
  hud->notify(fmt::format("Calidad: {}", Graphics::display_name(next)));
}

// --- Hub records --------------------------------------------------------------------------------

void Main::on_war(const Dict& data) {
  war = data;
  const auto now = static_cast<int64_t>(std::time(nullptr));
  war.set("offset", data.get_int("now", now) - now);
  hud->set_record("war", war);
  GameScreen& regions = *hud->screens.at("regions");
  Dict state;
  state.set("siege", data.has("siege") ? data.get("siege") : Value(Dict{}));
  state.set("clock_offset", war.get_int("offset"));
  state.set("lords", data.get_text("lords"));
  state.set("tax", data.get_int("tax"));
  regions.set_state(state);
}

void Main::on_story(const Dict& data) {
  story = data;
  hud->set_record("progress", data.has("progress") ? data.get("progress") : Value(Dict{}));
  hud->screens.at("chronicle")->set_story(data);
}

// --- Report context -----------------------------------------------------------------------------

Dict Main::_report_context() const {
  Dict ctx;
  ctx.set("version", std::string(ZERAV_VERSION));
  struct utsname u {};
  ctx.set("os", ::uname(&u) == 0 ? std::string(u.sysname) : std::string("Linux"));
  ctx.set("device", device_model());
  ctx.set("fps", fmt::format("{}", int(std::lround(fps_))));
  glm::ivec2 size{0, 0};
  if (const ui::Gui* gui = ui::Gui::of(tree())) size = gui->pixel_size();
  ctx.set("screen", fmt::format("{}x{}", size.x, size.y));
  return ctx;
}

void Main::exit_tree() {
  drop_peer();
}

}  // namespace zerav

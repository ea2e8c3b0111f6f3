/*
 * Builds the client's scene and joins its pieces with callbacks. Start-up runs in a fixed order
 * because later steps use nodes, signals and pointers that earlier ones made. Hub messages then
 * flow into the world views, the local player or the HUD's records. Joining runs from
 * connect_to_server() through the session and the account flow to the join call, and comes back as
 * the hub's welcome. The frame tick advances the valley's build and the frame counter, while the
 * fixed tick handles ping, player and maps. A cancelled login, a failed connection and a closed
 * server all end in _on_disconnected(), which clears the game state and returns to the menu.
 */
#include "scripts/main_scene.hpp"

#include "scripts/companion_views.hpp"
#include "scripts/mount_views.hpp"

#include "art/energy_shapes.hpp"
#include "art/npcs.hpp"
#include "art/skill_fx.hpp"
#include "art/valley.hpp"
#include "art/weather.hpp"
#include "audio/ambience.hpp"
#include "audio/music.hpp"
#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/account_flow.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/bot_driver.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/cinematic_player.hpp"
#include "scripts/event_stage.hpp"
#include "scripts/identity.hpp"
#include "scripts/monster.hpp"
#include "scripts/navigation.hpp"
#include "scripts/target_pick.hpp"
#include "scripts/traveler.hpp"
#include "scripts/vfx.hpp"
#include "scripts/world_input.hpp"
#include "shared/cinematics.hpp"
#include "shared/classes.hpp"
#include "shared/looks.hpp"
#include "shared/monster_net.hpp"
#include "shared/movement.hpp"
#include "shared/net.hpp"
#include "shared/quest_db.hpp"
#include "shared/rules.hpp"
#include "shared/secure_link.hpp"
#include "shared/skins.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"
#include "ui/hud.hpp"
#include "ui/login_screen.hpp"
#include "ui/map_screen.hpp"
#include "ui/region_map_panel.hpp"
#include "vfx/energy.hpp"
#include "vfx/ravesk_fx.hpp"
#include "vfx/zodovur_fx.hpp"
#include "vfx_hd/hd_bridge.hpp"
#include "vfx_hd/status_fx.hpp"

#include <fmt/format.h>
#include <sys/utsname.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <ctime>
#include <fstream>
#include <optional>
#include <utility>

#ifndef ZERAV_VERSION
// The fallback when the build defines no version, so that _report_context() still compiles.
#define ZERAV_VERSION ""
#endif

namespace zerav {

namespace {

// The remembered weapon skin (written by the skin picker of the start-up screens).
std::string last_skin() {
  // A missing file and a hand-edited one take the same path: the text is trimmed and
  // Skins::sanitize has the last word on what is returned.
  const auto text = files::read_user_text("skin.txt");
  return Skins::sanitize(text ? text::trim(*text) : std::string());
}

// Reads the first line of the product name the Linux kernel exposes. If the file cannot be opened,
// getline fails and leaves the line empty, so the caller gets an empty string and not an error.
std::string device_model() {
  std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
  std::string line;
  std::getline(in, line);
  return text::trim(line);
}

}  // namespace

// Members are built in the order the class declares them, so player_ receives views_ before views_
// is constructed. At that point the reference may be stored but not read through. The same order
// has the arguments parsed before session_ takes them.
Main::Main(std::vector<std::string> user_args)
    : Node3D("Main"),
      args(UserArgs::parse(user_args)),
      session_(args),
      player_(*this, session_, views_),
      views_(*this, *this, session_, player_),
      router_(*this, session_, player_),
      walks_(*this, *this, session_, player_, views_) {
  // The effects layer draws the world's energy shapes (vein columns, runes, arcs).
  EnergyShapes::install(&Energy::shapes());
  // The skill-effect director plays the heroes' own effects on the effect player.
  SkillFx::hooks().own = [](Node3D& where, std::string_view id, const glm::vec3& at, float k) {
    // Gives false when there is no effect player or when play() returns null, so the caller can
    // tell that nothing started. The factor k scales all three axes alike: 1.5 becomes (1.5, 1.5,
    // 1.5).
    Vfx* player = Vfx::find(where);
    return player && player->play(id, at, glm::vec3(0.0f), glm::vec3(k)) != nullptr;
  };
  // Like the hook above, this one captures nothing, so it keeps no pointer to this scene and works
  // from the node it is given.
  SkillFx::hooks().sheet = [](Node3D& where, std::string_view hero, std::string_view kind,
                              const glm::vec3& at) { Zodovur::play(where, hero, kind, at); };
  Ravesk::serve_director();
  HdBridge::install();
  // 1. The user arguments.
  graphics = std::string(Graphics::default_profile());
  // Holds until ready() chooses the hero from the arguments or from what the HUD remembers.
  player_.my_hero = std::string(Classes::DEFAULT);
}

// Defined here because the header only forward-declares WorldInput, MainEventStage and
// ServerEvents, and unique_ptr needs the complete types to delete them.
Main::~Main() = default;

// The order is part of the contract: build_world() sets rig, hud and the other node pointers that
// the later steps dereference, and an automatic connection comes last, when the hub listeners and
// the account flow are in place.
void Main::ready() {
  hub_ = Net::find_hub(*this);
  session_.attach(hub_);
  build_world();
  // 3. The effect player; its screen cues shake the rig when near.
  vfx = &Vfx::ensure(*this);
  // ServerEvents is built on a reference to the stage, so the stage comes first. The header
  // declares the two in the same order, which destroys events_ before the stage it refers to.
  event_stage_ = std::make_unique<MainEventStage>(*this, *this, views_, session_);
  events_ = std::make_unique<ServerEvents>(*event_stage_);
  views_.event_stage = event_stage_.get();
  vfx->scene = this;
  vfx->screen_cue.connect(*this,
                          [this](const std::string&, const Dict& screen, const glm::vec3& at) {
                            // The test is strict: an effect 10 units from the rig shakes it, one
                            // at exactly CUE_REACH (14) does not. A cue without a `shake` entry
                            // counts as 0.
                            if (glm::distance(at, rig->global_position()) < CUE_REACH)
                              rig->shake(static_cast<float>(screen.get_float("shake", 0.0)));
                          });
  // 4. The `cam` view.
  if (auto cam = UserArgs::cam(args)) {
    // The first two numbers set the view and the third the rig's distance. With no value the rig
    // keeps what it was built with.
    rig->set_view(cam->x, cam->y);
    rig->distance = cam->z;
  }
  build_navigation();
  world_input = std::make_unique<WorldInput>(*this, session_, player_, views_);
  world_input->toggle_quality = [this] { _toggle_quality(); };
  world_input->visit = [this](std::string_view npc) { walks_.visit(npc); };
  world_input->hunt = [this] { walks_.hunt(StoryWalk::HUNT_VEIN); };
  player_.domain_changed = [this] { walks_.domain_changed(); };
  player_.own_entry_seen = [this](const Dict& entry) {
    walks_.travel_sound(entry.get_float("cast"));
  };
  // 6 and 9. Requests and server messages.
  router_.connect = [this](const std::string& host, const std::string& name) {
    connect_to_server(host, name);
  };
  router_.toggle_quality = [this] { _toggle_quality(); };
  router_.report_context = [this] { return _report_context(); };
  router_.shortcut = [this](const std::string& action) { world_input->shortcut(action); };
  router_.walks = &walks_;
  router_.replay_cinematic = [this](int chapter) { play_cinematic(chapter, true); };
  router_.wire(*this);
  wire_hub();
  // 7. Graphics for this run: a forced profile is not remembered.
  if (auto forced = UserArgs::forced_profile(args)) {
    _set_graphics(*forced);
  } else {
    _set_graphics(Graphics::saved());
  }

  // 8. The hero.
  std::string& hero = player_.my_hero;
  // `hero` is a reference, so this writes player_.my_hero itself. The `clase` argument wins over
  // the remembered hero, and both go through sanitize.
  hero = Classes::sanitize(UserArgs::has(args, "clase") ? UserArgs::get(args, "clase")
                                                        : hud->last_hero());
  hud->select_hero(hero);
  if (GameScreen* screen = hud->screen(ScreenId::AUTO)) screen->hero = hero;
  // 10. Music, then ambience.
  _music = &make_child<MusicDirector>();
  _ambience = &make_child<AmbienceDirector>();
  // 11. The account flow and its form over the HUD.
  wire_account();
  // 12. The compiled-in test bot.
  if (UserArgs::has(args, "bot")) {
    auto& driver = make_child<BotDriver>(UserArgs::get(args, "bot"));
    driver.player = &player_;
    bot = &driver;
  }
  // 13. Connect at once, or from the menu.
  if (UserArgs::has(args, "autoconnect")) {
    // Comes after wire_account(), because the outcome of the attempt is reported through the
    // session callbacks set there.
    connect_to_server(UserArgs::get(args, "host", UserArgs::DEFAULT_HOST),
                      UserArgs::get(args, "name", UserArgs::DEFAULT_NAME));
  }
}

// Ids whose view is null are skipped, and the last argument tells the visitor whether the view's
// kind is "boss". The visitor runs while the map is being iterated, so it must not add or remove
// monster views.
void Main::each_monster_view(const MonsterVisit& visit) const {
  for (const auto& [id, view] : views_.monsters) {
    if (view) visit(id, *view, view->kind == "boss");
  }
}

// The pointers set here are borrowed: the nodes are children of this one, and the child list owns
// them. The world node is made before the rig because the rig keeps a pointer to its collision.
void Main::build_world() {
  // 2. The collision world, the valley, companions and mounts, weather, the rig, the HUD, the
  // status overlays, AUTO; then the rig's camera becomes current.
  world = &make_child<World::WorldNode>();
  // The title covers the world: the valley is built a step a frame after the first frame (or at
  // once when a connection starts), so the title shows without waiting for it.
  auto valley_node = std::make_unique<Valley>();
  // Set before the node is added, so the flag is already there when the valley starts up. From
  // then on process() advances it with build_step(), or connect_to_server() finishes it with
  // build().
  valley_node->build_later = true;
  valley = &add_child(std::move(valley_node));
  pets = &make_child<CompanionViews>();
  mounts = &make_child<MountViews>();
  weather = &make_child<WeatherParticles>();
  rig = &make_child<CameraRig>();
  rig->collision = &world->collision();
  hud = &make_child<Hud>();
  status_fx = &make_child<StatusFx::StatusFx>("EfectosDeEstado");
  auto_pilot = &make_child<AutoPilot>();
  auto_pilot->game = AutoPilot::game_of(*this, player_, views_);
  rig->camera().make_current();
  // Every effect-pack scene and the common effects drawn once out of sight, so the first
  // portal, crit or strike finds them ready.
  world->call_deferred([this] { Ravesk::warm_up(*world); });
}

void Main::build_navigation() {
  // 5. The movement-target marker, navigation, the path follower and the town figures.
  marker = &add_child(WorldInput::build_marker());
  navigation = &make_child<NavigationRegion>();
  auto follower = std::make_unique<PathFollower>();
  // The follower gets its access to the game before it joins the tree, so it never runs there
  // without it.
  follower->game = PathFollower::game_of(*this, player_, views_);
  traveler = &add_child(std::move(follower));
  folk = &make_child<TownFolk>();
  traveler->arrived.connect(*this, [this] { walks_.arrive(); });
}

// When no hub was found nothing is connected: start-up goes on, but no server message reaches the
// game.
void Main::wire_hub() {
  if (!hub_) return;
  Net::Hub& n = *hub_;
  n.welcomed.connect(*this, [this](int64_t peer) { _on_welcomed(peer); });
  n.snapshot_received.connect(
      *this, [this](const Bytes& rows, const List& veins) { views_.on_snapshot(rows, veins); });
  n.profiles_received.connect(*this, [this](const List& list) { views_.on_profiles(list); });
  n.self_received.connect(*this, [this](const Dict& d) {
    // Stored before the player handles the record, so whatever on_self() reaches reads the new
    // values and not the previous ones.
    views_.last_self = d;
    player_.on_self(d);
  });
  n.monsters_received.connect(*this,
                              [this](const FloatArray& packed) { views_.on_monsters(packed); });
  n.event_received.connect(*this, [this](const std::string& kind, const Dict& data) {
    // The general handler sees each event first. A "quest_done" then also goes to the player and a
    // "teleport" to the walks, so these second handlers run on the state the first one left.
    events_->on_event(kind, data);
    if (kind == "quest_done") player_.quest_done(data.get_text("id"));
    if (kind == "teleport") walks_.teleported();
  });
  n.gear_received.connect(*this, [this](const Dict& d) {
    views_.my_gear = d;
    hud->set_record("gear", d);
  });
  n.daily_received.connect(*this, [this](const Dict& d) { hud->set_record("daily", d); });
  n.clan_received.connect(*this, [this](const Dict& d) {
    views_.my_clan = d.get_text("name");
    hud->set_clan_name(views_.my_clan);
    hud->set_record("clan", d);
  });
  n.war_received.connect(*this, [this](const Dict& d) { on_war(d); });
  n.world_received.connect(*this, [this](const Dict& d) {
    // A world message without a market leaves the HUD's market record as it was.
    if (d.has("market")) hud->set_record("market", d.get("market"));
  });
  n.story_received.connect(*this, [this](const Dict& d) { on_story(d); });
  n.rune_received.connect(*this, [this](const Dict& d) {
    if (GameScreen* runes = hud->screen(ScreenId::RUNES)) runes->show_result(d);
    // The match is exact: any other outcome, a missing one included, plays the alarm sound at
    // -10.0 instead of the reward at -4.0.
    if (d.get_text("outcome") == "UPGRADE_PLUS_2") {
      Sfx::ui(this, "reward", -4.0);
    } else {
      Sfx::ui(this, "pvp_alarm", -10.0);
    }
  });
  n.report_received.connect(*this, [this](const Dict& d) {
    if (GameScreen* report = hud->screen(ScreenId::REPORT)) report->show_result(d);
  });
}

// Ties session and account flow in both directions: the flow queries the session through closures
// and the link pointer, and the session reports success, failure and closure through three
// callbacks.
void Main::wire_account() {
  auto flow = std::make_unique<AccountFlow>();
  flow->args = args;
  flow->legacy = session_.identity();
  flow->link = &session_.link();
  flow->remote_address = [this] { return session_.remote_address(); };
  flow->link_up = [this] { return session_.link_up(); };
  // The move leaves `flow` empty, so its fields are filled above and `account` is used from here
  // on.
  account = &add_child(std::move(flow));
  hud->add_overlay(*account->screen);
  account->cancelled.connect(*this, [this] { _on_disconnected(LOGIN_CLOSED); });
  // Skin, hero and look are read when the token arrives and not when this is wired, so a hero
  // chosen in the meantime is the one that joins. The `skin` and `look` arguments win over the
  // remembered values, and the remembered look is kept per hero.
  account->join_ready.connect(*this, [this](const std::string& token) {
    const std::string skin =
        UserArgs::has(args, "skin") ? UserArgs::get(args, "skin") : last_skin();
    const std::string& hero = player_.my_hero;
    const std::string look =
        UserArgs::has(args, "look") ? UserArgs::get(args, "look") : Looks::last(hero);
    session_.link().c_join(session_.player_name(), token, hero, skin, look);
  });
  session_.on_connected = [this] { account->on_connected(); };
  // Failure and closure follow one pattern: the account flow is told first, then
  // _on_disconnected() resets the game and shows the matching message on the menu.
  session_.on_failed = [this] {
    account->on_connection_failed();
    _on_disconnected(CONNECT_FAILED);
  };
  session_.on_closed = [this] {
    account->on_server_closed();
    _on_disconnected(SERVER_CLOSED);
  };
}

// --- Connection ---------------------------------------------------------------------------------

void Main::connect_to_server(const std::string& host, const std::string& player_name) {
  valley->build();  // the world stands before the welcome
  // A true result means the attempt is under way, not that it succeeded; the outcome comes later
  // through session_.on_connected or on_failed. False is shown as a bad address and ends the
  // attempt here.
  if (!session_.open(host, player_name)) {
    hud->show_menu(UserArgs::BAD_ADDRESS);
    return;
  }
  hud->show_menu(CONNECTING);
}

// --- Ticks --------------------------------------------------------------------------------------

void Main::process(double delta) {
  // The first call raises the counter to 1 and builds nothing; from the second on, each frame does
  // one step. Once the valley is built the left-hand test fails and the counter stays put.
  if (!valley->built() && ++frames_begun_ > 1) valley->build_step();
  views_.keep_hero_seen(rig->camera().global_position(), delta);
  // A view of our own made while a cinematic plays stays hidden too.
  if (cinematic() && player_.me) player_.me->set_visible(false);
  fps_time_ += delta;
  ++fps_frames_;
  // Dividing by the time measured, not by 1, keeps the figure right when the last frame overruns:
  // 34 frames of 0.03 s make 1.02 s and give 33.3, not 34. Until the first window closes fps_
  // stays 0.
  if (fps_time_ >= 1.0) {
    fps_ = double(fps_frames_) / fps_time_;
    fps_time_ = 0.0;
    fps_frames_ = 0;
  }
}

// The session is stepped on each tick but need not give a value; on ticks without one the HUD
// keeps the last figure.
void Main::_update_ping(double delta) {
  if (auto ms = session_.ping(delta)) hud->set_ping(*ms);
}

// The queue is flushed before the player's tick, and the maps are fed last so that they get the
// position this tick produced.
void Main::physics_process(double delta) {
  _update_ping(delta);
  player_.flush_queue();
  player_.tick(delta);
  _feed_maps();
}

void Main::_feed_maps() {
  // Outside the game, without an own avatar or while dead, the maps keep the values they last had.
  // The test of `me` also covers its dereference further down.
  if (!session_.joined() || !player_.me || views_.my_data.get_bool("dead")) return;
  // The cast is unchecked: it relies on the HUD keeping a MapScreen under ScreenId::MAP, as the
  // one below relies on a RegionMapPanel. A null screen stays null and is skipped.
  if (auto* map = static_cast<MapScreen*>(hud->screen(ScreenId::MAP))) {
    map->map->route = traveler->path();
  }
  if (auto* regions = static_cast<RegionMapPanel*>(hud->screen(ScreenId::REGIONS))) {
    regions->player_level = views_.my_data.get_int("level", 1);
    regions->player_position = player_.me->global_position();
  }
}

// --- Welcome and disconnect ---------------------------------------------------------------------

void Main::_on_welcomed(int64_t peer) {
  session_.welcome(peer);
  // Each stay in the game starts from domain 0, whatever was set before.
  valley->set_domain(0);
  hud->show_game(session_.player_name());
}

// The player's and the rig's pointers to the own avatar are cleared before views_.leave(), so
// neither still points at a view when the views are given up. The session is dropped after that,
// and the menu with its message comes last.
void Main::_on_disconnected(std::string_view message) {
  session_.leave();
  player_.me = nullptr;
  _ambience->stop();
  auto_pilot->set_enabled(false);
  auto_pilot->reset();
  rig->follow(nullptr);
  // There is only a toggle to call, so the test matters: without it, a rig with mouse look off
  // would have it switched on.
  if (rig->mouse_look) rig->toggle_mouse_look();
  views_.leave();
  session_.drop();
  hud->show_menu(message);
}

// A playing cinematic gets the event first and ends the matter if it takes it. Events it declines
// still reach the world input, even during the scene.
void Main::_unhandled_input(input::InputEvent& e) {
  if (CinematicPlayer* playing = cinematic(); playing && playing->unhandled_input(e)) return;
  world_input->unhandled(e);
}

// --- Graphics -----------------------------------------------------------------------------------

void Main::_set_graphics(std::string_view profile) {
  graphics = Graphics::sanitize(profile);
  view_.node = this;
  // The height from the last resize wins. Before any resize the interface is asked, and with
  // neither at hand the view keeps the height it had.
  if (window_height_ > 0) {
    view_.size_height = window_height_;
  } else if (const ui::Gui* gui = ui::Gui::of(tree())) {
    view_.size_height = gui->pixel_size().y;
  }
  Graphics::apply(view_, graphics);
  // Sent after Graphics::apply, which sets up the view whose quality is passed on. A listener
  // connected after start-up has missed the first signal and can read view() instead.
  view_changed.emit(view_.quality, graphics);
}

void Main::on_window_resized(glm::ivec2 pixels) {
  // A height of 0 fails the > 0 test in _set_graphics(), which then asks the interface for its
  // size.
  window_height_ = pixels.y;
  _set_graphics(graphics);
}

void Main::_toggle_quality() {
  // Steps on from the profile in use, even one forced by the arguments, and saves the result. A
  // forced run therefore stores a profile once the quality is toggled.
  const std::string next = Graphics::next(graphics);
  Graphics::save(next);
  _set_graphics(next);
  hud->notify(fmt::format("Gráficos: {}", Graphics::display_name(next)));
}

// --- Hub records --------------------------------------------------------------------------------

void Main::on_war(const Dict& data) {
  Dict& war = views_.war;
  war = data;
  const auto now = static_cast<int64_t>(std::time(nullptr));
  // Server time minus local time in seconds: a server at 1000 and a local clock at 990 give 10,
  // and adding that to the local clock gives server time again. Without a `now` entry the offset
  // is 0. It is set before the HUD gets the record.
  war.set("offset", data.get_int("now", now) - now);
  hud->set_record("war", war);
}

void Main::on_story(const Dict& data) {
  // Stored first, because _maybe_cinematic() reads the story from views_ and not from an argument.
  views_.story = data;
  // A record without progress sends an empty one, so the HUD does not go on showing the old
  // progress.
  hud->set_record("progress", data.has("progress") ? data.get("progress") : Value(Dict{}));
  if (GameScreen* chronicle = hud->screen(ScreenId::CHRONICLE)) chronicle->set_story(data);
  _maybe_cinematic();
  if (auto* regions = static_cast<RegionMapPanel*>(hud->screen(ScreenId::REGIONS))) {
    regions->quest_step = data.sub("quest").get_int("step", 0);
  }
  player_.on_story();
}

// --- Chapter cinematics -------------------------------------------------------------------------

CinematicPlayer* Main::cinematic() const {
  // The tree owns the player and this reference is weak, so the result is null once the scene has
  // finished or its node is gone.
  return cinematic_.get();
}

void Main::_maybe_cinematic() {
  // Bot runs and the `no-cinematics` argument stop just the automatic start; a replay calls
  // play_cinematic() directly and still plays.
  if (UserArgs::has(args, "bot") || UserArgs::has(args, "no-cinematics")) return;
  const Dict& story = views_.story;
  const int chapter = Cinematics::pending(Cinematics::sanitize(story.get("cinematics")),
                                          QuestDb::sanitize(story.get("quest")));
  // The server learns that a chapter was seen only when the scene ends. A story record that
  // arrives before it has noted this can still name the same chapter, and the set keeps it from
  // starting again.
  if (chapter > 0 && !cinematic_sent.contains(chapter)) play_cinematic(chapter);
}

CinematicPlayer* Main::play_cinematic(int chapter, bool replay) {
  // One cinematic at a time. A due chapter turned away here does not enter cinematic_sent, so a
  // later story record can try it again.
  if (cinematic()) return nullptr;
  auto made = std::make_unique<CinematicPlayer>();
  made->hero = player_.my_hero;
  made->look = Looks::last(player_.my_hero);
  CinematicPlayer& player = add_child(std::move(made));
  // The HUD and the avatar are hidden after play() has succeeded, so a chapter without a scene
  // leaves nothing to undo but the added child.
  if (!player.play(chapter)) {
    remove_child(player);
    return nullptr;
  }
  cinematic_ = WeakRef<CinematicPlayer>(player);
  hud->set_visible(false);
  if (player_.me) player_.me->set_visible(false);
  if (!replay) cinematic_sent.insert(chapter);
  // The reference is cleared first; otherwise process() would hide the avatar again and the next
  // cinematic would be refused. `me` is tested anew because the own view may have come or gone
  // during the scene.
  player.finished.connect(*this, [this, replay](int done, bool) {
    cinematic_.reset();
    hud->set_visible(true);
    if (player_.me) player_.me->set_visible(true);
    // The connection may have been lost while the scene played, so the report is sent only if the
    // player is still in the game.
    if (!replay && session_.joined()) session_.link().c_world("cine_seen", std::to_string(done));
  });
  return &player;
}

// --- Report context -----------------------------------------------------------------------------

Dict Main::_report_context() const {
  Dict ctx;
  ctx.set("version", std::string(ZERAV_VERSION));
  struct utsname u {};
  // If uname fails the report still names a system, the fixed "Linux".
  ctx.set("os", ::uname(&u) == 0 ? std::string(u.sysname) : std::string("Linux"));
  ctx.set("device", device_model());
  // Rounded to the nearest whole number, so 33.3 is sent as "33"; a report made in the first
  // second carries "0".
  ctx.set("fps", fmt::format("{}", int(std::lround(fps_))));
  glm::ivec2 size{0, 0};
  // Without an interface the size stays zero and is reported as "0x0".
  if (const ui::Gui* gui = ui::Gui::of(tree())) size = gui->pixel_size();
  ctx.set("screen", fmt::format("{}x{}", size.x, size.y));
  return ctx;
}

void Main::exit_tree() {
  // Drops the connection without going through _on_disconnected(), as the menu and the views leave
  // the tree along with this node.
  session_.drop();
}

}  // namespace zerav

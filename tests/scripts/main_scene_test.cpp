// The main scene controller without a server: start-up order, the forwarding of every HUD
// request to exactly one remote call, welcome, ping and disconnect, and bad addresses.
#include "scripts/main_scene.hpp"

#include "art/valley.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "scripts/account_flow.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/traveler.hpp"
#include "shared/graphics.hpp"
#include "shared/net.hpp"
#include "tests/scripts/controller_fixture.hpp"
#include "ui/hud.hpp"
#include "ui/login_screen.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace zerav;

namespace {

using MainScene = test::ControllerTest;

// Children are compared by index right after start, with no frame stepped, so the whole set must
// already stand when start returns.
TEST_F(MainScene, StartUpOrder) {
  Main& m = start({"--token=prueba"});
  std::vector<std::string> names;
  for (Node& c : m.children()) names.push_back(c.name());
  const std::vector<std::string> want = {"World",    "Valle",   "Acompanantes", "Monturas",
                                         "Clima",    "Camara",  "HUD",          "EfectosDeEstado",
                                         "Auto",     "Destino", "Navegacion",   "Ruta",
                                         "Aldeanos", "Musica",  "Ambiente",     "Cuentas"};
  // The sixteen names are a prefix: children may follow "Cuentas", but one inserted or swapped
  // earlier shifts the indexes and fails. The assertion also keeps the loop from reading past the
  // end of names.
  ASSERT_GE(names.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(names[i], want[i]) << i;
  EXPECT_TRUE(m.rig->camera().is_current());
  EXPECT_EQ(m.account->screen->parent(), &m.hud->root()) << "the form lies over the HUD";
  // The --token value ends up in the account flow's legacy field and is not written to
  // identity.txt in the test's directory.
  EXPECT_EQ(m.account->legacy, "prueba");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "identity.txt"));
  EXPECT_EQ(m.player().my_hero, "kaelen");
}

// The title covers the world: nothing of the valley is built before the first frame; it is
// built over the frames after it, with the profile asked for meanwhile, and stands at once when
// a connection starts.
TEST_F(MainScene, ValleyIsBuiltAfterTheFirstFrameOrWhenAConnectionStarts) {
  // "baja" is an accepted alias: the profile it gives reports itself as "rendimiento", checked
  // below once the valley stands.
  Main& m = start({"--token=t", "--calidad=baja"});
  EXPECT_FALSE(m.valley->built());
  tree_->step(1.0 / 60.0);
  EXPECT_FALSE(m.valley->built()) << "the first frame waits for nothing of the world";
  EXPECT_EQ(m.valley->environment(), nullptr);
  // The build takes a number of frames that the test does not fix. Thirty steps, half a second of
  // scene time, bound the wait, so a build that never ends fails at the assertion instead of
  // hanging.
  for (int i = 0; i < 30 && !m.valley->built(); ++i) tree_->step(1.0 / 60.0);
  ASSERT_TRUE(m.valley->built());
  EXPECT_NE(m.valley->environment(), nullptr);
  EXPECT_FALSE(m.valley->terrain_views().empty());
  EXPECT_EQ(m.valley->profile(), "rendimiento");
  EXPECT_FALSE(m.valley->high_quality);
  // Resetting the tree destroys the first scene, so m must not be used from here on. The second
  // scene steps no frame before the check, which leaves connect_to_server as the only thing that
  // can have built its valley.
  tree_.reset();
  Main& again = start({"--token=t"});
  again.connect_to_server("127.0.0.1:24999", "Mei");
  EXPECT_TRUE(again.valley->built()) << "the world stands before the welcome";
}

TEST_F(MainScene, ArgumentsAtStartUp) {
  // The saved profile differs on purpose from the one forced below; were they equal, a forced
  // profile overwriting the saved one would go unnoticed.
  Graphics::save("equilibrado");
  Graphics::reset();
  Main& m = start({"--calidad=baja", "--clase=mei", "--cam=0.5,-0.3,14", "--token=t"});
  EXPECT_EQ(m.graphics, "rendimiento");
  EXPECT_EQ(Graphics::saved(), "equilibrado") << "a forced profile is not remembered";
  EXPECT_EQ(m.player().my_hero, "mei");
  EXPECT_EQ(m.hud->selected_hero(), "mei");
  EXPECT_EQ(m.hud->screens.at("auto")->hero, "mei");
  // Yaw is the first number of --cam and distance the third, so 0.5,-0.3,14 gives a yaw of 0.5 and
  // a distance of 14.
  EXPECT_FLOAT_EQ(m.rig->yaw, 0.5f);
  EXPECT_FLOAT_EQ(m.rig->distance, 14.0f);
  tree_.reset();
  // Unknown values are not errors: "ultra" leaves the profile at "equilibrado", the one saved
  // above, and "nadie" leaves the hero at "kaelen".
  Main& n = start({"--calidad=ultra", "--clase=nadie", "--token=t"});
  EXPECT_EQ(n.graphics, "equilibrado");
  EXPECT_EQ(n.player().my_hero, "kaelen");
}

TEST_F(MainScene, ProfileIsAppliedAgainOnResizeAndByTheQualityButton) {
  Main& m = start({"--token=t", "--calidad=rendimiento"});
  std::vector<std::string> applied;
  // Connected after start, so the profile applied at start-up is not in the list and the two
  // resizes account for both entries expected below.
  m.view_changed.connect(
      m, [&](const Graphics::ViewQuality&, const std::string& p) { applied.push_back(p); });
  m.on_window_resized({1280, 720});
  const double small = m.view().quality.render_scale;
  // Doubling the window to 1440 lines keeps the profile name but must lower the render scale,
  // since the same cap on height is now a smaller share of the window.
  m.on_window_resized({2560, 1440});
  ASSERT_EQ(applied, (std::vector<std::string>{"rendimiento", "rendimiento"}));
  EXPECT_LT(m.view().quality.render_scale, small) << "the height cap follows the window";
  // The button steps through the profiles from the current one: "rendimiento" goes to "alto", and
  // the next press to "equilibrado".
  m.hud->quality_pressed.emit();
  EXPECT_EQ(applied.back(), "alto");
  EXPECT_EQ(Graphics::saved(), "alto") << "the button remembers its choice";
  EXPECT_EQ(m.hud->notice(), "Gráficos: Alto");
  m.hud->quality_pressed.emit();
  EXPECT_EQ(m.hud->notice(), "Gráficos: Equilibrado");
}

TEST_F(MainScene, ActionsWaitForTheWelcomeAndTheOwnAvatar) {
  Main& m = start({"--token=t"});
  const float distance = m.rig->distance;
  // The same six actions are raised at each stage, so only the state of the scene can explain a
  // different result. The camera is among them because it waits too, though it sends nothing.
  auto press_all = [&] {
    for (const char* a : {"attack", "skill", "ultimate", "jump", "potion_hp", "camera"})
      m.hud->action_pressed.emit(a);
  };
  press_all();
  EXPECT_TRUE(link.calls.empty()) << "before the welcome";
  m._on_welcomed(2);
  press_all();
  EXPECT_TRUE(link.calls.empty()) << "joined, but no own avatar yet";
  EXPECT_FLOAT_EQ(m.rig->distance, distance) << "the camera did not zoom";
  // The own avatar is set by hand, as no server sends one. With the welcome already given, this is
  // the last condition the actions wait for.
  m.player().me = &m.make_child<AvatarView>();
  press_all();
  EXPECT_EQ(link.calls.size(), 5u) << "every action but the camera is sent";
  EXPECT_NE(m.rig->distance, distance);
}

// Each request is raised through the HUD's signals or methods, as its screens would, and read back
// from the recorded link. Welcome and own avatar come first because actions are dropped without
// them.
TEST_F(MainScene, EveryHudRequestIsExactlyOneRemoteCall) {
  Main& m = start({"--token=t"});
  m._on_welcomed(2);
  m.player().me = &m.make_child<AvatarView>();
  Hud& h = *m.hud;
  // One request per row: what labels a failure, raise triggers it, and call with args is the exact
  // remote call expected, argument types included.
  struct Row {
    const char* what;
    std::function<void()> raise;
    const char* call;
    List args;
  };
  const glm::vec3 p{3.0f, 0.0f, -4.0f};
  // Some requests are reshaped on the way. A story purchase joins its two texts with a colon,
  // "meridian:ren", but an empty id adds none, "pillar"; invitation answers carry an empty second
  // text; the death screen's "city" becomes "revive_city".
  const Row rows[] = {
      {"action", [&] { h.action_pressed.emit("skill"); }, "c_action", {"skill"}},
      {"item", [&] { h.item_requested.emit("equip", 41); }, "c_item", {"equip", int64_t{41}}},
      {"unequip", [&] { h.item_requested.emit("unequip", 7); }, "c_item", {"unequip", int64_t{7}}},
      {"chat", [&] { h.chat_sent.emit("hola"); }, "c_chat", {"hola"}},
      {"claim", [&] { h.claim_requested.emit("m3"); }, "c_claim", {"m3"}},
      {"buy with id",
       [&] { h.story_buy.emit("meridian", "ren"); },
       "c_story",
       {"buy", "meridian:ren"}},
      {"buy alone", [&] { h.story_buy.emit("pillar", ""); }, "c_story", {"buy", "pillar"}},
      {"clan", [&] { h.clan_requested.emit("join", "Loto"); }, "c_clan", {"join", "Loto"}},
      {"party", [&] { h.party_requested.emit("invite", "9"); }, "c_party", {"invite", "9"}},
      {"world", [&] { h.world_requested.emit("room", "2"); }, "c_world", {"room", "2"}},
      {"rune", [&] { h.rune_requested.emit("fuse", "a"); }, "c_rune", {"fuse", "a"}},
      {"clan invite", [&] { h.invite_answered("clan", "decline"); }, "c_clan", {"decline", ""}},
      {"party invite", [&] { h.invite_answered("party", "accept"); }, "c_party", {"accept", ""}},
      {"teleport", [&] { h.teleport_to("piedra_3"); }, "c_world", {"teleport", "piedra_3"}},
      {"revive", [&] { h.death->chosen.emit("city"); }, "c_action", {"revive_city"}},
  };
  for (const Row& r : rows) {
    // Cleared for each row, so a count of one belongs to this request alone; that count is
    // asserted before the first call is indexed.
    link.calls.clear();
    r.raise();
    ASSERT_EQ(link.calls.size(), 1u) << r.what;
    EXPECT_EQ(link.calls[0].first, r.call) << r.what;
    EXPECT_EQ(link.calls[0].second, r.args) << r.what;
  }
  // The valley map's travel walks by route: the follower sends the target as it goes.
  link.calls.clear();
  // Travel only lays a path ending at p. The first target goes out when the tree steps, hence no
  // call before the step and at least one after it.
  h.travel_requested.emit(p);
  EXPECT_TRUE(link.calls.empty());
  ASSERT_TRUE(m.traveler->active());
  EXPECT_EQ(m.traveler->path().back(), p);
  tree_->step(1.0 / 60.0);
  ASSERT_FALSE(link.of("c_target").empty());
  // The report carries the context built at send time: five texts.
  link.calls.clear();
  h.report_requested.emit("bug", "se cayó");
  ASSERT_EQ(link.calls.size(), 1u);
  EXPECT_EQ(link.calls[0].first, "c_report");
  // The context is the third argument, after the kind and the player's text.
  const Dict& ctx = link.calls[0].second[2].dict();
  for (const char* key : {"version", "os", "device", "fps", "screen"}) {
    EXPECT_TRUE(ctx.get(key).is_text()) << key;
  }
  EXPECT_EQ(ctx.get_text("version"), "0.1.0");
  // Local requests send nothing.
  link.calls.clear();
  h.hero_chosen.emit("sora");
  h.jump_held.emit(true);
  h.auto_toggled.emit("attack", true);
  EXPECT_TRUE(link.calls.empty());
  EXPECT_EQ(m.player().my_hero, "sora");
  EXPECT_TRUE(m.player().touch_jump);
  EXPECT_TRUE(m.auto_pilot->enabled());
}

TEST_F(MainScene, WelcomePingAndDisconnect) {
  Main& m = start({"--token=t"});
  m.session().set_player_name("Mei");
  // 120 steps of a sixtieth make two seconds of ping time.
  for (int i = 0; i < 120; ++i) m._update_ping(1.0 / 60.0);
  EXPECT_TRUE(m.hud->ping_text().empty()) << "no round trip before the welcome";
  m._on_welcomed(5);
  EXPECT_TRUE(m.joined());
  EXPECT_EQ(m.session().my_id(), 5);
  EXPECT_TRUE(m.hud->in_game());
  EXPECT_EQ(m.valley->domain(), 0);
  auto& view = m.make_child<AvatarView>();
  // The same view is registered under the session's own id, 5, and as the player's avatar, so the
  // disconnect has to drop both references.
  m.views().avatars[5] = &view;
  m.player().me = &view;
  const Dict raid{{"monster", int64_t{3}}, {"boss", "Rey Lobo"}, {"max_hp", 900.0}};
  m.views().set_raid(raid);
  m.views().war = Dict{{"lords", "Loto"}};
  m._on_disconnected(Main::SERVER_CLOSED);
  EXPECT_FALSE(m.joined());
  EXPECT_EQ(m.views().raid, raid) << "the raid view is not cleared";
  EXPECT_TRUE(m.views().war.empty()) << "the war state is";
  EXPECT_EQ(m.player().me, nullptr);
  EXPECT_TRUE(m.views().avatars.empty());
  // The view is only queued for deletion and no frame has run since, so the reference can still be
  // read here.
  EXPECT_TRUE(view.is_queued_for_deletion());
  EXPECT_FALSE(m.hud->in_game());
  EXPECT_EQ(m.hud->menu_message(), "El servidor cerró la conexión.");
}

TEST_F(MainScene, BadAddressesStayOnTheMenu) {
  // One port is not a number, one lies below the valid range and one above its end at 65535. The
  // address passed to connect_to_server has no port, so the one from --port is used.
  for (const char* port : {"abc", "0", "99999"}) {
    Main& m = start({"--token=t", std::string("--port=") + port});
    m.connect_to_server("127.0.0.1", "Mei");
    EXPECT_EQ(m.hud->menu_message(), "La dirección no es válida.") << port;
    EXPECT_EQ(m.session().peer(), nullptr);
    tree_.reset();
  }
  Main& m = start({"--token=t"});
  // Here the address brings its own port, and the empty name is replaced by "Discípulo". The peer
  // exists as soon as the call returns, before any answer, and the hub must share that same peer.
  m.connect_to_server("127.0.0.1:24999", "");
  EXPECT_EQ(m.hud->menu_message(), "Conectando...");
  EXPECT_EQ(m.session().player_name(), "Discípulo");
  ASSERT_NE(m.session().peer(), nullptr);
  EXPECT_EQ(Net::find_hub(m)->peer(), m.session().peer());
  // Closing the form while logging in goes back to the menu with its reason.
  m.account->screen->ask();
  // Hiding counts as giving up the login because ask() opened the form first; the session then
  // lets go of its peer.
  m.account->screen->hide();
  EXPECT_EQ(m.hud->menu_message(), "Ingresá a tu cuenta para jugar.");
  EXPECT_EQ(m.session().peer(), nullptr);
}

// Records are emitted on the hub's own signals, so the handlers run as for a received message,
// without a connection.
TEST_F(MainScene, HubRecordsReachTheirPlaces) {
  Main& m = start({"--token=t"});
  Net::Hub& hub = *Net::find_hub(m);
  Dict prof;
  prof.set("id", 7);
  prof.set("name", "Lyra");
  hub.profiles_received.emit(List{Value(prof)});
  EXPECT_EQ(m.views().profiles().at(7).get_text("name"), "Lyra");
  Dict clan;
  clan.set("name", "Loto");
  hub.clan_received.emit(clan);
  EXPECT_EQ(m.views().my_clan, "Loto");
  Dict world;
  world.set("weather", "x");
  hub.world_received.emit(world);
  EXPECT_FALSE(m.hud->records.has("market")) << "a market-less world record changes nothing";
  Dict war;
  war.set("now", int64_t{0});
  hub.war_received.emit(war);
  // The offset is not in the record; it is added on arrival. With a server time of 0 it falls
  // below minus one billion, as zero minus a Unix clock would.
  EXPECT_LT(m.views().war.get_int("offset"), -1'000'000'000);
  Dict rune;
  rune.set("outcome", "UPGRADE_PLUS_2");
  hub.rune_received.emit(rune);
  EXPECT_EQ(m.hud->screens.at("runes")->result.get_text("outcome"), "UPGRADE_PLUS_2");
  // Account replies go to the account flow, which hears the hub itself.
  m.account->screen->ask();
  Dict bad;
  bad.set("ok", false);
  bad.set("text", "Usuario o contraseña incorrectos.");
  hub.account_received.emit(bad);
  EXPECT_EQ(m.account->screen->status(), "Usuario o contraseña incorrectos.");
}

// This test builds its own tree without the fixture, with the hub in place before the main scene
// is made.
TEST(BotDriver, DrivesOnlyThroughTheHooks) {
  SceneTree tree;
  tree.root().make_child<Net::Hub>();
  // The process id in the path keeps test processes running side by side out of each other's user
  // files.
  files::set_user_dir_override(std::filesystem::temp_directory_path() /
                               ("zerav_bot_" + std::to_string(::getpid())));
  auto& m = tree.root().make_child<Main>(std::vector<std::string>{"--bot", "--token=t"});
  ASSERT_NE(m.bot, nullptr);
  for (int i = 0; i < 90; ++i) tree.step(1.0 / 60.0);
  // After a second and a half the bot's move is a direction of length one; the bounds leave room
  // for float rounding.
  EXPECT_GT(glm::length(m.player().bot_move), 0.99f);
  EXPECT_LE(glm::length(m.player().bot_move), 1.0001f);
  files::set_user_dir_override({});
}

}  // namespace

TEST_F(MainScene, AttacksWaitForTheirCooldownAndTheCameraKeySendsNothing) {
  Main& m = start({"--token=t"});
  m._on_welcomed(2);
  m.player().me = &m.make_child<AvatarView>();
  link.calls.clear();
  // The first bolt is sent and starts its cooldown. The jump does not wait for it, so two calls
  // are recorded: bolt, then jump.
  m.player().do_action("bolt");
  m.player().do_action("bolt");  // 12 s left: dropped, nothing buffered
  m.player().do_action("jump");
  ASSERT_EQ(link.calls.size(), 2u);
  EXPECT_EQ(link.calls[0].second, (List{"bolt"}));
  EXPECT_EQ(link.calls[1].second, (List{"jump"}));
  EXPECT_TRUE(m.player().attacks.queued.empty());

  const float d = m.rig->distance;
  m.player().do_action("camera");
  // The camera key switches between a near and a far view six apart, turning at ten: from 8 it
  // goes to 14, and from 14 back to 8.
  EXPECT_FLOAT_EQ(m.rig->distance, d < 10.0f ? d + 6.0f : d - 6.0f);
  EXPECT_EQ(link.calls.size(), 2u);
}

// The valley boss end to end against zerav-server, drawn offscreen at 1280x720: the game's client
// and a second player (a protocol bot) walk to the boss when it comes out and strike it; every
// telegraph the server sends shows its ground mark at once where the strike will land, the mark
// fills until the strike's time and then goes, and every blow that lands on the hero was warned
// of by a mark shown beforehand. Pictures of marks mid-warning stay with ZERAV_KEEP_FRAMES set.
#include "art/boss_fx.hpp"
#include "engine/core/scene_tree.hpp"
#include "scripts/main_scene.hpp"
#include "server/bot.hpp"
#include "server/world.hpp"
#include "shared/events_db.hpp"
#include "shared/net.hpp"
#include "tests/scripts/client_driver.hpp"
#include "ui/hud.hpp"
#include "vfx/pack_scene.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace zerav;
using server::Bot;
using server::BotOptions;
using server::BotStage;
using server::GameWorld;

namespace {

using test::flat;
using test::slurp;

constexpr int64_t VALLEY_BOSS = 34;
constexpr double REACH = 2.5;
constexpr double BLOW_EVERY = 0.7;

class BossFight : public test::ClientDriver {
 protected:
  BossFight() : ClientDriver("boss", {1280, 720}) {}
};

// A mark as the test saw it over the frames.
struct Seen {
  double first = 0.0, last = 0.0;
  float progress = 0.0f;
  bool area = false;  // the effect pack's area warning of a circle
};

float progress_of(const render::MeshInstance3D& m) {
  const auto v = m.instance_shader_parameter("progress");
  return v ? std::get<float>(*v) : 0.0f;
}

std::optional<glm::vec3> boss_at(const Main& m) {
  for (const Value& v : m.views().beasts()) {
    const Dict& r = v.dict();
    if (r.get_int("id") == VALLEY_BOSS && !r.get_bool("dead")) return glm::vec3(r.get_vec3("pos"));
  }
  return std::nullopt;
}

TEST_F(BossFight, TwoPlayersFightTheValleyBossAndEveryStrikeIsMarkedBeforeItLands) {
  Main& m = start_client();
  ASSERT_TRUE(run_until([&] { return m.player().me != nullptr; }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  // The second player.
  const auto world = GameWorld::build();
  BotOptions o;
  o.host = "127.0.0.1";
  o.port = static_cast<uint16_t>(port_);
  o.tls_name = "localhost";
  o.ca_pem = slurp(dir_ / "cert.pem");
  Bot mate(o, *world);
  ASSERT_TRUE(mate.connect());
  auto service = [&] {
    mate.poll(0);
    mate.tick(tree_->frame_delta());
  };
  ASSERT_TRUE(run_until([&] { return mate.stage() == BotStage::CONNECTED; }, 30.0, service));
  mate.account("register", "companero", "clave-muy-segura");
  ASSERT_TRUE(run_until([&] { return !mate.last_account().empty(); }, 30.0, service));
  ASSERT_TRUE(mate.last_account().get_bool("ok")) << mate.last_account().get_text("text");
  mate.join(mate.last_account().get_text("token"));
  ASSERT_TRUE(run_until([&] { return mate.me().has_value(); }, 30.0, service));

  // Both wait at the boss's ground for it to come out (two minutes after the server starts).
  const glm::vec3 spot = Events::BOSS_SPOT;
  m.player().move_to(spot + glm::vec3(-3.0f, 0.0f, 3.0f));
  mate.target(spot + glm::vec3(3.0f, 0.0f, 3.0f));
  ASSERT_TRUE(run_until([&] { return boss_at(m).has_value(); }, Events::BOSS_FIRST + 30.0, service))
      << slurp(dir_ / "server.log");

  // Every mark, by node, with the frames it was seen in (tree clock).
  double t = 0.0;
  std::map<const Node*, Seen> marks;
  auto look = [&] {
    tree_->root().for_each_descendant([&](const Node& n) {
      const auto* mesh = dynamic_cast<const render::MeshInstance3D*>(&n);
      const auto* area = dynamic_cast<const PackScene*>(&n);
      const bool warning = area && area->kind() == PackKind::AREA_WARNING;
      if (!warning && (!mesh || n.name() != "Aviso")) return;
      auto [it, fresh] = marks.try_emplace(&n, Seen{t, t, 0.0f, warning});
      it->second.last = t;
      if (mesh) it->second.progress = progress_of(*mesh);
    });
  };
  const int64_t me_id = m.session().my_id();
  int telegraphs = 0, marked_at_once = 0, phases = 0, drawn_marks = 0;
  std::vector<double> pictures_due;
  std::vector<double> blows_on_me;
  Net::find_hub(m)->event_received.connect(*main_, [&](const std::string& kind, const Dict& d) {
    if (kind == "boss_phase") ++phases;
    if (kind == "hit" && d.get_int("player", 0) == me_id && d.get_int("by", -1) < 0)
      blows_on_me.push_back(t);
    if (kind != "telegraph") return;
    ++telegraphs;
    // The show has run by now: a fresh mark (or the pack's area warning for a circle) stands on
    // the struck point.
    const glm::vec3 at(d.get_vec3("pos"));
    const bool circle = d.get_text("shape", "circle") == "circle";
    drawn_marks += !circle;
    bool found = false;
    tree_->root().for_each_descendant([&](const Node& n) {
      const auto* mesh = dynamic_cast<const render::MeshInstance3D*>(&n);
      const auto* area = dynamic_cast<const PackScene*>(&n);
      if (circle && area && area->kind() == PackKind::AREA_WARNING && !marks.count(&n))
        found |= flat(area->global_position(), at) < 0.2;
      if (!circle && mesh && n.name() == "Aviso" && progress_of(*mesh) == 0.0f)
        found |= flat(mesh->global_position(), at) < 0.2;
    });
    marked_at_once += found;
    if (pictures_due.size() < 3) pictures_due.push_back(t + d.get_float("seconds") * 0.6);
  });

  double next_blow = 0.0, next_mate = 0.0;
  int pictures = 0;
  auto fight = [&] {
    t += tree_->frame_delta();
    service();
    look();
    if (!pictures_due.empty() && t >= pictures_due.front()) {
      pictures_due.erase(pictures_due.begin());
      shot(fmt::format("aviso_{}.png", pictures++));
    }
    const auto boss = boss_at(m);
    if (!boss) return;
    if (AvatarView* me = m.player().me) {
      if (m.views().own_entry().get_bool("dead")) {
        m.session().link().c_action("revive_here");
      } else if (flat(me->position(), *boss) > REACH) {
        m.player().move_to(*boss);
      } else if (t >= next_blow) {
        m.player().do_action("attack");
        next_blow = t + BLOW_EVERY;
      }
    }
    if (const auto mine = mate.me()) {
      if (mine->dead) {
        mate.action("revive_here");
      } else if (flat(mine->pos, *boss) > REACH) {
        mate.target(*boss);
      } else if (t >= next_mate) {
        mate.action("attack");
        next_mate = t + BLOW_EVERY;
      }
    }
  };
  run_until([&] { return telegraphs >= 8 && pictures >= 3; }, 120.0, fight);
  // Let the last warnings run out.
  run_until([] { return false; }, 3.0, fight);

  ASSERT_GE(telegraphs, 4) << "the boss fought back with its telegraphed strikes";
  EXPECT_EQ(marked_at_once, telegraphs) << "each telegraph marks its point the moment it comes";
  int filled = 0;
  for (const auto& [node, s] : marks) {
    if (!s.area && s.last < t - 0.5) filled += s.progress > 0.8f;  // gone: it had filled up first
  }
  EXPECT_GE(filled, drawn_marks) << "marks fill over their warning time, then go";
  // A blow on the hero lands under a mark shown for a while before it.
  for (const double when : blows_on_me) {
    bool warned = false;
    for (const auto& [node, s] : marks) warned |= s.first <= when - 0.2 && s.last >= when - 0.5;
    EXPECT_TRUE(warned) << "a blow at " << when << " s came without a mark";
  }
  EXPECT_EQ(BossFx::mesh_count() <= BossFx::MESH_CACHE, true);
  mate.disconnect();
}

}  // namespace

// The layered effects in the game at "alto", against zerav-server on loopback, in the game's
// offscreen drawing:
// - the game's client (kaelen) and seven protocol bots, one for each other hero, hunt wolves by
//   the refuge until their ultimates are charged and fire them one after another; the client
//   draws every hero's ultimate through its own recipe, and the level it gains through its own;
// - a client of the level whose valley boss is drawn in layered effects waits for it, sees its
//   arrival, its specials on its telegraphs, its blows and its rage, fells it, holds its chest
//   and wins the loot in it.
// Pictures of each moment stay for a look with ZERAV_KEEP_FRAMES set.
#include "art/beast.hpp"
#include "engine/core/scene_tree.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "server/bot.hpp"
#include "server/store.hpp"
#include "server/world.hpp"
#include "shared/boss_body.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/classes.hpp"
#include "shared/combat.hpp"
#include "shared/events_db.hpp"
#include "shared/net.hpp"
#include "shared/skill_db.hpp"
#include "tests/scripts/client_driver.hpp"
#include "ui/hud.hpp"
#include "vfx_hd/hd_bridge.hpp"
#include "vfx_hd/hd_fx.hpp"
#include "vfx_hd/hd_recipes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <map>
#include <memory>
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
// Within the shortest blow (2.6 m times the shortest hero reach, 0.9) with room for the lag of
// the rows.
constexpr double REACH = 1.6;
constexpr double BLOW_EVERY = 0.7;
// The bots keep near the client, so that it has their avatars and the camera sees them.
constexpr double HUNT_AROUND = 14.0;
constexpr double KEEP_NEAR = 9.0;
constexpr double STUCK = 4.0;
constexpr double SHUN = 15.0;
// Ultimates one at a time, each with the stage to itself for a moment.
constexpr double ULTIMATE_GAP = 2.5;
constexpr double QUIET = 1.2;
// Pictures a moment after the impact, which a slow strike (mei's) brings a second late.
constexpr double PICTURE_AFTER = 0.3;

std::string user_of(std::string_view hero) {
  return "cuenta" + std::string(hero);
}
std::string pass_of(std::string_view hero) {
  return "clave-de-" + std::string(hero) + "-segura";
}

// One of the fighters: the client itself (no bot) or a bot.
struct Fighter {
  std::string hero;
  std::unique_ptr<Bot> bot;
  double next_blow = 0.0;
  bool ultimate_sent = false;
  // The prey hunted, the nearest it came and when, and the prey given up until a time.
  int64_t prey = 0;
  double best_gap = 1e9, since_closer = 0.0;
  std::map<int64_t, double> shunned;
};

class HdInGame : public test::ClientDriver {
 protected:
  HdInGame() : ClientDriver("hd_juego", {1280, 720}) {}
  // The noting book goes before what it notes into.
  ~HdInGame() override { HdFx::install_book({}); }

  // An account for each of `heroes`, written to the store while the server is down: kaelen at
  // `level`, one point of experience short of the next, the others at `others`.
  void seed_accounts(const std::vector<std::string_view>& heroes, int level, int others = 1) {
    test::stop_process(server_);
    ASSERT_GE(sodium_init(), 0);
    server::Store store;
    ASSERT_EQ(store.open(dir_ / "data" / server::STORE_FILE), "");
    for (std::string_view hero : heroes) {
      const std::string pass = pass_of(hero);
      char hash[crypto_pwhash_STRBYTES];
      ASSERT_EQ(crypto_pwhash_str(hash, pass.c_str(), pass.size(), crypto_pwhash_OPSLIMIT_MIN,
                                  crypto_pwhash_MEMLIMIT_MIN),
                0);
      ASSERT_TRUE(store.create_account({user_of(hero), "Heroe" + std::string(hero), hash}));
      const bool own = hero == "kaelen";
      ASSERT_TRUE(store.save_character(user_of(hero), own ? level : others,
                                       own ? Combat::xp_needed(level) - 1 : 0));
    }
    store.close();
    ASSERT_NO_FATAL_FAILURE(test::start_server(server_bin_, dir_, port_, server_));
  }

  // The client as kaelen at "alto", with every effect id it fires noted by the moment it asked
  // for the recipe (the tree's clock `t_`).
  Main& start_kaelen() {
    Main& m = start_client({"--calidad=alto", "--user=" + user_of("kaelen"),
                            "--pass=" + pass_of("kaelen"), "--clase=kaelen"});
    HdFx::RecipeBook book = HdFx::book();
    EXPECT_TRUE(book.layers) << "the game installs the catalogue";
    auto inner = book.layers;
    book.layers = [inner, this](std::string_view id) {
      fired_.try_emplace(std::string(id), t_);
      return inner ? inner(id) : HdFx::Recipe{};
    };
    HdFx::install_book(std::move(book));
    return m;
  }

  // Pictures due by the tree's clock; `step` takes those whose time has come.
  void picture_at(double when, std::string name) { due_.emplace_back(when, std::move(name)); }
  void step_pictures() {
    for (auto it = due_.begin(); it != due_.end();) {
      if (t_ < it->first) {
        ++it;
        continue;
      }
      shot(it->second);
      it = due_.erase(it);
    }
  }

  // A bot for each hero but kaelen, joined with its seeded account, after the client.
  void join_bots(const std::vector<std::string_view>& heroes) {
    world_ = GameWorld::build();
    fighters_.emplace_back().hero = "kaelen";
    for (std::string_view hero : heroes) {
      if (hero == "kaelen") continue;
      BotOptions o;
      o.host = "127.0.0.1";
      o.port = static_cast<uint16_t>(port_);
      o.tls_name = "localhost";
      o.ca_pem = slurp(dir_ / "cert.pem");
      o.name = "Bot" + std::string(hero);
      o.hero = std::string(hero);
      Fighter& f = fighters_.emplace_back();
      f.hero = std::string(hero);
      f.bot = std::make_unique<Bot>(o, *world_);
    }
    auto service = [this] { service_bots(); };
    for (Fighter& f : fighters_) {
      if (!f.bot) continue;
      ASSERT_TRUE(f.bot->connect()) << f.bot->error();
      ASSERT_TRUE(run_until([&] { return f.bot->stage() == BotStage::CONNECTED; }, 30.0, service));
      f.bot->account("login", user_of(f.hero), pass_of(f.hero));
      ASSERT_TRUE(run_until([&] { return !f.bot->last_account().empty(); }, 30.0, service));
      ASSERT_TRUE(f.bot->last_account().get_bool("ok")) << f.bot->last_account().get_text("text");
      f.bot->join(f.bot->last_account().get_text("token"));
      ASSERT_TRUE(run_until([&] { return f.bot->me().has_value(); }, 30.0, service)) << f.hero;
    }
  }
  // Where a fighter stands and whether it is down; nothing before it is in the game.
  struct Standing {
    glm::vec3 at;
    bool dead;
  };
  std::optional<Standing> standing(const Fighter& f) const {
    if (f.bot) {
      const auto row = f.bot->me();
      return row ? std::optional<Standing>(Standing{row->pos, row->dead}) : std::nullopt;
    }
    AvatarView* me = main_->player().me;
    if (!me) return std::nullopt;
    return Standing{me->position(), main_->views().own_entry().get_bool("dead")};
  }
  void act(Fighter& f, const std::string& word) {
    if (f.bot) {
      f.bot->action(word);
    } else if (word == "revive_here") {
      main_->session().link().c_action(word);  // the client's own buttons are for the living
    } else {
      main_->player().do_action(word);
    }
  }
  void go(Fighter& f, glm::vec3 to) {
    if (f.bot) {
      f.bot->target(to);
    } else {
      main_->player().move_to(to);
    }
  }
  // The camera turned so that the client looks toward `to`.
  void look_toward(glm::vec3 to) {
    AvatarView* me = main_->player().me;
    if (!me) return;
    const glm::vec3 d = to - me->position();
    if (glm::length(glm::vec2(d.x, d.z)) > 0.5f) face(glm::vec2(d.x, d.z));
  }
  void service_bots() {
    for (Fighter& f : fighters_) {
      if (!f.bot) continue;
      f.bot->poll(0);
      f.bot->tick(tree_->frame_delta());
    }
  }
  void TearDown() override {
    for (Fighter& f : fighters_)
      if (f.bot) f.bot->disconnect();
    ClientDriver::TearDown();
  }

  double t_ = 0.0;
  std::map<std::string, double> fired_;
  std::shared_ptr<const GameWorld> world_;
  std::vector<Fighter> fighters_;
  std::vector<std::pair<double, std::string>> due_;
};

std::optional<Dict> boss_row(const Main& m) {
  for (const Value& v : m.views().beasts()) {
    const Dict& r = v.dict();
    if (r.get_int("id") == VALLEY_BOSS) return r;
  }
  return std::nullopt;
}

struct Prey {
  int64_t id = 0;
  glm::vec3 at{0.0f};
};

// The nearest living monster to `from` within `reach` of `around`, from the client's rows, but
// those in `shunned` until their time.
std::optional<Prey> prey_for(const Main& m, glm::vec3 from, glm::vec3 around, double reach,
                             const std::map<int64_t, double>& shunned, double now) {
  std::optional<Prey> best;
  double near = 1e9;
  for (const Value& v : m.views().beasts()) {
    const Dict& r = v.dict();
    if (r.get_bool("dead") || r.get_text("kind") == "boss") continue;
    const int64_t id = r.get_int("id");
    if (auto it = shunned.find(id); it != shunned.end() && it->second > now) continue;
    const glm::vec3 at(r.get_vec3("pos"));
    if (flat(at, around) > reach) continue;
    if (const double d = flat(at, from); d < near) {
      near = d;
      best = Prey{id, at};
    }
  }
  return best;
}

// How near a hero strikes from: within its plain blow, with room for the lag of the rows.
double blow_reach(std::string_view hero) {
  const Combat::StrikeRow* row = Combat::skill("attack");
  return std::max(REACH, 0.8 * Classes::reach(hero, *row));
}

TEST_F(HdInGame, EveryHerosUltimateAndALevelAtHigh) {
  // The client above the wolves by the refuge; the bots at the first level, whose blows fell
  // nothing at once, so that each wolf takes many hits.
  constexpr int LEVEL = 7;
  std::vector<std::string_view> heroes(HdRecipes::HEROES.begin(), HdRecipes::HEROES.end());
  ASSERT_NO_FATAL_FAILURE(seed_accounts(heroes, LEVEL));
  Main& m = start_kaelen();
  ASSERT_TRUE(run_until([&] { return m.player().me != nullptr; }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  ASSERT_EQ(m.graphics, "alto");

  ASSERT_NO_FATAL_FAILURE(join_bots(heroes));
  std::map<int64_t, std::string> hero_of;
  for (const Fighter& f : fighters_) hero_of[f.bot ? f.bot->my_id() : m.session().my_id()] = f.hero;

  std::map<std::string, double> ultimates;  // hero -> when its ultimate strike came
  std::string unseen;                       // heroes whose ultimate came without their avatar
  bool own_level = false;
  double quiet_until = 0.0, next_ultimate = 0.0;
  Net::find_hub(m)->event_received.connect(*main_, [&](const std::string& kind, const Dict& d) {
    if (kind == "strike" && d.get_bool("ultimate", false)) {
      const auto it = hero_of.find(d.get_int("id", -1));
      if (it == hero_of.end() || ultimates.contains(it->second)) return;
      ultimates[it->second] = t_;
      AvatarView* caster = m.views().avatar(it->first);
      if (!caster) unseen += " " + it->second;
      if (caster) look_toward(caster->position());  // for the picture
      picture_at(t_ + HdBridge::impact_delay(it->second, "ultimate") + PICTURE_AFTER,
                 "ultimo_" + it->second + ".png");
    } else if (kind == "levelup" && d.get_int("id", -1) == m.session().my_id() && !own_level) {
      own_level = true;
      picture_at(t_ + 0.8, "nivel.png");
    }
  });

  auto fight = [&] {
    t_ += tree_->frame_delta();
    service_bots();
    step_pictures();
    AvatarView* me = m.player().me;
    if (!me) return;
    const glm::vec3 centre = me->position();
    for (Fighter& f : fighters_) {
      const std::optional<Standing> stand = standing(f);
      if (!stand) continue;
      if (stand->dead) {
        act(f, "revive_here");
        continue;
      }
      const bool own = !f.bot;
      if (!own && flat(stand->at, centre) > KEEP_NEAR) {
        go(f, centre);
        continue;
      }
      const std::optional<Prey> prey =
          prey_for(m, stand->at, centre, own ? 1e9 : HUNT_AROUND, f.shunned, t_);
      if (!prey) continue;
      const double gap = flat(stand->at, prey->at);
      const double reach = blow_reach(f.hero);
      // A prey it makes no way toward (up a rock, across water) is left for a while.
      if (prey->id != f.prey || gap < f.best_gap - 0.3) {
        f.prey = prey->id;
        f.best_gap = gap;
        f.since_closer = t_;
      } else if (t_ - f.since_closer > STUCK && gap > reach) {
        f.shunned[prey->id] = t_ + SHUN;
        f.prey = 0;
        continue;
      }
      if (gap > reach) {
        go(f, prey->at);
        continue;
      }
      const double charge = own ? m.views().own_entry().get_float("ultimate", 0.0)
                                : f.bot->self().get_float("ultimate", 0.0);
      if (charge >= Skills::ULTIMATE_FULL && !f.ultimate_sent && t_ >= next_ultimate) {
        act(f, "ultimate");
        f.ultimate_sent = true;
        next_ultimate = t_ + ULTIMATE_GAP;
        quiet_until = t_ + QUIET;
      } else if (t_ >= quiet_until && t_ >= f.next_blow) {
        act(f, "attack");
        f.next_blow = t_ + BLOW_EVERY;
      }
    }
  };
  const bool all =
      run_until([&] { return ultimates.size() == fighters_.size() && own_level && due_.empty(); },
                420.0, fight);

  std::string missing;
  for (const Fighter& f : fighters_)
    if (!ultimates.contains(f.hero)) missing += " " + f.hero;
  EXPECT_TRUE(all) << "ultimates missing:" << missing << "; own level " << own_level;
  EXPECT_EQ(unseen, "") << "ultimates came from heroes the client did not have in view";
  for (const auto& [hero, when] : ultimates) {
    const std::string id = "heroes/" + hero + "/ultimate";
    EXPECT_TRUE(fired_.contains(id)) << id << " was never drawn";
    if (fired_.contains(id)) {
      EXPECT_NEAR(fired_[id], when, 0.5) << id;
    }
  }
  if (own_level) {
    EXPECT_TRUE(fired_.contains("mundo/nivel"));
  }
}

TEST_F(HdInGame, TheValleyBossArrivesStrikesRagesAndFallsAtHigh) {
  // The valley boss comes for the level of the players on line, turn by turn among the few
  // that fit it. The players stand at the highest level that still brings the same bosses as
  // the lowest level whose every turn (and the next level's) is drawn in layered effects.
  auto turns = [](int l) {
    std::vector<std::string> ids;
    for (int64_t turn = 0; turn < BossEncounterManager::POOL_TOP; ++turn)
      ids.push_back(BossEncounterManager::pick(l, turn).get_text("id"));
    return ids;
  };
  auto all_live = [&](int l) {
    const auto ids = turns(l);
    return std::all_of(ids.begin(), ids.end(),
                       [](const std::string& id) { return HdBridge::boss_live(id); });
  };
  int level = 0;
  for (int l = 2; l < 99 && level == 0; ++l)
    if (all_live(l) && all_live(l + 1)) level = l;
  ASSERT_GT(level, 0) << "no level brings a valley boss drawn in layered effects";
  while (level < 98 && turns(level + 2) == turns(level)) ++level;
  const std::vector<std::string_view> heroes = {"kaelen", "thorne", "bram", "mei"};
  ASSERT_NO_FATAL_FAILURE(seed_accounts(heroes, level, level));
  Main& m = start_kaelen();
  ASSERT_TRUE(run_until([&] { return m.player().me != nullptr; }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  ASSERT_NO_FATAL_FAILURE(join_bots(heroes));

  int telegraphs = 0;
  bool chest = false, loot = false;
  Net::find_hub(m)->event_received.connect(*main_, [&](const std::string& kind, const Dict& d) {
    if (kind == "telegraph" && ++telegraphs <= 3)
      picture_at(t_ + 0.7 * d.get_float("seconds", 1.0),
                 fmt::format("especial_{}.png", telegraphs));
    if (kind == "chest" && !chest) {
      chest = true;
      picture_at(t_ + 1.0, "cofre.png");
    }
    if (kind == "loot" && !loot) {
      loot = true;
      picture_at(t_ + 0.6, "botin.png");
    }
  });
  bool came = false, raged = false, fell = false;
  std::string boss;
  double share = 1.0;  // of the boss's health left
  auto fight = [&] {
    t_ += tree_->frame_delta();
    service_bots();
    step_pictures();
    const std::optional<Dict> row = boss_row(m);
    if (row && !came && !row->get_bool("dead")) {
      came = true;
      picture_at(t_ + 1.6, "aparicion_jefe.png");
    }
    if (row && came && row->get_bool("dead")) fell = true;
    MonsterView* v = m.views().monster(VALLEY_BOSS);
    if (v && came && boss.empty()) boss = v->boss_id();
    if (v && v->model && !raged && v->model->find_child(HdFx::RAGE_NODE)) {
      raged = true;
      // A closer look at the boss for its rage's picture.
      look_toward(v->position());
      m.rig->zoom(-4.0f);
      picture_at(t_ + 2.0, "ira_jefe.png");  // the players' blows gone by then
    }
    if (row && v) share = row->get_float("hp") / std::max(v->max_hp(), 1.0);
    // Down to half, then its specials are awaited; below the rage, its aura before the end.
    const bool hold = !came || fell || (share < 0.6 && telegraphs < 2) || (share < 0.3 && !raged) ||
                      !due_.empty();
    // Each fighter goes to the boss's ground (by the chest once it fell) and strikes the boss
    // once its body is within reach of the blow.
    const glm::vec3 at = row && came && !fell ? glm::vec3(row->get_vec3("pos")) : Events::BOSS_SPOT;
    const double reach = REACH + BossBody::radius(boss);
    for (Fighter& f : fighters_) {
      const std::optional<Standing> stand = standing(f);
      if (!stand) continue;
      if (stand->dead) {
        act(f, "revive_here");
        continue;
      }
      const double gap = flat(stand->at, at);
      if (gap > REACH) go(f, at);
      if (hold || gap > reach || t_ < f.next_blow) continue;
      act(f, "attack");
      f.next_blow = t_ + BLOW_EVERY;
    }
  };
  const bool all =
      run_until([&] { return fell && raged && telegraphs >= 2 && loot && due_.empty(); },
                Events::BOSS_FIRST + Events::CHEST_SECONDS + 150.0, fight);
  EXPECT_TRUE(all) << "level " << level << ", boss " << boss << " came " << came << ", raged "
                   << raged << ", fell " << fell << ", telegraphs " << telegraphs << ", chest "
                   << chest << ", loot " << loot << ", health left " << share << "\n"
                   << slurp(dir_ / "server.log");
  if (chest) {
    EXPECT_TRUE(fired_.contains("mundo/cofre"));
  }
  if (loot) {
    EXPECT_TRUE(fired_.contains("mundo/botin"));
  }
  EXPECT_TRUE(fired_.contains("mundo/aparicion_jefe")) << "the arrival plays its effect";
  int specials = 0;
  for (const auto& [id, when] : fired_) {
    if (!id.starts_with("jefes/" + boss + "/")) continue;
    specials += !id.ends_with("/golpe") && !id.ends_with("/enojo");
  }
  EXPECT_GT(specials, 0) << "the telegraphs of " << boss << " play its specials";
  EXPECT_TRUE(fired_.contains("jefes/" + boss + "/golpe")) << "its blows play its own recipe";
}

}  // namespace

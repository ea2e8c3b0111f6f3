/*
 * Draws one monster from sparse server rows: sync() stores the newest position, facing and health
 * and fires the death, hurt, return and rage effects by comparing the row with the previous one,
 * while step() moves and turns the view toward that stored state. enter_tree() builds the body
 * first, then the plate, whose height depends on the body's look, and lays a boss definition over
 * both last. set_awake() stops the per-frame work by distance; rows still land while the view
 * sleeps.
 */
#include "scripts/monster.hpp"

#include "art/beast.hpp"
#include "art/boss_gait.hpp"
#include "art/dissolve.hpp"
#include "audio/combat_sounds.hpp"
#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/hex_colour.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/label_3d.hpp"
#include "scripts/net_follow.hpp"
#include "scripts/plate_bar.hpp"
#include "shared/boss_body.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/terrain.hpp"
#include "vfx_hd/hd_bridge.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <cmath>

namespace zerav {

namespace {

// Seconds, the unit in which NetFollow::velocity() judges the gap between two rows.
double now_seconds() {
  return double(clock::ticks_ms()) / 1000.0;
}

const char* common_name(std::string_view kind) {
  if (kind == "golem") return "Guardián de cristal";
  if (kind == "boss") return "Behemot de Cristal";
  return "Lobo espiritual";
}

// The visitor cannot end the walk, so after the first match the remaining nodes return at once.
// Null when no camera is current.
const render::Camera3D* current_camera(const Node& root) {
  const render::Camera3D* found = nullptr;
  root.for_each_descendant([&](const Node& n) {
    if (found) return;
    if (auto* c = dynamic_cast<const render::Camera3D*>(&n); c && c->is_current()) found = c;
  });
  return found;
}

}  // namespace

MonsterView::MonsterView() : Node3D("Monstruo") {}

MonsterView::~MonsterView() = default;

// --- Creation -------------------------------------------------------------------------------

void MonsterView::enter_tree() {
  // A view that enters the tree again keeps its first body and plate instead of growing a second
  // set.
  if (model) return;
  const bool boss = kind == "boss";
  auto body = std::make_unique<Beast>();
  body->look = spot_info.get_text("look", "wolf");
  if (body->look.empty()) body->look = "wolf";
  body->kind = boss ? "golem" : kind;
  if (boss) body->set_scale(glm::vec3(float(BOSS_SCALE)));
  if (!boss_def.empty()) {
    body->boss_id = boss_def.get_text("id");
    // Replaces the BOSS_SCALE set above when a view of kind "boss" also has a definition.
    body->set_scale(glm::vec3(float(BossBody::scale_of(body->boss_id))));
  }
  model = &add_child(std::move(body));
  build_plate();
  if (!boss_def.empty()) apply_boss(boss_def.get_text("id"));
}

void MonsterView::build_plate() {
  const bool boss = kind == "boss";
  // Kind "boss" counts as elite too, so the height and bar size choices test boss before elite.
  const bool elite = kind != "wolf";
  const bool lair = spot_info.get_bool("boss");
  const std::string look = model ? model->look : "wolf";
  if (boss) {
    top_ = 6.2;
  } else if (lair) {
    top_ = look == "treant" ? CreatureChoice::TREANT_TALL + 0.6 : 5.4;
  } else if (elite) {
    top_ = 3.5;
  } else {
    top_ = (look == "wolf" || look == "wisp" || look == "mist_fox") ? 1.65 : 2.2;
  }
  auto label = [this](std::string name, float font, float outline, glm::vec4 colour) {
    auto& l = make_child<ui::Label3D>(std::move(name));
    l.font_size = font;
    l.outline_size = outline;
    l.pixel_size = 0.0055f;
    l.no_depth_test = true;
    l.shared_atlas = true;
    l.render_priority = 3;
    l.cast_shadow = false;
    l.visibility_range_end = float(NAME_HIDE);
    l.modulate = colour;
    return &l;
  };
  // Elite wins over passive: the passive colour can only show on kind "wolf".
  std::string_view colour = elite ? "ffd27a" : spot_info.get_bool("passive") ? "a8e6a1" : "ff9d8a";
  name_ = label("Nombre", 34.0f, 9.0f, hex::rgba(colour));
  name_->set_text(fmt::format("{}  Nv. {}", display_name(), level()));
  if (elite || boss) {
    title_ = label("Titulo", 28.0f, 8.0f, hex::rgba("ff8a5c"));
    title_->set_text(boss ? "< Jefe del Valle >" : lair ? "< Jefe de las Ruinas >" : "< Élite >");
  }
  const glm::vec2 size = boss    ? glm::vec2(3.2f, 0.16f)
                         : elite ? glm::vec2(1.6f, 0.085f)
                                 : glm::vec2(0.9f, 0.085f);
  bar_ = &add_child(std::make_unique<PlateBar>(size));
  // From 26 to 45 a view of kind "boss" shows its bar alone, since both labels end at NAME_HIDE.
  bar_->visibility_range_end = float(boss ? BOSS_BAR_HIDE : NAME_HIDE);
  place_plate(top_);
}

// Stacks bar, name and title upward from `top`: 1.65 puts them at 1.65, 1.93 and 2.23. Parts not
// built yet are skipped.
void MonsterView::place_plate(double top) {
  top_ = top;
  if (bar_) bar_->set_position({0.0f, float(top), 0.0f});
  if (name_) name_->set_position({0.0f, float(top + 0.28), 0.0f});
  if (title_) title_->set_position({0.0f, float(top + 0.58), 0.0f});
}

// An id without a definition changes nothing. Called before the plate exists, it only stores the
// definition, and enter_tree() comes back here once the plate is built.
void MonsterView::apply_boss(std::string_view id) {
  Dict def = BossEncounterManager::by_id(id);
  if (def.empty()) return;
  boss_def = std::move(def);
  if (!name_) return;  // the plate is placed for it once the view is built
  name_->set_text(fmt::format("{}  Nv. {}", boss_def.get_text("name_es"),
                              boss_def.get_int("recommended_level", 1)));
  name_->modulate = hex::rgba(boss_def.get_text("color", "ffd27a"));
  if (title_) {
    title_->set_text(fmt::format("< {} >", BossEncounterManager::title_of(boss_def)));
  }
  if (!model) return;
  // Scale and worn model both feed body_height(), so they are set before the plate is placed by
  // it.
  model->set_scale(glm::vec3(float(BossBody::scale_of(id))));
  model->wear_boss(std::string(id));
  place_plate(body_height() + PLATE_ABOVE_BOSS);
}

// --- What the plate and the bars read ----------------------------------------------------------

std::string MonsterView::display_name() const {
  // Name, level and maximum health share one precedence: boss definition, then spot entry, then
  // the plain kind.
  if (!boss_def.empty()) return boss_def.get_text("name_es");
  if (!spot_info.empty()) return spot_info.get_text("name_es");
  return common_name(kind);
}

int MonsterView::level() const {
  if (!boss_def.empty()) return int(boss_def.get_int("recommended_level", 1));
  if (!spot_info.empty()) return int(spot_info.get_int("level", 1));
  return fixed_level;
}

double MonsterView::max_hp() const {
  if (!boss_def.empty()) return boss_def.get_float("max_hp", 1.0);
  if (!spot_info.empty()) return spot_info.get_float("max_hp", 1.0);
  return SpotSpawns::max_hp(kind, fixed_level);
}

// Without a boss model the golem's height stands in, whatever the look, and is still multiplied by
// the model's scale.
double MonsterView::body_height() const {
  const double scale = model ? double(model->scale().y) : 1.0;
  const double tall =
      model && model->boss_model() ? model->body_height() : CreatureChoice::GOLEM_TALL;
  return tall * scale;
}

// Wider than the rage test in sync(), which needs a definition: a lair spot without one roars and
// warns like a boss but never enrages.
bool MonsterView::is_boss() const {
  return kind == "boss" || !boss_def.empty() || spot_info.get_bool("boss");
}

std::string MonsterView::boss_id() const {
  return boss_def.get_text("id");
}

// --- Rows -----------------------------------------------------------------------------------

void MonsterView::alert(std::string_view kind_of_sound, double rise, double volume_db) {
  Node3D* world = parent_node3d();
  if (!world || !is_inside_tree()) return;
  Sfx::alert(world, CombatSounds::boss_sound(boss_id(), kind_of_sound),
             position() + glm::vec3(0.0f, float(rise), 0.0f), volume_db);
}

void MonsterView::roar() {
  if (!is_boss() || !is_inside_tree()) return;
  const double now = now_seconds();
  // The time is stored only when a roar plays, so hits refused here do not push the next roar
  // further away.
  if (!CombatSounds::may_roar(last_roar_, now)) return;
  last_roar_ = now;
  alert("roar", 2.0, CombatSounds::ROAR_DB);
}

// The effects compare the row with hp, was_alive_ and seen_dead_ from the row before, so those are
// overwritten only after the branches. A fall from 100 to 80 health flinches, a dead row plays the
// death, and a later living row brings a boss's arrival.
void MonsterView::sync(const Dict& row) {
  const double now = now_seconds();
  const glm::vec3 pos = row.get_vec3("pos");
  const bool dead = row.get_bool("dead");
  const double row_hp = row.get_float("hp");
  // A hidden monster coming back is placed outright with no velocity; otherwise it would glide in
  // from where it was last drawn.
  if (!is_visible() && !dead) {
    set_position(pos);
    velocity_ = glm::dvec3(0.0);
  } else {
    // Needs the previous row's position and time, so it runs before both are replaced below. With
    // last_row_ still -1 the gap is at least 1 s, over MAX_SAMPLE_GAP, and the estimate is zero.
    velocity_ = NetFollow::velocity(glm::dvec3(server_position), last_row_, glm::dvec3(pos), now);
  }
  last_row_ = now;
  since_row_ = 0.0;
  server_position = pos;
  server_yaw = row.get_float("yaw");
  // Later dead rows fail the visibility test, because the first one hides the view further down.
  if (is_visible() && dead && is_inside_tree()) {
    if (is_boss()) {
      alert("die", 1.5, CombatSounds::DIE_DB);
      // The victory music waits for a delay and plays only if the current camera stands within
      // WARN_REACH of the fallen boss.
      if (const auto* cam = tree() ? current_camera(tree()->root()) : nullptr;
          cam && glm::distance(cam->global_position(), position()) <= CombatSounds::WARN_REACH) {
        later(CombatSounds::VICTORY_DELAY,
              [this] { Sfx::ui(this, "cine_victory", -6.0, "Music", 0.0); });
      }
    } else if (Node3D* world = parent_node3d()) {
      Sfx::at(world, CombatSounds::mob_sound("die", model ? model->look : "wolf"),
              position() + glm::vec3(0.0f, float(DIE_RISE), 0.0f), DIE_DB);
    }
    // Dissolve stands in when die_in() reports false. A body whose last row was not alive gets
    // neither.
    if (was_alive_ && model && model->is_visible() && !model->die_in(parent_node3d())) {
      Dissolve::play(parent_node3d(), *model);
    }
  } else if (was_alive_ && !dead && row_hp < hp) {
    if (model) model->flinch();
    roar();
  } else if (!was_alive_ && !dead && seen_dead_ && is_boss() && is_inside_tree()) {
    // Needs an earlier dead row, so a boss seen for the first time does not count as arriving.
    alert("appear", 1.5, CombatSounds::ROAR_DB);
    // The arrival's warning, lightning and blast on the boss's ground.
    if (Node3D* world = parent_node3d()) HdBridge::world_fx(*world, "aparicion_jefe", pos);
  }
  seen_dead_ = seen_dead_ || dead;
  was_alive_ = !dead;
  set_visible(!dead);
  hp = row_hp;
  if (!boss_def.empty()) {
    // Strict on both ends: with 1000 maximum health, 250 is enraged, 350 is not, and 0 is not
    // either.
    const bool rage = hp > 0.0 && hp < RAGE_SHARE * max_hp();
    // Whether the rage is drawn layered is asked only when the look changes or an aura is due.
    const bool due = model && (rage != model->raging() || (rage && !rage_aura_));
    const bool layered = due && HdBridge::boss_live(boss_id(), "enojo");
    const bool switched_on = model && model->rage(rage, layered);
    // raging_ still holds the previous row's state, which limits the sound to the row where rage
    // begins.
    if (rage && !raging_ && is_visible() && is_inside_tree() && (switched_on || !model)) {
      alert("enrage", 2.0, CombatSounds::ROAR_DB);
    }
    if (rage && model && !rage_aura_ && layered) {
      // The aura never shrinks below 1.1: a body radius of 0.9 gives 1.1 * 1.5 = 1.65, while 0.3
      // stays at 1.1.
      const float radius =
          1.1f * std::max(1.0f, static_cast<float>(BossBody::radius(boss_id())) / 0.6f);
      rage_aura_ = WeakRef<Node3D>(HdBridge::boss_rage(*model, boss_id(), radius, 2.0f));
    } else if (!rage && rage_aura_) {
      HdFx::release(rage_aura_);
      rage_aura_ = {};
    }
    raging_ = rage;
  }
  // The floor keeps a zero maximum from dividing by zero; with zero health the bar then reads
  // empty.
  if (bar_) bar_->set_fill(hp / std::max(max_hp(), 1e-9));
}

void MonsterView::set_awake(const glm::vec3& viewer) {
  // Measured flat and from the server position, because the drawn position stands still while the
  // view sleeps.
  const glm::vec2 flat(viewer.x - server_position.x, viewer.z - server_position.z);
  const bool near = kind == "boss" || double(glm::length(flat)) < AWAKE_DISTANCE;
  if (near == awake_) return;
  awake_ = near;
  if (model) {
    model->set_visible(near);
    model->set_process(near);
  }
  set_process(near);
  // Rows may have moved the server position far while step() was off, so a waking view is placed
  // there rather than sliding.
  set_position(server_position);
}

// --- Every frame ------------------------------------------------------------------------------

void MonsterView::step(double delta) {
  // Processing is already off while asleep; this also covers direct calls to step().
  if (!awake_) return;
  const glm::vec3 here = position();
  const glm::vec2 gap(server_position.x - here.x, server_position.z - here.z);
  if (model) model->moving = double(glm::length(gap)) > MOVING_GAP;
  since_row_ += delta;
  set_position(glm::vec3(NetFollow::step(glm::dvec3(here), glm::dvec3(server_position), velocity_,
                                         since_row_, delta)));
  const double rate = kind == "boss" ? BOSS_TURN : NetFollow::turn_rate(velocity_);
  if (model) {
    glm::vec3 r = model->rotation();
    // Closes a share of the remaining angle that depends on elapsed time: at rate 14 and 1/60 s
    // about 21 percent, the short way round.
    r.y = float(r.y + num::shortest_angle(r.y, server_yaw) * (1.0 - std::exp(-rate * delta)));
    // A heavy boss leans with the ground under it.
    if (!boss_def.empty()) {
      const double radius = BossBody::row_of(boss_id()).radius;
      if (radius >= HEAVY_RADIUS) {
        // Uses the position and yaw already updated for this frame, so the lean matches the ground
        // now under the body.
        const glm::dvec2 tilt =
            BossGait::slope_tilt([](double x, double z) { return Terrain::height(x, z); },
                                 glm::dvec3(position()), r.y, radius * model->scale().x);
        r.x = float(tilt.x);
        r.z = float(tilt.y);
      }
    }
    model->set_rotation(r);
  }
}

}  // namespace zerav

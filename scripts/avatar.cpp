/*
 * Turns snapshot data and locally predicted strikes into the figure, plate, sounds and effects of
 * one player. Entering the tree builds the physics body, the figure, the trail and the plate;
 * set_info then refreshes the plate and starts death or revival, while predict plays a strike
 * early and remembers it for a short time. The per-frame step works in a fixed order: position and
 * facing first, then the speed and altitude measured from them, then the body state that the
 * channel, seat height and footsteps depend on. While the player is down, the corpse pose owns the
 * figure's height.
 */
#include "scripts/avatar.hpp"

#include "art/channel_fx.hpp"
#include "art/corpse.hpp"
#include "art/effects.hpp"
#include "art/humanoid.hpp"
#include "audio/combat_sounds.hpp"
#include "audio/hurt_voice.hpp"
#include "audio/sfx.hpp"
#include "engine/audio/players.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/hex_colour.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label_3d.hpp"
#include "scripts/plate_bar.hpp"
#include "shared/clans.hpp"
#include "shared/classes.hpp"
#include "shared/domains.hpp"
#include "shared/looks.hpp"
#include "shared/rules.hpp"
#include "shared/skins.hpp"
#include "shared/terrain.hpp"
#include "shared/weather.hpp"
#include "shared/world.hpp"
#include "ui/plate_text.hpp"
#include "vfx/energy.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

// Fraction of the remaining gap to close in this frame. Being exponential, it gives the same
// result for one long frame as for several short ones: rate 18 over 1/60 s closes about 26
// percent.
double ease(double rate, double delta) {
  return 1.0 - std::exp(-rate * delta);
}

// The size test must come first: with a tail longer than the text the subtraction would wrap
// around and substr would throw.
bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

AvatarView::AvatarView() : Node3D("Avatar"), hero(Classes::DEFAULT), look(Looks::DEFAULT) {}

AvatarView::~AvatarView() = default;

// --- Creation -------------------------------------------------------------------------------

void AvatarView::enter_tree() {
  // Entering the tree again keeps the body, figure and plate already built.
  if (body_) return;
  // The character body needs a world to refer to, so a view given none gets an empty one of its
  // own.
  if (!collision) {
    own_world_ = std::make_unique<physics::CollisionWorld>();
    own_world_->finish();
  }
  body_ = std::make_unique<physics::CharacterBody>(collision ? *collision : *own_world_);
  Movement::setup_body(*body_);
  // Picks up a position set by place() before the body existed.
  body_->position = glm::dvec3(position());
  // After the controller's tick, so the smoother records the stepped and reconciled body.
  set_process_priority(100);
  set_physics_process(true);
  build_model();
  trail_ = &Effects::trail(*this, Effects::hex(_element(is_local ? "7fd8ff" : "b48cff")), 0.15f);
  build_plate();
}

std::string AvatarView::_element(std::string_view fallback) const {
  const std::string chi = Skins::look(skin).get_text("chi");
  return chi.empty() ? std::string(fallback) : chi;
}

void AvatarView::build_model() {
  auto body = std::make_unique<Humanoid>();
  body->hero = hero;
  body->skin = skin;
  body->look = look;
  model = &add_child(std::move(body));
}

void AvatarView::build_plate() {
  auto label = [this](std::string name, float height, float font, std::string_view colour) {
    auto& l = make_child<ui::Label3D>(std::move(name));
    l.set_position({0.0f, height, 0.0f});
    l.font_size = font;
    l.outline_size = float(PLATE_OUTLINE);
    l.pixel_size = PLATE_PIXEL;
    l.no_depth_test = true;
    l.shared_atlas = true;
    l.render_priority = 3;
    l.cast_shadow = false;
    l.modulate = hex::rgba(colour);
    return &l;
  };
  title_ = label("Titulo", 2.62f, 28.0f, "d9b766");
  name_ = label("Nombre", 2.34f, 40.0f, is_local ? "f4ead2" : "ffd0c2");
  status_ = label("Estado", 1.95f, 24.0f, "ff6a4d");
  bar_ = &add_child(std::make_unique<PlateBar>(glm::vec2(0.8f, 0.065f)));
  bar_->set_position({0.0f, 2.12f, 0.0f});
}

// Zeroing the velocity keeps motion from before the move from carrying on at the new point. Before
// the body exists only the node moves.
void AvatarView::place(const glm::dvec3& point) {
  if (body_) {
    body_->position = point;
    body_->velocity = glm::dvec3(0.0);
  }
  set_position(glm::vec3(point));
}

void AvatarView::follow_body() {
  if (body_) set_position(glm::vec3(body_->position));
}

// --- Snapshot entries -------------------------------------------------------------------------

std::string AvatarView::rank_of(int level) {
  // Five levels to a rank: 1 to 5 give index 0, 6 to 10 give 1, and 16 upward stay at 3. The clamp
  // also covers levels below 1.
  const int index = std::clamp((level - 1) / 5, 0, int(RANKS.size()) - 1);
  return std::string(RANKS[size_t(index)]);
}

// The zone is looked up from server_position, so that field must be current before this call.
void AvatarView::set_info(const Info& info) {
  if (model) model->set_weapon(info.weapon);
  if (info.hp < last_hp_ && model) model->engage();
  last_hp_ = info.hp;
  const Rules::Zone zone = Rules::zone_at(server_position);
  if (name_) {
    name_->set_text(PlateText::plate_line(realm, info.name, info.clan_name, info.title));
    name_->modulate = hex::rgba(is_local ? "f4ead2" : "ffd0c2");
  }
  if (title_) {
    // A clan without a clan name takes the rank's place in the brackets; otherwise the rank shows
    // here and the clan name goes to the name line.
    const bool own_tag = !info.clan.empty() && info.clan_name.empty();
    title_->set_text("[" + (own_tag ? info.clan : rank_of(info.level)) + "]");
    std::string_view colour = "d9b766";
    if (!info.title.empty() || ends_with(info.clan, Clans::LORDS_TITLE)) {
      colour = "ffe08a";
    } else if (!info.clan.empty()) {
      colour = "7fe0b4";
    }
    title_->modulate = hex::rgba(colour);
  }
  if (status_) {
    std::string status = info.hostile && zone == Rules::Zone::CONTESTED ? "Hostil" : "";
    // Wanted replaces the hostile mark and shows in any zone, while hostility shows only in
    // contested ground.
    if (info.wanted) status = "BUSCADO";
    status_->set_text(status);
  }
  if (bar_) bar_->set_fill(info.max_hp > 0.0 ? info.hp / info.max_hp : 0.0);
  _set_down(info.dead);
  // Setting the name colour above also reset its alpha, and _set_down does nothing when the state
  // has not changed, so the dimming has to be applied again on each entry.
  if (name_) name_->modulate.a = down ? 0.5f : 1.0f;
}

void AvatarView::restyle(const std::string& new_skin, const std::string& new_look) {
  if (new_skin != skin) {
    skin = new_skin;
    look = new_look;
    // Without a figure the stored fields are enough, since build_model reads them later.
    if (!model) return;
    const glm::vec3 turn = model->rotation();
    const glm::vec3 at = model->position();
    auto fresh = std::make_unique<Humanoid>();
    fresh->hero = hero;
    fresh->skin = skin;
    fresh->look = look;
    fresh->set_rotation(turn);
    fresh->set_position(at);
    Humanoid* old = model;
    model = &add_child(std::move(fresh));
    // The old figure is freed later, so it is hidden now to keep the two from being drawn over
    // each other. The model pointer already refers to the new one.
    old->queue_free();
    old->hide();
    return;
  }
  if (new_look != look) {
    look = new_look;
    if (model) model->set_look(look);
  }
}

void AvatarView::_set_down(bool dead) {
  // Entries repeat the dead flag, so the effects below run only when it changes.
  if (dead == down) return;
  down = dead;
  since_death_ = 0.0;
  if (dead) {
    play_at(HurtVoice::hero_voice(hero), -3.0, 1.0);
    if (is_local) Sfx::ui(this, "cine_defeat", -8.0, "Music", 0.0);
    burst_at("8c7a9e", 2.6, 0.1);
    pillar_at("a68ae0", 0.55);
    if (name_) name_->modulate.a = 0.5f;
  } else {
    // Undoes the corpse pose. The pitch must be cleared here because step() writes it only while
    // the player is down.
    if (model) {
      glm::vec3 r = model->rotation();
      model->set_rotation({0.0f, r.y, r.z});
      glm::vec3 p = model->position();
      model->set_position({p.x, 0.0f, p.z});
    }
    if (name_) name_->modulate.a = 1.0f;
    pillar_at("ffd27a", 0.8);
    play_at("tp_arrive", -6.0);
  }
}

// --- Strikes and hops -------------------------------------------------------------------------

std::string AvatarView::action_for(std::string_view hero_id, std::string_view kind) {
  if (kind == "bolt") return "skill";
  if (kind == "whirl" && Classes::stats(hero_id).weapon == "bow") return "skill";
  return std::string(kind);
}

void AvatarView::predict(std::string_view kind, std::optional<glm::vec3> at) {
  const std::string action = action_for(hero, kind);
  if (at) _face(*at);
  const double draw = model ? model->draw_delay() : 0.0;
  if (model) model->play_action(action);
  // Only one prediction is kept; a newer strike replaces it.
  predicted_ = Prediction{action, now_ms(), draw};
}

double AvatarView::_predicted_elapsed(std::string_view action) {
  // Asking about another action leaves the stored prediction in place; only age drops it below. At
  // 500 ms it still counts, at 501 ms it is gone.
  if (!predicted_ || predicted_->action != action) return -1.0;
  const double elapsed = double(now_ms() - predicted_->ms) / 1000.0;
  if (elapsed > PREDICT_WINDOW) {
    predicted_.reset();
    return -1.0;
  }
  return elapsed;
}

void AvatarView::_face(const glm::vec3& point) {
  const glm::vec3 here = position();
  // Yaw 0 looks along +Z, and a point straight along +X gives a quarter turn. Both yaws are
  // written because step() turns local views by one and remote views by the other.
  const double yaw = std::atan2(double(point.x - here.x), double(point.z - here.z));
  state.yaw = yaw;
  server_yaw = yaw;
  fast_turn_ = FAST_TURN_SECONDS;
}

void AvatarView::hop(std::string_view kind) {
  if (kind != "double_jump") return;
  if (model) model->play_action("flip");
  play_at("double_jump", -3.0);
  const std::string tone = _element("9fe4ff");
  burst_at(tone, 3.0, 0.1);
  hop_rune(tone);
}

// --- Drawing offset ---------------------------------------------------------------------------

glm::vec3 AvatarView::drawing_offset() const {
  if (!is_local || !smooth_ticks) return glm::vec3(0.0f);
  const double fraction = tree() ? tree()->tick_fraction() : 1.0;
  glm::dvec3 off = smoother_.offset(glm::dvec3(position()), fraction);
  // Smoothing is horizontal only; the figure's height is set by the seat and the corpse pose.
  off.y = 0.0;
  return glm::vec3(off);
}

glm::vec3 AvatarView::visual_position() const {
  return position() + drawing_offset();
}

void AvatarView::physics_process(double) {
  if (is_local) smoother_.record(glm::dvec3(position()));
}

// --- Per frame --------------------------------------------------------------------------------

double AvatarView::altitude() const {
  // Distance to the floor, tried in order: a local body on its floor is at 0 without a ray, then a
  // ray against the collision world, then the terrain height, which can give a negative result.
  const glm::vec3 p = position();
  if (is_local && body_ && body_->is_on_floor()) return 0.0;
  if (collision) {
    const glm::dvec3 feet(p);
    if (auto hit = collision->ray(feet + glm::dvec3(0.0, FLOOR_PROBE_UP, 0.0),
                                  feet - glm::dvec3(0.0, FLOOR_PROBE_DOWN, 0.0), World::MASK)) {
      // The ray starts above the feet, so it may hit slightly higher than them; that counts as
      // standing.
      return std::max(0.0, feet.y - hit->position.y);
    }
  }
  return double(p.y) - Terrain::height(p.x, p.z);
}

bool AvatarView::wind_playing() const {
  return wind_ && wind_->is_playing();
}

void AvatarView::burst_at(std::string_view colour, double reach, double rise) {
  // Hosted by the parent, so the burst stays where it happened while the avatar moves on.
  Node3D* world = parent_node3d();
  if (!world || !is_inside_tree()) return;
  Effects::burst(*world, position() + glm::vec3(0.0f, float(rise), 0.0f), Effects::hex(colour),
                 float(reach));
}

void AvatarView::pillar_at(std::string_view colour, double radius) {
  Node3D* world = parent_node3d();
  if (!world || !is_inside_tree()) return;
  Effects::pillar(*world, position(), Effects::hex(colour), float(radius));
}

void AvatarView::hop_rune(std::string_view colour) {
  Node3D* world = parent_node3d();
  if (!world || !is_inside_tree()) return;
  auto& disc = Energy::rune(*world, position(), Effects::hex(colour), HOP_RUNE_RADIUS, 1.0f);
  auto material = std::static_pointer_cast<render::ShaderMaterial>(disc.material_override);
  render::MeshInstance3D* d = &disc;
  // The tween holds the material by shared pointer and frees the disc when done. The radius grows
  // from 1.3 to 1.95 m while the thickness stays the same.
  disc.create_tween()
      .property([d](glm::vec3 s) { d->set_scale(s); }, glm::vec3(1.0f),
                glm::vec3(HOP_RUNE_GROW, 1.0f, HOP_RUNE_GROW), HOP_RUNE_SECONDS)
      .ease(Ease::QUART_OUT)
      .parallel()
      .property([material](float v) { Energy::_fade(v, *material); }, 1.0f, 0.0f, HOP_RUNE_SECONDS)
      .ease(Ease::QUART_OUT)
      .on_finished([d] { d->queue_free(); });
}

void AvatarView::play_at(std::string_view sound, double volume_db, double rise) {
  Node3D* world = parent_node3d();
  if (!world || !is_inside_tree()) return;
  Sfx::at(world, sound, position() + glm::vec3(0.0f, float(rise), 0.0f), volume_db);
}

std::string AvatarView::step_sound_here() const {
  const glm::vec3 p = position();
  const bool road = Rules::zone_at(p) == Rules::Zone::ROAD;
  const int room = Domains::is_room(p) ? Domains::index_of(p) : -1;
  return std::string(CombatSounds::step_sound(road, Weather::at(p), room));
}

void AvatarView::step(double delta) {
  if (!model) return;
  // A negative frame time would make ease() move values away from their targets.
  const double d = std::max(delta, 0.0);
  // 1. The drawn body trails the physics position by the tick smoother's offset.
  const glm::vec3 off = drawing_offset();
  glm::vec3 mp = model->position();
  model->set_position({off.x, mp.y, off.z});

  // 2. Turning toward the wanted facing.
  const double wanted = is_local ? state.yaw : server_yaw;
  fast_turn_ = std::max(0.0, fast_turn_ - d);
  const double rate = fast_turn_ > 0.0 ? FAST_TURN_RATE : TURN_RATE;
  glm::vec3 turn = model->rotation();
  // Turning by the shortest angle avoids a full spin where the yaw wraps. At 60 frames per second
  // the normal rate closes about 26 percent of the gap, the fast one about 49.
  turn.y = float(turn.y + num::shortest_angle(turn.y, wanted) * ease(rate, d));
  model->set_rotation(turn);

  // 3. Remote following.
  if (!is_local) {
    glm::vec3 p = position();
    if (glm::distance(p, server_position) > REMOTE_SNAP) p = server_position;
    p += (server_position - p) * float(ease(REMOTE_RATE, d));
    set_position(p);
  }

  // 4. Corpse fall.
  if (down) {
    since_death_ += d;
    const Corpse::Pose pose = Corpse::at(since_death_);
    glm::vec3 r = model->rotation();
    model->set_rotation({float(pose.pitch), r.y, r.z});
    glm::vec3 q = model->position();
    model->set_position({q.x, float(pose.height), q.z});
  }

  // 5. Ground speed.
  const glm::vec3 here = position();
  const double dt = std::max(d, 0.001);
  double vertical = 0.0;
  if (last_position_) {
    const glm::vec2 flat(here.x - last_position_->x, here.z - last_position_->z);
    // The cap keeps a teleport from looking like a dash: from rest, one 1/60 s frame at 24 m/s
    // lifts the smoothed speed to about 6.8, under DASH_SPEED.
    const double raw = std::min(double(glm::length(flat)) / dt, MAX_GROUND_SPEED);
    speed_ += (raw - speed_) * ease(SPEED_RATE, d);
    vertical = double(here.y - last_position_->y) / dt;
  }
  last_position_ = here;
  model->speed = speed_;

  // 6. The flight trail.
  trail_on_ = flying && is_visible_in_tree();
  if (trail_) trail_->set_emitting(trail_on_);

  // 7. Dash whoosh.
  const bool fast = speed_ > DASH_SPEED;
  if (fast && !flying && !dashing_) play_at("dash", -4.0);
  // Updated in flight too, so coming out of flight at speed makes no whoosh.
  dashing_ = fast;

  // 8. Landings, measured against the floor under the body.
  const double alt = altitude();
  if (alt > AIRBORNE) {
    // Keeps the fastest descent seen while airborne, since the speed in the landing frame may
    // already be lower.
    fall_speed_ = std::max(fall_speed_, -vertical);
  } else {
    // A fall at 15 m/s gives a burst of reach 3.8 and emits a strength of 0.4. The reset
    // afterwards makes each fall land once.
    if (fall_speed_ > LAND_MIN && fall_speed_ < LAND_MAX) {
      burst_at("e8d7b0", 2.0 + 0.12 * fall_speed_, 0.08);
      if (model) model->play_action("land");
      landed.emit((fall_speed_ - LAND_MIN) * LAND_GAIN);
    }
    fall_speed_ = 0.0;
  }

  // 9-11. The body's state and height.
  std::string s = "idle";
  // The first match wins, so mining shows only when the player is grounded and nearly still.
  if (flying) {
    s = "fly";
  } else if (alt > JUMP_ALTITUDE) {
    s = "jump";
  } else if (speed_ > DASH_SPEED) {
    s = "dash";
  } else if (speed_ > RUN_SPEED) {
    s = "run";
  } else if (mining) {
    s = "mine";
  }
  const bool mounted = seat > 0.0 && !flying;
  if (mounted) s = "idle";
  body_state_ = s;
  model->state = body_state_of(s);
  // Needs the model state set just above and the yaw turned earlier in this frame.
  update_channel();
  if (!down) {
    glm::vec3 q = model->position();
    model->set_position({q.x, mounted ? float(seat) : 0.0f, q.z});
  }

  // 13. Footsteps.
  if (!mounted) {
    if (s != "run") {
      // Starting at 0.6 of a stride makes the first footstep of a run come after 0.92 m instead of
      // 2.3.
      walked_ = 0.6 * STRIDE;
    } else {
      walked_ += speed_ * d;
      if (walked_ >= STRIDE) {
        walked_ = 0.0;
        ++steps_;
        play_at(step_sound_here(), is_local ? -8.0 : -12.0);
      }
    }
  }

  // 14. Altitude wind, local only.
  if (is_local) {
    // The flag, not the pointer, marks the attempt, so a loop that could not be made is not
    // requested again every frame.
    if (!wind_made_) {
      wind_made_ = true;
      wind_ = Sfx::loop(this, "wind_night", -10.0);
    }
    if (wind_) {
      const bool windy = flying || alt > WIND_ALTITUDE;
      if (windy && !wind_->is_playing()) {
        wind_->play();
      } else if (!windy && wind_->is_playing()) {
        wind_->stop();
      }
    }
  }
}

void AvatarView::update_channel() {
  const bool mine = model->state == BodyState::MINE;
  if (!channel) {
    if (!mine) return;
    channel = &make_child<ChannelFx>();
  }
  channel->set_visible(mine);
  if (!mine) return;
  // From the nearest vein, 1.8 m over the ground there, to just before the hands.
  const glm::vec3 here = position();
  glm::vec3 nearest = Rules::VEINS[0];
  for (const glm::vec3& v : Rules::VEINS) {
    if (glm::distance(glm::vec2(v.x, v.z), glm::vec2(here.x, here.z)) <
        glm::distance(glm::vec2(nearest.x, nearest.z), glm::vec2(here.x, here.z)))
      nearest = v;
  }
  // Both ends are relative to the view. The yaw lives on the model and not on this node, so the
  // hand offset is turned by hand below.
  channel->from = Terrain::on_ground(nearest.x, nearest.z) + glm::vec3(0.0f, 1.8f, 0.0f) - here;
  const float yaw = model->rotation().y;
  channel->to =
      glm::vec3(0.0f, 1.15f, 0.0f) + glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) * 0.55f;
}

}  // namespace zerav

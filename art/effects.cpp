/*
 * Spawns short visual effects as child nodes and shows hit numbers on reused labels. Sparks, rings
 * and pillars free their own node when their particles or tween end, while a trail stays with its
 * parent. Numbers go through a pool node under each world: damage_number picks a slot, dresses its
 * label, stops the old animation and starts one that hides the label at the end, which frees it
 * for the next pick. The drift sign and the ring mesh are shared between worlds.
 */
#include "art/effects.hpp"

#include "art/kit.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/effect_emitter.hpp"
#include "engine/render/ribbon.hpp"
#include "shared/graphics.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zerav::Effects {

// ---- Self-cleaning effects -------------------------------------------------------------------

glm::vec4 hex(std::string_view six) {
  return Kit::color(six);
}

// Additive light sums to the same result in any order, so overlapping dots need no sorting, and
// without depth writes the clear corners of a dot's square do not cut out what lies behind.
std::shared_ptr<render::StandardMaterial> spark(const glm::vec4& color) {
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_texture = render::soft_dot_texture();
  m->albedo_color = color;
  m->state.unshaded = true;
  m->state.blend = render::BlendMode::ADD;
  m->state.cull = render::CullMode::DISABLED;
  m->state.depth_write = false;
  m->billboard = render::BillboardMode::PARTICLES;
  m->billboard_keep_scale = true;
  return m;
}

void sparks(Node3D& world, const glm::vec3& at, const glm::vec4& color, int amount) {
  auto& p = world.make_child<render::CPUParticles3D>("Chispas");
  p.set_position(world.to_local(at));
  p.set_amount(std::max(amount, 1));
  p.lifetime = 0.35f;
  p.one_shot = true;
  p.explosiveness = 1.0f;
  p.direction = {0, 1, 0};
  p.spread = 180.0f;
  p.initial_velocity_min = 2.0f;
  p.initial_velocity_max = 5.5f;
  p.gravity = {0, -9.0f, 0};
  p.scale_min = p.scale_max = 0.09f;
  p.cast_shadow = false;
  p.material_override = spark(color);
  // Connected before the restart so the end of the one-shot run cannot be missed. The node is
  // queued rather than deleted because it is still emitting this signal.
  p.finished.connect(p, [&p] { p.queue_free(); });
  p.restart();
}

namespace {

// Each call makes a new material because the callers' tweens fade its alpha; a shared one would
// fade every running effect together.
std::shared_ptr<render::StandardMaterial> flat(const glm::vec4& color, bool additive) {
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_color = color;
  m->state.unshaded = true;
  m->state.blend = additive ? render::BlendMode::ADD : render::BlendMode::ALPHA;
  m->state.cull = render::CullMode::DISABLED;
  m->state.depth_write = false;
  return m;
}

// One mesh serves every ring: size comes from the node's scale and colour from its own material,
// so nothing writes to the mesh.
std::shared_ptr<render::Mesh> ring_mesh() {
  static const auto mesh = render::mesh_of(render::torus_surface(0.42f, 0.5f, 48, 6));
  return mesh;
}

}  // namespace

// The ring widens from scale 1 to `reach` while its height stays at 0.3, and fades from the
// colour's own alpha over the same 0.35 seconds. With reach 4 it ends four times as wide; a reach
// below 1 would shrink it.
void burst(Node3D& world, const glm::vec3& at, const glm::vec4& color, float reach) {
  auto mat = flat(color, false);
  auto& ring = world.make_child<render::MeshInstance3D>("Onda", ring_mesh(), mat);
  ring.cast_shadow = false;
  ring.set_position(world.to_local(at));
  ring.set_scale({1.0f, 0.3f, 1.0f});
  render::MeshInstance3D* r = &ring;
  const float a = color.a;
  ring.create_tween()
      .property([r](glm::vec3 s) { r->set_scale(s); }, glm::vec3(1.0f, 0.3f, 1.0f),
                glm::vec3(reach, 0.3f, reach), 0.35)
      .ease(Ease::QUART_OUT)
      .parallel()
      .property([mat](float v) { mat->albedo_color.a = v; }, a, 0.0f, 0.35)
      .ease(Ease::QUART_OUT)
      .on_finished([r] { r->queue_free(); });
}

// The colour's alpha is ignored and replaced by 0.85. The column thins to 15% of its width at full
// height while it fades.
void pillar(Node3D& world, const glm::vec3& at, const glm::vec4& color, float radius) {
  auto mat = flat(glm::vec4(glm::vec3(color), 0.85f), true);
  auto& column = world.make_child<render::MeshInstance3D>(
      "Pilar", Kit::cylinder(radius * 0.55, radius, 9.0, 12), mat);
  column.cast_shadow = false;
  // Raised by half of the 9.0 height, so a cylinder centred on its origin has its foot at `at`.
  column.set_position(world.to_local(at + glm::vec3(0.0f, 4.5f, 0.0f)));
  render::MeshInstance3D* c = &column;
  column.create_tween()
      .property([c](glm::vec3 s) { c->set_scale(s); }, glm::vec3(1.0f),
                glm::vec3(0.15f, 1.0f, 0.15f), 0.45)
      .ease(Ease::QUART_OUT)
      .parallel()
      .property([mat](float v) { mat->albedo_color.a = v; }, 0.85f, 0.0f, 0.45)
      .ease(Ease::QUART_OUT)
      .on_finished([c] { c->queue_free(); });
}

render::CPUParticles3D& trail(Node3D& parent, const glm::vec4& color, float height) {
  auto& p = parent.make_child<render::CPUParticles3D>("Estela");
  p.set_position({0.0f, height, 0.0f});
  p.set_amount(48);
  p.lifetime = 0.55f;
  p.local_coords = false;  // left behind as the parent moves
  p.shape = render::CPUParticles3D::Shape::SPHERE;
  p.sphere_radius = 0.22f;
  p.spread = 180.0f;
  p.initial_velocity_max = 0.6f;
  p.gravity = {0, -1.2f, 0};
  p.scale_min = p.scale_max = 0.14f;
  p.scale_curve.points = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  p.cast_shadow = false;
  p.material_override = spark(color);
  p.set_emitting(false);
  return p;
}

void flash(Node3D& model) {
  auto overlay = flat(glm::vec4(1.0f, 0.92f, 0.85f, 0.75f), true);
  // Weak references, because a mesh may be freed during the 0.14 seconds of the fade. The overlay
  // itself is one material shared by all of them, so a single tween fades the whole model.
  std::vector<WeakRef<render::MeshInstance3D>> meshes;
  model.for_each_descendant([&](Node& n) {
    if (auto* m = dynamic_cast<render::MeshInstance3D*>(&n)) {
      m->material_overlay = overlay;
      meshes.emplace_back(m);
    }
  });
  if (!model.is_inside_tree()) return;
  model.create_tween()
      .property([overlay](float v) { overlay->albedo_color.a = v; }, 0.75f, 0.0f, 0.14)
      .on_finished([meshes, overlay] {
        for (const auto& ref : meshes) {
          // A newer overlay stays where it was put.
          if (auto* m = ref.get(); m && m->material_overlay == overlay) m->material_overlay.reset();
        }
      });
}

// ---- Damage numbers ------------------------------------------------------------------------

namespace {

// The world's labels, least recently used first.
class NumberPool : public Node {
 public:
  // The label is a child of the world, not of the pool, so it can be freed separately; hence the
  // weak reference.
  struct Slot {
    WeakRef<ui::Label3D> label;
    TweenHandle tween;  // its running animation
  };
  NumberPool() : Node("NumerosDeDano") {}
  std::vector<Slot> labels;
  // Must run before the labels are dereferenced in pick_label, which does not check for freed
  // ones.
  void prune() {
    labels.erase(
        std::remove_if(labels.begin(), labels.end(), [](const Slot& s) { return !s.label; }),
        labels.end());
  }
};

// The lookup relies on the name given in the NumberPool constructor; if the two differed, a new
// pool would be made for each number.
NumberPool& pool_of(Node3D& world) {
  if (auto* p = dynamic_cast<NumberPool*>(world.find_child("NumerosDeDano"))) return *p;
  return world.make_child<NumberPool>();
}

// Never creates a pool, so counting leaves the world unchanged.
const NumberPool* find_pool(const Node3D& world) {
  return dynamic_cast<const NumberPool*>(world.find_child("NumerosDeDano"));
}

int drift_sign = 1;  // shared by every world: numbers alternate left and right

void dress(ui::Label3D& l, int size, int outline) {
  l.pixel_size = NUMBER_PIXEL;
  l.billboard = render::BillboardMode::ENABLED;
  l.no_depth_test = true;
  l.render_priority = 5;
  l.cast_shadow = false;
  l.font_size = static_cast<float>(size);
  l.outline_size = static_cast<float>(outline);
}

// The slot of the label to use, moved to the end of the list (most recently used).
NumberPool::Slot& pick_label(Node3D& world) {
  NumberPool& pool = pool_of(world);
  pool.prune();
  // The slot is copied out before the erase, which shifts the vector. The returned reference holds
  // only until the pool's list next changes.
  auto take = [&](size_t i) -> NumberPool::Slot& {
    NumberPool::Slot slot = pool.labels[i];
    pool.labels.erase(pool.labels.begin() + static_cast<std::ptrdiff_t>(i));
    pool.labels.push_back(slot);
    return pool.labels.back();
  };
  // Goes from the front, so the hidden label that has rested longest is reused first.
  for (size_t i = 0; i < pool.labels.size(); ++i)
    if (!pool.labels[i].label->is_visible()) return take(i);
  // With 12 shown and a cap of 12, the next hit takes over slot 0, the oldest number. If the cap
  // falls from 24 to 12, the extra labels stay and are reused.
  if (static_cast<int>(pool.labels.size()) >= max_numbers()) return take(0);
  auto& label = world.make_child<ui::Label3D>("Numero");
  // damage_number finds this child by name and uses it unchecked, so every pooled label needs one.
  label.make_child<ui::Label3D>("Etiqueta");
  pool.labels.push_back({WeakRef<ui::Label3D>(label), {}});
  return pool.labels.back();
}

// The camera's right axis laid flat, so numbers drift sideways on screen without gaining height.
// With no camera, or an axis too close to vertical to normalize, world x stands in.
glm::vec3 side_of(const Node3D& world) {
  const render::Camera3D* cam = world.is_inside_tree() ? render::current_camera(world) : nullptr;
  if (!cam) return {1, 0, 0};
  glm::vec3 right(cam->global_transform()[0]);
  right.y = 0.0f;
  return glm::length(right) < 0.01f ? glm::vec3(1, 0, 0) : glm::normalize(right);
}

}  // namespace

int max_numbers() {
  return Graphics::current() == "alto" ? MAX_NUMBERS_HIGH : MAX_NUMBERS;
}

// The returned label belongs to the pool and may show a different hit later, so it does not
// identify one number for long.
ui::Label3D& damage_number(Node3D& world, const glm::vec3& at, const HitLook::Look& look) {
  NumberPool::Slot& slot = pick_label(world);
  ui::Label3D& label = *slot.label;
  auto* tag = static_cast<ui::Label3D*>(label.find_child("Etiqueta"));
  const glm::vec4 color(glm::vec3(hex(look.color)), static_cast<float>(look.alpha));
  const glm::vec4 ink(glm::vec3(look.ink.empty() ? glm::vec4(0, 0, 0, 1) : hex(look.ink)), color.a);
  dress(label, look.size, look.outline);
  label.set_text(look.text);
  label.modulate = color;
  label.outline_modulate = ink;
  label.set_scale(glm::vec3(1.0f));
  label.show();
  dress(*tag, static_cast<int>(std::lround(look.size * CRIT_TAG_SCALE)),
        static_cast<int>(std::lround(look.outline * CRIT_TAG_SCALE)));
  tag->set_text(look.tag);
  tag->set_visible(!look.tag.empty());
  tag->modulate = color;
  tag->outline_modulate = ink;
  // A size of 40 puts the tag 40 * 0.006 * 0.62 = 0.149 above the label's origin.
  tag->set_position({0.0f, look.size * NUMBER_PIXEL * 0.62f, 0.0f});

  const glm::vec3 start = world.to_local(at) + glm::vec3(0.0f, NUMBER_HEIGHT, 0.0f);
  label.set_position(start);
  const glm::vec3 side = side_of(world);
  drift_sign = -drift_sign;
  glm::vec3 drift = side * (NUMBER_DRIFT * static_cast<float>(drift_sign));
  glm::vec3 rise(0.0f, NUMBER_RISE, 0.0f);
  // Falling numbers always go against the camera's right and downward, ignoring the alternating
  // sign, though they still flip it for the next number.
  if (look.fall) {
    drift = side * -FALL_DRIFT;
    rise = glm::vec3(0.0f, -FALL_DROP, 0.0f);
  }

  // One clock drives the pop, the jolt, the flight and the fade, so a label taken over mid-way
  // is simply restarted.
  const bool pop = look.pop > 1.0;
  // Times for a popping number with life 0.8: jolt until 0.2, flight of 0.7 ending at 0.9, fade of
  // 0.25 from 0.75 to 1.0. The lower limits keep a life of zero from dividing by zero in the step.
  const double lead = pop ? 0.2 : 0.0;  // the jolt before the flight
  const double life = std::max(look.life, 0.0);
  const double flight = std::max(life - 0.1, 0.01);
  const double fade = std::min(0.25, life);
  const float pop_scale = static_cast<float>(look.pop);
  ui::Label3D* l = &label;
  // Computes the pose from the time alone, with nothing carried over from the previous call, so
  // skipped frames do no harm.
  auto step = [l, tag, start, side, drift, rise, pop, pop_scale, lead, flight, fade, life, color,
               ink](float now) {
    const double t = now;
    if (pop && t < lead) {
      const float k = static_cast<float>(ease_value(Ease::QUART_OUT, t / POP_SECONDS));
      l->set_scale(glm::vec3(pop_scale + (1.0f - pop_scale) * k));
      glm::vec3 jolt = start;
      // Sideways path of the jolt: out to +SHAKE by 0.04, held until 0.12, across to -SHAKE by
      // 0.16 and back to zero by 0.2, where the flight takes over from `start` without a jump.
      if (t < 0.04) {
        jolt += side * (SHAKE * static_cast<float>(t / 0.04));
      } else if (t < POP_SECONDS) {
        jolt += side * SHAKE;
      } else if (t < POP_SECONDS + 0.04) {
        const float k2 = static_cast<float>((t - POP_SECONDS) / 0.04);
        jolt += side * (SHAKE * (1.0f - 2.0f * k2));
      } else {
        const float k3 = static_cast<float>((t - POP_SECONDS - 0.04) / 0.04);
        jolt += side * (-SHAKE * (1.0f - std::min(k3, 1.0f)));
      }
      l->set_position(jolt);
      return;
    }
    l->set_scale(glm::vec3(1.0f));
    const double f = t - lead;
    const double share = std::clamp(f / flight, 0.0, 1.0);
    const float across = static_cast<float>(ease_value(Ease::SINE_IN_OUT, share));
    const float up = static_cast<float>(ease_value(Ease::QUART_OUT, share));
    // The two curves differ: height changes fast and then settles, while the sideways drift starts
    // and ends gently.
    l->set_position(start + glm::vec3(drift.x * across, rise.y * up, drift.z * across));
    const double fading = std::clamp((f - (life - fade)) / std::max(fade, 1e-6), 0.0, 1.0);
    const float a = 1.0f - static_cast<float>(fading);
    l->modulate.a = color.a * a;
    l->outline_modulate.a = ink.a * a;
    tag->modulate.a = color.a * a;
    tag->outline_modulate.a = ink.a * a;
  };
  // A label taken over mid-way loses its previous animation here.
  slot.tween.kill();
  // Sets the first pose at once, so a reused label does not appear with its previous position or
  // scale before the tween runs.
  step(0.0f);
  auto& running = label.create_tween();
  // The end value equals the duration, so the tweened value reads as seconds. Hiding the label at
  // the end is what returns it to the pool.
  running.property(step, 0.0f, static_cast<float>(lead + life), lead + life).on_finished([l] {
    l->hide();
    l->remove_meta("tween");
  });
  // Kept so that the next hit to take this label can stop the animation; otherwise two tweens
  // would move it.
  slot.tween = running.handle();
  label.set_meta("tween", Value(true));
  return label;
}

int number_count(const Node3D& world) {
  const NumberPool* pool = find_pool(world);
  if (!pool) return 0;
  int n = 0;
  // Slots of freed labels remain until the next pick prunes them, so each reference is checked
  // first.
  for (const auto& s : pool->labels)
    if (s.label && s.label->is_visible()) ++n;
  return n;
}

int pool_size(const Node3D& world) {
  const NumberPool* pool = find_pool(world);
  if (!pool) return 0;
  int n = 0;
  for (const auto& s : pool->labels)
    if (s.label) ++n;
  return n;
}

}  // namespace zerav::Effects

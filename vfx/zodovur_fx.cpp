/*
 * Turns a hero and a strike kind into a one-pass flipbook sprite. play finds the pair in EFFECTS,
 * takes its animation from frames_of and sets up a new sprite with that animation and the entry's
 * size, tint and pose. frames_of calls build on the first request, which joins the texture with
 * the regions and rate from parse_frames, and keeps the result, refused or not, for later plays.
 */
#include "vfx/zodovur_fx.hpp"

#include "art/kit.hpp"
#include "engine/core/data_table.hpp"
#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

#include <glm/gtc/constants.hpp>

#include <map>

namespace zerav::Zodovur {

std::string_view by_skill(std::string_view hero, std::string_view kind) {
  for (const Effect& e : EFFECTS) {
    const std::string_view k = e.played_for;
    const size_t colon = k.find(':');
    if (k.substr(0, colon) == hero && k.substr(colon + 1) == kind) return e.id;
  }
  return {};
}

const Effect* effect(std::string_view id) {
  for (const Effect& e : EFFECTS)
    if (e.id == id) return &e;
  return nullptr;
}

std::optional<Animation> parse_frames(const Value& list, std::string& problem) {
  const Value* frames = list.is_dict() ? list.dict().find("frames") : nullptr;
  if (!frames || !frames->is_list() || frames->list().empty()) {
    problem = "no lista cuadros";
    return std::nullopt;
  }
  Animation out;
  for (const Value& f : frames->list()) {
    // Entries that are not dictionaries or have no positive width and height are skipped; the list
    // is refused only when none is left.
    if (!f.is_dict()) continue;
    const Dict& d = f.dict();
    const int w = int(d.get_int("width", 0)), h = int(d.get_int("height", 0));
    if (w <= 0 || h <= 0) continue;
    out.sheet.regions.emplace_back(int(d.get_int("x", 0)), int(d.get_int("y", 0)), w, h);
  }
  if (out.sheet.regions.empty()) {
    problem = "no lista cuadros";
    return std::nullopt;
  }
  // The rate comes from the list's first entry even if its region was skipped above; a "ms" of 50
  // gives 20 fps for the whole sheet.
  const Value& first = frames->list().front();
  const double ms = first.is_dict() ? first.dict().get_float("ms", 0.0) : 0.0;
  if (!(ms > 0.0)) {
    problem = "el primer cuadro no dura nada (\"ms\" 0)";
    return std::nullopt;
  }
  out.fps = float(1000.0 / ms);
  return out;
}

namespace {

int reads = 0;

std::shared_ptr<const Animation> build(const Effect& e) {
  // Counted before anything is loaded, so refused sheets count too.
  ++reads;
  const std::string base = std::string(FOLDER) + std::string(e.file);
  std::string problem;
  auto texture = render::Texture::load(base + ".png");
  std::optional<Animation> anim;
  if (!texture) {
    problem = "falta la imagen";
  } else if (auto list = data_tables::read_json(base + ".json", problem)) {
    anim = parse_frames(*list, problem);
  }
  if (!anim) {
    log::error("efecto de hoja '{}' ({}): {}; no se dibuja", e.id, base, problem);
    return nullptr;
  }
  anim->sheet.texture = texture;
  return std::make_shared<const Animation>(std::move(*anim));
}

}  // namespace

std::shared_ptr<const Animation> frames_of(std::string_view id) {
  // Refusals are kept too, so a broken sheet is read and logged once.
  static std::map<std::string, std::shared_ptr<const Animation>, std::less<>> cache;
  if (auto it = cache.find(id); it != cache.end()) return it->second;
  const Effect* e = effect(id);
  // An unknown id returns before the cache is touched, so it leaves no entry behind.
  if (!e) return nullptr;
  auto made = build(*e);
  cache.emplace(std::string(id), made);
  return made;
}

int file_reads() {
  return reads;
}

render::AnimatedSprite3D* play(Node3D& world, std::string_view hero, std::string_view kind,
                               const glm::vec3& at) {
  const std::string_view id = by_skill(hero, kind);
  if (id.empty() || !world.is_inside_tree()) return nullptr;
  const auto anim = frames_of(id);
  if (!anim) return nullptr;
  const Effect& e = *effect(id);
  auto& sprite = world.make_child<render::AnimatedSprite3D>("HojaEfecto");
  sprite.sheet = anim->sheet;
  sprite.fps = anim->fps;
  sprite.loop = false;
  // Metres per pixel: 3.2 m over 128 pixels is 0.025, so a 64-pixel frame would span 1.6 m.
  sprite.pixel_size = e.size / float(FRAME_PIXELS);
  sprite.nearest = true;
  sprite.tint = Kit::color(e.tint);
  sprite.additive = true;
  sprite.billboard = !e.flat;
  sprite.cast_shadow = false;
  sprite.set_position(world.to_local(at + glm::vec3(0.0f, e.lift, 0.0f)));
  // A quarter turn about X lays the upright sprite on its back, facing up.
  if (e.flat) sprite.set_rotation({-glm::half_pi<float>(), 0.0f, 0.0f});
  render::AnimatedSprite3D* s = &sprite;
  sprite.animation_finished.connect(sprite, [s] { s->queue_free(); });
  sprite.play();
  return &sprite;
}

}  // namespace zerav::Zodovur

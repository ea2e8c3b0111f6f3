/*
 * Turns the JSON text of an effect into a checked EffectFile, or into one Spanish error text and
 * no effect. Control narrows step by step: load_effect calls read_effect, which checks path and
 * size, then come parse_effect_text, parse_effect and read_emitter for each entry. A Reader wraps
 * one JSON object and checks its fields one at a time; the readers of a file share one error
 * string, and the first problem ends the parse. An absent optional field keeps the default its
 * spec was built with. Only load_effect logs.
 */
#include "engine/render/effect_file.hpp"

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace zerav::render {

namespace {

// Reads one field into `out` when present; records the first problem in `err`.
struct Reader {
  // Both references must outlive the reader. `err` is the caller's string, and `where` names the
  // emitter in front of each message, as in "emisor 2: ...".
  const Dict& d;
  std::string& err;
  std::string where;

  // Returns false whatever happens, so a check can report and leave in one expression. A message
  // already recorded is kept.
  bool fail(std::string msg) {
    if (err.empty()) err = where.empty() ? msg : fmt::format("{}: {}", where, msg);
    return false;
  }
  // True means "carry on": the field is absent or valid. `out` is written only after the checks,
  // so a refusal leaves the default in place.
  bool num(std::string_view key, float& out, float lo, float hi) {
    const Value* v = d.find(key);
    if (!v) return true;
    if (!v->is_number()) return fail(fmt::format("«{}» no es un número", key));
    const double x = v->as_float();
    // Tested as a double, before narrowing. NaN needs the isfinite test: both comparisons with it
    // are false, so it would pass as in range.
    if (!std::isfinite(x) || x < lo || x > hi)
      return fail(fmt::format("«{}» fuera de rango ({} a {})", key, lo, hi));
    out = static_cast<float>(x);
    return true;
  }
  bool integer(std::string_view key, int& out, int lo, int hi) {
    const Value* v = d.find(key);
    if (!v) return true;
    if (!v->is_int()) return fail(fmt::format("«{}» no es un entero", key));
    const int64_t x = v->as_int();
    // Compared in 64 bits before the cast; cast first, 4294967297 would wrap to 1 and pass.
    if (x < lo || x > hi) return fail(fmt::format("«{}» fuera de rango ({} a {})", key, lo, hi));
    out = static_cast<int>(x);
    return true;
  }
  bool flag(std::string_view key, bool& out) {
    const Value* v = d.find(key);
    if (!v) return true;
    if (!v->is_bool()) return fail(fmt::format("«{}» no es verdadero ni falso", key));
    out = v->as_bool();
    return true;
  }
  // A list of `n` numbers each within [lo, hi].
  bool numbers(const Value& v, std::string_view key, float* out, size_t n, float lo, float hi) {
    // The size must match exactly, because `out` is a caller's buffer of `n` floats. A failure
    // halfway leaves the first entries written, which is why vec3 and color read into local arrays
    // and copy at the end.
    if (!v.is_list() || v.list().size() != n)
      return fail(fmt::format("«{}» debe ser una lista de {} números", key, n));
    for (size_t i = 0; i < n; ++i) {
      const Value& e = v.list()[i];
      // An entry that is not a number becomes NaN, so the test below refuses it like a value out
      // of range.
      const double x = e.is_number() ? e.as_float() : NAN;
      if (!std::isfinite(x) || x < lo || x > hi)
        return fail(fmt::format("«{}» fuera de rango ({} a {})", key, lo, hi));
      out[i] = static_cast<float>(x);
    }
    return true;
  }
  bool vec3(std::string_view key, glm::vec3& out, float lo, float hi) {
    const Value* v = d.find(key);
    if (!v) return true;
    float xyz[3];
    if (!numbers(*v, key, xyz, 3, lo, hi)) return false;
    out = {xyz[0], xyz[1], xyz[2]};
    return true;
  }
  bool color(std::string_view key, glm::vec4& out) {
    const Value* v = d.find(key);
    if (!v) return true;
    float c[4];
    if (!numbers(*v, key, c, 4, 0.0f, 16.0f)) return false;  // above 1 for glowing colours
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  // Points as [[t, ...], ...] with t rising over 0..1.
  bool points(std::string_view key, size_t width, std::vector<std::vector<float>>& out) {
    const Value* v = d.find(key);
    if (!v) return true;
    if (!v->is_list() || v->list().empty() ||
        v->list().size() > static_cast<size_t>(EffectFile::MAX_POINTS))
      return fail(fmt::format("«{}» debe tener de 1 a {} puntos", key, EffectFile::MAX_POINTS));
    // Starts below 0 so that a first point at 0 passes. Equal times pass too, which allows a
    // sudden step: 0, 0.5, 0.5, 1 is accepted, while 0, 0.6, 0.5 is refused at the third point.
    float last_t = -1.0f;
    for (const Value& p : v->list()) {
      std::vector<float> row(width);
      // `width` counts the time as well: 2 for a scale curve, 5 for a colour ramp. The 0 to 16
      // range covers the whole row, and the next test holds the time to 1.
      if (!numbers(p, key, row.data(), width, 0.0f, 16.0f)) return false;
      if (row[0] > 1.0f || row[0] < last_t)
        return fail(fmt::format("«{}»: los tiempos deben crecer de 0 a 1", key));
      last_t = row[0];
      out.push_back(std::move(row));
    }
    return true;
  }
};

// Names match exactly, case included. Nullopt, here and in the two lookups below, makes the caller
// refuse the file rather than fall back on a default.
std::optional<CPUParticles3D::Shape> shape_named(std::string_view s) {
  using Shape = CPUParticles3D::Shape;
  if (s == "point") return Shape::POINT;
  if (s == "sphere") return Shape::SPHERE;
  if (s == "sphere_surface") return Shape::SPHERE_SURFACE;
  if (s == "box") return Shape::BOX;
  if (s == "ring") return Shape::RING;
  return std::nullopt;
}

std::optional<EffectEmitterSpec::Kind> kind_named(std::string_view s) {
  using Kind = EffectEmitterSpec::Kind;
  if (s == "particles") return Kind::PARTICLES;
  if (s == "ribbon") return Kind::RIBBON;
  if (s == "sprite") return Kind::SPRITE;
  return std::nullopt;
}

std::optional<InputTarget> target_named(std::string_view s) {
  if (s == "length") return InputTarget::LENGTH;
  if (s == "width") return InputTarget::WIDTH;
  if (s == "alpha") return InputTarget::ALPHA;
  if (s == "scale") return InputTarget::SCALE;
  if (s == "velocity") return InputTarget::VELOCITY;
  if (s == "amount") return InputTarget::AMOUNT;
  return std::nullopt;
}

bool read_inputs(const Dict& d, Reader& r, EffectEmitterSpec& e) {
  const Value* v = d.find("inputs");
  if (!v) return true;
  if (!v->is_list() || v->list().size() > 8)
    return r.fail("«inputs» debe ser una lista de hasta 8 enlaces");
  for (const Value& b : v->list()) {
    if (!b.is_dict()) return r.fail("«inputs»: cada enlace es un objeto");
    InputBinding out;
    // Reads the binding's own object but writes to the same error, with the same emitter prefix.
    Reader br{b.dict(), r.err, r.where};
    const Value* t = b.dict().find("target");
    // A target that is absent, not text or unknown ends the same way, as nullopt.
    const auto target = t && t->is_text() ? target_named(t->as_text()) : std::nullopt;
    if (!target) return r.fail("«inputs»: «target» desconocido");
    out.target = *target;
    // integer() accepts an absent key, so without this test the binding would quietly follow input
    // 0. `factor` and `offset` may be left out and stay 1 and 0.
    if (!b.dict().find("input")) return r.fail("«inputs»: falta «input»");
    if (!(br.integer("input", out.input, 0, EffectFile::INPUTS - 1) &&
          br.num("factor", out.factor, -EffectFile::MAX_EXTENT, EffectFile::MAX_EXTENT) &&
          br.num("offset", out.offset, -EffectFile::MAX_EXTENT, EffectFile::MAX_EXTENT)))
      return false;
    e.inputs.push_back(out);
  }
  return true;
}

bool read_shapes(const Dict& d, Reader& r, EffectEmitterSpec& e) {
  constexpr float X = EffectFile::MAX_EXTENT;
  if (const Value* t = d.find("texture")) {
    if (!t->is_text() || !is_effect_path(t->as_text()))
      return r.fail("«texture» debe ser una ruta dentro de la carpeta de datos");
    e.texture = t->as_text();
  }
  // A file cannot write a negative `width_end`: leaving the key out is what keeps -1, "as
  // `width`".
  const bool ok = r.num("length", e.length, 0.0f, X) && r.num("width", e.width, 0.0f, X) &&
                  r.num("width_end", e.width_end, 0.0f, X) &&
                  r.integer("segments", e.segments, 1, EffectFile::MAX_SEGMENTS) &&
                  r.integer("hframes", e.hframes, 1, EffectFile::MAX_FRAMES) &&
                  r.integer("vframes", e.vframes, 1, EffectFile::MAX_FRAMES) &&
                  r.num("fps", e.fps, 0.0f, 240.0f) &&
                  r.num("pixel_size", e.pixel_size, 0.0001f, 1.0f) &&
                  r.flag("billboard", e.billboard);
  if (!ok) return false;
  // Needs `kind` already read, so read_emitter must set it before calling here.
  if (e.kind == EffectEmitterSpec::Kind::SPRITE && e.texture.empty())
    return r.fail("un emisor «sprite» necesita «texture»");
  return true;
}

bool read_emitter(const Dict& d, size_t index, EffectEmitterSpec& e, std::string& err) {
  Reader r{d, err, fmt::format("emisor {}", index + 1)};
  constexpr float S = EffectFile::MAX_SPEED, X = EffectFile::MAX_EXTENT;
  if (const Value* n = d.find("name")) {
    if (!n->is_text() || n->as_text().size() > 64) return r.fail("«name» debe ser un texto corto");
    e.name = n->as_text();
  }
  if (const Value* k = d.find("kind")) {
    const auto kind = k->is_text() ? kind_named(k->as_text()) : std::nullopt;
    if (!kind) return r.fail("«kind» desconocido");
    e.kind = *kind;
  }
  // The accepted range starts at 0, so an emitter that starts on play leaves `trigger` out and
  // keeps -1.
  if (!(r.integer("trigger", e.trigger, 0, EffectFile::INPUTS - 1) &&
        r.flag("additive", e.additive) && r.flag("soft", e.soft) && read_inputs(d, r, e) &&
        read_shapes(d, r, e)))
    return false;
  if (const Value* s = d.find("shape")) {
    const auto shape = s->is_text() ? shape_named(s->as_text()) : std::nullopt;
    if (!shape) return r.fail("«shape» desconocida");
    e.shape = *shape;
  }
  bool ok = r.integer("amount", e.amount, 1, EffectFile::MAX_AMOUNT) &&
            r.num("lifetime", e.lifetime, 0.01f, EffectFile::MAX_LIFETIME) &&
            r.num("lifetime_randomness", e.lifetime_randomness, 0.0f, 1.0f) &&
            r.flag("one_shot", e.one_shot) && r.num("explosiveness", e.explosiveness, 0.0f, 1.0f) &&
            r.num("delay", e.delay, 0.0f, EffectFile::MAX_DELAY) &&
            r.num("radius", e.radius, 0.0f, X) && r.vec3("extents", e.extents, 0.0f, X) &&
            r.vec3("axis", e.axis, -1.0f, 1.0f) && r.vec3("direction", e.direction, -1.0f, 1.0f) &&
            r.num("spread", e.spread, 0.0f, 180.0f) &&
            r.num("velocity_min", e.velocity_min, 0.0f, S) &&
            r.num("velocity_max", e.velocity_max, 0.0f, S) && r.vec3("gravity", e.gravity, -S, S) &&
            r.num("damping_min", e.damping_min, 0.0f, S) &&
            r.num("damping_max", e.damping_max, 0.0f, S) &&
            r.num("scale_min", e.scale_min, 0.0f, X) && r.num("scale_max", e.scale_max, 0.0f, X) &&
            r.color("color", e.color) && r.flag("local_coords", e.local_coords);
  if (!ok) return false;
  // Single components may be 0 but the whole vector may not nearly vanish: {0.005, 0, 0} has
  // length 0.005 and is refused.
  if (glm::length(e.axis) < 0.01f) return r.fail("«axis» no puede ser nulo");
  // The pairs are compared after both ends are read, defaults included. A file giving only
  // `scale_max` 0.5 is refused, since `scale_min` is still 1; it must give both.
  if (e.velocity_min > e.velocity_max) return r.fail("«velocity_min» mayor que «velocity_max»");
  if (e.damping_min > e.damping_max) return r.fail("«damping_min» mayor que «damping_max»");
  if (e.scale_min > e.scale_max) return r.fail("«scale_min» mayor que «scale_max»");
  std::vector<std::vector<float>> pts;
  if (!r.points("scale_curve", 2, pts)) return false;
  for (const auto& p : pts) e.scale_curve.points.push_back({p[0], p[1]});
  // points() appends, so the two-number rows of the scale curve must go first; left in, the ramp
  // loop would read p[4] past their end.
  pts.clear();
  if (!r.points("color_ramp", 5, pts)) return false;
  for (const auto& p : pts) e.color_ramp.stops.push_back({p[0], {p[1], p[2], p[3], p[4]}});
  return true;
}

EffectParse refused(std::string error) {
  return EffectParse{std::nullopt, std::move(error)};
}

}  // namespace

EffectParse parse_effect(const Value& root) {
  if (!root.is_dict()) return refused("el efecto no es un objeto");
  const Dict& d = root.dict();
  const Value* version = d.find("version");
  if (!version || !version->is_int()) return refused("falta la versión");
  // Only the exact version passes; a lower number is refused just like a higher one.
  if (version->as_int() != EffectFile::VERSION)
    return refused(fmt::format("versión {} no admitida", version->as_int()));
  const Value* emitters = d.find("emitters");
  if (!emitters || !emitters->is_list() || emitters->list().empty())
    return refused("faltan los emisores");
  if (emitters->list().size() > static_cast<size_t>(EffectFile::MAX_EMITTERS))
    return refused(fmt::format("más de {} emisores", EffectFile::MAX_EMITTERS));
  EffectFile file;
  std::string err;
  for (size_t i = 0; i < emitters->list().size(); ++i) {
    const Value& e = emitters->list()[i];
    if (!e.is_dict()) return refused(fmt::format("emisor {}: no es un objeto", i + 1));
    // A fresh spec for each entry, so no value carries over from the emitter before.
    EffectEmitterSpec emitter;
    // Returning here drops `file` with the emitters already read, so no partial effect gets out.
    if (!read_emitter(e.dict(), i, emitter, err)) return refused(err);
    file.emitters.push_back(std::move(emitter));
  }
  return EffectParse{std::move(file), {}};
}

EffectParse parse_effect_text(std::string_view text) {
  // Tested before parsing, so an oversized text costs no parse.
  if (text.size() > EffectFile::MAX_BYTES) return refused("el archivo es demasiado grande");
  const auto v = json::parse(text);
  if (!v) return refused("JSON mal formado");
  return parse_effect(*v);
}

// Judges the text alone, without touching the disk. "data/fx/a.json" passes; "data", "data/",
// "data/../a" and "database/a" do not, the last because whole components are compared.
bool is_effect_path(std::string_view relative) {
  // A backslash separates folders on some platforms and is a plain character on others, and a NUL
  // would cut the name short in C calls.
  if (relative.empty() || relative.find('\\') != std::string_view::npos ||
      relative.find('\0') != std::string_view::npos)
    return false;
  const std::filesystem::path p(relative);
  if (p.is_absolute()) return false;
  bool first = true;
  for (const auto& part : p) {
    const std::string s = part.string();
    if (first && s != "data") return false;
    if (s == ".." || s == ".") return false;
    first = false;
  }
  return !first && p.has_filename() && p != "data";
}

EffectParse read_effect(std::string_view relative) {
  const auto path = is_effect_path(relative) ? files::resource_path(relative) : std::nullopt;
  if (!path)
    return refused(
        fmt::format("Efecto rechazado: la ruta «{}» sale de la carpeta de datos", relative));
  std::error_code ec;
  const auto size = std::filesystem::file_size(*path, ec);
  // EffectLibrary::take recognises a missing file by the opening words of this message, here and
  // after read_text. Change them together, or missing files will no longer be looked for again.
  if (ec) return refused(fmt::format("Efecto no encontrado: {}", relative));
  // The size on disk is checked before reading, so a huge file is never loaded into memory;
  // parse_effect_text checks the text once more.
  if (size > EffectFile::MAX_BYTES)
    return refused(fmt::format("Efecto rechazado ({}): el archivo es demasiado grande", relative));
  const auto text = files::read_text(*path);
  if (!text) return refused(fmt::format("Efecto no encontrado: {}", relative));
  EffectParse parsed = parse_effect_text(*text);
  // Adds the path, so the error stands alone as a log line.
  if (!parsed.effect)
    parsed.error = fmt::format("Efecto rechazado ({}): {}", relative, parsed.error);
  return parsed;
}

std::optional<EffectFile> load_effect(std::string_view relative) {
  EffectParse parsed = read_effect(relative);
  if (!parsed.effect) log::warn("{}", parsed.error);
  return std::move(parsed.effect);
}

}  // namespace zerav::render

#include "engine/render/material.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace zerav::render {

// ---- Standard material ---------------------------------------------------------------------

std::shared_ptr<StandardMaterial> StandardMaterial::duplicate() const {
  // Copies every field by value, but the two textures are shared pointers, so the copy refers to
  // the same texture objects.
  return std::make_shared<StandardMaterial>(*this);
}

// Decides whether two looks may share one object in `shared_material`. A new field must be added
// here, or two materials differing only in that field would be merged into whichever was cached
// first.
bool StandardMaterial::same_look(const StandardMaterial& o) const {
  return albedo_color == o.albedo_color && albedo_texture == o.albedo_texture &&
         vertex_color_use_as_albedo == o.vertex_color_use_as_albedo && roughness == o.roughness &&
         metallic == o.metallic && metallic_specular == o.metallic_specular &&
         emission_enabled == o.emission_enabled && emission == o.emission &&
         emission_energy == o.emission_energy && rim_enabled == o.rim_enabled && rim == o.rim &&
         rim_tint == o.rim_tint && state == o.state && distance_fade == o.distance_fade &&
         distance_fade_min == o.distance_fade_min && distance_fade_max == o.distance_fade_max &&
         billboard == o.billboard && billboard_keep_scale == o.billboard_keep_scale &&
         normal_enabled == o.normal_enabled && normal_texture == o.normal_texture &&
         normal_scale == o.normal_scale && uv1_triplanar == o.uv1_triplanar &&
         uv1_scale == o.uv1_scale && uv1_offset == o.uv1_offset &&
         uv1_triplanar_sharpness == o.uv1_triplanar_sharpness;
}

namespace {

// Folds one value into the running hash. The shifts of `h` make the result depend on order, so
// swapping the values of two fields, such as roughness and metallic, normally changes the hash.
void mix(size_t& h, size_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}
void mix_f(size_t& h, float f) {
  mix(h, std::hash<float>{}(f));
}

}  // namespace

// Must agree with `same_look` in one direction: equal looks have to give equal hashes, or the
// cache would miss an existing entry. Unequal looks may collide, since `same_look` has the last
// word. So a field may be left out here, but nothing may be mixed in that `same_look` ignores.
size_t StandardMaterial::look_hash() const {
  size_t h = 0;
  for (int i = 0; i < 4; ++i) mix_f(h, albedo_color[i]);
  // Hashes the address, matching the comparison by identity. A cached entry keeps its texture
  // alive, so the address can't be reused by another texture while the entry exists.
  mix(h, std::hash<const void*>{}(albedo_texture.get()));
  mix(h, vertex_color_use_as_albedo);
  mix_f(h, roughness);
  mix_f(h, metallic);
  mix_f(h, metallic_specular);
  mix(h, emission_enabled);
  for (int i = 0; i < 3; ++i) mix_f(h, emission[i]);
  mix_f(h, emission_energy);
  mix(h, rim_enabled);
  mix_f(h, rim);
  mix_f(h, rim_tint);
  // Packs the small state fields into separate bits: blend from bit 0, cull from bit 4, then one
  // bit for each flag. ALPHA with DISABLED culling, depth test on, depth write off and shaded
  // gives 1 + 32 + 256 = 289.
  mix(h, static_cast<size_t>(state.blend) | static_cast<size_t>(state.cull) << 4 |
             static_cast<size_t>(state.depth_test) << 8 |
             static_cast<size_t>(state.depth_write) << 9 |
             static_cast<size_t>(state.unshaded) << 10);
  // Mixed apart from the packed bits because a negative priority converts to a huge `size_t` that
  // would overwrite them.
  mix(h, static_cast<size_t>(state.render_priority));
  mix(h, distance_fade);
  mix_f(h, distance_fade_min);
  mix_f(h, distance_fade_max);
  mix(h, static_cast<size_t>(billboard));
  mix(h, billboard_keep_scale);
  mix(h, normal_enabled);
  mix(h, std::hash<const void*>{}(normal_texture.get()));
  mix_f(h, normal_scale);
  mix(h, uv1_triplanar);
  // Scale and offset share one mix per axis, so some pairs collide: scale 1 with offset 0 and
  // scale 4 with offset -1 both give 1. `same_look` still tells them apart.
  for (int i = 0; i < 3; ++i) mix_f(h, uv1_scale[i] + 3.0f * uv1_offset[i]);
  mix_f(h, uv1_triplanar_sharpness);
  return h;
}

namespace {

struct MaterialCache {
  std::mutex mutex;
  // A multimap, because different looks can share a hash. The key is computed once on insertion,
  // so changing a cached material would leave it filed under the wrong hash.
  std::unordered_multimap<size_t, std::shared_ptr<StandardMaterial>> by_hash;
  // Looks no one holds any more are dropped once the cache has doubled since the last sweep:
  // a look that changes every frame (a fading tint) would grow it without end.
  size_t sweep_at = 256;
};

MaterialCache& material_cache() {
  static MaterialCache cache;
  return cache;
}

}  // namespace

// Looks up the hash, then compares each candidate by value, and stores a private copy only when
// none matches. The caller's `look` is never kept, so it can be a temporary or be changed later.
std::shared_ptr<StandardMaterial> shared_material(const StandardMaterial& look) {
  auto& cache = material_cache();
  // Held through search, insertion and sweep, so two threads asking for the same new look can't
  // both insert it.
  std::lock_guard lock(cache.mutex);
  const size_t h = look.look_hash();
  auto [lo, hi] = cache.by_hash.equal_range(h);
  for (auto it = lo; it != hi; ++it) {
    if (it->second->same_look(look)) return it->second;
  }
  auto m = look.duplicate();
  cache.by_hash.emplace(h, m);
  if (cache.by_hash.size() >= cache.sweep_at) {
    // A count of 1 means only the cache still holds the material. The one just added survives
    // because `m` is a second owner.
    std::erase_if(cache.by_hash, [](const auto& entry) { return entry.second.use_count() == 1; });
    // The next sweep waits for twice the survivors, with a floor of 256: 200 left gives 400, 100
    // left gives 256. This keeps the cost of sweeping small per insertion.
    cache.sweep_at = std::max<size_t>(256, cache.by_hash.size() * 2);
  }
  return m;
}

// Counts entries still waiting for a sweep too, so the number can exceed the materials in use.
size_t shared_material_count() {
  auto& cache = material_cache();
  std::lock_guard lock(cache.mutex);
  return cache.by_hash.size();
}

// ---- Uniform values ------------------------------------------------------------------------

bool same_uniform(const UniformValue& a, const UniformValue& b) {
  // Variant equality compares the held type first, so float 1.0 and int 1 differ. Textures compare
  // by pointer.
  return a == b;
}

namespace {

// Strips spaces and control characters, including the carriage return that `std::getline` leaves
// on CRLF lines. The unsigned cast keeps UTF-8 bytes above 127 from counting as negative and being
// stripped.
std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

std::optional<UniformType> type_of(std::string_view t) {
  static const std::pair<const char*, UniformType> table[] = {
      {"float", UniformType::FLOAT}, {"int", UniformType::INT},
      {"bool", UniformType::BOOL},   {"vec2", UniformType::VEC2},
      {"vec3", UniformType::VEC3},   {"vec4", UniformType::VEC4},
      {"mat4", UniformType::MAT4},   {"sampler2D", UniformType::SAMPLER2D}};
  for (const auto& [name, type] : table) {
    if (t == name) return type;
  }
  return std::nullopt;
}

// Numbers inside an initialiser such as "vec3(1.0, 0.5, 0.0)" or "0.25".
std::vector<float> numbers_in(std::string_view s) {
  std::vector<float> out;
  // Skipping past the parenthesis drops the constructor name, so the 3 in "vec3" is never read as
  // a number.
  size_t open = s.find('(');
  std::string body(open == std::string_view::npos ? s : s.substr(open + 1));
  for (char& c : body) {
    if (c == ',' || c == ')') c = ' ';
  }
  std::istringstream in(body);
  std::string tok;
  while (in >> tok) {
    if (tok == "true") {
      out.push_back(1.0f);
      continue;
    }
    if (tok == "false") {
      out.push_back(0.0f);
      continue;
    }
    try {
      size_t used = 0;
      float f = std::stof(tok, &used);
      out.push_back(f);
    } catch (...) {
      // One unreadable token discards the whole list: "vec3(vec2(1.0), 0.5)" yields the token
      // "vec2(1.0", which `std::stof` rejects. The uniform then has no default instead of a
      // partial one.
      return {};
    }
  }
  return out;
}

std::optional<UniformValue> parse_default(UniformType type, std::string_view init) {
  std::vector<float> n = numbers_in(init);
  // Repeats the last number for missing components, so "vec3(0.5)" becomes (0.5, 0.5, 0.5), as a
  // GLSL constructor with one scalar does.
  auto at = [&](size_t i) { return n.empty() ? 0.0f : n[std::min(i, n.size() - 1)]; };
  if (n.empty()) return std::nullopt;
  switch (type) {
    case UniformType::FLOAT:
      return UniformValue(at(0));
    case UniformType::INT:
      // The cast selects the `int` alternative of the variant and drops any fraction.
      return UniformValue(static_cast<int>(at(0)));
    case UniformType::BOOL:
      return UniformValue(at(0) != 0.0f);
    case UniformType::VEC2:
      return UniformValue(glm::vec2(at(0), at(1)));
    case UniformType::VEC3:
      return UniformValue(glm::vec3(at(0), at(1), at(2)));
    case UniformType::VEC4:
      return UniformValue(glm::vec4(at(0), at(1), at(2), at(3)));
    case UniformType::MAT4:
      // A single number fills the diagonal, so "mat4(1.0)" is the identity. Longer initialisers
      // give no default.
      return n.size() == 1 ? std::optional<UniformValue>(glm::mat4(n[0])) : std::nullopt;
    case UniformType::SAMPLER2D:
      return std::nullopt;
  }
  return std::nullopt;
}

// The code with its comments turned to spaces (line breaks kept), so that a word or a ';' in a
// comment is not read as part of a declaration.
std::string without_comments(const std::string& code) {
  std::string out = code;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '/') continue;
    if (out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out[i + 1] == '*') {
      const size_t close = out.find("*/", i + 2);
      const size_t end = close == std::string::npos ? out.size() : close + 2;
      for (; i < end; ++i)
        if (out[i] != '\n') out[i] = ' ';
      // Steps back onto the last blanked character, since the outer loop's increment would
      // otherwise skip the first one after the comment.
      --i;
    }
  }
  return out;
}

// Finds "uniform <type> <name> [= init];" declarations (one per statement), outside comments.
void scan_uniforms(const std::string& source, std::vector<UniformInfo>& out) {
  const std::string code = without_comments(source);
  size_t pos = 0;
  while ((pos = code.find("uniform", pos)) != std::string::npos) {
    bool word_start = pos == 0 || !(std::isalnum(static_cast<unsigned char>(code[pos - 1])) ||
                                    code[pos - 1] == '_');
    size_t end = code.find(';', pos);
    if (end == std::string::npos) break;
    std::string stmt = code.substr(pos + 7, end - pos - 7);
    // Advances before the checks below, so each `continue` resumes after this statement and the
    // loop always makes progress.
    pos = end + 1;
    // Rejects longer identifiers containing the word, such as "my_uniform" or "uniforms".
    if (!word_start || stmt.empty() || !std::isspace(static_cast<unsigned char>(stmt[0]))) continue;
    std::string init;
    if (size_t eq = stmt.find('='); eq != std::string::npos) {
      init = stmt.substr(eq + 1);
      stmt = stmt.substr(0, eq);
    }
    std::istringstream in(stmt);
    std::string words[4];
    int count = 0;
    while (count < 4 && in >> words[count]) ++count;
    // Precision qualifiers may come before the type.
    int t = 0;
    if (count >= 3 && (words[0] == "lowp" || words[0] == "mediump" || words[0] == "highp")) t = 1;
    if (count < t + 2) continue;
    auto type = type_of(words[t]);
    // Types outside the table, such as samplerCube, are left out of the list without a log line.
    if (!type) continue;
    UniformInfo info;
    info.name = words[t + 1];
    info.type = *type;
    if (!init.empty()) info.default_value = parse_default(*type, trim(init));
    out.push_back(std::move(info));
  }
}

void apply_pragma(std::string_view flags, RenderState& st, const std::string& name) {
  std::istringstream in{std::string(flags)};
  std::string f;
  while (in >> f) {
    if (f == "unshaded") {
      st.unshaded = true;
    } else if (f == "blend_alpha") {
      st.blend = BlendMode::ALPHA;
      st.depth_write = false;
    } else if (f == "blend_add") {
      st.blend = BlendMode::ADD;
      st.depth_write = false;
    } else if (f == "cull_disabled") {
      st.cull = CullMode::DISABLED;
    } else if (f == "cull_front") {
      st.cull = CullMode::FRONT;
    } else if (f == "no_depth_test") {
      st.depth_test = false;
    } else if (f == "no_depth_write") {
      st.depth_write = false;
    } else {
      log::warn("{}: opción de shader desconocida '{}'", name, f);
    }
  }
}

}  // namespace

// ---- Shader files --------------------------------------------------------------------------

std::shared_ptr<Shader> Shader::from_source(std::string_view source, std::string name) {
  auto s = std::make_shared<Shader>();
  s->path = std::move(name);
  std::string* target = &s->common_code;
  std::istringstream in{std::string(source)};
  std::string line;
  bool has_fragment = false;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    std::string t = trim(line);
    // Each section restarts the compiler's line count so errors name lines of the file.
    if (t == "#[vertex]") {
      target = &s->vertex_code;
      *target += fmt::format("#line {}\n", line_no + 1);
      continue;
    }
    if (t == "#[fragment]") {
      target = &s->fragment_code;
      has_fragment = true;
      *target += fmt::format("#line {}\n", line_no + 1);
      continue;
    }
    if (t.rfind("#pragma zerav", 0) == 0) {
      apply_pragma(std::string_view(t).substr(13), s->default_state, s->path);
      *target += "\n";  // keep line numbers of errors right
      continue;
    }
    *target += line;
    *target += '\n';
  }
  if (!has_fragment) s->error = "falta la sección #[fragment]";
  s->reads_screen = s->fragment_code.find("SCREEN_TEXTURE") != std::string::npos ||
                    s->common_code.find("SCREEN_TEXTURE") != std::string::npos;
  // Common code is scanned first, and `find_uniform` returns the first match, so a name declared
  // there wins over the same name in a stage.
  scan_uniforms(s->common_code, s->uniforms);
  scan_uniforms(s->vertex_code, s->uniforms);
  scan_uniforms(s->fragment_code, s->uniforms);
  return s;
}

std::shared_ptr<Shader> Shader::load(std::string_view relative_path) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<Shader>, std::less<>> cache;
  // Stays locked while the file is read, so simultaneous requests for one path load it once and
  // share the result.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(relative_path); it != cache.end()) return it->second;
  auto path = files::resource_path(relative_path);
  std::optional<std::string> text;
  if (path) text = files::read_text(*path);
  if (!text) {
    log::warn("shader no encontrado: {}", relative_path);
    // Failures aren't cached, so a later call tries the file again. A shader with a non-empty
    // `error` is cached and returned, so callers need to check that field as well as null.
    return nullptr;
  }
  auto s = from_source(*text, std::string(relative_path));
  if (!s->error.empty()) log::warn("{}: {}", relative_path, s->error);
  cache[std::string(relative_path)] = s;
  return s;
}

// The pointer refers into `uniforms`, so it holds only while the shader lives and that vector
// isn't changed.
const UniformInfo* Shader::find_uniform(std::string_view name) const {
  for (const auto& u : uniforms) {
    if (u.name == name) return &u;
  }
  return nullptr;
}

ShaderMaterial::ShaderMaterial(std::shared_ptr<Shader> s) : ShaderMaterial() {
  shader = std::move(s);
  // A copy, so changing this material's state leaves the shader and its other materials alone.
  // With a null shader the state keeps its plain defaults.
  if (shader) state = shader->default_state;
}

// Neither name nor type is checked against the shader, so a value can be set before `shader` is
// assigned.
void ShaderMaterial::set_shader_parameter(std::string_view name, UniformValue value) {
  auto it = params_.find(name);
  if (it == params_.end()) {
    params_.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

std::optional<UniformValue> ShaderMaterial::get_shader_parameter(std::string_view name) const {
  if (auto it = params_.find(name); it != params_.end()) return it->second;
  if (shader) {
    // The result is also nullopt for a declared uniform without a default, which includes every
    // sampler, so nullopt doesn't prove the name is undeclared.
    if (const UniformInfo* u = shader->find_uniform(name)) return u->default_value;
  }
  return std::nullopt;
}

// The copy gets its own parameter map and state but shares the shader and any textures among the
// values.
std::shared_ptr<ShaderMaterial> ShaderMaterial::duplicate() const {
  return std::make_shared<ShaderMaterial>(*this);
}

// ---- Globals -------------------------------------------------------------------------------

namespace globals {
namespace {

struct Globals {
  std::vector<std::pair<std::string, UniformValue>> values;
  bool frozen = false;
};

Globals& state() {
  static Globals g;
  return g;
}

}  // namespace

// Known names are handled before the frozen check, so declaring one again with the same type just
// replaces its value, even after the first frame. Only adding a name is refused then.
bool declare(std::string_view name, UniformValue initial) {
  auto& g = state();
  for (auto& [n, v] : g.values) {
    if (n == name) {
      // Compares variant alternatives without conversion: an int 1 is refused for a global
      // declared as float.
      if (v.index() != initial.index()) {
        log::warn("uniforme global '{}' ya declarado con otro tipo", name);
        return false;
      }
      v = std::move(initial);
      return true;
    }
  }
  if (g.frozen) {
    log::warn("uniforme global '{}' declarado después del primer fotograma", name);
    return false;
  }
  if (std::holds_alternative<std::shared_ptr<Texture>>(initial)) {
    log::warn("uniforme global '{}': las texturas globales no se admiten", name);
    return false;
  }
  g.values.emplace_back(std::string(name), std::move(initial));
  return true;
}

// Works after freezing because it never adds a name or changes a type. Returns false, without
// logging, for an unknown name or another type.
bool set(std::string_view name, UniformValue value) {
  for (auto& [n, v] : state().values) {
    if (n == name) {
      if (v.index() != value.index()) return false;
      v = std::move(value);
      return true;
    }
  }
  return false;
}

std::optional<UniformValue> get(std::string_view name) {
  for (auto& [n, v] : state().values) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// Gives the live table in declaration order. Adding a global can move its elements, so don't keep
// pointers to them across `declare`.
const std::vector<std::pair<std::string, UniformValue>>& all() {
  return state().values;
}
void freeze() {
  state().frozen = true;
}
bool frozen() {
  return state().frozen;
}
void reset_for_tests() {
  // Replacing the whole struct also clears `frozen`, so new names can be declared again.
  state() = Globals{};
}

}  // namespace globals

}  // namespace zerav::render

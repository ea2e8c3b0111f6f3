/*
 * Builds hero weapons as trees of small meshes under the caller's node; sword, dagger, spear and
 * staff lie along z with the grip near the origin and the tip toward +z. A skin's look picks the
 * colours, with defaults or the given tone where it names none. The shape helpers funnel down:
 * _turned, _tube and _cord turn their input into points and radii for _sweep, which, like _blade,
 * _ring and _gem, ends in add_mesh. The built-in weapons each hand back their main part, while
 * custom fits an imported model to the grip instead and reports whether it did.
 */
#include "art/weapons.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "art/aura.hpp"
#include "art/kit.hpp"
#include "art/spin.hpp"
#include "engine/core/files.hpp"
#include "engine/import/model_import.hpp"
#include "engine/render/particles.hpp"

namespace zerav::Weapons {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

using Mat = std::shared_ptr<render::StandardMaterial>;

// The parent takes ownership of the new view, so the returned reference lasts only as long as that
// child does. The material is set as an override, which lets one shared mesh, such as the
// octahedron, appear in many colours.
Part& add_mesh(Node3D& at, std::shared_ptr<render::Mesh> mesh, MaterialRef mat,
               const char* name = "pieza") {
  auto view = std::make_unique<render::MeshInstance3D>(name, std::move(mesh));
  view->material_override = std::move(mat);
  return at.add_child(std::move(view));
}

// The material roles of one weapon, from its skin look.
struct Roles {
  // Must stay the first member: members are initialised in the order they are declared, and metal,
  // steel and chi all read look. It refers to the entry in the skin list, not to a copy.
  const Skins::SkinDef& look;
  Mat metal, steel;
  std::string chi;

  Roles(std::string_view skin, std::string_view tone)
      : look(skin_look(skin)),
        metal(Kit::material(look.metal.empty() ? GOLD : look.metal, 0.22, 0.85)),
        steel(Kit::material(look.blade.empty() ? STEEL : look.blade, 0.18, 0.85)),
        chi(look.chi.empty() ? std::string(tone) : std::string(look.chi)) {}

  Mat chi_mat(double glow) const { return Kit::material(chi, glow); }
  // The skin's own wrap colour wins over the material the caller passes; DARK serves only when
  // both are missing.
  MaterialRef cloth(MaterialRef wrap) const {
    if (!look.wrap.empty()) return Kit::material(look.wrap);
    return wrap ? wrap : MaterialRef(Kit::material(DARK));
  }
  Mat shaft(std::string_view fallback) const {
    return Kit::material(look.shaft.empty() ? fallback : look.shaft);
  }
};

// This wrapper and the two below take arrays written directly in the call. The span they pass on
// points into that temporary, so the helpers behind them must finish reading it before they return
// and must not keep it.
template <size_t N>
Part& tube(Node3D& at, const std::array<glm::vec3, N>& pts, float r0, float r1, MaterialRef m) {
  return _tube(at, std::span<const glm::vec3>(pts), r0, r1, std::move(m));
}
template <size_t N>
Part& turned(Node3D& at, const std::array<glm::vec2, N>& profile, MaterialRef m, int sides) {
  return _turned(at, std::span<const glm::vec2>(profile), std::move(m), sides);
}
template <size_t N>
Part& blade(Node3D& at, const std::array<glm::vec2, N>& profile, float ridge, MaterialRef m,
            float bend = 0.0f) {
  return _blade(at, std::span<const glm::vec2>(profile), ridge, std::move(m), bend);
}

// The flat-shaded octahedron of a gem, radius 0.5 on the axes, shared by every gem.
std::shared_ptr<render::Mesh> octahedron() {
  static std::shared_ptr<render::Mesh> mesh = [] {
    // Opposite corners are 1 apart on each axis, so the scale _gem sets is the gem's full size
    // along that axis. The pairs 0-1, 2-3 and 4-5 are opposites; taking one of each gives the
    // eight faces.
    const std::array<glm::vec3, 6> v = {
        {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}}};
    std::vector<glm::vec3> pos;
    for (int sx : {0, 1})
      for (int sy : {2, 3})
        for (int sz : {4, 5}) {
          glm::vec3 a = v[sx], b = v[sy], c = v[sz];
          // Keeps every face wound outward: the normal must point the same way as the sum of the
          // corners, which leads away from the centre. The face on +x, +y, +z gives +0.375 and
          // stays; the one on -x, +y, +z gives -0.375 and has two corners swapped.
          if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.0f) std::swap(b, c);
          pos.insert(pos.end(), {a, b, c});
        }
    return render::make_surface_mesh(std::move(pos), {}, {}, {}, {}, false);
  }();
  return mesh;
}

// Double-winded triangles with generated flat normals, for thin cloth and leaves.
std::shared_ptr<render::Mesh> both_sides(const std::vector<glm::vec3>& tris) {
  std::vector<glm::vec3> pos;
  pos.reserve(tris.size() * 2);
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    pos.insert(pos.end(), {tris[i], tris[i + 1], tris[i + 2]});
    // The same triangle in reverse order, so the back has its own normal and is lit as a side of
    // its own. Corners left over after the last full group of three are dropped.
    pos.insert(pos.end(), {tris[i], tris[i + 2], tris[i + 1]});
  }
  return render::make_surface_mesh(std::move(pos), {}, {}, {}, {}, false);
}

}  // namespace

const Skins::SkinDef& skin_look(std::string_view skin) {
  return Skins::LIST[Skins::index_of(skin)];
}

std::shared_ptr<render::ShaderMaterial> aura_overlay(std::string_view tone) {
  auto shader = render::Shader::load(AURA_SHADER);
  // Callers must be ready for null when the shader does not load.
  if (!shader) return nullptr;
  // A new material on each call, so the tone set here does not recolour an overlay made earlier.
  auto mat = std::make_shared<render::ShaderMaterial>(shader);
  mat->set_shader_parameter("tone", glm::vec3(Kit::color(tone)));
  return mat;
}

// Returns a copy of the material with culling off and leaves the source as it was. Calls with the
// same living source share one copy, made on the first call, so later changes to the source do not
// reach it. Null comes back as null.
MaterialRef two_sided(const MaterialRef& mat) {
  struct Entry {
    std::weak_ptr<render::Material> source;
    MaterialRef copy;
  };
  static std::map<const render::Material*, Entry> cache;
  if (!mat) return mat;
  auto& e = cache[mat.get()];
  // The key is only an address, which a new material may reuse after the old one is destroyed. The
  // weak pointer tells the two apart: once the source has expired, the copy is made again from the
  // material now at that address.
  if (e.copy && !e.source.expired()) return e.copy;
  e.source = mat;
  if (mat->kind() == render::Material::Kind::STANDARD) {
    auto copy = static_cast<const render::StandardMaterial&>(*mat).duplicate();
    copy->state.cull = render::CullMode::DISABLED;
    e.copy = copy;
  } else {
    auto copy = static_cast<const render::ShaderMaterial&>(*mat).duplicate();
    copy->state.cull = render::CullMode::DISABLED;
    e.copy = copy;
  }
  return e.copy;
}

// Places a circle of vertices around each point and joins neighbouring circles with quads. The
// ends are not capped: a shape closes only where its radius reaches 0, and elsewhere the inside
// can be seen through the opening, which is why the material is made two-sided. Fewer than two
// points give no triangles.
Part& _sweep(Node3D& at, std::span<const glm::vec3> points, std::span<const float> radii,
             MaterialRef mat, int sides) {
  sides = std::max(sides, 3);
  std::vector<glm::vec3> pos, nrm;
  std::vector<uint32_t> idx;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    // The direction at a point runs from its predecessor to its successor; the first and last
    // points use themselves in place of the missing neighbour.
    const glm::vec3 prev = points[i == 0 ? i : i - 1], next = points[i + 1 < n ? i + 1 : i];
    glm::vec3 ahead = next - prev;
    // A single point or coinciding neighbours have no direction, and normalising a zero vector
    // would spread NaN through the mesh, so +z stands in.
    ahead = glm::length(ahead) > 1e-9f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
    // The cross product vanishes when the helper is parallel to the path, so a path running nearly
    // along y takes x as its helper instead.
    const glm::vec3 helper = std::fabs(ahead.y) >= 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 side = glm::normalize(glm::cross(ahead, helper));
    const glm::vec3 over = glm::cross(side, ahead);
    // A radius list shorter than the path repeats its last value; an empty one gives 0.01
    // throughout.
    const float r = i < radii.size() ? radii[i] : (radii.empty() ? 0.01f : radii.back());
    for (int k = 0; k < sides; ++k) {
      const float a = 2.0f * PI * static_cast<float>(k) / static_cast<float>(sides);
      const glm::vec3 off = side * std::cos(a) + over * std::sin(a);
      pos.push_back(points[i] + off * r);
      nrm.push_back(off);
    }
  }
  const auto s = static_cast<uint32_t>(sides);
  for (uint32_t i = 0; i + 1 < n; ++i) {
    for (uint32_t k = 0; k < s; ++k) {
      // The modulo joins the last side back to the first: with 7 sides, k = 6 pairs vertex 6 of
      // the circle with vertex 0. c and d are the same two corners on the next circle.
      const uint32_t a = i * s + k, b = i * s + (k + 1) % s, c = a + s, d = b + s;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  }
  return add_mesh(at, render::make_surface_mesh(std::move(pos), std::move(idx), std::move(nrm)),
                  two_sided(mat));
}

// Each profile entry is a position along z and the radius there, so the shape is a sweep along a
// straight axis. A radius of 0 at either end closes it to a point.
Part& _turned(Node3D& at, std::span<const glm::vec2> profile, MaterialRef mat, int sides) {
  std::vector<glm::vec3> pts;
  std::vector<float> radii;
  for (const glm::vec2& st : profile) {
    pts.emplace_back(0.0f, 0.0f, st.x);
    radii.push_back(st.y);
  }
  return _sweep(at, pts, radii, std::move(mat), sides);
}

Part& _tube(Node3D& at, std::span<const glm::vec3> points, float r0, float r1, MaterialRef mat) {
  std::vector<float> radii;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    // Radii change evenly by point index, not by distance along the path: four points from 0.022
    // to 0.004 get 0.022, 0.016, 0.010 and 0.004. A single point keeps r0.
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    radii.push_back(r0 + (r1 - r0) * t);
  }
  return _sweep(at, points, radii, std::move(mat), 7);
}

Part& _cord(Node3D& at, float z0, float z1, float radius, MaterialRef mat) {
  // One turn for every 0.028 of length. The thread is 0.011 thick, so the handle shows between the
  // turns.
  const float turns = (z1 - z0) / 0.028f;
  // About ten steps a turn, counted on whole turns: the sword's 0.18 of grip makes 6.4 turns and
  // 60 steps. A cord shorter than one turn would get none, and the division below needs at least
  // one.
  const int steps = std::max(1, static_cast<int>(turns) * 10);
  std::vector<glm::vec3> pts;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float a = 2.0f * PI * turns * t;
    pts.emplace_back(std::cos(a) * radius, std::sin(a) * radius, z0 + (z1 - z0) * t);
  }
  const std::vector<float> radii(pts.size(), 0.0055f);
  return _sweep(at, pts, radii, std::move(mat), 5);
}

Part& _ring(Node3D& at, float z, float radius, float thickness, MaterialRef mat, bool flat,
            float x) {
  // The thickness is the full width of the band, split evenly to both sides of the radius: radius
  // 0.024 and thickness 0.007 span 0.0205 to 0.0275.
  auto mesh = render::mesh_of(
      render::torus_surface(radius - thickness * 0.5f, radius + thickness * 0.5f, 28, 8));
  Part& p = add_mesh(at, std::move(mesh), std::move(mat), "anillo");
  p.set_position({x, 0.0f, z});
  // The torus lies in the x-z plane; a band about a shaft girdles the z axis instead.
  if (!flat) p.set_rotation({PI * 0.5f, 0.0f, 0.0f});
  return p;
}

Part& _gem(Node3D& at, glm::vec3 position, glm::vec3 extents, MaterialRef mat) {
  Part& p = add_mesh(at, octahedron(), std::move(mat), "gema");
  p.set_position(position);
  p.set_scale(extents);
  return p;
}

// Each profile entry is a position along z and a half width. It becomes a diamond section with two
// edges at plus and minus that width and two ridges at plus and minus the ridge height. Corners
// are not shared between triangles, so the facets stay flat.
Part& _blade(Node3D& at, std::span<const glm::vec2> profile, float ridge, MaterialRef mat,
             float bend) {
  std::vector<std::array<glm::vec3, 4>> sections;
  const float z_first = profile.empty() ? 0.0f : profile.front().x;
  const float z_last = profile.empty() ? 0.0f : profile.back().x;
  // A profile with no length would divide by zero below; 1 keeps the fraction finite.
  const float span = std::fabs(z_last - z_first) > 1e-9f ? z_last - z_first : 1.0f;
  for (const glm::vec2& st : profile) {
    const float z = st.x, w = st.y;
    // At zero width the ridge drops to zero too, so all four corners meet and the blade ends in a
    // point.
    const float d = w > 0.0f ? ridge : 0.0f;
    const float u = (z - z_first) / span;
    // The sideways shift grows with the square of the distance along the blade: the base stays in
    // place, the middle moves a quarter of the bend and the tip all of it.
    const float shift = bend * u * u;
    sections.push_back({{{shift - w, 0, z}, {shift, d, z}, {shift + w, 0, z}, {shift, -d, z}}});
  }
  std::vector<glm::vec3> tris;
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      const glm::vec3 a = sections[i][k], b = sections[i][(k + 1) % 4];
      const glm::vec3 c = sections[i + 1][k], d = sections[i + 1][(k + 1) % 4];
      tris.insert(tris.end(), {a, b, d, a, d, c});
    }
  }
  return add_mesh(at, render::make_surface_mesh(std::move(tris), {}, {}, {}, {}, false),
                  two_sided(mat), "hoja");
}

void _runes(Node3D& at, float z0, float z1, int count, float depth, MaterialRef mat) {
  const auto bar = Kit::box({0.016f, 0.002f, 0.005f});
  const auto stroke = Kit::box({0.004f, 0.002f, 0.03f});
  for (int i = 0; i < count; ++i) {
    const float z =
        z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(std::max(1, count - 1));
    const float turn = i % 2 == 0 ? 0.6f : -0.6f;
    for (float y : {depth, -depth}) {
      Kit::part(at, bar, mat, {0.0f, y, z}, {0.0f, turn, 0.0f});
      Kit::part(at, stroke, mat, {0.0f, y, z + 0.016f});
    }
  }
}

void _finish(Node3D& at, const Skins::SkinDef& look, float z, float size, float aura_z0,
             float aura_z1) {
  // A skin without a chi colour gets neither crest nor aura from here, whatever else its look
  // names.
  if (look.chi.empty()) return;
  const MaterialRef metal = Kit::material(look.metal.empty() ? GOLD : look.metal, 0.22, 0.85);
  const MaterialRef chi = Kit::material(look.chi, 2.4);
  for (float s : {-1.0f, 1.0f}) {
    // Carries both the mirror side and the scale for x positions. Most offsets along z are not
    // scaled by size, so a crest on a small weapon gets narrower more than it gets shorter.
    const float w = s * size;
    if (look.crest == "horns") {
      tube(at,
           std::array<glm::vec3, 4>{{{0.04f * w, 0, z},
                                     {0.14f * w, 0, z - 0.02f},
                                     {0.19f * w, 0, z + 0.08f},
                                     {0.15f * w, 0, z + 0.2f}}},
           0.028f * size, 0.002f, metal);
      tube(at,
           std::array<glm::vec3, 3>{
               {{0.14f * w, 0, z - 0.02f}, {0.2f * w, 0, z - 0.06f}, {0.25f * w, 0, z - 0.03f}}},
           0.012f * size, 0.001f, metal);
      _gem(at, {0.06f * w, 0, z}, glm::vec3(0.03f, 0.05f, 0.03f) * size, chi);
    } else if (look.crest == "wings") {
      for (int k = 0; k < 4; ++k) {
        // The four feathers reach 0.24, 0.20, 0.16 and 0.12 out; the first and longest takes the
        // chi colour.
        const float r = 0.24f - 0.04f * static_cast<float>(k), kf = static_cast<float>(k);
        tube(at,
             std::array<glm::vec3, 3>{{{0.05f * w, 0, z - 0.02f * kf},
                                       {0.7f * r * w, 0, z + 0.02f - 0.03f * kf},
                                       {r * w, 0, z + 0.11f - 0.04f * kf}}},
             0.015f * size, 0.001f, k == 0 ? chi : metal);
      }
    } else if (look.crest == "crystals") {
      for (int k = 0; k < 3; ++k) {
        const float kf = static_cast<float>(k);
        Part& g = _gem(at, {w * (0.07f + 0.045f * kf), 0, z + 0.04f - 0.035f * kf},
                       glm::vec3(0.028f, 0.028f, 0.17f - 0.04f * kf) * size, chi);
        // The lean takes the side's sign so both halves tilt outward, by 0.35, 0.75 and 1.15
        // radians from the inner crystal to the outer.
        g.set_rotation({0.0f, s * (0.35f + 0.4f * kf), 0.0f});
      }
    } else if (look.crest == "halo") {
      _ring(at, z, 0.085f * size, 0.009f, metal, true, 0.055f * w);
      _gem(at, {0.14f * w, 0, z}, glm::vec3(0.05f, 0.022f, 0.022f) * size, chi);
      _gem(at, {0.055f * w, 0, z + 0.1f * size}, glm::vec3(0.018f, 0.018f, 0.06f) * size, chi);
    } else if (look.crest == "petals") {
      for (int k = 0; k < 4; ++k) {
        // Centres the four petals on the x axis: the angles are -0.825, -0.275, 0.275 and 0.825
        // radians.
        const float a = (static_cast<float>(k) - 1.5f) * 0.55f;
        const glm::vec3 tip(0.15f * w * std::cos(a), 0.0f, z + 0.15f * size * std::sin(a));
        tube(at,
             std::array<glm::vec3, 3>{
                 {{0.02f * w, 0, z}, {0.6f * tip.x, 0.012f, z + 0.6f * (tip.z - z)}, tip}},
             0.02f * size, 0.001f, k % 2 == 0 ? metal : chi);
      }
    }
  }
  // Stands outside the crest choice, so a skin with a chi colour and an aura gets its particles
  // even when its crest matches none of the names above.
  if (!look.aura.empty()) {
    auto& aura = at.make_child<render::CPUParticles3D>("Aura");
    Aura::setup(aura, look.aura, look.chi, aura_z0, aura_z1);
  }
}

Part& sword(Node3D& at, MaterialRef wrap, std::string_view tone, std::string_view skin) {
  const Roles r(skin, tone);
  const auto chi = r.chi_mat(2.4);
  turned(at, std::array<glm::vec2, 2>{{{-0.11f, 0.019f}, {0.09f, 0.021f}}}, Kit::material(DARK),
         10);
  _cord(at, -0.1f, 0.08f, 0.022f, r.cloth(wrap));
  turned(at,
         std::array<glm::vec2, 4>{
             {{-0.175f, 0.006f}, {-0.16f, 0.032f}, {-0.13f, 0.038f}, {-0.11f, 0.024f}}},
         r.metal, 8);
  _gem(at, {0, 0, -0.14f}, {0.022f, 0.044f, 0.022f}, chi);
  // These bands sit just beyond the ends of the cord, at -0.1 and 0.08, and cover where it stops.
  for (float z : {-0.105f, 0.086f}) _ring(at, z, 0.024f, 0.007f, r.metal);
  for (float s : {-1.0f, 1.0f}) {
    tube(at,
         std::array<glm::vec3, 4>{
             {{0, 0, 0.11f}, {0.07f * s, 0, 0.105f}, {0.13f * s, 0, 0.14f}, {0.15f * s, 0, 0.2f}}},
         0.022f, 0.004f, r.metal);
    tube(at,
         std::array<glm::vec3, 3>{
             {{0.04f * s, 0, 0.1f}, {0.09f * s, 0, 0.07f}, {0.12f * s, 0, 0.085f}}},
         0.012f, 0.003f, r.metal);
    _gem(at, {0.15f * s, 0, 0.205f}, {0.012f, 0.012f, 0.022f}, chi);
  }
  _gem(at, {0, 0, 0.115f}, {0.042f, 0.052f, 0.058f}, r.metal);
  // Shares its centre with the metal gem above but is deeper in y, 0.064 against 0.052, so only
  // its points show on the two faces.
  _gem(at, {0, 0, 0.115f}, {0.02f, 0.064f, 0.03f}, chi);
  Part& edge = blade(at,
                     std::array<glm::vec2, 6>{{{0.14f, 0.036f},
                                               {0.2f, 0.044f},
                                               {0.56f, 0.033f},
                                               {0.84f, 0.039f},
                                               {0.97f, 0.026f},
                                               {1.08f, 0.0f}}},
                     0.011f, r.steel);
  // Narrower than the steel but with a higher ridge, 0.015 against 0.011, so it stands out along
  // the middle of the blade. It ends at 0.32, before the runes begin at 0.34.
  blade(at, std::array<glm::vec2, 3>{{{0.14f, 0.02f}, {0.24f, 0.026f}, {0.32f, 0.0f}}}, 0.015f,
        r.metal);
  _runes(at, 0.34f, 0.86f, 7, 0.0118f, chi);
  _finish(at, r.look, 0.13f, 1.0f, 0.2f, 1.05f);
  return edge;
}

Part& dagger(Node3D& at, MaterialRef wrap, std::string_view tone, std::string_view skin) {
  const Roles r(skin, tone);
  const auto chi = r.chi_mat(2.4);
  turned(at, std::array<glm::vec2, 2>{{{-0.07f, 0.017f}, {0.05f, 0.019f}}}, Kit::material(DARK),
         10);
  _cord(at, -0.065f, 0.045f, 0.019f, r.cloth(wrap));
  _ring(at, -0.11f, 0.034f, 0.009f, r.metal, true);
  _ring(at, 0.052f, 0.022f, 0.007f, r.metal);
  for (float s : {-1.0f, 1.0f}) {
    tube(at,
         std::array<glm::vec3, 3>{{{0, 0, 0.07f}, {0.06f * s, 0, 0.065f}, {0.085f * s, 0, 0.11f}}},
         0.016f, 0.003f, r.metal);
  }
  _gem(at, {0, 0, 0.072f}, {0.03f, 0.04f, 0.03f}, chi);
  // The bend of 0.045 curves this blade toward +x, where the sword's stays straight.
  Part& edge = blade(
      at,
      std::array<glm::vec2, 4>{{{0.085f, 0.03f}, {0.2f, 0.044f}, {0.34f, 0.036f}, {0.46f, 0.0f}}},
      0.01f, r.steel, 0.045f);
  // One inlaid line on each face, drifting toward +x as the blade curves. At 0.011 they start just
  // above the blade's ridge of 0.01.
  for (float y : {0.011f, -0.011f}) {
    const float y2 = y > 0 ? 0.01f : -0.01f;
    tube(at, std::array<glm::vec3, 3>{{{-0.002f, y, 0.09f}, {0.012f, y, 0.2f}, {0.03f, y2, 0.32f}}},
         0.005f, 0.002f, r.metal);
  }
  _runes(at, 0.14f, 0.3f, 3, 0.0125f, chi);
  _finish(at, r.look, 0.08f, 0.65f, 0.1f, 0.45f);
  return edge;
}

Part& spear(Node3D& at, MaterialRef wrap, std::string_view tone, std::string_view skin) {
  const Roles r(skin, tone);
  const auto chi = r.chi_mat(2.4);
  const auto cloth = r.cloth(wrap);
  turned(at, std::array<glm::vec2, 2>{{{-0.6f, 0.02f}, {1.06f, 0.018f}}}, r.shaft("4a2a1e"), 10);
  _cord(at, -0.1f, 0.16f, 0.022f, cloth);
  _cord(at, 0.46f, 0.66f, 0.022f, cloth);
  // The four middle bands close off the two cords, each 0.03 beyond a cord's end; the other two
  // sit near the butt and below the head.
  for (float z : {-0.56f, -0.13f, 0.19f, 0.43f, 0.69f, 0.9f}) _ring(at, z, 0.023f, 0.008f, r.metal);
  turned(at,
         std::array<glm::vec2, 4>{
             {{-0.78f, 0.0f}, {-0.66f, 0.034f}, {-0.62f, 0.02f}, {-0.59f, 0.03f}}},
         r.metal, 8);
  turned(at,
         std::array<glm::vec2, 5>{
             {{0.98f, 0.02f}, {1.04f, 0.044f}, {1.08f, 0.026f}, {1.14f, 0.048f}, {1.18f, 0.022f}}},
         r.metal, 10);
  _gem(at, {0, 0, 1.11f}, {0.06f, 0.06f, 0.04f}, chi);
  for (float s : {-1.0f, 1.0f}) {
    tube(at,
         std::array<glm::vec3, 4>{{{0.02f * s, 0, 1.15f},
                                   {0.11f * s, 0, 1.15f},
                                   {0.16f * s, 0, 1.23f},
                                   {0.135f * s, 0, 1.33f}}},
         0.02f, 0.002f, r.steel);
    tube(at,
         std::array<glm::vec3, 3>{
             {{0.03f * s, 0, 1.12f}, {0.09f * s, 0, 1.07f}, {0.13f * s, 0, 1.085f}}},
         0.012f, 0.003f, r.metal);
  }
  Part& head =
      blade(at,
            std::array<glm::vec2, 5>{
                {{1.18f, 0.022f}, {1.27f, 0.066f}, {1.34f, 0.05f}, {1.42f, 0.038f}, {1.6f, 0.0f}}},
            0.014f, r.steel);
  _runes(at, 1.23f, 1.44f, 4, 0.015f, chi);
  _finish(at, r.look, 1.13f, 1.15f, 0.95f, 1.55f);
  // A tassel of 14 strands around the shaft. Each starts at the shaft's surface, flares to 0.07
  // and trails back toward the grip, with its end shifted 0.04 toward -y.
  for (int i = 0; i < 14; ++i) {
    const float a = 2.0f * PI * static_cast<float>(i) / 14.0f;
    const glm::vec3 u(std::cos(a), std::sin(a), 0.0f);
    tube(at,
         std::array<glm::vec3, 3>{{glm::vec3(0, 0, 1.0f) + 0.022f * u,
                                   glm::vec3(0, 0, 0.93f) + 0.07f * u,
                                   glm::vec3(0, -0.04f, 0.83f) + 0.075f * u}},
         0.007f, 0.001f, cloth);
  }
  return head;
}

Part& staff(Node3D& at, MaterialRef wrap, std::string_view tone, std::string_view skin) {
  const Roles r(skin, tone);
  turned(at, std::array<glm::vec2, 2>{{{-0.58f, 0.026f}, {1.0f, 0.026f}}}, r.shaft("6a3f22"), 12);
  _cord(at, -0.12f, 0.2f, 0.029f, r.cloth(wrap));
  for (float z : {-0.5f, -0.44f, -0.16f, 0.24f, 0.55f, 0.6f, 0.86f})
    _ring(at, z, 0.029f, 0.009f, r.metal);
  turned(at,
         std::array<glm::vec2, 4>{
             {{-0.68f, 0.01f}, {-0.64f, 0.042f}, {-0.56f, 0.038f}, {-0.53f, 0.029f}}},
         r.metal, 8);
  turned(at,
         std::array<glm::vec2, 5>{
             {{0.92f, 0.028f}, {0.98f, 0.046f}, {1.02f, 0.034f}, {1.05f, 0.05f}, {1.08f, 0.024f}}},
         r.metal, 8);
  _ring(at, 1.2f, 0.115f, 0.018f, r.metal, true);
  // The staff has no blade, so this gem in the middle of the head ring is the part handed back.
  Part& core = _gem(at, {0, 0, 1.2f}, {0.082f, 0.082f, 0.12f}, r.chi_mat(2.6));
  _gem(at, {0, 0, 1.34f}, {0.045f, 0.045f, 0.09f}, r.metal);
  for (float s : {-1.0f, 1.0f}) {
    tube(at,
         std::array<glm::vec3, 3>{
             {{0.03f * s, 0, 1.06f}, {0.12f * s, 0, 1.09f}, {0.15f * s, 0, 1.18f}}},
         0.016f, 0.004f, r.metal);
    for (float z : {1.1f, 1.22f}) _ring(at, z, 0.034f, 0.006f, r.metal, true, 0.15f * s);
  }
  _finish(at, r.look, 1.0f, 1.2f, 0.95f, 1.35f);
  return core;
}

Part& orb(Node3D& at, std::string_view tone, std::string_view skin) {
  const Roles r(skin, tone);
  Part& core = _gem(at, {0, 0, 0}, {0.09f, 0.09f, 0.14f}, r.chi_mat(2.8));
  // Works on a copy, so the blending and the alpha set below do not change the material Kit
  // returned.
  auto shell = Kit::material(r.chi, 1.2)->duplicate();
  shell->state.blend = render::BlendMode::ALPHA;
  // The shell surrounds the core, so writing depth would let it hide things drawn after it that
  // lie inside or behind.
  shell->state.depth_write = false;
  shell->albedo_color.a = 0.3f;
  add_mesh(at, render::mesh_of(render::sphere_surface(0.092f, 20, 10)), shell, "cascara");
  const std::array<glm::vec3, 3> turns = {{{1.2f, 0, 0.3f}, {0, 0, 1.3f}, {0.3f, 1.0f, -0.4f}}};
  const auto gem_mat = r.chi_mat(2.4);
  for (int i = 0; i < 3; ++i) {
    // The tilt sits on a node of its own, so the spinner under it turns about an already tilted
    // axis and neither rotation overwrites the other.
    auto& frame = at.make_child<Node3D>("Marco");
    frame.set_rotation(turns[static_cast<size_t>(i)]);
    // The middle ring turns against the other two: the speeds are 1.3, -2.0 and 2.7.
    const double speed = (1.3 + 0.7 * i) * (i == 1 ? -1.0 : 1.0);
    auto& spinner = frame.make_child<Spin>("Giro", speed);
    const float radius = 0.12f + 0.022f * static_cast<float>(i);
    _ring(spinner, 0.0f, radius, 0.006f, r.metal);
    for (int k = 0; k < 3; ++k) {
      // Three gems a third of a turn apart on the ring's own radius, in the x-y plane where the
      // band lies.
      const float a = 2.0f * PI * static_cast<float>(k) / 3.0f;
      _gem(spinner, {radius * std::cos(a), radius * std::sin(a), 0.0f}, {0.022f, 0.022f, 0.036f},
           gem_mat);
    }
  }
  _finish(at, r.look, -0.12f, 0.8f, -0.1f, 0.1f);
  return core;
}

// Picks its colours without Roles because its ribs, leaf and silk have defaults of their own. The
// leaf glows only when the skin has a chi colour.
Part& fan(Node3D& at, std::string_view tone, std::string_view skin) {
  const Skins::SkinDef& look = skin_look(skin);
  const bool chi_skin = !look.chi.empty();
  const MaterialRef metal = Kit::material(look.metal.empty() ? GOLD : look.metal, 0.22, 0.85);
  const MaterialRef rib = Kit::material(look.shaft.empty() ? "c9a86a" : look.shaft);
  const MaterialRef leaf_mat =
      Kit::material(look.blade.empty() ? "8fd3ae" : look.blade, chi_skin ? 0.35 : 0.0);
  const std::string chi_hex = chi_skin ? std::string(look.chi) : std::string(tone);
  const MaterialRef chi = Kit::material(chi_hex, 2.2);
  const MaterialRef silk = Kit::material(look.wrap.empty() ? "1f7a55" : look.wrap);

  std::array<glm::vec3, 19> inner{}, rim{};
  for (int i = 0; i <= 18; ++i) {
    const float a = -1.25f + 2.5f * static_cast<float>(i) / 18.0f;
    // Alternate points go up and down, which folds the leaf into 18 pleats across 2.5 radians. The
    // inner edge gets 0.4 of the lift, so the folds flatten toward the pivot.
    const float lift = i % 2 == 0 ? 0.006f : -0.006f;
    inner[static_cast<size_t>(i)] = {0.15f * std::sin(a), 0.4f * lift, 0.15f * std::cos(a)};
    rim[static_cast<size_t>(i)] = {0.36f * std::sin(a), lift, 0.36f * std::cos(a)};
  }
  std::vector<glm::vec3> tris;
  for (size_t i = 0; i < 18; ++i) {
    tris.insert(tris.end(), {inner[i], rim[i], rim[i + 1], inner[i], rim[i + 1], inner[i + 1]});
  }
  Part& leaf = add_mesh(at, both_sides(tris), leaf_mat, "hoja");
  _tube(at, rim, 0.006f, 0.006f, metal);
  _tube(at, inner, 0.004f, 0.004f, metal);
  // Every second point is a raised fold, which gives ten ribs. The two outer ones are metal guards
  // reaching past the rim, to 1.06 of its radius; the others stop short of it at 0.96.
  for (size_t i = 0; i <= 18; i += 2) {
    const bool guard = i == 0 || i == 18;
    tube(at, std::array<glm::vec3, 2>{{{0, 0, 0}, rim[i] * (guard ? 1.06f : 0.96f)}},
         guard ? 0.01f : 0.005f, 0.004f, guard ? metal : rib);
    if (chi_skin) {
      Part& g = _gem(at, rim[i] * 1.08f, {0.018f, 0.018f, 0.05f}, chi);
      // Turns the gem's long axis, z, to point outward along its rib.
      g.set_rotation({0.0f, std::atan2(rim[i].x, rim[i].z), 0.0f});
    }
  }
  _gem(at, {0, 0, 0}, {0.06f, 0.04f, 0.06f}, metal);
  _gem(at, {0, 0.022f, 0}, {0.026f, 0.02f, 0.026f}, chi);
  tube(at, std::array<glm::vec3, 3>{{{0, 0, 0}, {0, -0.02f, -0.07f}, {0, -0.06f, -0.11f}}}, 0.004f,
       0.004f, silk);
  _gem(at, {0, -0.06f, -0.11f}, {0.028f, 0.028f, 0.028f}, chi);
  tube(at, std::array<glm::vec3, 3>{{{0, -0.07f, -0.12f}, {0, -0.1f, -0.16f}, {0, -0.15f, -0.19f}}},
       0.016f, 0.004f, silk);
  // The fan does not go through _finish, so it starts its own aura. The colour falls back to the
  // tone, so here a skin needs no chi colour to have one.
  if (!look.aura.empty()) {
    auto& aura = at.make_child<render::CPUParticles3D>("Aura");
    Aura::setup(aura, look.aura, chi_hex, 0.18f, 0.34f);
  }
  return leaf;
}

namespace {

// The bounds of every mesh under `node`, in the frame `to_root` maps its children into.
void gather_bounds(const Node& node, const glm::mat4& to_root, render::Aabb& box) {
  for (const Node& child_ref : node.children()) {
    const Node* child = &child_ref;
    glm::mat4 m = to_root;
    // A child without a transform of its own passes its parent's matrix on unchanged, so meshes
    // below it are still placed correctly.
    if (const auto* n3 = dynamic_cast<const Node3D*>(child)) m = to_root * n3->transform();
    if (const auto* mi = dynamic_cast<const render::MeshInstance3D*>(child); mi && mi->mesh) {
      box.merge(mi->mesh->aabb().transformed(m));
    }
    gather_bounds(*child, m, box);
  }
}

}  // namespace

// Returns false when the kind has no fit, when no model file exists or when it cannot be loaded.
// Nothing has been added to the node by then, so the caller can still build another weapon there.
bool custom(Node3D& at, std::string_view hero, std::string_view skin, std::string_view kind) {
  const auto fit =
      std::find_if(CUSTOM.begin(), CUSTOM.end(), [&](const Fit& f) { return f.kind == kind; });
  if (fit == CUSTOM.end()) return false;
  const std::string id = Skins::sanitize(skin);
  std::string path;
  // The order is a preference: when both files exist, the .glb is taken.
  for (const char* ext : {".glb", ".fbx"}) {
    const std::string p = std::string(WEAPON_DIR) + std::string(hero) + "/" + id + ext;
    if (files::resource_exists(p)) {
      path = p;
      break;
    }
  }
  if (path.empty()) return false;
  std::unique_ptr<Node3D> model = anim::instance_model(path);
  if (!model) return false;
  render::Aabb box;
  gather_bounds(*model, glm::mat4(1.0f), box);
  const glm::vec3 size = box.size();
  // The longest side becomes +z, its larger end the tip; x wins ties over y, y over z.
  glm::mat4 turn(1.0f);
  if (size.x >= size.y && size.x >= size.z) {
    turn = glm::rotate(glm::mat4(1.0f), -PI * 0.5f, glm::vec3(0, 1, 0));
  } else if (size.y >= size.z) {
    turn = glm::rotate(glm::mat4(1.0f), PI * 0.5f, glm::vec3(1, 0, 0));
  }
  const float longest = std::max({size.x, size.y, size.z});
  // The lower limit keeps a model with no size from dividing by zero.
  const float scale = static_cast<float>(fit->length) / std::max(0.001f, longest);
  const render::Aabb turned_box = box.empty() ? box : box.transformed(turn);
  const glm::vec3 lo = box.empty() ? glm::vec3(0.0f) : turned_box.min;
  const glm::vec3 hi = box.empty() ? glm::vec3(0.0f) : turned_box.max;
  // The grip is centred across the weapon and lies at a set share of its length from the back end.
  // It is measured after turning but before scaling, hence the product with scale below.
  const glm::vec3 grip((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f,
                       lo.z + static_cast<float>(fit->grip) * (hi.z - lo.z));
  auto& pivot = at.make_child<Node3D>("Modelo");
  // Applied right to left: scale, turn, then move the grip to the origin. A model 2 long from 0
  // along y, fitted to length 1 with grip 0.25, ends up from -0.25 to 0.75 on z.
  pivot.set_transform(glm::translate(glm::mat4(1.0f), -grip * scale) * turn *
                      glm::scale(glm::mat4(1.0f), glm::vec3(scale)));
  pivot.add_child(std::move(model));
  return true;
}

}  // namespace zerav::Weapons

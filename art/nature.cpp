/*
 * Builds textures, meshes, materials and card sets from fixed seeds and holds most of them in
 * caches keyed by a string that spells out the builder's arguments. Solid shapes come from
 * revolving a profile bent by noise, and crowns and grass from cards and blades placed by a seeded
 * generator. The materials share the noise textures and pass their colours through one linear
 * conversion. Two further steps take a finished card set and derive a cheaper one, uncached and
 * without touching the source. Cached results are shared, so a change made to one shows up
 * wherever it is used.
 */
#include "art/nature.hpp"

#include <fmt/format.h>

#include <glm/exponential.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "art/kit.hpp"
#include "engine/core/noise.hpp"
#include "engine/core/random.hpp"

namespace zerav::Nature {

namespace {

constexpr double PI = std::numbers::pi;

// One cache for the module, keyed by the builder and its arguments; never evicted nor destroyed
// (its GPU objects must not be released after the renderer has gone at exit).
template <typename T>
std::map<std::string, std::shared_ptr<T>, std::less<>>& cache() {
  // Each T has its own map, so a key must be unique only among objects of one type, and it must
  // include every argument that alters the result.
  static auto* c = new std::map<std::string, std::shared_ptr<T>, std::less<>>;
  return *c;
}

// The builder runs only on a miss, after the lookup is finished, so it may itself call other
// cached builders. A null result is stored too: a shader that failed to load stays null under its
// key and is not tried again.
template <typename T, typename Build>
std::shared_ptr<T> cached(const std::string& key, Build build) {
  auto& c = cache<T>();
  if (auto it = c.find(key); it != c.end()) return it->second;
  std::shared_ptr<T> made = build();
  c.emplace(key, made);
  return made;
}

std::string shader_path(std::string_view name) {
  return fmt::format("assets/shaders/art/{}.glsl", name);
}

// A fresh material on each call, around a shared shader, so parameters set on one do not reach
// another. The callers do the caching.
std::shared_ptr<render::ShaderMaterial> material_on(std::string_view name,
                                                    std::string_view defines = {}) {
  return std::make_shared<render::ShaderMaterial>(shader_variant(name, defines));
}

NoiseField field(int seed, double frequency, int octaves = 1) {
  return NoiseField(NoiseField::Settings{seed, frequency, octaves, 2.0, 0.5});
}

// A surface of revolution: (rows + 1) rows of `cols` vertices from f(u, v), no seam column,
// smooth normals from the faces.
template <typename F>
std::shared_ptr<render::Mesh> revolve(int rows, int cols, F f) {
  std::vector<glm::vec3> positions;
  positions.reserve(static_cast<size_t>(rows + 1) * cols);
  // v reaches 1 on the last row, but u stops one step short of it, since a column at u = 1 would
  // repeat the one at u = 0. f must therefore give the same point at both ends of u.
  for (int r = 0; r <= rows; ++r)
    for (int j = 0; j < cols; ++j)
      positions.push_back(
          glm::vec3(f(static_cast<double>(j) / cols, static_cast<double>(r) / rows)));
  std::vector<uint32_t> indices;
  indices.reserve(static_cast<size_t>(rows) * cols * 6);
  for (int r = 0; r < rows; ++r) {
    for (int j = 0; j < cols; ++j) {
      const auto a = static_cast<uint32_t>(r * cols + j);
      // The modulo joins the last column to the first: with 18 columns, j = 17 pairs with column 0
      // of the same row. Sharing those vertices is what keeps the smooth normals free of a visible
      // seam.
      const auto b = static_cast<uint32_t>(r * cols + (j + 1) % cols);
      const uint32_t c = a + static_cast<uint32_t>(cols), d = b + static_cast<uint32_t>(cols);
      indices.insert(indices.end(), {a, b, c, b, d, c});
    }
  }
  return render::make_surface_mesh(std::move(positions), std::move(indices));
}

}  // namespace

std::shared_ptr<render::Shader> shader_variant(std::string_view name, std::string_view defines) {
  const std::string path = shader_path(name);
  if (defines.empty()) return render::Shader::load(path);
  // The key holds the defines as written, so the same names in another order make a second
  // variant.
  return cached<render::Shader>(fmt::format("{} [{}]", path, defines), [&] {
    std::shared_ptr<render::Shader> base = render::Shader::load(path);
    if (!base) return base;
    // A copy, because the loaded base is also what callers without defines receive; writing the
    // defines into it would change their shader.
    auto s = std::make_shared<render::Shader>(*base);
    s->path = fmt::format("{} [{}]", path, defines);
    std::string head;
    std::istringstream names{std::string(defines)};
    for (std::string d; names >> d;) head += "#define " + d + "\n";
    // The defines go first so that tests in the common code see them, and the line directive
    // restarts the count so that compile messages are not shifted by the added lines.
    s->common_code = head + "#line 1\n" + base->common_code;
    return s;
  });
}

glm::vec3 linear(glm::vec3 srgb) {
  // Negative channels are raised to zero first, as a power of a negative base is undefined. A
  // channel of 0.5 becomes about 0.22; values above 1 are not limited.
  return glm::pow(glm::max(srgb, glm::vec3(0.0f)), glm::vec3(2.2f));
}

bool is_shader(const render::Shader* s, std::string_view name) {
  const std::string path = shader_path(name);
  // Variants carry the base path followed by " [", as set by shader_variant, so the prefix test
  // must change together with that format. A null shader gives false.
  return s && (s->path == path || s->path.rfind(path + " [", 0) == 0);
}

double noise3(int seed, double frequency, const glm::dvec3& p) {
  // Three crossed planes of the 2D field, each offset so the planes do not share values.
  const NoiseField f = field(seed, frequency);
  // Averaging three samples narrows their spread, and 1.6 widens it again. With samples within
  // -1..1 the extremes are therefore 1.6 either way, so a caller needing a hard limit must clamp,
  // as boulder does.
  return (f.sample(p.x, p.y) + f.sample(p.y + 31.7, p.z) + f.sample(p.z - 17.3, p.x + 53.1)) / 3.0 *
         1.6;
}

std::shared_ptr<render::Texture> noise_texture(double frequency) {
  return cached<render::Texture>(fmt::format("noise/{}", frequency), [&] {
    const NoiseField f = field(1337, frequency, 4);
    render::Image image(NOISE_SIZE, NOISE_SIZE);
    for (int y = 0; y < NOISE_SIZE; ++y) {
      for (int x = 0; x < NOISE_SIZE; ++x) {
        // The tileable sample makes opposite edges meet, so the texture can repeat without a seam.
        const double v = f.sample_tileable(x, y, NOISE_SIZE, NOISE_SIZE);
        // Maps -1..1 to a byte, with 0 landing on 127 after truncation. The clamp must come before
        // the cast, since converting an out-of-range double to a byte is undefined.
        const auto g = static_cast<uint8_t>(std::clamp((v * 0.5 + 0.5) * 255.0, 0.0, 255.0));
        image.set(x, y, glm::u8vec4(g, g, g, 255));
      }
    }
    return render::Texture::from_image(std::move(image));
  });
}

std::shared_ptr<render::Texture> grain_and_bumps() {
  return cached<render::Texture>("grain_and_bumps", [] {
    // The reference outlives the temporary pointer because the cache keeps its own share of the
    // texture for good.
    const render::Image& grain = noise_texture(0.02)->image;
    const render::Image& bumps = Kit::grain_normal()->image;
    render::Image image(NOISE_SIZE, NOISE_SIZE);
    for (int y = 0; y < NOISE_SIZE; ++y) {
      for (int x = 0; x < NOISE_SIZE; ++x) {
        // The modulo repeats the relief when its image is smaller: at a width of 256, x = 300
        // reads column 44.
        const glm::u8vec4 b = bumps.at(x % bumps.width, y % bumps.height);
        image.set(x, y, glm::u8vec4(grain.at(x, y).r, b.r, grain.at(x, y).r, 255));
      }
    }
    return render::Texture::from_image(std::move(image));
  });
}

std::shared_ptr<render::ShaderMaterial> rock_material(glm::vec3 tone, double moss, double scale,
                                                      double climb) {
  const std::string key =
      fmt::format("rock/{}/{}/{}/{}/{}/{}", tone.x, tone.y, tone.z, moss, scale, climb);
  return cached<render::ShaderMaterial>(key, [&] {
    auto m = material_on("rock");
    m->set_shader_parameter("grain", grain_and_bumps());
    m->set_shader_parameter("rock_color", linear(tone));
    // The darkening is applied to the sRGB tone before conversion, so the strata end up at about
    // 0.46 of the rock's linear colour rather than 0.7.
    m->set_shader_parameter("strata_color", linear(tone * 0.7f));
    m->set_shader_parameter("moss_amount", static_cast<float>(moss));
    m->set_shader_parameter("texture_scale", static_cast<float>(scale));
    m->set_shader_parameter("moss_bias", static_cast<float>(climb));
    return m;
  });
}

std::shared_ptr<render::Mesh> boulder(int variant) {
  return cached<render::Mesh>(fmt::format("boulder/{}", variant), [&] {
    return revolve(14, 18, [&](double u, double v) {
      // A direction on the unit sphere, from the top pole at v = 0 to the bottom at v = 1. The
      // noise is read from this direction and not from u and v, so the surface meets itself at the
      // wrap and all columns agree at a pole.
      const glm::dvec3 d(std::cos(2 * PI * u) * std::sin(PI * v), std::cos(PI * v),
                         std::sin(2 * PI * u) * std::sin(PI * v));
      // Zero noise gives a radius of 0.88. The coarse term pushes in or out, the finer one only
      // out because of its absolute value, and the clamp keeps the stone from folding through its
      // centre or growing past 1.05.
      const double bulge = std::clamp(0.88 + 0.45 * noise3(variant + 3, 0.9, 1.4 * d) +
                                          0.2 * std::fabs(noise3(variant + 3, 0.9, 3.3 * d)),
                                      0.55, 1.05);
      return d * bulge;
    });
  });
}

std::shared_ptr<render::Mesh> peak(int variant) {
  return cached<render::Mesh>(fmt::format("peak/{}", variant), [&] {
    const int seed = 17 * variant + 1;
    const NoiseField flat = field(seed, 1.0);
    return revolve(30, 36, [&](double u, double v) {
      const double h = 1.0 - v;
      // The taper runs from 1 at the foot to 0.34 at the top, fastest near the foot. The square
      // root stays at 1 up to h = 6/7 and then falls to 0 at h = 1, which closes the summit to a
      // point.
      double r = (1.0 + (0.34 - 1.0) * std::pow(h, 0.55)) *
                 std::sqrt(std::clamp(7.0 * (1.0 - h), 0.0, 1.0));
      const glm::dvec3 a(std::cos(2 * PI * u), 2.4 * h, std::sin(2 * PI * u));
      // Ledges are a sine over the height whose phase is shifted by noise, so they waver around
      // the mountain instead of forming level rings. They change the radius by at most 7 percent.
      const double ledge = 0.07 * std::sin(21.0 * h + 5.0 * noise3(seed, 1.0, a));
      r *= 1.0 + 0.75 * noise3(seed, 1.0, 1.6 * a) + ledge;
      // The drift depends on height alone, so it moves a whole row sideways without distorting it.
      // It is zero at the foot, which stays centred, and the summit row still meets in one point.
      const glm::dvec2 drift = 0.3 * h * glm::dvec2(flat.sample(2 * h, 0), flat.sample(0, 2 * h));
      return glm::dvec3(std::cos(2 * PI * u) * r + drift.x, h, std::sin(2 * PI * u) * r + drift.y);
    });
  });
}

std::shared_ptr<render::ShaderMaterial> foliage_material(glm::vec3 tint, glm::vec3 tip,
                                                         bool petals) {
  const std::string key = fmt::format("foliage/{}/{}/{}/{}/{}/{}/{}", tint.x, tint.y, tint.z, tip.x,
                                      tip.y, tip.z, petals);
  return cached<render::ShaderMaterial>(key, [&] {
    // petals picks a shader variant rather than a parameter, which is why it is part of the key as
    // well.
    auto m = material_on("foliage", petals ? "FOLIAGE_PETALS" : "");
    m->set_shader_parameter("tint", linear(tint));
    m->set_shader_parameter("tip", linear(tip));
    return m;
  });
}

render::Surface leaf_card(double size, bool petals) {
  // In the shader's card coordinates (-1..1 across, -1..1 from the tip (uv 0) to the base),
  // grown a little so that a pixel whose centre is kept keeps its edge samples: the leaf spray
  // (0.564 across, 0.704 along) fits the diamond with its points at the card's ends and 0.78
  // across (the smallest such diamond: 0.39 of the card), the petals (0.92 out at their tips,
  // a rounder shape) their box.
  const std::vector<glm::vec2> corners =
      petals ? std::vector<glm::vec2>{{-0.80f, 0.915f},
                                      {0.96f, 0.915f},
                                      {0.96f, -0.915f},
                                      {-0.80f, -0.915f}}
             : std::vector<glm::vec2>{{0.0f, 1.0f}, {0.78f, 0.0f}, {0.0f, -1.0f}, {-0.78f, 0.0f}};
  const auto half = static_cast<float>(size * 0.5);
  render::Surface s;
  // As the whole card's: position x = c.x, y = -c.y (uv.y runs down the card), front +z.
  for (const glm::vec2 c : corners) {
    // With a size of 0.4, the corner (0, 1) lands at y = -0.2 with uv (0.5, 1): position and uv
    // run opposite ways, and both must come from the same corner for the cut to match the shader's
    // shape.
    s.positions.emplace_back(c.x * half, -c.y * half, 0.0f);
    s.uvs.emplace_back(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f);
  }
  s.normals.assign(4, glm::vec3(0, 0, 1));
  // The diamond cut across its short way: less edge shared by the two triangles.
  s.indices =
      petals ? std::vector<uint32_t>{0, 1, 2, 0, 2, 3} : std::vector<uint32_t>{0, 1, 3, 1, 2, 3};
  return s;
}

std::shared_ptr<render::MultiMesh> crown(int variant, int cards, double size, bool petals) {
  const std::string key = fmt::format("crown/{}/{}/{}/{}", variant, cards, size, petals);
  return cached<render::MultiMesh>(key, [&] {
    auto mm = std::make_shared<render::MultiMesh>();
    mm->mesh = render::mesh_of(leaf_card(size, petals));
    mm->use_colors = true;
    // Size and petals do not enter the seed, so crowns of equal variant and card count place their
    // cards alike whatever the card. Adding or removing a draw in the loop rearranges the cards
    // after it.
    Pcg32 rng(static_cast<uint64_t>(31 * variant + cards));
    std::vector<glm::mat4> transforms;
    std::vector<glm::vec4> colors;
    for (int i = 0; i < cards; ++i) {
      glm::dvec3 dir(rng.normal(), rng.normal(), rng.normal());
      const double len = glm::length(dir);
      // Three normal draws give an evenly spread direction; a length near zero cannot be divided
      // by, so it falls back to straight up.
      dir = len > 1e-9 ? dir / len : glm::dvec3(0, 1, 0);
      // The exponent is close to the cube root that fills a ball evenly: a draw of 0.5 gives a
      // radius of about 0.78. Only the centres are held within the unit ball; a card's edges may
      // reach past it.
      const glm::dvec3 pos = dir * std::pow(rng.unit(), 0.35);
      const double pitch = rng.range(-1.3, -0.3);
      const double yaw = 2 * PI * rng.unit();
      const double roll = rng.range(-0.5, 0.5);
      const double scale = rng.range(0.75, 1.25);
      const double shade = rng.range(-0.12, 0.12);
      // A vertex meets these in reverse: scale, roll, pitch, yaw, then the move. The scale thus
      // leaves the card's position alone, and the yaw turns a card that is already tilted.
      glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(pos));
      t = glm::rotate(t, static_cast<float>(yaw), {0, 1, 0});
      t = glm::rotate(t, static_cast<float>(pitch), {1, 0, 0});
      t = glm::rotate(t, static_cast<float>(roll), {0, 0, 1});
      t = glm::scale(t, glm::vec3(static_cast<float>(scale)));
      // Higher cards are lighter: before the random shade, y = 1 gives 1.12 and y = -1 gives 0.52.
      const auto g = static_cast<float>(std::clamp(0.82 + 0.3 * pos.y + shade, 0.45, 1.2));
      transforms.push_back(t);
      colors.emplace_back(g, g, 0.95f * g, 1.0f);
    }
    mm->set_instances(std::move(transforms), std::move(colors), {});
    return mm;
  });
}

namespace {

// The blades of the tuft, drawn in order from the tuft's seed: per blade its left and right
// points at the four levels from the foot (t = 0) to the tip (t = 1).
struct Blade {
  glm::dvec3 left[4], right[4];
};

std::vector<Blade> tuft_blades() {
  // The fixed seed gives tuft and coarse_tuft the same blades, so swapping one mesh for the other
  // keeps each blade in place.
  Pcg32 rng(23);
  std::vector<Blade> blades;
  for (int blade = 0; blade < 9; ++blade) {
    const double turn = 2 * PI * rng.unit();
    const double fx = rng.range(-0.16, 0.16), fz = rng.range(-0.16, 0.16);
    const double height = rng.range(0.14, 0.3), lean = rng.range(0.04, 0.18);
    const glm::dvec3 ax(std::cos(turn), 0, -std::sin(turn));  // the turned x axis
    const glm::dvec3 az(std::sin(turn), 0, std::cos(turn));   // the turned z axis
    Blade b;
    for (int l = 0; l < 4; ++l) {
      const double t = l / 3.0;
      // The lean grows with the square of t: a ninth of it at the first level above the foot, all
      // of it at the tip, so a blade leaves the ground upright and bends over.
      const glm::dvec3 centre =
          glm::dvec3(fx, 0, fz) + glm::dvec3(0, height * t, 0) + az * (lean * t * t);
      // The half width falls from 0.022 to about 0.0018, never to zero, so the top segment still
      // has two real triangles.
      const double half = 0.022 * (1.0 - 0.92 * t);
      b.left[l] = centre - ax * half;
      b.right[l] = centre + ax * half;
    }
    blades.push_back(b);
  }
  return blades;
}

// A plain triangle list of white vertices; uvs run 0 to 1 across and from foot to tip.
struct TuftBuilder {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec4> colors;
  std::vector<glm::vec2> uvs;
  void vertex(const glm::dvec3& p, float u, float t) {
    positions.push_back(glm::vec3(p));
    colors.emplace_back(1.0f);
    uvs.emplace_back(u, t);
  }
  // Hands the lists over to the mesh and leaves the builder empty, so one builder makes one mesh.
  // With no indices set, each three vertices in order form a triangle.
  std::shared_ptr<render::Mesh> mesh() {
    auto m = std::make_shared<render::Mesh>();
    render::Surface& s = m->add_surface();
    s.positions = std::move(positions);
    s.colors = std::move(colors);
    s.uvs = std::move(uvs);
    return m;
  }
};

}  // namespace

std::shared_ptr<render::Mesh> tuft() {
  return cached<render::Mesh>("tuft", [] {
    TuftBuilder out;
    for (const Blade& b : tuft_blades()) {
      for (int s = 0; s < 3; ++s) {
        const float t0 = s / 3.0f, t1 = (s + 1) / 3.0f;
        // Both triangles of a segment wind the same way, and coarse_tuft follows the same order,
        // so the two meshes face alike.
        out.vertex(b.left[s], 0, t0);
        out.vertex(b.left[s + 1], 0, t1);
        out.vertex(b.right[s], 1, t0);
        out.vertex(b.right[s], 1, t0);
        out.vertex(b.left[s + 1], 0, t1);
        out.vertex(b.right[s + 1], 1, t1);
      }
    }
    return out.mesh();
  });
}

std::shared_ptr<render::Mesh> coarse_tuft() {
  return cached<render::Mesh>("tuft/coarse", [] {
    TuftBuilder out;
    for (const Blade& b : tuft_blades()) {
      out.vertex(b.left[0], 0, 0);
      // The midpoint of the two tip points, hence u = 0.5. Height and reach are kept, while the
      // bend between foot and tip becomes straight.
      out.vertex((b.left[3] + b.right[3]) * 0.5, 0.5f, 1);
      out.vertex(b.right[0], 1, 0);
    }
    return out.mesh();
  });
}

std::shared_ptr<render::MultiMesh> sparse_cards(const render::MultiMesh& cards) {
  auto mm = std::make_shared<render::MultiMesh>();
  mm->mesh = cards.mesh;
  mm->use_colors = cards.use_colors;
  mm->use_custom_data = cards.use_custom_data;
  std::vector<glm::mat4> transforms;
  std::vector<glm::vec4> colors, custom;
  // Starts at the first card, so an odd count rounds up: five cards leave three.
  for (size_t i = 0; i < cards.instance_count(); i += 2) {
    glm::mat4 t = cards.transforms()[i];
    // Only the three axis columns grow; the fourth holds the position and stays. Each card gains
    // about 1.82 times its area, so half the cards keep roughly 0.91 of the total.
    for (int axis = 0; axis < 3; ++axis) t[axis] *= SPARSE_GROWTH;
    transforms.push_back(t);
    if (cards.use_colors) colors.push_back(cards.colors()[i]);
    if (cards.use_custom_data) custom.push_back(cards.custom_data()[i]);
  }
  mm->set_instances(std::move(transforms), std::move(colors), std::move(custom));
  return mm;
}

std::shared_ptr<render::MultiMesh> baked_cards(const render::MultiMesh& cards) {
  const render::Surface& card = cards.mesh->surfaces.at(0);
  const size_t n = cards.visible_count();
  double size = 0.0;
  // The length of the first column is the card's scale along x, taken as its size; this suits
  // cards scaled evenly, as crown makes them.
  for (size_t i = 0; i < n; ++i) size += glm::length(glm::vec3(cards.transforms()[i][0]));
  // With no visible cards the unit falls back to 1, which keeps the divisions by it below valid.
  const auto unit = static_cast<float>(n > 0 && size > 0.0 ? size / static_cast<double>(n) : 1.0);
  render::Surface s;
  s.positions.reserve(n * card.positions.size());
  s.normals.reserve(s.positions.capacity());
  s.colors.reserve(s.positions.capacity());
  s.uvs.reserve(s.positions.capacity());
  s.indices.reserve(n * card.element_count());
  // Baked at the cards' mean size, which the one instance scales back up.
  const glm::mat4 shrink = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / unit));
  for (size_t i = 0; i < n; ++i) {
    // With a unit of 2, a card of scale 2 at x = 6 is baked at scale 1 and x = 3, and the instance
    // doubles both back. Cards without colours are baked white.
    render::append_baked(s, card, shrink * cards.transforms()[i],
                         cards.use_colors ? cards.colors()[i] : glm::vec4(1.0f));
  }
  // The mesh is in shrunken units, so the cell shrinks too: at a unit of 2 it is 5.5 here and 11
  // once scaled back.
  s.split_into_parts(PART_CELL / unit);
  auto mm = std::make_shared<render::MultiMesh>();
  mm->mesh = render::mesh_of(std::move(s));
  mm->use_colors = true;
  // The instance colour is plain white because the shades already sit in the vertices.
  mm->set_instances({glm::scale(glm::mat4(1.0f), glm::vec3(unit))}, {glm::vec4(1.0f)}, {});
  return mm;
}

std::shared_ptr<render::ShaderMaterial> grass_material() {
  return cached<render::ShaderMaterial>("grass", [] {
    auto m = material_on("grass");
    m->set_shader_parameter("grain", noise_texture(0.02));
    m->set_shader_parameter("root_color", linear({0.16f, 0.3f, 0.1f}));
    m->set_shader_parameter("tip_color", linear({0.55f, 0.72f, 0.3f}));
    m->set_shader_parameter("dry_color", linear({0.72f, 0.66f, 0.36f}));
    return m;
  });
}

}  // namespace zerav::Nature

/*
 * Hands out drawing pieces and keeps those that repeat. A material, box, cylinder, sphere or rock
 * request is turned into a text key; a known key returns the stored pointer, and a new one builds
 * the object, stores it and returns it. Stone materials also pull in the grain normal texture,
 * which is computed on first use and then held beside the two caches. Since callers share these
 * objects, a change made through one pointer shows wherever the same key was asked for. Parts and
 * models are the exception: they are new nodes on each call.
 */
#include "art/kit.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <map>

#include "engine/core/files.hpp"
#include "engine/core/hex_colour.hpp"
#include "engine/core/noise.hpp"
#include "engine/import/model_import.hpp"

namespace zerav::Kit {

namespace {

// The caches live for the process and are used from the main thread only. They are never
// destroyed: their GPU objects must not be released after the renderer has gone at exit.
std::map<std::string, std::shared_ptr<render::StandardMaterial>, std::less<>>& materials() {
  static auto* cache =
      new std::map<std::string, std::shared_ptr<render::StandardMaterial>, std::less<>>;
  return *cache;
}

std::map<std::string, std::shared_ptr<render::Mesh>, std::less<>>& meshes() {
  static auto* cache = new std::map<std::string, std::shared_ptr<render::Mesh>, std::less<>>;
  return *cache;
}

// The key must spell out each input that shapes the mesh, because a hit returns the stored mesh
// without running build. The prefix (box, cyl, sph, rock) keeps the shapes apart in the one map.
template <typename Build>
std::shared_ptr<render::Mesh> cached_mesh(const std::string& key, Build build) {
  auto& cache = meshes();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<render::Mesh> mesh = build();
  cache.emplace(key, mesh);
  return mesh;
}

// Starts from an icosahedron, splits each of its 20 faces into four and pushes the points in or
// out, giving 80 triangles and 240 vertices. The same variant repeats the same arithmetic, so no
// random state is involved.
std::shared_ptr<render::Mesh> build_rock(int variant) {
  constexpr float G = 1.618f;
  std::array<glm::vec3, 12> corners = {{{-1, G, 0},
                                        {1, G, 0},
                                        {-1, -G, 0},
                                        {1, -G, 0},
                                        {0, -1, G},
                                        {0, 1, G},
                                        {0, -1, -G},
                                        {0, 1, -G},
                                        {G, 0, -1},
                                        {G, 0, 1},
                                        {-G, 0, -1},
                                        {-G, 0, 1}}};
  for (glm::vec3& c : corners) c = glm::normalize(c);
  static constexpr std::array<std::array<int, 3>, 20> FACES = {{
      {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1},
  }};
  // The 1.7 keeps k off zero for any whole variant; at zero the sine would vanish and the rock
  // would be a plain ball of radius 0.72.
  const double k = variant + 1.7;
  // The radius depends on the point's position alone, so triangles that meet at a point move it by
  // the same amount and no cracks open between them.
  const auto pushed = [&](glm::vec3 p) {
    const double r = 0.72 + 0.5 * std::fabs(std::sin((12.9 * p.x + 78.2 * p.y + 37.7 * p.z) * k));
    return p * static_cast<float>(r);
  };
  std::vector<glm::vec3> positions;
  positions.reserve(240);
  const auto emit = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    a = pushed(a);
    b = pushed(b);
    c = pushed(c);
    // Outside in front: the face normal points away from the centre.
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.0f) std::swap(b, c);
    positions.insert(positions.end(), {a, b, c});
  };
  for (const auto& f : FACES) {
    const glm::vec3 a = corners[f[0]], b = corners[f[1]], c = corners[f[2]];
    // Edge midpoints are brought back to unit length, so corners and midpoints enter pushed from
    // the same sphere and the radius stays within 0.72 to 1.22.
    const glm::vec3 ab = glm::normalize(a + b), bc = glm::normalize(b + c),
                    ca = glm::normalize(c + a);
    emit(a, ab, ca);
    emit(b, bc, ab);
    emit(c, ca, bc);
    emit(ab, bc, ca);
  }
  // Three vertices per triangle and generated flat normals: faceted shading.
  return render::make_surface_mesh(std::move(positions), {}, {}, {}, {}, false);
}

}  // namespace

std::shared_ptr<render::StandardMaterial> material(std::string_view hex, double glow,
                                                   double metallic, bool stone) {
  // The defaults for 6f6a78 give the key "6f6a78/0.00/0.00/false". Values that round alike share
  // the material made first: metallic 0.5 and 0.501 both read 0.50. Upper and lower case spellings
  // of a colour get separate entries.
  const std::string key = fmt::format("{}/{:.2f}/{:.2f}/{}", hex, glow, metallic, stone);
  auto& cache = materials();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_color = hex::rgba(hex);
  m->metallic = static_cast<float>(metallic);
  m->roughness = metallic > 0.0 ? 0.35f : 0.9f;
  // Runs after the metallic choice, so stone ends at roughness 0.75 whether or not it is metallic.
  // Triplanar mapping projects the grain by position, which suits rocks, as build_rock supplies no
  // texture coordinates.
  if (stone) {
    m->roughness = 0.75f;
    m->normal_enabled = true;
    m->normal_texture = grain_normal();
    m->uv1_triplanar = true;
    m->uv1_scale = glm::vec3(0.6f);
  }
  if (glow > 0.0) {
    m->emission_enabled = true;
    m->emission = glm::vec3(m->albedo_color);
    m->emission_energy = static_cast<float>(glow);
  }
  cache.emplace(key, m);
  return m;
}

glm::vec4 color(std::string_view hex) {
  return hex::rgba(hex);
}

// The parent owns the new node and the returned reference lasts only as long as that node. The
// material goes on the view as an override, so the shared mesh can appear elsewhere in another
// colour.
render::MeshInstance3D& part(Node3D& parent, std::shared_ptr<render::Mesh> mesh,
                             std::shared_ptr<render::Material> mat, glm::vec3 at, glm::vec3 turn,
                             glm::vec3 size) {
  auto view = std::make_unique<render::MeshInstance3D>("part", std::move(mesh));
  view->material_override = std::move(mat);
  view->set_position(at);
  view->set_rotation(turn);
  view->set_scale(size);
  return parent.add_child(std::move(view));
}

std::shared_ptr<render::Mesh> box(glm::vec3 size) {
  return cached_mesh(fmt::format("box/{}/{}/{}", size.x, size.y, size.z),
                     [&] { return render::mesh_of(render::box_surface(size)); });
}

// Lengths enter the key rounded to thousandths, so cylinders closer than that can share the mesh
// built first.
std::shared_ptr<render::Mesh> cylinder(double top, double bottom, double tall, int sides) {
  return cached_mesh(fmt::format("cyl/{:.3f}/{:.3f}/{:.3f}/{}", top, bottom, tall, sides), [&] {
    return render::mesh_of(render::cylinder_surface(
        static_cast<float>(top), static_cast<float>(bottom), static_cast<float>(tall), sides, 0));
  });
}

// Rings are half the sides, rounded down: the default 12 sides give 6 rings.
std::shared_ptr<render::Mesh> sphere(double radius, int sides) {
  return cached_mesh(fmt::format("sph/{:.3f}/{}", radius, sides), [&] {
    return render::mesh_of(render::sphere_surface(static_cast<float>(radius), sides, sides / 2));
  });
}

std::shared_ptr<render::Mesh> rock(int variant) {
  return cached_mesh(fmt::format("rock/{}", variant), [&] { return build_rock(variant); });
}

// A null result is an ordinary answer that callers must test for. The instance belongs to the
// caller and is not kept in the caches here.
std::unique_ptr<Node3D> model(std::string_view model_name) {
  const std::string path = fmt::format("{}{}.glb", MODEL_DIR, model_name);
  if (!files::resource_exists(path)) return nullptr;
  return anim::instance_model(path);
}

std::shared_ptr<render::Texture> grain_normal() {
  static auto* held = new std::shared_ptr<render::Texture>;  // never destroyed, as the caches
  std::shared_ptr<render::Texture>& grain = *held;
  if (grain) return grain;
  constexpr int SIZE = 256;
  constexpr double BUMP = 6.0;
  const NoiseField noise(NoiseField::Settings{7, 0.035, 4, 2.0, 0.5});
  std::vector<double> h(static_cast<size_t>(SIZE) * SIZE);
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x)
      h[static_cast<size_t>(y) * SIZE + x] = noise.sample_tileable(x, y, SIZE, SIZE);
  const auto at = [&](int x, int y) {
    // Adding SIZE before the remainder keeps the index from going negative: x = -1 reads column
    // 255, and x = 256 reads column 0.
    return h[static_cast<size_t>((y + SIZE) % SIZE) * SIZE +
             static_cast<size_t>((x + SIZE) % SIZE)];
  };
  render::Image image(SIZE, SIZE);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      // Slopes of the height, wrapping at the edges so the tile stays seamless.
      const double dx = (at(x + 1, y) - at(x - 1, y)) * 0.5 * BUMP;
      // This slope keeps its sign while dx is negated below, so green points towards lower rows.
      // Level ground gives the normal (0, 0, 1), stored as 127, 127, 255 because the casts cut off
      // the fraction.
      const double dy = (at(x, y + 1) - at(x, y - 1)) * 0.5 * BUMP;
      const glm::dvec3 n = glm::normalize(glm::dvec3(-dx, dy, 1.0));
      image.set(x, y,
                glm::u8vec4(static_cast<uint8_t>((n.x * 0.5 + 0.5) * 255.0),
                            static_cast<uint8_t>((n.y * 0.5 + 0.5) * 255.0),
                            static_cast<uint8_t>((n.z * 0.5 + 0.5) * 255.0), 255));
    }
  }
  grain = render::Texture::from_image(std::move(image));
  return grain;
}

size_t material_count() {
  return materials().size();
}

size_t mesh_count() {
  return meshes().size();
}

}  // namespace zerav::Kit

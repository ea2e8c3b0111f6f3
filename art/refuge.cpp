/*
 * Dresses the refuge by collecting thousands of small pieces and drawing them as a few instanced
 * views. build makes one Dressing, whose steps share a random generator, a list of taken circles
 * and the batches; each step draws places, tests them against paths, trails and other things, and
 * adds pieces by cell, mesh and material. emit then turns each group into one view under the
 * world, and apply_quality later thins or restores those views. The steps must keep their order:
 * each continues the random sequence, and the trees avoid the groves placed before them.
 */
#include "art/refuge.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "art/kit.hpp"
#include "art/nature.hpp"
#include "art/near_fade.hpp"
#include "engine/core/random.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "shared/world_map_manager.hpp"

// Sections: meshes and materials, batches, placement tests, the build steps in their order
// (groves, trees, far grass, pond, pagoda, trail shrines, flagstones), quality.
namespace zerav::Refuge {
namespace {

constexpr double PI = std::numbers::pi;
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

glm::vec4 hex(std::string_view h) {
  return Kit::color(h);
}
glm::vec3 ground(glm::dvec2 p) {
  return Terrain::on_ground(p.x, p.y);
}
glm::dvec2 flat(const glm::vec3& p) {
  return {p.x, p.z};
}
// Scales first, then turns, then moves, so the size is along the mesh's own axes and the turn is
// about its centre or foot.
glm::mat4 place(const glm::vec3& at, const glm::mat4& turn, const glm::vec3& size) {
  return glm::translate(glm::mat4(1.0f), at) * turn * glm::scale(glm::mat4(1.0f), size);
}
glm::mat4 about(float angle, const glm::vec3& axis) {
  return glm::rotate(glm::mat4(1.0f), angle, axis);
}
// Euler angles applied about z first, then x, then y.
glm::mat4 euler(double x, double y, double z) {
  return about(float(y), {0, 1, 0}) * about(float(x), {1, 0, 0}) * about(float(z), {0, 0, 1});
}

// Each triangle wound counter-clockwise seen from the side its `out` points to.
void wind_outward(render::Surface& s, const std::vector<glm::vec3>& out) {
  // The out list holds one direction per triangle, not per vertex. Swapping two indices reverses a
  // triangle that faces the wrong way, so the mesh builders need not work out the order
  // themselves.
  for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
    const glm::vec3 a = s.positions[s.indices[t]], b = s.positions[s.indices[t + 1]],
                    c = s.positions[s.indices[t + 2]];
    if (glm::dot(glm::cross(b - a, c - a), out[t / 3]) < 0.0f)
      std::swap(s.indices[t + 1], s.indices[t + 2]);
  }
}

std::shared_ptr<render::Mesh> white(render::Surface s) {
  // White vertex colours leave the instance colour unchanged where a material uses them as its
  // albedo.
  s.colors.assign(s.positions.size(), glm::vec4(1.0f));
  return render::mesh_of(std::move(s));
}

// Rings from the eave (t = 0) to the top (t = 1), each quad spanning a whole side.
std::shared_ptr<render::Mesh> roof_mesh() {
  constexpr int STEPS = 6;
  render::Surface s;
  for (int r = 0; r <= STEPS; ++r) {
    const double t = double(r) / STEPS;
    // Runs from 0.35 at the eave to 1 at the top, already reaching about 0.63 after one of six
    // steps: steep at first, then flatter. The width shrinks meanwhile from 1 to 0.16.
    const auto y = float(std::pow(t, 0.6) + 0.35 * (1.0 - t));
    const auto h = float(0.5 * (0.16 + 0.84 * (1.0 - t)));
    for (const glm::vec2 c :
         {glm::vec2(-h, -h), glm::vec2(h, -h), glm::vec2(h, h), glm::vec2(-h, h)})
      s.positions.emplace_back(c.x, y, c.y);
  }
  std::vector<glm::vec3> out;
  // In the order of the corners above: side k lies between corner k and the next, so side 0 faces
  // -z. Changing one order without the other would turn the faces inward.
  constexpr std::array<glm::vec3, 4> SIDE = {
      {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}}};
  for (uint32_t r = 0; r < STEPS; ++r) {
    for (uint32_t k = 0; k < 4; ++k) {
      const uint32_t a = r * 4 + k, b = r * 4 + (k + 1) % 4, c = b + 4, d = a + 4;
      s.indices.insert(s.indices.end(), {a, c, b, a, d, c});
      const glm::vec3 o = SIDE[k] + glm::vec3(0.0f, 0.6f, 0.0f);
      out.insert(out.end(), {o, o});
    }
  }
  wind_outward(s, out);
  // Must follow wind_outward, since the normals come from the winding.
  s.generate_normals(true);
  s.uvs.assign(s.positions.size(), glm::vec2(0.0f));
  return white(std::move(s));
}

// An open six-sided tube in five segments, each brightening toward the node at its top.
std::shared_ptr<render::Mesh> stalk_mesh() {
  constexpr int SIDES = 6, SEGMENTS = 5;
  render::Surface s;
  std::vector<glm::vec3> out;
  for (int g = 0; g < SEGMENTS; ++g) {
    const float y0 = float(g) / SEGMENTS, y1 = float(g + 1) / SEGMENTS;
    for (int k = 0; k < SIDES; ++k) {
      // Each face of each segment has its own four vertices. Sharing them would blend the bright
      // top of one segment into the plain foot of the next and lose the hard line at the node.
      const auto base = uint32_t(s.positions.size());
      for (int e = 0; e < 2; ++e) {
        const double a = 2.0 * PI * (k + e) / SIDES;
        const glm::vec3 n(float(std::cos(a)), 0.0f, float(std::sin(a)));
        for (int v = 0; v < 2; ++v) {
          // Radius 0.5 and height 1, so the instance's scale is directly the stalk's thickness and
          // height.
          s.positions.push_back(n * 0.5f + glm::vec3(0.0f, v ? y1 : y0, 0.0f));
          s.normals.push_back(n);
          s.uvs.emplace_back(float(e), v ? y1 : y0);
          s.colors.push_back(v ? glm::vec4(1.35f, 1.3f, 1.0f, 1.0f) : glm::vec4(1.0f));
        }
      }
      // base: side edge 0 (bottom, top), edge 1 (bottom, top).
      s.indices.insert(s.indices.end(), {base, base + 2, base + 3, base, base + 3, base + 1});
      const double mid = 2.0 * PI * (k + 0.5) / SIDES;
      const glm::vec3 o(float(std::cos(mid)), 0.0f, float(std::sin(mid)));
      out.insert(out.end(), {o, o});
    }
  }
  wind_outward(s, out);
  return render::mesh_of(std::move(s));
}

std::shared_ptr<render::Mesh> card_mesh(bool petals) {
  return white(Nature::leaf_card(1.0, petals));
}

std::shared_ptr<render::Material> foliage(std::string_view tint, std::string_view tip,
                                          bool petals) {
  return Nature::foliage_material(glm::vec3(hex(tint)), glm::vec3(hex(tip)), petals);
}
std::shared_ptr<render::Material> bamboo_leaves() {
  return foliage("4f8a3a", "b4d070", false);
}
std::shared_ptr<render::Material> plum() {
  return foliage("e07c9c", "ffe6ee", true);
}
std::shared_ptr<render::Material> white_plum() {
  return foliage("f0c4d0", "fff6f6", true);
}
std::shared_ptr<render::Material> needles() {
  return foliage("2a5a3e", "7aa05a", false);
}

// ---- Batches and pieces ---------------------------------------------------------------------

struct Dressing {
  // The seed is fixed, so the same draws come out each time; adding or removing one draw shifts
  // everything placed after it.
  Pcg32 rng{SEED};
  Batches batches;
  std::vector<Taken> taken = first_taken();

  double u() { return rng.unit(); }
  double in(double a, double b) { return rng.range(a, b); }

  void piece(std::string_view name, const glm::vec3& at, const glm::vec3& size,
             const glm::vec4& colour, const glm::mat4& turn = glm::mat4(1.0f), bool glow = false) {
    // Glowing pieces cast no shadow and go to their own group, since both the material and the
    // shadow flag are part of the batch key.
    batches.add(Batches::cell_of(at), mesh(name), glow ? glow_material() : solid_material(),
                place(at, turn, size), colour, !glow);
  }
  void piece(std::string_view name, const glm::vec3& at, const glm::vec3& size,
             std::string_view colour, const glm::mat4& turn = glm::mat4(1.0f)) {
    piece(name, at, size, hex(colour), turn);
  }
  void glow(std::string_view name, const glm::vec3& at, const glm::vec3& size) {
    piece(name, at, size, glm::vec4(1.0f), glm::mat4(1.0f), true);
  }

  void groves();
  void trees();
  void far_grass();
  void pond(Node3D& world);
  void pagoda(Node3D& world);
  void trail_shrines();
  void flagstones();
  void torii(glm::dvec2 g, glm::dvec2 d, glm::dvec2 side);
  void shrine_lantern(const glm::vec3& foot);
};

double segment_distance(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
  const glm::dvec2 ab = b - a;
  const double len2 = glm::dot(ab, ab);
  // Clamping measures to the nearer end when p lies beyond the segment: from (0,0) to (10,0), the
  // point (13,4) is 5 away. A segment without length is treated as the point a.
  const double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return glm::length(p - (a + ab * t));
}

// Calls f with the ground position of each spot that lies in domain 0, so trails, shrines and
// flagstones all follow the same set.
template <typename F>
void each_spot(F f) {
  for (const auto& spot : WorldMap::SPOT_PLACES) {
    if (Domains::index_of(spot.point) == 0) f(flat(spot.point));
  }
}

}  // namespace

glm::ivec2 Batches::cell_of(const glm::vec3& p) {
  // Floor rather than a cast, which rounds toward zero and would merge the cells on both sides of
  // each axis into one of double width.
  return {int(std::floor(p.x / CELL)), int(std::floor(p.z / CELL))};
}

void Batches::add(glm::ivec2 cell, const std::shared_ptr<render::Mesh>& mesh,
                  const std::shared_ptr<render::Material>& material, const glm::mat4& transform,
                  const glm::vec4& colour, bool shadows) {
  // Groups by the address of mesh and material, not by content, so equal but separate objects do
  // not share a view. The group holds shared pointers, which keeps an address from being reused
  // while it is a key.
  const Key key{cell.x, cell.y, mesh.get(), material.get(), shadows};
  // The map finds a group's index while order_ keeps the order of first use, so the views come out
  // in a fixed order rather than one that depends on addresses.
  auto [it, added] = index_.try_emplace(key, order_.size());
  if (added) order_.push_back({mesh, material, shadows, {}, {}});
  Group& g = order_[it->second];
  g.transforms.push_back(transform);
  g.colours.push_back(colour);
}

std::vector<render::MultiMeshInstance3D*> Batches::emit(Node3D& world) const {
  std::vector<render::MultiMeshInstance3D*> views;
  views.reserve(order_.size());
  for (const Group& g : order_) {
    auto mm = std::make_shared<render::MultiMesh>();
    mm->mesh = g.mesh;
    mm->use_colors = true;
    mm->set_instances(g.transforms, g.colours, {});
    auto& view = world.make_child<render::MultiMeshInstance3D>("Refugio");
    view.multimesh = std::move(mm);
    view.material_override = g.material;
    view.cast_shadow = g.shadows;
    // Records what apply_quality needs later: only batches with a ShaderMaterial may be thinned,
    // and the first shadow choice must survive because cast_shadow itself gets overwritten.
    view.set_meta("thinned",
                  dynamic_cast<const render::ShaderMaterial*>(g.material.get()) != nullptr);
    view.set_meta("shadows", g.shadows);
    views.push_back(&view);
  }
  return views;
}

// ---- Meshes and materials -------------------------------------------------------------------

std::shared_ptr<render::Mesh> mesh(std::string_view name) {
  // All six meshes are made on the first call and then shared; returning the same pointer each
  // time is what lets pieces fall into one batch. Box and cylinder are one unit in each direction,
  // so piece sizes read as metres.
  static const auto box = white(render::box_surface(glm::vec3(1.0f)));
  static const auto cylinder = white(render::cylinder_surface(0.5f, 0.5f, 1.0f, 10, 0));
  static const auto roof = roof_mesh();
  static const auto stalk = stalk_mesh();
  static const auto card = card_mesh(false);
  static const auto petal_card = card_mesh(true);
  if (name == "box") return box;
  if (name == "cylinder") return cylinder;
  if (name == "roof") return roof;
  if (name == "stalk") return stalk;
  if (name == "card") return card;
  if (name == "petal_card") return petal_card;
  return nullptr;
}

std::shared_ptr<render::Material> solid_material() {
  static const std::shared_ptr<render::Material> m = [] {
    render::StandardMaterial look;
    // Brings each piece's colour through, so differently coloured pieces can share this one
    // material.
    look.vertex_color_use_as_albedo = true;
    look.roughness = 0.72f;
    return NearFade::faded(look);
  }();
  return m;
}

std::shared_ptr<render::Material> glow_material() {
  static const std::shared_ptr<render::Material> m = [] {
    render::StandardMaterial look;
    // The colour is fixed here and vertex colours are not switched on, which is why glow passes
    // plain white.
    look.albedo_color = hex(WARM);
    look.emission_enabled = true;
    look.emission = glm::vec3(hex(WARM));
    look.emission_energy = 2.6f;
    return NearFade::faded(look);
  }();
  return m;
}

std::shared_ptr<render::Material> stalk_material() {
  static const auto m =
      std::make_shared<render::ShaderMaterial>(Nature::shader_variant("bamboo", {}));
  return m;
}

// ---- Placement tests ------------------------------------------------------------------------

double trail_distance(glm::dvec2 p) {
  // Trails run straight from the origin to each spot. Without a spot the result stays infinite and
  // every trail test passes.
  double best = std::numeric_limits<double>::infinity();
  each_spot([&](glm::dvec2 spot) { best = std::min(best, segment_distance(p, {0.0, 0.0}, spot)); });
  return best;
}

bool is_free(glm::dvec2 p, const std::vector<Taken>& taken, double c) {
  const double r = glm::length(p);
  // The parameter c is the extra room the newcomer needs. It widens the path, trail and taken
  // tests but not the plaza, boss, vein and spot distances: a grove with c = 3 must stay 7 m from
  // a path and 6.2 m from a trail.
  if (r < PLAZA_CLEAR || r > 112.0) return false;
  if (Terrain::path_distance(p.x, p.y) < 4.0 + c || trail_distance(p) < 3.2 + c) return false;
  if (glm::distance(p, flat(Events::BOSS_SPOT)) < 13.0) return false;
  for (const glm::vec3& v : Rules::VEINS) {
    if (glm::distance(p, flat(v)) < 9.0) return false;
  }
  bool near_spot = false;
  each_spot([&](glm::dvec2 spot) { near_spot = near_spot || glm::distance(p, spot) < SPOT_CLEAR; });
  if (near_spot) return false;
  return std::none_of(taken.begin(), taken.end(),
                      [&](const Taken& t) { return glm::distance(p, t.at) < t.radius + c; });
}

bool clear_of_props(glm::dvec2 p, double clearance) {
  // Looks at the props themselves rather than the taken list, whose circles of groves and trees do
  // not concern the trail's furniture.
  for (const Layout::Prop& e : Layout::props()) {
    if (glm::distance(p, flat(e.position)) < Layout::collider_radius(e.kind, e.size) + clearance)
      return false;
  }
  return true;
}

std::vector<Taken> first_taken() {
  std::vector<Taken> taken;
  for (const Layout::Prop& e : Layout::props()) {
    if (Domains::index_of(e.position) != 0) continue;
    // Each prop keeps 1.6 m beyond its collider, before the clearance the newcomer adds in
    // is_free.
    taken.push_back({flat(e.position), Layout::collider_radius(e.kind, e.size) + 1.6});
  }
  // The pond and the pagoda are built after the groves and trees, so their ground is reserved
  // here.
  taken.push_back({POND, POND_RADIUS + 1.0});
  taken.push_back({PAGODA, 9.0});
  return taken;
}

// ---- The build steps ------------------------------------------------------------------------

void Dressing::groves() {
  int made = 0;
  // The cap on attempts ends the loop even when no room is left, so there may be fewer groves than
  // MAX_GROVES.
  for (int attempt = 0; attempt < GROVE_ATTEMPTS && made < MAX_GROVES; ++attempt) {
    const double angle = u() * 2.0 * PI;
    const double distance = in(24.0, 108.0);
    const glm::dvec2 centre(std::cos(angle) * distance, std::sin(angle) * distance);
    if (!is_free(centre, taken, 3.0)) continue;
    // With the clearance of 3 above, two grove centres stay at least 9 m apart, more than the 7.2
    // m two full groves need.
    taken.push_back({centre, 6.0});
    ++made;
    for (int s = 0; s < STALKS; ++s) {
      const double a = u() * 2.0 * PI;
      // The square root spreads the stalks evenly over the disc: a draw of 0.25 gives 1.8 m, half
      // the radius, which encloses a quarter of the area. Without it they would crowd at the
      // centre.
      const double r = std::sqrt(u()) * 3.6;
      const double tall = in(5.0, 8.5);
      const glm::vec3 foot =
          ground(centre + glm::dvec2(std::cos(a), std::sin(a)) * r) - glm::vec3(0.0f, 0.1f, 0.0f);
      // Draws go into variables one at a time because C++ does not fix the order in which
      // arguments are evaluated; drawn inside a call, the layout could differ between compilers.
      const double ax = in(-1.0, 1.0), az = in(-1.0, 1.0);
      const double lean_angle = in(0.0, 0.12);
      const glm::vec3 axis(float(ax), 0.0f, float(az));
      // Two draws near zero give no axis to normalise, so such a stalk stands upright.
      const glm::mat4 lean = glm::length(axis) > 1e-6f
                                 ? about(float(lean_angle), glm::normalize(axis))
                                 : glm::mat4(1.0f);
      const auto thick = float(in(0.09, 0.15));
      const auto shade = float(in(0.8, 1.15));
      // The leaves use the stalk's cell even where they hang over its edge, so a stalk and its
      // leaves stay together.
      const glm::ivec2 cell = Batches::cell_of(foot);
      batches.add(cell, mesh("stalk"), stalk_material(),
                  place(foot, lean, {thick, float(tall), thick}),
                  {shade, shade, 0.9f * shade, 1.0f});
      for (int k = 0; k < STALK_CARDS; ++k) {
        // Leaves grow on the upper half only, 4 to 8 m up on a stalk of 8 m. The offset is turned
        // by the stalk's lean so that they follow it.
        const double h = in(0.5, 1.0) * tall;
        const double ox = in(-0.9, 0.9), oz = in(-0.9, 0.9);
        const glm::vec3 offset = glm::vec3(lean * glm::vec4(float(ox), float(h), float(oz), 0.0f));
        const double ex = in(-1.3, -0.3), ey = u() * 2.0 * PI, ez = in(-0.5, 0.5);
        const auto tone = float(in(0.8, 1.15));
        const auto size = float(in(1.0, 1.6));
        batches.add(cell, mesh("card"), bamboo_leaves(),
                    place(foot + offset, euler(ex, ey, ez), glm::vec3(size)),
                    {tone, tone, 0.9f * tone, 1.0f});
      }
    }
  }
}

void Dressing::trees() {
  struct Puff {
    glm::vec3 offset;
    float radius;
  };
  constexpr std::array<Puff, 3> PINE = {
      {{{-0.9f, 0.2f, 0.2f}, 1.3f}, {{0.8f, 0.8f, -0.3f}, 1.1f}, {{0.0f, 1.7f, 0.0f}, 1.4f}}};
  constexpr std::array<Puff, 4> BROAD = {{{{-0.9f, 0.4f, 0.0f}, 0.9f},
                                          {{0.85f, 0.5f, 0.3f}, 0.85f},
                                          {{0.0f, 0.9f, -0.3f}, 1.05f},
                                          {{-0.2f, 0.3f, 0.7f}, 0.7f}}};
  int count = 0;
  for (int attempt = 0; attempt < TREE_ATTEMPTS && count < MAX_TREES; ++attempt) {
    const double angle = u() * 2.0 * PI;
    const double distance = in(20.0, 110.0);
    const glm::dvec2 at(std::cos(angle) * distance, std::sin(angle) * distance);
    if (!is_free(at, taken, 0.5)) continue;
    ++count;
    // With the clearance of 0.5 above, trunks stay at least 3.5 m apart.
    taken.push_back({at, 3.0});
    const glm::vec3 foot = ground(at);
    const auto s = float(in(0.9, 1.4));
    // Counts placed trees, not attempts: 1 is white plum, 2 plum, 3 pine, 4 plum, 5 white plum, 6
    // pine.
    const bool pine = count % 3 == 0;
    const auto lean = float(in(-0.2, 0.2));
    const glm::ivec2 cell = Batches::cell_of(foot);
    piece("cylinder", foot + glm::vec3(0.0f, 1.1f * s, 0.0f), glm::vec3(0.34f, 2.4f, 0.34f) * s,
          BARK, about(lean, {0, 0, 1}));
    // The upper trunk starts here, shifted to the side the lower one leans to, and bends back the
    // other way. Both pieces overlap by 0.2 of the tree's scale, which hides the joint.
    const glm::vec3 top = foot + glm::vec3(-2.0f * lean * s, 2.3f * s, 0.0f);
    piece("cylinder", top + glm::vec3(0.0f, 0.8f * s, 0.0f), glm::vec3(0.18f, 1.8f, 0.18f) * s,
          BARK, about(-1.5f * lean, {0, 0, 1}));
    const auto leaves = pine ? needles() : (count % 4 == 1 ? white_plum() : plum());
    const auto card = mesh(pine ? "card" : "petal_card");
    // Three puffs of 60 or four of 45: either kind of tree has 180 cards.
    const int cards = pine ? 60 : 45;
    const double squash = pine ? 0.36 : 0.7;
    const auto puffs = pine ? std::vector<Puff>(PINE.begin(), PINE.end())
                            : std::vector<Puff>(BROAD.begin(), BROAD.end());
    for (const Puff& p : puffs) {
      const glm::vec3 middle = top + p.offset * s;
      const double r = p.radius * s;
      for (int k = 0; k < cards; ++k) {
        // Three normal draws give a direction with no preferred side, which three uniform draws
        // would not. The fallback covers a vector too short to divide.
        glm::dvec3 dir(rng.normal(), rng.normal(), rng.normal());
        const double len = glm::length(dir);
        dir = len > 1e-9 ? dir / len : glm::dvec3(0.0, 1.0, 0.0);
        // Close to the cube root that fills a ball evenly: a draw of 0.5 reaches 0.78 of the
        // radius, so most cards lie near the outside.
        const double reach = std::pow(u(), 0.35);
        const glm::vec3 spot = middle + glm::vec3(dir * reach * glm::dvec3(r, r * squash, r));
        const double ex = in(-1.3, -0.3), ey = u() * 2.0 * PI, ez = in(-0.5, 0.5);
        // Lights the crown from above: a card 1 m over the puff's middle gets 1.12 and one 1 m
        // under it 0.52, before the random part and the clamp.
        const auto shade =
            float(std::clamp(0.82 + 0.3 * (spot.y - middle.y) + in(-0.12, 0.12), 0.45, 1.2));
        batches.add(cell, card, leaves, place(spot, euler(ex, ey, ez), glm::vec3(0.6f * s)),
                    {shade, shade, 0.95f * shade, 1.0f});
      }
    }
  }
}

void Dressing::far_grass() {
  const auto tuft = Nature::tuft();
  const auto grass = Nature::grass_material();
  for (int i = 0; i < GRASS_DRAWS; ++i) {
    const double angle = u() * 2.0 * PI;
    // The square root spreads the tufts evenly over the ring; the lower bound of 0.17 starts it at
    // about 46 m from the centre.
    const double distance = std::sqrt(in(0.17, 1.0)) * 112.0;
    const glm::dvec2 p(std::cos(angle) * distance, std::sin(angle) * distance);
    // Skipped draws are not replaced, so GRASS_DRAWS is an upper limit. Groves and trees are not
    // tested: grass may grow under them.
    if (Terrain::path_distance(p.x, p.y) < 2.4 || trail_distance(p) < 1.8 ||
        glm::distance(p, POND) < 9.5)
      continue;
    const double turn = u() * 2.0 * PI;
    const auto size = float(in(0.8, 1.6));
    const auto s = float(in(0.82, 1.15));
    const double bloom = u();
    // About 7 in 100 tufts turn yellowish and 5 in 100 pinkish; the rest keep the plain shade.
    const glm::vec4 colour = bloom > 0.93   ? glm::vec4(1.35f * s, 1.2f * s, 0.6f * s, 1.0f)
                             : bloom > 0.88 ? glm::vec4(1.3f * s, 0.85f * s, s, 1.0f)
                                            : glm::vec4(s, s, s, 1.0f);
    const glm::vec3 at = ground(p);
    batches.add(Batches::cell_of(at), tuft, grass,
                place(at, about(float(turn), UP), glm::vec3(size)), colour, false);
  }
}

void Dressing::pond(Node3D& world) {
  // 1. The water level: under the lowest bank point 7 m out.
  double lowest = std::numeric_limits<double>::infinity();
  // Samples the bank every 15 degrees. Taking the lowest point keeps the water from standing above
  // the bank at any sampled place.
  for (int k = 0; k < 24; ++k) {
    const double a = 2.0 * PI * k / 24.0;
    lowest =
        std::min(lowest, Terrain::height(POND.x + 7.0 * std::cos(a), POND.y + 7.0 * std::sin(a)));
  }
  const auto level = float(lowest - 0.12);
  // 2. The water: one node, larger than the pond; the shader keeps the pond's circle.
  auto water = std::make_shared<render::ShaderMaterial>(Nature::shader_variant("pond", {}));
  water->set_shader_parameter("ripples", Nature::noise_texture(0.05));
  // The centre is given in world coordinates, the same as the node's position below; the two must
  // move together.
  water->set_shader_parameter("center", glm::vec2(POND));
  water->set_shader_parameter("radius", float(POND_RADIUS));
  auto& surface = world.make_child<render::MeshInstance3D>(
      "Estanque", render::mesh_of(render::plane_surface(glm::vec2(float(2.0 * POND_RADIUS)), 7, 7)),
      water);
  surface.set_position({float(POND.x), level, float(POND.y)});
  surface.cast_shadow = false;
  // 3. Lily pads; every third draw (skipped ones counted) carries a flower.
  for (int i = 0; i < LILY_DRAWS; ++i) {
    const double a = u() * 2.0 * PI;
    const double r = in(1.5, 6.0);
    const glm::dvec2 p = POND + glm::dvec2(std::cos(a), std::sin(a)) * r;
    // Skips pads where the ground is less than 5 cm under the water, so none lies on the bank.
    if (Terrain::height(p.x, p.y) > level - 0.05) continue;
    const glm::vec3 pad(float(p.x), level + 0.03f, float(p.y));
    piece("cylinder", pad, {0.9f, 0.02f, 0.9f}, "3d7a4a");
    if (i % 3 != 0) continue;
    for (int k = 0; k < 6; ++k) {
      const auto pa = float(2.0 * PI * k / 6.0);
      // First points the petal's x axis outward, then tilts it about the tangent so that its outer
      // end rises.
      const glm::mat4 turn = about(0.5f, {-std::sin(pa), 0.0f, std::cos(pa)}) * about(-pa, UP);
      piece("box", pad + glm::vec3(0.12f * std::cos(pa), 0.1f, 0.12f * std::sin(pa)),
            {0.1f, 0.05f, 0.22f}, "f2a6c2", turn);
    }
  }
  // 4. The arched bridge along x.
  const float plank = 15.0f / 14.0f + 0.05f;
  for (int i = 0; i < PLANKS; ++i) {
    // The arch spans 15 m in 14 steps, from 0.35 above the water at the ends to 1.95 in the
    // middle. Each plank is 0.05 longer than its step, which closes the gaps between tilted
    // neighbours.
    const double t = i / 14.0;
    const glm::vec3 c(float(POND.x - 7.5 + 15.0 * t), float(level + 0.35 + 1.6 * std::sin(PI * t)),
                      float(POND.y));
    // The slope of the arch at t, as an angle: about 0.32 radians at the first plank and 0 in the
    // middle.
    const glm::mat4 tilt = about(float(std::atan(1.6 * PI * std::cos(PI * t) / 15.0)), {0, 0, 1});
    piece("box", c, {plank, 0.16f, 2.0f}, WOOD, tilt);
    for (float z : {0.95f, -0.95f}) {
      piece("box", c + glm::vec3(0.0f, 0.45f, z), {plank, 0.08f, 0.1f}, LACQUER, tilt);
      // Posts on every second plank carry no tilt, so they stay upright while the rail follows the
      // arch.
      if (i % 2 == 0) piece("box", c + glm::vec3(0.0f, 0.25f, z), {0.1f, 0.5f, 0.1f}, LACQUER);
    }
  }
  // 5. Lanterns at the water's level, whatever the bank does.
  for (float x : {-8.6f, 8.6f}) {
    for (float z : {1.6f, -1.6f}) shrine_lantern({float(POND.x) + x, level, float(POND.y) + z});
  }
}

void Dressing::pagoda(Node3D& world) {
  constexpr auto S = float(PAGODA_SCALE);
  const glm::vec3 base = ground(PAGODA);
  float lowest = base.y;
  // Looks for the lowest ground around the site so that the plinth reaches down to it on a slope.
  for (int k = 0; k < 8; ++k) {
    const double a = 2.0 * PI * k / 8.0;
    lowest = std::min(
        lowest, float(Terrain::height(PAGODA.x + 6.0 * std::cos(a), PAGODA.y + 6.0 * std::sin(a))));
  }
  const float floor = base.y + 0.9f;
  const auto at = [&](float y) { return glm::vec3(base.x, y, base.z); };
  // Spans from 0.4 below the lowest ground to the floor: with the centre at 10 and the lowest at
  // 9.2 the floor is 10.9 and the box runs from 8.8 to 10.9.
  piece("box", at((floor + lowest) / 2.0f - 0.2f), {11.0f * S, floor - lowest + 0.4f, 11.0f * S},
        STONE);
  piece("box", {base.x, floor - 0.3f, base.z + 6.2f * S}, {3.2f * S, 0.5f, 2.0f * S}, STONE);
  float y = floor;
  for (int n = 0; n < 5; ++n) {
    // Walls narrow by 0.85 per storey, from 6.4 to 3.0 before the scale. Throughout the loop y is
    // the foot of the current storey, then its eave.
    const float w = (6.4f - 0.85f * float(n)) * S;
    const float h = (n == 0 ? 2.4f : 1.7f) * S;
    const glm::vec3 c = at(y + h / 2.0f);
    piece("box", c, {w, h, w}, PAGODA_WALL);
    for (float sx : {-0.5f, 0.5f}) {
      for (float sz : {-0.5f, 0.5f})
        piece("cylinder", c + glm::vec3(sx * w, 0.0f, sz * w), {0.34f * S, h, 0.34f * S}, LACQUER);
    }
    glow("box", c + glm::vec3(0.0f, -h / 2.0f + 0.1f * S, w / 2.0f + 0.02f),
         {0.3f * w, 0.7f * h, 0.08f});
    piece("box", c + glm::vec3(0.0f, h / 2.0f - 0.15f * S, 0.0f),
          {w + 0.3f * S, 0.3f * S, w + 0.3f * S}, GOLD);
    y += h;
    const float span = w + 2.6f * S;
    piece("roof", at(y), {span, 1.1f * S, span}, ROOF);
    piece("box", at(y + 0.04f), {0.98f * span, 0.12f * S, 0.98f * span}, GOLD);
    for (float sx : {-0.5f, 0.5f}) {
      for (float sz : {-0.5f, 0.5f})
        glow("box", at(y - 0.25f * S) + glm::vec3(sx * span, 0.0f, sz * span),
             glm::vec3(0.35f, 0.55f, 0.35f) * S);
    }
    // Less than the roof's height of 1.1, so the next storey starts inside the roof and fills its
    // open top.
    y += 0.75f * S;
  }
  piece("cylinder", at(y + 1.6f * S), {0.18f * S, 3.6f * S, 0.18f * S}, GOLD);
  // Five rings, each 0.5 above the last and smaller, from 0.75 down to 0.43 wide before the scale.
  for (int k = 0; k < 5; ++k) {
    const float r = (0.75f - 0.08f * float(k)) * S;
    piece("cylinder", at(y + (0.6f + 0.5f * float(k)) * S), {r, 0.1f * S, r}, GOLD);
  }
  auto& light = world.make_child<render::OmniLight3D>("Luz de la pagoda");
  light.color = glm::vec3(hex(WARM));
  light.energy = 3.0f;
  light.range = 14.0f;
  light.distance_fade_enabled = true;
  // Fades out over the last 10 m before FAR_LOW, so the light is gone where thinned views end.
  light.distance_fade_begin = FAR_LOW - 10.0f;
  light.distance_fade_length = 10.0f;
  light.set_position(base + glm::vec3(0.0f, 3.0f, 7.5f));
}

void Dressing::torii(glm::dvec2 g, glm::dvec2 d, glm::dvec2 side) {
  const glm::dvec2 feet[2] = {g + side * 3.0, g - side * 3.0};
  // Both posts stand at the lower foot's height, which keeps the beams level; on a slope the other
  // post sinks into the ground.
  const auto low =
      float(std::min(Terrain::height(feet[0].x, feet[0].y), Terrain::height(feet[1].x, feet[1].y)));
  for (const glm::dvec2& f : feet) {
    const glm::vec3 at(float(f.x), low, float(f.y));
    piece("cylinder", at + glm::vec3(0.0f, 0.25f, 0.0f), {0.75f, 0.5f, 0.75f}, "3a3330");
    piece("cylinder", at + glm::vec3(0.0f, 2.6f, 0.0f), {0.5f, 4.8f, 0.5f}, LACQUER);
  }
  // Turns the local x axis along the trail, so the beams, long in z, lie across it from post to
  // post.
  const glm::mat4 turn = about(float(-std::atan2(d.y, d.x)), UP);
  const glm::vec3 at(float(g.x), low, float(g.y));
  piece("box", at + glm::vec3(0.0f, 4.0f, 0.0f), {0.3f, 0.32f, 7.0f}, LACQUER, turn);
  piece("box", at + glm::vec3(0.0f, 5.05f, 0.0f), {0.55f, 0.38f, 8.4f}, LACQUER, turn);
  piece("box", at + glm::vec3(0.0f, 5.32f, 0.0f), {0.7f, 0.18f, 8.9f}, "231c1a", turn);
  piece("box", at + glm::vec3(0.0f, 4.52f, 0.0f), {0.12f, 0.7f, 0.6f}, GOLD, turn);
}

void Dressing::shrine_lantern(const glm::vec3& foot) {
  piece("cylinder", foot + glm::vec3(0.0f, 0.12f, 0.0f), {0.55f, 0.24f, 0.55f}, STONE);
  piece("cylinder", foot + glm::vec3(0.0f, 0.6f, 0.0f), {0.22f, 0.75f, 0.22f}, STONE);
  glow("box", foot + glm::vec3(0.0f, 1.14f, 0.0f), {0.36f, 0.32f, 0.36f});
  piece("roof", foot + glm::vec3(0.0f, 1.3f, 0.0f), {0.8f, 0.35f, 0.8f}, "5e5a55");
}

void Dressing::trail_shrines() {
  each_spot([&](glm::dvec2 spot) {
    const glm::dvec2 d = glm::normalize(spot);
    const glm::dvec2 side(d.y, -d.x);
    // Ends the row 2 m before the clearing around the spot.
    const double length = glm::length(spot) - SPOT_CLEAR - 2.0;
    const glm::dvec2 g = d * 22.0;
    // Both feet are tested before the gate is placed, so there is a whole gate or none.
    const auto foot_fits = [](glm::dvec2 f) {
      return clear_of_props(f, 1.8) && Terrain::path_distance(f.x, f.y) >= 2.4;
    };
    // The gate stands 22 m out, so a trail that ends within 24 m goes without one.
    if (length > 24.0 && foot_fits(g + side * 3.0) && foot_fits(g - side * 3.0)) torii(g, d, side);
    double sign = 1.0;
    // Lanterns follow at 27, 36, 45 m and so on. The side changes even when a lantern is skipped,
    // so those after a gap keep their places. At 2.7 m from the trail they stand in the strip that
    // is_free kept open.
    for (double at = 27.0; at < length; at += 9.0, sign = -sign) {
      const glm::dvec2 p = d * at + side * (2.7 * sign);
      if (Terrain::path_distance(p.x, p.y) > 2.5 && clear_of_props(p, 1.6))
        shrine_lantern(ground(p));
    }
  });
}

void Dressing::flagstones() {
  each_spot([&](glm::dvec2 spot) {
    const glm::dvec2 d = glm::normalize(spot);
    const glm::dvec2 side(d.y, -d.x);
    const double angle = std::atan2(d.y, d.x);
    const double end = glm::length(spot) - SPOT_CLEAR;
    for (int k = 0;; ++k) {
      const double at = 10.0 + 1.05 * k;
      // Trails of different lengths get different numbers of stones; a spot nearer than the first
      // stone gets none.
      if (at >= end) break;
      const glm::dvec2 p = d * at + side * in(-0.7, 0.7);
      // Stones grow sparser outward: about 92 in 100 remain at 10 m and half at 60 m. The sideways
      // draw above has already been used by then, so a skipped stone still moves the random
      // sequence on.
      if (u() >= 1.0 - at / 120.0) continue;
      const auto tone = float(in(0.85, 1.1));
      const auto sx = float(in(0.8, 1.2));
      const auto sz = float(in(0.6, 0.9));
      const double turn = angle + in(-0.3, 0.3);
      glm::vec4 colour = hex(STONE);
      colour = glm::vec4(glm::vec3(colour) * tone, 1.0f);
      // The slab's top is 6 cm above the ground and its underside 2 cm below, so it does not seem
      // to float on uneven ground.
      piece("box", ground(p) + glm::vec3(0.0f, 0.02f, 0.0f), {sx, 0.08f, sz}, colour,
            about(float(turn), UP));
    }
  });
}

std::vector<render::MultiMeshInstance3D*> build(Node3D& world) {
  // Lives only for this call: emit copies the groups into views owned by the world, and the
  // returned pointers stay valid only as long as those nodes do.
  Dressing dressing;
  dressing.groves();
  dressing.trees();
  dressing.far_grass();
  dressing.pond(world);
  dressing.pagoda(world);
  dressing.trail_shrines();
  dressing.flagstones();
  return dressing.batches.emit(world);
}

void apply_quality(const std::vector<render::MultiMeshInstance3D*>& views, bool high_quality) {
  for (render::MultiMeshInstance3D* v : views) {
    // Decided from the metas and not from the current settings, so switching quality back and
    // forth restores the full view.
    const bool thin = !high_quality && v->metas().get_bool("thinned");
    const size_t n = v->multimesh ? v->multimesh->instance_count() : 0;
    v->visibility_range_end = thin ? FAR_LOW : FAR_HIGH;
    if (v->multimesh) {
      // At least one instance stays, since rounding down could leave a small batch with none; -1
      // shows them all again.
      v->multimesh->set_visible_instance_count(
          thin ? int(std::max<size_t>(1, size_t(std::floor(double(n) * LOW_SHARE)))) : -1);
    }
    v->cast_shadow = !thin && v->metas().get_bool("shadows", true);
  }
}

}  // namespace zerav::Refuge

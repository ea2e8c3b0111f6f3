/*
 * Builds the world's walkable geometry and answers routes on the mesh baked from it. ready() hands
 * world_source() to the baker, process() collects the result, and the completion callback installs
 * the mesh. Until then route() returns an empty list.
 */
#include "scripts/navigation.hpp"

#include "engine/core/log.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"

#include <cmath>
#include <numbers>

namespace zerav {

NavigationRegion::NavigationRegion(Bake bake) : Node3D("Navegacion"), bake_(bake) {}

int NavigationRegion::walkable_half(int domain) {
  return int(Rules::half_of(domain) - Terrain::RIM_INSET);
}

nav::Prism NavigationRegion::obstruction(const glm::vec3& foot, double radius) {
  nav::Prism p;
  // A vein of radius 1.2 gets corners at 1.95. The twelve flat sides dip to about 1.88, still
  // outside the 1.7 of vein plus agent.
  const double reach = radius + AGENT_RADIUS + CLEARANCE;
  for (int i = 0; i < SIDES; ++i) {
    const double a = 2.0 * std::numbers::pi * double(i) / double(SIDES);
    p.outline.emplace_back(float(foot.x + std::cos(a) * reach),
                           float(foot.z + std::sin(a) * reach));
  }
  p.bottom = float(foot.y - OBSTRUCTION_DROP);
  p.height = float(OBSTRUCTION_HEIGHT);
  return p;
}

nav::Source NavigationRegion::world_source() {
  nav::Source s;
  for (int d = 0; d < 4; ++d) {
    const int w = walkable_half(d);
    const double cx = 400.0 * d;
    // The ground points of the disc's square, each computed once: corner (x, z) is at
    // base + (x + w) * side + (z + w).
    const int side = 2 * w + 1;
    // Taken before this domain's points are added, so its indices start after those of earlier
    // domains.
    const auto base = static_cast<uint32_t>(s.vertices.size());
    for (int x = -w; x <= w; ++x) {
      // The x-outer, z-inner order must match corner(): with w = 2, side is 5 and corner(-1, 0) is
      // base + 7.
      for (int z = -w; z <= w; ++z) s.vertices.push_back(Terrain::on_ground(cx + x, z));
    }
    auto corner = [&](int x, int z) { return base + uint32_t((x + w) * side + (z + w)); };
    for (int x = -w; x < w; ++x) {
      for (int z = -w; z < w; ++z) {
        // Cells whose centre lies outside the circle get no triangles; their points stay, or
        // corner() would index wrongly.
        if (std::hypot(x + 0.5, z + 0.5) > w) continue;
        s.indices.insert(s.indices.end(), {corner(x, z), corner(x + 1, z), corner(x + 1, z + 1),
                                           corner(x, z), corner(x + 1, z + 1), corner(x, z + 1)});
      }
    }
  }
  for (const Layout::Prop& prop : Layout::props()) {
    const double r = Layout::collider_radius(prop.kind, prop.size);
    if (r > 0.0) s.prisms.push_back(obstruction(prop.position, r));
  }
  for (const glm::vec3& vein : Rules::VEINS) {
    s.prisms.push_back(obstruction(Terrain::on_ground(vein.x, vein.z), VEIN_RADIUS));
  }
  return s;
}

nav::BakeSettings NavigationRegion::settings() {
  nav::BakeSettings b;
  b.cell_size = 0.25f;
  b.cell_height = 0.25f;
  b.agent_radius = float(AGENT_RADIUS);
  b.max_climb = 0.5f;
  b.max_slope_degrees = 45.0f;
  return b;
}

void NavigationRegion::ready() {
  if (bake_ != Bake::ON_ENTRY) return;
  baker_.start(&NavigationRegion::world_source, settings(), [this](nav::BakeResult r) {
    if (!r.mesh) return;  // the bake logged why; routes stay straight lines
    log::info("navegación lista: {} teselas, {} polígonos, {:.2f} s", r.mesh->tile_count(),
              r.mesh->polygon_count(), r.stats.seconds);
    mesh_ = std::move(r.mesh);
  });
}

void NavigationRegion::process(double) {
  baker_.collect();
}

std::vector<glm::vec3> NavigationRegion::route(const glm::vec3& from, const glm::vec3& to) {
  if (!mesh_) return {};
  // Both ends are dropped onto the terrain, so the height passed in does not matter.
  return mesh_->path(Terrain::on_ground(from.x, from.z), Terrain::on_ground(to.x, to.z));
}

}  // namespace zerav

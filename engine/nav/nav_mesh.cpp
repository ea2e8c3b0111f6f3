/*
 * Bakes indexed triangles into a tiled Detour mesh with Recast and answers snap and path queries
 * on it. bake() checks the source, sorts triangles and prisms into a grid, builds the tiles on
 * several threads and joins them into one mesh on the calling thread. Workers read the source,
 * settings and grid without changing them and write to the slot of the tile they took, so a shared
 * counter is enough to divide the work. Steps report problems as text, where an empty string means
 * success.
 */
#include "engine/nav/nav_mesh.hpp"

#include "engine/core/log.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

namespace zerav::nav {

// --- Source geometry ----------------------------------------------------------------------------

void Source::add_triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Corners are not shared between triangles: the second one added to an empty source gets indices
  // 3, 4 and 5 even where it repeats an edge of the first.
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

// --- Queries ------------------------------------------------------------------------------------

struct NavMesh::Detour {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  // The query goes first because it points into the mesh. Both calls accept null, so a bake that
  // stops half way is cleaned up too.
  ~Detour() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

// Defined after Detour, so the complete type is known where the owning pointer deletes it.
NavMesh::~NavMesh() = default;

namespace {

bool finite(const glm::vec3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Walkable polygons carry this flag; the default query filter finds only flagged polygons.
constexpr unsigned short WALK_FLAG = 1;

}  // namespace

std::optional<glm::vec3> NavMesh::snap(const glm::vec3& point) {
  if (!finite(point)) return std::nullopt;
  dtPolyRef ref = 0;
  float nearest[3];
  const dtStatus s =
      detour_->query->findNearestPoly(&point.x, &SNAP_REACH.x, &detour_->filter, &ref, nearest);
  // Detour reports success even when the search box holds no polygon, so the reference is checked
  // as well as the status.
  if (dtStatusFailed(s) || ref == 0) return std::nullopt;
  return glm::vec3(nearest[0], nearest[1], nearest[2]);
}

// Works in three stages: both ends are snapped to polygons, findPath gives the corridor of
// polygons between them, and findStraightPath pulls that corridor tight into corner points. An
// empty result means there is no path.
std::vector<glm::vec3> NavMesh::path(const glm::vec3& from, const glm::vec3& to) {
  if (!finite(from) || !finite(to)) {
    log::warn("navegación: ruta pedida con un extremo no finito");
    return {};
  }
  dtNavMeshQuery& q = *detour_->query;
  const dtQueryFilter& filter = detour_->filter;
  dtPolyRef start_ref = 0, end_ref = 0;
  float start[3], end[3];
  q.findNearestPoly(&from.x, &SNAP_REACH.x, &filter, &start_ref, start);
  q.findNearestPoly(&to.x, &SNAP_REACH.x, &filter, &end_ref, end);
  // The statuses are not needed: the references start at 0 and stay 0 when a lookup fails or finds
  // nothing.
  if (start_ref == 0 || end_ref == 0) {
    const glm::vec3& off = start_ref == 0 ? from : to;
    log::warn("navegación: ({:.1f}, {:.1f}, {:.1f}) queda fuera de la malla", off.x, off.y, off.z);
    return {};
  }
  std::vector<dtPolyRef> polys(MAX_PATH_POLYS);
  int poly_count = 0;
  const dtStatus found = q.findPath(start_ref, end_ref, start, end, &filter, polys.data(),
                                    &poly_count, MAX_PATH_POLYS);
  if (dtStatusFailed(found) || poly_count == 0) return {};
  // Out of reach: walk to the reachable point nearest the goal.
  if (polys[size_t(poly_count - 1)] != end_ref) {
    // Also reached when the corridor fills its buffer or the search runs out of nodes, since
    // findPath then returns a partial corridor. Moving `end` onto the last polygon gives
    // findStraightPath a goal inside the corridor.
    q.closestPointOnPoly(polys[size_t(poly_count - 1)], end, end, nullptr);
  }
  std::vector<float> corners(size_t(MAX_PATH_POINTS) * 3);
  std::vector<dtPolyRef> corner_refs(MAX_PATH_POINTS);
  int corner_count = 0;
  q.findStraightPath(start, end, polys.data(), poly_count, corners.data(), nullptr,
                     corner_refs.data(), &corner_count, MAX_PATH_POINTS);
  std::vector<glm::vec3> out;
  // The count stays 0 if findStraightPath fails, which gives an empty path.
  out.reserve(size_t(corner_count));
  for (int i = 0; i < corner_count; ++i) {
    glm::vec3 p(corners[size_t(i) * 3], corners[size_t(i) * 3 + 1], corners[size_t(i) * 3 + 2]);
    // The corridor's corners sit on the coarse polygons; put them on the detailed ground.
    float h = 0.0f;
    // Each reference names the polygon entered at that corner. The goal corner enters none and has
    // 0, so it keeps the height findStraightPath gave it.
    if (corner_refs[size_t(i)] != 0 &&
        dtStatusSucceed(q.getPolyHeight(corner_refs[size_t(i)], &p.x, &h))) {
      p.y = h;
    }
    out.push_back(p);
  }
  return out;
}

// --- Bake ---------------------------------------------------------------------------------------

namespace {

// Recast reports through a context; each tile worker has its own and keeps the first error.
class BakeContext : public rcContext {
 public:
  // The argument turns on logging and timers together; only logging is wanted, because doLog is
  // what fills first_error.
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string first_error;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && first_error.empty()) first_error.assign(msg, size_t(len));
  }
};

// This holder and the four like it below own one Recast object each, so every early return in
// build_tile frees them. `p` is null when the allocation failed, which build_tile tests before
// use.
struct Heightfield {
  rcHeightfield* p = rcAllocHeightfield();
  ~Heightfield() { rcFreeHeightField(p); }
};
struct Compact {
  rcCompactHeightfield* p = rcAllocCompactHeightfield();
  ~Compact() { rcFreeCompactHeightfield(p); }
};
struct Contours {
  rcContourSet* p = rcAllocContourSet();
  ~Contours() { rcFreeContourSet(p); }
};
struct PolyMesh {
  rcPolyMesh* p = rcAllocPolyMesh();
  ~PolyMesh() { rcFreePolyMesh(p); }
};
struct Detail {
  rcPolyMeshDetail* p = rcAllocPolyMeshDetail();
  ~Detail() { rcFreePolyMeshDetail(p); }
};

// Finished tile data, owned until the mesh takes it.
struct TileData {
  // Allocated by dtCreateNavMeshData, so it has to be released with dtFree.
  unsigned char* data = nullptr;
  int size = 0;
  int polygons = 0;
  TileData() = default;
  TileData(const TileData&) = delete;
  TileData& operator=(const TileData&) = delete;
  TileData(TileData&& o) noexcept
      : data(std::exchange(o.data, nullptr)), size(o.size), polygons(o.polygons) {}
  TileData& operator=(TileData&& o) noexcept {
    // The old buffer moves into `o` and is freed by its destructor.
    std::swap(data, o.data);
    size = o.size;
    polygons = o.polygons;
    return *this;
  }
  ~TileData() { dtFree(data); }
};

// Columns run along x and rows along z; tile (c, r) has index r * columns + c in both lists. An
// item near a seam is listed in several tiles, because each tile also rasterises a border reaching
// into its neighbours.
struct Grid {
  float bmin[3], bmax[3];  // bounds of the whole source
  float tile_size = 0.0f;  // metres
  int border = 0;          // cells
  int columns = 0, rows = 0;
  std::vector<std::vector<int>> triangles;  // per tile, triangles overlapping it (border too)
  std::vector<std::vector<int>> prisms;     // per tile, prisms overlapping it
};

// The largest tile grid accepted: Detour's polygon references share 22 bits between the tile
// and the polygon.
constexpr int MAX_TILES = 1 << 14;

// Returns the first problem found. make_grid and build_tile index the source without further
// tests, so they depend on this having passed.
std::string check(const Source& s, const BakeSettings& b) {
  // The float tests are negated, not reversed, so that NaN fails too: !(NaN > 0) is true, while
  // NaN <= 0 would let it through.
  if (!(b.cell_size > 0.0f) || !(b.cell_height > 0.0f) || !(b.agent_radius >= 0.0f) ||
      !(b.agent_height > 0.0f) || !(b.max_climb >= 0.0f) || !(b.max_slope_degrees > 0.0f) ||
      !(b.max_slope_degrees < 90.0f) || b.tile_cells < 16 || b.tile_cells > 1024 ||
      b.region_min_size < 0 || b.region_merge_size < 0 || !(b.edge_max_length >= 0.0f) ||
      !(b.edge_max_error > 0.0f) || !(b.detail_sample_distance >= 0.0f) ||
      !(b.detail_sample_max_error >= 0.0f)) {
    return "ajustes de navegación fuera de rango";
  }
  if (s.indices.empty()) return "no hay triángulos que hornear";
  if (s.indices.size() % 3 != 0) return "los índices de navegación no forman triángulos";
  // Recast takes counts and indices as int.
  if (s.vertices.size() >= size_t(INT32_MAX)) return "demasiados vértices de navegación";
  for (size_t i = 0; i < s.vertices.size(); ++i) {
    if (!finite(s.vertices[i])) return fmt::format("el vértice {} no es finito", i);
  }
  for (size_t i = 0; i < s.indices.size(); ++i) {
    if (s.indices[i] >= s.vertices.size()) {
      // Three indices make a triangle, so a bad index at position 7 is reported as triangle 2.
      return fmt::format("el triángulo {} nombra un vértice que no existe", i / 3);
    }
  }
  for (size_t i = 0; i < s.prisms.size(); ++i) {
    const Prism& p = s.prisms[i];
    bool ok = p.outline.size() >= 3 && std::isfinite(p.bottom) && std::isfinite(p.height) &&
              p.height > 0.0f;
    for (const glm::vec2& c : p.outline) ok = ok && std::isfinite(c.x) && std::isfinite(c.y);
    if (!ok) return fmt::format("el obstáculo {} está mal formado", i);
  }
  return {};
}

int border_cells(const BakeSettings& b) {
  // Erosion eats inwards from the edge of the heightfield, so the border must be wider than the
  // agent radius for it not to reach the tile proper. A radius of 0.5 with cells of 0.3 gives
  // ceil(1.67) = 2, plus 3, so 5 cells.
  return int(std::ceil(b.agent_radius / b.cell_size)) + 3;
}

// Tile range [lo, hi] along one axis that a span [a, b] touches, borders included.
std::pair<int, int> tile_span(float a, float b, float origin, float tile, float border, int n) {
  // With origin 0, tiles of 10 and a border of 1, the span 9.5 to 12 gives floor(0.85) = 0 and
  // floor(1.3) = 1, so it goes to tiles 0 and 1. Clamping puts whatever reaches past the grid into
  // the edge tiles instead of indexing outside the lists.
  const int lo = int(std::floor((a - border - origin) / tile));
  const int hi = int(std::floor((b + border - origin) / tile));
  return {std::clamp(lo, 0, n - 1), std::clamp(hi, 0, n - 1)};
}

std::string make_grid(const Source& s, const BakeSettings& b, Grid& g) {
  // Taken over all vertices, so one that no triangle uses still widens the grid.
  rcCalcBounds(&s.vertices[0].x, int(s.vertices.size()), g.bmin, g.bmax);
  g.tile_size = float(b.tile_cells) * b.cell_size;
  g.border = border_cells(b);
  // Counted in double and compared with the limit before the cast, as a huge extent would not fit
  // an int. An extent of 25 with tiles of 10 gives 3 columns; an extent of 0 gives 0, which is
  // raised to 1.
  const double cols = std::ceil(double(g.bmax[0] - g.bmin[0]) / g.tile_size);
  const double rows = std::ceil(double(g.bmax[2] - g.bmin[2]) / g.tile_size);
  if (std::max(cols, 1.0) * std::max(rows, 1.0) > MAX_TILES) {
    return "la zona de navegación es demasiado grande para sus teselas";
  }
  g.columns = std::max(1, int(cols));
  g.rows = std::max(1, int(rows));
  g.triangles.assign(size_t(g.columns * g.rows), {});
  g.prisms.assign(size_t(g.columns * g.rows), {});
  const float border = float(g.border) * b.cell_size;
  // Sorts by bounding box in x and z. A long diagonal triangle may be listed in a tile it does not
  // touch, which costs time but adds nothing, since rasterising clips it.
  auto bucket = [&](std::vector<std::vector<int>>& into, int item, float x0, float x1, float z0,
                    float z1) {
    const auto [c0, c1] = tile_span(x0, x1, g.bmin[0], g.tile_size, border, g.columns);
    const auto [r0, r1] = tile_span(z0, z1, g.bmin[2], g.tile_size, border, g.rows);
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) into[size_t(r * g.columns + c)].push_back(item);
    }
  };
  for (size_t t = 0; t < s.triangle_count(); ++t) {
    const glm::vec3& a = s.vertices[s.indices[t * 3]];
    const glm::vec3& v1 = s.vertices[s.indices[t * 3 + 1]];
    const glm::vec3& v2 = s.vertices[s.indices[t * 3 + 2]];
    bucket(g.triangles, int(t), std::min({a.x, v1.x, v2.x}), std::max({a.x, v1.x, v2.x}),
           std::min({a.z, v1.z, v2.z}), std::max({a.z, v1.z, v2.z}));
  }
  for (size_t i = 0; i < s.prisms.size(); ++i) {
    // Starts inside out so the first corner sets all four limits. Outline corners hold x and z, so
    // c.y feeds the z range.
    float x0 = INFINITY, x1 = -INFINITY, z0 = INFINITY, z1 = -INFINITY;
    for (const glm::vec2& c : s.prisms[i].outline) {
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      z0 = std::min(z0, c.y);
      z1 = std::max(z1, c.y);
    }
    bucket(g.prisms, int(i), x0, x1, z0, z1);
  }
  return {};
}

rcConfig tile_config(const BakeSettings& b, const Grid& g, int column, int row) {
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);  // no constructor of its own
  cfg.cs = b.cell_size;
  cfg.ch = b.cell_height;
  cfg.walkableSlopeAngle = b.max_slope_degrees;
  // Height and radius round up and climb rounds down, so the agent in cells is no smaller and
  // climbs no higher than asked. With cells 0.25 high, a height of 1.8 becomes 8 cells and a climb
  // of 0.6 becomes 2.
  cfg.walkableHeight = int(std::ceil(b.agent_height / b.cell_height));
  cfg.walkableClimb = int(std::floor(b.max_climb / b.cell_height));
  cfg.walkableRadius = int(std::ceil(b.agent_radius / b.cell_size));
  cfg.maxEdgeLen = int(b.edge_max_length / b.cell_size);
  cfg.maxSimplificationError = b.edge_max_error;
  // The settings give the side of a square in cells and Recast wants its area: 8 becomes 64.
  cfg.minRegionArea = b.region_min_size * b.region_min_size;
  cfg.mergeRegionArea = b.region_merge_size * b.region_merge_size;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = b.tile_cells;
  cfg.borderSize = g.border;
  // The border lies on both sides. With 64 cells of 0.3 and a border of 5, the field is 74 cells
  // wide, and column 1 covers 17.7 to 39.9 from the grid's origin instead of 19.2 to 38.4.
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;
  // Zero turns off the extra height samples inside polygons.
  cfg.detailSampleDist =
      b.detail_sample_distance < 0.9f ? 0.0f : b.cell_size * b.detail_sample_distance;
  cfg.detailSampleMaxError = b.cell_height * b.detail_sample_max_error;
  const float border = float(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = g.bmin[0] + float(column) * g.tile_size - border;
  // The same floor for every tile, so heights rounded to cells line up across seams.
  cfg.bmin[1] = g.bmin[1];
  cfg.bmin[2] = g.bmin[2] + float(row) * g.tile_size - border;
  cfg.bmax[0] = g.bmin[0] + float(column + 1) * g.tile_size + border;
  // Room above the highest ground for the agent to stand.
  cfg.bmax[1] = g.bmax[1] + b.agent_height + 1.0f;
  cfg.bmax[2] = g.bmin[2] + float(row + 1) * g.tile_size + border;
  return cfg;
}

// One tile: rasterise, filter, erode, carve, partition, trace, triangulate, pack. An empty
// result with no error is a tile with nothing to walk on.
std::string build_tile(const Source& s, const std::vector<float>& verts, const BakeSettings& b,
                       const Grid& g, int column, int row, TileData& out) {
  const size_t cell = size_t(row * g.columns + column);
  const std::vector<int>& tris = g.triangles[cell];
  // Prisms only take ground away, so a tile without triangles needs no work even if prisms overlap
  // it.
  if (tris.empty()) return {};
  rcConfig cfg = tile_config(b, g, column, row);
  BakeContext ctx;
  // Adds Recast's own first error, when it logged one, to the step that failed.
  auto failed = [&](const char* step) {
    return fmt::format("tesela ({}, {}): falló {}{}{}", column, row, step,
                       ctx.first_error.empty() ? "" : ": ", ctx.first_error);
  };

  // Up-facing triangles wind the other way round for Recast.
  std::vector<int> corners;
  corners.reserve(tris.size() * 3);
  for (int t : tris) {
    corners.push_back(int(s.indices[size_t(t) * 3]));
    // The last two corners are swapped: 4, 5, 6 goes in as 4, 6, 5. rcMarkWalkableTriangles looks
    // at the sign of the normal's y, so without the swap floors would count as ceilings and stay
    // unwalkable.
    corners.push_back(int(s.indices[size_t(t) * 3 + 2]));
    corners.push_back(int(s.indices[size_t(t) * 3 + 1]));
  }
  const int nt = int(tris.size());
  const int nv = int(s.vertices.size());

  Heightfield solid;
  if (!solid.p || !rcCreateHeightfield(&ctx, *solid.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
    return failed("el campo de alturas");
  }
  // Zero is Recast's null area, and marking changes only triangles that are flat enough. Steep
  // ones are still rasterised, so they block the agent without carrying it.
  std::vector<unsigned char> areas(size_t(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, corners.data(), nt,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, corners.data(), areas.data(), nt, *solid.p,
                            cfg.walkableClimb)) {
    return failed("la rasterización");
  }
  // The first filter can make spans walkable again, such as kerbs within climbing reach, so it
  // runs before the two that take walkability away at ledges and under low ceilings.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid.p);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid.p);

  Compact chf;
  if (!chf.p ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p, *chf.p)) {
    return failed("el campo compacto");
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p)) return failed("la erosión");
  // Obstructions cut after the erosion, so the agent radius is not added to them again.
  std::vector<float> outline;
  for (int i : g.prisms[cell]) {
    const Prism& p = s.prisms[size_t(i)];
    outline.clear();
    for (const glm::vec2& c : p.outline) outline.insert(outline.end(), {c.x, p.bottom, c.y});
    // Recast reads the outline as a convex polygon and uses only its x and z; heights come from
    // the two range arguments. A prism from 0 to 2 removes a floor at 0 and leaves one at 3 above
    // it. This must come before the regions are built, or they would run across the hole.
    rcMarkConvexPolyArea(&ctx, outline.data(), int(p.outline.size()), p.bottom, p.bottom + p.height,
                         RC_NULL_AREA, *chf.p);
  }
  // rcBuildRegions grows its regions from these distances, so they must exist first.
  if (!rcBuildDistanceField(&ctx, *chf.p)) return failed("el campo de distancias");
  // Cells in the border get no polygons, so neighbouring tiles meet at the shared edge instead of
  // overlapping.
  if (!rcBuildRegions(&ctx, *chf.p, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return failed("las regiones");
  }
  Contours cset;
  if (!cset.p ||
      !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p)) {
    return failed("los contornos");
  }
  // Happens when erosion or the prisms leave no ground; bake() counts the tile as skipped.
  if (cset.p->nconts == 0) return {};
  PolyMesh pmesh;
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) {
    return failed("los polígonos");
  }
  if (pmesh.p->npolys == 0) return {};
  Detail dmesh;
  if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh.p)) {
    return failed("el detalle");
  }
  // Detour stores vertex indices in 16 bits and refuses a tile this large. Testing here lets the
  // message name the cause.
  if (pmesh.p->nverts >= 0xffff) return failed("el empaquetado (demasiados vértices)");
  for (int i = 0; i < pmesh.p->npolys; ++i) {
    // Polygon flags start at zero, and the query filter would pass over any polygon left that way.
    if (pmesh.p->areas[i] == RC_WALKABLE_AREA) pmesh.p->flags[i] = WALK_FLAG;
  }

  dtNavMeshCreateParams params;
  // Fields not set below stay zero, which means no off-mesh connections.
  std::memset(&params, 0, sizeof params);
  params.verts = pmesh.p->verts;
  params.vertCount = pmesh.p->nverts;
  params.polys = pmesh.p->polys;
  params.polyAreas = pmesh.p->areas;
  params.polyFlags = pmesh.p->flags;
  params.polyCount = pmesh.p->npolys;
  params.nvp = pmesh.p->nvp;
  params.detailMeshes = dmesh.p->meshes;
  params.detailVerts = dmesh.p->verts;
  params.detailVertsCount = dmesh.p->nverts;
  params.detailTris = dmesh.p->tris;
  params.detailTriCount = dmesh.p->ntris;
  // Metres here, where cfg holds the same three limits in cells.
  params.walkableHeight = b.agent_height;
  params.walkableRadius = b.agent_radius;
  params.walkableClimb = b.max_climb;
  params.tileX = column;
  // Detour's tile y runs along world z.
  params.tileY = row;
  params.tileLayer = 0;
  rcVcopy(params.bmin, pmesh.p->bmin);
  rcVcopy(params.bmax, pmesh.p->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  // The packed buffer holds its own copy of everything, so the Recast objects can be freed on
  // return.
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return failed("el empaquetado");
  out.polygons = pmesh.p->npolys;
  return {};
}

int thread_count(const BakeSettings& b, int tiles) {
  // A thread count from the settings is limited only by the number of tiles; the automatic one
  // also stops at 8. With 16 cores and 3 tiles the answer is 3. hardware_concurrency may return 0,
  // which is raised to 1.
  int n = b.threads > 0 ? b.threads
                        : int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  return std::clamp(n, 1, std::max(1, tiles));
}

// The fewest bits that can number `count` things: 1 gives 0, 5 gives 3 and 8 gives 3.
int bits_for(int count) {
  int bits = 0;
  while ((1 << bits) < count) ++bits;
  return bits;
}

}  // namespace

// Gathers what bake() sets inside a NavMesh. detour() has to run before the mesh is handed out,
// because snap and path use detour_ without testing it.
struct Baking {
  static std::shared_ptr<NavMesh> make() { return std::shared_ptr<NavMesh>(new NavMesh()); }
  static NavMesh::Detour& detour(NavMesh& m) {
    m.detour_ = std::make_unique<NavMesh::Detour>();
    return *m.detour_;
  }
  static void counts(NavMesh& m, int tiles, int polygons) {
    m.tiles_ = tiles;
    m.polygons_ = polygons;
  }
};

// Blocks until the workers have finished. A failure of the whole bake gives a null mesh and an
// error text, while a tile that fails is logged and leaves a hole in an otherwise usable mesh.
BakeResult bake(const Source& source, const BakeSettings& settings,
                const std::atomic<bool>* cancel) {
  const auto began = std::chrono::steady_clock::now();
  BakeResult result;
  auto fail = [&](std::string message) {
    log::warn("navegación: {}", message);
    result.error = std::move(message);
    result.mesh.reset();
    return result;
  };
  if (std::string why = check(source, settings); !why.empty()) return fail(why);
  Grid grid;
  if (std::string why = make_grid(source, settings, grid); !why.empty()) return fail(why);

  std::vector<float> verts;
  verts.reserve(source.vertices.size() * 3);
  for (const glm::vec3& v : source.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});

  // Tiles build in parallel; each slot is written by one worker only.
  const int tile_total = grid.columns * grid.rows;
  std::vector<TileData> tiles(static_cast<size_t>(tile_total));
  std::vector<std::string> errors(static_cast<size_t>(tile_total));
  std::atomic<int> next{0};
  auto work = [&] {
    // Each fetch of `next` hands out one index, so a slow tile does not hold up the other workers.
    // With 3 columns, index 7 is column 1, row 2. The cancel flag is read between tiles, so a tile
    // already begun is finished.
    for (int i = next++; i < tile_total; i = next++) {
      if (cancel && cancel->load()) return;
      errors[size_t(i)] = build_tile(source, verts, settings, grid, i % grid.columns,
                                     i / grid.columns, tiles[size_t(i)]);
    }
  };
  {
    std::vector<std::jthread> workers;
    const int n = thread_count(settings, tile_total);
    // Starts at 1 because the calling thread works too: n = 4 adds three threads. The jthreads
    // join at the end of this block, so all slots are settled before they are read.
    for (int i = 1; i < n; ++i) workers.emplace_back(work);
    work();
  }
  // Tested again because workers that quit early leave empty slots, which would otherwise pass for
  // tiles without ground.
  if (cancel && cancel->load()) {
    result.error = "horneado cancelado";
    return result;
  }

  int with_data = 0, most_polygons = 1;
  for (int i = 0; i < tile_total; ++i) {
    if (!errors[size_t(i)].empty()) log::warn("navegación: {}", errors[size_t(i)]);
    if (!tiles[size_t(i)].data) {
      // Tiles that had no triangles to begin with are not counted as skipped.
      if (!grid.triangles[size_t(i)].empty()) ++result.stats.tiles_skipped;
      continue;
    }
    ++with_data;
    most_polygons = std::max(most_polygons, tiles[size_t(i)].polygons);
  }
  if (with_data == 0) return fail("no quedó ningún suelo transitable");
  const int tile_bits = bits_for(with_data);
  const int poly_bits = bits_for(most_polygons);
  // A 32-bit reference must keep 10 bits for the salt, or the mesh's init fails. 300 tiles need 9
  // bits and 500 polygons 9 more, so 18 fits.
  if (tile_bits + poly_bits > 22) return fail("demasiadas teselas o polígonos para la malla");

  auto mesh = Baking::make();
  // Owned by the mesh from here on, so each failure below frees the Detour objects with it.
  NavMesh::Detour& d = Baking::detour(*mesh);
  d.mesh = dtAllocNavMesh();
  d.query = dtAllocNavMeshQuery();
  if (!d.mesh || !d.query) return fail("sin memoria para la malla");
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  // The grid's corner without any border, since tile positions are counted from here.
  rcVcopy(params.orig, grid.bmin);
  params.tileWidth = grid.tile_size;
  params.tileHeight = grid.tile_size;
  params.maxTiles = 1 << tile_bits;
  params.maxPolys = 1 << poly_bits;
  if (dtStatusFailed(d.mesh->init(&params))) return fail("no se pudo iniciar la malla");
  int polygons = 0;
  // Tiles are added on this one thread: the mesh is not safe to change from several.
  for (TileData& t : tiles) {
    if (!t.data) continue;
    // DT_TILE_FREE_DATA makes the mesh free the buffer, but only once the tile is accepted. On
    // failure TileData still owns it, so the pointer must not be cleared before this succeeds.
    if (dtStatusFailed(d.mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      return fail("no se pudo añadir una tesela");
    }
    result.stats.bytes += size_t(t.size);
    polygons += t.polygons;
    t.data = nullptr;  // the mesh owns it now
    ++result.stats.tiles_built;
  }
  // The node limit bounds how far a path search can spread, and with it the memory of the query.
  if (dtStatusFailed(d.query->init(d.mesh, NavMesh::MAX_SEARCH_NODES))) {
    return fail("no se pudo preparar la búsqueda de rutas");
  }
  d.filter.setIncludeFlags(WALK_FLAG);
  d.filter.setExcludeFlags(0);
  Baking::counts(*mesh, result.stats.tiles_built, polygons);
  result.mesh = std::move(mesh);
  result.stats.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return result;
}

}  // namespace zerav::nav

/*
 * Keeps static bodies in two stores, height fields and props, that share one run of body ids. Ray
 * and sweep queries walk the fields first and carry the best hit on to the props, which then only
 * matter if they are nearer. The add functions validate first, log and return -1 on bad input, and
 * otherwise append; nothing is removed before the world is destroyed. Adding a prop drops the
 * sweep grid, so sweeps test every prop until finish builds it again.
 */
#include "engine/physics/collision_world.hpp"

#include <btBulletCollisionCommon.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/height_grid.hpp"
#include "engine/physics/prop_sweep.hpp"

namespace zerav::physics {
namespace {

// btScalar is a float in a default Bullet build, so digits can be lost here; the sweeps work from
// the double values in PropShape instead.
btVector3 bt(const glm::dvec3& v) {
  return btVector3(static_cast<btScalar>(v.x), static_cast<btScalar>(v.y),
                   static_cast<btScalar>(v.z));
}

glm::dvec3 to_glm(const btVector3& v) {
  return glm::dvec3(v.x(), v.y(), v.z());
}

bool finite(const glm::dvec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Reads back the id that Impl::add stored with setUserIndex.
int body_of(const btCollisionObject* object) {
  return object ? object->getUserIndex() : -1;
}

// Bullet's own filter wants both sides to accept each other; ours asks only whether the body
// lies on a layer of the query's mask.
bool on_mask(const btBroadphaseProxy* proxy, uint32_t mask) {
  // add passes the layer to Bullet as the filter group, so layer 4 meets mask 6 (4 & 6 = 4) and
  // misses mask 3.
  return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

struct MaskedRay : btCollisionWorld::ClosestRayResultCallback {
  MaskedRay(const btVector3& from, const btVector3& to, uint32_t query_mask)
      : ClosestRayResultCallback(from, to), mask(query_mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return on_mask(proxy, mask); }
  uint32_t mask;
};

}  // namespace

struct CollisionWorld::Impl {
  struct Field {
    detail::HeightGrid grid;
    // An id in bodies, not an index into fields: a field added after one box is fields[0] with
    // body 1.
    int body = -1;
    uint32_t layer = 1;
  };

  // The order of these four matters: each takes the address of earlier ones, and members are
  // destroyed in reverse.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  // Height fields are ours alone: our sweep and ray answer for them, so Bullet never sees them.
  std::vector<Field> fields;
  // Indexed by body id. Ids are the size before each push, so entries must never be removed or
  // reordered.
  std::vector<BodyInfo> bodies;

  // Bullet's bodies (all but the height fields; Bullet answers rays for them), with their exact
  // shapes for our sweeps, their bounding boxes, and a uniform grid over those (built by finish)
  // that finds a sweep's candidates cheaply and in body order.
  struct Prop {
    detail::PropShape shape;
    int body = -1;
    uint32_t layer = 1;
    glm::dvec3 lo{0.0};
    glm::dvec3 hi{0.0};
  };
  std::vector<Prop> props;
  // While false, sweeps must not touch the grid fields below; they walk props instead.
  bool grid_ready = false;
  double grid_x0 = 0.0;
  double grid_z0 = 0.0;
  double grid_cell = 8.0;
  int grid_nx = 0;
  int grid_nz = 0;
  // Cell (i, j) is at j * grid_nx + i. A prop is listed in each cell its box overlaps, so one id
  // can turn up several times in a sweep.
  std::vector<std::vector<int>> grid;  // prop indices per cell, ascending

  void build_grid() {
    grid.clear();
    grid_ready = false;
    // Leaving the grid unready here keeps cell_x and cell_z from clamping to an upper bound of -1.
    if (props.empty()) return;
    glm::dvec3 lo = props[0].lo;
    glm::dvec3 hi = props[0].hi;
    for (const Prop& p : props) {
      lo = glm::min(lo, p.lo);
      hi = glm::max(hi, p.hi);
    }
    // Cells of 8 m, coarser only when the props spread very far.
    grid_cell = std::max({8.0, (hi.x - lo.x) / 512.0, (hi.z - lo.z) / 512.0});
    grid_x0 = lo.x;
    grid_z0 = lo.z;
    // The extra column holds the far edge: props spanning 16 m at 8 m cells give 16 / 8 + 1 = 3
    // columns, and x = hi.x falls in cell 2. A span of 8192 m gets 16 m cells and 513 columns.
    grid_nx = static_cast<int>((hi.x - lo.x) / grid_cell) + 1;
    grid_nz = static_cast<int>((hi.z - lo.z) / grid_cell) + 1;
    grid.assign(static_cast<size_t>(grid_nx) * grid_nz, {});
    for (int id = 0; id < static_cast<int>(props.size()); ++id) {
      const Prop& p = props[static_cast<size_t>(id)];
      for (int j = cell_z(p.lo.z); j <= cell_z(p.hi.z); ++j) {
        for (int i = cell_x(p.lo.x); i <= cell_x(p.hi.x); ++i) {
          grid[static_cast<size_t>(j) * grid_nx + i].push_back(id);
        }
      }
    }
    grid_ready = true;
  }
  // Coordinates outside the grid fold onto the border cells, so a sweep that starts out there
  // still gets valid indices; its box test drops props it cannot reach.
  int cell_x(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - grid_x0) / grid_cell)), 0, grid_nx - 1);
  }
  int cell_z(double z) const {
    return std::clamp(static_cast<int>(std::floor((z - grid_z0) / grid_cell)), 0, grid_nz - 1);
  }

  // objects is declared after world and would be freed first, while the world's destructor still
  // walks the objects registered with it. They have to be taken out before that.
  ~Impl() {
    for (auto& object : objects) world.removeCollisionObject(object.get());
  }

  // Registers one prop twice under the same id: as a Bullet object for rays and as an exact shape
  // for sweeps. The two must describe the same solid, and callers have already checked the sizes.
  int add(std::unique_ptr<btCollisionShape> shape, const glm::dvec3& origin, BodyInfo info,
          const detail::PropShape& exact) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape.get());
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(bt(origin));
    object->setWorldTransform(transform);
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    const int id = static_cast<int>(bodies.size());
    object->setUserIndex(id);
    // Bullet's filter fields are signed ints; the bits are what matter.
    world.addCollisionObject(object.get(), static_cast<int>(info.layer),
                             static_cast<int>(info.mask));
    // Bullet keeps raw pointers to both. Moving the unique_ptrs, or growing the vectors, leaves
    // the pointed-to objects where they are.
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(object));
    // half_height leaves out a capsule's caps but is a cylinder's full half. A capsule of radius
    // 0.4 and height 1.8 has half_height 0.5 and reaches 0.9 up and down.
    const glm::dvec3 reach =
        exact.kind == detail::PropShape::Kind::BOX
            ? exact.half_extents
            : glm::dvec3(exact.radius,
                         exact.half_height +
                             (exact.kind == detail::PropShape::Kind::CAPSULE ? exact.radius : 0.0),
                         exact.radius);
    props.push_back({exact, id, info.layer, exact.center - reach, exact.center + reach});
    // The new prop is in no cell yet, so the old grid would miss it.
    grid_ready = false;
    bodies.push_back(info);
    return id;
  }
};

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
CollisionWorld::~CollisionWorld() = default;

int CollisionWorld::add_height_field(double center_x, double center_z, int side,
                                     std::vector<double> samples, uint32_t layer, uint32_t mask) {
  // Fewer than 2 samples a side make no cell. The product is taken in size_t because as an int it
  // would overflow from side 46341 on.
  if (side < 2 || samples.size() != static_cast<size_t>(side) * static_cast<size_t>(side) ||
      !std::isfinite(center_x) || !std::isfinite(center_z)) {
    log::error("campo de alturas rechazado: lado {} con {} muestras", side, samples.size());
    return -1;
  }
  if (!std::all_of(samples.begin(), samples.end(), [](double h) { return std::isfinite(h); })) {
    log::error("campo de alturas rechazado: una muestra no es un número finito");
    return -1;
  }
  Impl::Field field;
  detail::HeightGrid& grid = field.grid;
  grid.side = side;
  // Side 5 centred at 10 gives half 2 and samples at 8..12; an even side has no sample at its
  // centre.
  const double half = (side - 1) / 2.0;
  grid.x0 = center_x - half;
  grid.z0 = center_z - half;
  // These bounds let sweeps and rays skip the whole field early. They must be read before samples
  // is moved away below.
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  grid.min_height = *lo;
  grid.max_height = *hi;
  grid.samples = std::move(samples);
  field.layer = layer;
  const int id = static_cast<int>(impl_->bodies.size());
  field.body = id;
  impl_->bodies.push_back(
      {ShapeKind::HEIGHT_FIELD, layer, mask, glm::dvec3(center_x, 0.0, center_z)});
  impl_->fields.push_back(std::move(field));
  return id;
}

std::optional<double> CollisionWorld::ground_height(double x, double z, uint32_t mask) const {
  std::optional<double> top;
  for (const auto& field : impl_->fields) {
    const detail::HeightGrid& grid = field.grid;
    if ((field.layer & mask) == 0) continue;
    const double span = grid.side - 1;
    // Edges count as inside, and the negated form also skips NaN coordinates. Without this test
    // grid_height would clamp to the border and report ground beyond the field.
    if (!(x >= grid.x0 && x <= grid.x0 + span && z >= grid.z0 && z <= grid.z0 + span)) continue;
    const double h = detail::grid_height(grid, x, z);
    if (!top || h > *top) top = h;
  }
  return top;
}

int CollisionWorld::add_box(glm::dvec3 center, glm::dvec3 half_extents, uint32_t layer,
                            uint32_t mask) {
  if (!finite(center) || !finite(half_extents) || half_extents.x <= 0.0 || half_extents.y <= 0.0 ||
      half_extents.z <= 0.0) {
    log::error("caja rechazada: semiejes {} {} {}", half_extents.x, half_extents.y, half_extents.z);
    return -1;
  }
  detail::PropShape exact;
  exact.kind = detail::PropShape::Kind::BOX;
  exact.center = center;
  exact.half_extents = half_extents;
  return impl_->add(std::make_unique<btBoxShape>(bt(half_extents)), center,
                    {ShapeKind::BOX, layer, mask, center}, exact);
}

int CollisionWorld::add_cylinder(glm::dvec3 center, double radius, double height, uint32_t layer,
                                 uint32_t mask) {
  // !(x > 0.0) turns away NaN along with zero and negatives, but lets infinity through, hence the
  // isfinite tests.
  if (!finite(center) || !(radius > 0.0) || !(height > 0.0) || !std::isfinite(radius) ||
      !std::isfinite(height)) {
    log::error("cilindro rechazado: radio {} altura {}", radius, height);
    return -1;
  }
  detail::PropShape exact;
  exact.kind = detail::PropShape::Kind::CYLINDER;
  exact.center = center;
  exact.radius = radius;
  exact.half_height = height / 2.0;
  return impl_->add(std::make_unique<btCylinderShape>(bt(glm::dvec3(radius, height / 2.0, radius))),
                    center, {ShapeKind::CYLINDER, layer, mask, center}, exact);
}

int CollisionWorld::add_capsule(glm::dvec3 center, double radius, double height, uint32_t layer,
                                uint32_t mask) {
  // A finite height of at least 2 * radius also bounds the radius. Equality is allowed and gives a
  // sphere with half_height 0.
  if (!finite(center) || !(radius > 0.0) || !(height >= 2.0 * radius) || !std::isfinite(height)) {
    log::error("cápsula rechazada: radio {} altura {}", radius, height);
    return -1;
  }
  detail::PropShape exact;
  exact.kind = detail::PropShape::Kind::CAPSULE;
  exact.center = center;
  exact.radius = radius;
  exact.half_height = height / 2.0 - radius;
  // Bullet wants the distance between the cap centres: radius 0.4 and height 1.8 pass 1.0, twice
  // half_height.
  return impl_->add(std::make_unique<btCapsuleShape>(static_cast<btScalar>(radius),
                                                     static_cast<btScalar>(height - 2.0 * radius)),
                    center, {ShapeKind::CAPSULE, layer, mask, center}, exact);
}

void CollisionWorld::finish() {
  impl_->broadphase.optimize();
  impl_->build_grid();
}

int CollisionWorld::body_count() const {
  return static_cast<int>(impl_->bodies.size());
}

// at() throws std::out_of_range for a bad id, -1 included. The reference may dangle after the next
// add, when bodies can reallocate.
const BodyInfo& CollisionWorld::body(int id) const {
  return impl_->bodies.at(static_cast<size_t>(id));
}

std::optional<RayHit> CollisionWorld::ray(glm::dvec3 from, glm::dvec3 to, uint32_t mask) const {
  if (!finite(from) || !finite(to) || from == to) return std::nullopt;
  RayHit hit;
  double fraction = 1.0;
  bool found = false;
  for (const auto& field : impl_->fields) {
    if ((field.layer & mask) == 0) continue;
    // Lowers fraction and writes the normal only on a hit no farther than the current one, so
    // body, normal and fraction stay a matching set.
    if (detail::ray_height_grid(field.grid, from, to, fraction, hit.normal)) {
      hit.body = field.body;
      found = true;
    }
  }
  if (!impl_->props.empty()) {
    // Only as far as the ground already hit.
    const glm::dvec3 end = from + (to - from) * fraction;
    const btVector3 a = bt(from);
    const btVector3 b = bt(end);
    MaskedRay callback(a, b, mask);
    impl_->world.rayTest(a, b, callback);
    if (callback.hasHit()) {
      // Bullet's fraction is along the shortened segment. With ground at 0.5 and a prop at 0.4 of
      // that, the prop lies at 0.2 of from..to.
      fraction *= callback.m_closestHitFraction;
      hit.normal = glm::normalize(to_glm(callback.m_hitNormalWorld));
      hit.body = body_of(callback.m_collisionObject);
      found = true;
    }
  }
  if (!found) return std::nullopt;
  hit.fraction = fraction;
  hit.position = from + (to - from) * fraction;
  return hit;
}

SweepHit CollisionWorld::sweep_capsule(glm::dvec3 center, glm::dvec3 motion, double radius,
                                       double half_segment, uint32_t mask) const {
  SweepHit out;
  const double length = glm::length(motion);
  if (!(length > 0.0) || !std::isfinite(length) || !finite(center)) return out;
  detail::CentreRay ray{center, motion / length, length};
  detail::Contact best;
  // With hit still false, the height-grid tests accept a contact up to and including this
  // distance; after that only a strictly nearer one wins.
  best.distance = length;
  for (const auto& field : impl_->fields) {
    if ((field.layer & mask) == 0) continue;
    if (detail::sweep_height_grid(field.grid, ray, radius, half_segment, best)) {
      out.body = field.body;
    }
  }
  // Nothing can be nearer than a ground contact at distance 0, so the props are skipped then.
  if (!impl_->props.empty() && best.distance > 0.0) {
    // The box ends at the ground contact, not at the full motion, which leaves fewer cells and
    // props to test.
    const glm::dvec3 end = center + ray.dir * best.distance;
    const glm::dvec3 reach(radius, half_segment + radius, radius);
    const glm::dvec3 lo = glm::min(center, end) - reach;
    const glm::dvec3 hi = glm::max(center, end) + reach;
    auto cast = [&](const Impl::Prop& p) {
      if ((p.layer & mask) == 0) return;
      if (p.hi.x < lo.x || p.lo.x > hi.x || p.hi.y < lo.y || p.lo.y > hi.y || p.hi.z < lo.z ||
          p.lo.z > hi.z)
        return;
      if (detail::sweep_prop(p.shape, ray, radius, half_segment, best)) out.body = p.body;
    };
    if (impl_->grid_ready) {
      // Reused between calls so that a sweep allocates nothing once warmed up.
      thread_local std::vector<int> candidates;
      candidates.clear();
      for (int j = impl_->cell_z(lo.z); j <= impl_->cell_z(hi.z); ++j) {
        for (int i = impl_->cell_x(lo.x); i <= impl_->cell_x(hi.x); ++i) {
          const auto& cell = impl_->grid[static_cast<size_t>(j) * impl_->grid_nx + i];
          candidates.insert(candidates.end(), cell.begin(), cell.end());
        }
      }
      // Removes props listed in several cells and restores ascending order, the same order as the
      // plain walk below, so ties do not depend on whether the grid is ready.
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      for (int id : candidates) cast(impl_->props[static_cast<size_t>(id)]);
    } else {
      for (const Impl::Prop& p : impl_->props) cast(p);
    }
  }
  // Without a contact, distance stays 0 rather than the full length, so callers must check hit
  // first.
  if (!best.hit) return out;
  out.hit = true;
  out.distance = best.distance;
  out.normal = best.normal;
  return out;
}

}  // namespace zerav::physics

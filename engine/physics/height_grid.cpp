#include "engine/physics/height_grid.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/physics/constants.hpp"

// The capsule touches a ground element E exactly when its centre lies in E + S + B, S being the
// capsule's vertical segment and B its ball. For a vertex that is a vertical capsule, for an edge
// a vertical quad (both faces) with a cylinder along each of its top and bottom edges, and for a
// triangle its copy lifted by the half segment, offset along the normal by the radius. Only the
// upper face of a triangle can be met from outside the ground. Every test works on a ray whose
// origin is the capsule centre, so coordinates stay small.

namespace zerav::physics::detail {

static_assert(HEIGHT_FIELD_TRIANGLES_PER_CELL == 2,
              "the sweep, the ray and grid_height split each cell along one diagonal");

namespace {

using glm::dvec3;

// Overlap we still accept as touching at the start of a sweep (rounding after a slide).
constexpr double START_TOLERANCE = 1e-6;

bool better(double s, const Contact& best) {
  return best.hit ? s < best.distance : s <= best.distance;
}

void take(Contact& best, double s, const dvec3& normal) {
  best.hit = true;
  best.distance = s;
  best.normal = normal;
}

// Ray against a sphere of radius r at c (relative to the ray origin).
void sphere(const CentreRay& ray, const dvec3& c, double r, Contact& best) {
  const dvec3 m = -c;
  const double b = glm::dot(m, ray.dir);
  if (b >= 0.0) return;  // not closing in
  const double mm = glm::dot(m, m);
  const double cc = mm - r * r;
  const double disc = b * b - cc;
  if (disc < 0.0) return;
  double s = -b - std::sqrt(disc);
  if (s < 0.0) {
    const double inner = r - START_TOLERANCE;
    if (mm < inner * inner) return;  // already deep inside: not ours to resolve
    s = 0.0;
  }
  if (!better(s, best)) return;
  const dvec3 n = glm::normalize(m + ray.dir * s);
  take(best, s, n);
}

// Ray against a vertical cylinder of radius r around (c.x, c.z), spanning y0..y1, no caps.
void vertical_cylinder(const CentreRay& ray, const dvec3& c, double y0, double y1, double r,
                       Contact& best) {
  const double mx = -c.x;
  const double mz = -c.z;
  const double dx = ray.dir.x;
  const double dz = ray.dir.z;
  const double a = dx * dx + dz * dz;
  if (a < 1e-18) return;
  const double b = mx * dx + mz * dz;
  if (b >= 0.0) return;
  const double mm = mx * mx + mz * mz;
  const double cc = mm - r * r;
  const double disc = b * b - a * cc;
  if (disc < 0.0) return;
  double s = (-b - std::sqrt(disc)) / a;
  if (s < 0.0) {
    const double inner = r - START_TOLERANCE;
    if (mm < inner * inner) return;
    s = 0.0;
  }
  if (!better(s, best)) return;
  const double y = ray.dir.y * s;
  if (y < y0 || y > y1) return;
  const double hx = mx + dx * s;
  const double hz = mz + dz * s;
  const double len = std::sqrt(hx * hx + hz * hz);
  if (len <= 0.0) return;
  take(best, s, dvec3(hx / len, 0.0, hz / len));
}

// Ray against the side of a cylinder of radius r around the segment p..q.
void cylinder(const CentreRay& ray, const dvec3& p, const dvec3& q, double r, Contact& best) {
  const dvec3 e = q - p;
  const dvec3 m = -p;
  const double ee = glm::dot(e, e);
  const double md = glm::dot(m, e);
  const double nd = glm::dot(ray.dir, e);
  const double a = ee - nd * nd;
  if (a < 1e-12 * ee) return;  // moving along the axis: the end spheres answer
  const double mn = glm::dot(m, ray.dir);
  const double b = ee * mn - nd * md;
  if (b >= 0.0) return;
  const double mm = glm::dot(m, m);
  const double c = ee * (mm - r * r) - md * md;
  const double disc = b * b - a * c;
  if (disc < 0.0) return;
  double s = (-b - std::sqrt(disc)) / a;
  if (s < 0.0) {
    const double inner = r - START_TOLERANCE;
    if (mm - md * md / ee < inner * inner) return;
    s = 0.0;
  }
  if (!better(s, best)) return;
  const double t = (md + s * nd) / ee;
  if (t < 0.0 || t > 1.0) return;
  const dvec3 h = ray.dir * s - p - e * t;
  const double len = glm::length(h);
  if (len <= 0.0) return;
  take(best, s, h / len);
}

// Ray against the plane through `on` with unit normal n pushed out by r. Returns the distance
// along the ray and the touching point on the unpushed plane, or false.
bool offset_plane(const CentreRay& ray, const dvec3& on, const dvec3& n, double r,
                  const Contact& best, double& s, dvec3& point) {
  const double dn = glm::dot(ray.dir, n);
  if (dn >= 0.0) return false;
  const double dist = -glm::dot(on, n) - r;  // origin's height over the pushed plane
  if (dist < 0.0) {
    if (dist < -START_TOLERANCE) return false;
    s = 0.0;
  } else {
    s = -dist / dn;
  }
  if (!better(s, best)) return false;
  const dvec3 h = ray.dir * s;
  point = h - n * (glm::dot(h - on, n));
  return true;
}

// The upper face of triangle a, b, c (counter-clockwise seen from above, unit normal n).
void triangle_face(const CentreRay& ray, const dvec3& a, const dvec3& b, const dvec3& c,
                   const dvec3& n, double r, Contact& best) {
  double s = 0.0;
  dvec3 p;
  if (!offset_plane(ray, a, n, r, best, s, p)) return;
  if (glm::dot(glm::cross(b - a, p - a), n) < 0.0) return;
  if (glm::dot(glm::cross(c - b, p - b), n) < 0.0) return;
  if (glm::dot(glm::cross(a - c, p - c), n) < 0.0) return;
  take(best, s, n);
}

// The vertical quad swept by edge p..q moving from -h to +h in y, on the side the origin is on.
void edge_quad(const CentreRay& ray, const dvec3& p, const dvec3& q, double h, double r,
               Contact& best) {
  const dvec3 e = q - p;
  const double exz = e.x * e.x + e.z * e.z;
  if (exz <= 0.0) return;
  const double inv = 1.0 / std::sqrt(exz);
  dvec3 n(e.z * inv, 0.0, -e.x * inv);
  if (glm::dot(-p, n) < 0.0) n = -n;
  double s = 0.0;
  dvec3 pt;
  if (!offset_plane(ray, p, n, r, best, s, pt)) return;
  const dvec3 rel = pt - p;
  const double u = (rel.x * e.x + rel.z * e.z) / exz;
  if (u < 0.0 || u > 1.0) return;
  const double w = rel.y - u * e.y;
  if (w < -h || w > h) return;
  take(best, s, n);
}

struct Box {
  dvec3 lo;
  dvec3 hi;
};

bool overlaps(const Box& box, double x0, double x1, double y0, double y1, double z0, double z1) {
  return x1 >= box.lo.x && x0 <= box.hi.x && y1 >= box.lo.y && y0 <= box.hi.y && z1 >= box.lo.z &&
         z0 <= box.hi.z;
}

}  // namespace

bool sweep_height_grid(const HeightGrid& grid, const CentreRay& ray, double radius,
                       double half_segment, Contact& best) {
  if (grid.side < 2) return false;
  // The box a ground element must touch to matter, in world coordinates: the centre's path grown
  // by the capsule's reach.
  const dvec3 end = ray.origin + ray.dir * best.distance;
  const dvec3 reach(radius, half_segment + radius, radius);
  const Box box{glm::min(ray.origin, end) - reach, glm::max(ray.origin, end) + reach};
  if (box.hi.y < grid.min_height || box.lo.y > grid.max_height) return false;
  const int last = grid.side - 1;
  const int i0 = std::max(0, static_cast<int>(std::floor(box.lo.x - grid.x0)));
  const int i1 = std::min(last, static_cast<int>(std::floor(box.hi.x - grid.x0)) + 1);
  const int j0 = std::max(0, static_cast<int>(std::floor(box.lo.z - grid.z0)));
  const int j1 = std::min(last, static_cast<int>(std::floor(box.hi.z - grid.z0)) + 1);
  if (box.hi.x < grid.x0 || box.hi.z < grid.z0 || i0 >= i1 || j0 >= j1) return false;

  const bool had = best.hit;
  const double before = best.distance;
  const double h = half_segment;
  const double r = radius;
  const dvec3 up(0.0, h, 0.0);
  // Sample (i, j) relative to the ray origin.
  auto point = [&](int i, int j) {
    return dvec3(grid.x0 + i - ray.origin.x, grid.at(i, j) - ray.origin.y,
                 grid.z0 + j - ray.origin.z);
  };
  const Box local{box.lo - ray.origin, box.hi - ray.origin};

  auto edge = [&](const dvec3& p, const dvec3& q) {
    if (!overlaps(local, std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y),
                  std::max(p.y, q.y), std::min(p.z, q.z), std::max(p.z, q.z)))
      return;
    cylinder(ray, p + up, q + up, r, best);
    cylinder(ray, p - up, q - up, r, best);
    edge_quad(ray, p, q, h, r, best);
  };
  auto face = [&](const dvec3& a, const dvec3& b, const dvec3& c) {
    if (!overlaps(local, std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}),
                  std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}),
                  std::max({a.z, b.z, c.z})))
      return;
    const dvec3 n = glm::normalize(glm::cross(c - a, b - a));
    triangle_face(ray, a + up, c + up, b + up, n, r, best);
  };

  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      const dvec3 v = point(i, j);
      if (overlaps(local, v.x, v.x, v.y, v.y, v.z, v.z)) {
        vertical_cylinder(ray, v, v.y - h, v.y + h, r, best);
        sphere(ray, v + up, r, best);
        sphere(ray, v - up, r, best);
      }
      if (i < i1) edge(v, point(i + 1, j));
      if (j < j1) edge(v, point(i, j + 1));
      if (i < i1 && j < j1) {
        const dvec3 v10 = point(i + 1, j);
        const dvec3 v01 = point(i, j + 1);
        edge(v10, v01);
        face(v, v10, v01);
        face(point(i + 1, j + 1), v01, v10);
      }
    }
  }
  return best.hit && (!had || best.distance < before);
}

namespace {

// Segment origin + t * d (t in 0..1) against triangle a, b, c; both faces count, the edges too.
bool ray_triangle(const dvec3& origin, const dvec3& d, const dvec3& a, const dvec3& b,
                  const dvec3& c, double& t) {
  constexpr double EDGE = 1e-12;
  const dvec3 e1 = b - a;
  const dvec3 e2 = c - a;
  const dvec3 p = glm::cross(d, e2);
  const double det = glm::dot(e1, p);
  if (std::abs(det) < 1e-18) return false;
  const double inv = 1.0 / det;
  const dvec3 s = origin - a;
  const double u = glm::dot(s, p) * inv;
  if (u < -EDGE || u > 1.0 + EDGE) return false;
  const dvec3 q = glm::cross(s, e1);
  const double v = glm::dot(d, q) * inv;
  if (v < -EDGE || u + v > 1.0 + EDGE) return false;
  t = glm::dot(e2, q) * inv;
  return t >= 0.0 && t <= 1.0;
}

}  // namespace

bool ray_height_grid(const HeightGrid& grid, const dvec3& from, const dvec3& to, double& fraction,
                     dvec3& normal) {
  if (grid.side < 2) return false;
  const dvec3 d = to - from;
  // Quick outs: the segment passes wholly above or below the field.
  if (std::min(from.y, from.y + d.y * fraction) > grid.max_height ||
      std::max(from.y, from.y + d.y * fraction) < grid.min_height)
    return false;
  // Grid coordinates: samples at whole numbers 0..side - 1.
  const double gx = from.x - grid.x0;
  const double gz = from.z - grid.z0;
  const double span = grid.side - 1;
  // The part of the segment over the field's square.
  double t0 = 0.0;
  double t1 = fraction;
  auto clip = [&](double start, double delta) {
    if (std::abs(delta) < 1e-15) return start >= 0.0 && start <= span;
    double a = (0.0 - start) / delta;
    double b = (span - start) / delta;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  if (!clip(gx, d.x) || !clip(gz, d.z)) return false;

  const int last = grid.side - 2;
  auto cell_of = [last](double g) { return std::clamp(static_cast<int>(std::floor(g)), 0, last); };
  int i = cell_of(gx + d.x * t0);
  int j = cell_of(gz + d.z * t0);
  const int step_i = d.x > 0.0 ? 1 : (d.x < 0.0 ? -1 : 0);
  const int step_j = d.z > 0.0 ? 1 : (d.z < 0.0 ? -1 : 0);
  constexpr double NEVER = 1e300;
  auto next_edge = [](double start, double delta, int cell, int step) {
    if (step == 0) return NEVER;
    const double edge = step > 0 ? cell + 1.0 : static_cast<double>(cell);
    return (edge - start) / delta;
  };
  double next_i = next_edge(gx, d.x, i, step_i);
  double next_j = next_edge(gz, d.z, j, step_j);
  const double delta_i = step_i != 0 ? 1.0 / std::abs(d.x) : NEVER;
  const double delta_j = step_j != 0 ? 1.0 / std::abs(d.z) : NEVER;

  auto sample = [&](int x, int z) { return dvec3(grid.x0 + x, grid.at(x, z), grid.z0 + z); };
  while (true) {
    const dvec3 v00 = sample(i, j);
    const dvec3 v10 = sample(i + 1, j);
    const dvec3 v01 = sample(i, j + 1);
    const dvec3 v11 = sample(i + 1, j + 1);
    double best = NEVER;
    dvec3 n(0.0, 1.0, 0.0);
    double t = 0.0;
    if (ray_triangle(from, d, v00, v10, v01, t) && t < best) {
      best = t;
      n = glm::cross(v01 - v00, v10 - v00);
    }
    if (ray_triangle(from, d, v11, v01, v10, t) && t < best) {
      best = t;
      n = glm::cross(v10 - v11, v01 - v11);
    }
    // A hit in this cell lies inside it, so it is before anything in later cells.
    if (best <= fraction) {
      fraction = best;
      n = glm::normalize(n);
      normal = glm::dot(n, d) > 0.0 ? -n : n;
      return true;
    }
    const double leave = std::min(next_i, next_j);
    if (leave > t1) return false;
    if (next_i < next_j) {
      i += step_i;
      next_i += delta_i;
    } else {
      j += step_j;
      next_j += delta_j;
    }
    if (i < 0 || i > last || j < 0 || j > last) return false;
  }
}

double grid_height(const HeightGrid& grid, double x, double z) {
  const double gx = std::clamp(x - grid.x0, 0.0, static_cast<double>(grid.side - 1));
  const double gz = std::clamp(z - grid.z0, 0.0, static_cast<double>(grid.side - 1));
  const int i = std::min(static_cast<int>(gx), grid.side - 2);
  const int j = std::min(static_cast<int>(gz), grid.side - 2);
  const double fx = gx - i;
  const double fz = gz - j;
  const double h00 = grid.at(i, j);
  const double h10 = grid.at(i + 1, j);
  const double h01 = grid.at(i, j + 1);
  const double h11 = grid.at(i + 1, j + 1);
  if (fx + fz <= 1.0) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
  return h11 + (h01 - h11) * (1.0 - fx) + (h10 - h11) * (1.0 - fz);
}

}  // namespace zerav::physics::detail

/*
 * Chooses which monsters a viewer is sent and turns them into flat rows of floats and back. grid
 * and near narrow the entries to the cells around the viewer, pack makes the exact cut by distance
 * and writes the rows, and read_rows or unpack restores them. ids reads the monster ids out of a
 * packed array, the kind of set pack takes as the known ones. Writer and readers share one field
 * order and must change together.
 */
#include "shared/monster_net.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/numbers.hpp"
#include "shared/rules.hpp"

namespace zerav::MonsterNet {

namespace {

int64_t cell_index(double v) {
  // A non-finite coordinate lands in cell 0 instead of an undefined cast.
  return num::trunc_to_int(std::floor(num::finite_or(v, 0.0) / CELL));
}

// Float to whole cutting toward zero, as num::trunc_to_int but without a call for the usual
// small values.
int64_t whole(float f) {
  if (f > -1e18f && f < 1e18f) return static_cast<int64_t>(f);
  return num::trunc_to_int(f);  // NaN gives 0, the rest saturates
}

// Nearest whole number, halves away from zero: exact in double for floats below 2^23.
int64_t rounded(float f) {
  if (f > -8e6f && f < 8e6f) {
    // Halves move outward before the cast cuts toward zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double d = f;
    return static_cast<int64_t>(d < 0.0 ? d - 0.5 : d + 0.5);
  }
  return num::round_half_away(f);
}

// A viewer far enough out (past about 5.6e20 m) stands in the last cell of the range, which has
// no neighbour beyond it.
bool beyond(int64_t index, int64_t step) {
  // Stepping past either end would overflow a signed integer, which is undefined, so near asks
  // here before adding.
  return (step > 0 && index == std::numeric_limits<int64_t>::max()) ||
         (step < 0 && index == std::numeric_limits<int64_t>::min());
}

}  // namespace

Entry entry_from(const Dict& d) {
  Entry e;
  e.id = d.get_int("id");
  e.pos = d.get_vec3("pos");
  e.yaw = static_cast<float>(d.get_float("yaw"));
  e.hp = static_cast<float>(d.get_float("hp"));
  e.dead = d.get_bool("dead");
  e.returning = d.get_bool("returning");
  e.always = d.get_bool("always");
  return e;
}

FloatArray pack(std::span<const Entry> entries, const glm::vec3& viewer, const IdSet& known) {
  struct Keyed {
    double key;
    const Entry* e;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (const Entry& e : entries) {
    if (e.always) {
      // No distance is below zero, so these entries sort first and are the last to be lost to the
      // size limit.
      keyed.push_back({-1.0, &e});
      continue;
    }
    const double d = Rules::flat_distance(e.pos, viewer);
    // A monster the viewer already knows is kept a little farther out, so one standing at the edge
    // does not flicker in and out.
    const double reach = known.contains(e.id) ? RADIUS + HYSTERESIS : RADIUS;
    if (!(d <= reach)) continue;
    // The added 10000 sorts a dead monster behind every living one nearer than that, so corpses
    // are dropped first when the list is too long.
    keyed.push_back({e.dead ? d + 10000.0 : d, &e});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  // The cut must follow the sort, or it would drop entries by their place in the input instead of
  // the farthest.
  if (keyed.size() > static_cast<size_t>(MAX_SENT)) keyed.resize(MAX_SENT);
  FloatArray out;
  out.reserve(keyed.size() * STRIDE);
  for (const Keyed& k : keyed) {
    const Entry& e = *k.e;
    const int flags = (e.dead ? FLAG_DEAD : 0) | (e.returning ? FLAG_RETURNING : 0);
    // read_rows takes these fields by position. An id travels as a float, which holds every whole
    // number exactly only up to 2^24.
    out.insert(out.end(), {static_cast<float>(e.id), e.pos.x, e.pos.y, e.pos.z, e.yaw, e.hp,
                           static_cast<float>(flags)});
  }
  return out;
}

FloatArray pack(const List& entries, const glm::vec3& viewer, const IdSet& known) {
  std::vector<Entry> es;
  es.reserve(entries.size());
  for (const Value& v : entries)
    if (v.is_dict()) es.push_back(entry_from(v.dict()));
  return pack(es, viewer, known);
}

Cell cell_of(const glm::vec3& point) {
  return {cell_index(point.x), cell_index(point.z)};
}

Grid grid(std::span<const Entry> entries) {
  Grid g;
  for (const Entry& e : entries) {
    if (e.always)
      g.always.push_back(e);
    else
      g.cells[cell_of(e.pos)].push_back(e);
  }
  return g;
}

std::vector<Entry> near(const Grid& g, const glm::vec3& viewer) {
  // Entries marked always come along wherever the viewer is, since grid keeps them out of the
  // cells. Distance is not tested here; pack does that.
  std::vector<Entry> out = g.always;
  const Cell c = cell_of(viewer);
  for (int64_t dx = -1; dx <= 1; ++dx) {
    if (beyond(c.first, dx)) continue;
    for (int64_t dz = -1; dz <= 1; ++dz) {
      if (beyond(c.second, dz)) continue;
      const auto it = g.cells.find({c.first + dx, c.second + dz});
      if (it != g.cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
  }
  return out;
}

IdSet ids(std::span<const float> packed) {
  IdSet out;
  // A trailing piece shorter than a row is ignored, which keeps the reads inside the array.
  for (size_t i = 0; i + STRIDE <= packed.size(); i += STRIDE) out.insert(whole(packed[i]));
  return out;
}

std::vector<Row> read_rows(std::span<const float> packed) {
  // The whole-number division drops an incomplete last row, so the pointer never reads past the
  // data.
  std::vector<Row> out(packed.size() / STRIDE);
  const float* f = packed.data();
  for (Row& r : out) {
    // The flags arrive as a float and are rounded back to a whole number before their bits are
    // tested.
    const int64_t flags = rounded(f[6]);
    r.id = whole(f[0]);
    r.pos = {f[1], f[2], f[3]};
    r.yaw = f[4];
    r.hp = f[5];
    r.dead = (flags & FLAG_DEAD) != 0;
    r.returning = (flags & FLAG_RETURNING) != 0;
    f += STRIDE;
  }
  return out;
}

List unpack(std::span<const float> packed) {
  List out;
  out.reserve(packed.size() / STRIDE);
  for (const Row& r : read_rows(packed)) {
    out.push_back(Dict{{"id", r.id},
                       {"pos", r.pos},
                       {"yaw", r.yaw},
                       {"hp", r.hp},
                       {"dead", r.dead},
                       {"returning", r.returning}});
  }
  return out;
}

}  // namespace zerav::MonsterNet

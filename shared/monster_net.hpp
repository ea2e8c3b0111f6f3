// Monster rows of s_monsters: which monsters a viewer hears about (with a cell grid so the
// server looks at nine cells per viewer), packed as seven 32-bit floats each.
#pragma once

#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zerav::MonsterNet {

constexpr double RADIUS = 55.0;
constexpr double HYSTERESIS = 6.0;
constexpr int MAX_SENT = 44;
constexpr size_t STRIDE = 7;
constexpr int FLAG_DEAD = 1;
constexpr int FLAG_RETURNING = 2;
// A cell is as wide as the largest reach, so the 3 x 3 cells around a viewer hold every monster
// that pack could keep.
constexpr double CELL = RADIUS + HYSTERESIS;

using IdSet = std::unordered_set<int64_t>;

// A monster as the server holds it for packing.
struct Entry {
  int64_t id = 0;
  glm::vec3 pos{0.0f};
  float yaw = 0.0f;
  float hp = 0.0f;
  bool dead = false;
  bool returning = false;
  bool always = false;  // sent to every viewer whatever the distance
};

// One unpacked row.
struct Row {
  int64_t id = 0;
  glm::vec3 pos{0.0f};
  float yaw = 0.0f;
  float hp = 0.0f;
  bool dead = false;
  bool returning = false;
};

using Cell = std::pair<int64_t, int64_t>;
struct CellHash {
  size_t operator()(const Cell& c) const noexcept {
    const uint64_t a = static_cast<uint64_t>(c.first) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(a ^ (static_cast<uint64_t>(c.second) + (a << 6) + (a >> 2)));
  }
};

struct Grid {
  std::unordered_map<Cell, std::vector<Entry>, CellHash> cells;
  std::vector<Entry> always;
};

// Record form of an entry: `id`, `pos`, `yaw`, `hp`, `dead`, optional `returning` and `always`.
Entry entry_from(const Dict& record);

// The viewer's monster interest set, packed: `always` entries first, then the living by
// distance, then the dead, at most MAX_SENT rows.
FloatArray pack(std::span<const Entry> entries, const glm::vec3& viewer, const IdSet& known = {});
FloatArray pack(const List& entries, const glm::vec3& viewer, const IdSet& known = {});

Cell cell_of(const glm::vec3& point);
Grid grid(std::span<const Entry> entries);
// The `always` list, then the 3 x 3 cells around the viewer (x from -1 to +1, each z -1..+1).
std::vector<Entry> near(const Grid& grid, const glm::vec3& viewer);

// The ids inside a packed array: the `known` of the next pack for that viewer.
IdSet ids(std::span<const float> packed);

// Every whole group of STRIDE floats; a shorter tail is ignored.
std::vector<Row> read_rows(std::span<const float> packed);
// Monster records: `id`, `pos`, `yaw`, `hp`, `dead`, `returning`.
List unpack(std::span<const float> packed);

}  // namespace zerav::MonsterNet

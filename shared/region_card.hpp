// The region map's cards: the rows of a region's card (levels, power, PvP, bosses, vein owners,
// an attack under way, the valley's dominion), the fort state of its vein, where the card and the
// map picture go on the canvas, and the hover and pin choice.
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::RegionCard {

struct PvpText {
  std::string_view mode;
  std::string_view text;
};
inline constexpr std::array<PvpText, 3> PVP = {{{"disabled", "No hay"},
                                                {"contested_areas", "En vetas y claros de jefe"},
                                                {"open", "En toda la región"}}};
inline constexpr double GAP = 40.0;

using Row = std::pair<std::string, std::string>;

struct Fort {
  std::string owner;
  std::string attacker;
  double progress = 0.0;
  bool operator==(const Fort&) const = default;
};

struct Rect {
  glm::dvec2 pos;
  glm::dvec2 size;
  bool operator==(const Rect&) const = default;
};

// Per-vein arrays are indexed by the vein index; past the end a name reads "" and a progress 0.
std::vector<Row> rows(const Dict& region, const List& owners, std::string_view dominion,
                      const List& attackers = {}, const List& progress = {},
                      std::string_view lords = "", int64_t tax = 0);
// The fort state of the region's first built vein; nullopt-like empty owner and `has` false when
// the region has none.
struct FortState {
  bool has = false;
  Fort fort;
};
FortState fort(const Dict& region, const List& owners, const List& attackers, const List& progress);
Rect place(glm::dvec2 at, glm::dvec2 size, glm::dvec2 canvas);
Rect fit(glm::dvec2 art, glm::dvec2 canvas);
std::string tap(std::string_view pinned, std::string_view tapped);
std::string shown(std::string_view hovered, std::string_view pinned);

}  // namespace zerav::RegionCard

// The target effect book: per target ("m:<creature id>" or "p:<player id>"), when each status
// effect known on it ends, in milliseconds of the client's monotonic clock, recorded from the
// "effect" notices of the server. Operations never change the book they are given.
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::TargetEffects {

inline constexpr int MAX_SHOWN = 8;

// Target key -> status effect id -> end time (ms).
using Book = std::map<std::string, std::map<std::string, int64_t, std::less<>>, std::less<>>;

struct Shown {
  std::string id;
  double left = 0.0;  // seconds
};

// "m:%d" for a notice with `monster`, else "p:%d" for one with `player`, else "".
std::string key_of(const Dict& notice);
[[nodiscard]] Book add(const Book& book, const Dict& notice, int64_t now_ms);
// Without the entries ended at or before now, and without targets left empty.
[[nodiscard]] Book prune(const Book& book, int64_t now_ms);
// The target's effects with time left, soonest to end first, at most MAX_SHOWN.
std::vector<Shown> active(const Book& book, std::string_view key, int64_t now_ms);
// The status-effect row's icon choice for an effect known only by its id (kind "debuff").
std::string icon_of(std::string_view id);

}  // namespace zerav::TargetEffects

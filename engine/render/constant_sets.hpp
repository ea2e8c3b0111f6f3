// Which sets of values a program is compiled with as constants. On a software rasterizer every
// uniform a shader reads costs per pixel, so values that stay the same over many frames are
// worth writing into the program; values that keep changing must not compile a program a frame.
// Internal to engine/render.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zerav::render {

class ConstantSets {
 public:
  // A set is compiled in once it has been asked for this many times among the recent sets.
  static constexpr int STEADY_USES = 8;
  // Sets asked for but not yet steady, remembered at most (the oldest is forgotten).
  static constexpr size_t CANDIDATES_MAX = 4;

  explicit ConstantSets(size_t max_sets) : max_sets_(max_sets) {}
  // The index of the set `text` names once it is compiled in (0, 1, ... in the order they
  // became steady, never reused), else -1: not steady yet, or `max_sets` are already taken.
  int use(const std::string& text);
  size_t size() const { return sets_.size(); }

 private:
  struct Candidate {
    std::string text;
    int uses = 0;
  };
  size_t max_sets_;
  std::vector<std::string> sets_;
  std::vector<Candidate> candidates_;  // oldest first
};

}  // namespace zerav::render

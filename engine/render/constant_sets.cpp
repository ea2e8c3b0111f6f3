/*
 * Promotes a text to a fixed index once it is asked for often enough, holding newcomers in a short
 * queue meanwhile.
 */
#include "engine/render/constant_sets.hpp"

#include <algorithm>

namespace zerav::render {

int ConstantSets::use(const std::string& text) {
  if (auto it = std::find(sets_.begin(), sets_.end(), text); it != sets_.end())
    return static_cast<int>(it - sets_.begin());
  if (sets_.size() >= max_sets_) return -1;
  auto it = std::find_if(candidates_.begin(), candidates_.end(),
                         [&](const Candidate& c) { return c.text == text; });
  if (it == candidates_.end()) {
    if (candidates_.size() >= CANDIDATES_MAX) candidates_.erase(candidates_.begin());
    candidates_.push_back({text, 0});
    it = candidates_.end() - 1;
  }
  // The calls that count one to seven return -1; the eighth moves the text to sets_ and returns
  // its index.
  if (++it->uses < STEADY_USES) return -1;
  candidates_.erase(it);
  sets_.push_back(text);
  return static_cast<int>(sets_.size() - 1);
}

}  // namespace zerav::render

// What the two message feeds share: a row of text with its colour and age, the push that keeps
// at most a cap of rows, the ageing that drops expired rows, and the fade of a row over its life.
#pragma once

#include "engine/ui/canvas.hpp"

#include <string>
#include <vector>

namespace zerav::FeedRows {

struct Row {
  std::string text;
  ui::Color colour;
  double age = 0.0;
  bool operator==(const Row&) const = default;
};
using Rows = std::vector<Row>;

// The rows with the new one appended, the oldest dropped from the front down to `cap`.
Rows after_push(const Rows& rows, const Row& row, size_t cap);
// Every row aged by `delta`; rows that reached `life` are dropped.
void age(Rows& rows, double delta, double life);
// How far a row has come in (a quartic ease-out over `enter` seconds), 0..1.
float shown(double age, double enter);
// The row's opacity: in over `enter`, out linearly over the last `leave` of its `life`.
float opacity(double age, double enter, double life, double leave);

}  // namespace zerav::FeedRows

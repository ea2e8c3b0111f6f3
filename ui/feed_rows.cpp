/*
 * Rows are kept oldest first, and how a row fades depends on its age and the given times alone, so
 * nothing is remembered between calls.
 */
#include "ui/feed_rows.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::FeedRows {

Rows after_push(const Rows& rows, const Row& row, size_t cap) {
  Rows out = rows;
  out.push_back(row);
  // Four rows with a cap of 3 lose the first one; a cap of 0 leaves none.
  if (out.size() > cap) out.erase(out.begin(), out.end() - std::ptrdiff_t(cap));
  return out;
}

void age(Rows& rows, double delta, double life) {
  for (Row& r : rows) r.age += delta;
  std::erase_if(rows, [life](const Row& r) { return r.age >= life; });
}

float shown(double age, double enter) {
  // An enter time of zero counts as fully in and avoids the division.
  const double t = std::clamp(enter > 0.0 ? age / enter : 1.0, 0.0, 1.0);
  return float(1.0 - std::pow(1.0 - t, 4.0));
}

float opacity(double age, double enter, double life, double leave) {
  const double out = leave > 0.0 ? std::clamp((life - age) / leave, 0.0, 1.0) : 1.0;
  return shown(age, enter) * float(out);
}

}  // namespace zerav::FeedRows

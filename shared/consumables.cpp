/*
 * Answers questions about the ITEMS table: single ids are looked up through find, with a fallback
 * when it returns null, while shop and complete walk the whole table.
 */
#include "shared/consumables.hpp"

#include <algorithm>

namespace zerav::Consumables {

const ConsumableEntry* find(std::string_view item) {
  for (const auto& e : ITEMS)
    if (e.id == item) return &e;
  return nullptr;
}

bool has(std::string_view item) {
  return find(item) != nullptr;
}

std::string icon(std::string_view item) {
  const ConsumableEntry* e = find(item);
  return std::string(e && !e->icon.empty() ? e->icon : item);
}

double seconds(std::string_view item) {
  const ConsumableEntry* e = find(item);
  // For example, pill_exp_60 lasts 3600 seconds.
  return e ? e->minutes * MINUTE : 0.0;
}

Dict shop() {
  Dict out;
  for (const auto& e : ITEMS) {
    const auto src = e.sources();
    if (std::find(src.begin(), src.end(), "shop") != src.end()) out.set(e.id, e.price);
  }
  return out;
}

Dict complete(const Dict& bag) {
  Dict out = bag;
  for (const auto& e : ITEMS) {
    const Value& v = bag.get(e.id);
    // A count that is not a number also becomes 0; bag entries outside the table stay as they
    // were.
    out.set(e.id, std::max<int64_t>(0, v.is_number() ? v.as_int(0) : 0));
  }
  return out;
}

}  // namespace zerav::Consumables

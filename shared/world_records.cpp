/*
 * Reads typed values out of loosely structured records: wrong kinds and short lists fall back to
 * an empty record, a zero or a default. No state is kept; the two accessors hand back references,
 * while the text functions build new strings.
 */
#include "shared/world_records.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/json.hpp"

namespace zerav::Records {

const List& list_of(const Dict& record, std::string_view key) {
  return record.sub_list(key);
}

const Dict& dict_of(const Dict& record, std::string_view key) {
  return record.sub(key);
}

double num_at(const Value& list, size_t i) {
  if (!list.is_list() || i >= list.list().size()) return 0.0;
  return list.list()[i].as_float(0.0);
}

std::string pair_text(const Value& list) {
  if (!list.is_list()) return "[]";
  std::string out = "[";
  for (size_t i = 0; i < list.list().size(); ++i) {
    if (i > 0) out += ", ";
    const Value& v = list.list()[i];
    if (v.is_int()) {
      out += fmt::format("{}", v.as_int());
    } else if (v.is_float() && std::isfinite(v.as_float()) &&
               v.as_float() == std::trunc(v.as_float()) && std::fabs(v.as_float()) < 1e15) {
      // Floats below 1e15 fit a long long, so the cast cannot overflow: 23.0 prints as 23, while
      // 2.5 takes the branch below and keeps its fraction.
      out += fmt::format("{}", static_cast<long long>(v.as_float()));
    } else if (v.is_float()) {
      out += fmt::format("{}", v.as_float());
    } else {
      out += v.debug_string();
    }
  }
  return out + "]";
}

std::string text_of(const Value& v) {
  if (v.is_text()) return v.text();
  if (v.is_nil()) return {};
  return json::dump(v);
}

int64_t whole(const Value& v, int64_t def) {
  return v.is_number() ? v.as_int(def) : def;
}

}  // namespace zerav::Records

/*
 * Converts between JSON text and Value trees, with an nlohmann-json document as the middle step in
 * both directions. Reading checks the nesting depth, parses without exceptions and then converts
 * recursively; writing converts recursively and then serialises. The file functions add whole-file
 * reads and atomic writes around that path. The round trip loses some types: vectors, bytes and
 * float arrays come back as plain lists, which is why the vector helpers accept lists too.
 */
#include "engine/core/json.hpp"

#include <cmath>
#include <limits>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

namespace zerav::json {

namespace {
constexpr int MAX_DEPTH = 128;

// Scans the raw text once and counts open brackets, so 128 nested levels pass and the 129th is
// refused. Mismatched brackets are left for the parser to reject.
bool too_deep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    // Brackets inside strings don't nest, and an escaped quote doesn't end the string.
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_DEPTH) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}
}  // namespace

Value from_json(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return Value{};
    case Json::value_t::boolean:
      return Value{j.get<bool>()};
    case Json::value_t::number_integer:
      return Value{j.get<int64_t>()};
    case Json::value_t::number_unsigned: {
      const auto u = j.get<uint64_t>();
      // Integers are held as int64_t, so 9223372036854775808, one past its maximum, becomes a
      // double and may lose low digits.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return Value{static_cast<double>(u)};
      return Value{static_cast<int64_t>(u)};
    }
    case Json::value_t::number_float:
      return Value{j.get<double>()};
    case Json::value_t::string:
      return Value{j.get<std::string>()};
    case Json::value_t::array: {
      List list;
      list.reserve(j.size());
      for (const auto& e : j) list.push_back(from_json(e));
      return Value{std::move(list)};
    }
    case Json::value_t::object: {
      Dict d;
      for (auto it = j.begin(); it != j.end(); ++it) d.set(it.key(), from_json(it.value()));
      return Value{std::move(d)};
    }
    case Json::value_t::binary: {
      const auto& b = j.get_binary();
      return Value{Bytes(b.begin(), b.end())};
    }
  }
  return Value{};
}

Json to_json(const Value& v) {
  switch (v.type()) {
    case Value::Type::NIL:
      return nullptr;
    case Value::Type::BOOL:
      return v.as_bool();
    case Value::Type::INT:
      return v.as_int();
    case Value::Type::FLOAT: {
      const double f = v.as_float();
      if (!std::isfinite(f)) return nullptr;  // JSON has no NaN or infinity
      return f;
    }
    case Value::Type::TEXT:
      return v.text();
    case Value::Type::VEC2:
      return Json::array({v.vec2().x, v.vec2().y});
    case Value::Type::VEC3:
      return Json::array({v.vec3().x, v.vec3().y, v.vec3().z});
    case Value::Type::DICT: {
      Json o = Json::object();
      for (const auto& e : v.dict()) o[e.key] = to_json(e.value);
      return o;
    }
    case Value::Type::LIST: {
      Json a = Json::array();
      for (const auto& e : v.list()) a.push_back(to_json(e));
      return a;
    }
    case Value::Type::BYTES: {
      Json a = Json::array();
      // Each byte becomes a number from 0 to 255.
      for (uint8_t b : v.bytes()) a.push_back(b);
      return a;
    }
    case Value::Type::FLOATS: {
      Json a = Json::array();
      // Non-finite entries turn into null rather than being dropped, so the later elements keep
      // their positions.
      for (float f : v.floats()) a.push_back(std::isfinite(f) ? Json(f) : Json(nullptr));
      return a;
    }
  }
  return nullptr;
}

std::optional<Value> parse(std::string_view text) {
  // This must come before the conversion: from_json() recurses once per level, so the cap also
  // bounds its stack use.
  if (too_deep(text)) return std::nullopt;
  // The final false turns exceptions off; malformed text yields a discarded value instead, tested
  // on the next line.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return from_json(j);
}

std::string dump(const Value& v, int indent) {
  // The replace handler swaps invalid UTF-8 for the replacement character, where the default
  // handler would throw.
  return to_json(v).dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::optional<Value> read_file(const std::filesystem::path& path) {
  auto text = files::read_text(path);
  if (!text) return std::nullopt;
  auto v = parse(*text);
  // Text nested too deeply also ends up here, since parse() reports both cases the same way.
  if (!v) log::warn("JSON mal formado en {}", path.string());
  return v;
}

bool write_file(const std::filesystem::path& path, const Value& v, int indent) {
  return files::write_atomic(path, dump(v, indent) + "\n");
}

glm::dvec2 to_vec2(const Value& v, glm::dvec2 def) {
  if (v.is_vec2()) return v.vec2();
  if (v.is_vec3()) return {v.vec3().x, v.vec3().y};
  // Extra elements are ignored, so [1, 2, 3] gives (1, 2), while [1] gives the default.
  if (!v.is_list() || v.list().size() < 2) return def;
  const auto& l = v.list();
  if (!l[0].is_number() || !l[1].is_number()) return def;
  return {l[0].as_float(), l[1].as_float()};
}

glm::dvec3 to_vec3(const Value& v, glm::dvec3 def) {
  if (v.is_vec3()) return v.vec3();
  if (!v.is_list() || v.list().size() < 3) return def;
  const auto& l = v.list();
  if (!l[0].is_number() || !l[1].is_number() || !l[2].is_number()) return def;
  return {l[0].as_float(), l[1].as_float(), l[2].as_float()};
}

}  // namespace zerav::json

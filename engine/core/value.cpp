/*
 * Implements the dynamic Value and the ordered Dict that holds such values by key. Dict's typed
 * getters look the key up with get, which yields a shared nil when it is missing, and pass the
 * result to Value's conversions; a missing key and a wrong kind thus end in the same default.
 * Functions that return references fall back on static empty objects, so there is always something
 * to refer to. The Type enumerators must stay in the order of the variant's alternatives, because
 * type() casts its index; a new kind also needs a case in type_name and debug_string.
 */
#include "engine/core/value.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace zerav {

namespace {
const Value& nil_value() {
  // Static, so that the reference Dict::get returns outlives the call.
  static const Value nil;
  return nil;
}

// Float to int cuts toward zero and saturates; NaN has no integer.
bool float_to_int(double f, int64_t& out) {
  if (std::isnan(f)) return false;
  // The bound is 2^63, one more than int64_t can hold, and casting a double beyond the range is
  // undefined behaviour. Doubles just below it still fit.
  if (f >= 9.2233720368547758e18) {
    out = std::numeric_limits<int64_t>::max();
  } else if (f <= -9.2233720368547758e18) {
    out = std::numeric_limits<int64_t>::min();
  } else {
    out = static_cast<int64_t>(f);
  }
  return true;
}
}  // namespace

// ---- Dict -------------------------------------------------------------------

Dict::Dict(std::initializer_list<DictEntry> entries) {
  // Going through set means a repeated key keeps its first position and takes the last value.
  for (const auto& e : entries) set(e.key, e.value);
}

const Value* Dict::find(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.key == key) return &e.value;
  return nullptr;
}

Value* Dict::find(std::string_view key) {
  for (auto& e : entries_)
    if (e.key == key) return &e.value;
  return nullptr;
}

bool Dict::has(std::string_view key) const {
  return find(key) != nullptr;
}

const Value& Dict::get(std::string_view key) const {
  const Value* v = find(key);
  // A missing key and a stored nil look the same here; has() or find() tells them apart.
  return v ? *v : nil_value();
}

Value& Dict::operator[](std::string_view key) {
  if (Value* v = find(key)) return *v;
  // The new entry may move the vector's storage, so references obtained earlier must not be used
  // after an insertion.
  entries_.push_back(DictEntry{std::string(key), Value{}});
  return entries_.back().value;
}

void Dict::set(std::string_view key, Value value) {
  if (Value* v = find(key)) {
    *v = std::move(value);
    return;
  }
  entries_.push_back(DictEntry{std::string(key), std::move(value)});
}

Value& Dict::append_new(std::string key, Value value) {
  // If the key were already present, both entries would be stored, and find, set and erase would
  // reach only the first.
  entries_.push_back(DictEntry{std::move(key), std::move(value)});
  return entries_.back().value;
}

Value& Dict::append_new(std::string key) {
  // The value starts as nil and is filled through the returned reference, which holds until the
  // storage changes.
  DictEntry& e = entries_.emplace_back();
  e.key = std::move(key);
  return e.value;
}

void Dict::reserve(size_t n) {
  entries_.reserve(n);
}

bool Dict::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      // Later entries move down and keep their order. The iterator is invalid after this, hence
      // the immediate return.
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

void Dict::clear() {
  entries_.clear();
}
size_t Dict::size() const {
  return entries_.size();
}
bool Dict::empty() const {
  return entries_.empty();
}

std::vector<std::string> Dict::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.key);
  return out;
}

bool Dict::get_bool(std::string_view key, bool def) const {
  return get(key).as_bool(def);
}
int64_t Dict::get_int(std::string_view key, int64_t def) const {
  return get(key).as_int(def);
}
double Dict::get_float(std::string_view key, double def) const {
  return get(key).as_float(def);
}
std::string Dict::get_text(std::string_view key, std::string_view def) const {
  return get(key).as_text(def);
}
glm::dvec2 Dict::get_vec2(std::string_view key, glm::dvec2 def) const {
  return get(key).as_vec2(def);
}
glm::dvec3 Dict::get_vec3(std::string_view key, glm::dvec3 def) const {
  return get(key).as_vec3(def);
}
Dict Dict::get_dict(std::string_view key) const {
  // Returns an independent copy, nested values included; sub() avoids that cost for reading.
  return get(key).to_dict();
}
std::vector<Value> Dict::get_list(std::string_view key) const {
  return get(key).to_list();
}
const Dict& Dict::sub(std::string_view key) const {
  // Refers either to the dict stored in this entry or to the shared empty one, so calls can be
  // chained through missing levels.
  return get(key).dict_or_empty();
}
const std::vector<Value>& Dict::sub_list(std::string_view key) const {
  return get(key).list_or_empty();
}

const Dict& Value::dict_or_empty() const {
  return is_dict() ? dict() : empty_dict();
}
const List& Value::list_or_empty() const {
  return is_list() ? list() : empty_list();
}

const Dict& empty_dict() {
  // Shared by all callers and const, so nobody can fill it. Being static, it stays valid after the
  // call.
  static const Dict empty;
  return empty;
}
const List& empty_list() {
  static const List empty;
  return empty;
}

Dict::iterator Dict::begin() {
  // Entries are writable through this iterator, keys included. Changing a key this way skips the
  // duplicate check that set makes.
  return entries_.begin();
}
Dict::iterator Dict::end() {
  return entries_.end();
}
Dict::const_iterator Dict::begin() const {
  return entries_.begin();
}
Dict::const_iterator Dict::end() const {
  return entries_.end();
}

bool Dict::operator==(const Dict& other) const {
  // Compares the entries in order, so {a: 1, b: 2} differs from {b: 2, a: 1}.
  return entries_ == other.entries_;
}

// ---- Value ------------------------------------------------------------------

bool Value::as_bool(bool def) const {
  // Floats are not read as truth values: 1.0 yields def, while any nonzero int is true.
  switch (type()) {
    case Type::BOOL:
      return std::get<bool>(v_);
    case Type::INT:
      return std::get<int64_t>(v_) != 0;
    default:
      return def;
  }
}

int64_t Value::as_int(int64_t def) const {
  switch (type()) {
    case Type::INT:
      return std::get<int64_t>(v_);
    case Type::FLOAT: {
      int64_t out = def;
      // 2.9 gives 2, -2.9 gives -2, 1e30 gives the largest int64_t, and NaN gives def.
      return float_to_int(std::get<double>(v_), out) ? out : def;
    }
    case Type::BOOL:
      return std::get<bool>(v_) ? 1 : 0;
    default:
      return def;
  }
}

double Value::as_float(double def) const {
  switch (type()) {
    case Type::FLOAT:
      return std::get<double>(v_);
    case Type::INT:
      // Integers beyond 2^53 in size may be rounded, as a double can't hold them all.
      return static_cast<double>(std::get<int64_t>(v_));
    case Type::BOOL:
      return std::get<bool>(v_) ? 1.0 : 0.0;
    default:
      return def;
  }
}

std::string Value::as_text(std::string_view def) const {
  // Numbers are not formatted into text; an int here yields def.
  if (is_text()) return text();
  return std::string(def);
}

glm::dvec2 Value::as_vec2(glm::dvec2 def) const {
  if (is_vec2()) return vec2();
  return def;
}

glm::dvec3 Value::as_vec3(glm::dvec3 def) const {
  if (is_vec3()) return vec3();
  return def;
}

bool Value::operator==(const Value& other) const {
  // Variants are equal only when they hold the same kind, so int 1 differs from float 1.0. A float
  // NaN is unequal even to itself.
  return v_ == other.v_;
}

const char* type_name(Value::Type t) {
  switch (t) {
    case Value::Type::NIL:
      return "nil";
    case Value::Type::BOOL:
      return "bool";
    case Value::Type::INT:
      return "int";
    case Value::Type::FLOAT:
      return "float";
    case Value::Type::TEXT:
      return "text";
    case Value::Type::VEC2:
      return "vec2";
    case Value::Type::VEC3:
      return "vec3";
    case Value::Type::DICT:
      return "dict";
    case Value::Type::LIST:
      return "list";
    case Value::Type::BYTES:
      return "bytes";
    case Value::Type::FLOATS:
      return "floats";
  }
  // Reached only when t holds none of the enumerators.
  return "?";
}

std::string Value::debug_string() const {
  // Containers call this function again for their contents: a dict with a = 1 and b = [true, nil]
  // prints as {"a": 1, "b": [true, nil]}.
  switch (type()) {
    case Type::NIL:
      return "nil";
    case Type::BOOL:
      return std::get<bool>(v_) ? "true" : "false";
    case Type::INT:
      return fmt::format("{}", std::get<int64_t>(v_));
    case Type::FLOAT:
      return fmt::format("{}", std::get<double>(v_));
    case Type::TEXT:
      // Quotes inside the text are not escaped, so the output is for reading and can't be parsed
      // back reliably.
      return fmt::format("\"{}\"", text());
    case Type::VEC2:
      return fmt::format("({}, {})", vec2().x, vec2().y);
    case Type::VEC3:
      return fmt::format("({}, {}, {})", vec3().x, vec3().y, vec3().z);
    case Type::DICT: {
      std::string out = "{";
      bool first = true;
      for (const auto& e : dict()) {
        // The separator goes before each element but the first, which leaves no trailing comma and
        // prints an empty dict as {}.
        if (!first) out += ", ";
        first = false;
        out += fmt::format("\"{}\": {}", e.key, e.value.debug_string());
      }
      return out + "}";
    }
    case Type::LIST: {
      std::string out = "[";
      bool first = true;
      for (const auto& v : list()) {
        if (!first) out += ", ";
        first = false;
        out += v.debug_string();
      }
      return out + "]";
    }
    case Type::BYTES:
      // Only the count is printed, which keeps log lines short for large arrays.
      return fmt::format("<{} bytes>", bytes().size());
    case Type::FLOATS:
      return fmt::format("<{} floats>", floats().size());
  }
  return "?";
}

}  // namespace zerav

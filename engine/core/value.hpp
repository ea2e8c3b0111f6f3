// One dynamic value for records read from files and the network: nil, bool, int, float, text,
// 2D/3D vectors, ordered dictionaries, lists, byte arrays and float arrays. Floats and vectors
// hold doubles, as the rules compute, so a record keeps a rule's numbers exactly; the wire and
// the packed rows narrow to 32 bits where their layout says so.
#pragma once

#include <glm/ext/vector_double2.hpp>
#include <glm/ext/vector_double3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zerav {

class Value;
struct DictEntry;

// A dictionary with text keys that keeps insertion order. Records are small, so lookups are a
// linear scan; setting an existing key keeps its position.
class Dict {
 public:
  // Special members are defined below, once DictEntry is complete.
  Dict();
  Dict(const Dict& other);
  Dict(Dict&& other) noexcept;
  Dict& operator=(const Dict& other);
  Dict& operator=(Dict&& other) noexcept;
  ~Dict();
  Dict(std::initializer_list<DictEntry> entries);

  bool has(std::string_view key) const;
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // The value at `key`, or nil when it is missing.
  const Value& get(std::string_view key) const;
  Value& operator[](std::string_view key);  // inserts nil when missing
  void set(std::string_view key, Value value);
  // Appends without looking for the key first: for decoders that have already checked that
  // it is new. Returns the stored value, so a decoder can fill it in place. reserve() prepares
  // room for n entries.
  Value& append_new(std::string key, Value value);
  Value& append_new(std::string key);
  void reserve(size_t n);
  bool erase(std::string_view key);
  void clear();
  size_t size() const;
  bool empty() const;
  std::vector<std::string> keys() const;

  // Typed accessors with defaults: a missing key or a value of another kind yields `def`.
  // Numbers convert between int and float (float to int cuts toward zero; NaN gives `def`).
  bool get_bool(std::string_view key, bool def = false) const;
  int64_t get_int(std::string_view key, int64_t def = 0) const;
  double get_float(std::string_view key, double def = 0.0) const;
  std::string get_text(std::string_view key, std::string_view def = {}) const;
  glm::dvec2 get_vec2(std::string_view key, glm::dvec2 def = {}) const;
  glm::dvec3 get_vec3(std::string_view key, glm::dvec3 def = {}) const;
  Dict get_dict(std::string_view key) const;  // empty when missing or not a dict
  std::vector<Value> get_list(std::string_view key) const;
  // The same without a copy, for code that only reads: an empty record or list when the key is
  // missing or holds another kind. The reference lives as long as this dict is unchanged.
  const Dict& sub(std::string_view key) const;
  const std::vector<Value>& sub_list(std::string_view key) const;

  using iterator = std::vector<DictEntry>::iterator;
  using const_iterator = std::vector<DictEntry>::const_iterator;
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;

  bool operator==(const Dict& other) const;

 private:
  std::vector<DictEntry> entries_;
};

using List = std::vector<Value>;
using Bytes = std::vector<uint8_t>;
using FloatArray = std::vector<float>;

class Value {
 public:
  enum class Type : uint8_t { NIL, BOOL, INT, FLOAT, TEXT, VEC2, VEC3, DICT, LIST, BYTES, FLOATS };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(unsigned i) : v_(int64_t{i}) {}
  Value(long i) : v_(int64_t{i}) {}
  Value(long long i) : v_(int64_t{i}) {}
  Value(unsigned long i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned long long i) : v_(static_cast<int64_t>(i)) {}
  Value(float f) : v_(double{f}) {}
  Value(double f) : v_(f) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(glm::vec2 v) : v_(glm::dvec2(v)) {}
  Value(glm::vec3 v) : v_(glm::dvec3(v)) {}
  Value(glm::dvec2 v) : v_(v) {}
  Value(glm::dvec3 v) : v_(v) {}
  Value(Dict d) : v_(std::move(d)) {}
  Value(List l) : v_(std::move(l)) {}
  Value(Bytes b) : v_(std::move(b)) {}
  Value(FloatArray f) : v_(std::move(f)) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_nil() const { return type() == Type::NIL; }
  bool is_bool() const { return type() == Type::BOOL; }
  bool is_int() const { return type() == Type::INT; }
  bool is_float() const { return type() == Type::FLOAT; }
  bool is_number() const { return is_int() || is_float(); }
  bool is_text() const { return type() == Type::TEXT; }
  bool is_vec2() const { return type() == Type::VEC2; }
  bool is_vec3() const { return type() == Type::VEC3; }
  bool is_dict() const { return type() == Type::DICT; }
  bool is_list() const { return type() == Type::LIST; }
  bool is_bytes() const { return type() == Type::BYTES; }
  bool is_floats() const { return type() == Type::FLOATS; }

  // Conversions with defaults, as Dict's accessors.
  bool as_bool(bool def = false) const;
  int64_t as_int(int64_t def = 0) const;
  double as_float(double def = 0.0) const;
  std::string as_text(std::string_view def = {}) const;
  glm::dvec2 as_vec2(glm::dvec2 def = {}) const;
  glm::dvec3 as_vec3(glm::dvec3 def = {}) const;

  // Direct references; call only after checking the type (else they throw bad_variant_access).
  const std::string& text() const { return std::get<std::string>(v_); }
  const Dict& dict() const { return std::get<Dict>(v_); }
  Dict& dict() { return std::get<Dict>(v_); }
  const List& list() const { return std::get<List>(v_); }
  List& list() { return std::get<List>(v_); }
  const Bytes& bytes() const { return std::get<Bytes>(v_); }
  const FloatArray& floats() const { return std::get<FloatArray>(v_); }
  glm::dvec2 vec2() const { return std::get<glm::dvec2>(v_); }
  glm::dvec3 vec3() const { return std::get<glm::dvec3>(v_); }

  // A copy of the dict or list, or an empty one when this holds another kind.
  Dict to_dict() const { return is_dict() ? dict() : Dict{}; }
  List to_list() const { return is_list() ? list() : List{}; }
  // The dict or list by reference, or an empty one when this holds another kind.
  const Dict& dict_or_empty() const;
  const List& list_or_empty() const;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  // A short readable form for logs and test failures.
  std::string debug_string() const;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, glm::dvec2, glm::dvec3, Dict,
               List, Bytes, FloatArray>
      v_;
};

struct DictEntry {
  std::string key;
  Value value;
  bool operator==(const DictEntry& o) const { return key == o.key && value == o.value; }
};

inline Dict::Dict() = default;
inline Dict::Dict(const Dict& other) = default;
inline Dict::Dict(Dict&& other) noexcept = default;
inline Dict& Dict::operator=(const Dict& other) = default;
inline Dict& Dict::operator=(Dict&& other) noexcept = default;
inline Dict::~Dict() = default;

const char* type_name(Value::Type t);

// An empty record to hand out by reference where nothing matches.
const Dict& empty_dict();
const List& empty_list();

}  // namespace zerav

// Conversion between Value and JSON text (nlohmann-json, key order kept). Vectors are written
// as arrays of numbers; reading gives lists back, and the module that owns a record turns them
// into vectors where it expects one.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::json {

using Json = nlohmann::ordered_json;

Value from_json(const Json& j);
Json to_json(const Value& v);

// Parses JSON text; nullopt (and no exception) on malformed input. Depth is capped.
std::optional<Value> parse(std::string_view text);
std::string dump(const Value& v, int indent = -1);

// Reads a JSON file; nullopt when it is missing, unreadable or malformed (one logged line for
// the malformed case).
std::optional<Value> read_file(const std::filesystem::path& path);
bool write_file(const std::filesystem::path& path, const Value& v, int indent = 2);

// A list of numbers as a 2D or 3D vector (for records read from files); `def` otherwise.
glm::dvec2 to_vec2(const Value& v, glm::dvec2 def = {});
glm::dvec3 to_vec3(const Value& v, glm::dvec3 def = {});

}  // namespace zerav::json

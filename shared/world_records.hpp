// Reading the world's data records in place: lists, nested records and numeric pairs by reference,
// with the defaults the region and spot tables need, and pairs printed for messages; and stored
// values read back as text or whole numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::Records {

// The list at `key`, or an empty list when missing or of another kind.
const List& list_of(const Dict& record, std::string_view key);
// The record at `key`, or an empty record when missing or of another kind.
const Dict& dict_of(const Dict& record, std::string_view key);
// Element i of a list as a number; 0 when missing or not a number.
double num_at(const Value& list, size_t i);
// A pair as "[a, b]": whole numbers without a fraction; "[]" for anything but a list.
std::string pair_text(const Value& list);

// Stored values read back leniently: text as itself, nil as "", anything else as its JSON.
std::string text_of(const Value& v);
// A whole number from a stored value; anything but a number is `def`.
int64_t whole(const Value& v, int64_t def = 0);

}  // namespace zerav::Records

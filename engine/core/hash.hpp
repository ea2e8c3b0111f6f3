// Hashes that every peer and every run agree on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::hash {

// 32-bit FNV-1a over the bytes (UTF-8 for texts).
uint32_t fnv1a32(std::string_view bytes);
// SHA-256 of the bytes as 64 lower-case hex digits (data-file digests).
std::string sha256_hex(std::string_view bytes);

}  // namespace zerav::hash

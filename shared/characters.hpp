// The characters played on this device, newest first, in characters.json in the user data
// folder: the HUD records the current character while it plays, the start-up screens offer
// them by server.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::Characters {

inline constexpr std::string_view PATH = "characters.json";
inline constexpr size_t MAX = 20;

// The entries, cleaned, newest first: each with `server`, `name`, `hero`, `level` (at least 1),
// `power` (at least 0), `clan`, `zone` and `last` (unix seconds), then any other keys the file
// held for it. Entries without a server or a name are dropped; a missing, unreadable or malformed
// file lists nothing.
List list();
// Stores the entry in place of the one with its server and name; keeps the 20 newest.
void upsert(const Dict& entry);
void remove(std::string_view server, std::string_view name);
List in_server(std::string_view server);
// "dd.mm.yyyy hh:mm" of a unix time read in UTC; "-" for 0 or less.
std::string format_time(int64_t unix_seconds);

}  // namespace zerav::Characters

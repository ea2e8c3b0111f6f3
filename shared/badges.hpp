// The marks of the game menu: a few counts about a player turned into the badge count of each
// menu section (the payload of the "badges" server event).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::Badges {

inline constexpr std::array<std::string_view, 7> SECTIONS = {
    "missions", "checkin", "board", "cultivo", "mail", "rooms", "chest"};

// From a badge input (`missions`, `checkin`, `board`, `meridian_cost`, `wallet`, `rooms_left`,
// `chest_open`, every key optional) to a record with the seven sections.
Dict compute(const Dict& data);
// True when the cost is not empty and the wallet holds at least every amount of it.
bool affordable(const Dict& cost, const Dict& wallet);
int64_t total(const Dict& badges);

}  // namespace zerav::Badges

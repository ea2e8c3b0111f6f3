// The players of a snapshot as the client keeps them: each packed row with the cached profile
// it was read over. Player entries (records) are made only where a widget or the own entry
// needs one.
#pragma once

#include "engine/core/value.hpp"
#include "shared/player_net.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

struct PlayerRow {
  PlayerNet::Row row;
  // Points into the profile cache, which keeps every id it was given for the whole run.
  const Dict* profile = nullptr;

  int64_t id() const { return row.id; }
  std::string text(std::string_view key, std::string_view fallback = "") const;
  int64_t number(std::string_view key, int64_t fallback = 0) const;
  bool flag(std::string_view key) const;
  // The player entry: the profile with the row's fields written over it.
  Dict record() const;
};

namespace PlayerRows {

// Every whole row of the snapshot's bytes whose id has a cached profile.
std::vector<PlayerRow> read(std::span<const uint8_t> bytes, const PlayerNet::Profiles& profiles);
// Record form (entries as tests and tools write them): each entry becomes the cached profile
// of its id and gives the row.
std::vector<PlayerRow> from_records(const List& entries, PlayerNet::Profiles& profiles);
// Entries read in place: each row's profile is its own entry, which must outlive the rows.
std::vector<PlayerRow> over(const List& entries);
List records(std::span<const PlayerRow> rows);

}  // namespace PlayerRows

}  // namespace zerav

/*
 * Pairs packed player rows with the profile dictionaries that complete them, without copying a
 * profile into the row. The three builders differ in where the profile pointer leads: into a cache
 * filled beforehand, into a cache filled on the way, or into the entries passed in. The accessors
 * read through that pointer, and a full player entry is built only when `record` is called.
 */
#include "scripts/player_rows.hpp"

namespace zerav {

namespace {

// The empty dictionary is static because a reference to it is returned; a row with a null profile
// is then read like one with no keys.
const Dict& profile_of(const PlayerRow& r) {
  static const Dict none;
  return r.profile ? *r.profile : none;
}

}  // namespace

std::string PlayerRow::text(std::string_view key, std::string_view fallback) const {
  return profile_of(*this).get_text(key, std::string(fallback));
}

int64_t PlayerRow::number(std::string_view key, int64_t fallback) const {
  return profile_of(*this).get_int(key, fallback);
}

bool PlayerRow::flag(std::string_view key) const {
  return profile_of(*this).get_bool(key);
}

Dict PlayerRow::record() const {
  return PlayerNet::entry(row, profile_of(*this));
}

namespace PlayerRows {

std::vector<PlayerRow> read(std::span<const uint8_t> bytes, const PlayerNet::Profiles& profiles) {
  std::vector<PlayerRow> out;
  for (const PlayerNet::Row& r : PlayerNet::read_rows(bytes)) {
    const auto it = profiles.find(r.id);
    if (it != profiles.end()) out.push_back({r, &it->second});
  }
  return out;
}

std::vector<PlayerRow> from_records(const List& entries, PlayerNet::Profiles& profiles) {
  std::vector<PlayerRow> out;
  for (const Value& v : entries) {
    if (!v.is_dict()) continue;
    const PlayerNet::Row r = PlayerNet::row_from(v.dict());
    // When two entries share an id, the later profile replaces the earlier one; both rows stay in
    // the list and end up pointing at the later profile.
    profiles.insert_or_assign(r.id, v.dict());
    out.push_back({r, nullptr});
  }
  // Pointers are taken once every entry is in: the cache's nodes never move.
  for (PlayerRow& p : out) p.profile = &profiles.at(p.row.id);
  return out;
}

std::vector<PlayerRow> over(const List& entries) {
  std::vector<PlayerRow> out;
  for (const Value& v : entries) {
    if (v.is_dict()) out.push_back({PlayerNet::row_from(v.dict()), &v.dict()});
  }
  return out;
}

List records(std::span<const PlayerRow> rows) {
  List out;
  out.reserve(rows.size());
  for (const PlayerRow& r : rows) out.push_back(r.record());
  return out;
}

}  // namespace PlayerRows

}  // namespace zerav

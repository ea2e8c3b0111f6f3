// The clans of a server: founding, joining and leaving, vein capture, the lords of the valley with
// their siege reward and mining tax, the clan badge and the sanitizer of a stored registry; also
// the clan record and war state that carry clans and veins to the client. Ranks, levels and
// member management are in shared/clan_ranks.
//
// Sections: constants, records, reads, transitions, capture, siege reward and tax, records for
// the client, sanitizing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::Clans {

// ---- Constants ----------------------------------------------------------------

inline constexpr int64_t CREATE_COST = 50;
inline constexpr int MAX_MEMBERS = 30;
inline constexpr int64_t SIEGE_REWARD = 200;
inline constexpr std::string_view LORDS_TITLE = "Señores del Valle";
inline constexpr double TAX_RATE = 0.1;
inline constexpr int NAME_MIN = 3;
// NAME_MAX itself is a system macro (the longest file name), hence the longer name.
inline constexpr int NAME_MAX_CHARS = 16;
inline constexpr double CAPTURE_TIME = 12.0;
inline constexpr double CAPTURE_RADIUS = 7.0;
inline constexpr int64_t OWNER_BONUS = 2;
// Unclaimed siege rewards survive a reload up to a year of weekly crowns.
inline constexpr int64_t UNCLAIMED_CAP = 52 * SIEGE_REWARD;

// ---- Records --------------------------------------------------------------------
//
// The clan registry: `clans` (id text -> registered clan, in founding order), `next_id`,
// `owners` (clan id per vein, 0 free), `lords` (clan id, 0 none), `unclaimed` (member key ->
// crystals) and `tax_turn`. A registered clan: `name`, `leader`, `members` (member key -> member
// info {name, level, power}, in joining order) and, once a rank rule wrote them, `ranks`,
// `donated`, `level`, `fund`, `open`.

struct Outcome {
  Dict registry;      // the new registry, or the unchanged input on refusal
  std::string error;  // "" on success
};

struct Claim {
  Dict registry;
  int64_t crystals = 0;
};

struct TaxShare {
  Dict registry;
  Dict shares;  // member key -> crystals received
};

struct Capture {
  int64_t owner = 0;
  int64_t holder = 0;
  double progress = 0.0;
  bool operator==(const Capture&) const = default;
};

// A member named in a request by display name.
struct Named {
  std::string key;    // the member key, "" on refusal
  std::string error;  // "" when exactly one member has the name
};

// ---- Reads ----------------------------------------------------------------------

Dict new_registry(int veins);
std::string clean_name(std::string_view raw);
int64_t clan_of(const Dict& registry, std::string_view member);
std::string name_of(const Dict& registry, int64_t clan_id);
int64_t find_by_name(const Dict& registry, std::string_view name);
// The registered clan of an id, by reference; an empty record when there is none.
const Dict& clan(const Dict& registry, int64_t clan_id);
std::string id_text(int64_t clan_id);
// Display names are not unique: the one member of the clan whose info carries exactly that
// name, or a refusal when none or several do.
Named member_named(const Dict& registry, int64_t clan_id, std::string_view name);

// ---- Transitions ----------------------------------------------------------------

Outcome create(const Dict& registry, std::string_view member, const Dict& info,
               std::string_view raw_name);
Outcome join(const Dict& registry, std::string_view member, const Dict& info,
             std::string_view clan_name, bool invited = false);
Outcome leave(const Dict& registry, std::string_view member);

// ---- Capture --------------------------------------------------------------------

// One step of a vein's capture, with the clans present at the vein.
Capture capture_step(int64_t owner, int64_t holder, double progress,
                     const std::vector<int64_t>& present, double delta);

// ---- Siege reward and tax -----------------------------------------------------

Dict crown(const Dict& registry, int64_t clan_id);
Claim claim(const Dict& registry, std::string_view member);
int64_t tax(int64_t mined, double roll);
bool taxed(const Dict& registry, std::string_view member);
TaxShare share_tax(const Dict& registry, int64_t crystals);
std::string badge(const Dict& registry, int64_t clan_id);

// ---- Records for the client ---------------------------------------------------

// The clan record (payload of s_clan) for one viewer; `online` lists connected member keys.
Dict clan_record(const Dict& registry, std::string_view viewer,
                 const std::vector<std::string>& online);
// The war state (payload of s_war). `holders` and `progress` hold one entry per vein (missing
// entries read as no attack); `siege` is the siege window; `now` the server's unix time.
Dict war_state(const Dict& registry, const std::vector<int64_t>& holders,
               const std::vector<double>& progress, int siege_veins, const Dict& siege,
               std::string_view dominion, int64_t now);

// ---- Sanitizing -----------------------------------------------------------------

Dict sanitize(const Value& raw, int veins);

}  // namespace zerav::Clans

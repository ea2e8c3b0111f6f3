// The list of game servers and their regions (data/servers.json), whether a server can be
// entered, its Spanish status text, the region of the device's locale, and the last server
// entered (server.txt in the user data folder).
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav::Servers {

constexpr std::string_view FILE_PATH = "data/servers.json";
constexpr std::string_view SAVED = "server.txt";
constexpr std::string_view LOCAL_ID = "LOCAL";

struct Status {
  std::string_view status;
  std::string_view text;
};
constexpr std::array<Status, 6> STATUS_TEXT = {{
    {"online", "En línea"},
    {"busy", "Ocupado"},
    {"full", "Lleno"},
    {"maintenance", "Mantenimiento"},
    {"soon", "Próximamente"},
    {"custom", "Manual"},
}};
constexpr std::string_view UNKNOWN_TEXT = "Desconocido";
constexpr std::array<std::string_view, 3> ENTERABLE = {"online", "busy", "custom"};

// The parsed file, read afresh on every call: `regions` and `servers`, both lists (empty when
// the file is missing or malformed).
Dict data();
List regions();
List in_region(std::string_view region);
// The first server with that id, or the empty record.
Dict find(std::string_view id);
bool can_enter(const Dict& server);
std::string status_text(const Dict& server);
// The region whose locale prefix is the longest start of `locale` (ties to the earlier); the
// first region when none matches; "" without regions.
std::string region_for_locale(std::string_view locale);
// The first "online" or "busy" server of the region, or the empty record.
Dict default_for(std::string_view region);
// The device's locale: LC_ALL, else LC_MESSAGES, else LANG ("" when none is set).
std::string device_locale();
// The server to offer first: the remembered one while listed, else the default of the locale's
// region, else the LOCAL entry, else the empty record.
Dict last();
Dict last(std::string_view locale);
// Writes server.txt; a failed write logs one line and is otherwise ignored.
void remember(std::string_view id);

}  // namespace zerav::Servers

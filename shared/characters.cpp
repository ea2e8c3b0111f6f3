/*
 * Keeps a small roster in one JSON file of the user folder and holds no copy in memory: list()
 * parses the file again on each call, and upsert() and remove() load it, rebuild the list and
 * write it back whole. Stored elements pass clean() on the way in, so the other functions can rely
 * on entries being records with a server and a name. That pair identifies an entry, and `last`
 * gives the order.
 */
#include "shared/characters.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/core/clock.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "shared/world_records.hpp"

namespace zerav::Characters {

namespace {

constexpr std::array<std::string_view, 5> TEXT_KEYS = {"server", "name", "hero", "clan", "zone"};

// Any stored value as text: texts stay, nil is empty, anything else is written as JSON.
using Records::text_of;
using Records::whole;
// One stored element as an entry, or nil when it is dropped.
Value clean(const Value& raw) {
  if (!raw.is_dict()) return {};
  const Dict& d = raw.dict();
  std::string server = text_of(d.get("server"));
  std::string name = text_of(d.get("name"));
  if (server.empty() || name.empty()) return {};
  Dict e;
  e.set("server", std::move(server));
  e.set("name", std::move(name));
  e.set("hero", text_of(d.get("hero")));
  // Numbers are raised to their floor instead of dropping the entry: a stored level of -3 becomes
  // 1 and a power of -3 becomes 0.
  e.set("level", std::max<int64_t>(1, whole(d.get("level"), 1)));
  e.set("power", std::max<int64_t>(0, whole(d.get("power"), 0)));
  e.set("clan", text_of(d.get("clan")));
  e.set("zone", text_of(d.get("zone")));
  e.set("last", whole(d.get("last"), 0));
  // What a later version stores beside them survives a rewrite.
  for (const auto& [key, value] : d) {
    // Keys set above win, so the raw form of a cleaned field cannot come back here.
    if (!e.has(key)) e.set(key, value);
  }
  return e;
}

int64_t last_of(const Value& e) {
  return e.is_dict() ? whole(e.dict().get("last"), 0) : 0;
}

bool same(const Value& e, std::string_view server, std::string_view name) {
  return e.is_dict() && e.dict().get_text("server") == server && e.dict().get_text("name") == name;
}

void sort_newest_first(List& entries) {
  // Stable, so entries with the same `last` keep the order they had in the list.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Value& a, const Value& b) { return last_of(a) > last_of(b); });
}

void store(const List& entries) {
  const auto path = files::user_file(PATH);
  if (path) files::write_atomic(*path, json::dump(Value(entries)));
}

}  // namespace

List list() {
  const std::optional<std::string> text = files::read_user_text(PATH);
  if (!text) return {};
  const std::optional<Value> parsed = json::parse(*text);
  if (!parsed || !parsed->is_list()) return {};
  List out;
  for (const Value& raw : parsed->list()) {
    Value e = clean(raw);
    if (!e.is_nil()) out.push_back(std::move(e));
  }
  sort_newest_first(out);
  return out;
}

void upsert(const Dict& entry) {
  // The old entry is left out and the new one appended as given; cleaning happens when list() next
  // reads it. Sorting must come before the cut, because resize() drops the tail, which then holds
  // the oldest. With 20 others stored, an entry older than all of them is itself cut.
  const std::string server = entry.get_text("server");
  const std::string name = entry.get_text("name");
  List entries;
  for (Value& e : list()) {
    if (!same(e, server, name)) entries.push_back(std::move(e));
  }
  entries.emplace_back(entry);
  sort_newest_first(entries);
  if (entries.size() > MAX) entries.resize(MAX);
  store(entries);
}

void remove(std::string_view server, std::string_view name) {
  List entries;
  for (Value& e : list()) {
    if (!same(e, server, name)) entries.push_back(std::move(e));
  }
  store(entries);
}

List in_server(std::string_view server) {
  List out;
  for (Value& e : list()) {
    if (e.dict().get_text("server") == server) out.push_back(std::move(e));
  }
  return out;
}

std::string format_time(int64_t unix_seconds) {
  // Catches the 0 that clean() gives an entry without a usable `last`.
  if (unix_seconds <= 0) return "-";
  const clock::CalendarFields f = clock::utc_fields(unix_seconds);
  return fmt::format("{:02d}.{:02d}.{} {:02d}:{:02d}", f.day, f.month, f.year, f.hour, f.minute);
}

}  // namespace zerav::Characters

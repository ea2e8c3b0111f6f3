/*
 * Holds the state that all tables share: a generation counter that marks cached data as old, and
 * the last problem logged for each path. A table's get() calls read_json and then report, while
 * reload_all only bumps the counter, so the rereading happens in each table's next get().
 * JsonTable adds untyped access and a registry of tables by path.
 */
#include "engine/core/data_table.hpp"

#include <atomic>
#include <map>

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

namespace zerav {

namespace data_tables {

namespace {

// Tables start at generation 0, so this initial 1 already differs from what a new table holds.
std::atomic<uint64_t> g_generation{1};
std::mutex g_report_mutex;
std::map<std::string, std::string, std::less<>> g_reported;

}  // namespace

std::optional<Value> read_json(std::string_view relative, std::string& problem) {
  const auto path = files::resource_path(relative);
  if (!path) {
    problem = "la ruta sale de la carpeta del juego";
    return std::nullopt;
  }
  const std::optional<std::string> text = files::read_text(*path);
  if (!text) {
    problem = "falta o no se puede leer";
    return std::nullopt;
  }
  std::optional<Value> raw = json::parse(*text);
  if (!raw) problem = "JSON mal formado";
  return raw;
}

void report(std::string_view path, const std::string& problem) {
  // DataTable::get() arrives here with its own mutex held, so code under this lock must not call
  // back into a table.
  std::lock_guard<std::mutex> lock(g_report_mutex);
  auto it = g_reported.find(path);
  if (problem.empty()) {
    if (it != g_reported.end()) g_reported.erase(it);
    return;
  }
  if (it != g_reported.end() && it->second == problem) return;
  g_reported[std::string(path)] = problem;
  log::error("Tabla {}: {}", path, problem);
}

void reload_all() {
  // Relaxed order is enough because the counter only signals staleness; the cached data is guarded
  // by each table's mutex. Snapshots already handed out stay alive through their shared_ptr.
  g_generation.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(g_report_mutex);
  g_reported.clear();
}

std::vector<std::string> nonempty_object(const Value& raw) {
  if (!raw.is_dict()) return {"no es un objeto JSON"};
  if (raw.dict().empty()) return {"está vacía"};
  return {};
}

uint64_t generation() {
  return g_generation.load(std::memory_order_relaxed);
}

}  // namespace data_tables

JsonTable::JsonTable(std::string relative_path, Validate validate)
    : DataTable<Value>(
          std::move(relative_path),
          [validate = std::move(validate)](const Value& raw, std::vector<std::string>& problems) {
            // Without a validator the problem list stays empty and any well-formed JSON is
            // accepted.
            if (validate) problems = validate(raw);
            return raw;
          }) {}

// Only the first call for a path uses `validate`; later calls get the existing table whatever they
// pass. Tables are never removed from the map, which keeps the returned references valid.
const JsonTable& JsonTable::at(std::string_view relative_path, const Validate& validate) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<JsonTable>, std::less<>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(relative_path);
  if (it == tables.end()) {
    it = tables
             .emplace(std::string(relative_path),
                      std::make_unique<JsonTable>(std::string(relative_path), validate))
             .first;
  }
  return *it->second;
}

JsonTable::Snapshot JsonTable::snapshot() const {
  Snapshot s;
  // `record` points into the value that `hold` owns, or to the shared empty record. Copying a
  // Snapshot copies both, so the pointer stays good.
  s.record = &dict(s.hold);
  return s;
}

const Dict& JsonTable::dict(std::shared_ptr<const Value>& hold) const {
  hold = get();
  return hold ? hold->dict_or_empty() : empty_dict();
}

}  // namespace zerav

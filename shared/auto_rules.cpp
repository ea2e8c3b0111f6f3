/*
 * Keeps the AUTO pilot's potion thresholds and skill switches in bounds, in memory and on disk.
 * Readers take a copy from current, which loads the file on first use; with and with_skill derive
 * an edited copy, which takes effect once passed to set_current. One mutex guards the cached
 * settings.
 */
#include "shared/auto_rules.hpp"

#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/core/log.hpp"

namespace zerav::AutoRules {

namespace {

// The settings in force; the HUD and AUTO may read them from different threads.
struct Cache {
  std::mutex mutex;
  std::optional<Dict> rules;
};

Cache& cache() {
  static Cache c;
  return c;
}

const settings::Int* threshold(std::string_view key) {
  if (key == HP_AT.key) return &HP_AT;
  if (key == CHI_AT.key) return &CHI_AT;
  return nullptr;
}

Dict record(int64_t hp_at, int64_t chi_at, Dict skills) {
  Dict out;
  out.set(HP_AT.key, hp_at);
  out.set(CHI_AT.key, chi_at);
  out.set(SKILL_SWITCHES.key, std::move(skills));
  return out;
}

}  // namespace

Dict sanitize(const Value& raw) {
  const Dict& d = raw.dict_or_empty();
  return record(HP_AT.clamp(d.get(HP_AT.key)), CHI_AT.clamp(d.get(CHI_AT.key)),
                SKILL_SWITCHES.clamp(d.get(SKILL_SWITCHES.key)));
}

Dict defaults() {
  return sanitize(Dict{});
}

bool wants_potion(std::string_view potion, double value, double maximum, const Dict& rules) {
  const auto limit = std::find_if(LIMIT.begin(), LIMIT.end(),
                                  [potion](const Limit& l) { return l.potion == potion; });
  if (limit == LIMIT.end()) return false;
  // Each key in LIMIT must be one that threshold knows, as the result is dereferenced at once. The
  // value is clamped again because callers may pass unsanitized rules.
  const auto at = static_cast<double>(threshold(limit->key)->clamp(rules.get(limit->key)));
  // A threshold of 0 turns the potion off. At 40 with a maximum of 500 it is wanted below 200, not
  // at 200.
  return at > 0.0 && maximum > 0.0 && value < maximum * at / 100.0;
}

bool allows(const Dict& rules, std::string_view kind) {
  // Kinds without a switch, and switches without a value, count as allowed.
  if (std::find(SKILLS.begin(), SKILLS.end(), kind) == SKILLS.end()) return true;
  const Value& skills = rules.get(SKILL_SWITCHES.key);
  if (!skills.is_dict()) return true;
  return skills.dict().get(kind).as_bool(true);
}

Dict with(const Dict& rules, std::string_view key, int64_t value) {
  Dict copy = rules;
  copy.set(key, value);
  return sanitize(copy);
}

Dict with_skill(const Dict& rules, std::string_view kind, bool on) {
  Dict copy = rules;
  Dict skills = copy.get_dict(SKILL_SWITCHES.key);
  skills.set(kind, on);
  copy.set(SKILL_SWITCHES.key, std::move(skills));
  return sanitize(copy);
}

Dict current() {
  std::lock_guard<std::mutex> lock(cache().mutex);
  // Loading under the lock lets one thread fill the cache while others wait.
  if (!cache().rules) cache().rules = load_rules();
  return *cache().rules;
}

void set_current(const Dict& rules) {
  const Dict clean = sanitize(rules);
  {
    // The lock ends before the file is written, so readers never wait on this disk write; if it
    // fails, the new rules still hold in memory.
    std::lock_guard<std::mutex> lock(cache().mutex);
    cache().rules = clean;
  }
  save_rules(clean);
}

void forget_current() {
  std::lock_guard<std::mutex> lock(cache().mutex);
  cache().rules.reset();
}

std::filesystem::path settings_path() {
  return settings::user_path(SETTINGS);
}

Dict load_rules(const std::filesystem::path& path) {
  const ConfigFile cfg = settings::load(path);
  return record(HP_AT.read(cfg), CHI_AT.read(cfg), SKILL_SWITCHES.read(cfg));
}

void save_rules(const Dict& rules, const std::filesystem::path& path) {
  const Dict clean = sanitize(rules);
  ConfigFile cfg;
  HP_AT.write(cfg, clean.get_int(HP_AT.key));
  CHI_AT.write(cfg, clean.get_int(CHI_AT.key));
  SKILL_SWITCHES.write(cfg, clean.get(SKILL_SWITCHES.key));
  if (!settings::save(cfg, path)) {
    log::warn("No se pudieron guardar las reglas del automático en {}", path.string());
  }
}

}  // namespace zerav::AutoRules

/*
 * Keeps each path in one of two maps: `loading_` holds the futures of reads under way, `loaded_`
 * the outcomes, refusals included. Worker threads only run read_effect on their own copy of the
 * path; take() moves a result across and logs on the calling thread, so the maps need no lock.
 */
#include "engine/render/effect_library.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

#include <chrono>

namespace zerav::render {

EffectLibrary::~EffectLibrary() {
  for (auto& [path, f] : loading_) f.wait();
}

bool EffectLibrary::settled(std::string_view relative) const {
  const auto it = loaded_.find(relative);
  if (it == loaded_.end()) return false;
  // With retry_ms at 3000, a file found missing at 10000 is settled until 12999 and read again
  // from 13000.
  return !it->second.missing || clock::ticks_ms() - it->second.at_ms < retry_ms;
}

void EffectLibrary::request(std::string_view relative) {
  if (loading_.count(relative) || settled(relative)) return;
  std::string path(relative);
  // launch::async matters: a deferred task would never report ready to collect().
  auto f = std::async(std::launch::async, [path] { return read_effect(path); });
  loading_.emplace(std::move(path), std::move(f));
}

void EffectLibrary::take(const std::string& path, EffectParse parsed) {
  if (!parsed.effect) log::warn("{}", parsed.error);
  Result r;
  r.missing = !parsed.effect && parsed.error.rfind("Efecto no encontrado", 0) == 0;
  r.at_ms = clock::ticks_ms();
  if (parsed.effect) r.effect = std::make_shared<const EffectFile>(std::move(*parsed.effect));
  loaded_[path] = std::move(r);
}

size_t EffectLibrary::collect() {
  size_t n = 0;
  for (auto it = loading_.begin(); it != loading_.end();) {
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    take(it->first, it->second.get());
    it = loading_.erase(it);
    ++n;
  }
  return n;
}

void EffectLibrary::wait() {
  for (auto& [path, f] : loading_) f.wait();
  collect();
}

std::shared_ptr<const EffectFile> EffectLibrary::load_now(std::string_view relative) {
  if (const auto it = loading_.find(relative); it != loading_.end()) {
    // get() blocks until the worker ends and empties the future, so the entry must be erased.
    take(it->first, it->second.get());
    loading_.erase(it);
  } else if (!settled(relative)) {
    take(std::string(relative), read_effect(relative));
  }
  return get(relative);
}

std::shared_ptr<const EffectFile> EffectLibrary::get(std::string_view relative) const {
  const auto it = loaded_.find(relative);
  return it == loaded_.end() ? nullptr : it->second.effect;
}

}  // namespace zerav::render

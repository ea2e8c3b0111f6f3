#include "engine/render/effect_library.hpp"

#include "engine/core/log.hpp"

#include <chrono>

namespace zerav::render {

EffectLibrary::~EffectLibrary() {
  for (auto& [path, f] : loading_) f.wait();
}

void EffectLibrary::request(std::string_view relative) {
  if (loaded_.count(relative) || loading_.count(relative)) return;
  std::string path(relative);
  auto f = std::async(std::launch::async, [path] { return read_effect(path); });
  loading_.emplace(std::move(path), std::move(f));
}

size_t EffectLibrary::collect() {
  size_t n = 0;
  for (auto it = loading_.begin(); it != loading_.end();) {
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    EffectParse r = it->second.get();
    if (!r.effect) log::warn("{}", r.error);
    loaded_[it->first] =
        r.effect ? std::make_shared<const EffectFile>(std::move(*r.effect)) : nullptr;
    it = loading_.erase(it);
    ++n;
  }
  return n;
}

void EffectLibrary::wait() {
  for (auto& [path, f] : loading_) f.wait();
  collect();
}

std::shared_ptr<const EffectFile> EffectLibrary::get(std::string_view relative) const {
  const auto it = loaded_.find(relative);
  return it == loaded_.end() ? nullptr : it->second;
}

}  // namespace zerav::render

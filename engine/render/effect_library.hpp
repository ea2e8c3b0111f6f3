// The effect library: effect files requested at start load on worker threads; the main loop
// collects the results (and logs the refusals) so nothing else is touched off the main thread.
#pragma once

#include "engine/render/effect_file.hpp"

#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zerav::render {

class EffectLibrary {
 public:
  EffectLibrary() = default;
  EffectLibrary(const EffectLibrary&) = delete;
  EffectLibrary& operator=(const EffectLibrary&) = delete;
  ~EffectLibrary();

  // Starts loading `relative` unless it is loaded or on its way already.
  void request(std::string_view relative);
  // Takes the finished loads in (main loop); returns how many came in.
  size_t collect();
  // Blocks until every requested load has finished, then collects them.
  void wait();
  size_t pending() const { return loading_.size(); }

  // A loaded effect, or null while loading or when it was refused.
  std::shared_ptr<const EffectFile> get(std::string_view relative) const;

 private:
  std::map<std::string, std::future<EffectParse>, std::less<>> loading_;
  std::map<std::string, std::shared_ptr<const EffectFile>, std::less<>> loaded_;  // null: refused
};

}  // namespace zerav::render

// The effect library: effect files requested at start load on worker threads; the main loop
// collects the results (and logs the refusals) so nothing else is touched off the main thread.
// A file that was missing is looked for again when asked for after a while (it may be being
// installed); a malformed one is not read again.
#pragma once

#include "engine/render/effect_file.hpp"

#include <cstdint>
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

  // How long a missing file is left alone before a request looks for it again.
  static constexpr int64_t RETRY_MS = 3000;
  int64_t retry_ms = RETRY_MS;

  // Starts loading `relative` unless it is loaded or on its way already, or was missing less
  // than retry_ms ago.
  void request(std::string_view relative);
  // The effect now, on the calling thread: a load on its way is waited for, a file never asked
  // for (or missing for a while) is read at once. Logs a refusal once per reading.
  std::shared_ptr<const EffectFile> load_now(std::string_view relative);
  // Takes the finished loads in (main loop); returns how many came in.
  size_t collect();
  // Blocks until every requested load has finished, then collects them.
  void wait();
  size_t pending() const { return loading_.size(); }

  // A loaded effect, or null while loading or when it was refused.
  std::shared_ptr<const EffectFile> get(std::string_view relative) const;

 private:
  std::map<std::string, std::future<EffectParse>, std::less<>> loading_;
  struct Result {
    std::shared_ptr<const EffectFile> effect;  // null: refused
    bool missing = false;
    int64_t at_ms = 0;
  };
  void take(const std::string& path, EffectParse parsed);
  bool settled(std::string_view relative) const;

  std::map<std::string, Result, std::less<>> loaded_;
};

}  // namespace zerav::render

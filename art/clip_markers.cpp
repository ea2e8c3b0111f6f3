/*
 * Turns a hero's optional marker JSON into nested maps and answers lookups from a cache that lasts
 * as long as the process. A call to time goes through of, which on the first request for a hero
 * reads the file and hands its text to parse. A failure on the way ends in an empty map or in -1,
 * so callers need no separate error path.
 */
#include "art/clip_markers.hpp"

#include <string>

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/value.hpp"

namespace zerav::ClipMarkers {

Markers parse(std::string_view text) {
  Markers out;
  const std::optional<Value> root = json::parse(text);
  if (!root || !root->is_dict()) return out;
  const Value* clips = root->dict().find("clips");
  if (!clips || !clips->is_dict()) return out;
  for (const auto& entry : clips->dict()) {
    if (!entry.value.is_dict()) continue;
    const Dict& clip = entry.value.dict();
    const Value* action = clip.find("accion");
    const Value* at = clip.find("en_juego");
    if (!action || !action->is_text() || !at || !at->is_dict()) continue;
    auto& markers = out[action->as_text()];
    // A later entry for the same action replaces an earlier one.
    markers.clear();
    for (const auto& m : at->dict()) {
      if (m.value.is_number()) markers[m.key] = m.value.as_float();
    }
  }
  return out;
}

const Markers& of(std::string_view hero) {
  static std::map<std::string, Markers, std::less<>> cache;
  if (auto it = cache.find(hero); it != cache.end()) return it->second;
  Markers markers;
  const std::string rel = "assets/characters/" + std::string(hero) + "/rigged.markers.json";
  if (const auto path = files::resource_path(rel)) {
    if (const auto text = files::read_text(*path)) markers = parse(*text);
  }
  // An empty result is cached too, so a missing file is looked up once per hero. Map nodes never
  // move, so the returned reference stays valid as other heroes are added.
  return cache.emplace(std::string(hero), std::move(markers)).first->second;
}

double time(std::string_view hero, std::string_view action, std::string_view marker) {
  const Markers& all = of(hero);
  const auto a = all.find(action);
  if (a == all.end()) return -1.0;
  const auto m = a->second.find(marker);
  return m == a->second.end() ? -1.0 : m->second;
}

}  // namespace zerav::ClipMarkers

/*
 * Maps a profile id to rows of parallel tables and pushes the chosen settings into a view and its
 * scene tree. Ids from callers pass through sanitize before they index a table, so unknown text
 * acts as the platform default. One process-wide state holds two separate things: the saved
 * choice, handled by saved and save, and the profile in force, set by apply and read by the effect
 * budgets. Saving a choice therefore does not apply it.
 */
#include "shared/graphics.hpp"

#include <algorithm>
#include <optional>

#include "engine/core/scene_tree.hpp"

namespace zerav::Graphics {

namespace {

#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr bool MOBILE = true;
#else
constexpr bool MOBILE = false;
#endif

struct Memory {
  // Empty until the file has been read or a choice stored.
  std::optional<std::string> saved;
  std::string current{HIGH};
};

Memory& memory() {
  static Memory m;
  return m;
}

// Sanitizing first means the search finds a match, so the result can index NAMES, PROFILES and
// WORLD directly.
size_t index_of(std::string_view profile) {
  const auto it = std::find(ORDER.begin(), ORDER.end(), sanitize(profile));
  return static_cast<size_t>(it - ORDER.begin());
}

}  // namespace

std::string_view default_profile() {
  return MOBILE ? BALANCED : HIGH;
}

std::string sanitize(std::string_view profile) {
  return std::string(SAVED_PROFILE.allows(profile) ? profile : default_profile());
}

std::string_view display_name(std::string_view profile) {
  return NAMES[index_of(profile)];
}

std::string next(std::string_view profile) {
  return std::string(ORDER[(index_of(profile) + 1) % ORDER.size()]);
}

std::string saved() {
  Memory& m = memory();
  if (!m.saved) {
    m.saved = SAVED_PROFILE.read(settings::load(settings::user_path(SAVED)), default_profile());
  }
  return *m.saved;
}

void save(std::string_view profile) {
  memory().saved = sanitize(profile);
  // The file holds the choice alone: a save writes it afresh.
  ConfigFile cfg;
  SAVED_PROFILE.write(cfg, *memory().saved, default_profile());
  (void)settings::save(cfg, settings::user_path(SAVED));
}

const Profile& profile_of(std::string_view profile) {
  return PROFILES[index_of(profile)];
}

const WorldQuality& world_quality(std::string_view profile) {
  return WORLD[index_of(profile)];
}

bool valley_high(std::string_view profile) {
  return profile_of(profile).world_high;
}

double render_scale(std::string_view profile, int height) {
  const Profile& p = profile_of(profile);
  double scale = p.scale;
  // "equilibrado" at height 1440 gives 1080 / 1440 = 0.75; "rendimiento" at 2160 gives 0.333,
  // which the clamp lifts to 0.5.
  if (p.max_height > 0 && height > p.max_height) {
    scale = std::min(scale, static_cast<double>(p.max_height) / height);
  }
  return std::clamp(scale, MIN_SCALE, MAX_SCALE);
}

int view_height(const View& view) {
  return view.kind == ViewKind::EMBEDDED ? view.visible_height : view.size_height;
}

void apply(View& view, std::string_view profile) {
  const std::string id = sanitize(profile);
  // Set before the broadcast, so a listener that asks current or fx_quality already gets the new
  // profile.
  memory().current = id;
  const Profile& p = profile_of(id);
  ViewQuality q;
  q.msaa = p.msaa;
  q.anisotropy = p.anisotropy;
  // "alto" without the high-end renderer matches neither branch: it keeps its 4 MSAA samples and
  // gets no screen pass.
  if (p.smaa && view.high_end_renderer) {
    q.screen_aa = ScreenAA::SMAA;
  } else if (p.msaa == 0) {
    q.screen_aa = ScreenAA::FXAA;
  }
  q.render_scale = render_scale(id, view_height(view));
  q.scaler = q.render_scale >= FULL_SCALE ? Scaler::BILINEAR : Scaler::FSR;
  q.fsr_sharpness = FSR_SHARPNESS;
  q.lod_threshold = p.lod;
  view.quality = q;
  SceneTree* tree = view.node ? view.node->tree() : nullptr;
  if (!tree) return;
  tree->call_group(PROFILE_GROUP, [&id](Node& n) {
    if (auto* listener = dynamic_cast<ProfileListener*>(&n)) listener->set_profile(id);
  });
}

std::string current() {
  return memory().current;
}

int fx_quality() {
  const std::string& c = memory().current;
  if (c == BALANCED) return 1;
  if (c == PERFORMANCE) return 2;
  return 0;
}

bool fx_lights() {
  return memory().current == HIGH;
}

void reset() {
  memory() = Memory{};
}

}  // namespace zerav::Graphics

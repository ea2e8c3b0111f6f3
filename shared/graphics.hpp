// The three graphics profiles ("alto", "equilibrado", "rendimiento"): the view settings each
// applies (anti-aliasing, texture filtering, render scale with upscaling, mesh detail), the
// world detail the valley draws, the player's choice in graficos.cfg, and the broadcast that
// tells every presentation node of the group "perfil_grafico" which profile is in force.
//
// Sections: tables, profile ids and the saved choice, view settings and apply, effect budgets.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/settings.hpp"

namespace zerav::Graphics {

// ---- Tables ---------------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 3> ORDER = {"alto", "equilibrado", "rendimiento"};
inline constexpr std::array<std::string_view, 3> NAMES = {"Alto", "Equilibrado", "Rendimiento"};
inline constexpr std::string_view HIGH = ORDER[0];
inline constexpr std::string_view BALANCED = ORDER[1];
inline constexpr std::string_view PERFORMANCE = ORDER[2];

// View settings of one profile, in ORDER.
struct Profile {
  int msaa = 0;        // samples, 0 off
  bool smaa = false;   // only with the high-end renderer
  int anisotropy = 1;  // texture filtering, 1 off
  int max_height = 0;  // highest 3D render height in pixels, 0 no cap
  double scale = 1.0;  // base 3D render scale
  bool world_high = false;
  double lod = 1.0;  // mesh detail threshold: higher drops detail sooner
};
inline constexpr std::array<Profile, 3> PROFILES = {{
    {4, true, 16, 0, 1.0, true, 1.0},
    {2, false, 4, 1080, 1.0, false, 2.5},
    {0, false, 2, 720, 0.8, false, 4.0},
}};
inline constexpr double FSR_SHARPNESS = 0.2;
// Render scales from this up are drawn 1:1 and scaled bilinearly; below, FSR 1.0 upscales.
inline constexpr double FULL_SCALE = 0.999;
inline constexpr double MIN_SCALE = 0.5;
inline constexpr double MAX_SCALE = 1.0;

// World detail of one profile, read by the valley when the world is not at high detail.
struct WorldQuality {
  double grass = 1.0;            // share of grass instances drawn
  double prop_range = 0.0;       // props hidden beyond this many metres, 0 never
  double bush_range = 0.0;       // bushes hidden beyond this many metres
  double shadow_distance = 0.0;  // reach of the sun's shadows in metres
  int shadow_splits = 1;         // cascades of the sun
  bool shadows = true;
  bool lamps = true;
};
inline constexpr std::array<WorldQuality, 3> WORLD = {{
    {1.0, 0.0, 55.0, 70.0, 4, true, true},
    {0.33, 45.0, 30.0, 30.0, 2, true, true},
    {0.15, 32.0, 22.0, 20.0, 1, false, false},
}};

inline constexpr std::string_view PROFILE_GROUP = "perfil_grafico";

// ---- Profile ids and the saved choice -------------------------------------------------------

inline constexpr std::string_view SAVED = "graficos.cfg";
inline constexpr settings::Choice SAVED_PROFILE{"imagen", "perfil", ORDER};

// "equilibrado" on mobile platforms, else "alto".
std::string_view default_profile();
// The profile when it is one of the three, else default_profile().
std::string sanitize(std::string_view profile);
std::string_view display_name(std::string_view profile);
// The profile after sanitize(profile) in ORDER, wrapping to "alto".
std::string next(std::string_view profile);
// The saved profile: graficos.cfg is read once per process, then served from memory.
std::string saved();
// Stores sanitize(profile) in memory and in graficos.cfg (other keys of the file stay); a failed
// write is ignored and the profile holds in memory.
void save(std::string_view profile);

const Profile& profile_of(std::string_view profile);
const WorldQuality& world_quality(std::string_view profile);
bool valley_high(std::string_view profile);
// The profile's scale, lowered to fit its height cap, within MIN_SCALE..MAX_SCALE.
double render_scale(std::string_view profile, int height);

// ---- View settings and apply ----------------------------------------------------------------

enum class ScreenAA { NONE, FXAA, SMAA };
enum class Scaler { BILINEAR, FSR };

// What apply sets on a view; the client hands it to the renderer.
struct ViewQuality {
  int msaa = 0;
  int anisotropy = 1;
  ScreenAA screen_aa = ScreenAA::NONE;
  double render_scale = 1.0;
  Scaler scaler = Scaler::BILINEAR;
  double fsr_sharpness = FSR_SHARPNESS;
  double lod_threshold = 1.0;
  bool operator==(const ViewQuality&) const = default;
};

enum class ViewKind { EMBEDDED, WINDOW, OFFSCREEN };

struct View {
  ViewKind kind = ViewKind::WINDOW;
  int visible_height = 0;  // an embedded view's visible rectangle
  int size_height = 0;     // a window's or an off-screen view's own size
  bool high_end_renderer = false;
  // The node that shows the view: inside a running tree, apply tells the profile group.
  Node* node = nullptr;
  ViewQuality quality;
};

// The height apply scales for: the visible rectangle of an embedded view, else its own size.
int view_height(const View& view);

// A presentation node that follows the profile joins PROFILE_GROUP and implements this. It must
// take the new profile at once, ignore one already in force and never fail.
class ProfileListener {
 public:
  virtual ~ProfileListener() = default;
  virtual void set_profile(std::string_view profile) = 0;
};

// Makes sanitize(profile) current, sets the view's quality and, when the view's node is inside
// a tree, calls set_profile on every listener of PROFILE_GROUP once.
void apply(View& view, std::string_view profile);

// ---- Effect budgets -------------------------------------------------------------------------

// The profile last applied, "alto" before any.
std::string current();
// 0 for "alto", 1 for "equilibrado", 2 for "rendimiento", from current().
int fx_quality();
// Effects may add lights only at "alto".
bool fx_lights();
// Back to the state at start: no profile applied, nothing in memory (tests).
void reset();

}  // namespace zerav::Graphics

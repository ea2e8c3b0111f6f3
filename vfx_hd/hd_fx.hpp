// The layered high-detail effects: plays a recipe (an ordered list of timed layers) against an
// effect context and palette under a world node. Every layer becomes one node that runs its
// own timeline and frees itself; layers due later wait as delays bound to the world node, so
// freeing the world node ends the whole effect. Functions only: the module keeps the profile
// override, the mesh cache, the live decals and the seven shaders, all released by shutdown().
//
// Sections: profiles and budget, timeline and spawn, anchors/sizes/colours, materials and
// meshes, the builders of the sixteen kinds, the rage aura, module state.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"
#include "vfx_hd/hd_types.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav::HdFx {

// ---- Constants ------------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 2> IMPACT_FX{"flash", "shock"};
inline constexpr std::array<std::string_view, 5> FLOOR_FX{"shock", "decal", "sigil", "telegraph",
                                                          "distort"};
inline constexpr double OWN_HOLD = 0.06;
inline constexpr double OWN_FADE = 0.28;
inline constexpr size_t MAX_DECALS = 10;
inline constexpr int SLASH_SEGMENTS = 20;
inline constexpr int BEAM_SEGMENTS = 24;
inline constexpr int HELIX_SEGMENTS = 48;
inline constexpr float CULL_MARGIN = 4.0f;

struct ProfileRow {
  std::string_view profile;
  QualitySpec budget;
};
inline constexpr std::array<ProfileRow, 3> QUALITY{{
    {"alto", {3, 10, 1.0, true, true}},
    {"equilibrado", {2, 8, 0.5, false, false}},
    {"rendimiento", {1, 4, 0.25, false, false}},
}};

// The seven shaders, by the names the kinds use.
enum class ShaderId : uint8_t { SLASH, GROUND, SPRITE_ADD, SPRITE_MIX, BEAM, AURA, DISTORT };
inline constexpr std::array<std::string_view, 7> SHADER_FILES{
    "hd_slash", "hd_ground", "hd_sprite_add", "hd_sprite_mix", "hd_beam", "hd_aura", "hd_distort"};
inline constexpr std::string_view SHADER_FOLDER = "vfx_hd/shaders";

// Sprite shapes and the index passed to the sprite shaders.
struct SpriteShape {
  std::string_view name;
  int index;
  bool mix;  // blended by coverage on hd_sprite_mix, else additive
};
inline constexpr std::array<SpriteShape, 8> SHAPES{{{"glow", 0, false},
                                                    {"spark", 1, false},
                                                    {"smoke", 2, true},
                                                    {"petal", 3, true},
                                                    {"talisman", 4, true},
                                                    {"shard", 5, false},
                                                    {"star", 6, false},
                                                    {"ember", 7, false}}};
// The shape of a name; "glow" for a name outside the table.
const SpriteShape& shape_of(std::string_view name);

// ---- Profiles and the layer budget ----------------------------------------------------------

// The override when set, else the game's current graphics profile.
std::string profile();
void set_profile(std::string_view profile);
// The budget of the sanitized id, or of profile() when the id is empty.
QualitySpec quality(std::string_view profile = {});
// The layers the budget draws, in recipe order.
Recipe pick(const Recipe& layers, const QualitySpec& q);
// base x the budget's factor, halves away from zero, at least 2.
int particle_count(double base, const QualitySpec& q);

// ---- Timeline and spawn ---------------------------------------------------------------------

// Plays a recipe under `world`: layers due at once are spawned now and returned (a null entry
// for a layer that built nothing); later ones wait as delays bound to `world`.
std::vector<Node3D*> run(Node3D& world, const Recipe& layers, const EffectContext& context,
                         double impact_delay = 0.0, std::optional<QualitySpec> q = std::nullopt);
EffectLayer own_layer(const EffectLayer& layer, const EffectContext& context);
Node3D* spawn(Node3D& world, const EffectLayer& layer, const EffectContext& context,
              const QualitySpec& q);
void clear_over(Node& node, const glm::vec3& point);
Node3D* _spawn(Node3D& world, const EffectLayer& layer, const EffectContext& context,
               const QualitySpec& q);

// ---- Anchors, sizes and colours -------------------------------------------------------------

glm::vec3 anchor(const EffectContext& context, const EffectLayer& layer);
glm::vec3 forward(const EffectContext& context);
float size_of(const EffectContext& context, const EffectLayer& layer, std::string_view key,
              float fallback);
glm::vec3 color(const EffectContext& context, const EffectLayer& layer, std::string_view key,
                std::string_view fallback = "main");
// A colour text of 3, 4, 6 or 8 hex digits, with or without '#'; the alpha is dropped.
std::optional<glm::vec3> hex_color(std::string_view text);

// ---- Materials, views and parameter animations ----------------------------------------------

// The shader, or null when it is missing or broken (logged once when the shaders load).
std::shared_ptr<render::Shader> shader(ShaderId id);
// Loads the seven shaders from `folder` (the resource root's SHADER_FOLDER when empty); a
// missing or broken one is logged once and its kinds build nothing. Called on first use too.
void load_shaders(const std::filesystem::path& folder = {});
// A new material on the shader, or null when the shader is unavailable.
std::shared_ptr<render::ShaderMaterial> _mat(ShaderId id);
render::MeshInstance3D& _view(Node3D& world, std::shared_ptr<render::Mesh> mesh,
                              std::shared_ptr<render::ShaderMaterial> material,
                              const glm::vec3& at);
Tween& _tween_param(Tween& timeline, std::shared_ptr<render::ShaderMaterial> material,
                    std::string name, float from, float to, double seconds,
                    Ease ease = Ease::QUART_OUT);

// ---- Meshes (built once per key) ------------------------------------------------------------

std::string crescent_key(float radius, float width, float arc_deg, int segments);
std::string helix_key(float turns, float radius, float width);
std::shared_ptr<render::Mesh> crescent_mesh(float radius, float width, float arc_deg,
                                            int segments = SLASH_SEGMENTS);
std::shared_ptr<render::Mesh> helix_mesh(float turns, float radius, float width,
                                         int segments = HELIX_SEGMENTS);
std::shared_ptr<render::Mesh> beam_mesh();
std::shared_ptr<render::Mesh> plane_mesh();
std::shared_ptr<render::Mesh> quad_mesh();
std::shared_ptr<render::Mesh> tube_mesh();
std::shared_ptr<render::Mesh> cone_mesh();
size_t mesh_count();
size_t live_decals();

// ---- Builders of the kinds ------------------------------------------------------------------

Node3D* slash(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* helix(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* beam(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* lightning(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* ground(Node3D& world, const EffectLayer& l, const EffectContext& c, int mode);
Node3D* decal(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* column(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* cone(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* flash(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* particles(Node3D& world, const EffectLayer& l, const EffectContext& c,
                  const QualitySpec& q);
Node3D* projectile(Node3D& world, const EffectLayer& l, const EffectContext& c,
                   const QualitySpec& q);
Node3D* light(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* distort(Node3D& world, const EffectLayer& l, const EffectContext& c);
Node3D* rage(Node3D& world, const EffectLayer& l, const EffectContext& c, const QualitySpec& q);

// Start and end of a stroke (beam, lightning, cone).
std::pair<glm::vec3, glm::vec3> _ends(const EffectContext& c, const EffectLayer& l);
render::MeshInstance3D& _aim(Node3D& world, std::shared_ptr<render::ShaderMaterial> material,
                             const glm::vec3& start, const glm::vec3& end);
// The local axes (x, y, z) of a cone shape at growth g, and its centre.
struct ConeShape {
  glm::vec3 x, y, z, centre;
};
ConeShape cone_shape(const glm::vec3& start, const glm::vec3& end, float spread, float spread_up,
                     float g);
// The sprite material of a shape (null when its shader is unavailable).
std::shared_ptr<render::ShaderMaterial> _sprite_mat(const EffectContext& c, const EffectLayer& l,
                                                    std::string_view shape, bool particle);

// ---- Rage aura ------------------------------------------------------------------------------

struct RageTune {
  std::string main = "accent";
  std::string core = "main";
  float intensity = 1.0f;
  float alpha = 0.45f;
};
inline constexpr std::string_view RAGE_NODE = "HdRageAura";
// An aura under `parent` that stands until release().
Node3D& rage_aura(Node3D& parent, const EffectPalette& palette, float radius, float height,
                  std::optional<QualitySpec> q = std::nullopt,
                  std::optional<RageTune> tune = std::nullopt);
// Ends an aura; nothing when it is already gone.
void release(const WeakRef<Node3D>& aura, double seconds = 0.5);

// ---- Module state ---------------------------------------------------------------------------

// Lets go of the mesh cache, the decal list, the shaders and the profile override. Called while
// the renderer still lives, so the uploaded meshes go before the GL context does.
void shutdown();

}  // namespace zerav::HdFx

// A procedural figure drawn in one call: every opaque part hung under the figure is merged, when
// it is built, into one skinned mesh with one material. The nodes that carried the parts become
// its bones and each part's material becomes a look carried by its vertices, so the figure still
// poses by turning its joints while the renderer sees one mesh, one material and one palette.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

class FigureMesh : public render::MeshInstance3D {
 public:
  // How a vertex carries its part's look (read by SHADER):
  //   COLOR.rgb  the albedo (sRGB), COLOR.a the glow (emission = albedo x glow);
  //   UV.x       the flags plus 0.5 plus a quarter of the metallic (the whole part holds the
  //              flags, the fraction 0.5 to 0.75 the metallic, far from any rounding edge);
  //   UV.y       the roughness.
  enum Flag : int { RIM = 1, BLADE = 2 };
  static constexpr std::string_view SHADER = "assets/shaders/figure.glsl";
  // The rim every rim-lit part shows (the fabric's).
  static constexpr float RIM_AMOUNT = 0.4f;
  static constexpr float RIM_TINT = 0.55f;

  // A coarser level of the merged mesh from this camera distance on (divided by the quality's
  // detail bias): the full mesh up close (the hero viewer, the play camera at its usual arm),
  // about a sixth of the triangles across a crowd. Each part is simplified on its own with its
  // split vertices joined, so whole small parts fold (the face's features, buckles) and the
  // rest rounds off within LOD_ERROR metres (a pixel at this distance at 720 lines) while the
  // silhouette, the colours and the weapon stay.
  static constexpr float LOD_DISTANCE = 12.0f;
  static constexpr float LOD_RATIO = 0.1f;
  static constexpr float LOD_ERROR = 0.02f;
  // A far level from this distance on (divided by the bias), where a body is a few dozen pixels
  // tall: each part at its fewest triangles within 3 cm, parts under 8 cm left out (about 60 %
  // of the near level's triangles). Shadows are cast from it.
  static constexpr float FAR_DISTANCE = 40.0f;
  // Bodies farther than this cast no shadow: a few pixels of shade not worth a body's triangles.
  // Nearer, the shadow is cast from the far level at every distance: a shade shows the
  // outline, which that level keeps, and every shadow cascade draws the body again.
  static constexpr float SHADOW_DISTANCE = 30.0f;

  explicit FigureMesh(std::string name = "Figura");

  // Whether a part can join the merged mesh: a plain visible mesh view that casts its shadow,
  // with no overlay, fade or per-instance values, whose every surface is a triangle list drawn
  // with an opaque, untextured standard material whose glow is its own colour and whose rim,
  // if any, is the fabric's. A part with coarser levels of its own joins only `with_levels`
  // (each level as its mesh: the same surfaces, triangle lists).
  static bool mergeable(const render::MeshInstance3D& part, bool with_levels = false);

  struct Options {
    // The part whose look set_blade() replaces.
    const render::MeshInstance3D* blade = nullptr;
    // The joint the culling box is built around (the root when null).
    const Node3D* centre = nullptr;
    // Parts under this node are closed shapes whose inside never shows (a weapon's tubes and
    // blades): drawn from their outer side alone even where their material shows both faces.
    const Node3D* solid = nullptr;
    // Figures built with the same non-empty key from the same parts share one mesh.
    std::string share_key;
    // The parts' own coarser levels, merged at their own distances, are the figure's levels
    // (parts without one keep their mesh in them), instead of levels simplified from the whole.
    bool own_levels = false;
  };
  // Merges every mergeable part under `root` into a new figure added under `root`, taking the
  // parts out of the tree. Each triangle faces the way its normals point and the figure draws
  // front faces only; a part whose material shows both faces gets a copy facing the other way
  // (outside `solid`). Null, with nothing changed, when nothing merges.
  static FigureMesh* merge(Node3D& root, const Options& options);

  // The palette from the bones' current pose; a bone hidden (or under a hidden node) folds its
  // vertices away. The owner calls it after posing, every frame.
  void update();
  // Shows the blade with `look` (a standard material's colour, glow, metallic and roughness)
  // instead of the look it was built with; null restores the built look.
  void set_blade(const render::StandardMaterial* look);
  bool has_blade() const { return has_blade_; }

  size_t bone_count() const { return bones_.size(); }
  size_t part_count() const { return part_count_; }  // the mesh views merged
  const std::vector<Node3D*>& bones() const { return bones_; }
  // The one material every figure draws with; null when the shader is missing.
  static std::shared_ptr<render::ShaderMaterial> material();

 private:
  Node3D* root_ = nullptr;
  std::vector<Node3D*> bones_;
  std::vector<glm::mat4> inverse_bind_;
  bool has_blade_ = false;
  size_t part_count_ = 0;
};

}  // namespace zerav

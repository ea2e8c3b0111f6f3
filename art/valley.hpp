// The valley: the root of the whole visible world. Added to the world it builds, once and in a
// fixed order, everything drawn in all four domains (terrain and ground colours, grass, bushes,
// mountains, sky and lights, props, zone rings, portals, ponds, travel stones, crystal veins),
// batches its static geometry and follows the graphics profile. Also the ground and vegetation
// rules behind it: every placement is drawn from fixed seeds in a fixed order, so every client
// builds the same world.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/crystal_vein.hpp"
#include "art/static_batch.hpp"
#include "engine/core/node3d.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"
#include "shared/graphics.hpp"

namespace zerav {

class ShadowGovernor;

class Valley : public Node3D, public Graphics::ProfileListener {
 public:
  static constexpr double EXTENT_MARGIN = 30.0;
  static constexpr double FAR_PROP = 46.0;
  static constexpr double FAR_PROP_RANGE = 75.0;
  static constexpr std::string_view GRASS = "36532f";
  static constexpr std::string_view GRASS_DRY = "575c33";
  static constexpr std::string_view RUIN_GRASS = "4a4260";
  static constexpr std::string_view RUIN_GRASS_DRY = "6b4a55";
  static constexpr std::string_view PATH = "7d674c";
  static constexpr std::string_view PLAZA = "77726b";
  static constexpr std::string_view ROCK = "6e6660";
  static constexpr double REFUGE_SOIL_CURVE = 1.7;
  static constexpr double BUSH_CELL = 32.0;
  static constexpr double TALL_HEIGHT = 2.5;
  static constexpr double TALL_RATIO = 1.5;
  static constexpr double VEIN_FLOOR = 6.8;
  static constexpr int GRASS_CANDIDATES = 9000;
  static constexpr int BUSH_ATTEMPTS = 150;

  // The ground colour at (x, z) with slope `slope`, in the domain of the point.
  static glm::vec4 ground_color(double x, double z, double slope);
  // Distance to the nearest trail (centre to a field spot) of the point's domain; infinite in a
  // domain without spots.
  static double trail_distance(double x, double z);
  // Closer than 6.8 m (x and z) to any vein.
  static bool on_vein_floor(double x, double z);

  // The terrain of one domain: positions local to its centre, linear vertex colours (of
  // ground_color), normals.
  static std::shared_ptr<render::Mesh> terrain_mesh(int domain);
  // The same terrain cut into TERRAIN_CHUNKS x TERRAIN_CHUNKS pieces of the grid, for low
  // detail: each piece as it is (near) and simplified with its edges kept (far from FAR_CHUNK,
  // farther from FARTHER_CHUNK), so that neighbours meet whatever each draws.
  static constexpr int TERRAIN_CHUNKS = 7;
  static constexpr double FAR_CHUNK = 50.0;
  static constexpr float FAR_CHUNK_ERROR = 0.005f;  // of a piece's size
  // From 100 m a pixel is ~0.1 m: the rim's teeth keep their outline within two pixels or so
  // with a fifth fewer triangles (which the one submitting thread pays for one by one).
  static constexpr double FARTHER_CHUNK = 100.0;
  static constexpr float FARTHER_CHUNK_ERROR = 0.015f;
  struct TerrainChunk {
    std::shared_ptr<render::Mesh> near, far, farther;
  };
  static std::vector<TerrainChunk> terrain_chunks(const render::Mesh& terrain);
  static constexpr std::string_view TERRAIN_CHUNK = "Parcela";

  struct Grass {
    std::vector<glm::mat4> transforms;  // world space
    std::vector<float> shades;
  };
  // The tufts of one domain: the same pattern about every centre.
  static Grass grass(int domain);

  struct BushGroup {
    glm::ivec2 cell{0};
    int variant = 0;
    std::vector<glm::mat4> bushes;  // world space
  };
  static std::vector<BushGroup> bushes(int domain);
  // The foliage tints of the three bush variants.
  static std::string_view bush_tint(int variant);

  struct Peak {
    int band = 0;     // 0 near, 1 middle, 2 far
    int variant = 0;  // peak mesh variant
    glm::vec3 at{0.0f};
    double turn = 0.0;
    double height = 0.0;  // after the low bearing's cut
    double drawn_height = 0.0;
    double width = 0.0;
  };
  static std::vector<Peak> peaks(int domain);
  static std::string_view band_color(int band);
  // The share of a peak's drawn height kept at ground angle `angle`.
  static double peak_height_share(double angle);

  // Height at least TALL_HEIGHT and at least TALL_RATIO times the larger of width and depth.
  static bool is_tall(const glm::vec3& size);
  // The mesh's box size times the scale of the first instance, axis by axis.
  static glm::vec3 piece_size(const render::MultiMesh& mm);
  // Sets `distance` as the far draw distance of `node` and every drawable below it.
  static void cull(Node& node, float distance);

  static constexpr std::string_view TRAVEL_TONE = "7fe0a8";
  static constexpr double TRAVEL_RING_GLOW = 0.9;
  static constexpr std::string_view TRAVEL_CRYSTAL_TONE = "1fae6a";
  static constexpr double TRAVEL_CRYSTAL_GLOW = 1.4;
  static constexpr double PROP_CELL = 32.0;
  static constexpr double PEAK_CELL = 400.0;
  static constexpr double SMALL_PIECE = 1.6;
  // Draw distance of a domain's ground and grass: far enough for every point of the domain,
  // short of the next domain 400 m away.
  static constexpr double OTHER_DOMAIN_RANGE = 220.0;
  // The bands of distance the terrain's pieces (low detail) are drawn in, nearest first (a piece
  // draws its near mesh in the first, its far one in the next, its farther one beyond): each band
  // has its own copy of the ground's material, one render priority later than the band before, so
  // nearer ground hides farther ground before that is shaded. Peaks draw after the last band.
  static constexpr std::array<double, 5> GROUND_BANDS = {0.0, FAR_CHUNK, 100.0, 150.0,
                                                         OTHER_DOMAIN_RANGE};
  static constexpr int GROUND_PRIORITY = 1;
  static constexpr int PEAK_PRIORITY = GROUND_PRIORITY + static_cast<int>(GROUND_BANDS.size()) - 1;
  // Rock meshes of at least this many triangles draw a simplified copy at low detail.
  static constexpr size_t COARSE_FROM = 400;

  // The band of a zone ring about `centre` (128 steps, 1.1 m wide, 0.07 m over the ground), in
  // world space.
  static std::shared_ptr<render::Mesh> ring_mesh(const glm::vec3& centre, double radius);
  // A travel stone standing on the ground at the point's x and z.
  static std::unique_ptr<Node3D> travel_stone(const glm::vec3& at);

  Valley();
  ~Valley() override;

  // Vein i of the vein table, driven by the main scene by index.
  std::vector<CrystalVein*> veins;
  bool high_quality = Graphics::default_profile() == Graphics::HIGH;

  // Set before the valley enters the tree, the build waits for build_step() or build() instead
  // of running on entry: a screen that covers the world can show first.
  bool build_later = false;
  // Builds the rest of the world now when it has not been built (entering the tree does it
  // otherwise).
  void build();
  // One step of the build (a domain's ground, the light, the landmarks, the props, the small
  // features, the batching, the fusing), for a build spread over frames; true once the whole world
  // stands.
  bool build_step();
  bool built() const { return built_; }
  // The light of domain 0 to 3.
  void set_domain(int index);
  int domain() const { return domain_; }
  void set_profile(std::string_view profile) override;
  // Flips the world detail and forgets the profile.
  void toggle_quality();
  const std::string& profile() const { return profile_; }

  // What the build made, for the quality step, tests and the benchmark.
  render::WorldEnvironment* environment() const { return env_; }
  render::DirectionalLight3D* sun() const { return sun_; }
  render::DirectionalLight3D* fill() const { return fill_; }
  const std::shared_ptr<render::ShaderMaterial>& sky() const { return sky_; }
  const std::vector<render::MultiMeshInstance3D*>& grass_views() const { return grass_views_; }
  const std::vector<render::MeshInstance3D*>& terrain_views() const { return terrain_views_; }
  const std::vector<render::MultiMeshInstance3D*>& bush_views() const { return bush_views_; }
  const std::vector<render::VisualInstance3D*>& peak_views() const { return peak_views_; }
  const std::vector<Node3D*>& near_props() const { return near_props_; }
  const std::vector<render::MultiMeshInstance3D*>& near_clusters() const { return near_clusters_; }
  const std::vector<render::MultiMeshInstance3D*>& leaf_clusters() const { return leaf_clusters_; }
  const std::vector<render::OmniLight3D*>& lamps() const { return lamps_; }
  const std::vector<render::MultiMeshInstance3D*>& refuge_views() const { return refuge_views_; }
  // At low detail the rock clusters of one cell (alike in drawing) draw as one baked mesh, each
  // instance's tint in its vertex colours: a software renderer pays for every draw call and
  // every instance, and small stones are many of both. So do the clusters of plain standard
  // pieces of the same props (a lantern's stone parts) that share a material.
  struct MergedRocks {
    render::MultiMeshInstance3D* view = nullptr;
    std::vector<render::MultiMeshInstance3D*> members;
    bool near = false;  // of near props: drawn within the profile's prop range
  };
  const std::vector<MergedRocks>& merged_rocks() const { return merged_rocks_; }
  static constexpr std::string_view MERGED_ROCKS = "Rocas unidas";
  static constexpr std::string_view MERGED_PIECES = "Piezas unidas";
  ShadowGovernor* governor() const { return governor_; }
  // At low detail without shadows, the static pieces alike in drawing (the ground's pieces of a
  // domain, its rocks of one material, plain standard pieces) draw as one view each, every piece
  // within its own reach (StaticBatch::fuse); the pieces are hidden meanwhile. With shadows the
  // pieces draw themselves: a fused view would cast as one.
  struct FusedPieces {
    StaticBatch::Fused fused;
    std::vector<bool> high;  // each member's own visibility at high detail
  };
  const std::vector<FusedPieces>& fused() const { return fused_; }
  bool pieces_fused() const;

 protected:
  void enter_tree() override;
  void ready() override;

 private:
  void process(double delta) override;
  void build_domain(int domain);
  void build_light();
  void build_props();
  void build_rings();
  void build_portals();
  void build_stones();
  void build_veins();
  void batch();
  void coarsen(render::VisualInstance3D& view);
  void merge_rocks(const std::vector<render::MultiMeshInstance3D*>& clusters);
  void fuse();
  std::shared_ptr<render::Material> fuse_material(const render::VisualInstance3D& view) const;
  void apply_quality();

  bool built_ = false;
  int build_steps_ = 0;                         // of build_step, taken
  std::optional<std::string> pending_profile_;  // asked for before the build ended
  int domain_ = 0;
  std::string profile_;
  std::string polled_;
  double poll_countdown_ = 0.5;
  render::WorldEnvironment* env_ = nullptr;
  render::DirectionalLight3D* sun_ = nullptr;
  render::DirectionalLight3D* fill_ = nullptr;
  std::shared_ptr<render::ShaderMaterial> sky_;
  ShadowGovernor* governor_ = nullptr;
  std::vector<render::MultiMeshInstance3D*> grass_views_, bush_views_;
  std::vector<render::MeshInstance3D*> terrain_views_, terrain_chunks_;
  std::vector<render::VisualInstance3D*> peak_views_;
  std::vector<Node3D*> near_props_, props_;  // props_: while batching
  std::vector<render::MultiMeshInstance3D*> near_clusters_, leaf_clusters_;
  std::vector<render::OmniLight3D*> lamps_;
  std::vector<render::MultiMeshInstance3D*> refuge_views_;
  std::vector<MergedRocks> merged_rocks_;
  std::vector<FusedPieces> fused_;
  // Each ground band's material and the first band's, which the fused ground draws with.
  std::map<const render::Material*, std::shared_ptr<render::Material>> ground_bands_;
  // A drawable's full resource and the coarser one drawn at low detail, swapped in place by
  // the quality step.
  template <typename T>
  struct Detail {
    std::shared_ptr<T>* slot;
    std::shared_ptr<T> full, coarse;
  };
  std::vector<Detail<render::Mesh>> coarse_meshes_;
  std::vector<Detail<render::MultiMesh>> sparse_cards_;
  std::map<const render::Mesh*, std::shared_ptr<render::Mesh>> coarse_copies_;  // while batching
};

}  // namespace zerav

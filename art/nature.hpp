// Natural shapes and their materials, shared by the valley, its sky, props, the refuge dressing
// and the scenery: seamless noise textures, the rock material, boulders and mountain peaks made
// by revolution, the foliage material, leaf-card crowns, the grass tuft and the grass material.
// Every builder is deterministic and cached: equal arguments give the same shared object, which
// is what lets static batching merge pieces built from them.
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <string_view>

#include "engine/render/frame.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"

namespace zerav::Nature {

inline constexpr int NOISE_SIZE = 512;

// The world shader `name` (assets/shaders/art/<name>.glsl) compiled with `defines` (names
// apart by spaces, each made a #define): one shader per set, cached. A draw's fixed choices
// go in defines, not uniform tests: a software rasterizer runs both sides of a test on
// every pixel.
std::shared_ptr<render::Shader> shader_variant(std::string_view name, std::string_view defines);
// Whether `s` is the world shader `name` or one of its variants.
bool is_shader(const render::Shader* s, std::string_view name);
// An sRGB colour made linear as the world shaders take their colour parameters: converted
// once here rather than on every pixel.
glm::vec3 linear(glm::vec3 srgb);

std::shared_ptr<render::Texture> noise_texture(double frequency = 0.02);
// One fetch for two of the world shaders' reads: red the grain (noise_texture(0.02)), green the
// relief of Kit::grain_normal() (its red slope) tiled twice, so at any coordinate it reads the
// relief at twice the grain's frequency.
std::shared_ptr<render::Texture> grain_and_bumps();
// Colours are sRGB 0..1 triples; the materials hold them linear, as the shaders take them.
std::shared_ptr<render::ShaderMaterial> rock_material(glm::vec3 tone, double moss = 0.5,
                                                      double scale = 0.35, double climb = 0.0);
std::shared_ptr<render::Mesh> boulder(int variant);
std::shared_ptr<render::Mesh> peak(int variant);
std::shared_ptr<render::ShaderMaterial> foliage_material(glm::vec3 tint, glm::vec3 tip,
                                                         bool petals = false);
// A leaf-card crown inside the unit ball: the card mesh with one transform and grey shade per
// card. Never changed after it is built. Cards of blossoms (`petals`) are cut to the five
// petals, leaf cards to the leaf spray.
std::shared_ptr<render::MultiMesh> crown(int variant, int cards, double size, bool petals = false);
// A card of `size` square cut to the box around what the foliage shader keeps of it (the leaf
// spray, or the blossom's five petals), its uvs those of the same points on the whole card. A
// software rasterizer shades every fragment it covers, and most of a whole card is cut away.
render::Surface leaf_card(double size, bool petals);
std::shared_ptr<render::Mesh> tuft();
// The tuft for low detail: the same nine blades, each one triangle from its foot to its tip
// (9 triangles instead of 54).
std::shared_ptr<render::Mesh> coarse_tuft();
// A card set for low detail: every other card of `cards`, grown by `SPARSE_GROWTH` about its
// centre so that the crown keeps about the same leafage with half the cards.
inline constexpr float SPARSE_GROWTH = 1.35f;
std::shared_ptr<render::MultiMesh> sparse_cards(const render::MultiMesh& cards);
// The same cards as one instance of one mesh: each card's corners placed by its transform and
// its shade in their vertex colours (the foliage shader takes both). A software renderer runs
// its whole vertex pipeline once per instance, which for four-corner cards cost more than the
// cards themselves. The mesh is kept at 1 / (the cards' mean size) and the instance scales it
// back, so that the leaves' sway, made in the mesh's own units, keeps its reach.
// Baked meshes that spread over the ground are kept in parts of this many metres square, so a
// view draws only the parts it meets.
inline constexpr float PART_CELL = 11.0f;

std::shared_ptr<render::MultiMesh> baked_cards(const render::MultiMesh& cards);
std::shared_ptr<render::ShaderMaterial> grass_material();

// The module's pseudo-3D noise for a seed and frequency, about -1..1 (boulders, peaks).
double noise3(int seed, double frequency, const glm::dvec3& p);

}  // namespace zerav::Nature

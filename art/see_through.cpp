/*
 * Hands out one cached material per colour text and moves the single global point that they all
 * read.
 */
#include "art/see_through.hpp"

#include <map>
#include <string>

#include "art/kit.hpp"
#include "art/nature.hpp"

namespace zerav::SeeThrough {

std::shared_ptr<render::ShaderMaterial> stone(std::string_view hex) {
  // Never destroyed, as the kit's caches (GPU objects must outlive no renderer).
  static auto* cache =
      new std::map<std::string, std::shared_ptr<render::ShaderMaterial>, std::less<>>;
  // The key is the text as given, so the same colour written in other letter case gets its own
  // material.
  if (auto it = cache->find(hex); it != cache->end()) return it->second;
  auto m = std::make_shared<render::ShaderMaterial>(Nature::shader_variant("stone_see", {}));
  m->set_shader_parameter("albedo", glm::vec3(Kit::color(hex)));
  m->set_shader_parameter("grain", Kit::grain_normal());
  cache->emplace(std::string(hex), m);
  return m;
}

void focus(const std::optional<glm::vec3>& feet) {
  render::globals::set(FOCUS, feet ? *feet + glm::vec3(0.0f, CHEST, 0.0f) : NOWHERE);
}

}  // namespace zerav::SeeThrough

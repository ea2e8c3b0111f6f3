// One shared texture for the baked images of many 3D labels (nameplates): each label takes a
// cell of a page, and labels of one page with the same drawing state share one material, so a
// crowd's plates draw one after another without a texture or material change between them.
#pragma once

#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace zerav::ui {

class LabelAtlas {
 public:
  // Pages are this many pixels square. Cells start and end on multiples of CELL pixels and are
  // filled round the image with its own clear colour, so the first mip levels of a label read
  // only its own cell.
  static constexpr int PAGE = 1024;
  static constexpr int CELL = 16;

  // Where a label's image lies: its page's texture and the texture coordinates of its corners
  // (uv0 the top left, uv1 the bottom right). The cell is given back when the last holder lets
  // go of it.
  struct Place {
    std::shared_ptr<render::Texture> texture;
    glm::vec2 uv0{0.0f}, uv1{1.0f};
    int page = -1;
  };

  // The process-wide atlas (plates of every view share it).
  static LabelAtlas& shared();

  // Copies `image` into a free cell, the rest of the cell set to `clear`; null when the image
  // does not fit in a page (the caller keeps a texture of its own).
  std::shared_ptr<const Place> add(const render::Image& image, glm::u8vec4 clear);

  // The material every opaque-tinted label of `page` with this state shares: unshaded,
  // alpha-blended, its page's texture (a label at another opacity draws with a copy).
  std::shared_ptr<render::StandardMaterial> material(int page, bool depth_test, bool double_sided,
                                                     int render_priority,
                                                     render::BillboardMode billboard);

  // Cells in use, over every page (tests and logs).
  size_t cells() const;
  size_t pages() const;

  LabelAtlas();
  ~LabelAtlas();
  LabelAtlas(const LabelAtlas&) = delete;
  LabelAtlas& operator=(const LabelAtlas&) = delete;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zerav::ui

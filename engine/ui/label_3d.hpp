// Text in the 3D world from the interface's glyph atlas: the outlined text baked into an image
// of its own and drawn as one billboard (or fixed) quad, its size in metres from the font's pixel
// size, drawn over the world when asked and hidden beyond its visibility range (nameplates,
// damage numbers).
#pragma once

#include "engine/render/scene.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/label_atlas.hpp"

#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace zerav::ui {

class Label3D : public render::MeshInstance3D {
 public:
  Label3D();
  explicit Label3D(std::string name, std::string text = {});

  void set_text(std::string text);
  const std::string& text() const { return text_; }

  std::shared_ptr<Font> font;  // null: the interface's default font
  float font_size = 32.0f;     // pixels of the raster
  float outline_size = 12.0f;  // pixels; 0: no outline
  glm::vec4 outline_modulate{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec4 modulate{1.0f};   // text colour and opacity (sRGB)
  float pixel_size = 0.005f;  // metres per pixel
  render::BillboardMode billboard = render::BillboardMode::ENABLED;
  bool no_depth_test = false;
  bool double_sided = true;
  int render_priority = 0;
  // Baked into the shared label atlas (LabelAtlas) instead of an image of its own: the plates of
  // a crowd then draw with one texture and one material, and a software renderer's submitting
  // thread pays for each change of those in full.
  bool shared_atlas = false;

  // Bakes the text again when it or a setting changed; a new opacity alone only changes the
  // material (process() calls it).
  void refresh();
  void process(double delta) override;
  // The label's size in metres (lines stacked), after the last refresh.
  glm::vec2 size() const { return size_; }

 private:
  uint64_t settings_key() const;
  std::shared_ptr<render::StandardMaterial> atlas_material(int page) const;
  std::string text_;
  uint64_t built_key_ = 0;
  std::shared_ptr<render::StandardMaterial> material_;
  std::shared_ptr<const LabelAtlas::Place> place_;  // the atlas cell, when baked into it
  glm::vec2 size_{0.0f};
};

}  // namespace zerav::ui

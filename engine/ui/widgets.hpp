// Picture and popup controls: texture rects with stretch modes and tint, nine-patch rects, a
// drop-down list, a modal confirmation dialog, and the container that shows a 3D view's
// picture from a texture.
#pragma once

#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

#include <memory>
#include <string>
#include <vector>

namespace zerav::ui {

enum class StretchMode : uint8_t {
  SCALE,
  KEEP,
  KEEP_CENTERED,
  KEEP_ASPECT_CENTERED,
  KEEP_ASPECT_COVERED
};

class TextureRect : public Control {
 public:
  explicit TextureRect(std::string name = "TextureRect");
  void set_texture(std::shared_ptr<render::Texture> t);
  const std::shared_ptr<render::Texture>& texture() const { return texture_; }
  void set_stretch_mode(StretchMode m);
  void set_flip(bool h, bool v);
  void set_tint(const Color& c);

 protected:
  void draw(Canvas& canvas) override;

 private:
  std::shared_ptr<render::Texture> texture_;
  StretchMode mode_ = StretchMode::SCALE;
  bool flip_h_ = false, flip_v_ = false;
  Color tint_{1.0f};
};

// A picture cut in nine by margins (pixels of the texture): corners keep their size, edges
// stretch one way, the middle both.
class NinePatchRect : public Control {
 public:
  explicit NinePatchRect(std::string name = "NinePatchRect");
  void set_texture(std::shared_ptr<render::Texture> t);
  void set_patch_margins(float left, float top, float right, float bottom);
  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  std::shared_ptr<render::Texture> texture_;
  glm::vec4 margins_{0.0f};
};

// A button that opens a list of items below it and shows the chosen one.
class OptionButton : public Button {
 public:
  explicit OptionButton(std::string name = "OptionButton");
  std::string_view theme_type() const override { return "Button"; }
  void add_item(std::string text);
  void clear_items();
  size_t item_count() const { return items_.size(); }
  const std::string& item_text(size_t i) const { return items_.at(i); }
  void select(int index);
  int selected() const { return selected_; }
  bool is_open() const { return popup_.valid(); }
  void close_popup();
  Signal<int> item_selected;

 protected:
  void draw(Canvas& canvas) override;
  void exit_tree() override;

 private:
  void open_popup();
  std::vector<std::string> items_;
  int selected_ = -1;
  WeakRef<Control> popup_;
};

// A modal question: a veil over the whole screen that takes every click, and a centred panel
// with a title, a text and two buttons.
class ConfirmationDialog : public Control {
 public:
  explicit ConfirmationDialog(std::string name = "ConfirmationDialog");
  void set_title(std::string t) { title_->set_text(t); }
  void set_text(std::string t) { text_->set_text(t); }
  void set_ok_text(std::string t) { ok_->set_text(t); }
  void set_cancel_text(std::string t) { cancel_->set_text(t); }
  Button& ok_button() { return *ok_; }
  Button& cancel_button() { return *cancel_; }
  Label& text_label() { return *text_; }
  // Shows it over everything of its layer.
  void popup_centered();
  Signal<> confirmed;
  Signal<> canceled;

 protected:
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;

 private:
  Label* title_ = nullptr;
  Label* text_ = nullptr;
  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
};

// Shows the picture of a 3D view, stretched over the container: a render target's colour (a
// view drawn offscreen) or a texture; mouse and wheel input on it is passed on through
// `forwarded` (in the view's pixels).
class SubViewportContainer : public Control {
 public:
  explicit SubViewportContainer(std::string name = "SubViewportContainer");
  void set_texture(std::shared_ptr<render::Texture> t);
  const std::shared_ptr<render::Texture>& texture() const { return texture_; }
  // The target must outlive the container or be set back to null first.
  void set_render_target(const render::RenderTarget* target);
  // Shows a sub-view's picture; with `stretch` the view is kept at the container's size in
  // output pixels.
  void set_viewport(render::SubViewport* view, bool stretch = true);
  render::SubViewport* viewport() const { return view_.get(); }
  // The size the 3D view should be drawn at to fill the container at the screen's scale.
  glm::ivec2 view_size() const;
  Signal<input::InputEvent&> forwarded;

 protected:
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;
  void on_resized() override { fit_view(); }

 private:
  std::shared_ptr<render::Texture> texture_;
  const render::RenderTarget* target_ = nullptr;
  WeakRef<render::SubViewport> view_;
  bool stretch_ = true;
  void fit_view();
};

}  // namespace zerav::ui

/*
 * Shows textures, a drop-down list, a modal question and an off-screen view as controls. The
 * picture controls store their settings and work out source and target rectangles anew on each
 * draw. The drop-down opens its list on a separate high layer, outside its own subtree, and so has
 * to close it itself. The dialog builds its children once and is then only shown and hidden. The
 * view container draws the first source it has and forwards mouse events in the view's pixels.
 */
#include "engine/ui/widgets.hpp"

#include "engine/ui/gui.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::ui {

// ---- TextureRect ---------------------------------------------------------------------------

TextureRect::TextureRect(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::PASS);
}
void TextureRect::set_texture(std::shared_ptr<render::Texture> t) {
  texture_ = std::move(t);
  queue_redraw();
}
void TextureRect::set_stretch_mode(StretchMode m) {
  mode_ = m;
  queue_redraw();
}
void TextureRect::set_flip(bool h, bool v) {
  flip_h_ = h;
  flip_v_ = v;
  queue_redraw();
}
void TextureRect::set_tint(const Color& c) {
  tint_ = c;
  queue_redraw();
}

void TextureRect::draw(Canvas& canvas) {
  if (!texture_ || texture_->image.empty()) return;  // nothing to size by
  const glm::vec2 ts(static_cast<float>(texture_->image.width),
                     static_cast<float>(texture_->image.height));
  Rect2 dst({0, 0}, size());
  Rect2 src({0, 0}, ts);
  switch (mode_) {
    case StretchMode::SCALE:
      break;
    case StretchMode::KEEP:
      dst.size = ts;
      break;
    case StretchMode::KEEP_CENTERED:
      // Floored to start on a whole pixel: a 50 wide picture in 101 starts at 25, not 25.5.
      dst = Rect2(glm::floor((size() - ts) * 0.5f), ts);
      break;
    case StretchMode::KEEP_ASPECT_CENTERED: {
      // The smaller ratio fits both sides: 200x100 in 100x100 gives k = 0.5, drawn 100x50 from y =
      // 25.
      const float k = std::min(size().x / ts.x, size().y / ts.y);
      dst.size = ts * k;
      dst.position = glm::floor((size() - dst.size) * 0.5f);
      break;
    }
    case StretchMode::KEEP_ASPECT_COVERED: {
      // The picture covers the rect; what overhangs is cut from the source.
      const float k = std::max(size().x / ts.x, size().y / ts.y);
      // The larger ratio fills both sides: 200x100 in 100x100 gives k = 1, so the middle 100x100
      // of the source is used, from x = 50.
      const glm::vec2 shown = size() / k;
      src = Rect2((ts - shown) * 0.5f, shown);
      break;
    }
  }
  // A mirrored picture has a negative size and starts at the far edge: x 0, width 100 becomes x
  // 100, width -100, over the same area. This needs the final `dst`, hence after the switch.
  if (flip_h_) {
    dst.position.x += dst.size.x;
    dst.size.x = -dst.size.x;
  }
  if (flip_v_) {
    dst.position.y += dst.size.y;
    dst.size.y = -dst.size.y;
  }
  canvas.draw_texture_rect(texture_, dst, tint_, src);
}

// ---- NinePatchRect -------------------------------------------------------------------------

NinePatchRect::NinePatchRect(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::IGNORE);
}
void NinePatchRect::set_texture(std::shared_ptr<render::Texture> t) {
  texture_ = std::move(t);
  queue_redraw();
}
void NinePatchRect::set_patch_margins(float l, float t, float r, float b) {
  margins_ = {l, t, r, b};
  update_minimum_size();
}
// Below this size the opposite corners would overlap.
glm::vec2 NinePatchRect::get_minimum_size() const {
  return {margins_.x + margins_.z, margins_.y + margins_.w};
}

void NinePatchRect::draw(Canvas& canvas) {
  if (!texture_ || texture_->image.empty()) return;
  const glm::vec2 ts(static_cast<float>(texture_->image.width),
                     static_cast<float>(texture_->image.height));
  // Margins count the same in the texture and on screen, so corners keep their size while the
  // parts between stretch. With margins of 10, a 30 wide texture and a 100 wide control, the
  // source cuts are 0, 10, 20, 30 and the target cuts 0, 10, 90, 100.
  const float xs[4] = {0, margins_.x, size().x - margins_.z, size().x};
  const float ys[4] = {0, margins_.y, size().y - margins_.w, size().y};
  const float us[4] = {0, margins_.x, ts.x - margins_.z, ts.x};
  const float vs[4] = {0, margins_.y, ts.y - margins_.w, ts.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const Rect2 d(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
      const Rect2 s(us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]);
      // A zero margin makes an empty strip, and a control smaller than its margins a negative one;
      // both are skipped.
      if (d.size.x <= 0 || d.size.y <= 0 || s.size.x <= 0 || s.size.y <= 0) continue;
      canvas.draw_texture_rect(texture_, d, Color(1.0f), s);
    }
}

// ---- OptionButton --------------------------------------------------------------------------

namespace {

// The open list: a veil over the screen that closes it, with the items under the button.
class OptionPopup : public Control {
 public:
  OptionPopup(OptionButton& owner, Rect2 list) : Control("Lista"), owner_(owner), list_(list) {
    set_mouse_filter(MouseFilter::STOP);
  }
  static constexpr float ROW = 34.0f;

 protected:
  void draw(Canvas& c) override {
    auto box = flat_box(rgb(0x0b1020, 0.98f), 0, rgb(0xc9a24e), 1, 4);
    box->shadow_color = Color(0, 0, 0, 0.4f);
    box->shadow_size = 8;
    box->draw(c, list_);
    // Taken from the button, because the popup sits on another layer and would not inherit the
    // button's theme.
    const auto font = owner_.theme_font();
    const float px = owner_.theme_font_size();
    for (size_t i = 0; i < owner_.item_count(); ++i) {
      const Rect2 row(list_.position.x + 1, list_.position.y + 1 + ROW * float(i), list_.size.x - 2,
                      ROW);
      if (int(i) == hover_) c.draw_rect(row, rgb(0x4d3823));
      // Drawn after the hover fill, so a selected row under the pointer shows both.
      if (int(i) == owner_.selected()) c.draw_rect(Rect2(row.position, {3, ROW}), rgb(0xf2dc9a));
      c.draw_string(*font, {row.position.x + 12, row.position.y + ROW * 0.5f + px * 0.36f},
                    owner_.item_text(i), px, rgb(0xf4ead2));
    }
  }
  void gui_input(input::InputEvent& e) override {
    // Offset 70 gives row 2. The list is 2 taller than its rows, so with 3 items offset 103 gives
    // row 3, past the last item; the release below checks the range for that reason.
    const int row = list_.has_point(e.position)
                        ? static_cast<int>((e.position.y - list_.position.y) / ROW)
                        : -1;
    if (e.type == input::EventType::MOUSE_MOTION && row != hover_) {
      hover_ = row;
      queue_redraw();
    }
    if (e.type == input::EventType::MOUSE_BUTTON && !e.pressed && e.button == input::MOUSE_LEFT) {
      OptionButton& owner = owner_;
      if (row >= 0 && row < static_cast<int>(owner.item_count())) owner.select(row);
      // Closes on any left release, with or without a row under it; a release on the veil leaves
      // the selection as it was.
      owner.close_popup();
    }
    accept(e);
  }

 private:
  OptionButton& owner_;
  Rect2 list_;
  int hover_ = -1;
};

}  // namespace

OptionButton::OptionButton(std::string name) : Button(std::move(name)) {
  set_text_align(HAlign::LEFT);
  pressed.connect(*this, [this] { open_popup(); });
}

void OptionButton::add_item(std::string text) {
  items_.push_back(std::move(text));
  // The first item selects itself and emits item_selected, so a handler connected before the items
  // are added hears about index 0.
  if (selected_ < 0) select(0);
}

void OptionButton::clear_items() {
  items_.clear();
  // Emits nothing; back at -1, the next item added is selected again.
  selected_ = -1;
  set_text("");
}

// An index out of range is ignored. Selecting the current item sets the text again but emits
// nothing, and the signal comes last, when selected_ and the text are already new.
void OptionButton::select(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  const bool changed = index != selected_;
  selected_ = index;
  set_text(items_[static_cast<size_t>(index)]);
  if (changed) item_selected.emit(index);
}

void OptionButton::open_popup() {
  Gui* g = gui();
  // popup_ holds while a list is open, which keeps it to one list per button.
  if (!g || items_.empty() || popup_) return;
  // Popups live on a layer of their own above everything.
  auto* layer = g->find_as<CanvasLayer>("Desplegables");
  // Found by name and made only once, so the drop-downs of one Gui share the layer.
  if (!layer) layer = &g->make_child<CanvasLayer>("Desplegables", 1000);
  const Rect2 r = global_rect();
  Rect2 list(r.position.x, r.end().y + 2, r.size.x, OptionPopup::ROW * float(items_.size()) + 2);
  // Flips above the button when there is no room below: on a screen 720 high, a button from 660 to
  // 690 with 3 items would have its list end at 796, so it goes to 660 - 104 - 2 = 554.
  if (list.end().y > g->logical_size().y) list.position.y = r.position.y - list.size.y - 2;
  auto& popup = layer->make_child<OptionPopup>(*this, list);
  popup.set_anchors_preset(Preset::FULL_RECT);
  popup_ = WeakRef<Control>(popup);
}

void OptionButton::close_popup() {
  // The popup calls this from its own input handler, so it is queued for freeing instead of
  // deleted under the running call. Clearing popup_ at once lets the list open again right away.
  if (Control* p = popup_.get()) p->queue_free();
  popup_.reset();
}

// The popup is no child of the button and holds a reference to it, so it must not stay behind when
// the button leaves the tree.
void OptionButton::exit_tree() {
  close_popup();
  Button::exit_tree();
}

void OptionButton::draw(Canvas& canvas) {
  Button::draw(canvas);
  // The small arrow that says a list opens here.
  const float cx = size().x - 18.0f, cy = size().y * 0.5f;
  const glm::vec2 tri[3] = {{cx - 5, cy - 3}, {cx + 5, cy - 3}, {cx, cy + 3}};
  canvas.draw_polygon(tri, theme_color(font_color_name()), true);
}

// ---- ConfirmationDialog --------------------------------------------------------------------

ConfirmationDialog::ConfirmationDialog(std::string name) : Control(std::move(name)) {
  set_focus_mode(FocusMode::ALL);
  set_anchors_preset(Preset::FULL_RECT);
  set_mouse_filter(MouseFilter::STOP);
  auto& centre = make_child<CenterContainer>("Centro");
  centre.set_anchors_preset(Preset::FULL_RECT);
  auto& panel = centre.make_child<PanelContainer>("Panel");
  panel.set_custom_minimum_size({420, 0});
  auto& col = panel.make_child<VBoxContainer>("Columna");
  col.add_theme_constant_override("separation", 14);
  // The tree owns the labels and buttons; the members only point at them.
  title_ = &col.make_child<Label>("Titulo");
  title_->set_h_align(HAlign::CENTER);
  title_->add_theme_font_size_override("font_size", 20);
  title_->add_theme_color_override("font_color", rgb(0xf2dc9a));
  text_ = &col.make_child<Label>("Texto");
  text_->set_autowrap(true);
  text_->set_h_align(HAlign::CENTER);
  auto& row = col.make_child<HBoxContainer>("Botones");
  row.add_theme_constant_override("separation", 12);
  cancel_ = &row.make_child<Button>("Cancelar", "Cancelar");
  ok_ = &row.make_child<Button>("Aceptar", "Aceptar");
  for (Button* b : {cancel_, ok_}) {
    b->set_h_size_flags(SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({0, 44});
  }
  // Hides before emitting, so a handler may open the dialog again without it being hidden
  // afterwards. The cancel paths keep the same order.
  ok_->pressed.connect(*this, [this] {
    hide();
    confirmed.emit();
  });
  cancel_->pressed.connect(*this, [this] {
    hide();
    canceled.emit();
  });
  hide();
}

void ConfirmationDialog::popup_centered() {
  // Asks for the last place among the siblings; a dialog without a parent skips this.
  if (Node* p = parent()) p->move_child(*this, p->child_count());
  show();
  grab_focus();
}

void ConfirmationDialog::draw(Canvas& canvas) {
  canvas.draw_rect(Rect2({0, 0}, size()), Color(0.0f, 0.0f, 0.0f, 0.55f));
}

void ConfirmationDialog::gui_input(input::InputEvent& e) {
  // The cancel input ends the same way as the Cancel button.
  if (e.is_cancel()) {
    hide();
    canceled.emit();
  }
  accept(e);  // modal: nothing behind it gets input
}

// ---- SubViewportContainer ------------------------------------------------------------------

SubViewportContainer::SubViewportContainer(std::string name) : Control(std::move(name)) {}

void SubViewportContainer::set_texture(std::shared_ptr<render::Texture> t) {
  texture_ = std::move(t);
  queue_redraw();
}

glm::ivec2 SubViewportContainer::view_size() const {
  const Gui* g = gui();
  const float s = g ? g->ui_scale() : 1.0f;
  // Size in physical pixels: 300x200 at a scale of 1.5 gives 450x300. Each side is at least 1.
  return glm::max(glm::ivec2(glm::round(size() * s)), glm::ivec2(1));
}

void SubViewportContainer::set_render_target(const render::RenderTarget* target) {
  // Only the pointer is kept, so the target must outlive its use here or be replaced with null.
  target_ = target;
  queue_redraw();
}

void SubViewportContainer::set_viewport(render::SubViewport* view, bool stretch) {
  view_ = WeakRef<render::SubViewport>(view);
  stretch_ = stretch;
  fit_view();
  queue_redraw();
}

void SubViewportContainer::fit_view() {
  // A container not laid out yet has size 0 and is skipped, or the view would shrink to 1x1.
  // Without stretch the view keeps its own size and the picture is scaled when drawn.
  if (render::SubViewport* v = view_.get(); v && stretch_ && size().x > 0 && size().y > 0)
    v->set_size(view_size());
}

void SubViewportContainer::draw(Canvas& canvas) {
  // The viewport goes first, then the render target, then the plain texture; a viewport that has
  // been freed gives way to the next one.
  if (render::SubViewport* v = view_.get()) {
    fit_view();  // the screen's scale may have changed
    canvas.draw_texture_rect(v->texture(), Rect2({0, 0}, size()));
  } else if (target_ && target_->texture()) {
    canvas.draw_gl_texture_rect(target_->texture(), Rect2({0, 0}, size()));
  } else if (texture_) {
    canvas.draw_texture_rect(texture_, Rect2({0, 0}, size()));
  }
}

void SubViewportContainer::gui_input(input::InputEvent& e) {
  using input::EventType;
  if (e.type != EventType::MOUSE_BUTTON && e.type != EventType::MOUSE_MOTION &&
      e.type != EventType::MOUSE_WHEEL)
    return;
  // A copy is forwarded, so `e` keeps its position in interface units while listeners get view
  // pixels: (100, 40) at a scale of 1.5 becomes (150, 60).
  input::InputEvent v = e;
  const Gui* g = gui();
  v.position = e.position * (g ? g->ui_scale() : 1.0f);
  forwarded.emit(v);
  // The handled mark is set on the copy and has to be carried back to the original event.
  if (v.handled) accept(e);
}

}  // namespace zerav::ui

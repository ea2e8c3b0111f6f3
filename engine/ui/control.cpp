/*
 * Computes the rect of each control and answers for its transform, visibility, theme items, hover
 * and focus. Anchor and offset setters recompute the rect at once; layout passes then go down the
 * tree, a control placing its children before their rects are recomputed. Minimum sizes travel the
 * other way: a change clears the cache here and in the control ancestors. Theme reads try the
 * overrides and then climb the tree. Drawing is only flagged through dirty_, and the focus owner
 * is held by the Gui, not by the control.
 */
#include "engine/ui/control.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"

#include <algorithm>
#include <cmath>

// Sections: layout, transform, visibility, drawing, theme, input and focus, canvas layer.

namespace zerav::ui {

namespace {

// Takes the nearest layer, passing over nodes of other kinds. The search ends there even if that
// layer has no theme, so null does not prove that there is no layer.
const Theme* layer_theme(const Node* n) {
  for (const Node* p = n; p; p = p->parent()) {
    if (const auto* l = dynamic_cast<const CanvasLayer*>(p)) return l->theme().get();
  }
  return nullptr;
}

}  // namespace

Control::Control(std::string name) : Node(std::move(name)) {}
Control::~Control() = default;

// ---- Layout --------------------------------------------------------------------------------

glm::vec2 Control::parent_size() const {
  // Only the direct parent counts: a control under a plain node is measured against the whole
  // interface, or against the design size while there is no Gui.
  if (const auto* p = dynamic_cast<const Control*>(parent())) return p->size();
  if (const Gui* g = gui()) return g->logical_size();
  return {Gui::DESIGN_WIDTH, Gui::DESIGN_HEIGHT};
}

// With a parent 200 wide, anchors 0 and 1 and offsets 10 and -10, the control spans 10 to 190; a
// minimum width of 250 moves the right edge to 260. The offsets are not rewritten, so the control
// shrinks back once the minimum drops.
void Control::recompute_rect() {
  const glm::vec2 ps = parent_size();
  const glm::vec2 a(anchors_[SIDE_LEFT] * ps.x + offsets_[SIDE_LEFT],
                    anchors_[SIDE_TOP] * ps.y + offsets_[SIDE_TOP]);
  glm::vec2 b(anchors_[SIDE_RIGHT] * ps.x + offsets_[SIDE_RIGHT],
              anchors_[SIDE_BOTTOM] * ps.y + offsets_[SIDE_BOTTOM]);
  // A control never gets smaller than its minimum size; it grows right and down.
  const glm::vec2 min = combined_minimum_size();
  b = glm::max(b, a + min);
  set_rect_exact(Rect2(a, b - a));
}

// The rect is stored before the notifications, so handlers read the new size. A move alone neither
// redraws nor notifies, since the drawing is in local units.
void Control::set_rect_exact(const Rect2& r) {
  const bool size_changed = r.size != rect_.size;
  rect_ = r;
  if (size_changed) {
    dirty_ = true;
    on_resized();
    resized.emit();
  }
}

void Control::set_anchor(Side side, float value, bool keep_offset) {
  const glm::vec2 ps = parent_size();
  const float extent = (side == SIDE_LEFT || side == SIDE_RIGHT) ? ps.x : ps.y;
  // Going from anchor 0 with offset 10 to anchor 0.5 in a parent 200 wide gives 10 + (0 - 0.5) *
  // 200 = -90, and 100 - 90 is still 10. This needs the old anchor, so anchors_ is written
  // afterwards.
  if (!keep_offset) {
    // Keep the edge where it is.
    offsets_[side] += (anchors_[side] - value) * extent;
  }
  anchors_[side] = value;
  recompute_rect();
}

void Control::set_offset(Side side, float value) {
  offsets_[side] = value;
  recompute_rect();
}

void Control::set_anchors(float l, float t, float r, float b) {
  anchors_ = {l, t, r, b};
  recompute_rect();
}

void Control::set_offsets(float l, float t, float r, float b) {
  offsets_ = {l, t, r, b};
  recompute_rect();
}

namespace {

// Values go left, top, right, bottom. Equal anchors on an axis pin the control to a point;
// differing ones stretch it with the parent.
std::array<float, 4> preset_anchors(Preset p) {
  switch (p) {
    case Preset::TOP_LEFT:
      return {0, 0, 0, 0};
    case Preset::TOP_RIGHT:
      return {1, 0, 1, 0};
    case Preset::BOTTOM_LEFT:
      return {0, 1, 0, 1};
    case Preset::BOTTOM_RIGHT:
      return {1, 1, 1, 1};
    case Preset::CENTER_LEFT:
      return {0, 0.5f, 0, 0.5f};
    case Preset::CENTER_TOP:
      return {0.5f, 0, 0.5f, 0};
    case Preset::CENTER_RIGHT:
      return {1, 0.5f, 1, 0.5f};
    case Preset::CENTER_BOTTOM:
      return {0.5f, 1, 0.5f, 1};
    case Preset::CENTER:
      return {0.5f, 0.5f, 0.5f, 0.5f};
    case Preset::LEFT_WIDE:
      return {0, 0, 0, 1};
    case Preset::TOP_WIDE:
      return {0, 0, 1, 0};
    case Preset::RIGHT_WIDE:
      return {1, 0, 1, 1};
    case Preset::BOTTOM_WIDE:
      return {0, 1, 1, 1};
    case Preset::VCENTER_WIDE:
      return {0, 0.5f, 1, 0.5f};
    case Preset::HCENTER_WIDE:
      return {0.5f, 0, 0.5f, 1};
    case Preset::FULL_RECT:
      return {0, 0, 1, 1};
  }
  return {0, 0, 0, 0};
}

}  // namespace

void Control::set_anchors_preset(Preset preset, bool keep_offsets) {
  anchors_ = preset_anchors(preset);
  if (!keep_offsets) offsets_ = {0, 0, 0, 0};
  recompute_rect();
}

void Control::set_anchors_and_offsets_preset(Preset preset, float margin) {
  anchors_ = preset_anchors(preset);
  const glm::vec2 min = glm::max(combined_minimum_size(), rect_.size * 0.0f);
  // Per axis: stretched (anchors differ) keeps the margin; else the minimum size is placed
  // at the anchor (start, centre or end).
  auto axis = [&](int lo, int hi, float size) {
    if (anchors_[lo] != anchors_[hi]) {
      offsets_[lo] = margin;
      offsets_[hi] = -margin;
    } else if (anchors_[lo] == 0.0f) {
      offsets_[lo] = margin;
      offsets_[hi] = margin + size;
    } else if (anchors_[lo] == 1.0f) {
      offsets_[lo] = -margin - size;
      offsets_[hi] = -margin;
    } else {
      // A size of 25 gives -13 and 12: the start lies a whole number of units from the anchor and
      // the size is kept exactly. The margin plays no part on a centred axis.
      offsets_[lo] = -std::round(size * 0.5f);
      offsets_[hi] = offsets_[lo] + size;
    }
  };
  axis(SIDE_LEFT, SIDE_RIGHT, min.x);
  axis(SIDE_TOP, SIDE_BOTTOM, min.y);
  recompute_rect();
}

void Control::set_position(glm::vec2 p) {
  const glm::vec2 ps = parent_size();
  // The current size goes into the right and bottom offsets, so a move keeps it. With both anchors
  // at 1 in a parent 200 wide, moving a control 50 wide to 120 gives offsets -80 and -30.
  const glm::vec2 s = rect_.size;
  offsets_[SIDE_LEFT] = p.x - anchors_[SIDE_LEFT] * ps.x;
  offsets_[SIDE_TOP] = p.y - anchors_[SIDE_TOP] * ps.y;
  offsets_[SIDE_RIGHT] = p.x + s.x - anchors_[SIDE_RIGHT] * ps.x;
  offsets_[SIDE_BOTTOM] = p.y + s.y - anchors_[SIDE_BOTTOM] * ps.y;
  recompute_rect();
}

void Control::set_size(glm::vec2 s) {
  const glm::vec2 ps = parent_size();
  offsets_[SIDE_RIGHT] = rect_.position.x + s.x - anchors_[SIDE_RIGHT] * ps.x;
  offsets_[SIDE_BOTTOM] = rect_.position.y + s.y - anchors_[SIDE_BOTTOM] * ps.y;
  recompute_rect();
}

void Control::set_rect(const Rect2& r) {
  const glm::vec2 ps = parent_size();
  offsets_[SIDE_LEFT] = r.position.x - anchors_[SIDE_LEFT] * ps.x;
  offsets_[SIDE_TOP] = r.position.y - anchors_[SIDE_TOP] * ps.y;
  offsets_[SIDE_RIGHT] = r.end().x - anchors_[SIDE_RIGHT] * ps.x;
  offsets_[SIDE_BOTTOM] = r.end().y - anchors_[SIDE_BOTTOM] * ps.y;
  recompute_rect();
}

// Zero anchors with matching offsets let a later recompute_rect arrive at the same rect, as
// layout_pass runs one right after the container places its children. The minimum size is not
// applied here but in that pass.
void Control::fit_child(Control& child, const Rect2& r) {
  child.anchors_ = {0, 0, 0, 0};
  child.offsets_ = {r.position.x, r.position.y, r.end().x, r.end().y};
  child.set_rect_exact(r);
}

void Control::set_custom_minimum_size(glm::vec2 s) {
  custom_min_ = s;
  update_minimum_size();
}

glm::vec2 Control::combined_minimum_size() const {
  // Computed on the first read after a change. Whatever get_minimum_size depends on must call
  // update_minimum_size when it changes, or the old value stays.
  if (!min_valid_) {
    min_cache_ = glm::max(custom_min_, get_minimum_size());
    min_valid_ = true;
  }
  return min_cache_;
}

void Control::update_minimum_size() {
  dirty_ = true;
  // Cleared before the signal, so a listener asking for the size gets the new one. No rect moves
  // here; that waits for the next layout.
  min_valid_ = false;
  minimum_size_changed.emit();
  // A container's minimum size is made of its children's.
  if (auto* p = dynamic_cast<Control*>(parent())) p->update_minimum_size();
}

void Control::set_h_size_flags(uint8_t f) {
  h_flags_ = f;
  update_minimum_size();
}
void Control::set_v_size_flags(uint8_t f) {
  v_flags_ = f;
  update_minimum_size();
}
void Control::set_stretch_ratio(float r) {
  stretch_ratio_ = std::max(r, 0.0f);
  update_minimum_size();
}

// Works from the top down, because children read this control's size through parent_size and so
// need it settled first. Hidden children are skipped with their whole subtree and keep their last
// rect until a pass finds them visible.
void Control::layout_pass() {
  layout_children();
  for (Node& n : children()) {
    auto* c = dynamic_cast<Control*>(&n);
    if (!c || !c->visible_) continue;
    c->recompute_rect();
    c->layout_pass();
  }
}

void Control::update_layout() {
  recompute_rect();
  layout_pass();
}

// ---- Transform -----------------------------------------------------------------------------

void Control::set_scale(glm::vec2 s) {
  scale_ = s;
}
void Control::set_rotation(float r) {
  rotation_ = r;
}
void Control::set_pivot_offset(glm::vec2 p) {
  pivot_ = p;
}

// Ancestors multiply on the left, so the innermost transform acts on a point first. The climb ends
// at the first parent that is not a control.
Xform2D Control::global_transform() const {
  Xform2D t = transform();
  for (const Node* p = parent(); p; p = p->parent()) {
    const auto* c = dynamic_cast<const Control*>(p);
    if (!c) break;
    t = c->transform() * t;
  }
  return t;
}

Rect2 Control::global_rect() const {
  const Xform2D t = global_transform();
  // All four corners are needed, since rotation or a negative scale can make any of them the
  // extreme one: a 100 by 20 control turned a quarter gives a 20 by 100 box.
  const glm::vec2 c[4] = {t.apply({0, 0}), t.apply({rect_.size.x, 0}), t.apply(rect_.size),
                          t.apply({0, rect_.size.y})};
  glm::vec2 lo = c[0], hi = c[0];
  for (const auto& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

// ---- Visibility and colour -----------------------------------------------------------------

void Control::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (!v) {
    if (Gui* g = gui()) {
      // Focus must not stay inside a hidden subtree, so it is given up before listeners hear of
      // the change.
      if (Control* f = g->focus_owner(); f && (f == this || is_ancestor_of(*f))) g->release_focus();
    }
  }
  visibility_changed.emit();
  if (auto* p = dynamic_cast<Control*>(parent())) p->update_minimum_size();
}

// Plain nodes on the way are passed over. A layer ends the climb with its own flag, so nothing
// above a layer can hide what is in it.
bool Control::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (const auto* c = dynamic_cast<const Control*>(n)) {
      if (!c->visible_) return false;
    } else if (const auto* l = dynamic_cast<const CanvasLayer*>(n)) {
      return l->is_visible() && n->is_inside_tree();
    }
  }
  return is_inside_tree();
}

void Control::set_modulate(const Color& c) {
  modulate_ = c;
}
void Control::set_self_modulate(const Color& c) {
  self_modulate_ = c;
}
void Control::set_clip_contents(bool on) {
  clip_contents_ = on;
}

// ---- Drawing -------------------------------------------------------------------------------

void Control::queue_redraw() {
  dirty_ = true;
}

void Control::draw_into(Canvas& canvas) {
  draw(canvas);
  drawing.emit(canvas);
}

// ---- Theme ---------------------------------------------------------------------------------

void Control::set_theme(std::shared_ptr<Theme> theme) {
  theme_ = std::move(theme);
  theme_changed_below();
}

// A theme can change fonts and boxes, so cached minimum sizes are dropped along with the drawing.
// Children with their own theme are told too, because an item missing there is looked up here. The
// walk does not go past nodes that are not controls.
void Control::theme_changed_below() {
  dirty_ = true;
  min_valid_ = false;
  on_theme_changed();
  minimum_size_changed.emit();
  for (Node& n : children()) {
    if (auto* c = dynamic_cast<Control*>(&n)) c->theme_changed_below();
  }
}

void Control::add_theme_color_override(std::string_view name, const Color& c) {
  color_overrides_[std::string(name)] = c;
  // A colour does not affect sizes, so only the drawing is remade; the other kinds of override
  // also reset the minimum size.
  dirty_ = true;
}
void Control::add_theme_font_override(std::string_view name, std::shared_ptr<Font> font) {
  font_overrides_[std::string(name)] = std::move(font);
  theme_changed_below();
}
void Control::add_theme_font_size_override(std::string_view name, float size) {
  font_size_overrides_[std::string(name)] = size;
  theme_changed_below();
}
void Control::add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> box) {
  style_overrides_[std::string(name)] = std::move(box);
  theme_changed_below();
}
void Control::add_theme_constant_override(std::string_view name, float value) {
  constant_overrides_[std::string(name)] = value;
  theme_changed_below();
}
void Control::remove_theme_overrides() {
  color_overrides_.clear();
  font_overrides_.clear();
  font_size_overrides_.clear();
  style_overrides_.clear();
  constant_overrides_.clear();
  theme_changed_below();
}

// Walks the themes from this control up to its layer, then the default theme.
template <class Get>
static auto theme_lookup(const Control& self, Get&& get) -> decltype(get(default_theme())) {
  // An empty result from get means that the theme lacks the item, and the search goes on. The
  // default theme's answer is returned even if empty, so callers supply the last resort. Controls
  // above a plain node are not consulted, but the layer still is.
  for (const Node* n = &self; n; n = n->parent()) {
    const auto* c = dynamic_cast<const Control*>(n);
    if (!c) break;
    if (c->theme()) {
      if (auto v = get(*c->theme())) return v;
    }
  }
  if (const Theme* lt = layer_theme(&self)) {
    if (auto v = get(*lt)) return v;
  }
  return get(default_theme());
}

Color Control::theme_color(std::string_view name, std::string_view type) const {
  if (auto it = color_overrides_.find(name); it != color_overrides_.end()) return it->second;
  const std::string_view t = type.empty() ? theme_type() : type;
  auto v = theme_lookup(*this, [&](const Theme& th) { return th.color(t, name); });
  return v ? *v : Color(1.0f);
}

std::shared_ptr<Font> Control::theme_font(std::string_view name, std::string_view type) const {
  // A null font override counts as not set, unlike a null style box override, which is returned as
  // it is and hides the theme's box.
  if (auto it = font_overrides_.find(name); it != font_overrides_.end() && it->second)
    return it->second;
  const std::string_view t = type.empty() ? theme_type() : type;
  auto f = theme_lookup(*this, [&](const Theme& th) {
    auto ff = th.font(t, name);
    // A theme's default font answers for items it does not name, so a nearer theme with a default
    // wins over a farther one that names the item. Font sizes follow the same rule.
    return ff ? ff : th.default_font;
  });
  return f ? f : default_font();
}

float Control::theme_font_size(std::string_view name, std::string_view type) const {
  if (auto it = font_size_overrides_.find(name); it != font_size_overrides_.end())
    return it->second;
  const std::string_view t = type.empty() ? theme_type() : type;
  auto v = theme_lookup(*this, [&](const Theme& th) -> std::optional<float> {
    if (auto s = th.font_size(t, name)) return s;
    if (th.default_font_size > 0.0f) return th.default_font_size;
    return std::nullopt;
  });
  return v ? *v : 16.0f;
}

std::shared_ptr<StyleBox> Control::theme_stylebox(std::string_view name,
                                                  std::string_view type) const {
  if (auto it = style_overrides_.find(name); it != style_overrides_.end()) return it->second;
  const std::string_view t = type.empty() ? theme_type() : type;
  return theme_lookup(*this, [&](const Theme& th) { return th.stylebox(t, name); });
}

float Control::theme_constant(std::string_view name, std::string_view type) const {
  if (auto it = constant_overrides_.find(name); it != constant_overrides_.end()) return it->second;
  const std::string_view t = type.empty() ? theme_type() : type;
  auto v = theme_lookup(*this, [&](const Theme& th) { return th.constant(t, name); });
  return v ? *v : 0.0f;
}

// ---- Input and focus -----------------------------------------------------------------------

bool Control::has_point(glm::vec2 local) const {
  return Rect2({0, 0}, rect_.size).has_point(local);
}

Gui* Control::gui() const {
  return Gui::of(tree());
}

void Control::set_focus_mode(FocusMode m) {
  focus_mode_ = m;
  if (m == FocusMode::NONE && has_focus()) release_focus();
}

void Control::grab_focus() {
  if (focus_mode_ == FocusMode::NONE) return;
  if (Gui* g = gui()) g->set_focus(this);
}

void Control::release_focus() {
  if (Gui* g = gui(); g && g->focus_owner() == this) g->release_focus();
}

bool Control::has_focus() const {
  const Gui* g = gui();
  return g && g->focus_owner() == this;
}

void Control::notify_hover(bool on) {
  if (hovered_ == on) return;
  hovered_ = on;
  on_hover_changed(on);
  if (on) {
    mouse_entered.emit();
  } else {
    mouse_exited.emit();
  }
}

void Control::notify_focus(bool on) {
  dirty_ = true;
  on_focus_changed(on);
  if (on) {
    focus_entered.emit();
  } else {
    focus_exited.emit();
  }
}

void Control::enter_tree() {
  // New ancestors can bring another theme, so the earlier drawing and cached minimum size no
  // longer hold.
  dirty_ = true;
  min_valid_ = false;
  if (auto* p = dynamic_cast<Control*>(parent())) p->update_minimum_size();
  if (Gui* g = gui()) g->control_added.emit(*this);
}

void Control::exit_tree() {
  if (auto* p = dynamic_cast<Control*>(parent())) p->update_minimum_size();
  if (Gui* g = gui()) {
    if (g->focus_owner() == this) g->release_focus();
  }
  // Cleared without emitting mouse_exited. If it stayed set, notify_hover(true) after a return to
  // the tree would be ignored as a repeat.
  hovered_ = false;
}

// ---- Canvas layer --------------------------------------------------------------------------

CanvasLayer::CanvasLayer(std::string name, int layer) : Node(std::move(name)), layer_(layer) {}

void CanvasLayer::set_layer(int layer) {
  layer_ = layer;
}
void CanvasLayer::set_visible(bool v) {
  visible_ = v;
}

void CanvasLayer::set_theme(std::shared_ptr<Theme> theme) {
  theme_ = std::move(theme);
  for (Node& n : children()) {
    // Setting a child's own theme again leaves it as it was but runs theme_changed_below, which is
    // private to Control. The layer's theme is stored first because lookups made during that walk
    // read it.
    if (auto* c = dynamic_cast<Control*>(&n)) c->set_theme(c->theme());
  }
}

void CanvasLayer::enter_tree() {
  add_to_group("_canvas_layers");
}
void CanvasLayer::exit_tree() {}

}  // namespace zerav::ui

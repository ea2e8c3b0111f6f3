/*
 * Turns a tree of controls into one picture per frame and routes mouse, touch and key events back
 * to those controls. The canvas layers, sorted by number, are walked forwards to draw and
 * backwards to find what lies under a point, so the topmost control is found first. process()
 * advances the clocks and the frame counter; frame_unchanged() may then compose and compare, and
 * draw() reuses that composition within the same frame. Events arrive in window coordinates,
 * become logical units, and reach each control in its own coordinates. Hover, capture, focus and
 * touches are held as weak references and shared between input, tooltips and caret blinking.
 */
#include "engine/ui/gui.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/text_layout.hpp"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// Sections: tree, screen, frame, hit testing, input, focus, tooltips.

namespace zerav::ui {

Gui::Gui() : Node("Gui") {}

Gui::~Gui() {
  // Another Gui may have registered since, and its registration must survive this one's end.
  if (tree() && tree()->gui_node() == this) tree()->set_gui_node(nullptr);
}

Gui* Gui::of(const SceneTree* tree) {
  // Only a Gui sets itself as its tree's interface.
  return tree ? static_cast<Gui*>(tree->gui_node()) : nullptr;
}

void Gui::enter_tree() {
  // The last Gui to enter becomes the tree's interface.
  tree()->set_gui_node(this);
}

void Gui::exit_tree() {
  if (tree()->gui_node() == this) tree()->set_gui_node(nullptr);
}

// ---- Screen --------------------------------------------------------------------------------

void Gui::set_screen_size(glm::ivec2 pixels, glm::ivec2 window) {
  // At least one pixel each way, so that scale_ and the divisions by it stay finite. A window with
  // an empty side falls back to the pixel size for the same reason in to_logical().
  pixel_size_ = glm::max(pixels, glm::ivec2(1));
  window_size_ = window.x > 0 && window.y > 0 ? window : pixel_size_;
  const glm::vec2 px(pixel_size_);
  // On a screen 1.5 times DESIGN_HEIGHT tall the scale is 1.5, and 1920 pixels across become 1280
  // logical units.
  scale_ = content_scale_ ? px.y / DESIGN_HEIGHT : 1.0f;
  // "Expand": the height is the design's, the width follows the window's shape.
  const glm::vec2 logical = content_scale_ ? glm::vec2(px.x / scale_, DESIGN_HEIGHT) : px;
  // A resize that keeps the window's shape changes only scale_, so no layout is needed;
  // compose_control() notices the new raster scale by itself. The size is stored before the
  // signal, so listeners that ask see the new one.
  if (logical != logical_size_) {
    logical_size_ = logical;
    update_layout();
    screen_resized.emit(logical_size_);
  }
}

void Gui::set_content_scale_enabled(bool on) {
  content_scale_ = on;
  const glm::ivec2 keep = pixel_size_;
  // No real size is negative, so set_screen_size() is sure to see a change, lay out again and emit
  // the signal.
  logical_size_ = glm::vec2(-1.0f);
  set_screen_size(keep, window_size_);
}

glm::vec2 Gui::to_logical(glm::vec2 window) const {
  // With a window 960 wide showing 1280 logical units, x = 480 becomes 640.
  return window * logical_size_ / glm::vec2(window_size_);
}

std::vector<CanvasLayer*> Gui::layers_in_order() const {
  std::vector<CanvasLayer*> out;
  if (!tree()) return out;
  for (Node* n : tree()->group_members("_canvas_layers")) {
    if (auto* l = dynamic_cast<CanvasLayer*>(n)) out.push_back(l);
  }
  // Stable, so layers with equal numbers keep their group order, and drawing and hit testing agree
  // on which is on top.
  std::stable_sort(out.begin(), out.end(),
                   [](CanvasLayer* a, CanvasLayer* b) { return a->layer() < b->layer(); });
  return out;
}

// ---- Frame ---------------------------------------------------------------------------------

void Gui::update_layout() {
  for (CanvasLayer* l : layers_in_order()) {
    for (Node& n : l->children()) {
      if (auto* c = dynamic_cast<Control*>(&n); c && c->is_visible()) c->update_layout();
    }
  }
}

// `parent` maps the parent's units to screen pixels and `modulate` is the colour inherited so far.
// Children inherit modulate_, while self_modulate_ tints only the control's own drawing.
void Gui::compose_control(Control& c, const Xform2D& parent, const Color& modulate, Canvas& out) {
  if (!c.visible_) return;
  Xform2D xf = parent * c.transform();
  // Whole pixels for unrotated controls keep text and one-pixel lines sharp.
  if (xf.is_axis_aligned()) xf.origin = glm::round(xf.origin);
  const Color mod = modulate * c.modulate_;
  const float raster = xf.scale();
  // The cache holds the drawing in the control's own units, so moving or fading it needs no
  // redraw: both are applied on append. A new scale does, since text is rasterised for one size.
  if (c.dirty_ || std::abs(c.cache_scale_ - raster) > 1e-3f) {
    c.cache_.clear();
    c.cache_.set_raster_scale(raster);
    c.draw_into(c.cache_);
    c.cache_scale_ = raster;
    c.dirty_ = false;
  }
  out.append(c.cache_, xf, mod * c.self_modulate_);
  // Pushed after the control's own drawing, so only the children are clipped. The rectangle is in
  // local units, hence the transform set around it; the pop after the children must stay paired
  // with this.
  if (c.clip_contents_) {
    out.set_transform(xf);
    out.push_clip(Rect2({0, 0}, c.size()));
    out.set_transform({});
  }
  // covers() works in logical units.
  const Xform2D logical = Xform2D{{1.0f / scale_, 0}, {0, 1.0f / scale_}, {0, 0}} * xf;
  // Children before the last one that hides the whole window cannot be seen and are skipped. Null
  // means that all of them are drawn.
  const Control* from = last_cover_among(c, logical, mod.a);
  for (Node& n : c.children()) {
    auto* child = dynamic_cast<Control*>(&n);
    if (!child) continue;
    if (from && child != from) {
      // Stamped with the number of this composition, so old marks expire by themselves and need no
      // clearing.
      child->covered_in_ = compositions_;
      continue;
    }
    // The cover is reached: it and the siblings after it are drawn.
    from = nullptr;
    compose_control(*child, xf, mod, out);
  }
  if (c.clip_contents_) out.pop_clip();
}

// Later children are drawn over earlier ones, so the last cover found is the topmost. `xf` must
// map the parent's units to logical units, as covers() expects.
const Control* Gui::last_cover_among(const Node& parent, const Xform2D& xf, float alpha) const {
  const Control* last = nullptr;
  for (const Node& n : parent.children()) {
    const auto* child = dynamic_cast<const Control*>(&n);
    if (child && covers(*child, xf, alpha)) last = child;
  }
  return last;
}

void Gui::compose(Canvas& out) {
  // Sizes must be settled before the cover search and the drawing, which both read them.
  update_layout();
  out.clear();
  ++compositions_;
  const Xform2D screen{{scale_, 0}, {0, scale_}, {0, 0}};
  const auto layers = layers_in_order();
  // Everything under the last full-window opaque cover is hidden: it is left out, whole layers
  // and the top controls before it.
  const Control* from = nullptr;
  // A cover in a later layer replaces one found earlier, since it hides that too. Additive layers
  // only add light to what lies below, so they never count as covers.
  for (CanvasLayer* l : layers) {
    if (!l->is_visible() || l->additive()) continue;
    if (const Control* c = last_cover_among(*l, Xform2D{}, 1.0f)) from = c;
  }
  for (CanvasLayer* l : layers) {
    if (!l->is_visible()) continue;
    out.set_blend(l->additive() ? CanvasBlend::ADD : CanvasBlend::MIX);
    for (Node& n : l->children()) {
      auto* c = dynamic_cast<Control*>(&n);
      if (!c) continue;
      if (from && c != from) {
        c->covered_in_ = compositions_;
        continue;
      }
      from = nullptr;
      compose_control(*c, screen, Color(1.0f), out);
    }
  }
  out.set_blend(CanvasBlend::MIX);
  // Drawn last, so that it lies over all layers, and after the blend mode is back to normal.
  draw_tooltip(out);
}

bool Gui::under_cover(const Control& c) const {
  // Only the top of a skipped branch carries the mark, so the parents are searched too. Before the
  // first composition the answer is false whatever the stamps hold.
  for (const Control* p = &c; p; p = dynamic_cast<const Control*>(p->parent())) {
    if (p->covered_in_ == compositions_ && compositions_ > 0) return true;
  }
  return false;
}

void Gui::draw(render::Renderer& renderer, glm::ivec2 size, unsigned fbo) {
  // If window and pixel sizes were equal, they stay equal. If they differ, as on a high-density
  // display, the window size is kept for converting input.
  if (size != pixel_size_) set_screen_size(size, window_size_ == pixel_size_ ? size : window_size_);
  // frame_unchanged() may already have composed this frame. The mark is then spent, so another
  // draw() composes again even if process() has not run in between.
  if (composed_at_ != frames_) compose(frame_);
  composed_at_ = UINT64_MAX;
  // Creation is tried once; after a failure the flag stops a new attempt on each frame.
  if (!drawer_ && !drawer_failed_) {
    drawer_ = CanvasRenderer::create();
    drawer_failed_ = !drawer_;
  }
  if (drawer_) drawer_->draw(frame_, renderer, size, fbo);
  // What frame_unchanged() compares with next time. The versions are stored one per batch, with 0
  // for a batch without a texture, so that both lists share their indices.
  shown_ = frame_;
  shown_versions_.clear();
  for (const CanvasBatch& b : frame_.batches())
    shown_versions_.push_back(b.texture ? b.texture->version() : 0);
  has_shown_ = true;
}

bool Gui::frame_unchanged() {
  compose(frame_);
  composed_at_ = frames_;
  // Until something has been drawn there is nothing to compare with, so the frame counts as
  // changed.
  if (!has_shown_ || !frame_.same_triangles(shown_)) return false;
  const auto& batches = frame_.batches();
  for (size_t i = 0; i < batches.size(); ++i) {
    // A picture drawn by the GL (a sub-view's) may have changed under the same name.
    if (batches[i].gl_texture) return false;
    // A texture can get new pixels while the triangles stay the same; its version tells.
    if (batches[i].texture && batches[i].texture->version() != shown_versions_[i]) return false;
  }
  return true;
}

// True if this control or a descendant hides the whole window. `parent` maps to logical units and
// `alpha` is the opacity inherited from above.
bool Gui::covers(const Control& c, const Xform2D& parent, float alpha) const {
  if (!c.visible_) return false;
  const Xform2D xf = parent * c.transform();
  const float a = alpha * c.modulate_.a;
  if (a < 0.999f) return false;  // fading: the world shows through, and so through children
  // self_modulate_ does not reach the children, so a control that is itself see-through can still
  // have a covering child; the search below goes on.
  if (c.opaque_cover_ && c.self_modulate_.a >= 0.999f && xf.is_axis_aligned()) {
    const glm::vec2 p0 = xf.apply({0.0f, 0.0f});
    const glm::vec2 p1 = xf.apply(c.size());
    // Mirrored controls swap their corners, so they are sorted first. Half a unit of slack absorbs
    // rounding: in a window 1280 wide, edges at 0.3 and 1279.8 still cover.
    const glm::vec2 lo = glm::min(p0, p1), hi = glm::max(p0, p1);
    if (lo.x <= 0.5f && lo.y <= 0.5f && hi.x >= logical_size_.x - 0.5f &&
        hi.y >= logical_size_.y - 0.5f) {
      return true;
    }
  }
  for (const Node& n : c.children()) {
    if (const auto* child = dynamic_cast<const Control*>(&n)) {
      if (covers(*child, xf, a)) return true;
    }
  }
  return false;
}

bool Gui::covers_screen() const {
  for (CanvasLayer* l : layers_in_order()) {
    if (!l->is_visible() || l->additive()) continue;
    for (const Node& n : l->children()) {
      if (const auto* c = dynamic_cast<const Control*>(&n)) {
        if (covers(*c, Xform2D{}, 1.0f)) return true;
      }
    }
  }
  return false;
}

// ---- Hit testing ---------------------------------------------------------------------------

Control* Gui::hit(Control& c, const Xform2D& parent, glm::vec2 p, bool hover) const {
  // `p` is in logical units. Hidden controls take their whole branch out of the test.
  if (!c.visible_) return nullptr;
  const Xform2D xf = parent * c.transform();
  const glm::vec2 local = xf.inverse().apply(p);
  const bool inside = c.has_point(local);
  // Children of a clipping control cannot be hit outside it. Without clipping they can, even where
  // they stick out of their parent.
  if (c.clip_contents_ && !inside) return nullptr;
  // Last child first and children before their parent, the reverse of drawing order, so the
  // topmost control wins.
  for (size_t i = c.child_count(); i-- > 0;) {
    if (auto* child = dynamic_cast<Control*>(c.child(i))) {
      if (Control* h = hit(*child, xf, p, hover)) return h;
    }
  }
  // A HOVER control answers only hover queries, so clicks pass through it to what lies behind. An
  // IGNORE control never answers, though its children were tried above.
  const bool takes =
      c.mouse_filter_ == MouseFilter::HOVER ? hover : c.mouse_filter_ != MouseFilter::IGNORE;
  if (inside && takes) return &c;
  return nullptr;
}

Control* Gui::control_at(glm::vec2 logical, bool hover) const {
  const auto layers = layers_in_order();
  for (size_t li = layers.size(); li-- > 0;) {
    CanvasLayer* l = layers[li];
    if (!l->is_visible()) continue;
    for (size_t i = l->child_count(); i-- > 0;) {
      if (auto* c = dynamic_cast<Control*>(l->child(i))) {
        if (Control* h = hit(*c, {}, logical, hover)) return h;
      }
    }
  }
  return nullptr;
}

Control* Gui::touched_by(int finger) const {
  // Null for an unknown finger and for one that went down on no control.
  auto it = fingers_.find(finger);
  return it == fingers_.end() ? nullptr : it->second.control.get();
}

double Gui::touch_hold_time(int finger) const {
  auto it = fingers_.find(finger);
  // Negative means no hold: the finger is unknown or has moved beyond TOUCH_SLOP since it went
  // down.
  if (it == fingers_.end() || it->second.wandered) return -1.0;
  return time_ - it->second.down_at;
}

// ---- Input ---------------------------------------------------------------------------------

void Gui::deliver(Control* target, input::InputEvent& e, glm::vec2 logical, bool consume_on_stop) {
  // The event climbs from the target through its parents until one handles it or a STOP control
  // ends the climb. IGNORE parents are passed over, but the target itself gets the event whatever
  // its filter.
  for (Control* c = target; c && !e.handled;) {
    if (c->mouse_filter_ != MouseFilter::IGNORE || c == target) {
      // Each control gets a copy with the position in its own coordinates; only the handled flag
      // comes back.
      input::InputEvent local = e;
      local.position = c->global_transform().inverse().apply(logical);
      c->deliver_input(local);
      if (local.handled) {
        e.handled = true;
        break;
      }
      if (c->mouse_filter_ == MouseFilter::STOP) {
        // Wheel events pass false here: a STOP control that does not scroll still ends the climb,
        // but the event stays unhandled for the caller.
        if (consume_on_stop) e.handled = true;
        break;
      }
    }
    c = dynamic_cast<Control*>(c->parent());
  }
}

void Gui::update_hover(glm::vec2 logical) {
  Control* now = control_at(logical, true);
  Control* before = hovered_.get();
  if (now == before) return;
  // The tooltip delay starts anew for each control the pointer enters.
  idle_ = 0.0;
  hide_tooltip();
  if (before) before->notify_hover(false);
  hovered_ = WeakRef<Control>(now);
  if (now) now->notify_hover(true);
}

bool Gui::input(input::InputEvent& e) {
  using input::EventType;
  switch (e.type) {
    case EventType::MOUSE_MOTION: {
      const glm::vec2 p = to_logical(e.position);
      // Jitter below half a unit does not restart the tooltip delay. Emulated motion leaves a
      // tooltip up, so one shown by holding a finger survives the finger's small movements.
      if (glm::distance(p, mouse_) > 0.5f) {
        idle_ = 0.0;
        if (tooltip_text_.size() && !e.emulated) hide_tooltip();
      }
      mouse_ = p;
      // During a press the capturing control gets all motion, even outside its bounds, and hover
      // stays as it was.
      if (Control* cap = capture_.get()) {
        input::InputEvent local = e;
        local.position = cap->global_transform().inverse().apply(p);
        cap->deliver_input(local);
        e.handled = true;
        break;
      }
      update_hover(p);
      if (Control* h = hovered_.get()) deliver(h, e, p, true);
      break;
    }
    case EventType::MOUSE_BUTTON: {
      const glm::vec2 p = to_logical(e.position);
      mouse_ = p;
      if (e.pressed) {
        hide_tooltip();
        // A second button pressed during a capture goes to the capturing control, wherever the
        // pointer is.
        Control* target = capture_.get();
        if (!target) {
          update_hover(p);
          target = control_at(p);
        }
        if (!target) {
          // A press on empty space drops the focus and stays unhandled.
          release_focus();
          break;
        }
        if (target->focus_mode() != FocusMode::NONE) {
          target->grab_focus();
          // Set after grab_focus(), because set_focus() clears the flag. The redraw is for
          // controls that show pointer focus differently from keyboard focus.
          if (focus_.get() == target && !focus_by_pointer_) {
            focus_by_pointer_ = true;
            target->queue_redraw();
          }
        }
        if (!capture_) capture_ = WeakRef<Control>(target);
        // One bit per held button, so the capture lasts until the last is released: buttons 1 and
        // 3 give binary 1010. The clamp keeps the shift within the mask for odd button numbers.
        capture_buttons_ |= 1 << std::clamp(e.button, 0, 15);
        deliver(target, e, p, true);
        e.handled = true;
      } else {
        // Read before the capture is dropped, so that the last release still reaches the control
        // that got the press.
        Control* cap = capture_.get();
        capture_buttons_ &= ~(1 << std::clamp(e.button, 0, 15));
        if (capture_buttons_ == 0) capture_.reset();
        if (cap) {
          input::InputEvent local = e;
          local.position = cap->global_transform().inverse().apply(p);
          cap->deliver_input(local);
          e.handled = true;
        }
        // Hover stood still during the capture; catch up with where the pointer is now.
        update_hover(p);
      }
      break;
    }
    case EventType::MOUSE_WHEEL: {
      const glm::vec2 p = to_logical(e.position);
      if (Control* target = control_at(p)) deliver(target, e, p, false);
      break;
    }
    case EventType::TOUCH:
    case EventType::TOUCH_DRAG: {
      const glm::vec2 p = to_logical(e.position);
      Control* target = nullptr;
      if (e.type == EventType::TOUCH && e.pressed) {
        target = control_at(p);
        // Recorded even when nothing was hit, so the finger's later events find an empty target
        // instead of whatever lies under them.
        Finger f;
        f.control = WeakRef<Control>(target);
        f.start = p;
        f.down_at = time_;
        fingers_[e.finger] = f;
      } else {
        auto it = fingers_.find(e.finger);
        if (it == fingers_.end()) break;
        target = it->second.control.get();
        // Stays set if the finger comes back, so a drag never turns into a hold.
        if (glm::distance(p, it->second.start) > TOUCH_SLOP) it->second.wandered = true;
        if (e.type == EventType::TOUCH && !e.pressed) fingers_.erase(it);
      }
      if (!target) break;
      // A finger's later events go to the control it first touched, wherever it is now.
      input::InputEvent local = e;
      local.position = target->global_transform().inverse().apply(p);
      target->deliver_input(local);
      if (local.handled) {
        e.handled = true;
      } else if (e.finger == 0) {
        // A control that takes only the mouse gets the first finger as the mouse now, and the
        // touch counts as handled so that the game does not see it too (the router then drops
        // the emulated copy that follows).
        input::InputEvent m = e;
        // Copied from the original event, not the local one, because input() converts the position
        // from window coordinates again.
        m.type = e.type == EventType::TOUCH ? EventType::MOUSE_BUTTON : EventType::MOUSE_MOTION;
        m.button = e.type == EventType::TOUCH ? input::MOUSE_LEFT : 0;
        m.emulated = true;
        m.handled = false;
        input(m);
        if (m.handled || target->mouse_filter_ == MouseFilter::STOP) e.handled = true;
      } else if (target->mouse_filter_ == MouseFilter::STOP) {
        e.handled = true;  // another finger on a stopping control goes no further
      }
      break;
    }
    case EventType::KEY:
    case EventType::TEXT: {
      Control* f = focus_.get();
      // Focus on a hidden control gets no keys, and they stay unhandled.
      if (!f || !f->is_visible_in_tree()) break;
      // Tab belongs to the form before any field sees it: a field that kept it would take the
      // next keys typed for the field after it. Focus the pointer gave elsewhere (a game
      // button) leaves Tab to the game.
      if (e.type == EventType::KEY && e.scancode == SDL_SCANCODE_TAB &&
          f->focus_mode() == FocusMode::ALL && (e.modifiers & (KMOD_CTRL | KMOD_ALT)) == 0) {
        // The release is handled as well as the press, and also when there is nowhere to move to,
        // so that no half of a Tab reaches the game.
        if (e.pressed) move_focus((e.modifiers & KMOD_SHIFT) != 0);
        e.handled = true;
        break;
      }
      // Keys climb from the focused control to its parents until one handles them; mouse filters
      // play no part.
      for (Control* c = f; c && !e.handled; c = dynamic_cast<Control*>(c->parent())) {
        c->deliver_input(e);
      }
      break;
    }
  }
  return e.handled;
}

// ---- Focus ---------------------------------------------------------------------------------

void Gui::reset_caret_blink() {
  // The caret starts visible with a full blink interval ahead.
  caret_on_ = true;
  caret_clock_ = 0.0;
}

void Gui::set_focus(Control* c) {
  Control* before = focus_.get();
  if (c == before) return;
  focus_by_pointer_ = false;
  reset_caret_blink();
  // Stored before the two notifications, so handlers that ask for the focus see the new control.
  // Null clears the focus.
  focus_ = WeakRef<Control>(c);
  if (before) before->notify_focus(false);
  if (c) c->notify_focus(true);
}

bool Gui::move_focus(bool backwards) {
  Control* f = focus_.get();
  if (!f) return false;
  // The ring is built from the nearest ancestor that is a focus scope, or from the topmost control
  // if there is none. The focused control's own scope flag does not count.
  Control* scope = f;
  for (Control* c = f; c; c = dynamic_cast<Control*>(c->parent())) {
    scope = c;
    if (c != f && c->focus_scope()) break;
  }
  std::vector<Control*> ring;
  auto gather = [&ring](auto& self, Control& c) -> void {
    // Tab order is tree order, parents before children. A hidden control drops its whole branch,
    // while a disabled button drops only itself.
    if (!c.is_visible()) return;
    const auto* b = dynamic_cast<const BaseButton*>(&c);
    if (c.focus_mode() == FocusMode::ALL && !(b && b->disabled())) ring.push_back(&c);
    for (Node& n : c.children())
      if (auto* child = dynamic_cast<Control*>(&n)) self(self, *child);
  };
  gather(gather, *scope);
  const auto at = std::find(ring.begin(), ring.end(), f);
  if (ring.empty() || (ring.size() == 1 && at != ring.end())) return false;
  const size_t n = ring.size();
  size_t i = 0;
  // The focused control may be missing from the ring, for instance when its focus mode is not ALL;
  // start from an end instead.
  if (at == ring.end()) {
    i = backwards ? n - 1 : 0;
  } else {
    const size_t k = static_cast<size_t>(at - ring.begin());
    // Adding n first keeps the unsigned index from going below zero: in a ring of 3, backwards
    // from 0 gives (0 + 3 - 1) % 3 = 2.
    i = backwards ? (k + n - 1) % n : (k + 1) % n;
  }
  ring[i]->grab_focus();
  // False if the control did not take the focus, or if it passed on at once.
  return focus_.get() == ring[i];
}

bool Gui::is_typing() const {
  Control* f = focus_.get();
  return f && dynamic_cast<TextField*>(f);
}

// ---- Tooltips ------------------------------------------------------------------------------

void Gui::show_tooltip(const std::string& text, glm::vec2 logical) {
  tooltip_text_ = text;
  tooltip_pos_ = logical;
}

void Gui::hide_tooltip() {
  tooltip_text_.clear();
}

void Gui::process(double delta) {
  // Makes an earlier composition stale, so the next draw() composes anew unless frame_unchanged()
  // does so first.
  ++frames_;
  time_ += delta;
  idle_ += delta;
  if (Control* f = focus_.get(); f && is_typing()) {
    caret_clock_ += delta;
    if (caret_clock_ >= CARET_BLINK) {
      caret_clock_ = 0.0;
      caret_on_ = !caret_on_;
      f->queue_redraw();
    }
  }
  Control* h = hovered_.get();
  // Waits for the pointer to rest, and not during a press. A tooltip already up is left alone, so
  // its text and place stay fixed until it is hidden.
  if (h && !capture_ && tooltip_text_.empty() && idle_ >= TOOLTIP_DELAY &&
      !h->tooltip_text().empty() && h->is_visible_in_tree()) {
    show_tooltip(h->tooltip_text(), mouse_ + glm::vec2(14.0f, 18.0f));
  }
  // A finger held still on a control with a tooltip shows it.
  for (auto& [finger, f] : fingers_) {
    Control* c = f.control.get();
    if (c && !f.wandered && time_ - f.down_at >= TOUCH_HOLD_SECONDS && tooltip_text_.empty() &&
        !c->tooltip_text().empty()) {
      // Above the finger, which would otherwise hide it.
      show_tooltip(c->tooltip_text(), f.start + glm::vec2(0.0f, -48.0f));
    }
  }
}

void Gui::draw_tooltip(Canvas& out) {
  if (tooltip_text_.empty()) return;
  // The tooltip takes its look from the theme of the control it tells about.
  const Control* owner = hovered_.get();
  for (const auto& [finger, f] : fingers_) {
    if (Control* c = f.control.get()) owner = c;
  }
  const Theme& th = default_theme();
  auto font = owner ? owner->theme_font("font", "TooltipLabel") : th.default_font;
  if (!font) font = default_font();
  const float size = 14.0f;
  const auto lines = wrap_text(*font, tooltip_text_, size, {.width = 320.0f});
  float w = 0.0f;
  for (const auto& l : lines) w = std::max(w, l.width);
  const float lh = font->line_height(size);
  auto panel = owner ? owner->theme_stylebox("panel", "TooltipPanel") : nullptr;
  if (!panel) panel = th.stylebox("TooltipPanel", "panel");
  // Margins run left, top, right, bottom, as the box size and the text start below use them.
  const glm::vec4 m = panel ? panel->content_margin : glm::vec4(6.0f);
  glm::vec2 box(w + m.x + m.z, lh * static_cast<float>(lines.size()) + m.y + m.w);
  glm::vec2 pos = tooltip_pos_;
  // Kept on screen: in a window 1280 wide, a box of 200 asked for at 1200 moves to 1080. A box
  // larger than the window is pinned to the top left, so the upper bound never falls below zero.
  pos = glm::clamp(pos, glm::vec2(0.0f), glm::max(logical_size_ - box, glm::vec2(0.0f)));
  out.set_transform({{scale_, 0}, {0, scale_}, glm::round(pos * scale_)});
  out.set_raster_scale(scale_);
  if (panel) panel->draw(out, Rect2({0, 0}, box));
  const Color color = owner ? owner->theme_color("font_color", "TooltipLabel")
                            : th.color("TooltipLabel", "font_color").value_or(Color(1.0f));
  // Centres the text within its line: for a line height of 20, ascent 13 and descent 4, the
  // baseline lies 13 + 1.5 below the top margin.
  float y = m.y + font->ascent(size) + (lh - font->ascent(size) - font->descent(size)) * 0.5f;
  for (const auto& l : lines) {
    out.draw_string(*font, {m.x, y}, l.text, size, color);
    y += lh;
  }
  out.set_transform({});
  out.set_raster_scale(0.0f);
}

}  // namespace zerav::ui

/*
 * Sizes and places nested controls in two passes. Minimum sizes are combined upwards from the
 * visible children, then layout hands each child a rectangle in the container's own coordinates.
 * The two passes of a container must use the same child list, separations and margins, or the
 * children will not fit the minimum that was reported. Spacing comes from theme constants and
 * style boxes. The scroll area differs: it reports no height of its own and keeps an offset that
 * layout, input and drawing share.
 */
#include "engine/ui/containers.hpp"

#include <algorithm>
#include <cmath>

// Sections: Container, BoxContainer, GridContainer, FlowContainer, MarginContainer,
// CenterContainer, PanelContainer and Panel, ColorRect, ScrollContainer.

namespace zerav::ui {

// ---- Container -----------------------------------------------------------------------------

Container::Container(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::PASS);
}

// Nodes that are not controls are skipped along with hidden ones, so neither takes up a cell or a
// separation. The list is rebuilt on each call and holds plain pointers that own nothing.
std::vector<Control*> Container::managed() const {
  std::vector<Control*> out;
  for (Node& n : children()) {
    if (auto* c = dynamic_cast<Control*>(&n); c && c->is_visible()) out.push_back(c);
  }
  return out;
}

// The two axes are handled independently. Fill wins over the shrink flags, and with no flag set
// the child sits at the start with its minimum size.
void Container::fit_by_flags(Control& child, const Rect2& area) {
  const glm::vec2 min = child.combined_minimum_size();
  Rect2 r = area;
  auto axis = [&](uint8_t flags, int i) {
    if (flags & SIZE_FILL) return;
    // Capped at the area, so a child with a larger minimum is cut down to it and the offsets below
    // cannot go negative.
    const float size = std::min(min[i], area.size[i]);
    float start = area.position[i];
    // Floored to stay on whole pixels: a 40 wide child in an area of 101 is offset by 30, not
    // 30.5.
    if (flags & SIZE_SHRINK_CENTER) start += std::floor((area.size[i] - size) * 0.5f);
    if (flags & SIZE_SHRINK_END) start += area.size[i] - size;
    r.position[i] = start;
    r.size[i] = size;
  };
  axis(child.h_size_flags(), 0);
  axis(child.v_size_flags(), 1);
  fit_child(child, r);
}

// ---- BoxContainer --------------------------------------------------------------------------

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), vertical_(vertical) {}

void BoxContainer::set_alignment(BoxAlign a) {
  align_ = a;
  update_minimum_size();
}

// Sums the children along the box and takes the largest across it: heights 20, 30 and 10 with a
// separation of 4 need 60 + 2 * 4 = 68.
glm::vec2 BoxContainer::get_minimum_size() const {
  // Index 0 is x and 1 is y, which lets the same code serve both directions.
  const int main = vertical_ ? 1 : 0, cross = 1 - main;
  glm::vec2 out(0.0f);
  const auto kids = managed();
  for (const Control* c : kids) {
    const glm::vec2 m = c->combined_minimum_size();
    out[main] += m[main];
    out[cross] = std::max(out[cross], m[cross]);
  }
  if (kids.size() > 1) out[main] += separation() * static_cast<float>(kids.size() - 1);
  return out;
}

// Starts each child at its minimum, grows the expanding ones into the free space, then walks along
// the box placing them. The cross axis offers each child the full size, and its flags decide how
// much it takes.
void BoxContainer::layout_children() {
  const auto kids = managed();
  if (kids.empty()) return;
  const int main = vertical_ ? 1 : 0, cross = 1 - main;
  const float sep = separation();
  const float total = size()[main];
  std::vector<float> sizes(kids.size());
  std::vector<bool> stretching(kids.size());
  float used = sep * static_cast<float>(kids.size() - 1);
  float ratio_sum = 0.0f;
  for (size_t i = 0; i < kids.size(); ++i) {
    sizes[i] = kids[i]->combined_minimum_size()[main];
    used += sizes[i];
    const uint8_t flags = vertical_ ? kids[i]->v_size_flags() : kids[i]->h_size_flags();
    stretching[i] = (flags & SIZE_EXPAND) != 0;
    if (stretching[i]) ratio_sum += kids[i]->stretch_ratio();
  }
  // Free space goes to the expanding children by their stretch ratios; a child whose share
  // would be below its minimum keeps its minimum and leaves the sharing.
  float free_space = std::max(total - used, 0.0f);
  // The pool is the whole room of the expanding children, minimums included, not just the free
  // space. With a total of 300, no separation, a fixed child of 100 and two equal expanding ones
  // with minimums 20 and 150, the pool is 200 and each share 100. The second keeps its 150, which
  // leaves 50 for the first.
  if (ratio_sum > 0.0f && free_space > 0.0f) {
    float pool = total - sep * static_cast<float>(kids.size() - 1);
    for (size_t i = 0; i < kids.size(); ++i)
      if (!stretching[i]) pool -= sizes[i];
    // Each child that drops out shrinks the share of the others and may push another below its
    // minimum, so passes repeat until one drops nobody. Each repeat needs a dropped child, so the
    // loop ends.
    bool again = true;
    while (again) {
      again = false;
      for (size_t i = 0; i < kids.size(); ++i) {
        if (!stretching[i]) continue;
        const float share = pool * kids[i]->stretch_ratio() / ratio_sum;
        if (share < sizes[i]) {
          stretching[i] = false;
          pool -= sizes[i];
          ratio_sum -= kids[i]->stretch_ratio();
          again = true;
        }
      }
    }
    for (size_t i = 0; i < kids.size(); ++i) {
      if (stretching[i] && ratio_sum > 0.0f) sizes[i] = pool * kids[i]->stretch_ratio() / ratio_sum;
    }
    // Expanding children use up the free space, so alignment has no effect beside them.
    free_space = 0.0f;
  }
  // When the children do not fit, free space is 0: each alignment starts at 0 and the overflow
  // runs past the end.
  float pos = 0.0f;
  if (align_ == BoxAlign::CENTER) pos = std::floor(free_space * 0.5f);
  if (align_ == BoxAlign::END) pos = free_space;
  for (size_t i = 0; i < kids.size(); ++i) {
    // Whole pixels, with the rounding error carried to the next child.
    const float start = std::round(pos);
    // Both edges are rounded from the exact position, so neighbours without separation meet with
    // no gap. Three sizes of 33.4 end at 33, 67 and 100, giving widths of 33, 34 and 33.
    const float end = std::round(pos + sizes[i]);
    Rect2 area;
    area.position[main] = start;
    area.size[main] = end - start;
    area.position[cross] = 0.0f;
    area.size[cross] = size()[cross];
    fit_by_flags(*kids[i], area);
    pos += sizes[i] + sep;
  }
}

// ---- GridContainer -------------------------------------------------------------------------

GridContainer::GridContainer(std::string name) : Container(std::move(name)) {}

void GridContainer::set_columns(int c) {
  // At least one column, because the count is used as a divisor.
  columns_ = std::max(c, 1);
  update_minimum_size();
}

glm::vec2 GridContainer::get_minimum_size() const {
  const auto kids = managed();
  const size_t cols = static_cast<size_t>(columns_);
  // Rounds up so that a partial last row counts: 7 children in 3 columns need (7 + 2) / 3 = 3
  // rows, and no children need none.
  const size_t rows = (kids.size() + cols - 1) / cols;
  std::vector<float> cw(cols, 0.0f), rh(rows, 0.0f);
  for (size_t i = 0; i < kids.size(); ++i) {
    const glm::vec2 m = kids[i]->combined_minimum_size();
    // Children fill row by row: with 3 columns, child 5 goes to column 2 of row 1.
    cw[i % cols] = std::max(cw[i % cols], m.x);
    rh[i / cols] = std::max(rh[i / cols], m.y);
  }
  glm::vec2 out(0.0f);
  // Columns beyond the number of children add neither width nor separation.
  const size_t used_cols = std::min(cols, kids.size());
  for (size_t c = 0; c < used_cols; ++c) out.x += cw[c];
  for (float h : rh) out.y += h;
  if (used_cols > 1) out.x += theme_constant("h_separation") * static_cast<float>(used_cols - 1);
  if (rows > 1) out.y += theme_constant("v_separation") * static_cast<float>(rows - 1);
  return out;
}

void GridContainer::layout_children() {
  const auto kids = managed();
  if (kids.empty()) return;
  // The same cap as in get_minimum_size().
  const size_t cols = std::min(static_cast<size_t>(columns_), kids.size());
  const size_t rows = (kids.size() + cols - 1) / cols;
  const float hs = theme_constant("h_separation"), vs = theme_constant("v_separation");
  std::vector<float> cw(cols, 0.0f), rh(rows, 0.0f);
  std::vector<bool> cexp(cols, false), rexp(rows, false);
  for (size_t i = 0; i < kids.size(); ++i) {
    const glm::vec2 m = kids[i]->combined_minimum_size();
    cw[i % cols] = std::max(cw[i % cols], m.x);
    rh[i / cols] = std::max(rh[i / cols], m.y);
    // One expanding child is enough to make its whole column or row expand.
    if (kids[i]->h_size_flags() & SIZE_EXPAND) cexp[i % cols] = true;
    if (kids[i]->v_size_flags() & SIZE_EXPAND) rexp[i / cols] = true;
  }
  // Works like the sharing in BoxContainer, but with equal parts. For a total of 300, a fixed
  // track of 50 and expanding ones of 40 and 180, the pool is 250 and each part 125. The 180 track
  // keeps its size, and the 40 track gets the remaining 70. Sizes stay untouched when nothing
  // expands or no room is left.
  auto share = [](std::vector<float>& sizes, const std::vector<bool>& exp, float total) {
    float used = 0.0f;
    size_t n = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      used += sizes[i];
      if (exp[i]) ++n;
    }
    if (n == 0 || total <= used) return;
    // Expanding tracks end equal where they can (each keeps at least its minimum).
    float pool = total;
    for (size_t i = 0; i < sizes.size(); ++i)
      if (!exp[i]) pool -= sizes[i];
    std::vector<bool> e = exp;
    bool again = true;
    while (again) {
      again = false;
      size_t m = 0;
      for (bool b : e) m += b;
      if (m == 0) return;
      const float each = pool / static_cast<float>(m);
      for (size_t i = 0; i < sizes.size(); ++i) {
        if (e[i] && sizes[i] > each) {
          e[i] = false;
          pool -= sizes[i];
          again = true;
        }
      }
      // Sizes are written only after a pass in which no track dropped out, so the comparisons
      // above see the original minimums.
      if (!again)
        for (size_t i = 0; i < sizes.size(); ++i)
          if (e[i]) sizes[i] = each;
    }
  };
  // Separations are taken off first, so only the room for the tracks themselves is shared.
  share(cw, cexp, size().x - hs * static_cast<float>(cols - 1));
  share(rh, rexp, size().y - vs * static_cast<float>(rows - 1));
  float y = 0.0f;
  for (size_t r = 0; r < rows; ++r) {
    float x = 0.0f;
    for (size_t c = 0; c < cols; ++c) {
      const size_t i = r * cols + c;
      // The last row may be partly filled.
      if (i >= kids.size()) break;
      fit_by_flags(*kids[i],
                   Rect2(std::round(x), std::round(y), std::round(cw[c]), std::round(rh[r])));
      x += cw[c] + hs;
    }
    y += rh[r] + vs;
  }
}

// ---- FlowContainer -------------------------------------------------------------------------

FlowContainer::FlowContainer(std::string name) : Container(std::move(name)) {}

// A dry run of the wrapping in layout_children(). Both must break rows by the same rule, or the
// reported height will not match the rows placed.
float FlowContainer::height_for(float width) const {
  const float hs = theme_constant("h_separation"), vs = theme_constant("v_separation");
  float x = 0.0f, y = 0.0f, row = 0.0f;
  bool first = true;
  for (const Control* c : managed()) {
    const glm::vec2 m = c->combined_minimum_size();
    // x already includes the separation after the previous child, so this tests the right edge of
    // the next one. With a width of 100, children of 40 and a separation of 10, the edges are 40,
    // 90 and 140, so the third wraps. `first` keeps an oversized first child from leaving an empty
    // row above it.
    if (!first && x + m.x > width) {
      y += row + vs;
      x = 0.0f;
      row = 0.0f;
    }
    x += m.x + hs;
    row = std::max(row, m.y);
    first = false;
  }
  return y + row;
}

glm::vec2 FlowContainer::get_minimum_size() const {
  float w = 0.0f;
  for (const Control* c : managed()) w = std::max(w, c->combined_minimum_size().x);
  // The height depends on the current width, which is why on_resized() asks for a new minimum.
  // While the control is narrower than its widest child, that child's width is used instead.
  return {w, height_for(std::max(size().x, w))};
}

void FlowContainer::layout_children() {
  const float hs = theme_constant("h_separation"), vs = theme_constant("v_separation");
  float x = 0.0f, y = 0.0f, row = 0.0f;
  bool first = true;
  for (Control* c : managed()) {
    const glm::vec2 m = c->combined_minimum_size();
    if (!first && x + m.x > size().x) {
      y += row + vs;
      x = 0.0f;
      row = 0.0f;
    }
    // Children get exactly their minimum size at the top of the row; size flags play no part here.
    fit_child(*c, Rect2(x, y, m.x, m.y));
    x += m.x + hs;
    row = std::max(row, m.y);
    first = false;
  }
}

// ---- MarginContainer -----------------------------------------------------------------------

MarginContainer::MarginContainer(std::string name) : Container(std::move(name)) {}

void MarginContainer::set_margins(float l, float t, float r, float b) {
  add_theme_constant_override("margin_left", l);
  add_theme_constant_override("margin_top", t);
  add_theme_constant_override("margin_right", r);
  add_theme_constant_override("margin_bottom", b);
}

glm::vec4 MarginContainer::margins() const {
  // Packed as left, top, right, bottom, so x + z is the horizontal total and y + w the vertical
  // one.
  return {theme_constant("margin_left"), theme_constant("margin_top"),
          theme_constant("margin_right"), theme_constant("margin_bottom")};
}

glm::vec2 MarginContainer::get_minimum_size() const {
  glm::vec2 out(0.0f);
  // Children share one area and lie over each other, so the largest counts, not the sum.
  for (const Control* c : managed()) out = glm::max(out, c->combined_minimum_size());
  const glm::vec4 m = margins();
  return out + glm::vec2(m.x + m.z, m.y + m.w);
}

void MarginContainer::layout_children() {
  const glm::vec4 m = margins();
  // A size of 200 by 100 with margins of 10 at the sides and 5 above and below leaves 180 by 90,
  // starting at (10, 5).
  const Rect2 area(m.x, m.y, size().x - m.x - m.z, size().y - m.y - m.w);
  for (Control* c : managed()) fit_by_flags(*c, area);
}

// ---- CenterContainer -----------------------------------------------------------------------

CenterContainer::CenterContainer(std::string name) : Container(std::move(name)) {}

glm::vec2 CenterContainer::get_minimum_size() const {
  glm::vec2 out(0.0f);
  for (const Control* c : managed()) out = glm::max(out, c->combined_minimum_size());
  return out;
}

void CenterContainer::layout_children() {
  for (Control* c : managed()) {
    const glm::vec2 m = c->combined_minimum_size();
    // A child larger than the container gets a negative offset and overhangs both sides evenly:
    // 140 in 100 starts at -20.
    fit_child(*c, Rect2(glm::floor((size() - m) * 0.5f), m));
  }
}

// ---- PanelContainer and Panel --------------------------------------------------------------

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
  set_mouse_filter(MouseFilter::STOP);
}

glm::vec2 PanelContainer::get_minimum_size() const {
  glm::vec2 out(0.0f);
  for (const Control* c : managed()) out = glm::max(out, c->combined_minimum_size());
  auto box = theme_stylebox("panel");
  // Without a "panel" style there is no padding, and layout_children() likewise gives the children
  // the full size.
  return out + (box ? box->minimum_size() : glm::vec2(0.0f));
}

void PanelContainer::draw(Canvas& canvas) {
  if (auto box = theme_stylebox("panel")) box->draw(canvas, Rect2({0, 0}, size()));
}

void PanelContainer::layout_children() {
  auto box = theme_stylebox("panel");
  const Rect2 area = box ? box->content_rect(Rect2({0, 0}, size())) : Rect2({0, 0}, size());
  for (Control* c : managed()) fit_by_flags(*c, area);
}

Panel::Panel(std::string name) : Control(std::move(name)) {}

void Panel::draw(Canvas& canvas) {
  if (auto box = theme_stylebox("panel")) box->draw(canvas, Rect2({0, 0}, size()));
}

ColorRect::ColorRect(std::string name, Color color) : Control(std::move(name)), color_(color) {}

void ColorRect::set_color(const Color& c) {
  color_ = c;
  // The colour does not affect the size, so a redraw is enough and no layout is requested.
  queue_redraw();
}

void ColorRect::draw(Canvas& canvas) {
  canvas.draw_rect(Rect2({0, 0}, size()), color_);
}

// ---- ScrollContainer -----------------------------------------------------------------------

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
  // The child is placed at a negative offset and can be taller than the area, so whatever sticks
  // out has to be cut off.
  set_clip_contents(true);
  set_mouse_filter(MouseFilter::STOP);
}

glm::vec2 ScrollContainer::get_minimum_size() const {
  // The height scrolls; the width is the content's.
  float w = 0.0f;
  for (const Control* c : managed()) w = std::max(w, c->combined_minimum_size().x);
  // Reporting the content's height would make a parent grow the area to fit it, leaving nothing to
  // scroll.
  return {w, 0.0f};
}

float ScrollContainer::max_scroll() const {
  // The content height comes from the last layout. Before the first one it is 0, so the limit is 0
  // and set_scroll() cannot move the view.
  return std::max(content_h_ - size().y, 0.0f);
}

void ScrollContainer::set_scroll(float v) {
  const float clamped = std::clamp(v, 0.0f, max_scroll());
  // Leaves early when clamping gives the current offset, so pushing against a limit causes no
  // redraw.
  if (clamped == scroll_) return;
  scroll_ = clamped;
  queue_redraw();
  // Children move without redrawing: only their positions change.
  const auto kids = managed();
  if (!kids.empty())
    fit_child(*kids.front(), Rect2(0, -scroll_, kids.front()->size().x, content_h_));
}

// Measures the first visible child, settles the offset against the new limits and places the child
// shifted up by it. Further children are not placed.
void ScrollContainer::layout_children() {
  const auto kids = managed();
  if (kids.empty()) return;
  Control& child = *kids.front();
  // Must be read before content_h_ changes, because max_scroll() depends on it. With a view of 200
  // and content of 500, an offset of 300 is the end; if the content grows to 560 and following is
  // on, the offset moves to 360. Content that fits also counts as being at the end, so the first
  // overflow is followed too.
  const bool was_at_end = scroll_ >= max_scroll() - 0.5f;
  const float before = content_h_;
  // The child gives up 8 pixels of width for the bar and its gap, but only when it is too tall for
  // the view.
  const float bar = child.combined_minimum_size().y > size().y ? BAR_WIDTH + 2.0f : 0.0f;
  const float width = size().x - bar;
  // A short child is stretched to the height of the view.
  content_h_ = std::max(child.combined_minimum_size().y, size().y);
  if (follow_ && was_at_end && content_h_ > before) scroll_ = max_scroll();
  // Shrunken content or a taller view can leave the old offset beyond the limit.
  scroll_ = std::clamp(scroll_, 0.0f, max_scroll());
  fit_child(child, Rect2(0, -scroll_, width, content_h_));
  if (content_h_ != before) queue_redraw();
}

void ScrollContainer::draw(Canvas& canvas) {
  // Nothing to scroll means no bar, and it keeps the division by max_scroll() below from dividing
  // by zero.
  if (max_scroll() <= 0.0f) return;
  const float h = size().y;
  // The thumb covers the same fraction of the track as the view does of the content: a view of 200
  // over 800 gives 50. The lower bound keeps it large enough to grab in long content.
  const float thumb = std::max(h * h / content_h_, 24.0f);
  // The thumb travels only h - thumb: with 150 of travel, an offset of 300 out of 600 puts it at
  // 75.
  const float y = (h - thumb) * scroll_ / max_scroll();
  const Rect2 track(size().x - BAR_WIDTH, 0, BAR_WIDTH, h);
  canvas.draw_rounded_rect(track, glm::vec4(3.0f), rgb(0x070a14, 0.6f));
  canvas.draw_rounded_rect(Rect2(track.position.x, y, BAR_WIDTH, thumb), glm::vec4(3.0f),
                           rgb(0x7a6434, 0.9f));
}

void ScrollContainer::gui_input(input::InputEvent& e) {
  using input::EventType;
  if (e.type == EventType::MOUSE_WHEEL && e.wheel.y != 0.0f) {
    const float before = scroll_;
    // A positive wheel value lowers the offset, moving the view towards the top by 48 pixels per
    // unit.
    set_scroll(scroll_ - e.wheel.y * WHEEL_STEP);
    // Accepted only if the view moved, so at a limit the event is left unaccepted.
    if (scroll_ != before) accept(e);
    return;
  }
  const bool press = (e.type == EventType::MOUSE_BUTTON && e.button == input::MOUSE_LEFT) ||
                     e.type == EventType::TOUCH;
  if (press && e.pressed && !e.emulated) {
    // A finger anywhere, or the mouse on the bar, drags the view.
    if (e.type == EventType::TOUCH || e.position.x >= size().x - BAR_WIDTH - 2.0f) {
      dragging_ = true;
      // Drags are measured from the press and not from the previous event, so movement beyond a
      // limit does not shift the anchor.
      drag_from_ = e.position.y;
      scroll_from_ = scroll_;
      accept(e);
    }
  } else if (press && !e.pressed) {
    // Only the release that ends a drag is accepted here; others just pass through.
    if (dragging_) accept(e);
    dragging_ = false;
  } else if (dragging_ && (e.type == EventType::MOUSE_MOTION || e.type == EventType::TOUCH_DRAG)) {
    const float dy = e.position.y - drag_from_;
    if (e.type == EventType::TOUCH_DRAG) {
      // A finger moves the content itself, one to one: 30 pixels down lowers the offset by 30.
      set_scroll(scroll_from_ - dy);
    } else if (max_scroll() > 0.0f) {
      const float h = size().y;
      const float thumb = std::max(h * h / content_h_, 24.0f);
      // The mouse moves the thumb, so its travel is scaled up to the scroll range. With a view of
      // 200, content of 800 and a thumb of 50, 10 pixels scroll 10 * 600 / 150 = 40. The thumb
      // formula must match the one in draw() for the thumb to stay under the pointer, and the
      // lower bound of 1 avoids dividing by zero when the thumb fills the track.
      set_scroll(scroll_from_ + dy * max_scroll() / std::max(h - thumb, 1.0f));
    }
    accept(e);
  }
}

}  // namespace zerav::ui

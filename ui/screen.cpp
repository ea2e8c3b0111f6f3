/*
 * Provides the page frame, open fade, shared records and widget helpers that screens build on. A
 * screen calls `build` once, fills `body`, and overrides `refresh` and `refresh_status`. Setters
 * store a record and redraw only a visible screen; `open` refreshes after showing, so a hidden
 * screen catches up then. `clear` and `kept` work as a pair, since cleared children can remain
 * attached for a while.
 */
#include "ui/screen.hpp"

#include "engine/core/tween.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

namespace zerav {

namespace {

// The 1 px rule under the title row.
struct Rule : ui::Control {
  Rule() : ui::Control("Linea") {
    set_custom_minimum_size({0, 1});
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  void draw(ui::Canvas& c) override { c.draw_rect(ui::Rect2({0, 0}, size()), UI::GOLD_DIM); }
};

}  // namespace

// Level starts at 1 and both maxima at 100, the other numbers at 0. `set_status` replaces this
// record whole rather than merging into it, so keys absent from a new record are gone.
Dict BaseScreen::default_status() {
  Dict potions;
  potions.set("potion_hp", 0);
  potions.set("potion_chi", 0);
  Dict d;
  for (std::string_view k : {"crystals", "steel", "power"}) d.set(k, 0);
  d.set("max_hp", 100);
  d.set("max_chi", 100);
  d.set("level", 1);
  for (std::string_view k : {"gold", "stones", "cores", "seals", "wards"}) d.set(k, 0);
  d.set("potions", potions);
  return d;
}

BaseScreen::BaseScreen(std::string name) : ui::Control(std::move(name)) {
  set_anchors_preset(ui::Preset::FULL_RECT);
  set_focus_scope(true);
  hide();
}

void BaseScreen::build(std::string_view title_text) {
  // `body` doubles as the built flag; without this test a second call would add another page on
  // top of the first.
  if (body) return;
  set_anchors_preset(ui::Preset::FULL_RECT);
  set_mouse_filter(ui::MouseFilter::STOP);
  auto& col = make_child<ui::VBoxContainer>("Pagina");
  col.set_anchors_preset(ui::Preset::FULL_RECT);
  // Right and bottom offsets are negative because they count from the far edges: in a parent 1280
  // wide the column runs from 28 to 1252.
  col.set_offsets(MARGIN, MARGIN, -MARGIN, -MARGIN);
  col.add_theme_constant_override("separation", 12);
  auto& row = col.make_child<ui::HBoxContainer>("Cabecera");
  row.add_theme_constant_override("separation", 16);
  title_ = &text(row, title_text, 30, ui::lightened(UI::GOLD, 0.4f), true);
  title_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  title_->set_outline_size(4);
  resources_ = &text(row, "", 16, UI::BONE);
  resources_->set_h_align(ui::HAlign::RIGHT);
  // The resources label takes the spare width, which pushes the close button to the right end of
  // the row.
  resources_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  resources_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  close_ = &button(row.make_child<ui::Button>("Cerrar"), CLOSE, [this] { hide(); });
  // Set after `button`, which has already raised the minimum to TOUCH by TOUCH, so this widens it
  // to 150.
  close_->set_custom_minimum_size({150, TOUCH});
  col.make_child<Rule>();
  body = &col.make_child<ui::HBoxContainer>("Cuerpo");
  body->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  body->set_alignment(ui::BoxAlign::CENTER);
  body->add_theme_constant_override("separation", 30);
  hide();
}

const std::string& BaseScreen::resources() const {
  // A static empty string gives the returned reference something lasting to point at when the page
  // has no title row.
  static const std::string none;
  return resources_ ? resources_->text() : none;
}

const std::string& BaseScreen::title() const {
  static const std::string none;
  return title_ ? title_->text() : none;
}

void BaseScreen::draw(ui::Canvas& c) {
  c.draw_rect(ui::Rect2({0, 0}, size()), ui::Color(0.03f, 0.025f, 0.05f, 0.95f));
}

void BaseScreen::open() {
  show();
  // Made transparent before the tween starts, so the page does not flash at full strength. Outside
  // the tree the alpha is put straight back to 1.
  set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.0f));
  if (is_inside_tree()) {
    auto& t = create_tween();
    t.property([this](float a) { set_modulate(ui::Color(1.0f, 1.0f, 1.0f, a)); }, 0.0f, 1.0f, FADE)
        .ease(Ease::QUAD_OUT);
  } else {
    set_modulate(ui::Color(1.0f));
  }
  refresh();
}

void BaseScreen::set_gear(const Dict& record) {
  gear = record;
  if (is_visible()) refresh();
}

void BaseScreen::set_daily(const Dict& record) {
  daily = record;
  if (is_visible()) refresh();
}

void BaseScreen::set_status(const Dict& record) {
  // An equal record stops here, so repeated updates cost no redraw.
  if (record == status) return;
  status = record;
  // The resources line is updated even while hidden. After it only `refresh_status` runs, not
  // `refresh`, which lets a screen keep its rows on a status change.
  if (resources_) {
    resources_->set_text(fmt::format("Poder {}     Cristales {}     Hierro {}",
                                     status.get_int("power"), status.get_int("crystals"),
                                     status.get_int("steel")));
  }
  if (is_visible()) refresh_status();
}

ui::Button& BaseScreen::button(ui::Button& b, std::string_view caption,
                               std::function<void()> action) {
  b.set_text(caption);
  // Keeps a larger minimum set earlier and raises only what falls short: 30 x 60 becomes 48 x 60.
  const glm::vec2 least = b.custom_minimum_size();
  b.set_custom_minimum_size({std::max(least.x, TOUCH), std::max(least.y, TOUCH)});
  b.set_focus_mode(ui::FocusMode::NONE);
  b.add_theme_stylebox_override(
      "disabled", UI::box(ui::rgb(0x1d1925), 10, ui::with_alpha(UI::GOLD_DIM, 0.35f)));
  // Adds a handler on each call, so pass a given button through here once.
  b.pressed.connect(*this, std::move(action));
  return b;
}

void BaseScreen::clear(ui::Control& parent) {
  if (!parent.is_inside_tree()) {
    while (parent.child_count() > 0) parent.child(parent.child_count() - 1)->free();
    return;
  }
  // `kept` returns a separate vector and leaves out children already queued, so a second clear in
  // the same frame does not queue them again.
  for (Node* n : kept(parent)) {
    // Queued nodes stay in the tree until they are freed; hiding them keeps old and new rows from
    // showing together.
    if (auto* c = dynamic_cast<ui::Control*>(n)) c->hide();
    n->queue_free();
  }
}

std::vector<Node*> BaseScreen::kept(const ui::Control& parent) {
  std::vector<Node*> out;
  for (Node& n : parent.children()) {
    if (!n.is_queued_for_deletion()) out.push_back(&n);
  }
  return out;
}

ui::Label& BaseScreen::text(ui::Control& parent, std::string_view content, float size,
                            const ui::Color& colour, bool serif) {
  auto& l = parent.make_child<ui::Label>("Texto", std::string(content));
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  if (serif) l.add_theme_font_override("font", UI::serif());
  return l;
}

}  // namespace zerav

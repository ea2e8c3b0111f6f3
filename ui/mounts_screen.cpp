/*
 * Shows one card per entry of the mount table, plus a summary and a ride button, all derived from
 * a small state record. set_state() reduces the incoming data to three fields and, when they
 * differ from the stored ones, has refresh() rebuild the row of cards. The buttons only emit
 * signals: the screen changes once new data arrives through set_state().
 */
#include "ui/mounts_screen.hpp"

#include "shared/mount_rules.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

namespace zerav {

namespace {

bool listed(const List& list, std::string_view id) {
  for (const Value& v : list)
    if (v.is_text() && v.text() == id) return true;
  return false;
}

// The mount emblem of the interface art, tinted; a plain disc without the picture.
struct Emblem : ui::Control {
  ui::Color tint;
  Emblem() : ui::Control("Emblema") {
    set_custom_minimum_size({64.0f, 64.0f});
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  void draw(ui::Canvas& c) override {
    // The picture is looked up on each draw, so the disc gives way as soon as the art can be
    // found.
    if (auto art = UI::art("menu/mount_64")) {
      c.draw_texture_rect(art, ui::Rect2({0.0f, 0.0f}, size()), tint);
    } else {
      c.draw_circle(size() * 0.5f, 26.0f, ui::with_alpha(tint, 0.8f));
    }
  }
};

}  // namespace

MountCard::MountCard() : ui::PanelContainer("Montura") {
  add_theme_stylebox_override("panel", UI::box(ui::rgb(0x15121d), 14, ui::Color(0, 0, 0, 0)));
  set_custom_minimum_size({300.0f, 0.0f});
}

void MountCard::draw(ui::Canvas& c) {
  // The panel's background goes first, or it would cover the frame.
  ui::PanelContainer::draw(c);
  const ui::Rect2 r({0.0f, 0.0f}, size());
  if (state == "active") {
    c.draw_rect(r, MountsScreen::ACTIVE_FRAME, false, 3.0f);
  } else if (state == "owned") {
    c.draw_rect(r, UI::GOLD, false, 1.0f);
  } else {
    c.draw_rect(r, ui::with_alpha(UI::GOLD_DIM, 0.5f), false, 1.0f);
  }
}

std::string MountsScreen::card_state(const Dict& mount, std::string_view id) {
  // The active test comes first because the chosen mount is normally in the owned list as well.
  // With a and b owned and a active, a gives "active", b "owned" and any other id "locked".
  if (mount.get_text("active") == id) return "active";
  if (listed(mount.sub_list("owned"), id)) return "owned";
  return "locked";
}

std::string MountsScreen::ride_caption(const Dict& mount) {
  if (mount.get_bool("mounted")) return "Bajarse (Z)";
  if (!mount.get_text("active").empty()) return "Montar (Z)";
  return "Todavía no tenés montura";
}

MountsScreen::MountsScreen() : GameScreen("mounts", "Monturas") {
  build(title());
  auto& page = body->make_child<ui::VBoxContainer>("Pagina");
  page.add_theme_constant_override("separation", 18);
  summary_ = &text(page, "", 17, UI::BONE);
  cards_ = &page.make_child<ui::HBoxContainer>("Tarjetas");
  cards_->add_theme_constant_override("separation", 20);
  ride_ = &button(page.make_child<ui::Button>("Montar"), "", [this] { mount_pressed.emit(); });
  ride_->set_custom_minimum_size({320.0f, TOUCH});
  ride_->set_h_size_flags(ui::SIZE_SHRINK_CENTER);
  // Has to come last, since refresh() uses the three widgets created above. With no data yet it
  // shows every mount locked and the ride button disabled.
  refresh();
}

void MountsScreen::set_state(const Dict& data) {
  // Only what the cards show: the summon and cooldown clocks that tick in the same record would
  // rebuild the cards at the snapshot rate.
  const Dict shown{{"owned", data.get("owned")},
                   {"active", data.get_text("active")},
                   {"mounted", data.get_bool("mounted")}};
  if (shown == state) return;
  state = shown;
  // A hidden screen only stores the state; its cards stay as they were until refresh() runs.
  if (is_visible()) refresh();
}

void MountsScreen::refresh() {
  clear(*cards_);
  int64_t owned = 0;
  // Counting over the table rather than the owned list keeps repeated or unknown ids out of the
  // total.
  for (const MountRules::Mount& m : MountRules::MOUNTS)
    if (listed(state.sub_list("owned"), m.id)) ++owned;
  summary_->set_text(fmt::format(
      "Tenés {} de {}. Montado vas más rápido; al pelear o recibir un golpe te bajás solo.", owned,
      MountRules::MOUNTS.size()));
  for (const MountRules::Mount& m : MountRules::MOUNTS) {
    auto& card = cards_->make_child<MountCard>();
    card.state = card_state(state, m.id);
    const bool locked = card.state == "locked";
    const ui::Color tint = locked
                               ? ui::Color(0.35f, 0.35f, 0.4f, 1.0f)
                               : ui::Color(float(m.tint.r), float(m.tint.g), float(m.tint.b), 1.0f);
    auto& col = card.make_child<ui::VBoxContainer>("Contenido");
    col.add_theme_constant_override("separation", 8);
    auto& emblem = col.make_child<Emblem>();
    emblem.tint = tint;
    emblem.set_h_size_flags(ui::SIZE_SHRINK_CENTER);
    card.name =
        &text(col, m.name.empty() ? m.id : m.name, 20, locked ? UI::MUTED : UI::GOLD_LIGHT, true);
    card.name->set_h_align(ui::HAlign::CENTER);
    card.source =
        &text(col, fmt::format("Se gana: {}", m.source.empty() ? "?" : m.source), 14, UI::MUTED);
    card.source->set_h_align(ui::HAlign::CENTER);
    // The handler runs long after this loop has ended, so it captures its own copy of the id.
    const std::string id(m.id);
    const char* caption = card.state == "active" ? "Elegida" : locked ? "Bloqueada" : "Elegir";
    card.choose = &button(col.make_child<ui::Button>("Elegir"), caption,
                          [this, id] { world_requested.emit("mount_choose", id); });
    // Only an owned mount that isn't the current one can be chosen; the active and locked cards
    // keep a disabled button as a label.
    card.choose->set_disabled(card.state != "owned");
  }
  ride_->set_text(ride_caption(state));
  ride_->set_disabled(state.get_text("active").empty());
}

std::vector<MountCard*> MountsScreen::cards() const {
  std::vector<MountCard*> out;
  // The cast holds because refresh() puts nothing but MountCard in this row. It also clears the
  // row, so don't keep these pointers across a refresh.
  for (Node* n : kept(*cards_)) out.push_back(static_cast<MountCard*>(n));
  return out;
}

}  // namespace zerav

/*
 * Builds the preview panel once, on entering the tree, and from then on replaces only the weapon
 * model under a holder node when the hero or the skin changes. A step saves the new skin, rebuilds
 * the model and then tells listeners. Every frame sways the holder and decides whether the small
 * 3D view is worth rendering.
 */
#include "ui/skin_picker.hpp"

#include "art/bow.hpp"
#include "art/kit.hpp"
#include "art/weapons.hpp"
#include "engine/core/files.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/gui.hpp"
#include "shared/classes.hpp"
#include "shared/skins.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace zerav {

std::string SkinPicker::last_skin() {
  const auto text = files::read_user_text(SAVED);
  return Skins::sanitize(text ? text::trim(*text) : std::string());
}

// The result views the static FRAMES table, so it outlives the hero string passed in.
std::string_view SkinPicker::kind_for(std::string_view hero) {
  const std::string_view kind = Classes::stats(hero).weapon;
  for (const Frame& f : FRAMES)
    if (f.kind == kind) return f.kind;
  return "sword";
}

SkinPicker::SkinPicker() : ui::Control("Cosmeticos") {
  selected = last_skin();
}

void SkinPicker::enter_tree() {
  ui::Control::enter_tree();
  build();
}

void SkinPicker::draw(ui::Canvas& c) {
  UI::box(UI::PANEL, 6, UI::GOLD_DIM)->draw(c, ui::Rect2({0, 0}, size()));
}

void SkinPicker::build() {
  if (built_) return;
  built_ = true;
  // Read again because another picker may have saved a step since this one was constructed.
  selected = last_skin();
  auto& col = make_child<ui::VBoxContainer>("Columna");
  col.set_anchors_preset(ui::Preset::FULL_RECT);
  col.set_offsets(6, 6, -6, -6);
  auto& stage = col.make_child<ui::SubViewportContainer>("Escenario");
  stage.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  view_ = &stage.make_child<render::SubViewport>("Vista", glm::ivec2(128, 128));
  view_->msaa = 4;
  view_->environment().ambient_color = {0.604f, 0.643f, 0.753f};
  stage.set_viewport(view_);
  auto& light = view_->make_child<render::DirectionalLight3D>("Luz");
  light.set_rotation({-0.7f, 0.7f, 0.0f});
  light.energy = 1.3f;
  camera_ = &view_->make_child<render::Camera3D>("Camara");
  camera_->projection = render::Camera3D::Projection::ORTHOGONAL;
  camera_->keep_aspect = render::Camera3D::KeepAspect::WIDTH;
  camera_->set_position({0.0f, 0.0f, 4.0f});
  camera_->make_current();

  auto& row = col.make_child<ui::HBoxContainer>("Fila");
  // The call order gives the row its layout: left arrow, name, right arrow. The press handler
  // copies `by`, since the lambda's own parameters are gone by the time of a press.
  const auto arrow = [&](std::string_view text, int by) {
    auto& b = row.make_child<ui::Button>("Flecha", std::string(text));
    b.set_custom_minimum_size({40, 34});
    b.set_tooltip_text(std::string(TIP));
    b.set_focus_mode(ui::FocusMode::NONE);
    b.pressed.connect(*this, [this, by] { step(by); });
  };
  arrow("<", -1);
  name_ = &row.make_child<ui::Label>("Nombre");
  name_->add_theme_font_size_override("font_size", 14);
  name_->set_h_align(ui::HAlign::CENTER);
  name_->set_v_align(ui::VAlign::CENTER);
  name_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  name_->set_overrun(ui::Overrun::ELLIPSIS);
  arrow(">", 1);
  rebuild();
}

// Before the panel is built this only stores the hero; build() ends in rebuild(), which then picks
// it up.
void SkinPicker::set_hero(std::string_view hero) {
  hero_ = Classes::sanitize(hero);
  if (built_) rebuild();
}

// The file is written before `changed` fires, so a listener that calls last_skin() already reads
// the new skin.
void SkinPicker::step(int by) {
  selected = Skins::step(selected, by);
  files::write_user_text(SAVED, selected);
  if (built_) rebuild();
  changed.emit();
}

// Needs view_, camera_ and name_, so it runs only from build() onwards.
void SkinPicker::rebuild() {
  if (holder_) {
    // The old weapon goes at the end of the frame; outside a tree it goes now.
    holder_->set_name("SoporteViejo");
    if (holder_->is_inside_tree()) {
      holder_->queue_free();
    } else {
      holder_->free();
    }
  }
  holder_ = &view_->make_child<Node3D>("Soporte");
  const std::string kind(kind_for(hero_));
  const Classes::HeroEntry& h = Classes::stats(hero_);
  const auto wrap = Kit::material(h.trim);
  auto& model = holder_->make_child<Node3D>("Modelo");
  // The hero's own model comes first; only when custom() reports false does the generic model of
  // the kind get built. Bows skip both and are built below.
  const bool own = kind != "bow" && Weapons::custom(model, hero_, selected, kind);
  if (!own) {
    if (kind == "fan") {
      Weapons::fan(model, h.trim, selected);
    } else if (kind == "orb") {
      Weapons::orb(model, h.trim, selected);
    } else if (kind == "dagger") {
      Weapons::dagger(model, wrap, "c45cff", selected);
    } else if (kind == "spear") {
      Weapons::spear(model, wrap, "ff7a45", selected);
    } else if (kind == "staff") {
      Weapons::staff(model, wrap, "7fd4ff", selected);
    } else if (kind == "sword") {
      Weapons::sword(model, wrap, "7fd8ff", selected);
    }
  }
  if (kind == "bow") {
    // The bow stands still at the model node, undrawn: one node for both hands and the body.
    auto bow = std::make_unique<Bow>();
    bow->left_hand = bow->right_hand = bow->body = &model;
    bow->skin = selected;
    model.add_child(std::move(bow)).build();
  }
  // The offset shifts the turned model so that its middle sits at the holder's origin, the point
  // it sways around. The camera keeps its width, so `size` is the visible width: a sword gets 0.62
  // * 2.3 = 1.426 units.
  float offset = 0.0f, half = 0.62f;
  for (const Frame& f : FRAMES)
    if (f.kind == kind) offset = f.offset, half = f.half;
  if (kind == "fan") {
    model.set_rotation({-std::numbers::pi_v<float> / 2.0f, 0.0f, 0.0f});
    model.set_position({0.0f, -offset, 0.0f});
  } else if (kind != "bow") {
    model.set_rotation({0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f});
    model.set_position({-offset, 0.0f, 0.0f});
  }
  camera_->size = kind == "bow" ? 2.4f : half * 2.3f;
  const bool level = kind == "orb" || kind == "bow" || kind == "fan";
  // Swords, daggers, spears and staffs lean by 0.28 rad, about 16 degrees. process() changes only
  // the y angle, so this lean survives the sway.
  holder_->set_rotation({0.0f, 0.0f, level ? 0.0f : 0.28f});
  name_->set_text(fmt::format("{}  {}/{}", Skins::title(hero_, selected),
                              Skins::index_of(selected) + 1, Skins::LIST.size()));
}

void SkinPicker::process(double delta) {
  if (view_) {
    // Hidden or under a full-window page it draws nothing; seen, at the previews' rate.
    const ui::Gui* gui = ui::Gui::of(tree());
    const bool seen = is_visible_in_tree() && !(gui && gui->under_cover(*this));
    // Rendering is off by default and asked for one frame at a time. pace_ is not advanced while
    // the panel is unseen, because the && stops before it.
    view_->update = render::SubViewport::Update::DISABLED;
    if (seen && pace_.due(delta)) view_->request_render();
  }
  if (!holder_) return;
  clock_ += delta;
  glm::vec3 r = holder_->rotation();
  // Swings 0.5 rad to either side, about 7 seconds per cycle. clock_ is not reset by a rebuild, so
  // a new skin carries on at the same point of the swing.
  r.y = float(std::sin(0.9 * clock_) * 0.5);
  holder_->set_rotation(r);
}

}  // namespace zerav

/*
 * Draws the party panel and the invite prompt, and turns their buttons into signals. The panel has
 * two sources joined by member id: set_party replaces the roster and leader, while set_players
 * replaces the health, class and chi readings. Row numbers come from others(), which layout, kick
 * and draw all use, so a kick button and the row beside it mean the same member. Changes to my_id
 * take effect on the buttons at the next layout. The prompt runs its own countdown through step,
 * and both controls queue a redraw when what they show has changed.
 */
#include "ui/party_frame.hpp"

#include "shared/classes.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
const ui::Color AMBER = ui::rgb(0xe0a93b);
const ui::Color CHI_TONE = ui::rgb(0x2f9fd0);

// Shapes are written in units of 0.6 r around o, with y growing downwards: for r = 20, p(1, -1)
// lies 12 right of the centre and 12 above it. Lines never get thinner than 2. An unknown or empty
// weapon becomes a small dot.
void weapon_glyph(ui::Canvas& c, glm::vec2 o, float r, std::string_view weapon,
                  const ui::Color& col) {
  const float s = 0.6f * r;
  const float w = std::max(2.0f, 0.16f * r);
  const auto p = [&](float x, float y) { return o + glm::vec2(x, y) * s; };
  if (weapon == "sword" || weapon == "spear") {
    c.draw_line(p(-1, 1), p(1, -1), col, w, true);
    if (weapon == "spear") {
      const glm::vec2 head[3] = {p(1, -1), p(0.3f, -0.9f), p(0.9f, -0.3f)};
      c.draw_polygon(head, col, true);
    }
  } else if (weapon == "dagger") {
    c.draw_line(p(-0.6f, 0.6f), p(0.6f, -0.6f), col, w, true);
  } else if (weapon == "bow") {
    c.draw_arc(p(-0.4f, 0), s, -PI / 2.6f, PI / 2.6f, 10, col, w, true);
    c.draw_line(p(0.15f, -0.8f), p(0.15f, 0.8f), col, w / 2.0f, true);
  } else if (weapon == "orb") {
    c.draw_circle(o, 0.6f * s, col);
  } else if (weapon == "staff") {
    c.draw_line(p(0, -1.1f), p(0, 1.1f), col, w, true);
  } else if (weapon == "fan") {
    // With y pointing down, 1.5 PI is straight up, so the arc from 1.2 to 1.8 PI spreads evenly
    // above its centre.
    c.draw_arc(p(0, 0.6f), 1.2f * s, 1.2f * PI, 1.8f * PI, 10, col, 1.5f * w, true);
  } else {
    c.draw_circle(o, 0.35f * s, col);
  }
}

// The whole text must be a number. For "12a" from_chars reads 12 but stops before the end, so ok
// is false; empty and overflowing text fail through err. The value counts only when ok is true.
int64_t whole_key(const std::string& key, bool& ok) {
  int64_t v = 0;
  const auto [end, err] = std::from_chars(key.data(), key.data() + key.size(), v);
  ok = err == std::errc() && end == key.data() + key.size();
  return v;
}

ui::Button& flat_button(ui::Control& parent, std::string name, std::string_view text,
                        std::string_view tip, float font_size) {
  auto& b = parent.make_child<ui::Button>(std::move(name));
  b.set_text(text);
  b.set_tooltip_text(std::string(tip));
  b.set_focus_mode(ui::FocusMode::NONE);
  b.add_theme_font_size_override("font_size", font_size);
  return b;
}

}  // namespace

// ---- Drawing rules -----------------------------------------------------------------------

ui::Color PartyFrame::class_tone(std::string_view hero) {
  if (!Classes::has(hero)) return UI::MUTED;
  return UI::hex_color(Classes::stats(hero).trim);
}

std::shared_ptr<render::Texture> PartyFrame::portrait(std::string_view hero, float radius) {
  if (!Classes::has(hero)) return nullptr;
  // A radius of 32 means a disc 64 across and still takes the small picture; anything larger takes
  // the large one.
  const int size = radius <= 32.0f ? int(PORTRAIT_SMALL) : int(PORTRAIT_LARGE);
  return UI::art(fmt::format("portraits/{}_{}", hero, size));
}

// Tries three looks in turn: the class emblem for small discs, then the portrait, then a plain
// disc with the weapon drawn in code. Unknown heroes reach the last one with an empty weapon,
// which gives the dot. A fallen member is greyed in all three, and the gold ring is drawn last so
// it covers the disc's edge.
void PartyFrame::emblem(ui::Canvas& c, glm::vec2 centre, float r, std::string_view hero,
                        bool down) {
  const bool known = Classes::has(hero);
  if (r <= 32.0f && known && UI::art(fmt::format("emblems/{}_64", hero))) {
    c.draw_circle(centre, r, ui::with_alpha(UI::NIGHT_LOW, 0.95f));
    const ui::Color tint = down ? ui::Color(0.5f, 0.5f, 0.52f, 1.0f) : ui::Color(1.0f);
    UI::glyph(c, fmt::format("emblems/{}", hero), centre, 1.5f * r, tint);
  } else if (auto tex = portrait(hero, r)) {
    UI::disc(c, tex, centre, r, down ? ui::Color(0.45f, 0.45f, 0.48f, 1.0f) : ui::Color(1.0f));
  } else {
    c.draw_circle(centre, r, down ? ui::rgb(0x333338) : ui::darkened(class_tone(hero), 0.35f));
    weapon_glyph(c, centre, r, known ? Classes::stats(hero).weapon : std::string_view{},
                 down ? UI::MUTED : UI::BONE);
  }
  c.draw_arc(centre, r, 0.0f, 2.0f * PI, 32, UI::GOLD, std::max(1.4f, 0.08f * r), true);
}

// A level of 0 or less counts as unknown and leaves the bare name; level 12 gives "name [NV. 12]".
std::string PartyFrame::name_line(std::string_view name, int64_t level) {
  if (level > 0) return fmt::format("{} [NV. {}]", name, level);
  return std::string(name);
}

// Both limits belong to the lower band: exactly half health is already amber, and exactly LOW_AT
// is vermilion.
ui::Color PartyFrame::health_tone(double fraction) {
  if (fraction > 0.5) return UI::JADE;
  if (fraction > LOW_AT) return AMBER;
  return UI::VERMILION;
}

void PartyFrame::crown(ui::Canvas& c, glm::vec2 at) {
  // The drawn shape below is used when the glyph call reports that it put nothing on the canvas.
  if (UI::glyph(c, "accion/leader", at, 16.0f)) return;
  static constexpr std::array<glm::vec2, 7> SHAPE = {
      glm::vec2(-6, 4), glm::vec2(-6, -3), glm::vec2(-3, 0), glm::vec2(0, -5),
      glm::vec2(3, 0),  glm::vec2(6, -3),  glm::vec2(6, 4)};
  std::array<glm::vec2, 8> pts;
  for (size_t i = 0; i < SHAPE.size(); ++i) pts[i] = at + SHAPE[i];
  pts[7] = pts[0];
  // The fill takes the seven corners without the repeated closing point, which is there for the
  // outline.
  c.draw_polygon(std::span(pts.data(), SHAPE.size()), UI::GOLD_LIGHT, true);
  c.draw_polyline(pts, UI::INK, 1.0f, true);
}

// ---- The frame ---------------------------------------------------------------------------

PartyFrame::PartyFrame() : ui::Control("Grupo") {
  set_mouse_filter(ui::MouseFilter::IGNORE);  // only the buttons take the pointer
  set_size({WIDTH, HEADER + ROW + 4.0f});
  leave_ = &flat_button(*this, "Salir", "Salir", "Dejar el grupo", 15.0f);
  leave_->set_position({172.0f, 0.0f});
  leave_->set_size({76.0f, TOUCH});
  leave_->pressed.connect(*this, [this] { party_requested.emit("leave", ""); });
  for (int i = 0; i < KICKS; ++i) {
    auto& b = flat_button(*this, fmt::format("Echar{}", i), "×", "Echar del grupo", 20.0f);
    b.set_flat(true);
    b.set_position({204.0f, HEADER + ROW * float(i)});
    b.set_size({TOUCH, TOUCH});
    // The button holds a row number, not a member, so kick looks up who is in that row at the
    // moment of the press.
    b.pressed.connect(*this, [this, i] { kick(i); });
    b.hide();
    kicks_[size_t(i)] = &b;
  }
  hide();
}

// Keeps the roster's order and leaves out the local player, who has no row.
std::vector<PartyFrame::Member> PartyFrame::others() const {
  std::vector<Member> out;
  for (const Member& m : members_)
    if (m.id != my_id) out.push_back(m);
  return out;
}

// Entries that are not dictionaries are skipped. A view without members empties the roster, and
// layout then hides the frame.
void PartyFrame::set_party(const Dict& view) {
  members_.clear();
  for (const Value& v : view.sub_list("members")) {
    if (!v.is_dict()) continue;
    members_.push_back({v.dict().get_int("id"), v.dict().get_text("name")});
  }
  leader_ = view.get_int("leader", 0);
  layout();
}

void PartyFrame::layout() {
  set_visible(!members_.empty());
  const int n = int(others().size());
  // Room for one row is kept even when the player is the sole member.
  set_size({WIDTH, HEADER + ROW * float(std::max(1, n)) + 4.0f});
  const bool leading = leader_ == my_id;
  // Kick buttons show for the leader alone, and just beside rows that hold someone.
  for (int i = 0; i < KICKS; ++i) kicks_[size_t(i)]->set_visible(leading && i < n);
  ++redraws_;
  queue_redraw();
}

void PartyFrame::kick(int i) {
  const std::vector<Member> list = others();
  // The roster may hold fewer rows than there are buttons, so the index is checked before it is
  // used.
  if (i < 0 || i >= int(list.size())) return;
  party_requested.emit("kick", list[size_t(i)].name);
}

void PartyFrame::set_players(const List& players, const Dict& party_chi) {
  if (members_.empty()) return;
  std::map<int64_t, double> chi;
  for (const auto& [key, value] : party_chi) {
    bool ok = false;
    // Chi arrives keyed by the id as text; keys that are not whole numbers and values that are not
    // numeric are dropped.
    const int64_t id = whole_key(key, ok);
    if (ok && (value.is_int() || value.is_float())) chi[id] = value.as_float();
  }
  std::map<int64_t, Vitals> fresh;
  for (const Value& v : players) {
    if (!v.is_dict()) continue;
    const Dict& p = v.dict();
    Vitals out;
    out.hp = p.get_float("hp");
    // A maximum of at least 1 keeps the division in draw_row away from zero.
    out.max_hp = std::max(1.0, p.get_float("max_hp", 1.0));
    out.dead = p.get_bool("dead");
    out.hero = p.get_text("hero");
    out.level = p.get_int("level", 0);
    const int64_t id = p.get_int("id");
    // Chi is scaled from 0-100 to 0-1: 45 becomes 0.45, 130 is held at 1, and a value that is not
    // finite becomes 0. A player without an entry keeps the field's default.
    if (auto it = chi.find(id); it != chi.end())
      out.chi = std::isfinite(it->second) ? std::clamp(it->second / 100.0, 0.0, 1.0) : 0.0;
    fresh[id] = std::move(out);
  }
  // An identical set of readings ends here, so repeated updates cost no redraw.
  if (fresh == vitals_) return;
  vitals_ = std::move(fresh);
  ++redraws_;
  queue_redraw();
}

void PartyFrame::draw(ui::Canvas& c) {
  if (members_.empty()) return;
  const glm::vec2 s = size();
  c.draw_gradient_rect(ui::Rect2({0.0f, 0.0f}, s), ui::with_alpha(UI::NIGHT_LOW, 0.8f),
                       ui::with_alpha(UI::NIGHT_LOW, 0.0f), false);
  UI::corners(c, ui::Rect2({0.0f, 0.0f}, s), 18.0f);
  c.draw_line({0.0f, 0.5f}, {s.x / 2.0f, 0.5f}, UI::GOLD, 1.0f);
  c.draw_line({0.0f, 44.0f}, {s.x / 2.0f, 44.0f}, ui::with_alpha(UI::GOLD_DIM, 0.6f), 1.0f);
  // Crossed swords.
  const glm::vec2 o{20.0f, 24.0f};
  c.draw_line(o + glm::vec2(-7, 7), o + glm::vec2(7, -7), UI::GOLD_LIGHT, 2.0f, true);
  c.draw_line(o + glm::vec2(7, 7), o + glm::vec2(-7, -7), UI::GOLD_LIGHT, 2.0f, true);
  c.draw_line(o + glm::vec2(-8, 3), o + glm::vec2(-3, 8), UI::GOLD_LIGHT, 2.0f, true);
  c.draw_line(o + glm::vec2(8, 3), o + glm::vec2(3, 8), UI::GOLD_LIGHT, 2.0f, true);
  const ui::Font& font = *UI::sans();
  const std::string title = fmt::format("Grupo  {}/{}", members_.size(), KICKS + 1);
  c.draw_string(font, {36.0f, 30.0f}, title, 16.0f, UI::GOLD_LIGHT, UI::outlined(4.0f));
  // The local player has no row to carry a crown, so their leadership is shown after the title,
  // placed by the title's measured width.
  if (leader_ == my_id) crown(c, {46.0f + font.measure(title, 16.0f), 25.0f});
  const std::vector<Member> list = others();
  for (size_t i = 0; i < list.size(); ++i) draw_row(c, list[i], HEADER + ROW * float(i));
}

// A member without readings is labelled "lejos", and a dead one "caído"; both return before the
// bars are filled.
void PartyFrame::draw_row(ui::Canvas& c, const Member& m, float y) {
  const auto it = vitals_.find(m.id);
  const Vitals* v = it == vitals_.end() ? nullptr : &it->second;
  const bool down = v && v->dead;
  emblem(c, {EMBLEM_X, y + 22.0f}, EMBLEM, v ? std::string_view(v->hero) : std::string_view{},
         down);
  float start = TEXT_X;
  if (m.id == leader_) {
    crown(c, {49.0f, y + 13.0f});
    start = 60.0f;
  }
  ui::TextStyle name = UI::outlined(4.0f);
  // The name is clipped 48 short of the frame's right edge, and a leader's name has less room
  // because it starts after the crown.
  name.clip_width = std::max(1.0f, WIDTH - start - 48.0f);
  const ui::Font& font = *UI::sans();
  c.draw_string(font, {start, y + 19.0f}, name_line(m.name, v ? v->level : 0), 15.0f,
                down ? UI::MUTED : UI::BONE, name);
  c.draw_rect(ui::Rect2(TEXT_X, y + 27.0f, BAR.x, BAR.y), ui::with_alpha(UI::NIGHT_LOW, 0.92f));
  if (!v || down) {
    const bool far = !v;
    c.draw_string(font, {200.0f, y + 35.0f}, far ? "lejos" : "caído", 13.0f,
                  far ? ui::darkened(UI::BONE, 0.15f) : ui::lightened(UI::VERMILION, 0.3f),
                  UI::outlined(3.0f));
    return;
  }
  // Health above the maximum fills the bar and no more; 30 of 120 fills a quarter of it.
  const double fraction = std::clamp(v->hp / v->max_hp, 0.0, 1.0);
  if (fraction > 0.0) {
    const ui::Color tone = health_tone(fraction);
    c.draw_gradient_rect(ui::Rect2(TEXT_X, y + 27.0f, BAR.x * float(fraction), BAR.y),
                         ui::lightened(tone, 0.3f), ui::darkened(tone, 0.3f));
  }
  // A negative chi draws no bar at all, while 0 draws the empty trough.
  if (v->chi >= 0.0) {
    c.draw_rect(ui::Rect2(TEXT_X, y + 36.0f, BAR.x, CHI_BAR), ui::with_alpha(UI::NIGHT_LOW, 0.92f));
    if (v->chi > 0.0)
      c.draw_rect(ui::Rect2(TEXT_X, y + 36.0f, BAR.x * float(v->chi), CHI_BAR), CHI_TONE);
  }
}

// ---- The invite prompt -------------------------------------------------------------------

PartyInvite::PartyInvite() : ui::Control("Invitacion") {
  set_size(SIZE);
  set_mouse_filter(ui::MouseFilter::IGNORE);
  const auto button = [this](std::string_view text, const std::string& op, float x) {
    auto& b = make_child<ui::Button>(std::string(text));
    b.set_text(text);
    b.set_position({x, 50.0f});
    b.set_size({130.0f, 32.0f});
    b.set_focus_mode(ui::FocusMode::NONE);
    b.add_theme_font_size_override("font_size", 15.0f);
    // The lambda keeps its own copy of op, since the string passed in is gone once the constructor
    // ends.
    b.pressed.connect(*this, [this, op] { answer(op); });
    return &b;
  };
  accept_ = button("Aceptar", "accept", 40.0f);
  decline_ = button("Rechazar", "decline", 190.0f);
  hide();
}

void PartyInvite::show_invite(const Dict& invite) {
  // An empty update does not take down a clan invite that is on show. In other cases an empty one
  // clears the sender and so hides the prompt.
  if (invite.empty() && is_visible() && kind == "clan") return;
  kind = invite.get_text("kind");
  clan_ = invite.get_text("clan");
  from_ = invite.get_text("from");
  const double seconds = invite.get_float("seconds");
  left_ = std::isfinite(seconds) ? seconds : 0.0;
  set_visible(!from_.empty() && left_ > 0.0);
  shown_seconds_ = int64_t(std::ceil(left_));
  ++redraws_;
  queue_redraw();
}

void PartyInvite::answer(const std::string& op) {
  // Hiding comes before the signal, so a handler that shows another invite at once keeps it
  // visible.
  hide();
  answered.emit(op);
}

// Running out hides the prompt without emitting an answer. Redraws follow the rounded-up second:
// going from 4.9 to 4.2 still shows 5, and reaching 4.0 redraws with 4.
void PartyInvite::step(double delta) {
  if (!is_visible()) return;
  left_ -= delta;
  if (left_ <= 0.0) {
    hide();
    return;
  }
  const int64_t whole = int64_t(std::ceil(left_));
  if (whole == shown_seconds_) return;
  shown_seconds_ = whole;
  ++redraws_;
  queue_redraw();
}

std::string PartyInvite::line() const {
  if (kind == "clan") return fmt::format("{} te invita al clan {}", from_, clan_);
  return fmt::format("{} te invita a su grupo", from_);
}

std::string PartyInvite::countdown() const {
  return fmt::format("Vence en {} s", int64_t(std::ceil(std::max(0.0, left_))));
}

void PartyInvite::draw(ui::Canvas& c) {
  UI::frame(c, ui::Rect2({0.0f, 0.0f}, SIZE), 9.0f, 0.92f);
  const ui::Font& font = *UI::sans();
  c.draw_string(font, {0.0f, 26.0f}, line(), 18.0f, UI::GOLD_LIGHT,
                UI::outlined(5.0f, ui::HAlign::CENTER, SIZE.x));
  ui::TextStyle plain;
  plain.align = ui::HAlign::CENTER;
  plain.width = SIZE.x;
  c.draw_string(font, {0.0f, 43.0f}, countdown(), 12.0f, UI::MUTED, plain);
}

}  // namespace zerav

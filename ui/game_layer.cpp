/*
 * Builds the in-game widget tree once, in the GameLayer constructor, and then keeps it fitted to
 * the window. Widgets hang from anchor points, so their positions are offsets from a corner or
 * centre, and the order of creation decides what draws on top. Every frame, process compares the
 * window height and parent size with the current scale, calls fit when they no longer agree,
 * refits the left column and passes the target bar's visibility on to the widgets that follow it.
 * The public widget pointers are set by the time the constructor ends, except skillbar_frame,
 * which stays null without its art.
 */
#include "ui/game_layer.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "ui/alert_banner.hpp"
#include "ui/banner.hpp"
#include "ui/boss_timer.hpp"
#include "ui/bottom_layout.hpp"
#include "ui/chat_panel.hpp"
#include "ui/combat_arcs.hpp"
#include "ui/corner_layout.hpp"
#include "ui/gain_feed.hpp"
#include "ui/hud_layout.hpp"
#include "ui/minimap.hpp"
#include "ui/mobility_arcs.hpp"
#include "ui/notice_feed.hpp"
#include "ui/party_frame.hpp"
#include "ui/player_panel.hpp"
#include "ui/quest_line.hpp"
#include "ui/quick_button.hpp"
#include "ui/siege_banner.hpp"
#include "ui/skill_button.hpp"
#include "ui/skill_fan.hpp"
#include "ui/stat_bar.hpp"
#include "ui/target_bar.hpp"
#include "ui/touch_stick.hpp"
#include "ui/tracker.hpp"
#include "ui/ui_style.hpp"
#include "ui/wing_crest.hpp"

#include <fmt/format.h>

namespace zerav {

namespace {

const ui::Color STEEL = ui::rgb(0x9aa7bd);

// A zero-size point at a fraction of the layer, letting the mouse through.
ui::Control& make_anchor(ui::Control& layer, std::string_view name, glm::vec2 fraction) {
  auto& a = layer.make_child<ui::Control>(std::string(name));
  // Equal opposite anchors with zero offsets keep the point at its fraction when the layer
  // resizes. Children of right or bottom points therefore use negative offsets to stay on screen.
  a.set_anchors(fraction.x, fraction.y, fraction.x, fraction.y);
  a.set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
  a.set_mouse_filter(ui::MouseFilter::IGNORE);
  return a;
}

// A one-line text of the HUD: a line longer than its box spills over both sides evenly
// instead of growing the box to the right.
class LineLabel : public ui::Label {
 public:
  using ui::Label::Label;
  // With no minimum width, the box keeps the width given by place() however long the text is; the
  // height still follows the font.
  glm::vec2 get_minimum_size() const override { return {0.0f, ui::Label::get_minimum_size().y}; }
};

void place(ui::Control& c, glm::vec2 at, glm::vec2 size) {
  c.set_position(at);
  c.set_size(size);
}

}  // namespace

// --- Purse --------------------------------------------------------------------------------------

Purse::Purse() : ui::Control("Bolsa") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

// The first call only records the counts, so loading a purse with 500 crystals does not jump.
// Later, 500 to 520 jumps, while a drop or a change in steel alone just redraws.
void Purse::set_counts(int64_t crystals, int64_t steel) {
  if (counted_ && crystals == crystals_ && steel == steel_) return;
  // Must be worked out before crystals_ is overwritten below.
  const bool grew = counted_ && crystals > crystals_;
  counted_ = true;
  // Outside the tree the new counts are still stored, only without the animation.
  if (grew && is_inside_tree()) {
    create_tween()
        .property(
            [this](float k) {
              pop_ = k;
              queue_redraw();
            },
            1.25f, 1.0f, 0.25)
        .ease(Ease::QUART_OUT);
  }
  crystals_ = crystals;
  steel_ = steel;
  queue_redraw();
}

void Purse::draw(ui::Canvas& c) {
  const glm::vec2 s = size();
  const ui::Color from = ui::with_alpha(UI::NIGHT_LOW, 0.0f),
                  to = ui::with_alpha(UI::NIGHT_LOW, 0.7f);
  c.draw_gradient_rect(ui::Rect2({0, 0}, s), from, to, false);
  const glm::vec2 gem[4] = {{40, 6}, {45, 13}, {40, 20}, {35, 13}};
  c.draw_polygon(gem, UI::CRYSTAL, true);
  const glm::vec2 chip[4] = {{111, 15}, {115, 8}, {125, 11}, {122, 18}};
  c.draw_polygon(chip, STEEL, true);
  const auto& font = *UI::sans();
  // The crystal count scales about its own centre while it jumps.
  const std::string count = fmt::format("{}", crystals_);
  // The text starts at x = 50, so its middle is 50 plus half its measured width: a count 30 px
  // wide scales about x = 65. Measuring on each draw keeps the pivot right as digits are added.
  const glm::vec2 centre{50.0f + font.measure(count, 14.0f) * 0.5f, 13.0f};
  const ui::Xform2D before = c.transform();
  c.set_transform(before * ui::Xform2D::make({0.0f, 0.0f}, glm::vec2(pop_), 0.0f, centre));
  c.draw_string(font, {50.0f, 3.0f + 14.0f}, count, 14.0f, UI::BONE, UI::outlined(5.0f));
  // The transform is restored before the steel count is drawn; otherwise that number would jump
  // with the crystals.
  c.set_transform(before);
  c.draw_string(font, {128.0f, 3.0f + 14.0f}, fmt::format("{}", steel_), 14.0f, UI::BONE,
                UI::outlined(5.0f));
}

// --- The layer ----------------------------------------------------------------------------------

GameLayer::GameLayer(bool touch) : ui::Control("Juego") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_anchors_preset(ui::Preset::FULL_RECT);
  // The stick lies behind every other widget, so a touch on any of them goes to it.
  stick = &make_child<TouchStick>(touch);
  // Indexed by Anchor, like FRACTIONS, so both arrays must keep the order of the enum.
  static constexpr std::array<std::string_view, 7> NAMES = {
      "ArribaIzquierda", "ArribaCentro", "ArribaDerecha", "Centro",
      "AbajoIzquierda",  "AbajoCentro",  "AbajoDerecha"};
  // Anchors are made where their group is built, so later groups draw above earlier ones.
  const auto anchor_for = [&](Anchor a) {
    anchors_[a] = &make_anchor(*this, NAMES[a], FRACTIONS[a]);
  };
  // Each anchor_for call has to come before the builder that uses that anchor, because anchor()
  // dereferences the stored pointer, which is null until then. Moving a pair also changes which
  // group covers which.
  anchor_for(TOP_LEFT);
  build_top_left(touch);
  anchor_for(TOP_RIGHT);
  build_top_right();
  anchor_for(TOP_CENTRE);
  build_top_centre();
  anchor_for(CENTRE);
  combat = &anchor(CENTRE).make_child<CombatArcs>();
  // The raid bar, the event line and the alert banner hang from the top centre too, above
  // the arcs.
  auto& top_late = make_anchor(*this, "ArribaCentroAlto", FRACTIONS[TOP_CENTRE]);
  raid_bar = &top_late.make_child<TargetBar>("BarraBanda");
  place(*raid_bar, {-210.0f, 152.0f}, TargetBar::SIZE);
  event_line = &text(top_late, "Evento", 19.0f, UI::GOLD_LIGHT);
  event_line->set_h_align(ui::HAlign::CENTER);
  place(*event_line, {-220.0f, 148.0f}, {440.0f, 26.0f});
  banner = &top_late.make_child<AlertBanner>();
  place(*banner, {-AlertBanner::SIZE.x / 2.0f, HudLayout::BANNER_TOP}, AlertBanner::SIZE);
  build_right_column();
  anchor_for(BOTTOM_CENTRE);
  build_bottom_centre();
  // The experience strip along the whole bottom edge.
  xp = &make_child<StatBar>("Experiencia");
  // Stretched across the full width with both vertical anchors on the bottom edge; the negative
  // top offset alone gives the strip its height.
  xp->set_anchors(0.0f, 1.0f, 1.0f, 1.0f);
  xp->set_offsets(0.0f, -HudLayout::XP_HEIGHT, 0.0f, 0.0f);
  xp->color = UI::GOLD;
  xp->show_value = false;
  xp->ticks = 10;
  // The strip is filled by a fraction from 0 to 1, not by raw experience points.
  xp->max_value = 1.0;
  anchor_for(BOTTOM_LEFT);
  build_bottom_left();
  anchor_for(BOTTOM_RIGHT);
  build_bottom_right();
}

// Makes a label that ignores the mouse, with size and colour set as theme overrides. Passing false
// for sans leaves the font to the theme. The parent holds the label; the returned reference is
// only for further setup.
ui::Label& GameLayer::text(ui::Control& parent, std::string_view name, float size,
                           const ui::Color& colour, bool sans) {
  auto& l = parent.make_child<LineLabel>(std::string(name));
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  if (sans) l.add_theme_font_override("font", UI::sans());
  l.set_outline_size(5);
  l.set_mouse_filter(ui::MouseFilter::IGNORE);
  return l;
}

void GameLayer::build_top_left(bool touch) {
  panel = &anchor(TOP_LEFT).make_child<PlayerPanel>(touch);
  panel->set_position({14.0f, 14.0f});
  tracker = &anchor(TOP_LEFT).make_child<Tracker>();
  tracker->set_position({14.0f, HudLayout::TRACKER_TOP});
  party_frame = &anchor(TOP_LEFT).make_child<PartyFrame>();
  // Only a starting height: fit_left_column moves the frame whenever it is visible.
  party_frame->set_position({14.0f, 384.0f});
  // The invitation needs its own top-centre point, since the TOP_CENTRE anchor has not been made
  // yet when this builder runs.
  auto& prompt = make_anchor(*this, "ArribaCentroInvitacion", FRACTIONS[TOP_CENTRE]);
  invite = &prompt.make_child<PartyInvite>();
  invite->set_position({-180.0f, 186.0f});
}

// The notice feed, the boss timer and the quest line, down the right side.
void GameLayer::build_right_column() {
  // A second top-right point, made later than the minimap's, so this column draws above the
  // top-right and top-centre groups and the arcs.
  auto& a = make_anchor(*this, "DerechaAvisos", FRACTIONS[TOP_RIGHT]);
  feed = &a.make_child<NoticeFeed>();
  place(*feed, HudLayout::FEED_POS, NoticeFeed::SIZE);
  boss_timer = &a.make_child<BossTimer>();
  place(*boss_timer, HudLayout::BOSS_TIMER_POS, BossTimer::SIZE);
  quest_line = &a.make_child<QuestLine>();
  place(*quest_line, HudLayout::QUEST_POS, QuestLine::SIZE);
}

void GameLayer::build_top_right() {
  minimap = &anchor(TOP_RIGHT).make_child<Minimap>();
  minimap->set_position(CornerLayout::MAP_POS);
  minimap->set_mouse_filter(ui::MouseFilter::STOP);
  minimap->set_tooltip_text("Mapa del Mundo (M)");
  // One slot is requested per QUICK entry and matched by index, so reordering QUICK moves the
  // buttons around the ring.
  const auto slots = CornerLayout::ring_slots(int(QUICK.size()));
  for (size_t i = 0; i < QUICK.size(); ++i) {
    auto& q = anchor(TOP_RIGHT).make_child<QuickButton>(std::string(QUICK[i].first));
    q.set_position(slots[i]);
    q.set_tooltip_text(std::string(QUICK[i].second));
    // The map keeps plain pointers to buttons held by the tree. emplace ignores a key already
    // present, so ids must be unique across the grid, the column and the settings button.
    quick.emplace(std::string(QUICK[i].first), &q);
  }
  purse = &anchor(TOP_RIGHT).make_child<Purse>();
  place(*purse, CornerLayout::PURSE_POS, CornerLayout::PURSE_SIZE);
}

void GameLayer::build_top_centre() {
  zone_banner = &anchor(TOP_CENTRE).make_child<ZoneBanner>();
  place(*zone_banner, {-ZoneBanner::SIZE.x / 2.0f, 8.0f}, ZoneBanner::SIZE);
  rules_line = &text(anchor(TOP_CENTRE), "Reglas", 13.0f, UI::MUTED);
  rules_line->set_h_align(ui::HAlign::CENTER);
  place(*rules_line, {-280.0f, 50.0f}, {560.0f, 20.0f});
  target = &anchor(TOP_CENTRE).make_child<TargetBar>();
  place(*target, {-210.0f, HudLayout::TARGET_TOP}, TargetBar::SIZE);
  siege = &anchor(TOP_CENTRE).make_child<SiegeBanner>();
  place(*siege, {-SiegeBanner::SIZE.x / 2.0f, HudLayout::SIEGE_TOP}, SiegeBanner::SIZE);
}

void GameLayer::build_bottom_centre() {
  ui::Control& a = anchor(BOTTOM_CENTRE);
  crest = &a.make_child<WingCrest>();
  notice = &text(a, "Aviso", 18.0f, UI::BONE);
  notice->set_h_align(ui::HAlign::CENTER);
  place(*notice, {-250.0f, -240.0f}, {500.0f, 26.0f});
  channel_caption = &text(a, "Canalizacion", 14.0f, ui::lightened(UI::CRYSTAL, 0.45f));
  channel_caption->set_h_align(ui::HAlign::CENTER);
  place(*channel_caption, {-170.0f, -208.0f}, {340.0f, 20.0f});
  // The caption and its bar start hidden and are separate siblings, so showing one does not show
  // the other.
  channel_caption->hide();
  channel = &a.make_child<StatBar>("BarraCanal");
  place(*channel, {-150.0f, -182.0f}, {300.0f, 16.0f});
  channel->max_value = 1.0;
  channel->show_value = false;
  channel->slant = 8.0f;
  channel->color = UI::CRYSTAL;
  channel->hide();
}

void GameLayer::build_bottom_left() {
  ui::Control& a = anchor(BOTTOM_LEFT);
  status_line = &text(a, "Estado", 14.0f, UI::BONE);
  place(*status_line, {16.0f, -26.0f}, {600.0f, 20.0f});
  // A child of the status line, so it hides and moves with it. Its offset adds to the parent's: 16
  // + 14 puts it 30 px from the layer's left edge.
  ping = &text(*status_line, "Ping", 13.0f, UI::MUTED);
  place(*ping, {14.0f, 1.0f}, {120.0f, 18.0f});
  gains = &a.make_child<GainFeed>();
  place(*gains, HudLayout::GAINS_POS, GainFeed::SIZE);
  chat = &a.make_child<ChatPanel>();
  place(*chat, BottomLayout::CHAT_POS, ChatPanel::SIZE);
  for (const auto& [id, at] : BottomLayout::column()) {
    auto& q = a.make_child<QuickButton>(std::string(id));
    q.set_position(at);
    // A column id with no entry in COLUMN_TIPS simply gets no tooltip.
    for (const auto& [tip_id, tip] : COLUMN_TIPS) {
      if (tip_id == id) q.set_tooltip_text(std::string(tip));
    }
    quick.emplace(std::string(id), &q);
  }
  // The two auto buttons, like the potions, settings and scroll, get no position here; place_row
  // supplies it from row_items_.
  auto_attack = &a.make_child<AutoButton>("attack");
  auto_attack->set_tooltip_text("Auto ataque");
  auto_gather = &a.make_child<AutoButton>("gather");
  auto_gather->set_tooltip_text("Auto recoger");
  // Builds a round button of potion size whose tooltip joins caption and key, for example "Vida
  // [Q]". The scroll reuses it and then replaces both its diameter and its tooltip.
  const auto potion = [&](std::string_view action, std::string_view caption, std::string_view key,
                          const ui::Color& tint) {
    auto& b = a.make_child<SkillButton>(std::string(action));
    b.action = std::string(action);
    b.caption = std::string(caption);
    b.key_hint = std::string(key);
    b.tint = tint;
    b.set_diameter(BottomLayout::POTION);
    b.set_tooltip_text(fmt::format("{} [{}]", caption, key));
    return &b;
  };
  potion_hp = potion("potion_hp", "Vida", "Q", ui::rgb(0xc8341f));
  potion_chi = potion("potion_chi", "Chi", "R", ui::rgb(0x2a78d8));
  auto& settings = a.make_child<QuickButton>("settings");
  settings.set_tooltip_text("Ajustes de gráficos");
  quick.emplace("settings", &settings);
  scroll = potion("scroll_return", "Retorno", "T", UI::JADE);
  scroll->set_diameter(BottomLayout::SCROLL);
  scroll->set_tooltip_text(
      "Pergamino de Retorno: vuelve al refugio en 1,5 s, aunque estés peleando");
  // The keys must equal the ids that BottomLayout::row returns; a widget whose key has no match is
  // never positioned by place_row.
  row_items_ = {{"potion_hp", potion_hp},     {"potion_chi", potion_chi},
                {"settings", &settings},      {"scroll_return", scroll},
                {"auto_attack", auto_attack}, {"auto_gather", auto_gather}};
  place_row();
}

void GameLayer::build_bottom_right() {
  ui::Control& a = anchor(BOTTOM_RIGHT);
  mobility = &a.make_child<MobilityArcs>();
  // Without the art no frame is made and skillbar_frame stays null, which is why process tests it
  // before use.
  if (auto art = UI::art("frames/skillbar_frame")) {
    const ui::Rect2 row = SkillFan::row_rect().grown(34.0f, 0.0f, 34.0f, 0.0f);
    auto& frame = a.make_child<ui::Control>("MarcoBarra");
    frame.set_mouse_filter(ui::MouseFilter::IGNORE);
    // The frame keeps the height of its art and is centred vertically on the button row: with the
    // row's centre at y = -60 and art 100 px tall, its top is at -110.
    const float h = float(art->image.height);
    place(frame, {row.position.x, row.center().y - h / 2.0f}, {row.size.x, h});
    // art is captured by value so the handle stays usable after this function returns. frame is
    // captured by reference, which refers to the child control itself and not to the local name.
    frame.drawing.connect([art, &frame](ui::Canvas& c) {
      // Nine-slice across: the two ends keep their width, the middle stretches.
      const float e = HudLayout::SKILLBAR_EDGE, w = frame.size().x, h2 = frame.size().y;
      const float aw = float(art->image.width);
      c.draw_texture_rect(art, ui::Rect2(0, 0, e, h2), ui::Color(1.0f), ui::Rect2(0, 0, e, h2));
      c.draw_texture_rect(art, ui::Rect2(e, 0, w - 2 * e, h2), ui::Color(1.0f),
                          ui::Rect2(e, 0, aw - 2 * e, h2));
      c.draw_texture_rect(art, ui::Rect2(w - e, 0, e, h2), ui::Color(1.0f),
                          ui::Rect2(aw - e, 0, e, h2));
    });
    // Hidden until process sees the target bar appear.
    frame.hide();
    skillbar_frame = &frame;
  }
  // Looks drive the outer loop, so their order sets the drawing order, while the matching slot
  // gives size and place. A look whose action has no slot produces no button.
  for (const SkillFan::Look& look : SkillFan::looks()) {
    for (const SkillFan::Slot& slot : SkillFan::layout()) {
      if (slot.action != look.action) continue;
      auto& b = a.make_child<SkillButton>(std::string(look.action));
      b.action = std::string(look.action);
      b.caption = std::string(look.caption);
      b.key_hint = std::string(look.key_hint);
      b.tint = look.tint;
      b.set_diameter(slot.diameter);
      b.set_position(slot.top_left());
      if (look.action != "ultimate") {
        b.set_tooltip_text(fmt::format("{} [{}]", look.caption, look.key_hint));
      }
      actions.emplace(std::string(look.action), &b);
    }
  }
}

// A layer not yet sized reports zero width, so the 1280 design width stands in. The width actually
// used is remembered for on_resized, and layout items without a widget in row_items_ are skipped.
void GameLayer::place_row() {
  const float width = size().x > 0.0f ? size().x : 1280.0f;
  placed_width_ = width;
  for (const BottomLayout::Item& item : BottomLayout::row(width)) {
    auto it = row_items_.find(item.id);
    if (it != row_items_.end()) it->second->set_position(item.rect.position);
  }
}

void GameLayer::fit(glm::vec2 root_size, float window_height) {
  factor_ = HudLayout::ui_factor(window_height);
  if (factor_ == 1.0f) {
    // At full size the layer simply covers its parent.
    set_scale(glm::vec2(1.0f));
    set_anchors(0.0f, 0.0f, 1.0f, 1.0f);
    set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    // When scaled, the layer cannot follow its parent through anchors, so it is pinned to the top
    // left and sized by hand. With a factor of 1.25 and a 1280 x 600 root it becomes 1024 x 480,
    // which covers the root again once scaled.
    set_anchors(0.0f, 0.0f, 0.0f, 0.0f);
    set_scale(glm::vec2(factor_));
    set_position({0.0f, 0.0f});
    set_size(root_size / factor_);
  }
  // The layout is brought up to date first because place_row reads the layer's width.
  update_layout();
  place_row();
}

void GameLayer::set_siege_shown(bool shown) {
  target->set_position({-210.0f, shown ? HudLayout::TARGET_TOP_SIEGE : HudLayout::TARGET_TOP});
  // The rules line is made transparent rather than hidden, so its own visibility flag is left as
  // it was.
  rules_line->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, shown ? 0.0f : 1.0f));
}

// The party frame counts only while it exists and is visible; otherwise a height of zero is passed
// and the frame is not moved. The result also tells the tracker whether to squeeze or crowd
// itself.
void GameLayer::fit_left_column() {
  const bool party = party_frame && party_frame->is_visible();
  const auto fit = HudLayout::left_column(party, size().y, party ? party_frame->size().y : 0.0f,
                                          tracker->full_height());
  if (party) party_frame->set_position({14.0f, fit.party_top});
  tracker->set_squeezed(fit.squeezed);
  tracker->set_crowded(fit.crowded);
}

void GameLayer::on_resized() {
  // The row depends on width alone, so a change in height does not re-place it.
  if (size().x != placed_width_) place_row();
}

void GameLayer::process(double) {
  const auto* gui = ui::Gui::of(tree());
  const auto* holder = dynamic_cast<const ui::Control*>(parent());
  if (gui && holder) {
    const float height = float(gui->pixel_size().y);
    const float wanted = HudLayout::ui_factor(height);
    // At factor 1 the anchors follow the parent by themselves, so only a new factor needs a refit.
    // When scaled, a parent resize has to be caught here: at 1.25, a parent going from 1280 to
    // 1400 wide wants 1120 where the layer still has 1024. The division must match the one in fit,
    // or the sizes would never compare equal and fit would run every frame.
    if (wanted != factor_ || (wanted != 1.0f && holder->size() / wanted != size())) {
      fit(holder->size(), height);
    }
  }
  // Runs every frame because the party frame's visibility and the tracker's full height can change
  // without any resize.
  fit_left_column();
  // The target bar's visibility brings the combat arcs, the skill bar frame and the square
  // minimap with it.
  const bool shown = target->is_visible();
  // Acts only on a change, so the followers are not set again each frame. The remembered state
  // starts as false, so a target bar visible on the first frame switches them on then.
  if (shown != target_was_visible_) {
    target_was_visible_ = shown;
    combat->set_visible(shown);
    minimap->set_square(shown);
    if (skillbar_frame) skillbar_frame->set_visible(shown);
  }
}

}  // namespace zerav

// The HUD's social and world widgets: the party frame's rows, crown, tones and kicks; the invite
// prompt's answers and countdown; the minimap's projection, zoom, pin and heading with the quest
// marker; the chat panel's tabs, unread counts and cut; the own status-effect row's order,
// overflow and times; the siege banner's summary and clock.
#include "engine/core/scene_tree.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/gui.hpp"
#include "shared/combat.hpp"
#include "shared/npc_db.hpp"
#include "shared/rules.hpp"
#include "tests/engine/input/events.hpp"
#include "ui/chat_panel.hpp"
#include "ui/minimap.hpp"
#include "ui/party_frame.hpp"
#include "ui/siege_banner.hpp"
#include "ui/status_row.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace zerav;

namespace {

ui::Canvas recorded(ui::Control& c) {
  ui::Canvas canvas;
  canvas.set_recording(true);
  c.draw_into(canvas);
  return canvas;
}

std::vector<std::string> texts(const ui::Canvas& c) {
  std::vector<std::string> out;
  for (const auto& cmd : c.commands())
    if (cmd.kind == ui::CommandKind::TEXT) out.push_back(cmd.text);
  return out;
}

bool has_text(const ui::Canvas& c, std::string_view t) {
  const auto all = texts(c);
  return std::find(all.begin(), all.end(), t) != all.end();
}

Dict member(int64_t id, std::string name) {
  return Dict{{"id", id}, {"name", std::move(name)}};
}

Dict party_of(std::vector<Dict> members, int64_t leader) {
  List list;
  for (Dict& m : members) list.emplace_back(std::move(m));
  return Dict{{"leader", leader}, {"members", std::move(list)}};
}

Dict row(int64_t id, double hp, double max_hp, bool dead = false, int64_t level = 0) {
  Dict d{{"id", id}, {"hp", hp}, {"max_hp", max_hp}, {"dead", dead}, {"hero", "kaelen"}};
  if (level > 0) d.set("level", level);
  return d;
}

// The colour of the widest gradient fill: the health bar.
std::vector<ui::Color> gradient_tops(const ui::Canvas& c) {
  std::vector<ui::Color> out;
  for (const auto& cmd : c.commands())
    if (cmd.kind == ui::CommandKind::GRADIENT_RECT && !cmd.colors.empty())
      out.push_back(cmd.colors[0]);
  return out;
}

}  // namespace

// --- Party frame --------------------------------------------------------------------------------

TEST(PartyFrame, RowsHeightKicksAndTheCrown) {
  PartyFrame f;
  f.my_id = 1;
  f.set_party(party_of({member(1, "Yo")}, 1));
  EXPECT_TRUE(f.is_visible());
  EXPECT_FLOAT_EQ(f.size().y, 100.0f);  // the header and one empty row's height
  for (int i = 0; i < PartyFrame::KICKS; ++i) EXPECT_FALSE(f.kick_button(i).is_visible());

  f.set_party(party_of(
      {member(1, "Yo"), member(2, "Ana"), member(3, "Bo"), member(4, "Ceci"), member(5, "Dan")},
      1));
  EXPECT_FLOAT_EQ(f.size().y, 48.0f + 4 * 48.0f + 4.0f);
  for (int i = 0; i < PartyFrame::KICKS; ++i) EXPECT_TRUE(f.kick_button(i).is_visible());
  std::vector<std::pair<std::string, std::string>> sent;
  f.party_requested.connect(
      f, [&](const std::string& op, const std::string& v) { sent.emplace_back(op, v); });
  // Bo leaves: the fourth button hides and the third kicks the new third member, by name.
  f.set_party(
      party_of({member(1, "Yo"), member(2, "Ana"), member(4, "Ceci"), member(5, "Dan")}, 1));
  EXPECT_FALSE(f.kick_button(3).is_visible());
  f.kick_button(2).pressed.emit();
  f.kick_button(3).pressed.emit();  // no fourth other: nothing is sent
  f.leave_button().pressed.emit();
  EXPECT_EQ(sent,
            (std::vector<std::pair<std::string, std::string>>{{"kick", "Dan"}, {"leave", ""}}));
  EXPECT_TRUE(has_text(recorded(f), "Grupo  4/5"));

  // Not the leader: no kicks; the leader's row carries the crown and its name moves right.
  f.my_id = 2;
  f.set_party(party_of({member(1, "Yo"), member(2, "Ana")}, 1));
  EXPECT_FALSE(f.kick_button(0).is_visible());
  f.set_players(List{Value(row(1, 50, 100, false, 12))});
  const ui::Canvas c = recorded(f);
  EXPECT_TRUE(has_text(c, "Grupo  2/5"));
  bool moved = false;
  for (const auto& cmd : c.commands())
    moved |= cmd.kind == ui::CommandKind::TEXT && cmd.text == "Yo [NV. 12]" &&
             cmd.rect.position.x == 60.0f;
  EXPECT_TRUE(moved);

  f.set_party({});
  EXPECT_FALSE(f.in_party());
  EXPECT_FALSE(f.is_visible());
}

TEST(PartyFrame, HealthTonesChiLanesAndAbsentOrDownMembers) {
  PartyFrame f;
  f.my_id = 1;
  f.set_party(party_of({member(1, "Yo"), member(2, "Ana")}, 1));
  struct Case {
    double hp;
    ui::Color tone;
  };
  for (const Case& k : std::vector<Case>{
           {30, ui::rgb(0xe0a93b)}, {50, ui::rgb(0xe0a93b)}, {25, UI::VERMILION}, {51, UI::JADE}}) {
    f.set_players(List{Value(row(2, k.hp, 100))});
    const auto tops = gradient_tops(recorded(f));
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.back(), ui::lightened(k.tone, 0.3f)) << k.hp;
  }
  const ui::Color lane = ui::rgb(0x2f9fd0);
  const auto lane_width = [&](const Dict& chi) {
    f.set_players(List{Value(row(2, 80, 100))}, chi);
    float w = -1.0f;
    const ui::Canvas c = recorded(f);
    for (const auto& cmd : c.commands())
      if (cmd.kind == ui::CommandKind::RECT && cmd.color == lane) w = cmd.rect.size.x;
    return w;
  };
  EXPECT_FLOAT_EQ(lane_width(Dict{{"2", 150.0}}), 150.0f);  // clamped: the whole lane
  EXPECT_FLOAT_EQ(lane_width(Dict{{"2", 40.0}}), 60.0f);
  EXPECT_FLOAT_EQ(lane_width(Dict{{"2", 0.0}}), -1.0f);  // an empty lane, no fill
  EXPECT_DOUBLE_EQ(f.vitals().at(2).chi, 0.0);
  EXPECT_FLOAT_EQ(lane_width(Dict{}), -1.0f);
  EXPECT_DOUBLE_EQ(f.vitals().at(2).chi, -1.0);  // no entry: no lane at all

  // The same vitals again draw nothing new.
  const int drawn = f.redraws();
  f.set_players(List{Value(row(2, 80, 100))}, Dict{});
  EXPECT_EQ(f.redraws(), drawn);

  f.set_players(List{});
  EXPECT_TRUE(has_text(recorded(f), "lejos"));
  f.set_players(List{Value(row(2, 0, 100, true))});
  const ui::Canvas down = recorded(f);
  EXPECT_TRUE(has_text(down, "caído"));
  bool muted_name = false;
  for (const auto& cmd : down.commands())
    muted_name |= cmd.kind == ui::CommandKind::TEXT && cmd.text == "Ana" && cmd.color == UI::MUTED;
  EXPECT_TRUE(muted_name);
  EXPECT_TRUE(gradient_tops(down).size() == 1u);  // the backdrop only: no health fill

  // Vitals are ignored outside a party.
  PartyFrame alone;
  alone.set_players(List{Value(row(2, 10, 100))});
  EXPECT_TRUE(alone.vitals().empty());
}

TEST(PartyInvite, ShowsCountsDownAndAnswers) {
  PartyInvite p;
  p.show_invite(Dict{{"kind", "party"}, {"from", "Ana"}, {"seconds", 9.2}});
  EXPECT_TRUE(p.is_visible());
  EXPECT_EQ(p.line(), "Ana te invita a su grupo");
  EXPECT_EQ(p.countdown(), "Vence en 10 s");
  const int drawn = p.redraws();
  p.step(0.1);
  EXPECT_EQ(p.redraws(), drawn);  // still 10 s
  p.step(0.2);
  EXPECT_EQ(p.countdown(), "Vence en 9 s");
  EXPECT_EQ(p.redraws(), drawn + 1);
  std::vector<std::string> answers;
  p.answered.connect(p, [&](const std::string& op) { answers.push_back(op); });
  p.step(8.9);
  EXPECT_FALSE(p.is_visible());  // lapsed: nothing is sent
  EXPECT_TRUE(answers.empty());

  for (const Dict& bad : {Dict{{"from", ""}, {"seconds", 5.0}}, Dict{{"from", "Ana"}}}) {
    p.show_invite(bad);
    EXPECT_FALSE(p.is_visible());
  }
  p.show_invite(Dict{{"kind", "clan"}, {"from", "Bo"}, {"clan", "Loto"}, {"seconds", 20.0}});
  EXPECT_EQ(p.line(), "Bo te invita al clan Loto");
  p.show_invite({});
  EXPECT_TRUE(p.is_visible());  // an empty record leaves a clan invitation open
  p.accept_button().pressed.emit();
  EXPECT_FALSE(p.is_visible());
  EXPECT_EQ(answers, std::vector<std::string>{"accept"});
  EXPECT_EQ(p.kind, "clan");

  p.show_invite(Dict{{"kind", "party"}, {"from", "Ana"}, {"seconds", 5.0}});
  p.show_invite({});
  EXPECT_FALSE(p.is_visible());  // but closes a party one
}

// --- Minimap ------------------------------------------------------------------------------------

TEST(Minimap, ProjectionZoomFocusAndRegion) {
  Minimap m;
  // Domain 0 at zoom 1: a vein 28 m north of the centre is 17.92 px above it.
  const glm::vec2 vein = m.to_map(Rules::VEINS[0]);
  EXPECT_NEAR(vein.x, 84.0f, 1e-4f);
  EXPECT_NEAR(vein.y, 84.0f - 28.0f * 0.64f, 1e-4f);
  EXPECT_NEAR(Minimap::scale_of(2, 3.0f), 5.0f, 1e-5f);
  // A room at zoom 3: the view stays within 32 m of the centre on each axis.
  const glm::vec3 origin(800.0f, 0.0f, 0.0f);
  const glm::vec3 f = Minimap::focus_point({900.0f, 3.0f, -10.0f}, origin, 48.0f, 3.0f);
  EXPECT_FLOAT_EQ(f.x, 832.0f);
  EXPECT_FLOAT_EQ(f.z, -10.0f);
  EXPECT_FLOAT_EQ(f.y, 0.0f);
  const Minimap::Region r = Minimap::view_region(f, origin, 48.0f, 3.0f);
  EXPECT_NEAR(r.centre.x, 0.5f + 32.0f / 96.0f, 1e-6f);
  EXPECT_NEAR(r.size.x, 1.0f / 3.0f, 1e-6f);

  // Square while a target shows, zoomable there; turning round resets the zoom and hides the
  // buttons.
  m.set_square(true);
  EXPECT_TRUE(m.zoom_in().is_visible());
  m.zoom_in().pressed.emit();
  m.zoom_in().pressed.emit();
  m.zoom_in().pressed.emit();
  EXPECT_EQ(m.zoom_level(), 2);
  EXPECT_FLOAT_EQ(m.zoom, 3.0f);
  m.set_square(false);
  EXPECT_EQ(m.zoom_level(), 0);
  EXPECT_FLOAT_EQ(m.zoom, 1.0f);
  EXPECT_FALSE(m.zoom_out().is_visible());
}

TEST(Minimap, PinMarginArrowsAndObjective) {
  const glm::vec2 c(84.0f);
  // 120 m east (76.8 px): an arrow on the 71 px circle pointing east; 100 m east: the star.
  const Minimap::Pin far = Minimap::pin(c, 80.0f, c + glm::vec2(76.8f, 0.0f));
  EXPECT_TRUE(far.outside);
  EXPECT_NEAR(far.at.x, 84.0f + 71.0f, 1e-4f);
  EXPECT_NEAR(far.dir.x, 1.0f, 1e-6f);
  const Minimap::Pin near = Minimap::pin(c, 80.0f, c + glm::vec2(64.0f, 0.0f));
  EXPECT_FALSE(near.outside);
  EXPECT_EQ(near.dir, glm::vec2(0.0f, -1.0f));
  // A corner of the square (inside the square, beyond 71 px) still gives an arrow.
  EXPECT_TRUE(Minimap::pin(c, 80.0f, c + glm::vec2(70.0f, 70.0f)).outside);

  Minimap m;
  const int drawn = m.redraws();
  m.set_objective(glm::vec3(120.0f, 0.0f, 0.0f));
  m.set_objective(glm::vec3(120.0f, 0.0f, 0.0f));
  EXPECT_EQ(m.redraws(), drawn + 1);  // only a different value redraws
  m.set_objective(glm::vec3(INFINITY, 0.0f, 0.0f));
  EXPECT_FALSE(m.objective().has_value());  // no pin, not a far-away point

  // Quest marker: no pin for a quest without a place; the giver while requirements are missing.
  EXPECT_FALSE(QuestMarker::point(Dict{}, true));
  const Dict gear{{"type", "upgrade_gear"}, {"giver", "shen_yun"}};
  EXPECT_FALSE(QuestMarker::point(gear, true));
  ASSERT_TRUE(QuestMarker::point(gear, false));
  EXPECT_EQ(*QuestMarker::point(gear, false), NpcDb::find("shen_yun")->pos);
  EXPECT_EQ(*QuestMarker::point(Dict{{"type", "mine_crystal"}}, true), Rules::VEINS[0]);
  EXPECT_EQ(*QuestMarker::point(Dict{{"type", "kill_mob"}}, true),
            Combat::camp_center(Rules::VEINS[1]));
  EXPECT_EQ(*QuestMarker::point(Dict{{"type", "shop"}}, true), NpcDb::find("jin_bao")->pos);
  EXPECT_FALSE(QuestMarker::point(Dict{{"type", "talk"}, {"target", "nadie"}}, true));
}

TEST(Minimap, HeadingDomainAndWhatIsDrawn) {
  Minimap m;
  std::vector<double> heard;
  m.heading_changed.connect(m, [&](double d) { heard.push_back(d); });
  const List players{
      Value(Dict{{"id", int64_t(7)}, {"pos", glm::vec3(410.0f, 0.0f, 5.0f)}}),
      Value(Dict{{"id", int64_t(8)}, {"pos", glm::vec3(405.0f, 0.0f, 0.0f)}}),
      Value(Dict{{"id", int64_t(9)}, {"pos", glm::vec3(402.0f, 0.0f, 0.0f)}, {"dead", true}})};
  m.refresh(players, List{}, 7, std::numbers::pi, List{});
  m.refresh(players, List{}, 7, std::numbers::pi, List{});  // unchanged: nothing reported
  m.refresh(players, List{}, 7, 0.0, List{});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(std::abs(heard[0]), 0.0, 1e-9);  // yaw pi faces north
  EXPECT_NEAR(std::abs(heard[1]), 180.0, 1e-9);
  EXPECT_NEAR(Minimap::bearing(std::numbers::pi / 2.0), 90.0, 1e-9);
  EXPECT_EQ(m.domain, 1);
  EXPECT_EQ(m.own_position(), glm::vec3(410.0f, 0.0f, 5.0f));

  // Veins of domain 1: a spent one greys, an owned one rings in the owner's tone.
  m.veins = List{Value(int64_t(5)), Value(int64_t(5)), Value(int64_t(5)), Value(int64_t(0))};
  m.owners = List{Value(""), Value(""), Value(""), Value("Loto"), Value("Otros")};
  m.my_clan = "Loto";
  const ui::Canvas c = recorded(m);
  int grey = 0, crystal = 0, jade_rings = 0, rival_rings = 0, dots = 0;
  for (const auto& cmd : c.commands()) {
    if (cmd.kind == ui::CommandKind::POLYGON && cmd.points.size() == 4) {
      grey += cmd.color == ui::rgb(0x55505f);
      crystal += cmd.color == UI::CRYSTAL;
    }
    if (cmd.kind == ui::CommandKind::ARC && cmd.radius == 9.0f) {
      jade_rings += cmd.color == UI::JADE;
      rival_rings += cmd.color == UI::VERMILION;
    }
    dots += cmd.kind == ui::CommandKind::TEXTURE_RECT &&
            cmd.color == ui::lightened(UI::VERMILION, 0.3f);
  }
  EXPECT_EQ(grey, 1);
  EXPECT_EQ(crystal, 2);
  EXPECT_EQ(jade_rings, 1);
  EXPECT_EQ(rival_rings, 1);
  EXPECT_EQ(dots, 1);  // the living other player; the dead one is not drawn
  EXPECT_EQ(Minimap::terrain(7), nullptr);
}

TEST(Minimap, TerrainPictureShowsTheDomainNorthUp) {
  const render::Image img = Minimap::draw_terrain(0, 64);
  ASSERT_EQ(img.width, 64);
  // The plaza at the centre and the rock rim at the edges differ; every pixel is opaque.
  const glm::vec4 centre = img.color(32, 32), rim = img.color(0, 0);
  EXPECT_GT(glm::length(centre - rim), 0.05f);
  for (int i = 0; i < 64; i += 7) EXPECT_EQ(img.at(i, i).a, 255);
}

// --- Chat panel ---------------------------------------------------------------------------------

TEST(ChatPanel, TabsPrefixesAndBlankLines) {
  ChatPanel chat;
  std::vector<std::string> sent;
  chat.message_sent.connect(chat, [&](const std::string& t) { sent.push_back(t); });
  chat.open();
  chat._select("clan");
  EXPECT_EQ(chat.field().placeholder(), "Enter para escribir al clan");
  chat.field().set_text("hola");
  chat.field().text_submitted.emit(chat.field().text());
  chat._select("system");
  chat.field().set_text("hola");
  chat.field().text_submitted.emit(chat.field().text());
  chat._select("party");
  chat.field().set_text("   ");
  chat.field().text_submitted.emit(chat.field().text());
  EXPECT_EQ(sent, (std::vector<std::string>{"/c hola", "hola"}));
  EXPECT_EQ(chat.field().text(), "");
  EXPECT_TRUE(chat.is_visible());  // sending keeps the panel open
  EXPECT_EQ(chat.field().max_length(), size_t(Rules::CHAT_MAX));
  chat.field().set_text(std::string(100, 'a'));
  EXPECT_EQ(chat.field().text().size(), 90u);  // the 90-character cut
  chat.field().cancelled.emit();
  EXPECT_EQ(chat.field().text(), "");
}

TEST(ChatPanel, KeepsFortyLinesUnderTheirTabsAndCountsUnread) {
  ChatPanel chat;
  std::vector<int> counts;
  chat.unread_changed.connect(chat, [&](int n) { counts.push_back(n); });
  chat._select("clan");
  chat.add_message("party", "Ana", "vamos");
  EXPECT_TRUE(chat.log_lines().empty());  // stored, not shown under "Clan"
  chat._select("party");
  ASSERT_EQ(chat.log_lines().size(), 1u);
  chat.add_message("raro", "Bo", "?");  // a channel without a tab: under "Todo" only
  EXPECT_EQ(chat.log_lines().size(), 1u);
  chat._select("all");
  EXPECT_EQ(chat.log_lines().size(), 2u);
  EXPECT_EQ(ChatPanel::author_tone("raro"), ui::lightened(UI::JADE, 0.25f));
  for (int i = 0; i < 3; ++i) chat.add_message("chat", "Ceci", std::to_string(i));
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5}));
  chat.show();
  EXPECT_EQ(counts.back(), 0);
  EXPECT_EQ(chat.unread(), 0);
  EXPECT_EQ(counts.size(), 6u);

  // Forty kept: a 41st pushes the oldest out of every tab, shown or not.
  chat._select("party");
  for (int i = 0; i < 40; ++i) chat.add_message("system", "", "linea " + std::to_string(i));
  EXPECT_EQ(chat.kept().size(), ChatPanel::KEEP);
  EXPECT_TRUE(chat.log_lines().empty());  // the party line went first
  chat._select("system");
  EXPECT_EQ(chat.log_lines().front().text, "linea 0");
  chat.clear();
  EXPECT_TRUE(chat.log_lines().empty());
  EXPECT_EQ(chat.tab(), "system");

  // Tab looks: only the current one is active.
  const auto active = ChatPanel::tab_style(true), idle = ChatPanel::tab_style(false);
  EXPECT_EQ(active->border_color, UI::GOLD);
  EXPECT_FLOAT_EQ(active->border_width.w, 2.0f);
  EXPECT_FLOAT_EQ(idle->border_width.w, 1.0f);
  EXPECT_FLOAT_EQ(idle->border_width.x, 0.0f);
}

TEST(ChatPanel, EnterSendsFromTheFieldAndEscapeLeavesIt) {
  SceneTree tree;
  auto& gui = tree.root().make_child<ui::Gui>();
  gui.set_screen_size({1280, 720});
  auto& layer = tree.root().make_child<ui::CanvasLayer>("Hud", 0);
  auto& chat = layer.make_child<ChatPanel>();
  std::vector<std::string> sent;
  chat.message_sent.connect(chat, [&](const std::string& t) { sent.push_back(t); });
  chat.open();
  tree.step(0.016);
  EXPECT_TRUE(chat.is_typing());
  chat.field().set_text("buenas");
  input::InputEvent enter = test::key_event(SDL_SCANCODE_RETURN, true);
  gui.input(enter);
  EXPECT_EQ(sent, std::vector<std::string>{"buenas"});
  EXPECT_FALSE(chat.is_typing());
  chat.open();
  chat.field().set_text("a medias");
  input::InputEvent escape = test::key_event(SDL_SCANCODE_ESCAPE, true);
  gui.input(escape);
  EXPECT_TRUE(escape.handled);  // the game's own Escape never sees it
  EXPECT_FALSE(chat.is_typing());
  EXPECT_EQ(chat.field().text(), "");
  EXPECT_TRUE(chat.is_visible());
}

// --- Status-effect row --------------------------------------------------------------------------

namespace {

Dict effect(std::string id, std::string kind, double left, int64_t stacks = 1) {
  return Dict{{"id", std::move(id)}, {"kind", std::move(kind)},
              {"left", left},        {"stacks", stacks},
              {"icon", ""},          {"name", ""},
              {"desc", ""}};
}

}  // namespace

TEST(EffectRow, OrderOverflowTimesAndIcons) {
  const StatusRow::Split s = StatusRow::split(
      List{Value(effect("poison", "debuff", 5)), Value(effect("pet_skill", "companion", 12)),
           Value(effect("food_tea", "food", 60)), Value(effect("atk_up", "buff", 30))});
  ASSERT_EQ(s.effects.size(), 3u);
  EXPECT_EQ(s.effects[0].dict().get_text("kind"), "buff");
  EXPECT_EQ(s.effects[1].dict().get_text("kind"), "food");
  EXPECT_EQ(s.effects[2].dict().get_text("kind"), "debuff");
  ASSERT_EQ(s.companions.size(), 1u);

  EXPECT_EQ(StatusRow::visible_count(8).shown, 8);
  EXPECT_EQ(StatusRow::visible_count(8).more, 0);
  EXPECT_EQ(StatusRow::visible_count(9).shown, 7);
  EXPECT_EQ(StatusRow::visible_count(9).more, 2);
  EXPECT_EQ(StatusRow::slot_center(5), glm::vec2(34.0f, 42.0f));

  for (const auto& [t, text] : std::vector<std::pair<double, std::string>>{
           {75.2, "1:16"}, {59.5, "1:00"}, {5.0, "5s"}, {-1.0, ""}}) {
    EXPECT_EQ(StatusRow::time_text(t), text) << t;
  }
  EXPECT_EQ(StatusRow::tooltip_lines(effect("x", "buff", -1), -1).back(), "Mientras dure");
  const auto lock = StatusRow::tooltip_lines(effect("pvp_lock", "debuff", 10), 10);
  EXPECT_EQ(lock[0], "Pelea entre jugadores");
  EXPECT_EQ(lock[1], "Peleaste contra otro jugador: no podés viajar por un rato.");

  // One icon choice: own icon, the three named ones, the definition, the kind.
  EXPECT_EQ(StatusRow::icon_of("atk_up", "mine", "buff"), "mine");
  EXPECT_EQ(StatusRow::icon_of("in_combat", "", "debuff"), "in_combat");
  EXPECT_EQ(StatusRow::icon_of("poison", "", "buff"), "debuff_poison");
  EXPECT_EQ(StatusRow::icon_of("raro", "", "food"), "food_tea");
  EXPECT_EQ(StatusRow::icon_of("raro", "", ""), "buff_attack");
  EXPECT_EQ(StatusRow::icon_of("raro", "", "otra"), "buff_attack");
}

TEST(EffectRow, DrawsCounterStacksAndRedrawsPerSecond) {
  int64_t now = 1000;
  EffectRow r;
  r.now_ms = [&] { return now; };
  List nine;
  for (int i = 0; i < 9; ++i)
    nine.emplace_back(effect("fx" + std::to_string(i), "buff", 10, i == 0 ? 3 : 1));
  r.set_effects(nine, 1000);
  const ui::Canvas c = recorded(r);
  EXPECT_TRUE(has_text(c, "+2"));
  EXPECT_TRUE(has_text(c, "3"));  // stacks of the first
  const auto shown = texts(c);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "10s"), 7);
  EXPECT_EQ(r.index_at(StatusRow::slot_center(7)), -1);  // the counter is never hovered
  EXPECT_EQ(r.index_at(StatusRow::slot_center(6)), 6);

  r.step();
  const int drawn = r.redraws();
  now += 400;
  r.step();
  EXPECT_EQ(r.redraws(), drawn);  // still 10 s shown
  now += 700;
  r.step();
  EXPECT_EQ(r.redraws(), drawn + 1);

  // Hold 400 ms before a finger shows the tooltip; a mouse shows it at once.
  r.pointer_touch(StatusRow::slot_center(1), true);
  EXPECT_FALSE(r.tooltip_shown());
  now += 400;
  EXPECT_TRUE(r.tooltip_shown());
  r.pointer_touch(StatusRow::slot_center(1), false);
  EXPECT_FALSE(r.tooltip_shown());
  r.pointer_motion(StatusRow::slot_center(2));
  EXPECT_TRUE(r.tooltip_shown());
  r.set_effects(List{}, now);
  EXPECT_FALSE(r.tooltip_shown());  // a new list drops the hover
}

// --- Siege banner -------------------------------------------------------------------------------

TEST(SiegeBanner, SummaryClockAndShowing) {
  const Dict war{{"owners", List{Value("Loto"), Value("Loto"), Value("Otros"), Value("Loto")}},
                 {"attackers", List{Value(""), Value("Otros"), Value("Sol")}},
                 {"progress", List{Value(0.4), Value(0.4), Value(0.0)}},
                 {"siege_veins", int64_t(3)},
                 {"siege", Dict{{"active", true}, {"end", int64_t(10125)}}},
                 {"offset", int64_t(30)}};
  const SiegeBanner::Summary s = SiegeBanner::summary(war, "Loto");
  EXPECT_EQ(s.held, 2);
  EXPECT_EQ(s.total, 3);
  EXPECT_EQ(s.contested, 1);  // progress without an attacker, or an attacker at 0, do not count
  EXPECT_NEAR(s.ratio, 2.0 / 3.0, 1e-9);
  EXPECT_EQ(s.line, "En disputa: 1");
  Dict lorded = war;
  lorded.set("dominion", "Loto");
  EXPECT_EQ(SiegeBanner::summary(lorded, "").line,
            "Sin clan: mirás el asedio   •   En disputa: 1   •   Dominio: Loto");
  EXPECT_EQ(SiegeBanner::summary(lorded, "").held, 0);
  EXPECT_EQ(SiegeBanner::summary(Dict{}, "Loto").total, 0);
  EXPECT_EQ(SiegeBanner::clock(125), "Quedan 2:05");
  EXPECT_EQ(SiegeBanner::clock(1800), "Quedan 30:00");
  EXPECT_EQ(SiegeBanner::clock(-4), "Quedan 0:00");

  SiegeBanner b;
  int64_t local = 9970;  // the server is 30 s ahead: 125 s left on its clock
  b.now_s = [&] { return local; };
  b.set_war(war, "Loto");
  EXPECT_TRUE(b.is_visible());
  EXPECT_EQ(b.seconds_left(), 125);
  const ui::Canvas c = recorded(b);
  EXPECT_TRUE(has_text(c, "2 / 3 vetas"));
  EXPECT_TRUE(has_text(c, "En disputa: 1   •   Quedan 2:05"));
  int ticks = 0;
  for (const auto& cmd : c.commands())
    ticks += cmd.kind == ui::CommandKind::LINE && cmd.points[0].x == cmd.points[1].x;
  EXPECT_EQ(ticks, 2);
  const int drawn = b.redraws();
  b.step();
  EXPECT_EQ(b.redraws(), drawn);
  ++local;
  b.step();
  EXPECT_EQ(b.redraws(), drawn + 1);
  b.set_war(Dict{}, "Loto");
  EXPECT_FALSE(b.is_visible());
}

// The HUD's game screens: the registry made in its order (the screens not built yet stand as
// placeholders with their title), each screen's requests wired to the HUD's signals, and the
// records that reach the screens.
#include "ui/arena_screen.hpp"
#include "ui/board_screen.hpp"
#include "ui/chronicle_screen.hpp"
#include "ui/clan_screen.hpp"
#include "ui/companions_screen.hpp"
#include "ui/cultivation_screen.hpp"
#include "ui/daily_screens.hpp"
#include "ui/forge_fx.hpp"
#include "ui/forge_screen.hpp"
#include "ui/gear_screen.hpp"
#include "ui/hud.hpp"
#include "ui/map_screen.hpp"
#include "ui/market_screen.hpp"
#include "ui/menu_screen.hpp"
#include "ui/mounts_screen.hpp"
#include "ui/quick_button.hpp"
#include "ui/region_map_panel.hpp"
#include "ui/rooms_screen.hpp"
#include "ui/rune_screen.hpp"
#include "ui/settings_screens.hpp"
#include "ui/spirits_screen.hpp"
#include "ui/wardrobe_screen.hpp"

namespace zerav {

namespace {

std::unique_ptr<GameScreen> make_screen(ScreenId id) {
  // The table is indexed by the enum's value, so its rows must stand in the order of ScreenId. A
  // row out of place would register a screen under another one's name.
  const auto& [name, title] = Hud::SCREENS[size_t(id)];
  switch (id) {
    case ScreenId::MENU:
      return std::make_unique<MenuScreen>();
    case ScreenId::GEAR:
      return std::make_unique<GearScreen>();
    case ScreenId::FORGE:
      return std::make_unique<ForgeScreen>();
    case ScreenId::MARKET:
      return std::make_unique<MarketScreen>();
    case ScreenId::MISSIONS:
      return std::make_unique<MissionsScreen>();
    case ScreenId::EVENTS:
      return std::make_unique<CheckinScreen>();
    case ScreenId::ARENA:
      return std::make_unique<ArenaScreen>();
    case ScreenId::BOARD:
      return std::make_unique<BoardScreen>();
    case ScreenId::CULTIVO:
      return std::make_unique<CultivationScreen>();
    case ScreenId::SOUND:
      return std::make_unique<SoundScreen>();
    case ScreenId::AUTO:
      return std::make_unique<AutoScreen>();
    case ScreenId::REPORT:
      return std::make_unique<ReportScreen>();
    case ScreenId::CLAN:
      return std::make_unique<ClanScreen>();
    case ScreenId::RUNES:
      return std::make_unique<RuneScreen>();
    case ScreenId::SPIRITS:
      return std::make_unique<SpiritsScreen>();
    case ScreenId::COMPANIONS:
      return std::make_unique<CompanionsScreen>();
    case ScreenId::MOUNTS:
      return std::make_unique<MountsScreen>();
    case ScreenId::WARDROBE:
      return std::make_unique<WardrobeScreen>();
    case ScreenId::ROOMS:
      return std::make_unique<RoomsScreen>();
    case ScreenId::CHRONICLE:
      return std::make_unique<ChronicleScreen>();
    case ScreenId::RAIDS:
      return std::make_unique<RaidsScreen>();
    case ScreenId::MAP:
      return std::make_unique<MapScreen>();
    case ScreenId::REGIONS:
      return std::make_unique<RegionMapPanel>();
    // An id without a case still yields a screen, so each row of the table gets an entry in the
    // registry. A case added above must build the class that the wiring and feeding code casts
    // that id to.
    default:
      return std::make_unique<PlaceholderScreen>(std::string(name), std::string(title));
  }
}

}  // namespace

// The registry has to be complete before the wiring starts, because the wire methods look screens
// up by id and use the result at once. wire_maps also reads the layer's minimap, so the game layer
// must be built earlier.
void Hud::build_screens() {
  for (size_t i = 0; i < SCREENS.size(); ++i) {
    // Ownership passes to root_, and the registry keeps a plain pointer to the child. The entries
    // stay valid only while root_ holds these screens.
    GameScreen& s = root_->add_child(make_screen(ScreenId(i)));
    screens.emplace(std::string(SCREENS[i].first), &s);
  }
  auto* menu = static_cast<MenuScreen*>(screen(ScreenId::MENU));
  menu->chosen.connect(*this, [this](const std::string& entry) { menu_chosen(entry); });
  auto* gear = static_cast<GearScreen*>(screen(ScreenId::GEAR));
  // Gear and forge both emit item_requested, so a listener tells them apart by the op alone.
  gear->item_requested.connect(
      *this, [this](const std::string& op, int64_t uid) { item_requested.emit(op, uid); });
  // An item used from the gear screen leaves as an action with its id as the word, on the same
  // signal as the layer's action buttons.
  gear->use_requested.connect(*this, [this](const std::string& id) { action_pressed.emit(id); });
  auto* forge = static_cast<ForgeScreen*>(screen(ScreenId::FORGE));
  forge->item_requested.connect(
      *this, [this](const std::string& op, int64_t uid) { item_requested.emit(op, uid); });
  auto* market = static_cast<MarketScreen*>(screen(ScreenId::MARKET));
  market->world_requested.connect(
      *this, [this](const std::string& op, const std::string& v) { world_requested.emit(op, v); });
  wire_more_screens();
  wire_collection_screens();
  wire_maps();
  // Added after the screens, so it is a later child of root_ than all of them. The pointer is set
  // only here, and a "refine" record needs it.
  forge_fx = &root_->make_child<ForgeFx>();
}

void Hud::wire_more_screens() {
  // Missions and check-in claims share one signal, so the id alone has to say what is claimed.
  const auto claim = [this](const std::string& id) { claim_requested.emit(id); };
  static_cast<MissionsScreen*>(screen(ScreenId::MISSIONS))->claim_requested.connect(*this, claim);
  static_cast<CheckinScreen*>(screen(ScreenId::EVENTS))->claim_requested.connect(*this, claim);
  const auto world = [this](const std::string& op, const std::string& v) {
    world_requested.emit(op, v);
  };
  static_cast<ArenaScreen*>(screen(ScreenId::ARENA))->world_requested.connect(*this, world);
  static_cast<BoardScreen*>(screen(ScreenId::BOARD))->world_requested.connect(*this, world);
  static_cast<RoomsScreen*>(screen(ScreenId::ROOMS))->world_requested.connect(*this, world);
  static_cast<RaidsScreen*>(screen(ScreenId::RAIDS))->world_requested.connect(*this, world);
  static_cast<ChronicleScreen*>(screen(ScreenId::CHRONICLE))
      ->cinematic_requested.connect(*this, [this](int64_t chapter) {
        // The screens close first, so that none of them is open when the listeners start the
        // chapter's cinematic.
        close_screens();
        cinematic_requested.emit(chapter);
      });
  static_cast<ClanScreen*>(screen(ScreenId::CLAN))
      ->clan_requested.connect(*this, [this](const std::string& op, const std::string& v) {
        clan_requested.emit(op, v);
      });
}

// Runs for each record that set_record takes, and for the status that set_player derives. The two
// helpers come first and see every kind, so one record can reach several screens: "war" goes to
// the region map and then to the clan screen. A kind that nothing matches is ignored.
void Hud::feed_screens(std::string_view kind, const Value& value) {
  static const Dict NONE;
  // A value that is not a dict is read as an empty one. The kinds that need the raw value,
  // "travel" and "market", are handed value itself.
  const Dict& d = value.is_dict() ? value.dict() : NONE;
  feed_collection_screens(kind, d);
  feed_maps(kind, value);
  if (kind == "status") {
    // Status, gear and daily records go to the whole registry, placeholders included, so a new
    // screen gets them without a change here.
    for (auto& [id, s] : screens) s->set_status(d);
  } else if (kind == "gear") {
    for (auto& [id, s] : screens) s->set_gear(d);
  } else if (kind == "daily") {
    for (auto& [id, s] : screens) s->set_daily(d);
  } else if (kind == "badges") {
    set_badges(d);
  } else if (kind == "market") {
    static_cast<MarketScreen*>(screen(ScreenId::MARKET))->set_market(value);
  } else if (kind == "clan") {
    static_cast<ClanScreen*>(screen(ScreenId::CLAN))->set_clan(d);
  } else if (kind == "war") {
    static_cast<ClanScreen*>(screen(ScreenId::CLAN))->set_war(d.sub_list("owners"));
  } else if (kind == "world") {
    static_cast<RoomsScreen*>(screen(ScreenId::ROOMS))
        ->set_world(d.sub("world"), d.get_int("notoriety"), d.get_text("dominion"));
  } else if (kind == "raid") {
    static_cast<RaidsScreen*>(screen(ScreenId::RAIDS))->set_raid(d);
  } else if (kind == "party") {
    auto* raids = static_cast<RaidsScreen*>(screen(ScreenId::RAIDS));
    // A party record without members means no party. leader is tied to in_party because a missing
    // "leader" reads as 0, which would otherwise match an own id that is still 0.
    raids->in_party = !d.sub_list("members").empty();
    raids->leader = raids->in_party && d.get_int("leader", 0) == my_id_;
    // Called after both flags are set, so the raids screen does not refresh with one new flag and
    // one old.
    raids->refresh_status();
  } else if (kind == "arena") {
    screen(ScreenId::ARENA)->set_state(d);
  } else if (kind == "crafted") {
    screen(ScreenId::FORGE)->show_result(d.sub("item"));
  } else if (kind == "refine") {
    // The record arrives const, so a copy takes the selected hero, which the forge effect gets
    // along with the result.
    Dict record = d;
    record.set("hero", selected_hero());
    forge_fx->play(record);
  }
}

void Hud::set_badges(const Dict& counts) {
  static_cast<MenuScreen*>(screen(ScreenId::MENU))->set_server_badges(counts);
  if (auto it = layer->quick.find("plus"); it != layer->quick.end()) {
    // The "plus" button shows one total for the counts that the menu receives in full, and is
    // skipped when the layer has no such button.
    it->second->set_badge(MenuScreen::claim_total(counts));
  }
}

}  // namespace zerav

// The HUD's cultivation, rune, spirit, collection and settings screens: their requests wired to
// the HUD's signals and the records that reach them.
#include "shared/skill_db.hpp"
#include "ui/companions_screen.hpp"
#include "ui/cultivation_screen.hpp"
#include "ui/hud.hpp"
#include "ui/mounts_screen.hpp"
#include "ui/rune_screen.hpp"
#include "ui/settings_screens.hpp"
#include "ui/spirits_screen.hpp"
#include "ui/wardrobe_screen.hpp"

namespace zerav {

// The screens must already be registered, as each pointer is used without a null check. The
// static_casts are unchecked too, so the class named here has to stay the one that make_screen
// builds for that ScreenId.
void Hud::wire_collection_screens() {
  auto* report = static_cast<ReportScreen*>(screen(ScreenId::REPORT));
  report->report_sent.connect(*this, [this](const std::string& category, const std::string& t) {
    report_requested.emit(category, t);
  });
  auto* cultivo = static_cast<CultivationScreen*>(screen(ScreenId::CULTIVO));
  cultivo->buy_requested.connect(
      *this, [this](const std::string& kind, const std::string& id) { story_buy.emit(kind, id); });
  auto* runes = static_cast<RuneScreen*>(screen(ScreenId::RUNES));
  runes->rune_requested.connect(
      *this, [this](const std::string& op, const std::string& v) { rune_requested.emit(op, v); });
  // Four screens share this closure, so a world request carries only its op and value, not the
  // screen it came from.
  const auto world = [this](const std::string& op, const std::string& v) {
    world_requested.emit(op, v);
  };
  static_cast<SpiritsScreen*>(screen(ScreenId::SPIRITS))->world_requested.connect(*this, world);
  static_cast<CompanionsScreen*>(screen(ScreenId::COMPANIONS))
      ->world_requested.connect(*this, world);
  static_cast<WardrobeScreen*>(screen(ScreenId::WARDROBE))->world_requested.connect(*this, world);
  auto* mounts = static_cast<MountsScreen*>(screen(ScreenId::MOUNTS));
  mounts->world_requested.connect(*this, world);
  // Emits the same word as the layer's button filed under "mount", so both presses leave the HUD
  // by one path.
  mounts->mount_pressed.connect(*this, [this] { action_pressed.emit("mount"); });
}

// Called by feed_screens, which passes an empty Dict when the value is not a dict. A known kind
// therefore still reaches its screen, with defaults in place of data.
void Hud::feed_collection_screens(std::string_view kind, const Dict& d) {
  if (kind == "progress") {
    static_cast<CultivationScreen*>(screen(ScreenId::CULTIVO))->set_progress(d);
    static_cast<AutoScreen*>(screen(ScreenId::AUTO))->loadout = d.sub("loadout");
    static_cast<RuneScreen*>(screen(ScreenId::RUNES))->set_progress(d);
  } else if (kind == "spirits") {
    static_cast<SpiritsScreen*>(screen(ScreenId::SPIRITS))->set_state(d);
  } else if (kind == "companions") {
    static_cast<CompanionsScreen*>(screen(ScreenId::COMPANIONS))->set_state(d);
  } else if (kind == "wardrobe") {
    static_cast<WardrobeScreen*>(screen(ScreenId::WARDROBE))->set_state(d);
  } else if (kind == "player") {
    static_cast<MountsScreen*>(screen(ScreenId::MOUNTS))->set_state(d.sub("entry").sub("mount"));
    const std::string h = d.sub("entry").get_text("hero");
    GameScreen* cultivo = screen(ScreenId::CULTIVO);
    // An empty or unknown hero id leaves the cultivation screen on the hero it already has, and an
    // unchanged id is not assigned again.
    if (Skills::has(h) && cultivo->hero != h) cultivo->hero = h;
  }
}

}  // namespace zerav

// The HUD's cultivation, rune, spirit, collection and settings screens: their requests wired to
// the HUD's signals and the records that reach them.
#include "shared/skill_db.hpp"
#include "ui/cultivation_screen.hpp"
#include "ui/hud.hpp"
#include "ui/settings_screens.hpp"

namespace zerav {

void Hud::wire_collection_screens() {
  auto* report = static_cast<ReportScreen*>(screen(ScreenId::REPORT));
  report->report_sent.connect(*this, [this](const std::string& category, const std::string& t) {
    report_requested.emit(category, t);
  });
  auto* cultivo = static_cast<CultivationScreen*>(screen(ScreenId::CULTIVO));
  cultivo->buy_requested.connect(
      *this, [this](const std::string& kind, const std::string& id) { story_buy.emit(kind, id); });
}

void Hud::feed_collection_screens(std::string_view kind, const Dict& d) {
  if (kind == "progress") {
    static_cast<CultivationScreen*>(screen(ScreenId::CULTIVO))->set_progress(d);
    static_cast<AutoScreen*>(screen(ScreenId::AUTO))->loadout = d.sub("loadout");
  } else if (kind == "player") {
    const std::string h = d.sub("entry").get_text("hero");
    GameScreen* cultivo = screen(ScreenId::CULTIVO);
    if (Skills::has(h) && cultivo->hero != h) cultivo->hero = h;
  }
}

}  // namespace zerav

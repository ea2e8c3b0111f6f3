// The companions, mounts and wardrobe screens: owned and free places, levels and their costs,
// the resting bonus, the two-press release; the mount cards' states and the ride button; the
// wardrobe's owned and shop looks, gold checks, origins, the tried-on looks and the requests.
#include "ui/companions_screen.hpp"
#include "ui/hero_viewer.hpp"
#include "ui/mounts_screen.hpp"
#include "ui/wardrobe_screen.hpp"

#include "shared/companions.hpp"
#include "shared/cosmetics.hpp"
#include "shared/skins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

using Texts = std::vector<std::string>;
using Asked = std::vector<std::pair<std::string, std::string>>;

// Builds the companions, mounts and wardrobe screens as plain local objects without a scene tree,
// gives them state dictionaries through set_state, and reads back their cards, rows and button
// captions. The requests they emit are gathered in `asked` as (operation, value) pairs. Where the
// handler is connected matters: connected before open() it also catches the refresh, connected
// later it sees the presses alone. Buttons are looked up by id and the start of their caption.
Texts titles(const std::vector<CompanionsScreen::Card>& cards) {
  Texts out;
  for (const auto& c : cards) out.push_back(c.title);
  return out;
}

TEST(CompanionsScreen, NothingOwned) {
  CompanionsScreen s;
  Asked asked;
  // Connected before opening, because the refresh sent by open() is part of what is checked.
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { asked.emplace_back(op, v); });
  s.open();
  EXPECT_EQ(asked, (Asked{{"pet_refresh", ""}}));
  EXPECT_EQ(s.owned_heading(), "Tus acompañantes  0 / 3");
  // The three places are drawn even when nothing is owned, so the free ones show as cards without
  // buttons.
  EXPECT_EQ(titles(s.owned_cards()), (Texts{"Lugar libre", "Lugar libre", "Lugar libre"}));
  EXPECT_TRUE(s.owned_cards()[0].buttons.empty());
  EXPECT_EQ(s.catalogue_cards().size(), 6u);
  EXPECT_EQ(s.catalogue_cards()[0].title, "Zorro de Jade  ·  Bestia");
  EXPECT_EQ(s.catalogue_cards()[0].detail, "Fragmentos 0 / 20   ·   Crítico +0.5");
  EXPECT_EQ(s.bonus_line(), "Bonos de los que descansan: ninguno");
  EXPECT_EQ(s.essence_line(), "Esencia espiritual: 0");
}

TEST(CompanionsScreen, LevelsBonusAndSummons) {
  CompanionsScreen s;
  s.open();
  // Three owned: no free place, and every summon barred even with 20 shards.
  s.set_state(Dict{{"owned", Dict{{"mist_wolf", 10}, {"lotus_wisp", 4}, {"quartz_imp", 1}}},
                   {"active", "lotus_wisp"},
                   {"shards", Dict{{"jade_fox", 20}}},
                   {"essence", 19}});
  const auto owned = s.owned_cards();
  // Stops the test here if a card is missing, since the lines below index into the list.
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(owned[0].title, "Lobo de Niebla  ·  Bestia  Nv. 10");
  EXPECT_EQ(owned[0].buttons[1], (std::pair<std::string, bool>{"Nivel máximo", false}));
  EXPECT_EQ(owned[1].title, "Espíritu del Loto  ·  Espíritu  Nv. 4  (activo)");
  EXPECT_EQ(owned[1].buttons[0].first, "Guardar");
  // Going up from level 4 costs 20 and from level 1 costs 5. An essence of 19 is one short of the
  // first and enough for the second, so one button is barred and the other is not.
  EXPECT_EQ(owned[1].buttons[1], (std::pair<std::string, bool>{"Subir (20 esencia)", false}));
  // The active companion's card still tells what it would give at rest, although the bonus line
  // leaves that amount out.
  EXPECT_EQ(owned[1].detail, "Descansando: Vida % +6");
  EXPECT_EQ(owned[2].buttons[1], (std::pair<std::string, bool>{"Subir (5 esencia)", true}));
  EXPECT_EQ(owned[2].buttons[0].first, "Activar");
  for (const auto& c : s.catalogue_cards()) EXPECT_FALSE(c.buttons[0].second) << c.title;
  // The active one adds nothing to the resting bonus.
  EXPECT_EQ(s.bonus_line(), "Bonos de los que descansan: Ataque % +10, Defensa % +1.5");
  // A bonus sent with the state stands in place of the computed one.
  s.set_state(Dict{{"owned", Dict{{"jade_fox", 2}}},
                   {"bonus", Dict{{"crit_rate", 1.25}}},
                   {"shards", Dict{{"mist_wolf", 20}}}});
  // jade_fox at level 2 would have a bonus of its own, but the value sent is the one shown. 1.25
  // lies exactly between two tenths and must round up to 1.3; the usual printf rounding would give
  // 1.2.
  EXPECT_EQ(s.bonus_line(), "Bonos de los que descansan: Crítico +1.3");
  Asked asked;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { asked.emplace_back(op, v); });
  // Now one place of three is taken and the 20 shards are there, so the summon barred above is
  // allowed. The null check comes first because the next lines use the pointer.
  ASSERT_NE(s.card_button("mist_wolf", "Invocar"), nullptr);
  EXPECT_FALSE(s.card_button("mist_wolf", "Invocar")->disabled());
  s.card_button("mist_wolf", "Invocar")->pressed.emit();
  s.card_button("jade_fox", "Activar")->pressed.emit();
  EXPECT_EQ(asked, (Asked{{"pet_summon", "mist_wolf"}, {"pet_active", "jade_fox"}}));
}

TEST(CompanionsScreen, ReleaseTakesTwoPresses) {
  CompanionsScreen s;
  // Kept in a constant so that the identical state can be sent again below.
  const Dict state{{"owned", Dict{{"mist_wolf", 2}, {"jade_fox", 1}}}, {"active", ""}};
  s.set_state(state);
  s.open();
  Asked asked;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { asked.emplace_back(op, v); });
  s.card_button("mist_wolf", "Liberar")->pressed.emit();
  // The first press sends nothing; it stores the id as armed and turns that card's caption into
  // "Confirmar".
  EXPECT_EQ(s.armed(), "mist_wolf");
  EXPECT_NE(s.card_button("mist_wolf", "Confirmar"), nullptr);
  s.card_button("jade_fox", "Liberar")->pressed.emit();
  EXPECT_EQ(s.armed(), "jade_fox");
  EXPECT_NE(s.card_button("mist_wolf", "Liberar"), nullptr) << "the first one is forgotten";
  s.set_state(state);
  EXPECT_EQ(s.armed(), "") << "a new state disarms it";
  s.card_button("jade_fox", "Liberar")->pressed.emit();
  s.card_button("jade_fox", "Confirmar")->pressed.emit();
  // Four presses give one request: the first two armed different companions, the new state forgot
  // both, and the last two were arm and confirm on the same one.
  EXPECT_EQ(asked, (Asked{{"pet_release", "jade_fox"}}));
  s.hide();
  s.open();
  EXPECT_EQ(s.armed(), "");
}

TEST(MountsScreen, CardsAndRideButton) {
  MountsScreen s;
  s.open();
  EXPECT_EQ(s.summary(),
            "Tenés 0 de 3. Montado vas más rápido; al pelear o recibir un golpe te bajás solo.");
  // Before any state the cards are still listed, but locked, so no mount can be chosen.
  for (MountCard* c : s.cards()) {
    EXPECT_EQ(c->choose->text(), "Bloqueada");
    EXPECT_TRUE(c->choose->disabled());
  }
  EXPECT_EQ(s.ride_button()->text(), "Todavía no tenés montura");
  EXPECT_TRUE(s.ride_button()->disabled());
  EXPECT_EQ(s.cards()[0]->name->text(), "Lobo de Niebla");
  EXPECT_EQ(s.cards()[1]->source->text(), "Se gana: Cofres de jefe de campo");

  Dict m{{"owned", List{"mist_wolf_mount", "jade_crane"}},
         {"active", "mist_wolf_mount"},
         {"mounted", false}};
  s.set_state(m);
  EXPECT_TRUE(s.summary().starts_with("Tenés 2 de 3."));
  const auto cards = s.cards();
  // The three states decide the button: the active mount is already chosen and barred, an owned
  // one can be chosen, and a locked one cannot.
  EXPECT_EQ(cards[0]->state, "active");
  EXPECT_EQ(cards[0]->choose->text(), "Elegida");
  EXPECT_TRUE(cards[0]->choose->disabled());
  EXPECT_EQ(cards[1]->state, "owned");
  EXPECT_FALSE(cards[1]->choose->disabled());
  EXPECT_EQ(cards[2]->state, "locked");
  EXPECT_EQ(s.ride_button()->text(), "Montar (Z)");
  Asked asked;
  int rides = 0;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { asked.emplace_back(op, v); });
  // Riding has a signal of its own, apart from the requests, which is why the press below raises
  // `rides` and adds nothing to `asked`.
  s.mount_pressed.connect([&] { ++rides; });
  cards[1]->choose->pressed.emit();
  s.ride_button()->pressed.emit();
  EXPECT_EQ(asked, (Asked{{"mount_choose", "jade_crane"}}));
  EXPECT_EQ(rides, 1);
  m.set("mounted", true);
  s.set_state(m);
  EXPECT_EQ(s.ride_button()->text(), "Bajarse (Z)");
  // An equal state is left alone, and so is one whose clocks alone moved.
  MountCard* kept = s.cards()[0];
  s.set_state(m);
  m.set("cooldown", 2.5);
  s.set_state(m);
  // The same card object must still be there, which shows that neither the repeated state nor the
  // new cooldown made the screen rebuild its cards.
  EXPECT_EQ(s.cards()[0], kept);
}

// Builds a wardrobe state in which the basic weapon look and the original outfit are worn, so the
// tests vary gold and ownership alone.
Dict wardrobe(int64_t gold, List owned = {}) {
  return Dict{{"owned", owned},   {"weapon", "basica"},          {"outfit", "original"},
              {"hero", "kaelen"}, {"base_look", "0,100,100,0,"}, {"gold", gold}};
}

TEST(WardrobeScreen, OwnsPricesAndOrigins) {
  WardrobeScreen s;
  // Ownership is stored as kind:id, so owning the jade outfit does not give the jade weapon look,
  // which is still for sale below. The 250 gold falls short of that look's 300 but pays exactly
  // for the amber outfit.
  s.set_state(wardrobe(250, List{"outfit:jade"}));
  Asked asked;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { asked.emplace_back(op, v); });
  s.open();
  EXPECT_EQ(asked, (Asked{{"wardrobe_refresh", ""}}));
  EXPECT_TRUE(s.summary().starts_with("Oro 250   ·   Solo cambian la apariencia"));
  EXPECT_EQ(s.kind(), "weapon");
  ASSERT_NE(s.row_button("jade", "Comprar"), nullptr);
  EXPECT_EQ(s.row_button("jade", "Comprar")->text(), "Comprar (300 de oro)");
  EXPECT_TRUE(s.row_button("jade", "Comprar")->disabled());
  const auto weapons = s.rows();
  ASSERT_EQ(weapons.size(), 10u);
  // The worn look has a suffix added to its title; the plain title is read from the shared table
  // for the hero in the state.
  EXPECT_EQ(weapons[0].title, Skins::title("kaelen", "basica") + "  (puesto)");
  EXPECT_EQ(weapons[0].origin, "Lo tenés desde el principio");
  EXPECT_EQ(weapons[0].buttons.size(), 1u) << "worn: only Probar";
  for (const auto& r : weapons) {
    if (r.id != "zerav") continue;
    // This look comes from chests, so its row offers a try and no purchase.
    EXPECT_EQ(r.buttons, (std::vector<std::pair<std::string, bool>>{{"Probar", true}}));
    EXPECT_EQ(r.origin, "Sale a veces en los cofres de jefe");
  }
  // The last argument says the look is not owned, so the text tells how to earn it instead of "Es
  // tuyo".
  EXPECT_EQ(WardrobeScreen::origin_text("weapon", "trueno", false), "Logro: Llegar a nivel 10");
  s.tab(1)->pressed.emit();
  EXPECT_EQ(s.kind(), "outfit");
  ASSERT_NE(s.row_button("ambar", "Comprar"), nullptr);
  EXPECT_FALSE(s.row_button("ambar", "Comprar")->disabled()) << "250 gold buys a 250 outfit";
  ASSERT_NE(s.row_button("jade", "Ponerse"), nullptr);
  for (const auto& r : s.rows()) {
    if (r.id != "jade") continue;
    EXPECT_EQ(r.origin, "Es tuyo");
    EXPECT_EQ(r.title, "Túnica de Jade");
  }
  s.row_button("jade", "Ponerse")->pressed.emit();
  s.row_button("ambar", "Comprar")->pressed.emit();
  // Index 0 holds the refresh from opening, so the two presses are at 1 and 2. Both requests name
  // the kind as well as the id, since a weapon look and an outfit can share an id.
  EXPECT_EQ(asked[1], (std::pair<std::string, std::string>{"wardrobe_equip", "outfit:jade"}));
  EXPECT_EQ(asked[2], (std::pair<std::string, std::string>{"wardrobe_buy", "outfit:ambar"}));
}

TEST(WardrobeScreen, TriedLooksAndTheirReset) {
  WardrobeScreen s;
  // With no gold at all the looks can still be tried on, because trying sends no purchase.
  s.set_state(wardrobe(0));
  s.open();
  s.tab(1)->pressed.emit();
  s.row_button("noche", "Probar")->pressed.emit();
  EXPECT_EQ(s.trying("outfit"), "noche");
  s.tab(0)->pressed.emit();
  EXPECT_EQ(s.trying("outfit"), "noche") << "a tried look survives a change of tab";
  // The preview is the hero's base look with the tried outfit laid over it, so the expected text
  // is built by the shared function instead of written out.
  EXPECT_EQ(s.preview_look(), Cosmetics::look_with("0,100,100,0,", "noche"));
  s.row_button("dragon", "Probar")->pressed.emit();
  EXPECT_EQ(s.viewer()->skin(), "dragon");
  EXPECT_EQ(s.viewer()->hero(), "kaelen");
  EXPECT_FALSE(s.viewer()->has_arrows());
  // A new view puts the worn looks back.
  Dict worn = wardrobe(0, List{"weapon:loto"});
  worn.set("weapon", "loto");
  s.set_state(worn);
  // Both tried looks are dropped: the outfit goes from "noche" back to "original" and the weapon
  // from "dragon" to the worn "loto".
  EXPECT_EQ(s.trying("outfit"), "original");
  EXPECT_EQ(s.trying("weapon"), "loto");
  EXPECT_EQ(s.viewer()->skin(), "loto");
  // A hero without weapon-look names of its own reads kaelen's.
  worn.set("hero", "nadie");
  s.set_state(worn);
  // There is no "(puesto)" after the title here, because the worn weapon is now "loto" and not the
  // basic look in the first row.
  EXPECT_EQ(s.rows()[0].title, Skins::title("kaelen", "basica"));
}

}  // namespace

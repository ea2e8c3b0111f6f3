// A character's cultivation, kept in the progress record: meridian nodes, the level and divine
// rank of the five technique slots, the four pillars, the materials cultivation spends, the rune
// inventory and the technique loadout. Prices every step, performs purchases against a wallet,
// and gives the slot factors, grades, labels, price texts, meridian bonus and cultivation power.
//
// Sections: slots and curves; books and grades; meridians; pillars; goods and resource names;
// the record; prices and purchases; reads.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::Progression {

// --- Slots and curves --------------------------------------------------------------------------

// The four strike slots; the level and divine records add `ultimate` as a fifth.
constexpr std::array<std::string_view, 4> SKILL_IDS = {"attack", "skill", "whirl", "bolt"};
constexpr std::string_view ULTIMATE = "ultimate";
constexpr std::array<std::string_view, 5> LEVEL_SLOTS = {"attack", "skill", "whirl", "bolt",
                                                         "ultimate"};
constexpr int MAX_SKILL = 12;
constexpr int MAX_DIVINE = 10;
// The ultimate's steps cost twice the crystals.
constexpr int ULTIMATE_COST_FACTOR = 2;

// By technique level 1..12 (index level - 1).
constexpr std::array<double, MAX_SKILL> SKILL_CURVE = {1.0,  1.08, 1.17, 1.27, 1.37, 1.5,
                                                       1.63, 1.77, 1.93, 2.1,  2.3,  2.52};
constexpr std::array<double, MAX_SKILL> CHI_CURVE = {1.0,  1.03, 1.06, 1.09, 1.12, 1.15,
                                                     1.18, 1.21, 1.24, 1.26, 1.28, 1.3};
constexpr std::array<double, MAX_SKILL> COOLDOWN_CURVE = {1.0,  0.99, 0.97, 0.96, 0.95, 0.93,
                                                          0.92, 0.91, 0.89, 0.88, 0.86, 0.85};
constexpr std::array<double, MAX_SKILL> CHARGE_CURVE = {1.0,  1.03, 1.06, 1.09, 1.12, 1.15,
                                                        1.18, 1.21, 1.24, 1.27, 1.3,  1.32};
// By divine rank 0..10.
constexpr std::array<double, MAX_DIVINE + 1> DIVINE_CURVE = {0.0,  0.06, 0.12, 0.19, 0.26, 0.34,
                                                             0.42, 0.51, 0.6,  0.7,  0.8};
constexpr std::array<double, MAX_DIVINE + 1> ULTIMATE_DIVINE_CURVE = {
    0.0, 0.07, 0.14, 0.22, 0.3, 0.39, 0.48, 0.58, 0.68, 0.79, 0.9};

// --- Books and grades --------------------------------------------------------------------------

// Book keys from the lowest grade up, their grades and their names for a count of one.
constexpr std::array<std::string_view, 6> BOOKS = {"scrolls", "book_c", "book_b",
                                                   "book_a",  "book_s", "book_div"};
constexpr std::array<std::string_view, 6> BOOK_GRADES = {"D", "C", "B", "A", "S", "Divino"};
constexpr std::array<std::string_view, 6> BOOK_ONE = {"Pergamino de Técnica (Libro D)",
                                                      "Libro de Técnica C",
                                                      "Libro de Técnica B",
                                                      "Libro de Técnica A",
                                                      "Libro de Técnica S",
                                                      "Libro Divino"};
// Three books of one grade fuse into one of the next.
constexpr int64_t FUSE_COST = 3;

struct BookStep {
  std::string_view book;  // "" for level 1, which is never bought
  int64_t count;
};
// The book that reaching a level from the one below takes (index level - 1).
constexpr std::array<BookStep, MAX_SKILL> BOOK_FOR_LEVEL = {{{"", 0},
                                                             {"scrolls", 1},
                                                             {"scrolls", 1},
                                                             {"book_c", 1},
                                                             {"book_c", 1},
                                                             {"book_c", 2},
                                                             {"book_b", 1},
                                                             {"book_b", 1},
                                                             {"book_b", 2},
                                                             {"book_a", 1},
                                                             {"book_a", 2},
                                                             {"book_s", 1}}};

// By grade number 0..7.
constexpr std::array<std::string_view, 8> GRADE_NAMES = {
    "D", "C", "B", "A", "S", "Divino +1", "Divino +5", "Divino +10"};

// --- Meridians ---------------------------------------------------------------------------------

struct Node {
  std::string_view name;
  std::string_view stat;
  double bonus;  // added to the factor, or critical points for crit_rate
};
// Opened in a cycle of five: node i is entry i modulo 5.
constexpr std::array<Node, 5> NODES = {{{"Canal del Alba", "hp", 0.03},
                                        {"Pulso del Valle", "chi", 0.03},
                                        {"Nudo de Cristal", "atk", 0.02},
                                        {"Cauce Abisal", "def", 0.02},
                                        {"Sello Imperial", "crit_rate", 0.5}}};
// Each full cycle of five opened nodes adds this to the health factor.
constexpr double RESONANCE = 0.02;
constexpr int MAX_MERIDIAN = 50;

// --- Pillars -----------------------------------------------------------------------------------

struct Named {
  std::string_view id;
  std::string_view text;
};
constexpr std::array<Named, 4> PILLARS = {
    {{"vein", "Veta"}, {"forge", "Forja"}, {"flux", "Flujo"}, {"path", "Senda"}}};
constexpr std::array<Named, 4> PILLAR_EFFECTS = {{{"vein", "más extracción"},
                                                  {"forge", "devuelve oro al refinar"},
                                                  {"flux", "recupera más Chi"},
                                                  {"path", "más experiencia"}}};
struct Partners {
  std::string_view id;
  std::array<std::string_view, 2> partners;
};
constexpr std::array<Partners, 4> PARTNERS = {{{"vein", {"path", "forge"}},
                                               {"forge", {"vein", "flux"}},
                                               {"flux", {"path", "vein"}},
                                               {"path", {"flux", "forge"}}}};
constexpr int MAX_PILLAR = 10;
// A pillar rises only while its partners are at most this many levels behind its next level.
constexpr int PARTNER_GAP = 2;
constexpr double PATH_BONUS = 0.05;
constexpr double FORGE_DISCOUNT = 0.03;
constexpr double FLUX_BONUS = 0.08;

// --- Goods and resource names ------------------------------------------------------------------

// 25 gold buys 5 potions of each type (the server hands them out).
constexpr int64_t SHOP_PRICE = 25;
constexpr int64_t SHOP_POTIONS = 5;

struct Good {
  std::string_view key;
  int64_t gold;
};
// One piece of a material for gold.
constexpr std::array<Good, 4> FORGE_GOODS = {
    {{"stones", 40}, {"seals", 150}, {"wards", 400}, {"returns", 20}}};

struct ResourceName {
  std::string_view key;
  std::string_view name;
};
constexpr std::array<ResourceName, 18> RESOURCE_NAMES = {{
    {"crystals", "Cristal Zerav"},
    {"steel", "Hierro Abisal"},
    {"gold", "Oro"},
    {"herbs", "Hierbas Espirituales"},
    {"scrolls", "Pergaminos de Técnica (Libro D)"},
    {"book_c", "Libros de Técnica C"},
    {"book_b", "Libros de Técnica B"},
    {"book_a", "Libros de Técnica A"},
    {"book_s", "Libros de Técnica S"},
    {"book_div", "Libros Divinos"},
    {"stones", "Piedras de Templado"},
    {"cores", "Núcleos del Abismo"},
    {"pieces", "piezas raras"},
    {"flow", "Flujo Vital"},
    {"seals", "Sellos de Resguardo"},
    {"wards", "Pergaminos de Preservación"},
    {"returns", "Pergaminos de Retorno"},
    {"mount", "montura: Lobo de Niebla"},
}};

// The display name of a resource key, "" when RESOURCE_NAMES has none; the name of a pillar,
// "" for an id that is not one.
std::string_view resource_name(std::string_view key);
std::string_view pillar_name(std::string_view id);

// --- The record --------------------------------------------------------------------------------

// The material counts of the record, in record order (`book_*` come last, after `loadout`).
constexpr std::array<std::string_view, 14> COUNT_KEYS = {
    "gold", "herbs",   "scrolls", "stones", "cores",  "seals",  "wards",
    "flow", "returns", "book_c",  "book_b", "book_a", "book_s", "book_div"};

// A fresh progress record, keys in order: meridian, skills, pillars, gold, herbs, scrolls,
// stones, cores, seals, wards, flow, returns, runes, divine, loadout, book_c ... book_div.
Dict new_state();
// A clean progress record from any stored or received value.
Dict sanitize(const Value& raw);

// --- Prices and purchases ----------------------------------------------------------------------

// The price of one step, resource key to amount in a fixed order; empty when the step is not
// possible. Kinds: "meridian", "skill" (id a slot), "fuse" (id the book to make), "pillar",
// "shop" and "goods" (id a material of FORGE_GOODS).
Dict cost(const Dict& progress, std::string_view kind, std::string_view id);

struct Purchase {
  bool ok = false;
  int64_t crystals = 0;
  int64_t steel = 0;
  Dict progress;

  // The record form: ok, crystals, steel, progress.
  Dict to_dict() const;
};
// `wallet` holds crystals, steel and progress. A refused purchase gives the wallet back as it
// was, with ok false; there is no text: screens show the pillar rule before offering it.
Purchase buy(const Dict& wallet, std::string_view kind, std::string_view id);

// --- Reads -------------------------------------------------------------------------------------

// The name of the next node to open when `opened` nodes are open.
std::string_view node_name(int64_t opened);
// Factors hp, chi, atk, def (1.0 and up) and the added crit_rate points (0.0 and up).
Dict meridian_bonus(const Dict& progress);
// The partners of a pillar below what its next step needs, "Senda a Nv. 1 y Forja a Nv. 1";
// "" when none is, or for an id that is not a pillar.
std::string missing_pillars(const Dict& progress, std::string_view id);

// Factors by the slot's level; an empty record or a missing slot counts as level 1.
double chi_factor(const Dict& progress, std::string_view id);
double cooldown_factor(const Dict& progress, std::string_view id);
double charge_factor(const Dict& progress);
// The strike factor of a slot by its level and divine rank.
double skill_factor(const Dict& progress, std::string_view id);
// Grade number 0..7 (an index of GRADE_NAMES).
int skill_grade(const Dict& progress, std::string_view id);
// "Nv. 12 +3" and the like.
std::string skill_label(const Dict& progress, std::string_view id);
// "Nv. %d" for the next level, "Divino +%d" for the next rank, "" at the top.
std::string next_label(const Dict& progress, std::string_view id);
// The combat-power share of cultivation; at most 10425.
int64_t power(const Dict& progress);
// "10 Cristal Zerav, 1 Pergamino de Técnica (Libro D)": the positive amounts of a price.
std::string describe(const Dict& price);

}  // namespace zerav::Progression

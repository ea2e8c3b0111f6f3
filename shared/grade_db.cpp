/*
 * Maps between grade names, grade indexes, character levels and the Spanish item names shown for
 * gear. A grade is an index from 0 to COUNT - 1, and the tables here are read by that index, so
 * their order is part of the data. drop_grade builds on for_level and is the one function here
 * that can raise a result to DIVINE by chance. The functions keep no state, and the random roll
 * comes from the caller.
 */
#include "shared/grade_db.hpp"

#include <algorithm>

namespace zerav::GradeDb {

// Names within a list run from the lowest grade to the highest, so moving one renames that grade's
// item. The first hero's row doubles as the fallback in name_of; putting another hero first
// changes what unknown heroes get.
const std::array<HeroNames, 8> NAMES = {{
    {"kaelen",
     {"Mandoble de Hierro", "Mandoble de Veta", "Mandoble del Valle", "Mandoble de Meridiano",
      "Mandoble de Cristal", "Mandoble Abisal", "Mandoble Astral", "Mandoble Divino de Zerav"},
     {"Coraza de Cuero y Hierro", "Armadura Templada", "Coraza del Valle", "Placas de Meridiano",
      "Armadura de Cristal", "Placas Abisales", "Armadura Astral", "Vanguardia Divina"}},
    {"lyra",
     {"Orbe de Cuarzo", "Orbe de Veta", "Orbe del Loto", "Orbe de Meridiano", "Orbe de Cristal",
      "Orbe Abisal", "Orbe Astral", "Orbe Divino del Loto"},
     {"Túnica de Tela", "Atuendo de Loto", "Túnica del Valle", "Manto de Meridiano",
      "Túnica de Cristal", "Manto Abisal", "Túnica Astral", "Túnica Divina del Loto"}},
    {"thorne",
     {"Lanza de Asta Común", "Lanza de Veta", "Lanza del Valle", "Lanza de Meridiano",
      "Lanza de Cristal", "Lanza Abisal", "Lanza Astral", "Lanza Divina del Dragón"},
     {"Cota de Cuero Reforzado", "Brigantina Templada", "Armadura del Valle", "Cota de Meridiano",
      "Armadura de Cristal", "Cota Abisal", "Armadura Astral", "Armadura Divina del Dragón"}},
    {"sora",
     {"Dagas de Hoja Corta", "Dagas de Veta", "Dagas del Valle", "Dagas de Meridiano",
      "Dagas de Cristal", "Dagas Abisales", "Dagas Astrales", "Dagas Divinas del Viento"},
     {"Capucha y Cuero Ligero", "Atuendo de Brisa", "Vestimenta del Valle", "Manto de Meridiano",
      "Atuendo de Cristal", "Sombra Abisal", "Atuendo Astral", "Sombra Divina"}},
    {"vael",
     {"Arco de Fresno", "Arco de Veta", "Arco del Alba", "Arco de Meridiano", "Arco de Cristal",
      "Arco Abisal", "Arco Astral", "Arco Divino del Alba"},
     {"Cazadora de Piel", "Armadura del Alba", "Cazadora del Valle", "Coraza de Meridiano",
      "Armadura de Cristal", "Cazadora Abisal", "Armadura Astral", "Atuendo Divino del Alba"}},
    {"bram",
     {"Bastón de Madera Dura", "Bastón de Veta", "Bastón del Trueno", "Bastón de Meridiano",
      "Bastón de Cristal", "Bastón Abisal", "Bastón Astral", "Bastón Divino del Trueno"},
     {"Hábito de Tela Gruesa", "Túnica de Trueno", "Hábito del Valle", "Túnica de Meridiano",
      "Hábito de Cristal", "Túnica Abisal", "Hábito Astral", "Túnica Divina del Trueno"}},
    {"mei",
     {"Abanico de Bambú", "Abanico de Veta", "Abanico de Jade", "Abanico de Meridiano",
      "Abanico de Cristal", "Abanico Abisal", "Abanico Astral", "Abanico Divino de Jade"},
     {"Túnica de Seda", "Vestidura de Jade", "Túnica del Valle", "Vestidura de Meridiano",
      "Túnica de Cristal", "Vestidura Abisal", "Túnica Astral", "Vestidura Divina de Jade"}},
    {"suyin",
     {"Espada de Sauce", "Espada de Veta", "Espada del Yin", "Espada de Meridiano",
      "Espada de Cristal", "Espada Abisal", "Espada Astral", "Espada Divina del Equilibrio"},
     {"Túnica Taoísta", "Vestidura del Yang", "Túnica del Valle", "Vestidura de Meridiano",
      "Túnica de Cristal", "Vestidura Abisal", "Túnica Astral", "Vestidura Divina del Equilibrio"}},
}};

// The match is exact, including case and accents. Callers must test for -1 before using the result
// as an index.
int index_of(std::string_view name) {
  for (int i = 0; i < COUNT; ++i)
    if (GRADES[static_cast<size_t>(i)] == name) return i;
  return -1;
}

int for_level(int level) {
  int best = 0;
  // The loop stops short of DIVINE, so level alone never grants that grade. The last threshold
  // reached wins: with thresholds 1, 10 and 20, level 15 ends on index 1. A level below them all
  // still gives 0.
  for (int i = 0; i < DIVINE; ++i)
    if (MIN_LEVEL[static_cast<size_t>(i)] <= level) best = i;
  return best;
}

int drop_grade(int level, bool elite, double roll) {
  // All three conditions must hold; otherwise the grade follows from the level as usual. The
  // comparison is strict, so for a roll spread evenly over 0 to 1, with 1 excluded, the odds equal
  // DIVINE_CHANCE.
  if (elite && level >= DIVINE_LEVEL && roll < DIVINE_CHANCE) return DIVINE;
  return for_level(level);
}

std::string name(int64_t grade) {
  // An out-of-range grade comes back as its number, so 12 gives "12". The test runs on the 64-bit
  // value, before the cast to an index.
  if (grade < 0 || grade >= COUNT) return std::to_string(grade);
  return std::string(GRADES[static_cast<size_t>(grade)]);
}

std::string name_of(std::string_view hero, std::string_view slot, int grade) {
  // Unlike name(), this clamps: -3 reads as grade 0 and 99 as the highest, so the table lookups
  // stay in range.
  const auto g = static_cast<size_t>(std::clamp(grade, 0, COUNT - 1));
  if (slot == "weapon") {
    const HeroNames* names = &NAMES[0];
    for (const auto& n : NAMES)
      if (n.hero == hero) names = &n;
    return std::string(names->weapon[g]);
  }
  // Other slots do not depend on the hero: the name is the piece, a space and the grade's set
  // name. A slot missing from PIECES keeps its raw id as the first part.
  std::string out(slot);
  for (const auto& p : PIECES)
    if (p.slot == slot) out = std::string(p.name);
  out += ' ';
  out += SETS[g];
  return out;
}

}  // namespace zerav::GradeDb

/*
 * Holds the technique table, validates and edits four-slot loadouts over it, and picks which
 * points a strike hits. A loadout stores positions in a hero's row of SKILLS; full_loadout turns
 * whatever it is given into a complete loadout, and both equipped and equip go through it first.
 * entry turns a position into a record whose aoe_shape name is what targets later looks up again
 * in SHAPES. The tables are constant and no function keeps state, so calls may come in any order.
 */
#include "shared/skill_db.hpp"

#include "engine/core/numbers.hpp"
#include "shared/classes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace zerav::Skills {

// A technique's position in its row is its identity: loadouts store it and entry builds the id
// from it, so reordering a row changes what existing loadouts mean. The last number is how many of
// the two tag slots count; a "" in the second slot goes with a 1.
const std::array<HeroTechniques, 8> SKILLS = {{
    {"kaelen",
     {{{"Tajo Creciente", "cone", {"farm", "pvp"}, 2},
       {"Arco de Acero", "circle", {"farm", "pvp"}, 2},
       {"Salto Demoledor", "ground_zone", {"burst", "mobility"}, 2},
       {"Corte del Viento Sangriento", "line", {"farm", "pvp"}, 2},
       {"Ráfaga de Hoja", "cone", {"farm", ""}, 1},
       {"Presión de Mandoble", "cone", {"pvp", "crowd_control"}, 2},
       {"Filo Desatado", "cone", {"burst", ""}, 1},
       {"Embestida del Filo", "single", {"mobility", ""}, 1},
       {"Estocada Quebradora", "single", {"pvp", "burst"}, 2},
       {"Postura de Hierro", "single", {"sustain", ""}, 1},
       {"Furia de Veta", "single", {"burst", ""}, 1},
       {"Tajo Inverso", "single", {"pvp", ""}, 1}}}},
    {"lyra",
     {{{"Espiral Arcana", "circle", {"farm", "crowd_control"}, 2},
       {"Floración de Chi", "ground_zone", {"farm", "burst"}, 2},
       {"Torbellino de Loto", "ground_zone", {"farm", ""}, 1},
       {"Chispa de Meridianos", "cone", {"farm", "pvp"}, 2},
       {"Prisión de Bruma", "ground_zone", {"pvp", "crowd_control"}, 2},
       {"Detonación de Cristal", "circle", {"burst", ""}, 1},
       {"Convergencia Astral", "ground_zone", {"burst", "pvp"}, 2},
       {"Pulso de Loto", "single", {"pvp", ""}, 1},
       {"Velo de Pétalos", "single", {"sustain", ""}, 1},
       {"Lanza de Energía", "single", {"burst", ""}, 1},
       {"Reflujo Arcano", "single", {"sustain", ""}, 1},
       {"Paso del Loto", "single", {"mobility", ""}, 1}}}},
    {"thorne",
     {{{"Barrido de Asta", "cone", {"farm", ""}, 1},
       {"Carga de Viento", "line", {"mobility", "pvp"}, 2},
       {"Lluvia de Puntas", "cone", {"farm", ""}, 1},
       {"Salto del Cielo", "ground_zone", {"mobility", "burst"}, 2},
       {"Remolino de Asta", "circle", {"farm", "pvp"}, 2},
       {"Embate Sísmico", "circle", {"crowd_control", ""}, 1},
       {"Lanza del Trueno", "line", {"burst", "pvp"}, 2},
       {"Punta de Dragón", "single", {"burst", ""}, 1},
       {"Perforación Profunda", "single", {"pvp", ""}, 1},
       {"Guardia de Lanza", "single", {"sustain", ""}, 1},
       {"Fijación de Presa", "single", {"crowd_control", ""}, 1},
       {"Impulso de Batalla", "single", {"mobility", ""}, 1}}}},
    {"sora",
     {{{"Corte Relámpago", "cone", {"farm", ""}, 1},
       {"Danza de Sombras", "circle", {"farm", "pvp"}, 2},
       {"Ráfaga Silenciosa", "cone", {"farm", ""}, 1},
       {"Lluvia de Dagas", "ground_zone", {"farm", "pvp"}, 2},
       {"Tajo Cruzado", "cone", {"pvp", ""}, 1},
       {"Ejecución Sombría", "ground_zone", {"burst", ""}, 1},
       {"Paso Sombrío", "single", {"mobility", ""}, 1},
       {"Filo Tóxico", "single", {"pvp", ""}, 1},
       {"Corte de Tendón", "single", {"crowd_control", ""}, 1},
       {"Evasión de Brisa", "single", {"mobility", "sustain"}, 2},
       {"Marca del Cazador", "single", {"pvp", ""}, 1},
       {"Velo Nocturno", "single", {"sustain", ""}, 1}}}},
    {"vael",
     {{{"Tiro Perforante", "line", {"farm", "pvp"}, 2},
       {"Salva del Alba", "ground_zone", {"farm", ""}, 1},
       {"Disparo Triple", "cone", {"farm", ""}, 1},
       {"Ráfaga Continua", "line", {"burst", ""}, 1},
       {"Flecha de Bruma", "ground_zone", {"pvp", "crowd_control"}, 2},
       {"Vuelo del Halcón", "ground_zone", {"mobility", ""}, 1},
       {"Flecha Certera", "single", {"burst", "pvp"}, 2},
       {"Retirada Ágil", "single", {"mobility", ""}, 1},
       {"Flecha de Viento", "single", {"pvp", ""}, 1},
       {"Tiro Aturdidor", "single", {"crowd_control", ""}, 1},
       {"Marca del Alba", "single", {"pvp", ""}, 1},
       {"Tiro del Horizonte", "single", {"burst", ""}, 1}}}},
    {"bram",
     {{{"Chispa de Trueno", "cone", {"farm", ""}, 1},
       {"Barrido del Monje", "circle", {"farm", "crowd_control"}, 2},
       {"Puño de Tormenta", "cone", {"burst", ""}, 1},
       {"Salto del Trueno", "ground_zone", {"mobility", "pvp"}, 2},
       {"Onda de Choque", "circle", {"crowd_control", ""}, 1},
       {"Bastón Giratorio", "circle", {"farm", ""}, 1},
       {"Descarga de Cielo", "ground_zone", {"burst", "pvp"}, 2},
       {"Golpe de Bastón", "single", {"pvp", ""}, 1},
       {"Postura de Bronce", "single", {"sustain", ""}, 1},
       {"Pulso de Chi Marcial", "single", {"sustain", ""}, 1},
       {"Embestida del Rayo", "single", {"mobility", ""}, 1},
       {"Golpe Quebrantador", "single", {"burst", ""}, 1}}}},
    {"mei",
     {{{"Ráfaga de Jade", "cone", {"farm", ""}, 1},
       {"Remolino de Jade", "circle", {"farm", ""}, 1},
       {"Abanico Cortante", "cone", {"farm", "pvp"}, 2},
       {"Huracán de Jade", "ground_zone", {"farm", ""}, 1},
       {"Pulso Esmeralda", "circle", {"pvp", "crowd_control"}, 2},
       {"Tormenta de Jade", "ground_zone", {"burst", ""}, 1},
       {"Brisa Sanadora", "single", {"sustain", ""}, 1},
       {"Escudo de Brisa", "single", {"sustain", ""}, 1},
       {"Flujo Sereno", "single", {"sustain", ""}, 1},
       {"Golpe de Abanico", "single", {"pvp", ""}, 1},
       {"Bendición del Valle", "single", {"sustain", ""}, 1},
       {"Danza de Viento", "single", {"mobility", ""}, 1}}}},
    {"suyin",
     {{{"Tajo del Yin", "cone", {"farm", ""}, 1},
       {"Remolino de Talismanes", "circle", {"farm", ""}, 1},
       {"Filo del Yang", "cone", {"farm", "pvp"}, 2},
       {"Lluvia de Sellos", "ground_zone", {"farm", ""}, 1},
       {"Círculo del Bagua", "circle", {"pvp", "crowd_control"}, 2},
       {"Sello Celeste", "ground_zone", {"burst", ""}, 1},
       {"Sello de Equilibrio", "circle", {"sustain", ""}, 1},
       {"Talismán Protector", "single", {"sustain", ""}, 1},
       {"Aliento de Pino", "single", {"sustain", ""}, 1},
       {"Estocada Taoísta", "single", {"pvp", ""}, 1},
       {"Sello de Quietud", "single", {"crowd_control", ""}, 1},
       {"Paso de Niebla", "single", {"mobility", ""}, 1}}}},
}};

namespace {

const HeroTechniques* find_hero(std::string_view hero) {
  for (const auto& h : SKILLS)
    if (h.hero == hero) return &h;
  return nullptr;
}

// Gives the row of Classes::DEFAULT for an unknown hero. That hero must stay in SKILLS, since the
// second lookup is dereferenced unchecked.
const HeroTechniques& hero_or_default(std::string_view hero) {
  const HeroTechniques* h = find_hero(hero);
  return h ? *h : *find_hero(Classes::DEFAULT);
}

// An unknown name falls back to the last row, so "single" must remain at the end of SHAPES.
const Shape& shape_of(std::string_view name) {
  for (const auto& s : SHAPES)
    if (s.name == name) return s;
  return SHAPES.back();  // single
}

int slot_index(std::string_view slot) {
  for (size_t i = 0; i < SLOTS.size(); ++i)
    if (SLOTS[i] == slot) return static_cast<int>(i);
  return -1;
}

// Resolves the hero first, so an unknown one gets the default hero's row rather than an empty
// record. Each LOADOUT row lists its indices in SLOTS order.
Dict default_loadout(std::string_view hero) {
  const std::string_view id = hero_or_default(hero).hero;
  Dict d;
  for (const auto& l : LOADOUT)
    if (l.hero == id)
      for (size_t i = 0; i < SLOTS.size(); ++i) d.set(SLOTS[i], l.indices[i]);
  return d;
}

// Positions are widened to double before any subtraction, so the range and angle tests below run
// in double precision.
struct Place {
  double x, y, z;
};
Place place(glm::vec3 v) {
  return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}
double distance(const Place& a, const Place& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
constexpr double DEG = 180.0 / std::numbers::pi;

}  // namespace

bool has(std::string_view hero) {
  return find_hero(hero) != nullptr;
}

std::string_view ultimate(std::string_view hero) {
  for (const auto& u : ULTIMATES)
    if (u.hero == hero) return u.name;
  return {};
}

// Ids count from 1 in two digits: index 0 of kaelen is "kaelen_01", index 11 is "kaelen_12". The
// prefix comes from the row found, so an unknown hero yields the default hero's ids. Area
// techniques get an extra "aoe" tag after their own.
Dict entry(std::string_view hero, int index) {
  if (index < 0 || index >= COUNT) return {};
  const HeroTechniques& h = hero_or_default(hero);
  const Technique& t = h.techniques[static_cast<size_t>(index)];
  const Shape& s = shape_of(t.shape);
  const bool area = s.name != "single";
  List tags;
  for (auto tag : t.tags()) tags.emplace_back(tag);
  if (area) tags.emplace_back("aoe");
  return Dict{{"id", fmt::format("{}_{:02d}", h.hero, index + 1)},
              {"name", t.name},
              {"aoe_shape", s.name},
              {"is_aoe", area},
              {"aoe_radius", s.radius},
              {"aoe_angle", s.angle},
              {"max_targets", s.max_targets},
              {"tags", std::move(tags)}};
}

// All or nothing: one bad slot discards the whole loadout in favour of the default, with no repair
// slot by slot. The size test combined with a number found under each of the four names leaves no
// room for extra keys.
Dict full_loadout(std::string_view hero, const Dict& loadout) {
  if (loadout.size() != SLOTS.size()) return default_loadout(hero);
  Dict out;
  std::array<int64_t, 4> seen{};
  for (size_t i = 0; i < SLOTS.size(); ++i) {
    const Value& v = loadout.get(SLOTS[i]);
    // Non-finite numbers are turned away before the conversion to an integer, which has no
    // meaningful result for them.
    if (!v.is_number() || !std::isfinite(v.as_float())) return default_loadout(hero);
    const int64_t index = num::trunc_to_int(v.as_float());
    if (index < 0 || index >= COUNT) return default_loadout(hero);
    // Searches just the i entries filled so far. The array starts as zeros, so searching all of it
    // would report index 0 as a duplicate in the first slot.
    if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(i), index) !=
        seen.begin() + static_cast<std::ptrdiff_t>(i))
      return default_loadout(hero);
    seen[i] = index;
    out.set(SLOTS[i], index);
  }
  return out;
}

Dict equipped(std::string_view hero, std::string_view slot, const Dict& loadout) {
  if (slot_index(slot) < 0) return {};
  return entry(hero, static_cast<int>(full_loadout(hero, loadout).get_int(slot)));
}

// An empty record means refusal; a successful result has four entries. An invalid loadout is first
// replaced by the default and the change is made on that.
Dict equip(std::string_view hero, const Dict& loadout, std::string_view slot, int64_t index) {
  if (!has(hero) || slot_index(slot) < 0 || index < 0 || index >= COUNT) return {};
  Dict out = full_loadout(hero, loadout);
  const int64_t former = out.get_int(slot);
  // Swapping keeps the four indices distinct, which full_loadout demands on the next read. With
  // kaelen's default 0, 8, 1, 2, putting 1 in "attack" hands 0 to "whirl" and gives 1, 8, 0, 2. If
  // the slot already holds the index, nothing changes.
  for (auto other : SLOTS)
    if (other != slot && out.get_int(other) == index) out.set(other, former);
  out.set(slot, index);
  return out;
}

// For kaelen this gives 7: four cones, a circle, a ground_zone and a line.
int aoe_count(std::string_view hero) {
  const auto& list = hero_or_default(hero).techniques;
  return static_cast<int>(std::count_if(list.begin(), list.end(),
                                        [](const Technique& t) { return t.shape != "single"; }));
}

TargetResult targets(const Dict& skill, glm::vec3 from, double reach,
                     std::span<const glm::vec3> points, std::span<const double> radii) {
  // A record with an unknown shape name strikes as "single".
  const Shape& shape = shape_of(skill.get_text("aoe_shape"));
  const Place caster = place(from);
  reach = num::finite_or(reach, 0.0);
  const size_t n = points.size();

  std::vector<double> radius(n, 0.0), gap(n);
  for (size_t i = 0; i < n; ++i) {
    if (i < radii.size()) radius[i] = std::max(0.0, num::finite_or(radii[i], 0.0));
    // The gap runs from the caster to the edge of the body, in three dimensions, and is negative
    // when the caster stands inside it. A point 4 m away with radius 0.5 has a gap of 3.5.
    gap[i] = distance(place(points[i]), caster) - radius[i];
    // A NaN would also break the ordering that the sort below relies on.
    if (std::isnan(gap[i])) gap[i] = std::numeric_limits<double>::infinity();  // never hit
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Every later loop walks this order, so hits come out nearest first. Equal gaps keep their input
  // order, which makes the result repeatable.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return gap[static_cast<size_t>(a)] < gap[static_cast<size_t>(b)];
  });

  TargetResult r;
  r.center = from;
  // Cuts the hits to the shape's limit. As they were added in order of gap, the farthest from the
  // caster are the ones dropped.
  auto finish = [&]() {
    if (r.hits.size() > static_cast<size_t>(shape.max_targets))
      r.hits.resize(static_cast<size_t>(shape.max_targets));
    return r;
  };

  // A circle surrounds the caster and needs no aim, so reach plays no part: its own 3.6 m decides.
  if (shape.name == "circle") {
    for (int i : order)
      if (gap[static_cast<size_t>(i)] <= shape.radius) r.hits.push_back(i);
    return finish();
  }
  const bool aimed = shape.name == "cone" || shape.name == "line";
  // Cones and lines extend to the longer of reach and their own radius: a cone with reach 2
  // strikes out to 3.4, with reach 5 out to 5. The other aimed strikes use reach alone.
  const double cast = aimed ? std::max(reach, shape.radius) : reach;
  int aim = -1;
  // The nearest candidate within cast becomes the aim that places or directs the strike. Without
  // one there are no hits and the center stays at the caster.
  for (int i : order) {
    if (gap[static_cast<size_t>(i)] <= cast) {
      aim = i;
      break;
    }
  }
  if (aim < 0) return finish();
  const glm::vec3 aim_at = points[static_cast<size_t>(aim)];

  // The zone is centred on the aimed point, so it can hit bodies beyond the caster's reach. The
  // hit limit still favours those nearest the caster, not those nearest the center.
  if (shape.name == "ground_zone") {
    r.center = aim_at;
    for (int i : order) {
      const auto k = static_cast<size_t>(i);
      if (distance(place(points[k]), place(aim_at)) - radius[k] <= GROUND_ZONE_RADIUS)
        r.hits.push_back(i);
    }
    return finish();
  }
  // Just "single" gets this far without being aimed: it hits the chosen candidate and nobody else.
  if (!aimed) {
    r.center = aim_at;
    r.hits.push_back(aim);
    return finish();
  }

  const Place target = place(aim_at);
  // Facing is taken on the horizontal x-z plane, whereas gap includes height. A target on higher
  // ground therefore uses up range but does not shift the angle.
  const double fx = target.x - caster.x, fz = target.z - caster.z;
  const double flen = std::sqrt(fx * fx + fz * fz);
  const double half = shape.angle / 2.0;
  for (int i : order) {
    const auto k = static_cast<size_t>(i);
    if (!(gap[k] <= cast)) continue;
    const Place p = place(points[k]);
    const double dx = p.x - caster.x, dz = p.z - caster.z;
    const double h = std::sqrt(dx * dx + dz * dz);
    // Very near bodies count at any angle, even behind the caster. The same goes for everything in
    // range when the aim is straight above or below, as there is then no facing. Past this test
    // both h and flen are above zero, so the division below is sound.
    if (h < CLOSE_RANGE + radius[k] || flen <= 0.0) {
      r.hits.push_back(i);
      continue;
    }
    // Rounding can push the quotient just past 1, where acos would return NaN and the comparison
    // would drop a body dead ahead.
    const double cosine = std::clamp((dx * fx + dz * fz) / (h * flen), -1.0, 1.0);
    const double off = std::acos(cosine) * DEG;
    // Widens the half angle by the angle the body's radius covers as seen from the caster, so
    // grazing its edge counts. A radius of 0.5 at 5 m adds asin(0.1), about 5.7 degrees, and a
    // line with its half angle of 9 then accepts up to about 14.7.
    const double q = radius[k] / std::max(h, 0.01);
    const double widening = q > 1.0 ? 90.0 : std::asin(q) * DEG;
    if (off <= half + widening) r.hits.push_back(i);
  }
  return finish();
}

}  // namespace zerav::Skills

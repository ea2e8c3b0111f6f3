/*
 * Keeps the story as one fixed, ordered list of quests and moves a player's record along it. The
 * record is only a step, which is an index into that list, and a count towards the quest at that
 * step. Three sources matched by position (the constant table, the requirements by step and the
 * rewards by step) are joined into one dictionary per quest on first use, and lookups then hand
 * out references into that shared list. An event goes through advance, which finds the current
 * quest, tests the event against it and returns a new record, plus the quest when it was just
 * finished. The given record is not modified and the reward is not paid here, so storing and
 * paying are left to the caller.
 */
#include "shared/quest_db.hpp"

#include <algorithm>

#include "engine/core/numbers.hpp"
#include "shared/quest_requirements.hpp"

namespace zerav::QuestDb {

namespace {

// Rows of TABLE fill these fields by position. Most of them are string views, so two swapped texts
// would still compile. A row's index is the step kept in player records, so inserting or
// reordering rows moves existing records onto other quests and also shifts the matching entries in
// requirements_of and reward_of.
struct Quest {
  std::string_view id;
  int chapter;
  // type and target are what advance compares with an event. An empty target accepts whatever
  // target the event names, as in the mine_crystal rows; in the talk rows the target is the
  // giver's own id.
  std::string_view title, giver, type, target;
  int count;
  std::string_view guide, intro, complete;
};

// clang-format off
constexpr std::array<Quest, COUNT> TABLE = {{
    {"c1_llegada", 1, "La voz del Refugio", "shen_yun", "talk", "shen_yun", 1,
     "Hablá con el Maestro Shen Yun",
     "Llegaste cuando el Refugio tiembla. Una grieta se abrió bajo el valle y el cristal late como un corazón herido.",
     "Bienvenido al Refugio de Paz. Primero vas a aprender a moverte."},
    {"c1_salto", 1, "Salto sobre la grieta", "shen_yun", "move_fly", "jump", 2,
     "Saltá dos veces (Espacio)",
     "La grieta no perdona a quien duda. Saltá dos veces seguidas y sentí cómo el aire te sostiene.",
     "Bien. Tus piernas ya recuerdan lo que tu mente olvidó."},
    {"c1_impulso", 1, "Impulso de Viento", "shen_yun", "move_fly", "dash", 1,
     "Usá el Impulso de Viento (Shift)",
     "El viento obedece a quien lo llama sin miedo. Lanzate hacia adelante con un Impulso de Viento.",
     "Ese impulso te sacará de más de una emboscada."},
    {"c1_planeo", 1, "Planeo de Brisa", "shen_yun", "move_fly", "fly", 1,
     "Saltá y, en el aire, apretá F",
     "Los antiguos cruzaban el valle sin tocar el suelo. Saltá y, en lo alto, dejá que la brisa te lleve.",
     "Volás como los antiguos. El valle ya no tiene muros para vos."},
    {"c1_cristal", 1, "El primer latido", "shen_yun", "mine_crystal", "", 3,
     "Extraé Cristal Zerav de una veta (E)",
     "El Cristal Zerav es la sangre del valle. Extraé tres fragmentos de una veta y escuchá su latido.",
     "Sentiste el latido. Ese cristal alimentará tu cultivo."},
    {"c1_calibrar", 1, "Calibrar los Meridianos", "lin_yue", "upgrade_meridian", "", 1,
     "Abrí el primer Meridiano con la Dama Lin Yue",
     "El cristal no sirve si tu cuerpo no lo sabe guiar. Dejá que la Dama Lin Yue abra tu primer Meridiano.",
     "El primer canal está abierto. El chi ya corre por tu cuerpo."},
    {"c2_alerta", 2, "Centinelas alterados", "vane", "talk", "vane", 1,
     "Hablá con Vane en el límite del valle",
     "Los lobos espirituales bajaron de los cerros. Vane vigila el límite del valle y necesita manos firmes.",
     "Vane te marcó los senderos donde cazan las manadas."},
    {"c2_lobos", 2, "Caza en los senderos", "vane", "kill_mob", "wolf", 8,
     "Cazá Lobos Espirituales",
     "La grieta enloqueció a las manadas. Cazá ocho Lobos Espirituales antes de que lleguen al Refugio.",
     "Los senderos respiran otra vez. Tomá esta montura: te la ganaste."},
    {"c2_hierro", 2, "Hierro de las fauces", "drakkon", "gather_iron", "", 6,
     "Juntá Hierro Abisal cazando lobos o desarmando piezas",
     "Las fauces de esos lobos guardan Hierro Abisal. Traeme seis trozos y te enseño a templar el acero.",
     "Buen hierro, todavía tibio de la grieta. La fragua te espera."},
    {"c2_temple", 2, "Primer temple", "drakkon", "upgrade_gear", "", 1,
     "Mejorá una pieza en la Fragua (C)",
     "El acero sin temple se quiebra en el primer golpe. Mejorá una de tus piezas en la Fragua.",
     "Ese filo ya tiene carácter. Cuidalo y te va a cuidar."},
    {"c3_nudos", 3, "Nudos en los canales", "lin_yue", "talk", "lin_yue", 1,
     "Hablá con la Dama Lin Yue",
     "Tu chi se enreda como hilo mojado. La Dama Lin Yue sabe desatar los nudos que deja el combate.",
     "Lin Yue vio los nudos en tus canales. Hay que desatarlos."},
    {"c3_meditar", 3, "Meditación de Flujo", "lin_yue", "meditate", "", 3,
     "Quedate quieto en el punto de Meditación de Flujo",
     "Sentate en el punto de Meditación de Flujo y quedate quieto. Tres respiraciones largas bastan.",
     "El flujo se calmó. Ahora tus canales escuchan."},
    {"c3_hierbas", 3, "Hierbas Espirituales", "lin_yue", "gather_herb", "", 6,
     "Juntá Hierbas Espirituales cazando lobos",
     "Los lobos comen Hierbas Espirituales en los cerros. Traeme seis y prepararé un ungüento para tus canales.",
     "Estas hierbas bastan para el ungüento. Respirá hondo."},
    {"c3_tecnica", 3, "Pergaminos de Técnica", "lin_yue", "upgrade_skill", "", 1,
     "Subí una técnica con la Dama Lin Yue",
     "Con los canales libres, tus técnicas pueden crecer. Estudiá un pergamino conmigo y subí una técnica.",
     "La técnica ya fluye sin trabas. Seguí practicando."},
    {"c4_frontera", 4, "Frontera de codicia", "vane", "talk", "vane", 1,
     "Hablá con Vane",
     "Los clanes pelean por las vetas de la frontera y la sangre llama a los guardianes. Vane quiere verte.",
     "Vane te mostró las vetas en disputa. Andá con cuidado."},
    {"c4_disputa", 4, "Vetas en disputa", "vane", "mine_crystal", "", 30,
     "Extraé 30 Cristal Zerav en zona de disputa",
     "Quien controla las vetas controla el valle. Extraé treinta fragmentos donde los clanes se disputan el cristal.",
     "Treinta fragmentos y seguís de pie. La frontera te respeta."},
    {"c4_guardian", 4, "El Guardián de Cristal", "vane", "kill_mob", "golem", 1,
     "Derrotá un Guardián de Cristal",
     "Tanta codicia despertó a un Guardián de Cristal. Derribalo antes de que aplaste a los mineros.",
     "El guardián cayó. Su núcleo estaba negro de corrupción."},
    {"c5_pilares", 5, "Los pilares despiertan", "anciano_corvo", "talk", "anciano_corvo", 1,
     "Hablá con el Anciano Corvo",
     "Los Pilares del Valle sostienen el sello desde antes del Refugio. El Anciano Corvo siente que tiemblan.",
     "Corvo te confió el secreto de los Pilares del Valle."},
    {"c5_senda", 5, "La Senda de piedra", "anciano_corvo", "upgrade_pillar", "", 1,
     "Avanzá un Pilar del Valle",
     "Cada pilar que fortalecés es una piedra más en el sello. Avanzá uno de los Pilares del Valle.",
     "El pilar vuelve a brillar. El sello respira un poco mejor."},
    {"c5_umbral", 5, "El umbral de la Cisterna", "anciano_corvo", "enter_sanctum", "", 1,
     "Llegá al umbral de la Cisterna Astral",
     "Más allá del Refugio se abre el umbral de la Cisterna Astral, donde el sello toca la tierra. Llegá hasta él.",
     "Sentiste el frío del umbral. El sello se está quebrando."},
    {"c5_suministros", 5, "Suministros para lo que viene", "jin_bao", "shop", "", 1,
     "Comprá suministros a Jin Bao",
     "Lo que viene no se enfrenta con las manos vacías. Jin Bao tiene pociones y bienes de fragua para vos.",
     "Con esto vas a aguantar. Volvé cuando se te acabe."},
    {"c6_sello", 6, "El sello quebrado", "shen_yun", "talk", "shen_yun", 1,
     "Hablá con el Maestro Shen Yun",
     "El sello del valle se quebró y los guardianes se volvieron contra nosotros. El Maestro Shen Yun te llama.",
     "Shen Yun te contó lo que esconde el sello quebrado."},
    {"c6_guardianes", 6, "Los guardianes corrompidos", "shen_yun", "kill_mob", "golem", 5,
     "Derrotá cinco Guardianes de Cristal",
     "Cinco guardianes corrompidos rondan las vetas. Derribalos y el sello dejará de sangrar cristal.",
     "Los guardianes descansan. El sello ya no sangra."},
    {"c6_linaje", 6, "Quién sostiene el valle", "shen_yun", "talk", "shen_yun", 1,
     "Volvé con el Maestro Shen Yun",
     "Volviste de la grieta con el cristal en calma. Es hora de saber quién sostiene de verdad este valle.",
     "Ahora vos sostenés el valle. El Refugio camina a tu lado."},
}};
// clang-format on

Dict requirements_of(int step) {
  // The numbers are TABLE indexes, and each case is the opening quest of chapters 2 to 6: 6 is
  // c2_alerta, 10 c3_nudos, 14 c4_frontera, 17 c5_pilares and 21 c6_sello. They gate the progress
  // of that quest in advance, not its becoming current.
  switch (step) {
    case 6:
      return Dict{{"min_level", 5}, {"meridian_level", 1}};
    case 10:
      return Dict{{"min_level", 12}, {"min_enhance_level", 2}, {"min_pc", 4600}};
    case 14:
      return Dict{{"min_level", 20},
                  {"meridian_level", 2},
                  {"min_skill_level", Dict{{"level", 2}, {"count", 2}}}};
    case 17:
      // The inner keys are pillar ids as spelled in Progression::PILLARS.
      return Dict{{"min_level", 30}, {"pillar_requirements", Dict{{"vein", 2}}}, {"min_pc", 7500}};
    case 21:
      return Dict{{"min_level", 40},
                  {"pillar_requirements", Dict{{"forge", 3}, {"vein", 3}}},
                  {"meridian_level", 4},
                  {"min_pc", 10000}};
    // An empty result makes build leave the "requirements" key out altogether.
    default:
      return Dict{};
  }
}

// The step must be within 0..COUNT-1, since the array access is unchecked; build's loop keeps to
// that.
Dict reward_of(int step) {
  // Entry i belongs to row i of TABLE: entry 7, the one with the mount, goes with c2_lobos. Too
  // many entries fail to compile, but a missing one would just leave an empty reward at the end
  // and shift those after the gap.
  static const std::array<Dict, COUNT> REWARDS = {
      Dict{{"xp", 60}},
      Dict{{"xp", 120}},
      Dict{{"xp", 90}},
      Dict{{"xp", 90}},
      Dict{{"xp", 150}, {"crystals", 10}, {"gold", 20}},
      Dict{{"xp", 90}, {"gold", 20}},
      Dict{{"xp", 200}},
      Dict{{"xp", 500}, {"gold", 40}, {"steel", 2}, {"mount", 1}},
      Dict{{"xp", 400}, {"crystals", 30}},
      Dict{{"xp", 500}, {"gold", 50}, {"scrolls", 1}},
      Dict{{"xp", 600}},
      Dict{{"xp", 800}, {"scrolls", 1}, {"elixir_regen", 1}},
      Dict{{"xp", 800}, {"scrolls", 1}, {"crystals", 30}},
      Dict{{"xp", 900}, {"scrolls", 2}},
      Dict{{"xp", 1200}},
      Dict{{"xp", 1500}, {"gold", 80}},
      Dict{{"xp", 1800}, {"steel", 8}, {"scrolls", 1}, {"elixir_speed", 1}, {"potion_hp_3", 3}},
      Dict{{"xp", 2000}},
      Dict{{"xp", 2000}, {"crystals", 40}},
      Dict{{"xp", 2500}, {"steel", 10}},
      Dict{{"xp", 1500}, {"gold", 100}},
      Dict{{"xp", 3000}, {"pill_pack", 1}},
      Dict{{"xp", 5000}, {"gold", 200}, {"scrolls", 3}, {"pieces", 3}},
      Dict{{"xp", 5000}, {"gold", 300}},
  };
  return REWARDS[static_cast<size_t>(step)];
}

// Turns the rows into dictionaries, renaming intro and complete to narration_intro and
// narration_complete. Those key names are what advance and other readers of a quest look up.
List build() {
  List out;
  for (int i = 0; i < COUNT; ++i) {
    const Quest& q = TABLE[static_cast<size_t>(i)];
    Dict d{{"id", q.id},     {"chapter", q.chapter}, {"title", q.title}, {"giver", q.giver},
           {"type", q.type}, {"target", q.target},   {"count", q.count}};
    // The key is set only when there is something to require, so readers must cope with its
    // absence, as advance does with its is_dict check.
    if (Dict req = requirements_of(i); !req.empty()) d.set("requirements", std::move(req));
    d.set("reward", reward_of(i));
    d.set("guide", q.guide);
    d.set("narration_intro", q.intro);
    d.set("narration_complete", q.complete);
    out.emplace_back(std::move(d));
  }
  return out;
}

}  // namespace

const List& quests() {
  // Built once, on the first call, and constant from then on, so references into it stay valid
  // until the program shuts down.
  static const List table = build();
  return table;
}

// A linear search over the constant rows, which does not need the built list. An unknown id gives
// -1, so test the result before using it as an index.
int step_of(std::string_view id) {
  for (size_t i = 0; i < TABLE.size(); ++i)
    if (TABLE[i].id == id) return static_cast<int>(i);
  return -1;
}

const Dict& find(std::string_view id) {
  const int step = step_of(id);
  return step < 0 ? empty_dict() : quests()[static_cast<size_t>(step)].dict();
}

// Step 0 is the first quest, c1_llegada, with nothing counted yet.
Dict new_state() {
  return Dict{{"step", 0}, {"count", 0}};
}

Dict sanitize(const Value& raw) {
  if (!raw.is_dict()) return new_state();
  // COUNT itself is allowed: it is one past the last quest and means the story is finished.
  const int64_t step = num::clamp_int(raw.dict().get_int("step"), 0, COUNT);
  // The finished state has no row to read, so its limit is 0 and any stored count is dropped.
  // Elsewhere the quest's own count is the ceiling: step 7 with count 50 becomes 8, the wolves
  // c2_lobos asks for. A record at the ceiling stays on its step until the next matching event
  // completes it.
  const int64_t limit = step < COUNT ? TABLE[static_cast<size_t>(step)].count : 0;
  return Dict{{"step", step}, {"count", num::clamp_int(raw.dict().get_int("count"), 0, limit)}};
}

const Dict& current(const Dict& state) {
  const int64_t step = state.get_int("step");
  // Checked here as well, so a record that skipped sanitize cannot index outside the list. The
  // finished state also lands here and gives the empty dictionary.
  if (step < 0 || step >= COUNT) return empty_dict();
  return quests()[static_cast<size_t>(step)].dict();
}

// Applies one event to the record. An event that does not fit gives back an unchanged copy and an
// empty quest, so a non-empty quest in the result is the sign that a step was completed.
Advance advance(const Dict& state, std::string_view type, std::string_view target, int64_t amount,
                const Dict& have) {
  const Dict& quest = current(state);
  if (quest.empty() || quest.get_text("type") != type) return {state, Dict{}};
  const std::string want = quest.get_text("target");
  if (!want.empty() && want != target) return {state, Dict{}};
  const Value& req = quest.get("requirements");
  // Tested on each matching event, partial progress included. While something is missing the event
  // counts for nothing and is not remembered, so it has to happen again once the requirements are
  // met.
  if (!QuestRequirements::missing(req.is_dict() ? req.dict() : Dict{}, have).empty()) {
    return {state, Dict{}};
  }
  // The saturating add keeps a huge amount from overflowing, and a negative stored count is taken
  // as 0.
  const int64_t sum = num::sat_add(std::max<int64_t>(0, state.get_int("count")), amount);
  if (sum < quest.get_int("count")) {
    // A negative amount can lower the count, but not below 0.
    return {Dict{{"step", state.get_int("step")}, {"count", std::max<int64_t>(0, sum)}}, Dict{}};
  }
  // Moves one step at most and drops the surplus: c2_hierro needs 6, so a count of 4 plus 5 gives
  // step 9 with count 0, not 3. After the last quest the step becomes COUNT, for which current
  // finds no quest, so later events change nothing.
  return {Dict{{"step", state.get_int("step") + 1}, {"count", 0}}, quest};
}

}  // namespace zerav::QuestDb

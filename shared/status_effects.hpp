// Status effect entries: the form in which a character's running effects travel in `s_effects`,
// with their Spanish names and descriptions. The server builds the list from its local states
// (`collect`) and the engine list (`from_engine`); the client cleans what arrives (`sanitize`).
//
// Sections: constants and tables, reads, building lists, receiving lists.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/value.hpp"
#include "shared/effect_rules.hpp"

namespace zerav::StatusEffects {

// ---- Constants and tables -------------------------------------------------------

inline constexpr std::array<std::string_view, 4> KINDS = {"buff", "debuff", "food", "companion"};
inline constexpr double ENDLESS = -1.0;
inline constexpr int MAX_ENTRIES = 16;
// Bounds of a received entry. The time left reaches up to the longest time an engine effect can
// run (an experience or gold pill extended to two hours), so a long pill is never shown as
// ending early.
inline constexpr double MAX_LEFT = EffectRules::SAVE_CAP;
inline constexpr double PET_MAX_LEFT = 3600.0;
inline constexpr int64_t MAX_STACKS = 9999;
inline constexpr double MAX_VALUE = 100000.0;

// The states that the effect engine does not hold.
struct Local {
  std::string_view id;
  std::string_view kind;
  std::string_view icon;
};
inline constexpr std::array<Local, 6> EFFECTS = {{
    {"in_combat", "debuff", ""},
    {"pvp_lock", "debuff", ""},
    {"notoriety", "debuff", ""},
    {"safe_regen", "buff", "buff_hp_regen"},
    {"clan_xp", "buff", "buff_clan"},
    {"pet_skill", "companion", ""},  // the entry carries the spirit's id as its icon
}};

// `{n}` the stacks, `{v}` the value, `{t}` value times stacks.
struct Text {
  std::string_view id;
  std::string_view name;
  std::string_view desc;
};
inline constexpr std::array<Text, 33> TEXTS = {{
    {"in_combat", "En combate", "No podés viajar ni canalizar pergaminos"},
    {"pvp_lock", "Pelea entre jugadores", "No podés viajar por un rato"},
    {"notoriety", "Notoriedad {n}", "Baja 1 punto cada tanto sin cometer bajas"},
    {"safe_regen", "Zona segura", "Recuperás vida y se reponen las pociones"},
    {"clan_xp", "Bendición del clan", "Experiencia +{n}%"},
    {"pet_skill", "Habilidad del acompañante", ""},
    {"atk_up", "Ataque aumentado", "Ataque +{t}%"},
    {"def_up", "Defensa aumentada", "Defensa +{t}%"},
    {"speed_up", "Paso veloz", "Velocidad de movimiento +{t}%"},
    {"crit_up", "Golpe certero", "Probabilidad de crítico +{t}"},
    {"hp_regen", "Regeneración", "Recuperás {t}% de la vida por segundo"},
    {"chi_regen", "Flujo de Chi", "Recuperás {t}% del Chi por segundo"},
    {"shield", "Escudo", "Absorbe {v} de daño"},
    {"stun", "Aturdido", "No podés moverte ni actuar"},
    {"sleep", "Dormido", "No podés actuar; un golpe te despierta"},
    {"root", "Inmovilizado", "No podés moverte, pero sí atacar"},
    {"slow", "Lentitud", "Velocidad de movimiento {t}%"},
    {"def_down", "Guardia rota", "Defensa {t}%"},
    {"poison", "Veneno x{n}", "Perdés {t} de vida por segundo"},
    {"bleed", "Sangrado x{n}", "Perdés {t} de vida por segundo"},
    {"burn", "Quemadura x{n}", "Perdés {t} de vida por segundo"},
    {"elixir_atk", "Elixir de Ataque", "Ataque +{t}%"},
    {"elixir_def", "Elixir de Defensa", "Defensa +{t}%"},
    {"elixir_speed", "Elixir de Velocidad", "Velocidad de movimiento +{t}%"},
    {"elixir_crit", "Elixir de Precisión", "Probabilidad de crítico +{t}"},
    {"elixir_regen", "Elixir de Regeneración",
     "Fuera de combate recuperás {t}% de la vida por segundo"},
    {"food_noodles", "Fideos del Valle", "Ataque +{t}%"},
    {"food_bun", "Bollo de Loto", "Vida máxima +{t}%"},
    {"food_tea", "Té de Jade", "Fuera de combate recuperás {t}% del Chi por segundo"},
    {"pill_exp", "Píldora de EXP", "Experiencia +{t}% (corre solo conectado)"},
    {"pill_exp_supreme", "Píldora Suprema de EXP", "Experiencia +{t}% (corre solo conectado)"},
    {"pill_loot", "Píldora de Botín", "Probabilidad de botín +{t}% (corre solo conectado)"},
    {"pill_gold", "Píldora de Oro", "Oro de monstruos +{t}% (corre solo conectado)"},
}};

// ---- Reads ----------------------------------------------------------------------

// {kind, icon} of a local id, else of the engine definition, else an empty record.
Dict def_of(std::string_view id);
// {name, desc} with the id's texts filled; an id without texts names itself.
Dict describe(std::string_view id, int64_t stacks = 1, double value = 0.0);

// ---- Building lists (game server) -------------------------------------------------

// The entries of the local states: `combat_left`, `pvp_left`, `notoriety`, `clean_time`, `safe`,
// `pet_skill` {id, left} and `clan_xp_pct`.
List collect(const Dict& state);
List from_engine(const EffectRules::EffectList& fx);
// One [id, stacks, end second, value] per entry; equal while only time passes.
List signature(const List& list, double now_s);

// ---- Receiving lists (client) -----------------------------------------------------

List sanitize(const Value& raw);
// Seconds left now; -1 for an endless entry.
double remaining(const Dict& entry, int64_t received_ms, int64_t now_ms);

}  // namespace zerav::StatusEffects

// The status effect that a technique puts on its target, its caster or the caster's allies, and
// how its amount follows from the caster's attack or maximum health. Looked up by technique name.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace zerav::TechniqueEffects {

struct EffectSpec {
  std::string_view id;     // effect id of the effect engine
  double dur;              // seconds
  double value;            // before scaling
  std::string_view to;     // "target", "self" or "allies"
  std::string_view scale;  // "flat", "atk" or "hp"
};

struct NamedSpec {
  std::string_view name;  // technique name
  EffectSpec effect;
};

constexpr std::array<NamedSpec, 33> BY_NAME = {{
    {"Presión de Mandoble", {"slow", 3.0, -30.0, "target", "flat"}},
    {"Corte del Viento Sangriento", {"bleed", 4.0, 1.0, "target", "atk"}},
    {"Estocada Quebradora", {"def_down", 5.0, -15.0, "target", "flat"}},
    {"Postura de Hierro", {"def_up", 8.0, 15.0, "self", "flat"}},
    {"Espiral Arcana", {"slow", 2.0, -25.0, "target", "flat"}},
    {"Prisión de Bruma", {"root", 2.0, 0.0, "target", "flat"}},
    {"Velo de Pétalos", {"shield", 6.0, 12.0, "self", "hp"}},
    {"Reflujo Arcano", {"chi_regen", 6.0, 3.0, "self", "flat"}},
    {"Embate Sísmico", {"stun", 1.5, 0.0, "target", "flat"}},
    {"Perforación Profunda", {"def_down", 5.0, -15.0, "target", "flat"}},
    {"Guardia de Lanza", {"def_up", 8.0, 15.0, "self", "flat"}},
    {"Fijación de Presa", {"root", 2.0, 0.0, "target", "flat"}},
    {"Filo Tóxico", {"poison", 5.0, 0.8, "target", "atk"}},
    {"Corte de Tendón", {"slow", 3.0, -40.0, "target", "flat"}},
    {"Evasión de Brisa", {"speed_up", 4.0, 20.0, "self", "flat"}},
    {"Marca del Cazador", {"def_down", 6.0, -15.0, "target", "flat"}},
    {"Velo Nocturno", {"shield", 5.0, 10.0, "self", "hp"}},
    {"Flecha de Bruma", {"slow", 3.0, -30.0, "target", "flat"}},
    {"Tiro Aturdidor", {"stun", 1.5, 0.0, "target", "flat"}},
    {"Marca del Alba", {"def_down", 6.0, -15.0, "target", "flat"}},
    {"Barrido del Monje", {"slow", 2.0, -25.0, "target", "flat"}},
    {"Onda de Choque", {"stun", 1.0, 0.0, "target", "flat"}},
    {"Postura de Bronce", {"def_up", 8.0, 15.0, "self", "flat"}},
    {"Pulso de Chi Marcial", {"chi_regen", 6.0, 3.0, "self", "flat"}},
    {"Pulso Esmeralda", {"slow", 2.5, -30.0, "target", "flat"}},
    {"Brisa Sanadora", {"hp_regen", 6.0, 0.5, "allies", "flat"}},
    {"Escudo de Brisa", {"shield", 6.0, 12.0, "self", "hp"}},
    {"Flujo Sereno", {"chi_regen", 6.0, 3.0, "allies", "flat"}},
    {"Bendición del Valle", {"atk_up", 10.0, 8.0, "allies", "flat"}},
    {"Círculo del Bagua", {"root", 1.5, 0.0, "target", "flat"}},
    {"Talismán Protector", {"shield", 6.0, 12.0, "self", "hp"}},
    {"Aliento de Pino", {"hp_regen", 6.0, 0.5, "self", "flat"}},
    {"Sello de Quietud", {"sleep", 3.0, 0.0, "target", "flat"}},
}};

// Radius of an effect given to allies, metres.
constexpr double ALLY_RADIUS = 10.0;

// The specs of a technique name (one at most); empty for a name without any.
std::span<const EffectSpec> of(std::string_view skill_name);
// The amount to apply: "atk" gives attack x value / 100 to the tenth (at least 0.1), "hp" gives
// maximum health x value / 100 rounded, any other scale the value unchanged.
double value_of(const EffectSpec& effect, double atk, double max_hp);

}  // namespace zerav::TechniqueEffects

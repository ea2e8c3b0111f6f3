#!/usr/bin/env python3
"""Writes data/rune_fusion.json and data/celestial_rune_stones.json.

The fusion odds, outputs, protector and chest drops are hand-tuned below; the twenty runes get
their stats for +0..+12 from a per-rune base that grows by a fixed share each level.
Run from the repository root: python3 tools/data/gen_rune_tables.py
"""
import json
from collections import OrderedDict

GRADES = ["D", "C", "B", "A", "S", "SS", "SSS", "DIVINO"]
GRADE_MULT = [1.0, 1.45, 2.15, 3.3, 5.2, 8.4, 13.5, 22.0]

FUSION = OrderedDict([
    ("stones_file", "data/celestial_rune_stones.json"),
    ("pc_per_level_pct", 25),
    ("max_level", 12),
    ("min_level", 0),
    ("step", 2),
    ("required_stones", 2),
    ("max_stack", 9999),
    ("rates_by_level", OrderedDict([
        ("0", {"UPGRADE_PLUS_2": 70, "STAY_SAME": 30, "DOWNGRADE": 0, "BREAK": 0}),
        ("2", {"UPGRADE_PLUS_2": 60, "STAY_SAME": 28, "DOWNGRADE": 10, "BREAK": 2}),
        ("4", {"UPGRADE_PLUS_2": 50, "STAY_SAME": 30, "DOWNGRADE": 14, "BREAK": 6}),
        ("6", {"UPGRADE_PLUS_2": 40, "STAY_SAME": 32, "DOWNGRADE": 18, "BREAK": 10}),
        ("8", {"UPGRADE_PLUS_2": 30, "STAY_SAME": 34, "DOWNGRADE": 22, "BREAK": 14}),
        ("10", {"UPGRADE_PLUS_2": 20, "STAY_SAME": 36, "DOWNGRADE": 26, "BREAK": 18}),
    ])),
    ("outputs", OrderedDict([
        ("UPGRADE_PLUS_2", {"stones": 1, "delta": 2}),
        ("STAY_SAME", {"stones": 1, "delta": 0}),
        ("DOWNGRADE", {"stones": 1, "delta": -2}),
        ("BREAK", {"stones": 0, "delta": 0}),
    ])),
    ("protector", OrderedDict([("currency", "wards"), ("cost", 1),
                               ("on_break", {"stones": 1, "delta": 0})])),
    ("drops_by_color", OrderedDict([
        ("green", {"chance": 0.2, "count": 1}),
        ("blue", {"chance": 0.35, "count": 1}),
        ("red", {"chance": 0.6, "count": 2}),
        ("gold", {"chance": 1.0, "count": 3}),
    ])),
])

# id suffix, name, element, main effect, {stat: value at +0}
RUNES = [
    ("Runa del Dragón Celeste", "Fuego", "Ataque", {"atk": 6}),
    ("Runa de la Tortuga Negra", "Agua", "Defensa", {"def": 6}),
    ("Runa del Tigre Blanco", "Metal", "Probabilidad crítica", {"crit_rate": 0.6}),
    ("Runa del Fénix Bermellón", "Fuego", "Daño crítico", {"crit_dmg": 2.0}),
    ("Runa del Loto Eterno", "Madera", "Vida", {"hp": 60}),
    ("Runa del Flujo Vital", "Agua", "Chi", {"chi": 40}),
    ("Runa del Viento Errante", "Viento", "Evasión", {"evasion": 0.5}),
    ("Runa del Ojo de Jade", "Tierra", "Precisión", {"accuracy": 0.6}),
    ("Runa de la Montaña Quieta", "Tierra", "Reducción de daño", {"dmg_reduction": 0.3}),
    ("Runa del Trueno Veloz", "Trueno", "Reducción de enfriamiento", {"cooldown_reduction": 0.3}),
    ("Runa de la Cosecha", "Madera", "Daño a monstruos", {"farm_dmg": 0.8}),
    ("Runa del Cazador de Jefes", "Metal", "Daño a élites", {"elite_dmg": 0.8}),
    ("Runa del Duelista", "Fuego", "Daño a jugadores", {"pvp_dmg": 0.6}),
    ("Runa del Escudo de Bronce", "Metal", "Defensa contra jugadores", {"pvp_def": 0.6}),
    ("Runa de la Aguja Abisal", "Sombra", "Penetración de defensa", {"def_pen": 0.4}),
    ("Runa del Temple", "Tierra", "Resistencia crítica", {"crit_resist": 0.5}),
    ("Runa de la Sangre Lunar", "Sombra", "Robo de vida", {"lifesteal": 0.2}),
    ("Runa del Alba Dorada", "Luz", "Carga de definitiva", {"ult_charge": 0.5}),
    ("Runa del Sabio Errante", "Luz", "Experiencia", {"xp_gain": 0.8}),
    ("Runa de la Veta Zerav", "Tierra", "Cristal obtenido", {"crystal_gain": 0.8}),
]


def level_stats(base, level):
    out = OrderedDict()
    for stat, value in base.items():
        v = value * (1.0 + 0.35 * level)
        out[stat] = round(v, 2) if isinstance(value, float) else int(round(v))
    return out


def main():
    runes = []
    for i, (name, element, effect, base) in enumerate(RUNES):
        rid = "RUNE_%02d" % (i + 1)
        pc_base = 40 + 2 * i
        runes.append(OrderedDict([
            ("rune_id", rid),
            ("nombre", name),
            ("elemento", element),
            ("efecto_principal", effect),
            ("stats_por_nivel", OrderedDict(("+%d" % lv, level_stats(base, lv)) for lv in range(13))),
            ("aporte_pc_por_grado", OrderedDict((g, int(round(pc_base * m))) for g, m in zip(GRADES, GRADE_MULT))),
        ]))
    with open("data/rune_fusion.json", "w", encoding="utf-8") as f:
        json.dump(FUSION, f, ensure_ascii=False, indent=2)
        f.write("\n")
    with open("data/celestial_rune_stones.json", "w", encoding="utf-8") as f:
        json.dump({"rune_stones": runes}, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes data/bosses.json, the catalogue of the game's 40 bosses.

Health, bite and recommended power follow the balance model, whose figures zerav-sim prints:

    python3 tools/data/gen_bosses.py [--sim build/test/tools/zerav-sim | --balanza FILE.json]

Run from the repository root; then run the portrait tool to redraw assets/bosses/.
"""
import argparse
import json
import subprocess
import sys
from collections import OrderedDict as O

COUNT = 40
SPECIAL_LEVELS = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200}
GRADES = ["D", "C", "B", "A", "S", "SS", "SSS", "DIVINO"]
GRADE_MIN_LEVEL = [1, 20, 40, 60, 90, 120, 160, 180]
BOSS_SECONDS = {"world_boss": 70.0, "valley_boss": 63.0, "instance_boss": 185.0,
                "raid_boss": 185.0}
BOSS_EFFECT_GAIN = 1.25
GROUP_SIZE = 4.0
CELL = 256  # portrait cell, pixels; four cells side by side per sheet

# Per encounter type: share of the mitigation constant used as defence, the group factor of
# boss_hp (above 1 counts four fighters), piece count, rarity weights and a loot factor.
TYPE_TUNE = {
    "valley_boss": dict(def_share=0.25, group=1.0, pieces=2, rarity=[60, 30, 9, 1], loot=1.0,
                        delivery="contested"),
    "world_boss": dict(def_share=0.35, group=2.0, pieces=3, rarity=[50, 33, 14, 3], loot=1.6,
                       delivery="contested"),
    "instance_boss": dict(def_share=0.3, group=1.0, pieces=2, rarity=[55, 32, 11, 2], loot=1.2,
                          delivery="direct"),
    "raid_boss": dict(def_share=0.45, group=1.0, pieces=4, rarity=[40, 35, 20, 5], loot=2.0,
                      delivery="direct"),
}

WORLD_ID = "underworld_blood_lotus_king"


def circle(radius, delay, mult, every):
    return O([("shape", "circle"), ("radius", radius), ("delay", delay),
              ("damage_mult", mult), ("every", every)])


def ring(radius, delay, mult, every):
    return O([("shape", "ring"), ("radius", radius), ("delay", delay),
              ("damage_mult", mult), ("every", every)])


def scatter(radius, delay, mult, every, count=3, spread=6.0):
    return O([("shape", "scatter"), ("radius", radius), ("delay", delay), ("count", count),
              ("spread", spread), ("damage_mult", mult), ("every", every)])


# id, Spanish name, English name, encounter type, zone, level, name colour, area strikes.
BOSSES = [
    ("crystal_behemoth", "Behemot de Cristal", "Crystal Behemoth", "valley_boss", "valley", 5,
     "8fe3ff", [circle(4.0, 1.6, 1.2, 12.0)]),
    ("mist_fox_matron", "Matrona Zorro de Bruma", "Mist Fox Matron", "instance_boss", "cistern",
     8, "d8e8f0", [scatter(3.0, 1.5, 1.1, 10.0, 3, 5.0)]),
    ("ironclad_demon_general", "General Demonio Acorazado", "Ironclad Demon General",
     "valley_boss", "valley", 10, "ff6a2a", [circle(4.5, 1.6, 1.4, 12.0), ring(6.0, 1.8, 1.6, 16.0)]),
    ("bamboo_mist_stalker", "Acechador de la Bruma de Bambú", "Bamboo Mist Stalker",
     "world_boss", "lotus_ruins", 12, "9fe08a", [scatter(3.5, 1.5, 1.2, 11.0, 4, 6.0)]),
    ("cistern_tide_oracle", "Oráculo de la Marea", "Cistern Tide Oracle", "instance_boss",
     "cistern", 18, "5fc8ff", [ring(6.5, 1.8, 1.4, 13.0), circle(4.0, 1.5, 1.2, 9.0)]),
    ("thunderous_oni_monk", "Monje Oni del Trueno", "Thunderous Oni Monk", "valley_boss",
     "valley", 20, "9fd8ff", [ring(6.5, 1.8, 1.7, 14.0), scatter(3.0, 1.4, 1.3, 10.0, 3, 6.0)]),
    ("venomsilk_spider_matriarch", "Matriarca Araña Sedaveneno", "Venomsilk Spider Matriarch",
     "instance_boss", "cistern", 25, "9aff3a",
     [scatter(3.5, 1.5, 1.4, 10.0, 4, 7.0), circle(5.0, 1.6, 1.6, 14.0)]),
    ("ruined_temple_warden", "Centinela del Templo en Ruinas", "Ruined Temple Warden",
     "world_boss", "lotus_ruins", 28, "e0c890", [circle(5.0, 1.7, 1.5, 12.0)]),
    ("bloodmoon_wolf_lord", "Señor Lobo de Luna Sangrienta", "Bloodmoon Wolf Lord",
     "valley_boss", "valley", 30, "ff4a5a",
     [scatter(3.0, 1.3, 1.4, 10.0, 3, 5.0), circle(4.5, 1.5, 1.6, 13.0)]),
    ("frost_lotus_empress", "Emperatriz del Loto de Escarcha", "Frost Lotus Empress",
     "instance_boss", "sanctum", 35, "bfe8ff",
     [ring(7.0, 1.8, 1.6, 14.0), scatter(3.0, 1.6, 1.3, 10.0, 5, 7.0)]),
    ("nine_tailed_moon_fox", "Zorra Lunar de Nueve Colas", "Nine-Tailed Moon Fox", "raid_boss",
     "cistern", 40, "f0d8ff",
     [scatter(3.5, 1.5, 1.6, 10.0, 5, 8.0), ring(7.5, 1.9, 1.9, 16.0)]),
    ("lotus_pond_naga", "Naga del Estanque de Lotos", "Lotus Pond Naga", "world_boss",
     "lotus_ruins", 42, "6affc0", [ring(6.5, 1.8, 1.6, 13.0), circle(4.5, 1.5, 1.4, 10.0)]),
    ("colossal_jade_tortoise_spirit", "Espíritu Colosal de la Tortuga de Jade",
     "Colossal Jade Tortoise Spirit", "valley_boss", "valley", 45, "5affc8",
     [ring(8.0, 2.0, 1.8, 15.0), circle(5.0, 1.7, 1.5, 12.0)]),
    ("sanctum_bronze_sentinel", "Centinela de Bronce del Sanctum", "Sanctum Bronze Sentinel",
     "instance_boss", "sanctum", 50, "d8a05a", [circle(5.0, 1.6, 1.6, 11.0), ring(7.0, 1.9, 1.8, 15.0)]),
    ("ashen_monk_revenant", "Monje Ceniciento Redivivo", "Ashen Monk Revenant", "world_boss",
     "lotus_ruins", 55, "c8b8a8", [scatter(3.5, 1.5, 1.5, 11.0, 4, 6.5)]),
    ("crimson_phoenix_demon_warlord", "Caudillo Demonio Fénix Carmesí",
     "Crimson Phoenix Demon Warlord", "valley_boss", "valley", 60, "ff8a3a",
     [scatter(4.0, 1.5, 1.7, 11.0, 4, 7.0), circle(5.5, 1.7, 2.0, 15.0)]),
    ("thousand_blade_shogun", "Shogun de las Mil Hojas", "Thousand Blade Shogun", "raid_boss",
     "sanctum", 65, "ff9a9a",
     [circle(5.0, 1.5, 1.8, 10.0), scatter(3.0, 1.4, 1.6, 12.0, 6, 8.0), ring(8.0, 2.0, 2.1, 18.0)]),
    ("hollow_bell_colossus", "Coloso de la Campana Hueca", "Hollow Bell Colossus", "world_boss",
     "lotus_ruins", 68, "e8d070", [ring(8.5, 2.0, 1.9, 15.0)]),
    ("shadow_phantom_swordsman", "Espadachín Fantasma de las Sombras",
     "Shadow Phantom Swordsman", "valley_boss", "valley", 75, "9d5bff",
     [scatter(3.0, 1.3, 1.7, 9.0, 4, 6.0), circle(4.5, 1.4, 1.9, 13.0)]),
    ("celestial_astral_sage", "Sabio Astral Celestial", "Celestial Astral Sage", "instance_boss",
     "sanctum", 80, "ffd27a",
     [ring(8.0, 2.0, 1.9, 15.0), scatter(3.5, 1.6, 1.6, 11.0, 5, 8.0)]),
    ("crimson_lantern_witch", "Bruja del Farol Carmesí", "Crimson Lantern Witch", "world_boss",
     "lotus_ruins", 85, "ff6a8a", [scatter(3.5, 1.5, 1.7, 10.0, 5, 7.0), circle(5.0, 1.6, 1.8, 14.0)]),
    ("ancient_stone_golem_guardian", "Gólem Guardián de Piedra Antigua",
     "Ancient Stone Golem Guardian", "valley_boss", "valley", 90, "ffd84a",
     [ring(8.0, 2.0, 2.0, 15.0), circle(6.0, 1.8, 1.8, 12.0)]),
    ("drowned_star_keeper", "Guardián de la Estrella Ahogada", "Drowned Star Keeper",
     "instance_boss", "cistern", 95, "7aa8ff", [circle(5.5, 1.6, 1.8, 11.0), ring(8.0, 2.0, 2.0, 16.0)]),
    ("underworld_blood_lotus_king", "Rey del Loto de Sangre del Inframundo",
     "Underworld Blood Lotus King", "world_boss", "lotus_ruins", 100, "ff4a6a",
     [ring(9.0, 2.0, 2.2, 16.0), scatter(4.0, 1.5, 1.9, 11.0, 6, 9.0), circle(6.0, 1.7, 2.0, 13.0)]),
    ("obsidian_war_qilin", "Qilin de Guerra de Obsidiana", "Obsidian War Qilin", "raid_boss",
     "sanctum", 105, "8a7aff",
     [circle(5.5, 1.6, 1.9, 10.0), ring(8.5, 2.0, 2.2, 16.0), scatter(3.5, 1.4, 1.7, 12.0, 5, 8.0)]),
    ("quartz_serpent_warden", "Guardiana Serpiente de Cuarzo", "Quartz Serpent Warden",
     "valley_boss", "valley", 110, "c8f0ff",
     [scatter(3.5, 1.5, 1.8, 10.0, 5, 7.0), ring(8.0, 1.9, 2.0, 15.0)]),
    ("jade_mirror_duelist", "Duelista del Espejo de Jade", "Jade Mirror Duelist",
     "instance_boss", "sanctum", 115, "7affd0", [scatter(3.0, 1.3, 1.8, 9.0, 4, 6.0), circle(5.0, 1.5, 2.0, 13.0)]),
    ("abyssal_void_dragon", "Dragón Abisal del Vacío", "Abyssal Void Dragon", "raid_boss",
     "sanctum", 120, "b57bff",
     [ring(10.0, 2.2, 2.4, 18.0), scatter(4.0, 1.6, 2.0, 12.0, 6, 9.0), circle(6.5, 1.8, 2.2, 14.0)]),
    ("abyssal_vein_colossus", "Coloso de la Veta Abisal", "Abyssal Vein Colossus",
     "valley_boss", "valley", 130, "a070ff", [ring(9.0, 2.0, 2.1, 15.0), circle(6.0, 1.8, 1.9, 12.0)]),
    ("astral_cistern_hydra", "Hidra de la Cisterna Astral", "Astral Cistern Hydra",
     "instance_boss", "cistern", 135, "60d8e8",
     [scatter(4.0, 1.5, 1.9, 10.0, 6, 8.0), ring(8.5, 2.0, 2.1, 16.0)]),
    ("sunken_pagoda_leviathan", "Leviatán de la Pagoda Hundida", "Sunken Pagoda Leviathan",
     "world_boss", "lotus_ruins", 140, "4ab0c8",
     [ring(10.0, 2.2, 2.3, 17.0), circle(6.5, 1.8, 2.0, 13.0)]),
    ("heavenly_thunder_roc", "Roc del Trueno Celestial", "Heavenly Thunder Roc", "raid_boss",
     "cistern", 145, "a8e0ff",
     [scatter(4.0, 1.4, 2.0, 10.0, 7, 9.0), circle(6.0, 1.6, 2.2, 13.0), ring(9.5, 2.1, 2.4, 18.0)]),
    ("storm_crane_sovereign", "Soberana Grulla de la Tormenta", "Storm Crane Sovereign",
     "valley_boss", "valley", 150, "e8f4ff",
     [scatter(3.5, 1.4, 2.0, 10.0, 5, 8.0), ring(9.0, 2.0, 2.2, 15.0)]),
    ("seal_breaker_ascetic", "Asceta Rompesellos", "Seal Breaker Ascetic", "instance_boss",
     "sanctum", 155, "ffb45a", [circle(6.0, 1.6, 2.1, 11.0), ring(9.0, 2.0, 2.3, 16.0)]),
    ("jade_emperor_wyrm", "Sierpe del Emperador de Jade", "Jade Emperor Wyrm", "world_boss",
     "valley", 160, "40e8a0",
     [ring(10.5, 2.2, 2.3, 16.0), scatter(4.0, 1.5, 2.1, 11.0, 6, 9.0)]),
    ("eclipse_tiger_khan", "Kan Tigre del Eclipse", "Eclipse Tiger Khan", "valley_boss",
     "valley", 170, "ffa040", [scatter(3.5, 1.3, 2.1, 9.0, 5, 7.0), circle(6.0, 1.6, 2.3, 13.0)]),
    ("void_lotus_empress", "Emperatriz del Loto del Vacío", "Void Lotus Empress", "raid_boss",
     "sanctum", 180, "d070ff",
     [ring(10.5, 2.2, 2.4, 17.0), scatter(4.0, 1.5, 2.2, 11.0, 7, 9.0), circle(6.5, 1.7, 2.3, 13.0)]),
    ("zerav_crystal_sovereign", "Soberano del Cristal Zerav", "Zerav Crystal Sovereign",
     "raid_boss", "sanctum", 190, "9ff0ff",
     [ring(11.0, 2.2, 2.4, 17.0), scatter(4.5, 1.5, 2.2, 11.0, 7, 10.0), circle(7.0, 1.7, 2.3, 13.0)]),
    ("primordial_crystal_titan", "Titán Primordial de Cristal", "Primordial Crystal Titan",
     "world_boss", "valley", 200, "fff1b8",
     [ring(11.5, 2.3, 2.4, 17.0), circle(7.0, 1.8, 2.3, 13.0), scatter(4.5, 1.5, 2.2, 11.0, 6, 9.0)]),
    ("eternal_night_asura", "Asura de la Noche Eterna", "Eternal Night Asura", "raid_boss",
     "cistern", 200, "ff5470",
     [ring(11.5, 2.3, 2.4, 17.0), scatter(4.5, 1.4, 2.3, 10.0, 8, 10.0), circle(7.0, 1.7, 2.4, 13.0)]),
]


def round_half_away(x):
    return int(x + 0.5) if x >= 0 else -int(-x + 0.5)


def grade_for_level(level):
    """The highest grade D..SSS a level earns (DIVINO is never earned by level)."""
    g = 0
    for i, floor in enumerate(GRADE_MIN_LEVEL[:7]):
        if floor <= level:
            g = i
    return g


def boss_hp(kind, level, base_def, group, fig):
    k = fig["k"]
    through = 1.0 * k / (k + base_def)
    fighters = GROUP_SIZE if group > 1.0 else 1.0
    return float(round_half_away(
        BOSS_SECONDS[kind] * BOSS_EFFECT_GAIN * fig["dps"] * through * fighters / group))


def spawn_interval(bid, kind, zone):
    if bid == WORLD_ID:
        return 604800.0  # weekly
    if kind == "valley_boss":
        return 600.0
    if kind == "world_boss":
        return 7200.0 if zone == "valley" else 3600.0
    return 1800.0 if kind == "instance_boss" else 2700.0


def currencies(level, kind, zone):
    f = TYPE_TUNE[kind]["loot"]
    c = O([("crystals", round_half_away((20 + level * 2.5) * f)),
           ("steel", round_half_away((10 + level * 1.5) * f)),
           ("gold", round_half_away((100 + level * 12) * f)),
           ("stones", 1 + level // 20)])
    if level >= 40:
        c["cores"] = level // 40
    if kind in ("instance_boss", "raid_boss"):
        c["scrolls"] = 1 + level // 50
    if zone == "cistern" or kind == "world_boss":
        c["flow"] = 10 + level
    return c


def chests(level, kind, special):
    grade = GRADES[grade_for_level(level)]
    out = [O([("color", "roll"), ("grade", grade)])]
    if kind in ("world_boss", "raid_boss"):
        out.append(O([("color", "roll"), ("grade", grade)]))
    if special and level >= 100:
        gold = O([("color", "gold"), ("grade", GRADES[max(4, grade_for_level(level))])])
        if level >= 180:
            gold["divine_chance"] = 0.05
        out.append(gold)
    return out


def loot_table(level, kind, zone, special):
    tune = TYPE_TUNE[kind]
    low = grade_for_level(level)
    high = min(6, low + (1 if kind in ("world_boss", "raid_boss") or special else 0))
    pieces = O([("grade_min", GRADES[low]), ("grade_max", GRADES[high]),
                ("count", tune["pieces"] + (1 if special else 0)),
                ("divine_chance", 0.02 if level >= 180 else 0.0),
                ("rarity_weights", tune["rarity"])])
    return O([("currencies", currencies(level, kind, zone)), ("pieces", pieces),
              ("chests", chests(level, kind, special)), ("delivery", tune["delivery"])])


def balance_figures(args):
    if args.balanza:
        with open(args.balanza, encoding="utf-8") as f:
            return json.load(f)
    try:
        out = subprocess.run([args.sim, "balanza"], check=True, capture_output=True, text=True)
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"no se pudo correr {args.sim} balanza: {e}")
    return json.loads(out.stdout)


def build(figures):
    rows = sorted(BOSSES, key=lambda b: b[5])  # stable: equal levels keep list order
    bosses = []
    for i, (bid, name_es, name_en, kind, zone, level, color, patterns) in enumerate(rows):
        index = i + 1
        fig = figures[str(level)]
        tune = TYPE_TUNE[kind]
        special = level in SPECIAL_LEVELS
        base_def = float(round_half_away(fig["k"] * tune["def_share"]))
        sheet = "bosses_%02d_%02d" % ((index - 1) // 4 * 4 + 1, (index - 1) // 4 * 4 + 4)
        bosses.append(O([
            ("id", bid), ("index", index), ("name_es", name_es), ("name_en", name_en),
            ("encounter_type", kind), ("zone_id", zone), ("recommended_level", level),
            ("recommended_pc", fig["pc"]), ("is_special_milestone_boss", special),
            ("spawn_interval_seconds", spawn_interval(bid, kind, zone)),
            ("max_hp", boss_hp(kind, level, base_def, tune["group"], fig)),
            ("base_atk", float(fig["bite"])), ("base_def", base_def),
            ("aoe_patterns", patterns),
            ("contested_loot_table", loot_table(level, kind, zone, special)),
            ("portrait_sheet", sheet),
            ("portrait_rect", [(index - 1) % 4 * CELL, 0, CELL, CELL]),
            ("icon_key", "jefe_%02d" % index), ("color", color),
        ]))
    assert len(bosses) == COUNT, len(bosses)
    assert len({b["id"] for b in bosses}) == COUNT
    return O([("bosses", bosses)])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", default="build/test/tools/zerav-sim")
    parser.add_argument("--balanza", help="the output of zerav-sim balanza, saved")
    parser.add_argument("--out", default="data/bosses.json")
    args = parser.parse_args()
    table = build(balance_figures(args))
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(table, f, ensure_ascii=False, indent=2)
        f.write("\n")
    print(f"{args.out}: {len(table['bosses'])} jefes")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes data/boss_chests.json, the chest table of fallen bosses.

Run from the repository root: python3 tools/data/gen_boss_chests.py
"""
import json
from collections import OrderedDict as O

SLOTS = ["weapon", "helmet", "armor", "bracers", "gloves", "boots", "ring", "amulet", "talisman"]
JEWELS = ["ring", "amulet", "talisman"]

TABLE = O([
    ("icon_sheet", "chest_icons"),
    ("priority", ["gold", "red", "blue", "green"]),
    ("level_factor", O([("base", 0.75), ("per_level", 0.005)])),
    ("colors", O([
        ("green", O([("name_es", "Cofre Verde"), ("name_en", "Green Chest"), ("hex", "6fcf97"),
                     ("icon_rect", [0, 0, 128, 128]), ("focus", "materiales"),
                     ("currencies", O([("crystals", 20), ("steel", 10), ("gold", 60)])),
                     ("min_grade", "D"), ("rolls_by_grade", [1, 1, 1, 2, 2, 2, 3, 3])])),
        ("blue", O([("name_es", "Cofre Azul"), ("name_en", "Blue Chest"), ("hex", "5fa8ff"),
                    ("icon_rect", [128, 0, 128, 128]), ("focus", "piezas"),
                    ("currencies", O([("crystals", 35), ("steel", 20), ("gold", 100), ("stones", 2)])),
                    ("min_grade", "D"), ("rolls_by_grade", [1, 1, 2, 2, 2, 3, 3, 4])])),
        ("red", O([("name_es", "Cofre Rojo"), ("name_en", "Red Chest"), ("hex", "ff5470"),
                   ("icon_rect", [256, 0, 128, 128]), ("focus", "conjuntos"),
                   ("currencies", O([("crystals", 60), ("steel", 35), ("gold", 160), ("stones", 4),
                                     ("cores", 1)])),
                   ("min_grade", "D"), ("rolls_by_grade", [2, 2, 2, 3, 3, 3, 4, 4])])),
        ("gold", O([("name_es", "Cofre Dorado"), ("name_en", "Golden Chest"), ("hex", "ffcf6a"),
                    ("icon_rect", [384, 0, 128, 128]), ("focus", "supremo"),
                    ("currencies", O([("crystals", 120), ("steel", 60), ("gold", 320), ("stones", 8),
                                      ("cores", 2), ("seals", 1)])),
                    ("min_grade", "S"), ("rolls_by_grade", [2, 2, 3, 3, 3, 4, 4, 5])])),
    ])),
    ("grades", O([
        ("D", O([("qty_mult", 1.0), ("rarity_weights", [70, 22, 7, 1])])),
        ("C", O([("qty_mult", 1.3), ("rarity_weights", [62, 26, 10, 2])])),
        ("B", O([("qty_mult", 1.7), ("rarity_weights", [55, 29, 13, 3])])),
        ("A", O([("qty_mult", 2.3), ("rarity_weights", [48, 31, 17, 4])])),
        ("S", O([("qty_mult", 3.1), ("rarity_weights", [40, 33, 21, 6])])),
        ("SS", O([("qty_mult", 4.2), ("rarity_weights", [33, 34, 25, 8])])),
        ("SSS", O([("qty_mult", 5.6), ("rarity_weights", [26, 35, 28, 11])])),
        ("DIVINO", O([("qty_mult", 7.5), ("rarity_weights", [20, 34, 31, 15])])),
    ])),
    ("loot_pools_by_color", O([
        ("green", [
            O([("id", "materiales"), ("kind", "resources"), ("weight", 60),
               ("currencies", O([("crystals", 15), ("steel", 10)]))]),
            O([("id", "hierbas"), ("kind", "resources"), ("weight", 25),
               ("currencies", O([("herbs", 3), ("flow", 20)]))]),
            O([("id", "pieza"), ("kind", "piece"), ("weight", 15), ("slots", SLOTS)]),
        ]),
        ("blue", [
            O([("id", "materiales"), ("kind", "resources"), ("weight", 40),
               ("currencies", O([("crystals", 25), ("steel", 15), ("stones", 1)]))]),
            O([("id", "pieza"), ("kind", "piece"), ("weight", 45), ("slots", SLOTS)]),
            O([("id", "joya"), ("kind", "piece"), ("weight", 15), ("slots", JEWELS),
               ("shift_chance", 0.1)]),
        ]),
        ("red", [
            O([("id", "materiales"), ("kind", "resources"), ("weight", 30),
               ("currencies", O([("crystals", 40), ("steel", 25), ("stones", 2), ("scrolls", 1)]))]),
            O([("id", "pieza_extra"), ("kind", "piece"), ("weight", 30), ("slots", SLOTS),
               ("bonus", True)]),
            O([("id", "fragmento_conjunto"), ("kind", "set_fragment"), ("weight", 30), ("slots", SLOTS)]),
            O([("id", "selector_conjunto"), ("kind", "set_selector"), ("weight", 10), ("slots", SLOTS)]),
        ]),
        ("gold", [
            O([("id", "tesoro"), ("kind", "resources"), ("weight", 25),
               ("currencies", O([("crystals", 80), ("gold", 200), ("cores", 1), ("wards", 1)]))]),
            O([("id", "selector_conjunto"), ("kind", "set_selector"), ("weight", 35), ("slots", SLOTS),
               ("shift_chance", 0.25), ("rarity_floor", 1)]),
            O([("id", "pieza_extra"), ("kind", "piece"), ("weight", 25), ("slots", SLOTS),
               ("bonus", True), ("rarity_floor", 1)]),
            O([("id", "supremo"), ("kind", "supreme"), ("weight", 15),
               ("slots", ["weapon", "armor", "amulet"]), ("grades", ["SS", "DIVINO"]),
               ("divine_share", 0.25)]),
        ]),
    ])),
    ("spawn_weights_by_encounter", O([
        ("world_boss", O([("green", 45), ("blue", 35), ("red", 15), ("gold", 5)])),
        ("valley_boss", O([("green", 40), ("blue", 35), ("red", 18), ("gold", 7)])),
        ("special_milestone_boss", O([("green", 0), ("blue", 20), ("red", 45), ("gold", 35)])),
        ("raid_boss", O([("green", 10), ("blue", 30), ("red", 40), ("gold", 20)])),
    ])),
    ("encounter_aliases", O([("instance_boss", "raid_boss")])),
    ("luck_modifiers", O([
        ("amuleto_fortuna", O([("mult", O([("green", 0.8), ("red", 1.2), ("gold", 2.0)]))])),
    ])),
])

with open("data/boss_chests.json", "w", encoding="utf-8") as f:
    json.dump(TABLE, f, ensure_ascii=False, indent=2)
    f.write("\n")

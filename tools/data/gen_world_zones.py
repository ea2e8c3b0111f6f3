#!/usr/bin/env python3
"""Writes data/world_zones.json: the named zones of the four domains with their rules.

Run from the repository root: python3 tools/data/gen_world_zones.py

The refuge and the valley floor come first in domain 0, so the zone at a point between the refuge
and the field regions is the valley; each timed room leads its domain. Recommended power is the
power formula's value at the zone's lowest level (0 for a safe zone), from the same table the
region atlas uses.
"""

import json
import os
from collections import OrderedDict as O

from gen_world_tables import REC_PC

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# id, Spanish name, English name, type, domain, levels, pvp, auto, room, showcase cell
ZONES = [
    ("refugio_de_paz", "Refugio de Paz", "Haven of Peace", "safe_zone", 0, (1, 12), "disabled",
     True, None, (0, 0)),
    ("valle_de_cristal", "Valle de Cristal Zerav", "Zerav Crystal Valley", "contested_zone", 0,
     (1, 12), "contested_areas", True, None, (1, 0)),
    ("sendero_cristal_zerav", "Sendero del Cristal Zerav", "Zerav Crystal Trail", "contested_zone", 0,
     (13, 25), "contested_areas", True, None, None),
    ("bosque_bambu_bruma", "Bosque de Bambú de la Bruma", "Misty Bamboo Forest", "contested_zone", 1,
     (26, 45), "contested_areas", True, None, None),
    ("valle_vetas_abisales", "Valle de las Vetas Abisales", "Abyssal Vein Valley",
     "contested_zone", 1, (46, 65), "open", False, None, None),
    ("cisterna_astral", "Cisterna Astral", "Astral Cistern", "timed_instance", 2, (5, 200),
     "disabled", True, "cistern", (0, 1)),
    ("cumbre_soberano_cristal", "Cumbre del Soberano de Cristal", "Crystal Sovereign's Summit",
     "contested_zone", 2, (86, 100), "open", False, None, None),
    ("sanctum_oculto", "Sanctum Oculto", "Hidden Sanctum", "timed_instance", 3, (10, 200),
     "disabled", True, "sanctum", (1, 1)),
    ("ruinas_sanctum_antiguo", "Ruinas del Sanctum Antiguo", "Ancient Sanctum Ruins",
     "contested_zone", 3, (66, 85), "open", False, None, None),
]

CELL = (320, 120)  # showcase cells of the 2 x 2 sheet, the region pictures' size


def rec_pc(level):
    return REC_PC[min(level, 100)] if level <= 100 else None


def zone(entry):
    zid, name_es, name_en, ztype, domain, levels, pvp, auto, room, cell = entry
    pc = 0 if ztype == "safe_zone" else rec_pc(levels[0])
    z = O([
        ("id", zid), ("name_es", name_es), ("name_en", name_en), ("zone_type", ztype),
        ("domain", domain), ("recommended_level_range", list(levels)), ("recommended_pc", pc),
        ("pvp_mode", pvp), ("allows_auto_play", auto), ("resource_nodes", []),
        ("showcase_sheet", "zones_01_04" if cell else None), ("boss_zone_ids", []), ("rules", []),
    ])
    if cell:
        z["showcase_rect"] = [cell[0] * CELL[0], cell[1] * CELL[1], CELL[0], CELL[1]]
    if room:
        z["room_id"] = room
    return z


def main():
    data = O([("zones", [zone(e) for e in ZONES])])
    with open(os.path.join(ROOT, "data", "world_zones.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()

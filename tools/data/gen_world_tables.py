#!/usr/bin/env python3
"""Writes the open world's tables: data/open_world_1_100.json (the six regions), data/world_spots_1_100.json
(their field spots and monster varieties) and the regions' environment pictures under assets/regions/.

Run from the repository root: python3 tools/data/gen_world_tables.py

Client and server build the spawn plan from these files: a change here renumbers monsters, so both
must ship the same files (zerav-sim huellas prints their digests).
"""
import json
import math
import os
import struct
import zlib
from collections import OrderedDict as O

# Recommended combat power by level, as the power formula gives it (PowerCalc::recommended).
REC_PC = {
    1: 2547, 2: 2586, 3: 2626, 4: 2668, 5: 2711, 6: 2755, 7: 2801, 8: 2848, 9: 2897, 10: 2947,
    11: 2999, 12: 3053, 13: 3108, 14: 3165, 15: 3224, 16: 3285, 17: 3348, 18: 3412, 19: 3479,
    20: 4311, 21: 3665, 22: 3740, 23: 3817, 24: 3897, 25: 3980, 26: 4065, 27: 4152, 28: 4243,
    29: 4336, 30: 4433, 31: 4532, 32: 4635, 33: 4741, 34: 4850, 35: 4963, 36: 5079, 37: 5199,
    38: 5323, 39: 5451, 40: 6800, 41: 5806, 42: 5949, 43: 6097, 44: 6250, 45: 6408, 46: 6570,
    47: 6738, 48: 6912, 49: 7090, 50: 7275, 51: 7465, 52: 7662, 53: 7865, 54: 8074, 55: 8290,
    56: 8513, 57: 8743, 58: 8980, 59: 9225, 60: 11562, 61: 9901, 62: 10175, 63: 10459, 64: 10751,
    65: 11053, 66: 11364, 67: 11685, 68: 12017, 69: 12359, 70: 12712, 71: 13077, 72: 13453,
    73: 13841, 74: 14241, 75: 14655, 76: 15081, 77: 15521, 78: 15976, 79: 16445, 80: 20668,
    81: 17732, 82: 18257, 83: 18799, 84: 19358, 85: 19935, 86: 20530, 87: 21145, 88: 21779,
    89: 22434, 90: 23109, 91: 23807, 92: 24526, 93: 25268, 94: 26035, 95: 26825, 96: 27641,
    97: 28484, 98: 29353, 99: 30250, 100: 38074,
}

# The crystal veins (world x, z) in vein order, and the domain centres along x.
VEINS = [(0, -28), (27, 8), (-25, 17), (422, -19), (376, -15), (397, 29)]
CENTERS = [0, 400, 800, 1200]
CAMP_DISTANCE = 8.5

# Fixed world places of the built spots (world x, z), by region.
PLACES = {
    "refugio_de_paz": [(-23, -57), (27, -63), (69, -28), (74, 31), (49, 70), (-50, 72), (-89, 29),
                       (-89, -45)],
    "sendero_cristal_zerav": [(0, -105), (105, 0), (-105, -6), (-84, 63)],
    "bosque_bambu_bruma": [(453, -37), (465, 30), (421, 77), (351, 70), (308, 8), (331, -69)],
}

TYPE_NAMES = {
    "forajidos": "Forajidos",
    "saqueadores_de_veta": "Saqueadores de veta",
    "acechadores_tengu": "Acechadores tengu",
    "guardianes_del_bambu": "Guardianes del bambú",
    "bestias_de_la_niebla": "Bestias de la niebla",
    "espiritus_menores_de_bruma": "Espíritus menores de bruma",
    "elementales_de_cristal": "Elementales de cristal",
    "espiritus_del_bosque": "Espíritus del bosque",
    "constructos_de_cuarzo": "Constructos de cuarzo",
}


def camp_local(vein):
    """The vein's camp centre (8.5 m beyond the vein, away from its domain centre), local."""
    d = min(range(4), key=lambda i: abs(vein[0] - CENTERS[i]))
    lx, lz = vein[0] - CENTERS[d], vein[1]
    n = math.hypot(lx, lz)
    return [round(lx + lx / n * CAMP_DISTANCE, 2), round(lz + lz / n * CAMP_DISTANCE, 2)]


def vein_local(i):
    v = VEINS[i]
    d = min(range(4), key=lambda k: abs(v[0] - CENTERS[k]))
    return [v[0] - CENTERS[d], v[1]]


def camp(spot_id, name, vein, levels, grade):
    return O([("id", spot_id), ("pos", camp_local(VEINS[vein])), ("name_es", name), ("built", True),
              ("vein", vein), ("mob_name", "Lobos espirituales y guardián de cristal"),
              ("mob_level", levels), ("group_size", 4), ("aoe_density", "media"),
              ("drop_grade", grade), ("radius", 6)])


def field(spot_id, name, pos, mob, levels, size, grade, radius):
    return O([("id", spot_id), ("pos", pos), ("name_es", name), ("built", False), ("mob_name", mob),
              ("mob_level", levels), ("group_size", size), ("aoe_density", "alta"),
              ("drop_grade", grade), ("radius", radius)])


def vein_spot(spot_id, name, vein=None, pos=None, resource="crystals"):
    rec = O([("id", spot_id), ("pos", vein_local(vein) if vein is not None else pos),
             ("name_es", name), ("built", vein is not None)])
    if vein is not None:
        rec["vein"] = vein
    rec["resource"] = resource
    return rec


# Boss catalogue indexes (data/bosses.json) by region: the bosses of the region's domain whose
# recommended level lies in or near its range.
# Each region: its record fields, its varieties (id, name, levels, type, elite) and its spots
# (label, [(variety, count)], nearby node ids). Built regions place their spots at their fixed world
# places; the others lay theirs on a ring of the design square.
REGIONS = [
    dict(
        id="refugio_de_paz", order=1, name_es="Refugio de Paz", name_en="Haven of Peace",
        levels=[1, 12], zone_type="safe_zone", pvp="contested_areas", grades=["D"], domain=0,
        anchor=[0, 6], map_pos=[0.30, 0.62], links=[("sendero_cristal_zerav", "camino"),
                                                    ("bosque_bambu_bruma", "portal")],
        bosses=[1, 3], dominion=True, rooms=["cistern", "sanctum"], size=240, group=[5, 8], radius=10,
        respawn=(20, 60), colors=((255, 196, 214), (120, 170, 120)),
        farming=[camp("campamento_veta_este", "Campamento de la Veta del Este", 1, [5, 6], "D"),
                 camp("campamento_veta_oeste", "Campamento de la Veta del Oeste", 2, [5, 6], "D")],
        veins=[vein_spot("veta_este", "Veta del Este", vein=1),
               vein_spot("veta_oeste", "Veta del Oeste", vein=2)],
        nodes=[("cristal_zerav_01", "cristal_zerav", "D"), ("flujo_vital_01", "flujo_vital", "D")],
        varieties=[
            ("brote_errante", "Brote Errante", [1, 3], "espiritus_del_bosque", False),
            ("bandido_novato", "Bandido Novato", [2, 5], "forajidos", False),
            ("espiritu_de_musgo", "Espíritu de Musgo", [4, 7], "espiritus_del_bosque", False),
            ("saqueador_de_veta", "Saqueador de Veta", [6, 9], "saqueadores_de_veta", False),
            ("bandido_curtido", "Bandido Curtido", [8, 11], "forajidos", False),
            ("cabecilla_forajido", "Cabecilla Forajido", [10, 12], "forajidos", True),
        ],
        spots=[
            ("Linde de los Brotes", [("brote_errante", 4), ("bandido_novato", 2)], ["flujo_vital_01"]),
            ("Camino de los Bandidos", [("bandido_novato", 4), ("brote_errante", 2)], []),
            ("Huerto de Musgo", [("espiritu_de_musgo", 4), ("bandido_novato", 2)], ["cristal_zerav_01"]),
            ("Terraza del Saqueo", [("saqueador_de_veta", 4), ("espiritu_de_musgo", 2)], ["cristal_zerav_01"]),
            ("Paso Pedregoso", [("saqueador_de_veta", 3), ("bandido_curtido", 3)], []),
            ("Bosquecillo Susurrante", [("espiritu_de_musgo", 3), ("saqueador_de_veta", 3)], ["flujo_vital_01"]),
            ("Ribera del Cabecilla", [("bandido_curtido", 4), ("cabecilla_forajido", 1)], []),
            ("Claro del Vigía", [("bandido_curtido", 3), ("saqueador_de_veta", 2),
                                 ("cabecilla_forajido", 1)], []),
        ]),
    dict(
        id="sendero_cristal_zerav", order=2, name_es="Sendero del Cristal Zerav",
        name_en="Zerav Crystal Trail", levels=[13, 25], zone_type="contested_zone",
        pvp="contested_areas", grades=["D", "C"], domain=0, anchor=[0, -38], map_pos=[0.36, 0.80],
        links=[("refugio_de_paz", "camino")], bosses=[6], dominion=False, rooms=[], size=240,
        group=[6, 9], radius=12, respawn=(25, 75), colors=((150, 220, 255), (70, 110, 150)),
        farming=[camp("campamento_veta_sur", "Campamento de la Veta del Sur", 0, [5, 6], "D"),
                 field("cantera_de_cuarzo", "Cantera de Cuarzo", [-30, -40], "Centinelas de cuarzo",
                       [21, 25], 8, "C", 12)],
        veins=[vein_spot("veta_sur", "Veta del Sur", vein=0),
               vein_spot("veta_de_hierro_del_sendero", "Veta de Hierro del Sendero", pos=[32, -36],
                         resource="steel")],
        nodes=[("cristal_zerav_01", "cristal_zerav", "C"), ("hierro_abisal_01", "hierro_abisal", "D")],
        varieties=[
            ("chispa_de_cristal", "Chispa de Cristal", [13, 17], "elementales_de_cristal", False),
            ("minero_renegado", "Minero Renegado", [14, 19], "saqueadores_de_veta", False),
            ("tengu_explorador", "Tengu Explorador", [17, 22], "acechadores_tengu", False),
            ("elemental_de_cristal", "Elemental de Cristal", [20, 23], "elementales_de_cristal", True),
            ("centinela_de_cuarzo", "Centinela de Cuarzo", [21, 25], "constructos_de_cuarzo", False),
            ("coloso_de_cuarzo", "Coloso de Cuarzo", [24, 25], "constructos_de_cuarzo", True),
        ],
        spots=[
            ("Grieta de Cristal", [("chispa_de_cristal", 5), ("minero_renegado", 2)], ["cristal_zerav_01"]),
            ("Cantera Renegada", [("minero_renegado", 5), ("elemental_de_cristal", 1)], ["hierro_abisal_01"]),
            ("Mirador Tengu", [("tengu_explorador", 6), ("elemental_de_cristal", 1)], []),
            ("Altar de Cuarzo", [("centinela_de_cuarzo", 6), ("coloso_de_cuarzo", 2)], ["cristal_zerav_01"]),
        ]),
    dict(
        id="bosque_bambu_bruma", order=3, name_es="Bosque de Bambú de la Bruma",
        name_en="Misty Bamboo Forest", levels=[26, 45], zone_type="contested_zone",
        pvp="contested_areas", grades=["C", "B"], domain=1, anchor=[0, 14], map_pos=[0.62, 0.55],
        links=[("refugio_de_paz", "portal"), ("valle_vetas_abisales", "camino")], bosses=[8, 12],
        dominion=False, rooms=[], size=240, group=[6, 10], radius=12, respawn=(30, 90),
        colors=((200, 225, 215), (60, 110, 80)),
        farming=[camp("campamento_veta_del_loto", "Campamento de la Veta del Loto", 3, [33, 35], "C"),
                 camp("campamento_veta_quebrada", "Campamento de la Veta Quebrada", 4, [33, 35], "C"),
                 camp("campamento_veta_del_estanque", "Campamento de la Veta del Estanque", 5,
                      [33, 35], "C")],
        veins=[vein_spot("veta_del_loto", "Veta del Loto", vein=3),
               vein_spot("veta_quebrada", "Veta Quebrada", vein=4),
               vein_spot("veta_del_estanque", "Veta del Estanque", vein=5)],
        nodes=[("flujo_vital_01", "flujo_vital", "C"), ("hierro_abisal_01", "hierro_abisal", "C"),
               ("cristal_zerav_01", "cristal_zerav", "B")],
        varieties=[
            ("fuego_fatuo_de_bruma", "Fuego Fatuo de Bruma", [26, 30], "espiritus_menores_de_bruma", False),
            ("guardian_de_bambu", "Guardián de Bambú", [27, 33], "guardianes_del_bambu", False),
            ("zorro_de_niebla", "Zorro de Niebla", [30, 37], "bestias_de_la_niebla", False),
            ("tengu_de_la_bruma", "Tengu de la Bruma", [34, 41], "acechadores_tengu", False),
            ("coloso_de_bambu", "Coloso de Bambú", [38, 42], "guardianes_del_bambu", True),
            ("zorro_espectral", "Zorro Espectral", [39, 45], "bestias_de_la_niebla", False),
            ("anciano_de_bruma", "Anciano de Bruma", [43, 45], "espiritus_menores_de_bruma", True),
        ],
        spots=[
            ("Bambú Quebrado", [("guardian_de_bambu", 5), ("fuego_fatuo_de_bruma", 3)], ["flujo_vital_01"]),
            ("Senda de la Niebla", [("zorro_de_niebla", 6), ("guardian_de_bambu", 2)], []),
            ("Estanque de los Fatuos", [("fuego_fatuo_de_bruma", 6), ("zorro_de_niebla", 2)], ["flujo_vital_01"]),
            ("Hondonada Tengu", [("tengu_de_la_bruma", 6), ("coloso_de_bambu", 1)], ["hierro_abisal_01"]),
            ("Cañaveral del Coloso", [("zorro_espectral", 5), ("coloso_de_bambu", 2)], []),
            ("Raíz Ancestral", [("zorro_espectral", 6), ("anciano_de_bruma", 2)], ["cristal_zerav_01"]),
        ]),
    dict(
        id="valle_vetas_abisales", order=4, name_es="Valle de las Vetas Abisales",
        name_en="Abyssal Vein Valley", levels=[46, 65], zone_type="contested_zone", pvp="open",
        grades=["B", "A"], domain=1, anchor=[44, 44], map_pos=[0.72, 0.35],
        links=[("bosque_bambu_bruma", "camino"), ("ruinas_sanctum_antiguo", "camino")],
        bosses=[15], dominion=False, rooms=[], size=200, group=[6, 10], radius=12,
        respawn=(35, 100), colors=((200, 110, 255), (60, 40, 90)),
        farming=[field("foso_de_los_excavadores", "Foso de los Excavadores", [36, 30],
                       "Excavadores abisales", [46, 52], 8, "B", 12)],
        veins=[vein_spot("veta_abisal", "Veta Abisal", pos=[40, 38], resource="steel")],
        nodes=[("hierro_abisal_01", "hierro_abisal", "B"), ("cristal_zerav_01", "cristal_zerav", "A")],
        varieties=[
            ("excavador_abisal", "Excavador Abisal", [46, 52], "saqueadores_de_veta", False),
            ("golem_de_cuarzo_abisal", "Gólem de Cuarzo Abisal", [50, 57], "constructos_de_cuarzo", False),
            ("elemental_abisal", "Elemental Abisal", [54, 61], "elementales_de_cristal", False),
            ("titan_de_cuarzo", "Titán de Cuarzo", [60, 65], "constructos_de_cuarzo", True),
        ],
        spots=[
            ("Foso de los Excavadores", [("excavador_abisal", 6), ("golem_de_cuarzo_abisal", 2)], ["hierro_abisal_01"]),
            ("Grieta Violeta", [("golem_de_cuarzo_abisal", 6), ("excavador_abisal", 2)], []),
            ("Pozo del Eco", [("elemental_abisal", 6), ("golem_de_cuarzo_abisal", 2)], ["cristal_zerav_01"]),
            ("Forja Hundida", [("elemental_abisal", 6), ("titan_de_cuarzo", 1)], []),
            ("Trono de Cuarzo", [("golem_de_cuarzo_abisal", 5), ("titan_de_cuarzo", 2)], []),
        ]),
    dict(
        id="ruinas_sanctum_antiguo", order=5, name_es="Ruinas del Sanctum Antiguo",
        name_en="Ancient Sanctum Ruins", levels=[66, 85], zone_type="contested_zone", pvp="open",
        grades=["A"], domain=3, anchor=[0, 0], map_pos=[0.46, 0.24],
        links=[("valle_vetas_abisales", "camino"), ("cumbre_soberano_cristal", "camino")],
        bosses=[20], dominion=False, rooms=[], size=200, group=[6, 10], radius=12,
        respawn=(40, 110), colors=((255, 205, 90), (110, 80, 40)),
        farming=[field("atrio_profanado", "Atrio Profanado", [-20, 18], "Profanadores de ruinas",
                       [66, 72], 8, "A", 12)],
        veins=[vein_spot("veta_del_sanctum", "Veta del Sanctum", pos=[24, -20])],
        nodes=[("cristal_zerav_01", "cristal_zerav", "A"), ("flujo_vital_01", "flujo_vital", "A")],
        varieties=[
            ("profanador_de_ruinas", "Profanador de Ruinas", [66, 72], "forajidos", False),
            ("bestia_de_ceniza", "Bestia de Ceniza", [70, 77], "bestias_de_la_niebla", False),
            ("tengu_del_sanctum", "Tengu del Sanctum", [74, 81], "acechadores_tengu", False),
            ("guardian_del_sanctum", "Guardián del Sanctum", [80, 85], "constructos_de_cuarzo", True),
        ],
        spots=[
            ("Atrio Profanado", [("profanador_de_ruinas", 6), ("bestia_de_ceniza", 2)], ["flujo_vital_01"]),
            ("Galería de Ceniza", [("bestia_de_ceniza", 6), ("profanador_de_ruinas", 2)], []),
            ("Claustro Tengu", [("tengu_del_sanctum", 6), ("bestia_de_ceniza", 2)], ["cristal_zerav_01"]),
            ("Puerta Sellada", [("tengu_del_sanctum", 6), ("guardian_del_sanctum", 1)], []),
            ("Cripta del Guardián", [("bestia_de_ceniza", 5), ("guardian_del_sanctum", 2)], []),
        ]),
    dict(
        id="cumbre_soberano_cristal", order=6, name_es="Cumbre del Soberano de Cristal",
        name_en="Crystal Sovereign's Summit", levels=[86, 100], zone_type="contested_zone",
        pvp="open", grades=["A", "S"], domain=2, anchor=[0, 0], map_pos=[0.24, 0.14],
        links=[("ruinas_sanctum_antiguo", "camino")], bosses=[23], dominion=False, rooms=[],
        size=200, group=[6, 10], radius=12, respawn=(45, 120),
        colors=((235, 245, 255), (110, 130, 160)),
        farming=[field("ladera_de_ventisca", "Ladera de Ventisca", [18, -26], "Lobos de ventisca",
                       [86, 92], 8, "A", 12)],
        veins=[vein_spot("veta_helada", "Veta Helada", pos=[-26, 20])],
        nodes=[("cristal_zerav_01", "cristal_zerav", "S"), ("hierro_abisal_01", "hierro_abisal", "A")],
        varieties=[
            ("lobo_de_ventisca", "Lobo de Ventisca", [86, 92], "bestias_de_la_niebla", False),
            ("elemental_de_escarcha", "Elemental de Escarcha", [89, 96], "elementales_de_cristal", False),
            ("tengu_de_la_cumbre", "Tengu de la Cumbre", [93, 99], "acechadores_tengu", False),
            ("soberano_de_hielo", "Soberano de Hielo", [97, 100], "constructos_de_cuarzo", True),
        ],
        spots=[
            ("Ladera de Ventisca", [("lobo_de_ventisca", 6), ("elemental_de_escarcha", 2)], ["hierro_abisal_01"]),
            ("Glaciar Cantor", [("elemental_de_escarcha", 6), ("lobo_de_ventisca", 2)], []),
            ("Nido Tengu", [("tengu_de_la_cumbre", 6), ("elemental_de_escarcha", 2)], ["cristal_zerav_01"]),
            ("Corona de Hielo", [("tengu_de_la_cumbre", 6), ("soberano_de_hielo", 1)], []),
            ("Trono del Soberano", [("elemental_de_escarcha", 5), ("soberano_de_hielo", 2)], []),
        ]),
]


def spot_centres(region):
    """Design coordinates of the spots: the fixed places relative to the domain centre for built
    regions, else a ring of the design square."""
    if region["id"] in PLACES:
        cx = CENTERS[region["domain"]]
        return [[x - cx, z] for x, z in PLACES[region["id"]]]
    n = len(region["spots"])
    ring = 70.0
    return [[round(ring * math.cos(2 * math.pi * i / n - math.pi / 2), 2),
             round(ring * math.sin(2 * math.pi * i / n - math.pi / 2), 2)] for i in range(n)]


def gaps(centres):
    out = []
    for i, c in enumerate(centres):
        d = centres[(i + 1) % len(centres)]
        out.append(math.hypot(d[0] - c[0], d[1] - c[1]))
    return out


def build(region, varieties_out):
    lo, hi = region["levels"]
    known = {v[0]: v for v in region["varieties"]}
    centres = spot_centres(region)
    g = gaps(centres)
    spacing = [math.floor(min(g)), math.ceil(max(g))]
    spots = []
    active = 0
    for i, (label, parts, near) in enumerate(region["spots"]):
        total = sum(c for _, c in parts)
        lows = [known[v][2][0] for v, _ in parts]
        highs = [known[v][2][1] for v, _ in parts]
        spots.append(O([
            ("spot_id", "spot_%02d" % (i + 1)), ("label", label), ("center_coords", centres[i]),
            ("composition", [O([("variety_id", v), ("count", c), ("is_elite", known[v][4])])
                             for v, c in parts]),
            ("total", total), ("aoe_cluster_radius", region["radius"]),
            ("respawn_normal_sec", region["respawn"][0]), ("respawn_elite_sec", region["respawn"][1]),
            ("level_range", [min(lows), max(highs)]), ("recommended_pc", REC_PC[min(lows)]),
            ("nearby_nodes", [O([("node_id", n)]) for n in near]),
        ]))
        active += total
    for v in region["varieties"]:
        varieties_out[v[0]] = O([("name_es", v[1]), ("level_range", v[2]), ("type_id", v[3])])

    types = []
    for t in dict.fromkeys(v[3] for v in region["varieties"]):
        types.append(O([("type_id", t), ("name_es", TYPE_NAMES[t]),
                        ("varieties", [O([("variety_id", v[0]), ("elite", v[4]), ("name_es", v[1]),
                                          ("level_range", v[2])])
                                       for v in region["varieties"] if v[3] == t])]))
    design = O([
        ("map_size_m", region["size"]), ("spot_count", len(spots)), ("types", types),
        ("group_size", region["group"]), ("spot_radius_m", region["radius"]),
        ("respawn_s", O([("normal", region["respawn"][0]), ("elite", region["respawn"][1])])),
        ("spot_spacing_m", spacing), ("active_mobs", active), ("lineup_sheet", ""),
        ("nodes", [O([("kind", k), ("grade", gr)]) for _, k, gr in region["nodes"]]),
    ])
    pc = [REC_PC[lo], REC_PC[hi]]
    record = O([
        ("id", region["id"]), ("order", region["order"]), ("name_es", region["name_es"]),
        ("name_en", region["name_en"]), ("level_range", [lo, hi]), ("recommended_pc", pc),
        ("zone_type", region["zone_type"]), ("pvp_mode", region["pvp"]),
        ("drop_grades", region["grades"]), ("domain", region["domain"]),
        ("anchor", region["anchor"]), ("map_pos", region["map_pos"]),
        ("connected_regions", [to for to, _ in region["links"]]),
        ("paths", [O([("to", to), ("kind", kind)]) for to, kind in region["links"]]),
        ("boss_ids", region["bosses"]), ("farming_spots", region["farming"]),
        ("mining_veins", region["veins"]), ("valley_dominion", region["dominion"]),
        ("art", "assets/regions/%s.png" % region["id"]), ("design", design),
        ("access_rooms", region["rooms"]),
    ])
    zone = O([
        ("zone_id", region["id"]), ("size_m", [region["size"], region["size"]]),
        ("level_range", [lo, hi]), ("recommended_pc", pc), ("pvp_mode", region["pvp"]),
        ("showcase_image_key", region["id"]), ("active_mobs", active), ("spots", spots),
        ("nodes", [O([("node_id", n)]) for n, _, _ in region["nodes"]]),
        ("boss_points", [O([("boss_id", b)]) for b in region["bosses"]]),
    ])
    return record, zone


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    data = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def environment_picture(region):
    """A wide strip: the region's sky fading to its ground, with a ridge of hills."""
    sky, ground = region["colors"]
    w, h = 320, 120
    seed = region["order"]

    def ridge(x):
        return (0.55 + 0.12 * math.sin(x * 0.031 + seed) + 0.06 * math.sin(x * 0.087 + 2 * seed)
                + 0.03 * math.sin(x * 0.21 + 3 * seed))

    def pixel(x, y):
        t = y / (h - 1)
        if t < ridge(x):
            return tuple(int(sky[i] * (1 - 0.35 * t)) for i in range(3))
        k = (t - ridge(x)) / max(1e-6, 1 - ridge(x))
        return tuple(int(ground[i] * (0.8 + 0.2 * k)) for i in range(3))

    png("assets/regions/%s.png" % region["id"], w, h, pixel)


def main():
    regions, zones, varieties = [], [], O()
    for r in REGIONS:
        rec, zone = build(r, varieties)
        regions.append(rec)
        zones.append(zone)
        environment_picture(r)
    with open("data/open_world_1_100.json", "w", encoding="utf-8") as f:
        json.dump(O([("regions", regions)]), f, ensure_ascii=False, indent=1)
        f.write("\n")
    with open("data/world_spots_1_100.json", "w", encoding="utf-8") as f:
        json.dump(O([("zones", zones), ("varieties", varieties)]), f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

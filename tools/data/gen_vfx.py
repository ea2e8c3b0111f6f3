#!/usr/bin/env python3
"""Writes data/vfx_manifest.json and the authored effect files under data/vfx/, and the effect
files of the effect-pack scenes under data/vfx/paquetes/.

Every hero gets its own technique, whirl, bolt and ultimate, tinted by its effect colours; the
shared whirl, bolt and palm effects are in a neutral gold. Every emitter of a pack scene binds
dynamic input 0 to its amount as the share its quality level leaves out. Run from the
repository root:

    python3 tools/data/gen_vfx.py
"""
import json
import os
from collections import OrderedDict as O

# Hero effect colours: main and second colour.
HEROES = O([
    ("kaelen", ("ffcc66", "c8d4e6")), ("lyra", ("ff8fd0", "a98bff")),
    ("thorne", ("59e0a0", "cdeeff")), ("sora", ("8a5cff", "6fd6e8")),
    ("vael", ("ffe9a8", "ffffff")), ("bram", ("66b8ff", "ffe45c")),
    ("mei", ("4fe0b0", "e6fff4")), ("suyin", ("5fe0c4", "ffe39a")),
])
SHARED = ("ffd27a", "fff4c8")


def rgb(hexcode, alpha=1.0, boost=1.0):
    return [round(int(hexcode[i:i + 2], 16) / 255.0 * boost, 3) for i in (0, 2, 4)] + [alpha]


def fade(hexcode, boost=1.0):
    """A ramp that holds the colour, then fades it out."""
    c = rgb(hexcode, 1.0, boost)
    return [[0.0] + c, [0.6] + c[:3] + [0.8], [1.0] + c[:3] + [0.0]]


SHRINK = [[0.0, 1.0], [1.0, 0.0]]
SWELL = [[0.0, 0.4], [0.3, 1.0], [1.0, 0.0]]


def sparks(color, amount, speed, size=0.12, life=0.45, delay=0.0, up=False):
    return O([("name", "chispas"), ("amount", amount), ("lifetime", life),
              ("lifetime_randomness", 0.4), ("explosiveness", 1.0), ("delay", delay),
              ("shape", "sphere"), ("radius", 0.15),
              ("direction", [0, 1, 0]), ("spread", 70 if up else 180),
              ("velocity_min", speed * 0.4), ("velocity_max", speed),
              ("gravity", [0, -9, 0]), ("damping_min", 1.0), ("damping_max", 3.0),
              ("scale_min", size * 0.6), ("scale_max", size), ("scale_curve", SHRINK),
              ("color_ramp", fade(color, 1.6))])


def flash(color, size, life=0.22, delay=0.0):
    return O([("name", "destello"), ("amount", 2), ("lifetime", life), ("explosiveness", 1.0),
              ("delay", delay), ("spread", 0), ("gravity", [0, 0, 0]),
              ("scale_min", size), ("scale_max", size * 1.15), ("scale_curve", SWELL),
              ("color_ramp", fade(color, 1.3)), ("local_coords", True)])


def ring(color, radius, amount, speed, life=0.5, delay=0.0, rise=0.6):
    return O([("name", "anillo"), ("amount", amount), ("lifetime", life), ("explosiveness", 0.95),
              ("delay", delay), ("shape", "ring"), ("radius", radius),
              ("direction", [0, 1, 0]), ("spread", 25),
              ("velocity_min", speed * 0.5), ("velocity_max", speed),
              ("gravity", [0, rise, 0]), ("damping_min", 2.0), ("damping_max", 4.0),
              ("scale_min", 0.14), ("scale_max", 0.24), ("scale_curve", SHRINK),
              ("color_ramp", fade(color, 1.4))])


def column(color, height, width, life=0.35, delay=0.0):
    return O([("name", "columna"), ("kind", "ribbon"), ("lifetime", life), ("delay", delay),
              ("length", height), ("width", width), ("width_end", width * 0.25),
              ("segments", 6), ("color", rgb(color, 1.0, 1.5)),
              ("color_ramp", [[0.0, 1, 1, 1, 1], [0.5, 1, 1, 1, 0.7], [1.0, 1, 1, 1, 0.0]]),
              ("scale_curve", [[0.0, 1.0], [1.0, 0.2]])])


def embers(color, radius, amount, life=1.2, delay=0.1):
    return O([("name", "brasas"), ("amount", amount), ("lifetime", life),
              ("lifetime_randomness", 0.5), ("explosiveness", 0.3), ("delay", delay),
              ("shape", "sphere"), ("radius", radius), ("direction", [0, 1, 0]), ("spread", 20),
              ("velocity_min", 0.2), ("velocity_max", 0.9), ("gravity", [0, 0.7, 0]),
              ("scale_min", 0.06), ("scale_max", 0.11), ("color_ramp", fade(color, 1.2))])


def effect(*emitters):
    return O([("version", 1), ("emitters", list(emitters))])


def whirl(main, alt):
    return effect(ring(main, 1.6, 96, 3.5, 0.55), ring(alt, 2.4, 64, 2.5, 0.6, 0.12),
                  sparks(main, 28, 6.0, 0.1, 0.4, 0.05), flash(alt, 2.2, 0.25))


def bolt(main, alt):
    return effect(column(alt, 7.0, 0.5, 0.3), column(main, 6.0, 1.1, 0.4),
                  flash(alt, 2.6, 0.2), sparks(main, 36, 7.0, 0.12, 0.5, 0.0, True),
                  ring(main, 1.2, 48, 2.5, 0.45, 0.03))


def palm(main, alt):
    return effect(flash(alt, 1.8, 0.2), flash(main, 2.8, 0.3, 0.04),
                  sparks(main, 40, 6.5, 0.12, 0.45), ring(alt, 1.0, 40, 3.0, 0.4, 0.05))


def ultimate(main, alt):
    return effect(flash(alt, 3.5, 0.3), column(main, 9.0, 1.8, 0.6, 0.1),
                  column(alt, 9.0, 0.6, 0.45, 0.12), ring(main, 3.0, 160, 5.0, 0.7, 0.1),
                  ring(alt, 4.5, 96, 3.0, 0.8, 0.25), sparks(main, 64, 9.0, 0.14, 0.6, 0.1, True),
                  embers(alt, 2.5, 40, 1.4, 0.2))


# kind -> (prefix, builder, duration, screen cue or None, peak)
KINDS = [
    ("VFX_Tecnica_", palm, 0.8, {"shake": 0.25}, 0.05),
    ("VFX_Torbellino_", whirl, 1.0, {"shake": 0.2}, 0.05),
    ("VFX_Rayo_", bolt, 0.9, {"shake": 0.3}, 0.0),
    ("VFX_Definitiva_", ultimate, 1.8, {"shake": 0.6}, 0.3),
]


def entry(ident, path, duration, screen, peak):
    e = O([("id", ident), ("file", path), ("loop", False), ("duration", duration)])
    if screen:
        e["screen"] = screen
        e["peak"] = peak
    return e


# ---- Effect-pack scenes -------------------------------------------------------------------

QUALITY = [O([("input", 0), ("target", "amount"), ("factor", -1.0), ("offset", 1.0)])]


def pack(*emitters):
    for e in emitters:
        e["inputs"] = QUALITY
    return effect(*emitters)


def looping(e):
    e["one_shot"] = False
    e["explosiveness"] = 0.0
    return e


def vortex():
    swirl = looping(ring("b58bff", 1.1, 90, 1.4, 0.9, 0.0, 1.5))
    swirl["name"] = "remolino"
    inner = looping(ring("6fd6e8", 0.55, 50, 0.8, 0.7, 0.0, 2.0))
    core = looping(column("d6c8ff", 2.6, 1.2, 0.8))
    return pack(swirl, inner, core, flash("fff4ff", 2.4, 0.35))


def loot_orb():
    glow = looping(flash("ffd86a", 0.9, 0.6))
    glow["amount"] = 3
    motes = looping(embers("fff4c8", 0.5, 30, 1.0, 0.0))
    return pack(glow, motes, sparks("ffd86a", 30, 4.0, 0.1, 0.5))


def area_warning():
    edge = looping(ring("ff5a3c", 2.5, 120, 0.05, 0.5, 0.0, 0.4))
    edge["name"] = "borde"
    fill = looping(ring("ff8a5c", 1.3, 60, 0.3, 0.6, 0.0, 0.6))
    return pack(edge, fill)


def lightning():
    return pack(column("e6f4ff", 9.0, 0.35, 0.25), column("8ac8ff", 9.0, 0.9, 0.35),
                flash("ffffff", 3.0, 0.18), sparks("cfe8ff", 40, 7.0, 0.1, 0.4, 0.0, True),
                ring("8ac8ff", 0.8, 40, 3.0, 0.35, 0.02))


def eruption():
    rocks = sparks("8a6a4a", 26, 7.0, 0.22, 0.9, 0.0, True)
    rocks["name"] = "rocas"
    rocks["soft"] = False
    rocks["additive"] = False
    dust = ring("b09070", 0.8, 50, 2.0, 0.9, 0.05, 0.3)
    dust["additive"] = False
    return pack(rocks, dust, flash("ffb060", 2.2, 0.2), sparks("ff9040", 30, 6.0, 0.1, 0.5))


def burn():
    flames = looping(embers("ff7a2a", 0.35, 36, 0.6, 0.0))
    flames["name"] = "llamas"
    flames["velocity_max"] = 1.6
    flames["gravity"] = [0, 1.5, 0]
    flames["scale_min"], flames["scale_max"] = 0.12, 0.24
    return pack(flames, looping(embers("ffd060", 0.25, 16, 0.45, 0.0)))


def sword_slash():
    arc = ring("fff0c0", 1.4, 70, 0.6, 0.3, 0.0, 0.0)
    arc["name"] = "arco"
    arc["axis"] = [0, 1, 0]
    arc["spread"] = 5
    arc["direction"] = [0, 0, -1]
    return pack(arc, flash("ffe08a", 1.8, 0.16), sparks("ffd27a", 24, 5.0, 0.08, 0.35))


def fireball():
    ball = flash("ff8a2a", 1.0, 0.55)
    ball["name"] = "bola"
    trail = embers("ffb040", 0.2, 40, 0.35, 0.0)
    trail["name"] = "estela"
    trail["explosiveness"] = 0.0
    blast = sparks("ff7020", 50, 8.0, 0.14, 0.5)
    blast["name"] = "estallido"
    blast["trigger"] = 0
    boom = flash("ffd070", 3.0, 0.25)
    boom["trigger"] = 0
    return pack(ball, trail, blast, boom)


def hit_spark():
    return pack(sparks("ffd27a", 40, 8.5, 0.16, 0.45), flash("ffe8b0", 1.6, 0.18),
                ring("ffb060", 0.3, 36, 2.0, 0.3))


PACKS = O([("vortice", vortex), ("orbe", loot_orb), ("aviso", area_warning),
           ("relampago", lightning), ("erupcion", eruption), ("quemadura", burn),
           ("tajo", sword_slash), ("bola_fuego", fireball), ("chispa", hit_spark)])


def main():
    files = O()
    for name, build in PACKS.items():
        files["data/vfx/paquetes/" + name + ".json"] = build()
    manifest = []
    for name, build, duration in [("VFX_Torbellino_Zerav", whirl, 1.0),
                                  ("VFX_Rayo_Zerav", bolt, 0.9),
                                  ("VFX_Palma_Zerav", palm, 0.8)]:
        path = "data/vfx/" + name.lower() + ".json"
        files[path] = build(*SHARED)
        manifest.append(entry(name, path, duration, None, 0.0))
    for hero, (main_c, alt_c) in HEROES.items():
        for prefix, build, duration, screen, peak in KINDS:
            ident = prefix + hero.capitalize()
            path = "data/vfx/" + ident.lower() + ".json"
            files[path] = build(main_c, alt_c)
            manifest.append(entry(ident, path, duration, screen, peak))
    os.makedirs("data/vfx/paquetes", exist_ok=True)
    for path, body in files.items():
        with open(path, "w", encoding="utf-8") as f:
            json.dump(body, f, indent=1)
            f.write("\n")
    with open("data/vfx_manifest.json", "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(f"{len(manifest)} efectos")


if __name__ == "__main__":
    main()

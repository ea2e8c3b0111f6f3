#!/usr/bin/env python3
"""Writes data/vfx_manifest.json and the authored effect files under data/vfx/.

Every hero gets its own technique, whirl, bolt and ultimate, tinted by its effect colours; the
shared whirl, bolt and palm effects are in a neutral gold. Run from the repository root:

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


def main():
    files = O()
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
    os.makedirs("data/vfx", exist_ok=True)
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

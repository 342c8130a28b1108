#!/usr/bin/env python3
"""Difficulty of each level, measured through the automation protocol (headless, virtual clock).

passive: the fighter stands still; seconds of game time until its HP first runs out (cap 120 s).
masher:  walks at the nearest standing enemy and punches every 0.2 s for up to 60 s (or until the
         level is won or its HP runs out); HP lost to blows, "+fell" when it then walked off an edge.

    python3 bench/difficulty/difficulty.py build/release/ragbrawl [seeds...]

Every level the binary reports (`--levels`), or those listed in LEVELS (e.g. LEVELS="4 6").
"""
import json
import math
import os
import subprocess
import sys


class Game:
    def __init__(self, binary, scene, seed):
        self.p = subprocess.Popen([binary, "--headless", "--automation", "--scene", str(scene), "--seed", str(seed)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def req(self, o):
        self.p.stdin.write(json.dumps(o) + "\n")
        self.p.stdin.flush()
        while True:
            d = json.loads(self.p.stdout.readline())
            if "event" not in d:
                return d

    def get(self, obj, comp, field):
        return self.req({"cmd": "get", "object": obj, "component": comp, "field": field}).get("value")

    def close(self):
        self.req({"cmd": "quit"})
        self.p.wait()


def hp(g):
    return g.get("PlayerHit", "PlayerFall", "Hp")


def passive(binary, scene, seed, cap=120.0):
    g = Game(binary, scene, seed)
    g.req({"cmd": "step", "frames": 2})
    t = 0.0
    while t < cap and hp(g) > 0:
        g.req({"cmd": "advance", "seconds": 0.5})
        t += 0.5
    g.close()
    return t


def masher(binary, scene, seed, cap=60.0):
    g = Game(binary, scene, seed)
    g.req({"cmd": "step", "frames": 2})
    start = hp(g)
    target = g.get("Canvas", "Menu", "targetScore")
    lowest, t, fell = start, 0.0, False
    while t < cap:
        me = g.req({"cmd": "find", "name": "FixCoords"})["position"]
        goal, best = None, 1e9
        for o in g.req({"cmd": "find_all", "name": "Hips"})["objects"]:
            if o["path"].startswith("Fighter") or o["position"][1] < 0.6:
                continue  # its own body, or an enemy lying down
            d = math.dist(o["position"], me)
            if d < best:
                best, goal = d, o["position"]
        if goal:
            dx, dz = goal[0] - me[0], goal[2] - me[2]
            n = math.hypot(dx, dz) or 1
            g.req({"cmd": "steer", "x": dx / n, "y": dz / n})
        else:
            g.req({"cmd": "steer", "x": 0, "y": 0})  # nobody standing: wait, rather than walk on
        g.req({"cmd": "key", "key": "F", "action": "press"})
        g.req({"cmd": "advance", "seconds": 0.2})
        t += 0.2
        now = hp(g)
        if g.req({"cmd": "find", "name": "PlayerHit"})["position"][1] < -3:
            fell = True  # off the edge: the rest of the health goes by the fall, not by blows
            break
        lowest = min(lowest, now)
        if lowest <= 0 or g.get("Canvas", "Menu", "Score") >= target:
            break
    g.close()
    return f"{start - max(lowest, 0)}{'+fell' if fell else ''}"


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/ragbrawl"
    seeds = [int(s) for s in sys.argv[2:]] or [11, 12, 13, 14, 15]
    print("| level | passive: survives (s) | masher: HP lost |")
    print("|---:|---|---|")
    count = int(subprocess.run([binary, "--levels"], capture_output=True, text=True, check=True).stdout)
    for level in [int(x) for x in os.environ.get("LEVELS", " ".join(str(n) for n in range(1, count + 1))).split()]:
        scene = level + 1
        ps = [passive(binary, scene, s) for s in seeds]
        ms = [masher(binary, scene, s) for s in seeds]
        fmt = lambda xs: " / ".join(f"{x:g}" if isinstance(x, float) else str(x) for x in xs)
        print(f"| {level} | {fmt(ps)} (mean {sum(ps) / len(ps):.0f}) | {fmt(ms)} |", flush=True)


if __name__ == "__main__":
    main()

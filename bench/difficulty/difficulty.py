#!/usr/bin/env python3
"""Difficulty of each level, measured through the automation protocol (headless, virtual clock).

passive: the fighter stands still; seconds of game time until its HP first runs out (cap 120 s).
masher:  walks at the nearest standing enemy and punches every 0.2 s for up to 60 s (or until the
         level is won or its HP runs out); HP lost to blows, "+fell" when it then walked off an edge.

For both, every rise is timed: from the moment the fighter's hit volume is back on (it stands up)
to the next knock-down. "rises >= 1 s" is the share of rises followed by at least 1 s on its feet
(a rise whose run ended sooner is not counted either way). For the masher, also how many of its
punch presses came while it lay down and whether it lost all its HP to blows ("out"). For both, when
the first blow landed (game time from the level's start; "-" when none did).

    python3 bench/difficulty/difficulty.py build/release/ragbrawl [seeds...]

Every level the binary reports (`--levels`), or those listed in LEVELS (e.g. LEVELS="4 6"). One
line per level and seed, then one per level over all its seeds: the share of masher runs that
ended out of HP, and each fighter's earliest and latest first blow.
"""
import json
import math
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

SAMPLE = 0.05  # seconds of game time between looks
ON_FEET = 1.0  # what a rise must give


class Game:
    def __init__(self, binary, scene, seed, extra=()):
        self.p = subprocess.Popen([binary, "--headless", "--automation", "--scene", str(scene), "--seed", str(seed), *extra],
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


class Rises:
    """Watches the fighter's hit volume: off is a knock-down, back on is a rise."""

    def __init__(self, g):
        self.g, self.n, self.up, self.rose = g, 0, True, None
        self.feet = []  # seconds on its feet after each rise that ended in a knock-down
        self.hp = hp(g)
        self.firstBlow = None  # seconds into the run when the HP first went down

    @property
    def t(self):
        return round(self.n * SAMPLE, 6)  # whole samples: 20 of them are 1 s, not 0.9999

    def look(self):
        self.n += 1
        up = bool(self.g.get("PlayerHit", "CapsuleCollider", "enabled"))
        now = hp(self.g)
        if now < self.hp and self.firstBlow is None:
            self.firstBlow = self.t
        self.hp = now
        if up and not self.up:
            self.rose = self.t
        elif not up and self.up and self.rose is not None:
            self.feet.append(self.t - self.rose)
            self.rose = None
        self.up = up

    def finish(self):
        # Still standing at the end: it counts when it has stood long enough already.
        if self.rose is not None and self.up and self.t - self.rose >= ON_FEET:
            self.feet.append(self.t - self.rose)
        return self.feet


def passive(binary, scene, seed, cap=120.0):
    g = Game(binary, scene, seed)
    g.req({"cmd": "step", "frames": 2})
    r = Rises(g)
    while r.t < cap and hp(g) > 0:
        g.req({"cmd": "advance", "seconds": SAMPLE})
        r.look()
    g.close()
    return r.t, r.finish(), r.firstBlow


def masher(binary, scene, seed, cap=60.0):
    g = Game(binary, scene, seed)
    g.req({"cmd": "step", "frames": 2})
    start = hp(g)
    target = g.get("Canvas", "Menu", "targetScore")
    lowest, fell = start, False
    presses = downPresses = 0
    r = Rises(g)
    while r.t < cap:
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
        presses += 1
        downPresses += not r.up
        for _ in range(round(0.2 / SAMPLE)):
            g.req({"cmd": "advance", "seconds": SAMPLE})
            r.look()
        now = hp(g)
        if g.req({"cmd": "find", "name": "PlayerHit"})["position"][1] < -3:
            fell = True  # off the edge: the rest of the health goes by the fall, not by blows
            break
        lowest = min(lowest, now)
        if lowest <= 0 or g.get("Canvas", "Menu", "Score") >= target:
            break
    g.close()
    lost = f"{start - max(lowest, 0)}{'+fell' if fell else ''}"
    return lost, r.finish(), (downPresses, presses), lowest <= 0 and not fell, r.firstBlow


def share(feet):
    """'k/n (p %)' of rises with at least ON_FEET on its feet; '-' without rises."""
    if not feet:
        return "-"
    k = sum(1 for f in feet if f >= ON_FEET)
    return f"{k}/{len(feet)} ({100 * k / len(feet):.0f} %)"


def blow(t):
    return "-" if t is None else f"{t:.2f}"


def span(times):
    """Earliest and latest of the runs' first blows ('-' when none landed)."""
    landed = [t for t in times if t is not None]
    return f"{min(landed):.2f}–{max(landed):.2f}" if landed else "-"


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/ragbrawl"
    seeds = [int(s) for s in sys.argv[2:]] or list(range(41, 51))
    count = int(subprocess.run([binary, "--levels"], capture_output=True, text=True, check=True).stdout)
    levels = [int(x) for x in os.environ.get("LEVELS", " ".join(str(n) for n in range(1, count + 1))).split()]
    print("| level | seed | passive: survives (s) | passive: rises >= 1 s | passive: first blow (s) | masher: HP lost "
          "| masher: rises >= 1 s | masher: presses while down | masher: out of HP | masher: first blow (s) |")
    print("|---:|---:|---:|---|---|---|---|---|---|---|")
    with ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "4"))) as pool:
        for level in levels:
            scene = level + 1
            ps = list(pool.map(lambda s: passive(binary, scene, s), seeds))
            ms = list(pool.map(lambda s: masher(binary, scene, s), seeds))
            for s, (pt, pf, pb), (mh, mf, (md, mp), out, first) in zip(seeds, ps, ms):
                print(f"| {level} | {s} | {pt:g} | {share(pf)} | {blow(pb)} | {mh} | {share(mf)} | {md}/{mp} "
                      f"| {'yes' if out else 'no'} | {blow(first)} |", flush=True)
            allp = [f for _, pf, _ in ps for f in pf]
            allm = [f for _, mf, _, _, _ in ms for f in mf]
            mean = sum(t for t, _, _ in ps) / len(ps)
            down = sum(d for _, _, (d, _), _, _ in ms)
            pressed = sum(p for _, _, (_, p), _, _ in ms)
            outs = sum(1 for m in ms if m[3])
            print(f"| {level} | all | mean {mean:.0f}, max {max(t for t, _, _ in ps):g} | {share(allp)} | {span([p[2] for p in ps])} "
                  f"| | {share(allm)} | {down}/{pressed} | {outs}/{len(ms)} ({100 * outs / len(ms):.0f} %) | {span([m[4] for m in ms])} |",
                  flush=True)


if __name__ == "__main__":
    main()

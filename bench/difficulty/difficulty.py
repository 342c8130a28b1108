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

bot:     the demo's bot plays the level alone (`ragbrawl --bot --level N`, three tries at most):
         whether it won, its knock-outs and the HP it lost on the try that ended it.

    python3 bench/difficulty/difficulty.py build/release/ragbrawl [seeds...]
    python3 bench/difficulty/difficulty.py build/release/ragbrawl --compare N OLD.json NEW.json [seeds...]

--compare plays level N from two versions of its file, each in a copy of the binary's data
folder, and prints their figures side by side, per seed and over all seeds.

Every level the binary reports (`--levels`), or those listed in LEVELS (e.g. LEVELS="4 6"). One
line per level and seed, then one per level over all its seeds: the share of masher runs that
ended out of HP, and each fighter's earliest and latest first blow.
"""
import json
import math
import re
import shutil
import tempfile
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

SAMPLE = 0.05  # seconds of game time between looks
ON_FEET = 1.0  # what a rise must give


DATA = None  # a data folder for the binary (RAGBRAWL_DATA), None for its own


def env(data):
    e = dict(os.environ)
    if data:
        e["RAGBRAWL_DATA"] = str(data)
    return e


class Game:
    def __init__(self, binary, scene, seed, extra=(), data=None):
        self.p = subprocess.Popen([binary, "--headless", "--automation", "--scene", str(scene), "--seed", str(seed), *extra],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                  env=env(data))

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


def passive(binary, scene, seed, cap=120.0, data=None):
    g = Game(binary, scene, seed, data=data)
    g.req({"cmd": "step", "frames": 2})
    r = Rises(g)
    while r.t < cap and hp(g) > 0:
        g.req({"cmd": "advance", "seconds": SAMPLE})
        r.look()
    g.close()
    return r.t, r.finish(), r.firstBlow


def masher(binary, scene, seed, cap=60.0, data=None):
    g = Game(binary, scene, seed, data=data)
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


LINE = re.compile(r"^level \d+: (won|lost) in [\d.]+ s, (\d+) knock-outs, (\d+) HP lost")


def bot(binary, level, seed, data=None):
    """(won, knock-outs, HP lost) of the bot's last try at the level; None when it could not load."""
    r = subprocess.run([binary, "--bot", "--level", str(level), "--seed", str(seed)], capture_output=True, text=True, env=env(data))
    tries = [LINE.match(l) for l in r.stdout.splitlines()]
    tries = [m for m in tries if m]
    if not tries:
        return None
    last = tries[-1]
    return last.group(1) == "won", int(last.group(2)), int(last.group(3))


def botText(b):
    return ("-", "-", "-") if b is None else ("yes" if b[0] else "no", str(b[1]), str(b[2]))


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
    if len(sys.argv) > 2 and sys.argv[2] == "--compare":
        return compare(binary, int(sys.argv[3]), sys.argv[4], sys.argv[5], [int(s) for s in sys.argv[6:]] or list(range(41, 51)))
    seeds = [int(s) for s in sys.argv[2:]] or list(range(41, 51))
    count = int(subprocess.run([binary, "--levels"], capture_output=True, text=True, check=True).stdout)
    levels = [int(x) for x in os.environ.get("LEVELS", " ".join(str(n) for n in range(1, count + 1))).split()]
    print("| level | seed | passive: survives (s) | passive: rises >= 1 s | passive: first blow (s) | masher: HP lost "
          "| masher: rises >= 1 s | masher: presses while down | masher: out of HP | masher: first blow (s) "
          "| bot: won | bot: knock-outs | bot: HP lost |")
    print("|---:|---:|---:|---|---|---|---|---|---|---|---|---:|---:|")
    with ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "4"))) as pool:
        for level in levels:
            scene = level + 1
            ps = list(pool.map(lambda s: passive(binary, scene, s), seeds))
            ms = list(pool.map(lambda s: masher(binary, scene, s), seeds))
            bs = list(pool.map(lambda s: bot(binary, level, s), seeds))
            for s, (pt, pf, pb), (mh, mf, (md, mp), out, first), b in zip(seeds, ps, ms, bs):
                print(f"| {level} | {s} | {pt:g} | {share(pf)} | {blow(pb)} | {mh} | {share(mf)} | {md}/{mp} "
                      f"| {'yes' if out else 'no'} | {blow(first)} | {' | '.join(botText(b))} |", flush=True)
            allp = [f for _, pf, _ in ps for f in pf]
            allm = [f for _, mf, _, _, _ in ms for f in mf]
            mean = sum(t for t, _, _ in ps) / len(ps)
            down = sum(d for _, _, (d, _), _, _ in ms)
            pressed = sum(p for _, _, (_, p), _, _ in ms)
            outs = sum(1 for m in ms if m[3])
            played = [b for b in bs if b is not None]
            wins = sum(1 for b in played if b[0])
            print(f"| {level} | all | mean {mean:.0f}, max {max(t for t, _, _ in ps):g} | {share(allp)} | {span([p[2] for p in ps])} "
                  f"| | {share(allm)} | {down}/{pressed} | {outs}/{len(ms)} ({100 * outs / len(ms):.0f} %) | {span([m[4] for m in ms])} "
                  f"| {wins}/{len(bs)} | {sum(b[1] for b in played)} | {sum(b[2] for b in played)} |", flush=True)


def figures(binary, level, seed, data):
    """One seed's figures of a level, as compare shows them."""
    pt, _, _ = passive(binary, level + 1, seed, data=data)
    mh, _, _, out, first = masher(binary, level + 1, seed, data=data)
    b = botText(bot(binary, level, seed, data=data))
    return {"passive survives (s)": f"{pt:g}", "masher HP lost": mh, "masher out of HP": "yes" if out else "no",
            "masher first blow (s)": blow(first), "bot won": b[0], "bot knock-outs": b[1], "bot HP lost": b[2]}


def dataWith(binary, level, levelFile, into):
    """A copy of the binary's data folder with `levelFile` as level `level`."""
    here = os.environ.get("RAGBRAWL_DATA") or os.path.join(os.path.dirname(os.path.abspath(binary)), "data")
    shutil.copytree(here, into, symlinks=False)
    shutil.copyfile(levelFile, os.path.join(into, "levels", f"level{level}.json"))
    return into


def compare(binary, level, old, new, seeds):
    with tempfile.TemporaryDirectory() as tmp:
        a = dataWith(binary, level, old, os.path.join(tmp, "a"))
        b = dataWith(binary, level, new, os.path.join(tmp, "b"))
        for d, f in ((a, old), (b, new)):
            c = subprocess.run([binary, "--check"], capture_output=True, text=True, env=env(d))
            if c.returncode != 0:
                print(f"{f}: refused by the reader:\n{c.stdout}", end="", file=sys.stderr)
                return 1
        with ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "4"))) as pool:
            fa = list(pool.map(lambda s: figures(binary, level, s, a), seeds))
            fb = list(pool.map(lambda s: figures(binary, level, s, b), seeds))
    keys = list(fa[0].keys())
    print(f"level {level}: {old} | {new}")
    print("| seed | " + " | ".join(f"{k} (old) | {k} (new)" for k in keys) + " |")
    print("|---:|" + "---|---|" * len(keys))
    for s, x, y in zip(seeds, fa, fb):
        print(f"| {s} | " + " | ".join(f"{x[k]} | {y[k]}" for k in keys) + " |", flush=True)
    def total(rows, k):
        if k in ("bot won", "masher out of HP"):
            return f"{sum(1 for r in rows if r[k] == 'yes')}/{len(rows)}"
        nums = [float(r[k].split("+")[0]) for r in rows if r[k] not in ("-",)]
        return f"mean {sum(nums) / len(nums):.1f}" if nums else "-"
    print("| all | " + " | ".join(f"{total(fa, k)} | {total(fb, k)}" for k in keys) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())

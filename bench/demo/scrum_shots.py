#!/usr/bin/env python3
"""Pictures of a level 6 scrum for docs/: the bot plays level 6 on the automation clock, and the
game is photographed with the crowd round the fighter, and again the moment a blow lands (its
flash on screen). Deterministic for a seed.

    python3 bench/demo/scrum_shots.py [BINARY] [OUT_DIR] [SEED]    (build/release/ragbrawl, docs, 3)
"""
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "difficulty"))
import difficulty  # noqa: E402  (its automation client)


class Game(difficulty.Game):
    def __init__(self, binary, seed, data):
        super().__init__(binary, 7, seed, ("--data-dir", data))

    def req(self, o):
        d = super().req(o)
        if not d.get("ok", True):
            sys.exit(f"scrum_shots: {o['cmd']}: {d.get('error')}")
        return d


def crowd(g):
    """Enemies standing within 2.5 m of the fighter."""
    me = g.req({"cmd": "find", "name": "FixCoords"})["position"]
    n = 0
    for o in g.req({"cmd": "find_all", "name": "Hips"})["objects"]:
        if not o["path"].startswith("Fighter") and o["position"][1] > 0.6 and math.dist(o["position"], me) < 2.5:
            n += 1
    return n


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/ragbrawl"
    out = sys.argv[2] if len(sys.argv) > 2 else "docs"
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as data:
        g = Game(binary, seed, data)
        g.req({"cmd": "bot", "on": True})
        g.req({"cmd": "step", "frames": 30})
        # The crowd closes in; wait until four stand round the fighter.
        for _ in range(600):
            g.req({"cmd": "step", "frames": 2})
            if crowd(g) >= 4:
                break
        g.req({"cmd": "screenshot", "path": os.path.join(out, "scrum.png")})
        # Then the next blow the fighter lands, while it lands.
        for _ in range(3000):
            g.req({"cmd": "step", "frames": 1})
            if g.req({"cmd": "find", "name": "BlowFlash"})["found"] and crowd(g) >= 2:
                g.req({"cmd": "step", "frames": 2})
                break
        g.req({"cmd": "screenshot", "path": os.path.join(out, "scrum-blow.png")})
        g.req({"cmd": "quit"})
    print(f"scrum_shots: {out}/scrum.png, {out}/scrum-blow.png")


if __name__ == "__main__":
    main()

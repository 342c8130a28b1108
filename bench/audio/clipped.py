#!/usr/bin/env python3
"""Clipped samples in what the game sends to the sound card: a bot run of level 1 in the window
(under Xvfb when there is no display) through SDL's disk audio driver, which writes the mix to a
file, then a count of the samples at full scale (16-bit: 32767 or -32768).

    python3 bench/audio/clipped.py [BINARY] [SECONDS]    (build/release/ragbrawl, 40 s)

Exit status 1 when any sample clipped.
"""
import array
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/ragbrawl"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 40.0
    if not os.access(binary, os.X_OK):
        sys.exit(f"clipped: {binary} is not built (cmake --build --preset release)")
    with tempfile.TemporaryDirectory() as tmp:
        capture = os.path.join(tmp, "mix.raw")
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=capture)
        cmd = [binary, "--bot", "--scene", "2", "--frames", str(int(seconds * 60)), "--data-dir", os.path.join(tmp, "data")]
        if not os.environ.get("DISPLAY"):
            if not shutil.which("xvfb-run"):
                sys.exit("clipped: no display and no xvfb-run")
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + cmd
        run = subprocess.run(cmd, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"clipped: the game ended with status {run.returncode}: {run.stderr.strip()[-400:]}")
        if not os.path.exists(capture):
            sys.exit("clipped: no capture was written (did the disk audio driver open?)")
        pcm = array.array("h")
        with open(capture, "rb") as f:
            pcm.frombytes(f.read())
        if sys.byteorder != "little":
            pcm.byteswap()
        clipped = sum(1 for v in pcm if v >= 32767 or v <= -32768)
        peak = max((abs(v) for v in pcm), default=0)
        won = [l for l in run.stdout.splitlines() if l.startswith("level 1")]
        # The disk driver writes 44100 stereo frames a second of real time.
        print(f"capture: {len(pcm)} samples ({len(pcm) / 2 / 44100:.1f} s of stereo at 44.1 kHz), "
              f"peak {peak} of 32767, clipped samples {clipped}" + (f"; {won[0]}" if won else ""))
        sys.exit(1 if clipped else 0)


if __name__ == "__main__":
    main()

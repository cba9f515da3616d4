#!/usr/bin/env python3
"""Kills the player 0-50 ms after the trace line of an unlock and counts the
unlocks lost. By hand, not a test (its figures depend on the machine):
  tests/e2e/stress/unlock-kill.py build/app/escape KILL:200 TERM:100 INT:100
Each try plays level 1 in the terminal player (--trace, commands piped) on a
save with level 2 open; when "LEVEL 2 OLEMAS" shows (level 2 installed, the
unlock to 3 flushed), the signal follows after a random 0-50 ms. The next start
of the player must find levelsUnlocked 3."""
import os, random, shutil, signal, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))
player = sys.argv[1]
plans = [(a.split(":")[0], int(a.split(":")[1])) for a in sys.argv[2:]] or [("KILL", 200), ("TERM", 100), ("INT", 100)]
commands = [l for l in open(os.path.join(here, "..", "level01.play")).read().splitlines()
            if l.strip() and not l.startswith("#")]
rng = random.Random(21)

def one(sig):
    data = tempfile.mkdtemp(prefix="unlock-kill-")
    try:
        with open(os.path.join(data, "zozarede.json"), "w") as f:
            f.write('{"levelsUnlocked": 2}')
        p = subprocess.Popen([player, "--data-dir", data, "--trace"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        p.stdin.write(("\n".join(commands) + "\n").encode())
        p.stdin.flush()
        for line in p.stdout:
            if b"LEVEL 2 OLEMAS" in line:
                break
        else:
            p.wait()
            return "no unlock seen"
        time.sleep(rng.uniform(0, 0.050))
        p.send_signal(getattr(signal, "SIG" + sig))
        p.stdout.close()
        p.stdin.close()
        p.wait()
        check = os.path.join(data, "check.play")
        with open(check, "w") as f:
            f.write("expect store zozarede levelsUnlocked 3\n")
        r = subprocess.run([player, "--script", check, "--data-dir", data], capture_output=True)
        return None if r.returncode == 0 else "lost: " + r.stderr.decode().strip()
    finally:
        shutil.rmtree(data, ignore_errors=True)

for sig, tries in plans:
    lost, other = 0, []
    for _ in range(tries):
        why = one(sig)
        if why and why.startswith("lost"):
            lost += 1
        elif why:
            other.append(why)
    print(f"SIG{sig}: {lost} of {tries} lost the unlock" + (f"; {len(other)} tries failed: {other[:3]}" if other else ""))
    sys.stdout.flush()

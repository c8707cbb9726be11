#!/usr/bin/env python3
"""Converts a 5 MB project again and again while another process saves it, the way an editor
does: rewritten in place with one write per save, or truncated and written again. Every
convert that exits 0 must print the script of one whole version of the project, never of a
mix of two or of a file half written; one that cannot get a steady read exits 1 and says why.

Prints how many converts gave each version, how many were refused and why.

Usage: rewrite_while_convert.py KERNO_LUM MAKE_EXAMPLES WORK_DIR [CONVERTS]
"""
import collections
import os
import random
import shutil
import subprocess
import sys
import threading
import time

kerno_lum, make_examples, work = (os.path.abspath(a) for a in sys.argv[1:4])
converts = int(sys.argv[4]) if len(sys.argv) > 4 else 60

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
project = os.path.join(work, "p.lum")
subprocess.run([make_examples, "--many", "120000", project], check=True)
a = open(project, "rb").read()
# The same size, other paths: in-place saves leave size and (within a tick) time alone.
b = a.replace(b"lum-quill/data/level-pack/", b"lum-quill/data/LEVEL-PACK/")
assert len(a) == len(b) and a != b and len(a) > 5_000_000


def script_of(data):
    with open(project, "wb") as f:
        f.write(data)
    os.utime(project, (1, 1))  # quiet: read at once
    r = subprocess.run([kerno_lum, "convert", project, "--output", "-", "--program-folder", "C:\\K"],
                       capture_output=True, check=True)
    return r.stdout


scripts = {script_of(a): "a", script_of(b): "b"}
stop = threading.Event()


def saver(how):
    versions = (a, b)
    i = 0
    while not stop.is_set():
        i += 1
        data = versions[i % 2]
        if how == "in place":
            fd = os.open(project, os.O_WRONLY)
            os.pwrite(fd, data, 0)
            os.close(fd)
        else:
            with open(project, "wb") as f:
                f.write(data)
        time.sleep(random.uniform(0, 0.15))  # the next save


failures = []
for how in ("in place", "truncated"):
    with open(project, "wb") as f:
        f.write(a)
    writer = threading.Thread(target=saver, args=(how,))
    writer.start()
    seen = collections.Counter()
    try:
        for _ in range(converts):
            r = subprocess.run([kerno_lum, "convert", project, "--output", "-", "--program-folder", "C:\\K"],
                               capture_output=True)
            err = r.stderr.decode(errors="replace")
            if r.returncode == 0:
                version = scripts.get(r.stdout)
                seen[version or "MIXED"] += 1
                if not version:
                    failures.append(f"{how}: exit 0 with the script of neither version ({len(r.stdout)} bytes)")
            elif r.returncode == 1 and ("changed while being read" in err or "not a Kerno APK project" in err):
                seen["refused: " + err.split(": ", 2)[-1].strip()[:40]] += 1
            else:
                failures.append(f"{how}: exit {r.returncode}: {err.strip()}")
    finally:
        stop.set()
        writer.join()
        stop.clear()
    print(f"{how}: " + ", ".join(f"{k} {v}" for k, v in sorted(seen.items())))

for f in failures[:20]:
    print("FAILED:", f)
sys.exit(1 if failures else 0)

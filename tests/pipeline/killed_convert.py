#!/usr/bin/env python3
"""kerno-lum convert ended from outside leaves nothing behind:

- killed outright (SIGKILL, which no handler sees) at moments spread over a run that
  writes a script of tens of MB: no temporary file; the script absent or as it was before,
  or complete;
- under a file-size limit smaller than the script (ulimit -f): exit 1, the message
  "cannot write TARGET: File too large", no temporary file, the earlier script kept.

Prints what the kills met. Exits 1 when a run leaves something behind.

Usage: killed_convert.py KERNO_LUM SOURCE_DIR WORK_DIR
"""
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import time

kerno_lum, source, work = (os.path.abspath(a) for a in sys.argv[1:4])
KILLS = 30
OLD = b"old script\r\n"


def big_project(entries=60000):
    """The minimal example's settings with many long resource entries (about 8 MB): each
    entry a u16 length and its text, after the header's tag and entry count."""
    minimal = open(os.path.join(source, "examples", "minimal.lum"), "rb").read()
    assert struct.unpack("<i", minimal[4:8])[0] == 0
    texts = (f"{i % 2}lum-quill/data/level-pack/{'music-and-sound/' * 7}item-{i:07d}.ogg".encode()
             for i in range(entries))
    return minimal[:4] + struct.pack("<i", entries) + b"".join(struct.pack("<H", len(t)) + t for t in texts) + minimal[8:]


def fresh(name, project, old_script):
    """A folder holding the project (a hard link: it is only read) and, if asked, an
    earlier script."""
    d = os.path.join(work, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    os.link(project, os.path.join(d, "big.lum"))
    if old_script:
        with open(os.path.join(d, "big.xml"), "wb") as f:
            f.write(OLD)
    return d


def left_behind(d, old_script, complete):
    """What a run left that it should not have: temporary files, a script neither as it was
    nor complete."""
    problems = [f"temporary file left: {n}" for n in os.listdir(d) if n.startswith(".kerno-lum-")]
    script = os.path.join(d, "big.xml")
    now = open(script, "rb").read() if os.path.exists(script) else None
    if now not in ((OLD if old_script else None), complete):
        problems.append(f"partial script: {len(now)} bytes of {len(complete)}")
    return problems


def convert(d, **kw):
    return subprocess.Popen([kerno_lum, "convert", "big.lum", "--no-sync"], cwd=d,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def main():
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    project = os.path.join(work, "big.lum")
    with open(project, "wb") as f:
        f.write(big_project())
    # Older than any "just modified" window, so that a run's calls do not depend on timing.
    old = time.time() - 10
    os.utime(project, (old, old))

    d = fresh("clean", project, False)
    started = time.monotonic()
    p = convert(d)
    _, err = p.communicate(timeout=60)
    whole = time.monotonic() - started
    if p.returncode != 0:
        print(f"FAILED: a clean run exits {p.returncode}: {err.decode(errors='replace')}")
        return 1
    complete = open(os.path.join(d, "big.xml"), "rb").read()
    print(f"clean run: {whole * 1000:.0f} ms, a script of {len(complete) / 1e6:.1f} MB")

    failures = []
    killed = 0
    for i in range(KILLS):
        old_script = i % 2 == 0
        d = fresh(f"kill.{i}", project, old_script)
        delay = whole * i / KILLS
        p = convert(d)
        time.sleep(delay)
        p.kill()
        p.communicate(timeout=60)
        killed += p.returncode == -signal.SIGKILL
        problems = left_behind(d, old_script, complete)
        failures += [f"SIGKILL after {delay * 1000:.1f} ms: {what}" for what in problems]
        if not problems:
            shutil.rmtree(d)
    print(f"{KILLS} kills ({killed} while running): "
          f"{sum('temporary' in f for f in failures)} temporary files, "
          f"{sum('partial' in f for f in failures)} partial scripts left")

    # A quarter of the script fits under the limit: the write after it fails.
    limit = len(complete) // 4

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

    for old_script in (False, True):
        d = fresh(f"limit.{old_script}", project, old_script)
        p = convert(d, preexec_fn=limited)
        _, err = p.communicate(timeout=60)
        what = f"ulimit -f {limit // 1024} ({'replacing a script' if old_script else 'new script'})"
        if p.returncode != 1 or b"kerno-lum: cannot write big.xml: File too large\n" not in err:
            failures.append(f"{what}: exit {p.returncode}, stderr {err.decode(errors='replace')!r}")
        failures += [f"{what}: {problem}" for problem in left_behind(d, old_script, complete)]

    for f in failures:
        print("FAILED: " + f)
    print("killed convert: " + ("ok" if not failures else f"{len(failures)} failures"))
    if failures:
        return 1
    shutil.rmtree(work)  # tens of MB
    return 0


sys.exit(main())

#!/usr/bin/env python3
"""Runs the kerno-lum examples of README.md as they stand and compares what they print with
what the README shows. The examples are the fenced code blocks marked `sh`: each line that
starts with "$ " is a command, the lines after it (up to the next command) its output. They
run with bash in a copy of examples/ (so convert writes its scripts there), with
build/native/kerno-lum standing for the program under test and BUILD_NUMBER set.

What a command prints is its standard output, or, when that is empty (a refusal), its
standard error without the "Try 'kerno-lum ... --help'." line. Beside an output, standard
error may hold only the warning that names the program folder put into a script (off
Windows, without --program-folder).

usage: readme_examples.py KERNO_LUM SOURCE_DIR WORK_DIR"""
import os
import re
import shlex
import shutil
import subprocess
import sys

lum, source, work = sys.argv[1:4]
PROGRAM_FOLDER_WARNING = "kerno-lum: warning: the script takes tools\\Quill.apk from "


def examples(readme):
    """(command, expected output lines) of every `sh` block, in order."""
    found = []
    for block in re.findall(r"^```sh\n(.*?)^```$", readme, re.S | re.M):
        for line in block.splitlines():
            if line.startswith("$ "):
                found.append((line[2:], []))
            elif found:
                found[-1][1].append(line)
    return found


shutil.rmtree(work, ignore_errors=True)
shutil.copytree(os.path.join(source, "examples"), os.path.join(work, "examples"))
with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
    commands = examples(f.read())

failures = []
env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "GITHUB_STEP_SUMMARY")}
env["BUILD_NUMBER"] = "7"
for command, expected in commands:
    if not command.startswith("build/native/kerno-lum "):
        failures.append(f"not a kerno-lum command: {command}")
        continue
    run = shlex.quote(lum) + command[len("build/native/kerno-lum"):]
    r = subprocess.run(["bash", "-c", run], cwd=work, env=env, capture_output=True, text=True)
    err = [line for line in r.stderr.splitlines() if not line.startswith("Try 'kerno-lum")]
    shown = r.stdout.splitlines() if r.stdout else err
    stray = [line for line in err if not line.startswith(PROGRAM_FOLDER_WARNING)] if r.stdout else []
    if shown != expected or stray:
        failures.append(f"$ {command}\n  README shows: {expected}\n  it prints:    {shown}\n  and on standard error: {stray}")

# The README keeps its examples: a test that finds none checks nothing.
if len(commands) < 9:
    failures.append(f"only {len(commands)} examples found in README.md's sh blocks")
for failure in failures:
    print("FAILED:", failure)
print(f"{len(commands)} README examples run, {len(failures)} failure(s)")
sys.exit(1 if failures else 0)

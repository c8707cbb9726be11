#!/usr/bin/env python3
"""kerno-lum as a shell user meets it: standard input, colour on a terminal (a pseudo-terminal
here) and NO_COLOR, the man page through groff and man, and the completion scripts loaded by
bash (completing real words), zsh and fish (parsed).

usage: cli_conventions.py KERNO_LUM EXAMPLES_DIR WORK_DIR"""
import os
import pty
import shutil
import subprocess
import sys

from terminal import read_terminal

lum, examples, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def fail(what):
    failures.append(what)
    print("FAILED:", what)


def run(args, stdin=None, env=None):
    return subprocess.run([lum, *args], input=stdin, capture_output=True, env=env)


def in_terminal(args, env):
    """Runs kerno-lum with a pseudo-terminal as standard input, output and error."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(lum, [lum, *args], env)
    out = read_terminal(fd)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), out


full = os.path.join(examples, "full.lum")
minimal = os.path.join(examples, "minimal.lum")
data = open(full, "rb").read()
plain_env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}

# ---- standard input: every command reads "-" as it reads the file ----------------
for args in (["show"], ["show", "--json"], ["copy-list"], ["check", "--apk-folder", work],
             ["convert", "--output", "-", "--program-folder", "C:\\K"]):
    from_file = run([args[0], full, *args[1:]])
    from_stdin = run([args[0], "-", *args[1:]], stdin=data)
    if (from_stdin.returncode, from_stdin.stdout) != (from_file.returncode, from_file.stdout):
        fail(f"{' '.join(args)} of standard input differs from the file's")
for a, b in (("-", minimal), (minimal, "-")):
    r = run(["diff", a, b], stdin=data)
    if r.returncode != 1 or b"app_name: " not in r.stdout:
        fail(f"diff {a} {b} of standard input: {r.returncode} {r.stdout[:80]!r}")
status, out = in_terminal(["show", "-"], plain_env)
if status != 2 or b"standard input (-) is a terminal" not in out:
    fail(f"show - from a terminal: status {status}, {out!r}")
print("standard input: checked")

# ---- colour: on a terminal only, never with NO_COLOR, always with --color=always ----
broken = os.path.join(work, "broken.lum")
shutil.copy(full, broken)  # a project the check finds errors and warnings in
check = ["check", broken, "--apk-folder", work]
status, out = in_terminal(check, plain_env)
if b"\x1b[31merror\x1b[0m: " not in out or b"\x1b[33mwarning\x1b[0m: " not in out:
    fail(f"check on a terminal has no red errors and yellow warnings: {out[:120]!r}")
status, out = in_terminal(["show", os.path.join(work, "none.lum")], plain_env)
if not out.startswith(b"\x1b[1mkerno-lum:\x1b[0m "):
    fail(f"a message on a terminal does not start with a bold prefix: {out!r}")
for value in ("1", "yes"):
    status, out = in_terminal(check, {**plain_env, "NO_COLOR": value})
    if b"\x1b[" in out:
        fail(f"NO_COLOR={value}: colour on the terminal")
status, out = in_terminal(check, {**plain_env, "NO_COLOR": ""})
if b"\x1b[31m" not in out:
    fail("NO_COLOR empty: no colour (an empty value does not count)")
if b"\x1b[" in run(check, env=plain_env).stdout:
    fail("colour into a pipe")
if b"\x1b[31m" not in run([*check, "--color=always"], env={**plain_env, "NO_COLOR": "1"}).stdout:
    fail("--color=always gives no colour")
print("colour: checked")

# ---- the man page --------------------------------------------------------------------
page = os.path.join(work, "kerno-lum.1")
with open(page, "wb") as f:
    f.write(run(["--generate", "man"]).stdout)
groff = subprocess.run(["groff", "-man", "-ww", "-Tutf8", page], capture_output=True)
if groff.returncode != 0 or groff.stderr:
    fail(f"groff -man -ww warns: {groff.stderr.decode(errors='replace')}")
man = subprocess.run(["man", "-l", page], capture_output=True, env={**plain_env, "MANPAGER": "cat", "MANWIDTH": "80"})
text = man.stdout.decode(errors="replace")
if man.returncode != 0:
    fail(f"man -l: {man.stderr!r}")
for word in ("convert", "show", "copy-list", "check", "diff", "--apk-folder", "--program-folder", "--codepage",
             "--output", "--json", "--show-secrets", "--set", "--jobs", "--color", "--generate", "EXIT STATUS",
             "NO_COLOR"):
    if word not in text.replace("\u2010", "-"):
        fail(f"the man page does not name {word}")
print("man page: checked")

# ---- completions ---------------------------------------------------------------------
scripts = {}
for shell in ("bash", "zsh", "fish", "powershell"):
    scripts[shell] = os.path.join(work, "kerno-lum." + shell)
    with open(scripts[shell], "wb") as f:
        f.write(run(["--generate", "complete-" + shell]).stdout)

files = os.path.join(work, "files")
os.makedirs(os.path.join(files, "sub"))
for name in ("game.lum", "notes.txt"):
    open(os.path.join(files, name), "w").close()


def bash_complete(words):
    """The words bash offers for the command line `words` (the last one being completed)."""
    line = " ".join(words)
    script = (f"source {scripts['bash']!r}\n"
              f"COMP_LINE={line!r}; COMP_POINT=${{#COMP_LINE}}\n"
              f"COMP_WORDS=({' '.join(repr(w) for w in words)}); COMP_CWORD={len(words) - 1}\n"
              "_kerno_lum\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n")
    r = subprocess.run(["bash", "-c", script], capture_output=True, cwd=files, text=True)
    if r.stderr:
        fail(f"bash completion of {line!r} says: {r.stderr}")
    return sorted(w for w in r.stdout.split("\n") if w)


cases = [
    (["kerno-lum", "co"], ["convert", "copy-list"]),
    (["kerno-lum", "show", "--j"], ["--json"]),
    (["kerno-lum", "diff", "--s"], ["--show-secrets"]),
    (["kerno-lum", "convert", "--set", "app_"], ["app_folder=", "app_name="]),
    (["kerno-lum", "show", "--codepage", "125"], [str(cp) for cp in range(1250, 1259)]),
    (["kerno-lum", "check", "--color", "=", "a"], ["always", "auto"]),
    (["kerno-lum", "--generate", "complete-"], ["complete-bash", "complete-fish", "complete-powershell",
                                                "complete-zsh"]),
    (["kerno-lum", "show", ""], ["game.lum", "sub"]),
]
for words, expected in cases:
    got = bash_complete(words)
    if got != expected:
        fail(f"bash completes {' '.join(words)!r} to {got}, not {expected}")
if shutil.which("zsh"):
    r = subprocess.run(["zsh", "-n", scripts["zsh"]], capture_output=True)
    if r.returncode != 0:
        fail(f"zsh -n: {r.stderr!r}")
else:
    fail("zsh is not installed")
if shutil.which("fish"):
    r = subprocess.run(["fish", "--no-execute", scripts["fish"]], capture_output=True)
    if r.returncode != 0:
        fail(f"fish --no-execute: {r.stderr!r}")
    # fish loads it and completes the field names of --set.
    r = subprocess.run(["fish", "-c", f"source {scripts['fish']}; complete -C 'kerno-lum show --set=app_n'"],
                       capture_output=True, text=True, cwd=files, env={**plain_env, "HOME": work})
    if "--set=app_name=" not in r.stdout:
        fail(f"fish completes --set=app_n to {r.stdout!r}")
else:
    fail("fish is not installed")
print("completions: checked")

if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)

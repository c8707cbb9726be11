#!/usr/bin/env python3
"""The completion scripts with awkward file and folder names, in real shells.

bash (alone, and with the bash-completion package loading the script from its user folder)
and zsh (compinit, the script in fpath) run interactively on a pseudo-terminal: a command
line is typed with its TABs and Enter, and `kerno-lum` there is a shell function that saves
the arguments it receives, so what is checked is the line the completion made, as the shell
parses it. fish answers `complete -C` with its candidates.

The names: spaces, quotes, glob characters ([ab], *), a folder for a folder option (a "/"
and no space, so that a sub-folder can be reached), project files inside a folder.

usage: completion_names.py KERNO_LUM WORK_DIR"""
import fcntl
import os
import pty
import shutil
import struct
import subprocess
import sys
import termios

from terminal import read_terminal

lum, work = (os.path.abspath(a) for a in sys.argv[1:3])
shutil.rmtree(work, ignore_errors=True)
files = os.path.join(work, "files")  # the shells' working folder
os.makedirs(files)
failures = []


def fail(what):
    failures.append(what)
    print("FAILED:", what)


# Beside each name that a completion must offer, one that a wrong one would offer too: a
# name its glob characters match, a file where only folders belong, a file that is no project.
for name in ("my project.lum", "glob[ab].lum", "globa.lum", "star*.lum", "starfish.lum", "it's \"quoted\".lum",
             "apk.lum", "p.lum", "UP.Lum", "UP.txt", "subdir/game.lum", "subdir/gamma.txt", "apk dir/sub/x.lum",
             "out dir/x.xml"):
    os.makedirs(os.path.join(files, os.path.dirname(name)), exist_ok=True)
    open(os.path.join(files, name), "w").close()

scripts = {}
for shell in ("bash", "zsh", "fish"):
    r = subprocess.run([lum, "--generate", "complete-" + shell], capture_output=True, check=True)
    scripts[shell] = r.stdout

# What is typed (\t a TAB), and the arguments kerno-lum then receives.
CASES = [
    ("show my\t", ["show", "my project.lum"]),
    ("show 'my p\t", ["show", "my project.lum"]),
    ('show "my p\t', ["show", "my project.lum"]),
    ("show my\\ p\t", ["show", "my project.lum"]),
    ("show my' p\t", ["show", "my project.lum"]),
    ("show subdir/'ga\t", ["show", "subdir/game.lum"]),
    ('show "it\'s \t', ["show", "it's \"quoted\".lum"]),
    ("show glob\\[\t", ["show", "glob[ab].lum"]),
    ("show star\\*\t", ["show", "star*.lum"]),
    ("show it\t", ["show", "it's \"quoted\".lum"]),
    ("show sub\tga\t", ["show", "subdir/game.lum"]),
    ("show U\t", ["show", "UP.Lum"]),
    ("convert p.lum --apk-folder ap\tsu\t", ["convert", "p.lum", "--apk-folder", "apk dir/sub/"]),
    ("check p.lum --apk-folder=ap\tsu\t", ["check", "p.lum", "--apk-folder=apk dir/sub/"]),
    ("convert p.lum --program-folder ap\t", ["convert", "p.lum", "--program-folder", "apk dir/"]),
    ("convert p.lum --output ou\tx\t", ["convert", "p.lum", "--output", "out dir/x.xml"]),
]

ARGS = os.path.join(work, "args")  # where the kerno-lum function saves its arguments, NUL-ended
DONE = "completion-test-done"
PROMPT = "completion-test-ready> "


def typed(argv, env, keys):
    """Starts the shell on a pseudo-terminal, types keys and Enter at its prompt, and returns
    the arguments the kerno-lum function received (None when it did not run) and what the
    terminal showed."""
    if os.path.exists(ARGS):
        os.remove(ARGS)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(files)
        os.execve(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
    shown = read_terminal(fd, PROMPT.encode(), seconds=10)
    os.write(fd, keys.encode() + b"\r")
    shown += read_terminal(fd, DONE.encode(), seconds=10)
    os.kill(pid, 9)
    os.close(fd)
    os.waitpid(pid, 0)
    if not os.path.exists(ARGS):
        return None, shown
    with open(ARGS, "rb") as f:
        return f.read().decode().split("\0")[:-1], shown


def check_shell(name, argv, env, enter_drops_slash=False):
    for keys, expected in CASES:
        got, shown = typed(argv, env, "kerno-lum " + keys)
        if enter_drops_slash:  # zsh takes back the "/" it put after a folder when the line ends there
            expected = [*expected[:-1], expected[-1].rstrip("/")]
        if got != expected:
            fail(f"{name}: {keys!r} gives {got}, not {expected}; the terminal showed {shown[-300:]!r}")
    print(f"{name}: {len(CASES)} command lines completed")


home = os.path.join(work, "home")
os.makedirs(home)
base_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "TERM": "xterm", "LANG": "C.UTF-8",
            "INPUTRC": "/dev/null", "ARGS": ARGS}
record = f"kerno-lum() {{ printf '%s\\0' \"$@\" > \"$ARGS\"; echo {DONE}; }}\n"

# ---- bash, alone and with bash-completion ------------------------------------------------
bash_script = os.path.join(work, "kerno-lum.bash")
with open(bash_script, "wb") as f:
    f.write(scripts["bash"])
alone = os.path.join(work, "bashrc-alone")
with open(alone, "w") as f:
    f.write(f"PS1='{PROMPT}'\nsource '{bash_script}'\n{record}")
check_shell("bash", ["/bin/bash", "--noprofile", "--rcfile", alone, "-i"], base_env)

helpers = "/usr/share/bash-completion/bash_completion"
if os.path.exists(helpers):
    # The package's loader finds the script where the README installs it (the user's folder).
    user_dir = os.path.join(work, "bash-completion")
    os.makedirs(os.path.join(user_dir, "completions"))
    shutil.copy(bash_script, os.path.join(user_dir, "completions", "kerno-lum"))
    loaded = os.path.join(work, "bashrc-loaded")
    with open(loaded, "w") as f:
        f.write(f"PS1='{PROMPT}'\nsource {helpers}\n{record}")
    check_shell("bash with bash-completion", ["/bin/bash", "--noprofile", "--rcfile", loaded, "-i"],
                {**base_env, "BASH_COMPLETION_USER_DIR": user_dir})
else:
    fail("bash-completion is not installed")

# ---- zsh: compinit, the script as _kerno-lum in fpath ------------------------------------
if shutil.which("zsh"):
    zdot = os.path.join(work, "zdot")
    functions = os.path.join(zdot, "functions")
    os.makedirs(functions)
    with open(os.path.join(functions, "_kerno-lum"), "wb") as f:
        f.write(scripts["zsh"])
    with open(os.path.join(zdot, ".zshrc"), "w") as f:
        f.write(f"PS1='{PROMPT}'\nfpath=('{functions}' $fpath)\nautoload -Uz compinit\ncompinit -u -D\n{record}")
    check_shell("zsh", [shutil.which("zsh"), "--no-globalrcs", "-i"], {**base_env, "ZDOTDIR": zdot},
                enter_drops_slash=True)
else:
    fail("zsh is not installed")

# ---- fish: the candidates of complete -C -------------------------------------------------
# The command line, and the candidates fish offers (as they are, before fish quotes them).
FISH_CASES = [
    ("kerno-lum show my", ["my project.lum"]),
    ("kerno-lum show glob", ["glob[ab].lum", "globa.lum"]),
    ("kerno-lum show 'glob['", ["glob[ab].lum"]),
    ("kerno-lum show star", ["star*.lum", "starfish.lum"]),
    ("kerno-lum show it", ["it's \"quoted\".lum"]),
    ("kerno-lum show sub", ["subdir/"]),
    ("kerno-lum show subdir/ga", ["subdir/game.lum"]),
    ("kerno-lum show U", ["UP.Lum"]),
    ("kerno-lum convert p.lum --apk-folder ap", ["apk dir/"]),
    ("kerno-lum convert p.lum --apk-folder 'apk dir/'", ["apk dir/sub/"]),
    ("kerno-lum check p.lum --apk-folder=ap", ["--apk-folder=apk dir/"]),
    ("kerno-lum convert p.lum --output ou", ["out dir/"]),
    ("kerno-lum convert p.lum --output 'out dir/'", ["out dir/x.xml"]),
]
if shutil.which("fish"):
    fish_script = os.path.join(work, "kerno-lum.fish")
    with open(fish_script, "wb") as f:
        f.write(scripts["fish"])
    for line, expected in FISH_CASES:
        quoted = line.replace("\\", "\\\\").replace("'", "\\'")
        r = subprocess.run(["fish", "--no-config", "-c", f"source '{fish_script}'; complete -C '{quoted}'"],
                           capture_output=True, text=True, cwd=files, env=base_env)
        got = sorted(c.split("\t")[0] for c in r.stdout.splitlines())
        if got != expected or r.stderr:
            fail(f"fish completes {line!r} to {got}, not {expected} {r.stderr}")
    print(f"fish: {len(FISH_CASES)} command lines completed")
else:
    fail("fish is not installed")

if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("completion of awkward names: checked")

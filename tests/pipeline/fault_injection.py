#!/usr/bin/env python3
"""Fails one system call at a time in kerno-lum, at every call of every system call that it
makes, with each of EIO, ENOSPC, EACCES and EPERM (strace's fault injection), and checks that
every run ends soundly:

- exit 0 only with every output complete and right (content and mode), standard output
  as a clean run gives it;
- otherwise exit 1 with a message naming each script not written; every script either
  untouched (content and mode) or complete and right; nothing printed for a script that
  was not written;
- always: no temporary file left, the projects unchanged, links still links.

Prints a table (system call x errno: runs, sound). Exits 77 (skipped) where strace cannot
trace (not installed, or ptrace not permitted), 1 when a run is unsound.

The program under test should be linked statically: the calls are then the program's own
from the first, not the dynamic loader's (a loader that cannot open a library ends the
process with 127 before kerno-lum runs). Calls made before main (the C library's start-up)
are skipped for the main thread; a worker thread's calls of a kind that start-up also makes
are tried from the index past start-up's.

Usage: fault_injection.py KERNO_LUM SOURCE_DIR WORK_DIR [SCENARIO...]
"""
import collections
import concurrent.futures
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

kerno_lum, source, work = (os.path.abspath(a) for a in sys.argv[1:4])
only = set(sys.argv[4:])
ERRNOS = ("EIO", "ENOSPC", "EACCES", "EPERM")
# execve starts the program; a failed one is strace's own run, not kerno-lum's.
NOT_TRIED = {"execve"}
# Tried and counted, not judged: the C library ends the program (abort) when futex fails
# with an error other than EAGAIN, EINTR or ETIMEDOUT, which no futex call can give.
NOT_JUDGED = {"futex"}
UMASK = 0o022
LIMIT = int(os.environ.get("FAULT_REPORT_LIMIT", "40"))  # unsound runs shown in full
os.umask(UMASK)

examples = os.path.join(source, "examples")
FULL = open(os.path.join(examples, "full.lum"), "rb").read()
MINIMAL = open(os.path.join(examples, "minimal.lum"), "rb").read()


def put(folder, name, data, mode=0o644):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    # Modified well before the run: a file changed moments ago may be read twice, which
    # would make the calls of a run depend on timing.
    past = time.time() - 10
    os.utime(path, (past, past))


def unnamed_files(folder):
    """Whether files without a name (O_TMPFILE) can be made in folder: kerno-lum's temporary
    files are then named only when complete (linkat), else when they are created."""
    try:
        os.close(os.open(folder, os.O_TMPFILE | os.O_WRONLY, 0o600))
        return True
    except (AttributeError, OSError):
        return False


def link(folder, name, to):
    os.symlink(to, os.path.join(folder, name))


# Each scenario: the arguments, how its folder is laid out, the projects (never changed),
# the scripts (where each lands -> its path as given and its project), and whether a run
# without faults succeeds.
def setup_several(d):
    put(d, "a.lum", FULL)
    put(d, "b.lum", MINIMAL)
    put(d, "a.xml", b"old a\r\n", 0o640)  # an earlier private script; b.xml is new
    if os.geteuid() == 0:
        os.chown(os.path.join(d, "a.xml"), 1234, 1234)  # another user's: its owner is kept


def setup_linked(d):
    put(d, "a.lum", MINIMAL)
    put(d, "real/a.xml", b"old a\r\n", 0o664)  # wider than the umask: the mode is set
    link(d, "a.xml", "real/a.xml")


def setup_alias(d):
    put(d, "a.lum", FULL)
    link(d, "alias.xml", "a.lum")


def setup_other_project(d):
    put(d, "a.lum", MINIMAL)
    put(d, "a.xml", FULL)  # holds a project: b.lum leads to it
    link(d, "b.lum", "a.xml")


def setup_one(d):
    put(d, "a.lum", FULL)


SCENARIOS = {
    "convert": dict(args=["convert", "a.lum", "b.lum", "--jobs", "2"], setup=setup_several,
                    projects=["a.lum", "b.lum"], scripts={"a.xml": ("a.xml", "a.lum"), "b.xml": ("b.xml", "b.lum")}, ok=True),
    "convert-link": dict(args=["convert", "a.lum"], setup=setup_linked, projects=["a.lum"],
                         scripts={"real/a.xml": ("a.xml", "a.lum")}, links=["a.xml"], ok=True),
    "convert-alias": dict(args=["convert", "a.lum", "--output", "alias.xml"], setup=setup_alias,
                          projects=["a.lum"], scripts={}, links=["alias.xml"], ok=False),
    "convert-other-project": dict(args=["convert", "a.lum", "b.lum", "--jobs", "2"], setup=setup_other_project,
                                  projects=["a.lum", "a.xml"], scripts={"b.xml": ("b.xml", "b.lum")}, links=["b.lum"], ok=False),
    "show-json": dict(args=["show", "a.lum", "--json"], setup=setup_one, projects=["a.lum"], scripts={}, ok=True),
    "copy-list": dict(args=["copy-list", "a.lum"], setup=setup_one, projects=["a.lum"], scripts={}, ok=True),
}


def snapshot(d):
    """Every name below d: (kind, mode, bytes or link target[, owner, group])."""
    out = {}
    for root, dirs, files in os.walk(d):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, d)
            st = os.lstat(path)
            if os.path.islink(path):
                out[rel] = ("link", 0, os.readlink(path))
            elif os.path.isdir(path):
                out[rel] = ("dir", st.st_mode & 0o7777, b"")
            else:
                out[rel] = ("file", st.st_mode & 0o7777, open(path, "rb").read(), st.st_uid, st.st_gid)
    return out


def run(folder, args, strace=None):
    cmd = (strace or []) + [kerno_lum] + args
    r = subprocess.run(cmd, cwd=folder, capture_output=True, timeout=60)
    return r.returncode, r.stdout, r.stderr


def fresh(name, scenario):
    d = os.path.join(work, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    scenario["setup"](d)
    return d


def reference(name, scenario):
    """The clean run: its files and standard output, which every faulty run is held to."""
    d = fresh(name + ".clean", scenario)
    before = snapshot(d)
    status, out, err = run(d, scenario["args"])
    after = snapshot(d)
    return before, (status, out, err), after


def count_calls(name, scenario):
    """Calls per system call: the most made by any one thread, and how many of the main
    thread's came before main (up to the first change of the interrupt handlers)."""
    d = fresh(name + ".trace", scenario)
    prefix = os.path.join(work, name + ".calls")
    for old in glob.glob(prefix + ".*"):
        os.remove(old)
    run(d, scenario["args"], ["strace", "-ff", "-qq", "-o", prefix])
    files = sorted(glob.glob(prefix + ".*"), key=lambda p: int(p.rsplit(".", 1)[1]))
    most = collections.Counter()
    startup = collections.Counter()
    for i, path in enumerate(files):
        counts = collections.Counter()
        in_main = i != 0
        for line in open(path, errors="replace"):
            m = re.match(r"(\w+)\(", line)
            if not m:
                continue
            if not in_main and line.startswith("rt_sigaction(SIGINT"):
                in_main = True
                startup.update(counts)
            counts[m.group(1)] += 1
        for call, n in counts.items():
            most[call] = max(most[call], n)
    return most, startup


def judge(scenario, ref, status, out, err, injected, after):
    """Empty when the run was sound, else what was wrong. injected: the calls that failed
    (one per thread that reached the call index)."""
    before, (ref_status, ref_out, _), ref_after = ref
    problems = []
    # Only the failed write of a message may leave it out; only a failed report of the
    # path, or the folder's sync after the rename, may fail a script that is in place; only a
    # failed removal may leave a temporary file, and it must be named then.
    stderr_lost = any(re.match(r"write\(2\b", i) for i in injected)
    late_failure = any(re.match(r"write\(1\b|fsync\(|openat\(.*O_DIRECTORY", i) for i in injected)
    for rel in after:
        if ".kerno-lum-" in rel and not (
                any(i.startswith("unlink(") for i in injected) and (stderr_lost or rel.encode() in err)):
            problems.append("temporary file left: " + rel)
    for p in scenario["projects"]:
        if after.get(p) != before.get(p):
            problems.append("project changed: " + p)
    for l in scenario.get("links", []):
        if after.get(l) != before.get(l):
            problems.append("link changed: " + l)
    extra = set(after) - set(before) - set(ref_after) - {r for r in after if ".kerno-lum-" in r}
    if extra:
        problems.append("unexpected files: " + ", ".join(sorted(extra)))
    if status == 0:
        if ref_status != 0:
            problems.append("exit 0 where a clean run fails")
        if out != ref_out:
            problems.append("standard output differs from a clean run's")
        for rel in scenario["scripts"]:
            if after.get(rel) != ref_after.get(rel):
                problems.append("script not right: " + rel)
        return problems
    if status != 1:
        return problems + [f"exit {status}"]
    if not err.startswith(b"kerno-lum: ") and not stderr_lost:
        problems.append("exit 1 without a message")
    printed = set(out.decode("utf-8", "replace").splitlines())
    scripts = scenario["scripts"]
    written = [rel for rel in scripts if after.get(rel) == ref_after.get(rel)]
    if ref_status == 0 and scripts and len(written) == len(scripts) and not late_failure:
        problems.append("exit 1 with every script written")
    for rel, (given, project) in scripts.items():
        now = after.get(rel)
        if rel in written:
            continue
        if now != before.get(rel):
            problems.append(f"script {rel} neither kept nor right")
        # A failure of the whole call (no script written) may name no project.
        if written and not stderr_lost and given.encode() not in err and project.encode() not in err:
            problems.append(f"script {rel} not written and not reported")
        if given in printed:
            problems.append(f"printed {rel} but did not write it")
    return problems


def tracee_of(strace_pid):
    """The program that strace runs: its child running kerno-lum (strace may start others
    for a moment)."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            ppid = int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[1])
            if ppid == strace_pid and os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(kerno_lum):
                return int(pid)
        except (OSError, IndexError, ValueError):
            pass
    return None


def wait_for_temp(d, process, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        if any(".kerno-lum-" in rel for rel in snapshot(d)):
            return True
        time.sleep(0.002)
    return False


def check_after_interrupt(what, scenario, d, ref):
    """No temporary file; every script old or complete and right; the projects kept."""
    before, _, ref_after = ref
    after = snapshot(d)
    problems = [f"temporary file left: {rel}" for rel in after if ".kerno-lum-" in rel]
    problems += [f"project changed: {p}" for p in scenario["projects"] if after.get(p) != before.get(p)]
    problems += [f"script {rel} neither kept nor right" for rel in scenario["scripts"]
                 if after.get(rel) not in (before.get(rel), ref_after.get(rel))]
    return [f"{what}: {p}" for p in problems]


def other_faults(refs):
    """The cases one failed call at a time does not reach: signals while temporary files are
    being made, no worker able to start, a temporary file that cannot be removed. Returns
    what went wrong."""
    failures = []
    scenario = SCENARIOS["convert"]
    ref = refs.get("convert") or reference("convert", scenario)

    # A signal while each worker's temporary file has just been given its name (strace holds
    # the call that named it for a while), to a program that handles it on another thread.
    # Per thread: a file without a name gets it at the first linkat; a named temporary file
    # is the second file opened (the first is the project).
    naming = "linkat:delay_exit=400000:when=1" if unnamed_files(work) else "openat:delay_exit=400000:when=2"
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        d = fresh(f"signal.{sig.name}", scenario)
        p = subprocess.Popen(["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=" + naming.split(":")[0],
                              "-e", "inject=" + naming, kerno_lum] + scenario["args"],
                             cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tracee = tracee_of(p.pid) if wait_for_temp(d, p) else None
        if tracee is None:
            failures.append(f"{sig.name} while a temporary file is made: no temporary file seen")
        else:
            os.kill(tracee, sig)
        p.wait(timeout=60)
        failures += check_after_interrupt(f"{sig.name} while a temporary file is made", scenario, d, ref)

    # Signals at moments spread over whole runs of many projects on several workers.
    many = dict(scenario, args=["convert"] + [f"p{i}.lum" for i in range(60)] + ["--jobs", "8"],
                projects=[f"p{i}.lum" for i in range(60)], scripts={})

    def setup_many(d):
        for i in range(60):
            put(d, f"p{i}.lum", FULL if i % 2 else MINIMAL)
    many["setup"] = setup_many
    d = fresh("signal.clean", many)
    started = time.monotonic()
    run(d, many["args"])
    whole = time.monotonic() - started
    for i in range(30):
        sig = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)[i % 3]
        d = fresh(f"signal.{i}", many)
        p = subprocess.Popen([kerno_lum] + many["args"], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(whole * i / 30)
        p.send_signal(sig)
        p.wait(timeout=60)
        left = [rel for rel in snapshot(d) if ".kerno-lum-" in rel]
        if left:
            failures.append(f"{sig.name} after {whole * i / 30:.3f} s: temporary file left: {left[0]}")

    # Each script's bytes reach the disk before it takes the target's name (in the thread that
    # writes it), and the folder's new entries after all the scripts are in place, once per
    # folder; --no-sync waits for neither. A script is put in place by a rename over the old
    # one, or, for a new one, by the link that names the file without a name (a link to a
    # temporary name only prepares a rename).
    for no_sync in (False, True):
        d = fresh(f"sync.{no_sync}", scenario)
        log = d + ".strace"
        status, _, err = run(d, scenario["args"] + (["--no-sync"] if no_sync else []),
                             ["strace", "-f", "-qq", "-o", log, "-e", "trace=fdatasync,fsync,rename,linkat"])
        calls = []  # (thread, call) in the order the calls began; "place" puts a script in place
        for line in open(log):
            m = re.match(r"(\d+) +(\w+)\(", line)
            if m and not (m.group(2) == "linkat" and ".kerno-lum-" in line):
                calls.append((m.group(1), "place" if m.group(2) in ("rename", "linkat") else m.group(2)))
        os.remove(log)
        per_thread = {}
        for thread, call in calls:
            if call != "fsync":
                per_thread.setdefault(thread, []).append(call)
        each = ["place"] if no_sync else ["fdatasync", "place"]  # per script, in order
        scripts = sum(len(c) // len(each) for c in per_thread.values())
        in_order = all(c == each * (len(c) // len(each)) for c in per_thread.values())
        syncs = [i for i, (_, call) in enumerate(calls) if call == "fsync"]
        last_place = max((i for i, (_, call) in enumerate(calls) if call == "place"), default=-1)
        folder_synced = not syncs if no_sync else len(syncs) == 1 and syncs[0] > last_place
        if status != 0 or scripts != 2 or not in_order or not folder_synced:
            failures.append(f"{'--no-sync' if no_sync else 'synced'} convert: exit {status}, calls {calls}, "
                            f"stderr {err!r}")

    # A folder that cannot be synced fails the call after the scripts are in place, naming it.
    d = fresh("folder-sync-fails", scenario)
    status, out, err = run(d, scenario["args"], ["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=fsync",
                                                 "-e", "inject=fsync:error=EIO"])
    after = snapshot(d)
    expected = b"kerno-lum: .: the scripts are in place, but the folder could not be synced: Input/output error\n"
    if status != 1 or expected not in err or out != ref[1][1] or any(after.get(r) != ref[2].get(r) for r in scenario["scripts"]):
        failures.append(f"folder sync fails: exit {status}, stdout {out!r}, stderr {err!r}")

    # No worker can start: reported, every project not done, nothing written, exit 1.
    d = fresh("no-worker", scenario)
    before = snapshot(d)
    status, out, err = run(d, scenario["args"], ["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=clone3",
                                                 "-e", "inject=clone3:error=EAGAIN:when=1+"])
    expected = (b"kerno-lum: cannot start a worker: Resource temporarily unavailable\n"
                b"kerno-lum: a.lum: not done\nkerno-lum: b.lum: not done\n")
    # Off Windows, convert first names the program folder it guessed.
    err = b"".join(line for line in err.splitlines(keepends=True)
                   if not line.startswith(b"kerno-lum: warning: the script takes tools"))
    if status != 1 or err != expected or out or snapshot(d) != before:
        failures.append(f"no worker can start: exit {status}, stderr {err!r}")

    # The rename fails (the temporary file has its name then, however it was made) and so
    # does the removal of the temporary file: named in a warning.
    d = fresh("stray", SCENARIOS["convert-link"])
    status, out, err = run(d, ["convert", "a.lum"], ["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=rename,unlink",
                                                      "-e", "inject=rename:error=EIO:when=1",
                                                      "-e", "inject=unlink:error=EACCES"])
    left = [rel for rel in snapshot(d) if ".kerno-lum-" in rel]
    if status != 1 or len(left) != 1 or not re.search(
            rb"kerno-lum: warning: temporary file left behind: real/" + re.escape(left[0].split("/")[-1].encode())
            + rb": Permission denied\n", err):
        failures.append(f"temporary file not removed: exit {status}, left {left}, stderr {err!r}")
    return failures


def main():
    probe = subprocess.run(["strace", "-f", "-qq", "-o", os.devnull, "true"], capture_output=True) \
        if shutil.which("strace") else None
    if probe is None or probe.returncode != 0:
        why = "strace is not installed" if probe is None else probe.stderr.decode(errors="replace").strip()
        print(f"SKIPPED: the fault-injection test needs strace able to trace: {why}")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    jobs = []
    refs = {}
    failures = []
    for name, scenario in SCENARIOS.items():
        if only and name not in only:
            continue
        refs[name] = ref = reference(name, scenario)
        ref_status = ref[1][0]
        if ref_status != (0 if scenario["ok"] else 1):
            failures.append(f"{name}: a clean run exits {ref_status}: {ref[1][2].decode(errors='replace')}")
        most, startup = count_calls(name, scenario)
        for call, n in sorted(most.items()):
            if call in NOT_TRIED:
                continue
            for k in range(startup[call] + 1, n + 1):
                for e in ERRNOS:
                    jobs.append((name, call, k, e))

    def attempt(job):
        name, call, k, e = job
        scenario = SCENARIOS[name]
        d = fresh(f"{name}.{call}.{k}.{e}", scenario)
        logs = d + ".strace"
        status, out, err = run(d, scenario["args"],
                               ["strace", "-ff", "-qq", "-o", logs, "-e", "trace=" + call,
                                "-e", f"inject={call}:error={e}:when={k}"])
        injected = []
        for log in glob.glob(logs + ".*"):
            injected += [l for l in open(log, errors="replace") if "(INJECTED)" in l]
            os.remove(log)
        problems = judge(scenario, refs[name], status, out, err, injected, snapshot(d))
        if not problems:
            shutil.rmtree(d)
        return job, bool(injected), problems, status, err, injected

    table = collections.defaultdict(lambda: [0, 0])  # (call, errno) -> [runs, sound]
    unsound = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for (name, call, k, e), hit, problems, status, err, injected in pool.map(attempt, jobs):
            if not hit:
                continue  # this call index was not reached in this run (threads vary)
            cell = table[(call, e)]
            cell[0] += 1
            if not problems:
                cell[1] += 1
            elif call not in NOT_JUDGED:
                unsound.append((name, call, k, e, status, problems, err, injected))

    calls = sorted({c for c, _ in table})
    print(f"{len(jobs)} runs tried, {sum(v[0] for v in table.values())} with the fault injected")
    print("| system call | " + " | ".join(ERRNOS) + " |")
    print("|---|" + "---|" * len(ERRNOS))
    for c in calls:
        cells = []
        for e in ERRNOS:
            runs, sound = table.get((c, e), (0, 0))
            cells.append(f"{runs}, {sound}" if runs else "-")
        print(f"| {c}{' (not judged)' if c in NOT_JUDGED else ''} | " + " | ".join(cells) + " |")
    for name, call, k, e, status, problems, err, injected in unsound[:LIMIT]:
        print(f"UNSOUND: {name}: {call}:error={e}:when={k} (exit {status}): {'; '.join(problems)}")
        for line in injected:
            print(f"    injected: {line.strip()[:160]}")
        if err:
            print(f"    stderr: {err.decode(errors='replace').strip()[:300]}")
    if len(unsound) > LIMIT:
        print(f"... and {len(unsound) - LIMIT} more unsound runs")
    if not only:
        failures += other_faults(refs)
    for f in failures:
        print("FAILED: " + f)
    print("fault injection: " + ("ok" if not unsound and not failures else
                                 f"{len(unsound)} unsound runs, {len(failures)} other failures"))
    return 1 if unsound or failures else 0


sys.exit(main())

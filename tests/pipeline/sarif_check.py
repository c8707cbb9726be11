#!/usr/bin/env python3
"""Validates kerno-lum check --format sarif with the SARIF Multitool, with the rules of SARIF
itself, of GitHub and of Azure DevOps (no error, no warning but those listed in WAIVED), for
the example projects, projects at the edges of the format (broken in many ways), refused and
missing ones, a name full of characters that URIs escape and a project from standard input;
checks that the results are the findings of --json, and that each region holds the bytes of
what its finding names.

Usage: sarif_check.py KERNO_LUM MAKE_EXAMPLES SOURCE_DIR WORK_DIR MULTITOOL
Exits 77 (skipped) when the Multitool is not installed, unless CI is set: then 1.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import urllib.parse

kerno_lum, make_examples, source, work, multitool = sys.argv[1:6]
if not (os.path.isfile(multitool) and os.access(multitool, os.X_OK)):
    print(f"SARIF Multitool not installed ({multitool}): npm install --prefix build/npm @microsoft/sarif-multitool")
    sys.exit(1 if os.environ.get("CI") else 77)

failures = []


def fail(what):
    failures.append(what)
    print("FAILED:", what)


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
subprocess.run([make_examples, "--generated", work], check=True)
with open(os.path.join(work, "short.lum"), "wb") as f:
    f.write(b"12345")
odd = os.path.join(work, "a,b:c 100% \u00e9t\u00e9.lum")
shutil.copy(os.path.join(work, "edge.lum"), odd)
apk = os.path.join(work, "apk")
os.makedirs(apk)

# Relative paths from the source folder (the examples), absolute ones (the rest).
examples = sorted(os.path.relpath(p, source) for p in glob.glob(os.path.join(source, "examples", "*.lum")))
generated = sorted(glob.glob(os.path.join(work, "*.lum")))
runs = [[p] for p in examples + generated] + [
    examples + generated + [os.path.join(work, "missing.lum")],
    ["-"], [examples[0], "-"],  # standard input: examples/full.lum
]
STDIN_FILE = os.path.join(source, "examples", "full.lum")

logs = []
for i, projects in enumerate(runs):
    stdin = open(STDIN_FILE, "rb").read() if "-" in projects else None
    r = subprocess.run([kerno_lum, "check", *projects, "--apk-folder", apk, "--format", "sarif"], capture_output=True,
                       cwd=source, input=stdin)
    j = subprocess.run([kerno_lum, "check", *projects, "--apk-folder", apk, "--json"], capture_output=True, cwd=source,
                       input=stdin)
    what = " ".join(projects) if len(projects) == 1 else f"{len(projects)} projects"
    if r.returncode != j.returncode or r.returncode not in (0, 1) or r.stderr:
        fail(f"{what}: exit {r.returncode} (json {j.returncode}): {r.stderr.decode(errors='replace')}")
        continue
    path = os.path.join(work, f"check{i}.sarif")
    with open(path, "wb") as f:
        f.write(r.stdout)
    logs.append((what, path, projects, json.loads(r.stdout), json.loads(j.stdout)))

# What the rules of GitHub and Azure DevOps ask for that these logs do not give, and why:
# Azure DevOps' pipeline identity (an id under "azuredevops/pipeline/build/" and the build's
# names and ids in automationDetails) exists only inside an Azure pipeline run, and the run's
# category is a stable "kerno-lum/check/"; standard input has no URI, so its results point
# to their artifact by index, where GitHub wants a URI.
WAIVED = {"GHAzDO1019": None, "GHAzDO1020": None, "GH1017": "standard input"}

# The Multitool, once for all logs (each start takes seconds).
report = os.path.join(work, "validation.sarif")
env = dict(os.environ, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1", DOTNET_CLI_TELEMETRY_OPTOUT="1")
v = subprocess.run([multitool, "validate", *[p for _, p, *_ in logs], "--rule-kind", "Sarif;Gh;Ado", "--output", report],
                   capture_output=True, env=env)
stdin_logs = {os.path.basename(p) for _, p, projects, *_ in logs if "-" in projects}
waived = 0
if v.returncode != 0 or not os.path.exists(report):
    fail(f"Multitool exit {v.returncode}: {v.stdout.decode(errors='replace')}{v.stderr.decode(errors='replace')}")
else:
    with open(report, encoding="utf-8-sig") as f:
        validation = json.load(f)
    for run in validation["runs"]:
        rules = run["tool"]["driver"].get("rules", [])
        for result in run.get("results", []):
            level = result.get("level")
            if level is None and "ruleIndex" in result:
                level = rules[result["ruleIndex"]].get("defaultConfiguration", {}).get("level")
            if (level or "warning") in ("error", "warning"):
                where = result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]
                rule = result["ruleId"]
                if rule in WAIVED and (WAIVED[rule] is None or os.path.basename(where) in stdin_logs):
                    waived += 1
                    continue
                fail(f"Multitool {level or 'warning'} {rule} in {where}: {json.dumps(result['message'])}")


def artifact_path(location, run):
    if "uri" not in location:  # standard input: the run's artifact says so
        if run["artifacts"][location["index"]] != {"description": {"text": "standard input"}}:
            fail(f"artifact {location['index']}: {run['artifacts'][location['index']]}")
        return os.fsencode(STDIN_FILE)
    uri = location["uri"]
    if uri.startswith("file://"):
        return urllib.parse.unquote_to_bytes(urllib.parse.urlsplit(uri).path)
    return os.path.join(os.fsencode(source), urllib.parse.unquote_to_bytes(uri))


def cp1252(data):
    # As the program converts: the five bytes code page 1252 leaves undefined are C1 controls.
    return "".join(chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252") for b in data)


shown = {}


def show(project):
    if project not in shown:
        r = subprocess.run([kerno_lum, "show", project, "--json", "--show-secrets"], capture_output=True, cwd=source)
        shown[project] = json.loads(r.stdout) if r.returncode == 0 else None
    return shown[project]


regions = 0
for what, path, projects, log, findings in logs:
    if len(log["runs"]) != 1:
        fail(f"{what}: {len(log['runs'])} runs")
        continue
    run = log["runs"][0]
    driver = run["tool"]["driver"]
    if run.get("automationDetails") != {"id": "kerno-lum/check/"} or driver.get("fullName") != f"kerno-lum {driver['version']}":
        fail(f"{what}: automationDetails {run.get('automationDetails')}, fullName {driver.get('fullName')}")
    if ("artifacts" in run) != ("-" in projects):
        fail(f"{what}: artifacts {run.get('artifacts')}")
    rules = driver["rules"]
    results = run["results"]
    if len(results) != len(findings):
        fail(f"{what}: {len(results)} results, {len(findings)} findings in --json")
        continue
    for result, finding in zip(results, findings):
        if (rules[result["ruleIndex"]]["id"], result["level"]) != (finding["rule"], finding["level"]) or \
                result["ruleId"] != finding["rule"] or \
                result["message"]["text"] != f"{finding['field']}: {finding['message']}":
            fail(f"{what}: result {json.dumps(result)} for finding {json.dumps(finding)}")
            continue
        location = result["locations"][0]["physicalLocation"]
        region = location["region"]
        file = artifact_path(location["artifactLocation"], run)
        data = open(file, "rb").read() if os.path.exists(file) else b""
        part = data[region["byteOffset"]:region["byteOffset"] + region["byteLength"]]
        whole = region["byteOffset"] == 0 and region["byteLength"] == len(data)
        field = finding["field"]
        project = os.fsdecode(file) if os.path.isabs(file) else os.path.relpath(os.fsdecode(file), source)
        values = show(project) if data else None
        regions += 1
        if finding["rule"] == "truncated-project":
            # The part the cut file ends in: up to its last byte.
            ok = region["byteOffset"] + region["byteLength"] == len(data) and data != b""
        elif field == "file" or values is None:
            ok = whole and field == "file"
        elif field == "revision":
            ok = part == bytes([values["revision"]])
        elif field.startswith("resources["):
            entry = values["resources"][int(field[10:-1]) - 1]
            header = 6 if part[:2] == b"\xff\xff" else 2
            ok = len(part) >= header and cp1252(part[header + 1:]) == entry["path"]
        elif values["revision"] not in (1, 2, 3) or (field, values["revision"]) in (
                ("splash_time_ms", 1), ("splash_time_ms", 2), ("encrypt_program", 1)):
            ok = whole  # the file does not hold the field
        elif isinstance(values[field], str):
            ok = cp1252(part.split(b"\0")[0]) == values[field]
        elif isinstance(values[field], list):  # the permission flags, 32 bits each
            ok = [int.from_bytes(part[i:i + 4], "little", signed=True) for i in range(0, len(part), 4)] == values[field]
        else:
            ok = int.from_bytes(part, "little", signed=True) == values[field]
        # What a cut file does not hold has the whole file as its region.
        cut = any(f["rule"] == "truncated-project" and f.get("project") == finding.get("project") for f in findings)
        if not ok and not (cut and whole):
            fail(f"{what}: {field} at {region} of {os.fsdecode(file)} holds {part[:40]!r}")

print(f"{len(logs)} SARIF logs validated ({waived} waived Multitool results), {regions} regions checked")
if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("every SARIF log is valid and every region holds what its finding names")

#!/usr/bin/env python3
"""Validates kerno-lum check --format sarif with the SARIF Multitool (no error, no warning), for
the example projects, projects at the edges of the format (broken in many ways), refused and
missing ones, a name full of characters that URIs escape and a project from standard input:
each log made outside Azure Pipelines with the rules of SARIF itself and of GitHub, and made
again in a simulated Azure Pipelines build also with those of Azure DevOps (which ask for the
build's identity). Checks that the two logs differ only in the run's category, that the
results are the findings of --json, and that each region holds the bytes of what its finding
names.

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

# An Azure Pipelines build as its agent describes it, and what names it in the log.
AZURE = {
    "TF_BUILD": "True", "SYSTEM_COLLECTIONURI": "https://dev.azure.com/kerno-org/",
    "SYSTEM_TEAMPROJECTID": "5b0c4f0e-2d1a-4c57-9a3e-7f6b8e2d9c10", "SYSTEM_TEAMPROJECT": "Games",
    "SYSTEM_DEFINITIONID": "17", "BUILD_DEFINITIONID": "17", "BUILD_DEFINITIONNAME": "APK \"main\" build",
    "SYSTEM_PHASEID": "8e4d2a61-3f0b-5c9e-a7d2-1b6c0e9f4a23", "SYSTEM_PHASENAME": "Check",
    "SYSTEM_JOBID": "c2f1e0d9-8b7a-5c6d-9e0f-1a2b3c4d5e6f", "SYSTEM_JOBNAME": "Check job",
    "BUILD_SOURCEBRANCH": "refs/heads/main", "BUILD_BUILDID": "2048",
}
AZURE_DETAILS = {
    "id": "azuredevops/pipeline/build/kerno-org/5b0c4f0e-2d1a-4c57-9a3e-7f6b8e2d9c10/17/"
          "8e4d2a61-3f0b-5c9e-a7d2-1b6c0e9f4a23/refs/heads/main/2048",
    "properties": {
        "azuredevops/pipeline/build/buildDefinitionId": "17",
        "azuredevops/pipeline/build/buildDefinitionName": "APK \"main\" build",
        "azuredevops/pipeline/build/phaseId": "8e4d2a61-3f0b-5c9e-a7d2-1b6c0e9f4a23",
        "azuredevops/pipeline/build/phaseName": "Check",
    },
}
ADO_NAMES = set(AZURE) | {"SYSTEM_TEAMFOUNDATIONCOLLECTIONURI"}
outside = {k: v for k, v in os.environ.items() if k not in ADO_NAMES}  # even when the test runs in a build
inside = dict(outside, **AZURE)
PLAIN_CATEGORY = b'"automationDetails": {"id": "kerno-lum/check/"}'

logs, azure_logs = [], []
for i, projects in enumerate(runs):
    stdin = open(STDIN_FILE, "rb").read() if "-" in projects else None
    command = [kerno_lum, "check", *projects, "--apk-folder", apk]
    r = subprocess.run([*command, "--format", "sarif"], capture_output=True, cwd=source, input=stdin, env=outside)
    a = subprocess.run([*command, "--format", "sarif"], capture_output=True, cwd=source, input=stdin, env=inside)
    j = subprocess.run([*command, "--json"], capture_output=True, cwd=source, input=stdin, env=outside)
    what = " ".join(projects) if len(projects) == 1 else f"{len(projects)} projects"
    if not (r.returncode == a.returncode == j.returncode) or r.returncode not in (0, 1) or r.stderr or a.stderr:
        fail(f"{what}: exit {r.returncode} (azure {a.returncode}, json {j.returncode}): "
             f"{(r.stderr + a.stderr).decode(errors='replace')}")
        continue
    # In the build only the category differs, byte for byte.
    azure_category = b'"automationDetails": ' + json.dumps(AZURE_DETAILS).encode()
    if r.stdout.count(PLAIN_CATEGORY) != 1 or a.stdout != r.stdout.replace(PLAIN_CATEGORY, azure_category):
        fail(f"{what}: the log in the Azure build is not the log with its category:\n{a.stdout[:400]!r}")
    path = os.path.join(work, f"check{i}.sarif")
    with open(path, "wb") as f:
        f.write(r.stdout)
    with open(os.path.join(work, f"azure{i}.sarif"), "wb") as f:
        f.write(a.stdout)
    azure_logs.append(os.path.join(work, f"azure{i}.sarif"))
    logs.append((what, path, projects, json.loads(r.stdout), json.loads(j.stdout)))
    if json.loads(a.stdout)["runs"][0].get("automationDetails") != AZURE_DETAILS:
        fail(f"{what}: automationDetails in the Azure build {json.loads(a.stdout)['runs'][0].get('automationDetails')}")


def validate(paths, rule_kinds, name):
    """The Multitool, once for all the logs given (each start takes seconds); every error and
    warning it reports fails the test. The number of logs it checked."""
    report = os.path.join(work, f"validation-{name}.sarif")
    env = dict(os.environ, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1", DOTNET_CLI_TELEMETRY_OPTOUT="1")
    v = subprocess.run([multitool, "validate", *paths, "--rule-kind", rule_kinds, "--output", report],
                       capture_output=True, env=env)
    if v.returncode != 0 or not os.path.exists(report):
        fail(f"Multitool exit {v.returncode}: {v.stdout.decode(errors='replace')}{v.stderr.decode(errors='replace')}")
        return 0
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
                fail(f"Multitool ({rule_kinds}) {level or 'warning'} {result['ruleId']} in {where}: "
                     f"{json.dumps(result['message'])}")
    return len(paths)


# Azure DevOps' rules ask for what only a build can give (its identity): they judge the logs
# made in the build; the others are judged by SARIF's and GitHub's.
validated = validate([p for _, p, *_ in logs], "Sarif;Gh", "outside") + validate(azure_logs, "Sarif;Gh;Ado", "azure")


def artifact_path(location):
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


regions = stdin_results = 0
for what, path, projects, log, findings in logs:
    if len(log["runs"]) != 1:
        fail(f"{what}: {len(log['runs'])} runs")
        continue
    run = log["runs"][0]
    driver = run["tool"]["driver"]
    if run.get("automationDetails") != {"id": "kerno-lum/check/"} or driver.get("fullName") != f"kerno-lum {driver['version']}":
        fail(f"{what}: automationDetails {run.get('automationDetails')}, fullName {driver.get('fullName')}")
    if run.get("artifacts", []) != ([{"description": {"text": "standard input"}}] if "-" in projects else []):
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
        if finding.get("project", projects[0]) == "-":
            # Standard input has no URI: a logical location names it, with no region.
            if result["locations"] != [{"logicalLocations": [{"name": "standard input", "kind": "module"}]}]:
                fail(f"{what}: standard input's result at {json.dumps(result['locations'])}")
            stdin_results += 1
            continue
        location = result["locations"][0]["physicalLocation"]
        region = location["region"]
        file = artifact_path(location["artifactLocation"])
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

print(f"{validated} SARIF logs validated ({len(azure_logs)} made in an Azure build), {regions} regions checked, "
      f"{stdin_results} results on standard input")
if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("every SARIF log is valid and every region holds what its finding names")

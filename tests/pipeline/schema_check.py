#!/usr/bin/env python3
"""Validates the JSON of kerno-lum show, check and diff against docs/schema/, for the example
projects and for projects at the edges of the format, and shows that each schema refuses a
document with a wrong type.

Usage: schema_check.py KERNO_LUM MAKE_EXAMPLES SOURCE_DIR WORK_DIR
"""
import copy
import glob
import json
import os
import shutil
import subprocess
import sys

from jsonschema import Draft202012Validator

kerno_lum, make_examples, source, work = sys.argv[1:5]
failures = []


def fail(what):
    failures.append(what)
    print("FAILED:", what)


def load_schema(name):
    with open(os.path.join(source, "docs", "schema", name + ".schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    return Draft202012Validator(schema)


def run(args, statuses):
    r = subprocess.run([kerno_lum] + args, capture_output=True)
    if r.returncode not in statuses:
        fail(f"{' '.join(map(str, args))}: exit {r.returncode}: {r.stderr.decode(errors='replace')}")
        return None
    return json.loads(r.stdout.decode("utf-8"))


def validate(validator, document, what):
    errors = list(validator.iter_errors(document))
    if errors:
        fail(f"{what}: {errors[0].message} at {list(errors[0].absolute_path)}")


schemas = {name: load_schema(name) for name in ("show", "check", "diff")}

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
subprocess.run([make_examples, "--generated", work], check=True)
projects = sorted(glob.glob(os.path.join(source, "examples", "*.lum"))) + sorted(glob.glob(os.path.join(work, "*.lum")))
apk = os.path.join(work, "apk")
os.makedirs(apk)

documents = {"show": [], "check": [], "diff": []}
for project in projects:
    for codepage in ("1252", "65001", "1251"):
        for secrets in ([], ["--show-secrets"]):
            shown = run(["show", project, "--json", "--codepage", codepage, *secrets], {0})
            if shown is not None:
                documents["show"].append((f"show {project} {codepage} {secrets}", shown))
    found = run(["check", project, "--json", "--apk-folder", apk], {0, 1})
    if found is not None:
        documents["check"].append((f"check {project}", found))
# A refused project, and one that is not there, are findings of their own.
with open(os.path.join(work, "short.lum"), "wb") as f:
    f.write(b"12345")
for name in ("short.lum", "missing.lum"):
    found = run(["check", os.path.join(work, name), "--json"], {1})
    if found is not None:
        if [f["rule"] for f in found] != ["unreadable-project"]:
            fail(f"check {name}: {found}")
        documents["check"].append((f"check {name}", found))
# A project path that is not UTF-8 (possible on POSIX) still gives JSON.
odd = os.path.join(os.fsencode(work), b"odd \xff name.lum")
shutil.copy(os.path.join(work, "edge.lum"), odd)
found = run(["check", *projects, odd, "--json", "--apk-folder", apk], {1})
if found is not None:
    if not found or any("project" not in f for f in found):
        fail("check of several projects: every finding names its project")
    documents["check"].append(("check of every project", found))
for a, b in zip(projects, projects[1:] + projects[:1]):
    for secrets in ([], ["--show-secrets"]):
        changes = run(["diff", a, b, "--json", *secrets], {0, 1})
        if changes is not None:
            documents["diff"].append((f"diff {a} {b} {secrets}", changes))

for name, docs in documents.items():
    for what, document in docs:
        validate(schemas[name], document, what)
    print(f"{name}: {len(docs)} documents checked")


# The edge project fills every text slot: each text's limit in the schema is its slot.
edge = run(["show", os.path.join(work, "edge.lum"), "--json", "--codepage", "1252", "--show-secrets"], {0})
for field, spec in schemas["show"].schema["properties"].items():
    if spec.get("type") == "string" and len(edge[field]) != spec["maxLength"]:
        fail(f"show.schema.json: {field} holds {len(edge[field])} characters, maxLength {spec['maxLength']}")


# Each schema refuses documents that are wrong in type, range or shape.
def changed(document, change):
    document = copy.deepcopy(document)
    change(document)
    return document


show_doc = documents["show"][0][1]
check_doc = next(d for _, d in documents["check"] if d)
diff_doc = next(d for _, d in documents["diff"] if d)
wrong = [
    ("show", "a text as a number", changed(show_doc, lambda d: d.update(app_name=5))),
    ("show", "a number as a text", changed(show_doc, lambda d: d.update(splash_time_ms="1500"))),
    ("show", "a number out of range", changed(show_doc, lambda d: d.update(advanced=2**31))),
    ("show", "a text longer than its slot", changed(show_doc, lambda d: d.update(version_name="x" * 12))),
    ("show", "20 permissions", changed(show_doc, lambda d: d["permissions"].pop())),
    ("show", "an unknown field", changed(show_doc, lambda d: d.update(app_colour="red"))),
    ("show", "a missing field", changed(show_doc, lambda d: d.pop("lined_console"))),
    ("show", "a resource flag as a number", changed(show_doc, lambda d: d.update(resources=[{"sd": 1, "path": "p", "folder": False}]))),
    ("check", "a level as a number", changed(check_doc, lambda d: d[0].update(level=1))),
    ("check", "an unknown level", changed(check_doc, lambda d: d[0].update(level="note"))),
    ("check", "an unknown field", changed(check_doc, lambda d: d[0].update(field="resources[0]"))),
    ("check", "an unknown rule", changed(check_doc, lambda d: d[0].update(rule="missing-file"))),
    ("check", "a finding without its rule", changed(check_doc, lambda d: d[0].pop("rule"))),
    ("check", "an extra member", changed(check_doc, lambda d: d[0].update(line=3))),
    ("diff", "an old value as a number", changed(diff_doc, lambda d: d[0].update(old=3))),
    ("diff", "a missing new value", changed(diff_doc, lambda d: d[0].pop("new"))),
    ("diff", "an object for a list", {"field": "app_name", "old": "a", "new": "b"}),
]
for name, what, document in wrong:
    if schemas[name].is_valid(document):
        fail(f"{name}.schema.json accepts {what}")
print(f"wrong documents: {len(wrong)} tried")

if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("all JSON matches its schema")

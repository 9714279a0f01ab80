#!/usr/bin/env python3
"""Fails on any #include under src/ that the layer table of HACKING.md does not allow:
an edge between the system's folders that the table forbids, platform/ including one of
them, or the system's code (outside src/main/ and src/platform/) including an operating-
system header instead of a C++ standard one."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
src = root / "src"
table = (root / "HACKING.md").read_text()
rows = table.split("<!-- layers")[1].split("<!-- end of layers -->")[0]

allowed = {}
for line in rows.splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) != 3 or not cells[0].startswith("`"):
        continue
    allowed[cells[0].strip("`")] = set(re.findall(r"`([a-z_]+)`", cells[2]))
if not allowed:
    sys.exit("no layer rows found in HACKING.md")

quoted = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
angled = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
failures = []

for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    relative = path.relative_to(src)
    folder = relative.parts[0] if len(relative.parts) > 1 else ""
    text = path.read_text(errors="replace")
    if folder == "platform":
        for header in quoted.findall(text):
            if not header.startswith("platform/"):
                failures.append(f"{relative}: platform/ includes the system's \"{header}\"")
        continue
    if folder not in allowed:
        failures.append(f"{relative}: folder {folder or '(top)'} has no row in the layer table")
        continue
    for header in quoted.findall(text):
        target = header.split("/")[0]
        if target in (folder, "platform"):
            continue
        if target not in allowed[folder]:
            failures.append(f"{relative}: {folder} may not include \"{header}\"")
    if folder != "main":
        for header in angled.findall(text):
            # The C++ standard headers have no extension and no directory.
            if "." in header or "/" in header:
                failures.append(f"{relative}: operating-system header <{header}> outside src/main/")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)

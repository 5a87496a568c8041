#!/usr/bin/env python3
"""The README's table of folders against the tree: every folder with a CMakeLists.txt has a
row, every row's folder exists, and every name a row gives in backticks is a file of that
folder (by its name without the extension), a folder in it, or a class declared in one of its
headers. A renamed or removed unit fails here until the table says so.
   readme_layout.py SOURCE_FOLDER"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
readme = (root / "README.md").read_text(encoding="utf-8")
section = readme.split("## How the code is laid out", 1)[1].split("\n## ", 1)[0]
rows = re.findall(r"^\| `([^`]+/)` \| (.*) \|$", section, re.M)
wrong = []
if not rows:
    wrong.append("no table of folders under 'How the code is laid out'")

listed = {folder.rstrip("/") for folder, _ in rows}
for cmake in root.rglob("CMakeLists.txt"):
    folder = cmake.parent.relative_to(root).as_posix()
    if folder == "." or folder.startswith("build") or "/corpus" in folder:
        continue
    if folder not in listed:
        wrong.append(f"{folder}/ has a CMakeLists.txt but no row")

for folder, text in rows:
    path = root / folder
    if not path.is_dir():
        wrong.append(f"row {folder}: no such folder")
        continue
    stems = {p.name.split(".")[0] for p in path.iterdir()}
    declared = set()
    for header in path.glob("*.h"):
        declared |= set(re.findall(r"^(?:class|struct)\s+(\w+)", header.read_text(encoding="utf-8"), re.M))
    for name in re.findall(r"`([^`]+)`", text):
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
            continue  # a command, a path or a value, not a unit
        if name not in stems and name not in declared:
            wrong.append(f"row {folder}: `{name}` is no file, folder or class there")

for line in wrong:
    print(line)
print(f"{len(rows)} rows checked" if not wrong else f"{len(wrong)} mismatches")
sys.exit(1 if wrong else 0)

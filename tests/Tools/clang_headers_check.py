#!/usr/bin/env python3
"""Every header of src/ compiles with clang as it does with the project's compiler.

The project builds with GCC; clang refuses some code GCC takes (a default argument that needs a nested class's
member initializers before the enclosing class is complete, for one), and the fuzz targets build with clang.
Parsing each header in every translation unit would take minutes, so the headers of one deliverable are
included together into one unit and checked with `clang++ -fsyntax-only`, with the include paths and
definitions the build uses for that deliverable (read from compile_commands.json).

Usage: clang_headers_check.py SOURCE_DIR BUILD_DIR
"""
import json
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

source_dir = Path(sys.argv[1]).resolve()
build_dir = Path(sys.argv[2]).resolve()
src = source_dir / "src"

clang = shutil.which("clang++")
if not clang:
    print("FAIL: clang++ is missing (run scripts/bootstrap)")
    sys.exit(1)

commands = json.loads((build_dir / "compile_commands.json").read_text())


def flags_of(source: Path) -> list[str]:
    """The preprocessor and language flags the build compiles `source` with."""
    for entry in commands:
        if Path(entry["file"]).resolve() == source:
            args = shlex.split(entry["command"])[1:]
            kept, skip = [], False
            for arg in args:
                if skip:
                    skip = False
                elif arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
                    skip = True
                elif arg != str(source) and not arg.endswith(str(source.relative_to(source_dir))):
                    kept.append(arg)
            return kept
    print(f"FAIL: {source} is not in compile_commands.json")
    sys.exit(1)


plugin = src / "VarnikWidget" / "Plugin"
headers = sorted(src.rglob("*.h"))
# The widget plug-in is its own deliverable, with classes named as the application's.
groups = {
    "the application's headers": ([h for h in headers if plugin not in h.parents], src / "App" / "MainWindow.cpp"),
    "the widget plug-in's headers": ([h for h in headers if plugin in h.parents],
                                     plugin / "VarnikWidgetPlugin.cpp"),
}

failed = False
with tempfile.TemporaryDirectory() as scratch:
    for description, (members, reference) in groups.items():
        unit = Path(scratch) / "headers.cpp"
        unit.write_text("".join(f'#include "{h.relative_to(src)}"\n' for h in members))
        run = subprocess.run([clang, "-fsyntax-only", "-Wno-unknown-warning-option", *flags_of(reference), str(unit)],
                             capture_output=True, text=True)
        errors = [line for line in run.stderr.splitlines() if "error:" in line]
        if run.returncode != 0:
            failed = True
            print(f"FAIL: clang refuses {description}:")
            print("\n".join(errors or run.stderr.splitlines()[:40]))
        else:
            print(f"ok: clang compiles {description} ({len(members)} headers)")
sys.exit(1 if failed else 0)

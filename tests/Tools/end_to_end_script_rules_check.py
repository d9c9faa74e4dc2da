#!/usr/bin/env python3
"""Checks end_to_end_script_rules.py on small scripts, one case a row: each line it must refuse, and the
forms it must let through. A row's script goes into a folder of its own beside a copy of the helpers.

    end_to_end_script_rules_check.py TESTS_DIR
"""
import contextlib
import io
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import end_to_end_script_rules  # noqa: E402

HEADER = 'set -euo pipefail\nsource "$(dirname "$0")/../Support/window_search.sh"\n'

# (case, script lines, what the refusal says, or None when the script is let through)
CASES = [
    ("a bare window search", 'xdotool search --name "^Settings$"', "use search_windows"),
    ("a bare screen dump", 'xwd -root -silent >"$home/shot.xwd"', "use dump_window"),
    ("a root window property read bare", "xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //'",
     "use window_property"),
    ("a window's property read bare in a condition", 'if xprop -id "$id" WM_STATE | grep -q Iconic; then :; fi',
     "use window_property"),
    ("a property read bare in a check's own shell", 'bash -c "xprop -id $id _NET_WM_STATE | grep -q ABOVE"',
     "use window_property"),
    ("a pid kept by hand", "pids+=($!)", "use track"),
    ("a wait on an answer found before it", 'wait_until "two windows" 10 -- [ "$(count)" = 2 ]',
     "a $(...) in a wait_until command"),
    ("a property read through the helper", "window_property stacking root _NET_CLIENT_LIST_STACKING", None),
    ("a property whose absence is the answer", 'window_property_once transient "$id" WM_TRANSIENT_FOR', None),
    ("xprop named in a comment", "# the stacking order, as xprop prints it", None),
    ("a window search through the helper", 'search_windows --onlyvisible --name "^Settings$"', None),
]


def refusals(root, script):
    (root / "App").mkdir()
    (root / "App" / "case_end_to_end.sh").write_text(HEADER + script + "\n")
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = end_to_end_script_rules.main(["rules", str(root)])
    return status, [line for line in out.getvalue().splitlines() if "case_end_to_end.sh" in line]


def main(argv):
    tests = pathlib.Path(argv[1])
    failures = 0
    for case, script, refusal in CASES:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder) / "tests"
            shutil.copytree(tests / "Support", root / "Support", ignore=shutil.ignore_patterns("*.cpp", "*.h"))
            status, found = refusals(root, script)
        if refusal is None:
            good = status == 0 and not found
        else:
            good = status == 1 and any(refusal in line for line in found)
        if not good:
            failures += 1
            wanted = f"refused, saying '{refusal}'" if refusal else "let through"
            print(f"FAIL: {case}: should be {wanted}; the rules said: {found or 'nothing'} (status {status})")
        else:
            print(f"ok: {case}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

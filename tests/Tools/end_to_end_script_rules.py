#!/usr/bin/env python3
"""Checks the end-to-end shell scripts under a folder, and scripts/screenshots beside it, for three ways a run
ends or goes wrong without saying why.

A function that can fail the run (it calls `fail`, `exit` or another such function) prints its "FAIL: ..."
into the variable when it runs inside `$(...)`, and the script then ends without saying why. Such a function
is called on its own line and hands back what it found in a variable.

A bare `xdotool search` dies of an X error, with the status of "nothing found", when a window it listed is
destroyed before it reads it: a dialog that just closed makes a shown window look missing, or ends a `set -e`
script silently. Windows are searched through `search_windows` (Support/window_search.sh), which repeats such
a search. A bare `xwd` dies the same way, since it reads every window on the screen: screens are dumped
through `dump_window`, beside it. A bare `xprop` reads a property the window manager or the application
sets as if it were there: when it is not yet (or no longer), xprop prints "NAME:  not found." and succeeds,
and the script parses those words as the value. Properties are read through `window_property`, beside them,
which waits for one and says which property of which window was missing.

A `wait_until` repeats its command until it holds, but a `$(...)` in that command is expanded once, when the
call is made: the wait then tests the same answer over and over, and fails on a machine slow enough that the
first answer was not the last. The command is a function or an `sh -c` whose substitutions are escaped.

A process a session started is stopped at its end only while its pid still names that process: once it has
ended, its pid may go to any process on the machine, such as another session's X server. Sessions of
Support/desktop_session.sh record their processes with `track`, never by adding to `pids` themselves.

    end_to_end_script_rules.py TESTS_DIR
"""
import pathlib
import re
import sys

DEFINITION = re.compile(r"^\s*([A-Za-z_][A-Za-z0-9_]*)\(\)\s*\{")
HEREDOC = re.compile(r"<<-?\s*['\"]?([A-Za-z_]+)['\"]?")
SUBSTITUTION = re.compile(r"\$\(\s*([A-Za-z_][A-Za-z0-9_]*)")
ENDS_RUN = re.compile(r"(^|[\s;&|{(])(exit|fail)\b")
BARE_SEARCH = re.compile(r"\bxdotool\s+search\b")
BARE_DUMP = re.compile(r"(^|[\s;&|{(!])xwd\s+-")
BARE_PROPERTY_READ = re.compile(r"(^|[\s;&|{(!\"])xprop\b")
# The helpers themselves, and their check, which shows a bare search and a bare dump failing.
SEARCH_HELPERS = {"window_search.sh", "window_search_check.sh"}
BARE_PID = re.compile(r"\bpids\+=")
# The session and the helper that keep the pids, the helper's check, which records a pid given to another
# process, and the search check, whose two processes run until its end.
PID_KEEPERS = {"desktop_session.sh", "tracked_processes.sh", "tracked_processes_check.sh", "window_search_check.sh"}
# A command substitution, not escaped for an `sh -c`, and not arithmetic.
EAGER_SUBSTITUTION = re.compile(r"(?<!\\)\$\((?!\()")
CALL = re.compile(r"(^|[\s;&|{(!])([A-Za-z_][A-Za-z0-9_]*)\b")


def without_heredocs(text):
    """The script's lines with here-documents (embedded Python, SQL) blanked, keeping line numbers."""
    lines, out, end = text.split("\n"), [], None
    for line in lines:
        if end is not None:
            out.append("")
            if line.strip() == end:
                end = None
            continue
        out.append(line)
        found = HEREDOC.search(line)
        if found:
            end = found.group(1)
    return out


def functions(lines):
    """Each function defined in the lines: name -> body text."""
    found, index = {}, 0
    while index < len(lines):
        match = DEFINITION.match(lines[index])
        if not match:
            index += 1
            continue
        depth, body = 0, []
        while index < len(lines):
            line = lines[index]
            body.append(line)
            depth += line.count("{") - line.count("}")
            index += 1
            if depth <= 0:
                break
        found[match.group(1)] = "\n".join(body)
    return found


def ending_runs(defined):
    """The names of the functions that can end the run: directly or through another such function."""
    ends = {name for name, body in defined.items() if ENDS_RUN.search(body.split("{", 1)[1])}
    changed = True
    while changed:
        changed = False
        for name, body in defined.items():
            if name in ends:
                continue
            called = {m.group(2) for m in CALL.finditer(body.split("{", 1)[1])}
            if called & ends:
                ends.add(name)
                changed = True
    return ends


def main(argv):
    root = pathlib.Path(argv[1])
    scripts = sorted(root.rglob("*.sh"))
    screenshots = root.parent / "scripts" / "screenshots"
    support = {}
    for path in scripts:
        if path.parent.name == "Support":
            support.update(functions(without_heredocs(path.read_text())))
    problems = []
    for path in scripts:
        lines = without_heredocs(path.read_text())
        defined = dict(support)
        defined.update(functions(lines))
        ends = ending_runs(defined)
        for number, line in enumerate(lines, 1):
            if line.lstrip().startswith("#"):
                continue
            for match in SUBSTITUTION.finditer(line):
                if match.group(1) in ends:
                    problems.append(f"{path.relative_to(root)}:{number}: $({match.group(1)} ...) can fail the run "
                                    f"inside a command substitution")
    for path in scripts:
        if path.parent.name == "Support":
            continue
        lines = without_heredocs(path.read_text())
        for number, line in enumerate(lines, 1):
            if line.lstrip().startswith("#") or not re.search(r"(^|[\s;&|{(!])wait_until\s", line):
                continue
            # The call with its continuation lines.
            call, index = line, number
            while call.rstrip().endswith("\\") and index < len(lines):
                call = call.rstrip()[:-1] + " " + lines[index]
                index += 1
            command = call.split(" -- ", 1)[1] if " -- " in call else ""
            if EAGER_SUBSTITUTION.search(command):
                problems.append(f"{path.relative_to(root)}:{number}: a $(...) in a wait_until command is expanded "
                                f"once, before the wait; test it in a function the wait calls")
    # Lines no script may hold, outside the helpers that stand behind them.
    line_rules = [
        (BARE_SEARCH, SEARCH_HELPERS, "a bare 'xdotool search' fails when a window closes during it; use search_windows"),
        (BARE_DUMP, SEARCH_HELPERS, "a bare 'xwd' fails when a window closes during it; use dump_window"),
        (BARE_PROPERTY_READ, SEARCH_HELPERS,
         "a bare 'xprop' reads a property that is not set yet as its value; use window_property"),
        (BARE_PID, PID_KEEPERS, "a pid added to 'pids' is stopped at the end even once another process has it; use track"),
    ]
    for path in scripts + ([screenshots] if screenshots.exists() else []):
        lines = without_heredocs(path.read_text())
        for pattern, exempt, message in line_rules:
            if path.name in exempt:
                continue
            for number, line in enumerate(lines, 1):
                if not line.lstrip().startswith("#") and pattern.search(line):
                    problems.append(f"{path.relative_to(root.parent)}:{number}: {message}")
    for problem in problems:
        print("FAIL: " + problem)
    if problems:
        return 1
    print(f"ok: {len(scripts)} scripts run no check inside a command substitution, wait on no answer found "
          f"before the wait, search windows through search_windows, dump screens through dump_window, read window "
          f"properties through window_property, and record their processes with track")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

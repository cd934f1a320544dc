#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""Quillet's settings under a real front end: Debian's xboard sets two of Quillet's options
with -firstOptions, and its debug log shows that they took effect.

xboard runs one game of Quillet against Quillet. The first engine gets "Hash=8" and the
directory of a bitbase library (without its trailing separator); the test waits until the
log shows xboard sending both options, the first engine's notes on what they did (a
transposition table of 8 Mb, the separator added, the library loaded from that directory),
the option features announced before "feature done=1", and a move of the first engine after
all that. The second engine, set up by quillet.ini alone, keeps its 16 Mb. Then xboard is
stopped.

Exit status 0 passed, 1 failed, 77 skipped (xboard, Xvfb or xauth not installed).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))

import match  # noqa: E402  (tools/match.py)

SKIPPED = 77
TIMEOUT_SECONDS = 90


def wait_for(path, patterns, process, deadline):
    """Waits until the file holds a match of every pattern; returns the text and what is missing."""
    text = ""
    while True:
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                text = f.read()
        missing = [p for p in patterns if not re.search(p, text, re.M)]
        if not missing or time.monotonic() > deadline or process.poll() is not None:
            return text, missing
        time.sleep(0.2)


def stop(process):
    if process.poll() is not None:
        return
    os.killpg(process.pid, 15)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)
        process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True, help="the built quillet")
    parser.add_argument("--bitbase-dir", required=True, help="a directory holding egbbdll.dll")
    parser.add_argument("--out", help="directory for xboard's files (default: a new one)")
    args = parser.parse_args()

    lacking = match.missing_tools()
    if lacking:
        print("SKIPPED: not installed: %s" % ", ".join(lacking))
        return SKIPPED
    match.run_under_xvfb()

    out = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="quillet-options-")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with open(os.path.join(out, "quillet.ini"), "w") as f:
        f.write("hash 16\n")
    engine = os.path.abspath(args.engine)
    bitbases = os.path.abspath(args.bitbase_dir).rstrip("/")
    debug = os.path.join(out, "xboard.debug")
    env = dict(os.environ)
    env["HOME"] = out
    env["PATH"] = env.get("PATH", "") + os.pathsep + os.pathsep.join(match.GAMES_DIR_PATHS)
    command = [match.find_program("xboard"), "-noGUI", "-matchGames", "1",
               "-fcp", engine, "-fd", out, "-scp", engine, "-sd", out,
               "-firstOptions", "Hash=8,Bitbase directory=" + bitbases,
               "-st", "0:01", "-debugMode", "true", "-nameOfDebugFile", debug,
               "-popupExitMessage", "false", "-popupMoveErrors", "false",
               "-saveSettingsOnExit", "false", "-soundProgram", "true"]
    with open(os.path.join(out, "xboard.log"), "w") as log:
        process = subprocess.Popen(command, cwd=out, env=env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    first = r"^\d+ <first : "
    sent = r"^\d+ >first : "
    expected = [
        first + re.escape('feature option="Hash -spin 16 1 4095"') + "$",
        first + re.escape('feature option="Bitbase directory -path "') + "$",
        first + re.escape('feature option="Reload bitbases -button"') + "$",
        sent + re.escape("option Hash=8") + "$",
        sent + re.escape("option Bitbase directory=" + bitbases) + "$",
        first + re.escape("# Table hash size 8 Mb.") + "$",
        first + re.escape('# option Bitbase directory: path "%s" has no trailing separator; '
                          'using "%s/"' % (bitbases, bitbases)) + "$",
        first + re.escape("# Bitbases: 1 table loaded from %s/" % bitbases) + "$",
        first + r"move [a-h][1-8][a-h][1-8]",
    ]
    try:
        text, missing = wait_for(debug, expected, process,
                                 time.monotonic() + TIMEOUT_SECONDS)
    finally:
        stop(process)
    failures = ["not in xboard's log: " + p for p in missing]
    # The options come between the feature line and "feature done=1".
    lines = [line for line in text.splitlines() if re.match(first, line)]
    done = [i for i, line in enumerate(lines) if line.endswith("feature done=1")]
    options = [i for i, line in enumerate(lines) if "feature option=" in line]
    if not done or not options or max(options) > done[0]:
        failures.append("the option features do not all come before feature done=1")
    if re.search(r"^\d+ <second: # Table hash size 8 Mb\.", text, re.M):
        failures.append("the second engine got the first engine's option")
    if re.search(r"^\d+ <first : (Error|Illegal)", text, re.M):
        failures.append("the first engine refused something")
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        print("xboard's files are in %s" % out)
        return 1
    print("passed: xboard set Hash and Bitbase directory, and Quillet applied both")
    if not args.out:
        shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

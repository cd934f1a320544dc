#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""The engine behind a pipe made by this (host) program, as a front end drives it.

  1. "sd 5" then "go": the search must reach depth 5 and then move. Nothing is sent meanwhile,
     so a search that stops earlier has taken "no answer" from its input check for waiting
     input (wine's PeekNamedPipe cannot query a pipe of the host system).
  2. "st 120" then "go", and "?" after two seconds: the search must still run then, and the
     move must come long before the two minutes, so the check still sees input that arrives.

Usage: piped_session.py COMMAND... (the engine's command line, e.g. "wine quillet.exe").
Exit status 0 passed, 1 failed.
"""

import subprocess
import sys
import threading
import time


def main():
    command = sys.argv[1:]
    if not command:
        print(__doc__)
        return 1
    engine = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              bufsize=0)
    lines = []
    changed = threading.Condition()

    def read_output():
        for raw in engine.stdout:
            with changed:
                lines.append(raw.decode(errors="replace").rstrip("\r\n"))
                changed.notify_all()
        with changed:
            lines.append(None)
            changed.notify_all()

    reader = threading.Thread(target=read_output, daemon=True)
    reader.start()

    def send(text):
        engine.stdin.write((text + "\n").encode())
        engine.stdin.flush()

    def wait_for(test, seconds):
        deadline = time.monotonic() + seconds
        with changed:
            while True:
                found = [line for line in lines if line is not None and test(line)]
                if found or None in lines:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    return found
                changed.wait(left)

    def moves():
        return [line for line in lines if line is not None and line.startswith("move ")]

    def depths():
        return [int(line.split()[0]) for line in lines
                if line is not None and line[:1].isdigit() and len(line.split()) > 4]

    failures = []
    send("xboard")
    send("protover 2")
    send("new")
    send("post")
    send("sd 5")
    send("go")
    if not wait_for(lambda line: line.startswith("move "), 60):
        failures.append("no move after sd 5")
    elif max(depths(), default=0) != 5:
        failures.append("sd 5 searched to depth %d, not 5" % max(depths(), default=0))
    print("sd 5: deepest iteration %d, %s" % (max(depths(), default=0), moves()))

    send("new")
    send("sd 64")
    send("st 120")
    send("go")
    thinking_before = len(depths())
    wait_for(lambda line: False, 2)  # let the search run
    asked = time.monotonic()
    with changed:
        moved_early = len(moves()) >= 2
    send("?")
    if moved_early:
        failures.append("a search of 120 s moved within 2 s, before \"?\"")
    elif not wait_for(lambda line: line.startswith("move ") and len(moves()) >= 2, 30):
        failures.append("\"?\" did not stop a search of 120 s within 30 s")
    else:
        print("\"?\" after %d thinking lines: move %.2f s later"
              % (len(depths()) - thinking_before, time.monotonic() - asked))

    send("quit")
    engine.stdin.close()
    try:
        status = engine.wait(30)
    except subprocess.TimeoutExpired:
        engine.kill()
        status = engine.wait()
    reader.join(5)
    if status != 0:
        failures.append("exit status %d after quit" % status)
    for failure in failures:
        print("FAILED: " + failure)
    if failures:
        print("\n".join(line for line in lines if line is not None))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

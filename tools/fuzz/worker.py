"""Fuzz worker: runs calls on decks, one JSON request per line on stdin.

Request: {"call": "tessaly.extract.extract_text", "deck": PATH, "password": PW|null, "scratch": DIR}
Answer:  {"outcome": "result", "detail": "list[3]"} or {"outcome": "exception", "detail": "ValueError"}

The harness (run.py) starts a few of these and reuses each for many decks; a
crash or hang ends only the worker, and the harness starts another.
"""

import faulthandler
import json
import os
import resource
import sys
import warnings

import calls as table

MEMORY_LIMIT = 4 << 30  # bytes of address space; not under ASan, which reserves terabytes of shadow


def limit_memory():
    if "asan" in os.environ.get("LD_PRELOAD", "") or "asan" in os.environ.get("ASAN_OPTIONS", ""):
        return
    try:
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    except (ValueError, OSError):
        pass


def run_one(entries, request):
    entry = entries[request["call"]]
    target = table.Target(request["deck"], request["password"], request["scratch"])
    try:
        result = entry.run(entry.resolve(), target)
    except BaseException as e:  # noqa: BLE001 - every exception is an outcome here
        if isinstance(e, KeyboardInterrupt):
            raise
        return {"outcome": "exception", "detail": type(e).__qualname__}
    return {"outcome": "result", "detail": table.summary(result)}


def main():
    faulthandler.enable()
    warnings.simplefilter("ignore")
    limit_memory()
    # Answers go to a private copy of stdout; anything the calls print goes to stderr.
    answers = os.fdopen(os.dup(1), "w", buffering=1)
    os.dup2(2, 1)
    entries = {entry.name: entry for entry in table.available(report=lambda message: None)}
    if "tessaly.fonts.find_font" in entries:
        try:
            entries["tessaly.fonts.find_font"].resolve()("Calibri", 12)  # builds the font index once
        except Exception:
            pass  # the fuzzed calls will show it
    answers.write(json.dumps({"ready": sorted(entries)}) + "\n")
    for line in sys.stdin:
        request = json.loads(line)
        answers.write(json.dumps(run_one(entries, request)) + "\n")


if __name__ == "__main__":
    main()

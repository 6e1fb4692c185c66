"""Leaks over many calls: every public native function, error paths included.

    python benchmarks/leaks.py [--calls 1000] [--only TEXT]

For each function of tools/fuzz/calls.py whose module imports, and for each
case (a good deck, an encrypted deck with the right and a wrong password, a
file that is not a deck, a missing file, wrong argument types, a wrong
argument count), it warms up, makes `--calls` calls, and reports the growth
per call over the second half of the loop (the median of four slices): traced bytes (tracemalloc), live
objects the collector tracks (gc.get_objects) and allocated blocks
(sys.getallocatedblocks). A case growing by more than 16 bytes, 0.05 objects
or 0.05 blocks per call is marked LEAK and the exit status is 1.
"""

import argparse
import gc
import inspect
import statistics
import sys
import tempfile
import tracemalloc
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools" / "fuzz"))

import calls as table  # noqa: E402
from seeds import PASSWORD, build_seeds  # noqa: E402

LIMITS = {"bytes": 16.0, "objects": 0.05, "blocks": 0.05}


def growth(fn, calls):
    """Per-call growth of (bytes, objects, blocks) over the second half of `calls` calls.

    The second half runs in four slices; each figure is the median of the four
    slices' per-call growth, so a one-off step (a cache filling, a free list
    growing) does not count, while a leak, which grows in every slice, does.
    """
    def sample():
        gc.collect()
        return tracemalloc.get_traced_memory()[0], len(gc.get_objects()), sys.getallocatedblocks()

    outcome = None
    for _ in range(min(50, calls)):
        outcome = fn()
    tracemalloc.start()
    try:
        for _ in range(calls // 2):
            fn()
        slice_calls = max(1, (calls - calls // 2) // 4)
        rates = []
        before = sample()
        for _ in range(4):
            for _ in range(slice_calls):
                fn()
            after = sample()
            rates.append([(a - b) / slice_calls for b, a in zip(before, after)])
            before = after
    finally:
        tracemalloc.stop()
    return outcome, [statistics.median(r[k] for r in rates) for k in range(3)]


def outcome_of(thunk):
    """A thunk that never raises and returns what the call gave: 'result' or the exception type."""
    def run():
        try:
            thunk()
        except Exception as e:
            return type(e).__name__
        return "result"
    return run


def cases(entry, decks, scratch):
    """(label, thunk) pairs for one table entry."""
    fn = entry.resolve()
    target = lambda deck, password=None: table.Target(deck, password, scratch)  # noqa: E731
    yield "good deck", lambda: entry.run(fn, target(decks["mixed"]))
    yield "encrypted, right password", lambda: entry.run(fn, target(decks["encrypted"], PASSWORD))
    yield "encrypted, wrong password", lambda: entry.run(fn, target(decks["encrypted"], "wrong"))
    yield "not a deck", lambda: entry.run(fn, target(decks["text"]))
    yield "missing file", lambda: entry.run(fn, target(decks["missing"]))
    try:
        params = inspect.signature(fn).parameters.values()
        required = sum(1 for p in params if p.default is p.empty and p.kind == p.POSITIONAL_OR_KEYWORD)
    except (TypeError, ValueError):
        required = 1
    odd = [object(), 12.5, b"\xff", None, ["x"]]
    yield "wrong argument types", lambda: fn(*odd[:max(required, 1)])
    yield "wrong argument count", lambda: fn(*range(required + 3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=1000)
    parser.add_argument("--only", help="only the functions whose dotted name contains this text")
    args = parser.parse_args()
    entries = table.available(report=lambda message: print(f"leaks: {message}"))
    if args.only:
        entries = [e for e in entries if args.only in e.name]
    flagged = 0
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        decks = {}
        for name, data in build_seeds().items():
            decks[name] = tmp / f"{name}.pptx"
            decks[name].write_bytes(data)
        decks["text"] = tmp / "notes.txt"
        decks["text"].write_text("not a deck\n")
        decks["missing"] = tmp / "missing.pptx"
        scratch = tmp / "scratch"
        scratch.mkdir()
        print(f"{args.calls} calls per case; growth per call over the second half\n")
        print(f"{'function':<34} {'case':<27} {'outcome':<18} {'bytes':>8} {'objects':>8} {'blocks':>8}")
        for entry in entries:
            for label, thunk in cases(entry, decks, scratch):
                outcome, (b, o, k) = growth(outcome_of(thunk), args.calls)
                leak = b > LIMITS["bytes"] or o > LIMITS["objects"] or k > LIMITS["blocks"]
                flagged += leak
                print(f"{entry.name:<34} {label:<27} {outcome:<18} {b:>8.1f} {o:>8.2f} {k:>8.2f}"
                      + ("  LEAK" if leak else ""), flush=True)
    print(f"\nleaks: {flagged} case(s) over the limits {LIMITS}")
    return 1 if flagged else 0


if __name__ == "__main__":
    sys.exit(main())

"""Leaks over many calls: every public native function, error paths included.

    python benchmarks/leaks.py [--calls 400] [--only TEXT]

For each function of tools/fuzz/calls.py whose module imports, and for each
case (a good deck, an encrypted deck with the right and a wrong password, a
file that is not a deck, a missing file, wrong argument types, a wrong
argument count), it warms up, makes `--calls` calls, and reports the growth
per call over the second half of the loop (the median of four slices):
traced bytes (tracemalloc), live objects the collector tracks (gc.get_objects)
and allocated blocks (sys.getallocatedblocks). A case over 16 bytes, 0.05
objects or 0.05 blocks per call goes on for up to `--settle` more windows; if
it ends under the limits it is reported as flat after that many calls (a cache
that filled up), otherwise it is marked LEAK and the exit status is 1.

Each sample empties the interpreter's type attribute cache first, as CPython's
own reference-leak runs do. That cache (4096 slots) files an entry under the
address of the attribute name and keeps the name alive until another lookup
takes the slot, so a lookup by a name string made afresh leaves a dead string
behind. pybind11 makes one for each Python error it fetches (it probes the
exception for "__notes__"), so every error path through a native function
fills slots with such strings, up to the cache's size: bounded growth that the
limits would otherwise flag for a few thousand calls.
"""

import argparse
import gc
import inspect
import itertools
import statistics
import sys
import tempfile
import tracemalloc
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools" / "fuzz"))

import calls as table  # noqa: E402
from seeds import PASSWORD, encrypt, repack  # noqa: E402

LIMITS = {"bytes": 16.0, "objects": 0.05, "blocks": 0.05}


def over(rates):
    return rates[0] > LIMITS["bytes"] or rates[1] > LIMITS["objects"] or rates[2] > LIMITS["blocks"]


def growth(fn, calls, settle):
    """Per-call growth of (bytes, objects, blocks) over the second half of `calls` calls.

    The second half runs in four slices; each figure is the median of the four
    slices' per-call growth, so a one-off step does not count, while a leak,
    which grows in every slice, does. A case over the limits gets up to
    `settle` more windows of `calls` calls: a cache that fills up (growth that
    stops) ends under the limits, a leak stays over them.
    Returns (outcome, rates, calls made).
    """
    # The samples go into lists made before tracing starts, so that measuring
    # adds no tracked object of its own between two samples.
    # Their slots start as large ints, so replacing one frees as much as it takes.
    samples = [[10**6 + 1, 10**6 + 2, 10**6 + 3] for _ in range(5)]

    def sample(into):
        gc.collect()
        sys._clear_internal_caches()
        into[0] = tracemalloc.get_traced_memory()[0]
        into[1] = len(gc.get_objects())
        into[2] = sys.getallocatedblocks()

    def window(slice_calls):
        sample(samples[0])
        for k in range(1, 5):
            for _ in range(slice_calls):
                fn()
            sample(samples[k])
        rates = [[(a - b) / slice_calls for b, a in zip(samples[k - 1], samples[k])] for k in range(1, 5)]
        return [statistics.median(r[k] for r in rates) for k in range(3)]

    outcome = None
    for _ in range(min(20, calls)):
        outcome = fn()
    made = min(20, calls) + calls // 2
    tracemalloc.start()
    try:
        for _ in range(calls // 2):
            fn()
        # The first windows' own allocations (specialised bytecode, caches, and the
        # sampler's own first rounds under tracemalloc) are not the calls'.
        window(1)
        window(1)
        slice_calls = max(1, (calls - calls // 2) // 4)
        rates = window(slice_calls)
        made += 4 * slice_calls
        for _ in range(settle):
            if not over(rates):
                break
            rates = window(max(1, calls // 4))
            made += 4 * max(1, calls // 4)
    finally:
        tracemalloc.stop()
    return outcome, rates, made


def outcome_of(thunk):
    """A thunk that never raises and returns what the call gave: 'result' or the exception type."""
    def run():
        try:
            thunk()
        except Exception as e:
            return type(e).__name__
        return "result"
    return run


def small_deck():
    """One slide of each kind the functions read, kept small so that many calls are cheap."""
    import io

    from pptx import Presentation
    from pptx.chart.data import CategoryChartData
    from pptx.enum.chart import XL_CHART_TYPE
    from pptx.util import Emu

    from PIL import Image

    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[5])
    slide.shapes.title.text = "Leak check"
    slide.notes_slide.notes_text_frame.text = "notes"
    group = slide.shapes.add_group_shape()
    box = group.shapes.add_textbox(Emu(0), Emu(0), Emu(900_000), Emu(300_000))
    box.text_frame.text = "grouped text"
    table = slide.shapes.add_table(2, 2, Emu(0), Emu(1_000_000), Emu(2_000_000), Emu(600_000)).table
    table.cell(1, 1).text = "cell"
    png = io.BytesIO()
    Image.new("RGB", (4, 4), "red").save(png, format="PNG")
    slide.shapes.add_picture(png, Emu(2_500_000), Emu(0))
    slide = prs.slides.add_slide(prs.slide_layouts[6])
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1, 2))
    slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Emu(0), Emu(0), Emu(2_000_000), Emu(1_500_000), data)
    buf = io.BytesIO()
    prs.save(buf)
    return repack(buf.getvalue())


def cases(entry, decks, scratch):
    """(label, thunk) pairs for one table entry."""
    fn = entry.resolve()
    target = lambda deck, password=None: table.Target(deck, password, scratch)  # noqa: E731
    yield "good deck", lambda: entry.run(fn, target(decks["small"]))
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
    for label, make in EXTRA.get(entry.name, ()):
        yield label, make(fn)


def _cycling(values, call):
    it = itertools.cycle(values)
    return lambda: call(next(it))


# Cases beyond the deck and argument cases, per function.
EXTRA = {
    # Sizes that cycle through more values than the 512-entry cache holds: every call misses.
    "tessaly.fonts.find_font": [("cache misses", lambda fn: _cycling(range(6, 1006), lambda px: fn("Calibri", px)))],
    "tessaly.fonts.was_substituted": [("many families", lambda fn: _cycling([f"Family {k}" for k in range(1000)], fn))],
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=400)
    parser.add_argument("--settle", type=int, default=10,
                        help="more windows of --calls calls for a case over the limits (default 10)")
    parser.add_argument("--only", help="only the functions whose dotted name contains this text")
    args = parser.parse_args()
    entries = table.available(report=lambda message: print(f"leaks: {message}"))
    if args.only:
        entries = [e for e in entries if args.only in e.name]
    flagged = 0
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        decks = {"small": tmp / "small.pptx", "encrypted": tmp / "locked.pptx"}
        plain = small_deck()
        decks["small"].write_bytes(plain)
        decks["encrypted"].write_bytes(encrypt(plain))
        decks["text"] = tmp / "notes.txt"
        decks["text"].write_text("not a deck\n")
        decks["missing"] = tmp / "missing.pptx"
        scratch = tmp / "scratch"
        scratch.mkdir()
        print(f"{args.calls} calls per case; growth per call over the second half\n")
        print(f"{'function':<34} {'case':<27} {'outcome':<18} {'bytes':>8} {'objects':>8} {'blocks':>8}")
        for entry in entries:
            for label, thunk in cases(entry, decks, scratch):
                outcome, (b, o, k), made = growth(outcome_of(thunk), args.calls, args.settle)
                leak = over((b, o, k))
                flagged += leak
                note = "  LEAK" if leak else (f"  (flat after {made} calls)" if made > args.calls + 20 else "")
                print(f"{entry.name:<34} {label:<27} {outcome:<18} {b:>8.1f} {o:>8.2f} {k:>8.2f}{note}", flush=True)
    print(f"\nleaks: {flagged} case(s) over the limits {LIMITS}")
    return 1 if flagged else 0


if __name__ == "__main__":
    sys.exit(main())

"""Memory over many calls: the native functions must leave memory flat.

    python benchmarks/memory.py [--calls 10000] [--only TEXT]

Reports traced memory (tracemalloc) and allocated blocks after a warm-up and
after every quarter of the calls, for each function on a small deck (fewer
calls for merge and split, which read and write whole decks).
"""

import argparse
import gc
import sys
import tempfile
import tracemalloc
from pathlib import Path

from bench_collator import picture_deck
from bench_text import build_deck
from leaks import small_deck
from pptx import Presentation

from tessaly.cli.markdown import slides_markdown
from tessaly.collator import merge, reorder_slides, split
from tessaly.extract import extract_text
from tessaly.fastread import _slides, read, read_pictures

ONLY = None


def measure(label, fn, calls):
    if ONLY and ONLY not in label:
        return
    for _ in range(min(200, calls)):
        fn()
    gc.collect()
    tracemalloc.start()
    base_traced = tracemalloc.get_traced_memory()[0]
    base_blocks = sys.getallocatedblocks()
    rows = []
    for quarter in range(4):
        for _ in range(calls // 4):
            fn()
        gc.collect()
        rows.append((tracemalloc.get_traced_memory()[0] - base_traced, sys.getallocatedblocks() - base_blocks))
    tracemalloc.stop()
    growth = ", ".join(f"{b:+d} B / {k:+d} blocks" for b, k in rows)
    print(f"{label}: {calls} calls; growth after each quarter: {growth}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=10_000)
    parser.add_argument("--only", help="only the rows whose label contains this text")
    args = parser.parse_args()
    global ONLY
    ONLY = args.only
    with tempfile.TemporaryDirectory() as tmp:
        deck = Path(tmp) / "small.pptx"
        build_deck(deck, 3)
        measure("extract_text", lambda: extract_text(deck), args.calls)
        # md's slide model read natively (charts, a table, a group, a picture) and written.
        charted = Path(tmp) / "charted.pptx"
        charted.write_bytes(small_deck())
        measure("fastread._slides + Markdown", lambda: slides_markdown(_slides(charted), {}), args.calls)
        pictures = Path(tmp) / "pictures.pptx"
        picture_deck(pictures, 3)
        data = pictures.read_bytes()
        measure("fastread read().pictures, each data()", lambda: [p.data() for p in read(pictures).pictures], args.calls)
        measure("fastread read_pictures(bytes), each data()", lambda: [p.data() for p in read_pictures(data)], args.calls)
        # File-to-file deck operations cost milliseconds each: fewer calls.
        heavy = max(40, args.calls // 100)
        out = Path(tmp) / "merged.pptx"
        measure("merge (every part copied under a free name)", lambda: merge([pictures, pictures], out), heavy)
        measure("split", lambda: split(deck, Path(tmp) / "parts"), heavy)
        prs = Presentation(str(deck))
        measure("reorder_slides", lambda: reorder_slides(prs, [2, 0, 1]), args.calls)


if __name__ == "__main__":
    main()

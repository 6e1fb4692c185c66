"""Timing and memory helpers the benchmark scripts share, and the folder of
generated decks several of them read (imported from this folder: the scripts
run as `python benchmarks/<script>.py`)."""

import gc
import os
import sys
import time
import tracemalloc


def best_of(fn, repeat, clock=time.perf_counter):
    """Best time of `fn()` over `repeat` calls.  Pass time.process_time for CPU
    time: on a shared machine the wall clock measures the neighbours too."""
    best = float("inf")
    for _ in range(repeat):
        start = clock()
        fn()
        best = min(best, clock() - start)
    return best


def rss_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def growth(fn, calls):
    """(traced bytes, resident bytes, allocated blocks) left behind by `calls`
    calls of `fn()`, after the caller's warm-up.  The resident set is measured
    without tracemalloc, whose own tables would inflate it; a leaked reference
    per call shows up as at least `calls` blocks."""
    gc.collect()
    rss0 = rss_bytes()
    for _ in range(calls):
        fn()
    gc.collect()
    rss_growth = rss_bytes() - rss0
    blocks0 = sys.getallocatedblocks()
    tracemalloc.start()
    traced0 = tracemalloc.get_traced_memory()[0]
    for _ in range(calls):
        fn()
    gc.collect()
    traced_growth = tracemalloc.get_traced_memory()[0] - traced0
    tracemalloc.stop()
    return traced_growth, rss_growth, sys.getallocatedblocks() - blocks0


def build_folder(root, decks, slides, tables=False):
    """`decks` decks of `slides` slides each in `root` (deck000.pptx, ...): a title,
    a two-line body, a text box and notes on every slide; with `tables`, a 2x3
    table on every third slide too."""
    from pptx import Presentation
    from pptx.util import Emu

    for d in range(decks):
        prs = Presentation()
        for s in range(slides):
            slide = prs.slides.add_slide(prs.slide_layouts[1])
            slide.shapes.title.text = f"Deck {d} slide {s}"
            slide.placeholders[1].text = f"Body {s}\nSecond line"
            box = slide.shapes.add_textbox(Emu(0), Emu(5_000_000), Emu(3_000_000), Emu(500_000))
            box.text_frame.text = f"footer {d}.{s}"
            if tables and s % 3 == 0:
                frame = slide.shapes.add_table(2, 3, Emu(0), Emu(5_500_000), Emu(4_000_000), Emu(600_000))
                for c in range(3):
                    frame.table.cell(0, c).text = f"H{c}"
                    frame.table.cell(1, c).text = str(d * s + c)
            slide.notes_slide.notes_text_frame.text = f"notes {s}"
        prs.save(root / f"deck{d:03}.pptx")

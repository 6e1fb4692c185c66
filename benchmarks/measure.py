"""Timing and memory helpers the benchmark scripts share (imported from this
folder: the scripts run as `python benchmarks/<script>.py`)."""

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

"""tessaly.fastread against tessaly.extract and against the floor of reading
the package at all: every zip member read with Python's zipfile and every XML
part parsed with xml.parsers.expat (no handlers).  Then memory over many calls.

    python benchmarks/bench_fastread.py [--sizes 10 100 1000] [--repeat 3] [--calls 10000] [--threads 2]

Prints CPU seconds per call (best of --repeat) of each job, the speed-up of
fastread over extract, fastread against the floor, read() (all three records
in one pass) against extract_text alone, the wall time of reading
40 decks of 100 slides in --threads threads against one thread (the package
is read without the GIL), and the growth of traced memory (tracemalloc),
resident set and live blocks over --calls calls on a small deck.
"""

import argparse
from concurrent.futures import ThreadPoolExecutor
import os
import tempfile
import time
import zipfile
from pathlib import Path
from xml.parsers import expat

from pptx import Presentation
from pptx.util import Emu, Pt

import tessaly.extract as extract
import tessaly.fastread as fastread

from measure import best_of, growth

JOBS = ["extract_text", "extract_tables", "extract_metadata"]


def build_deck(path, slides):
    """Per slide: a title and a bulleted body (layout placeholders), a text box
    with a sized run, speaker notes; every fifth slide a 4 x 3 table, every
    seventh a group of two text boxes."""
    prs = Presentation()
    cp = prs.core_properties
    cp.title, cp.author, cp.keywords = "Benchmark deck", "tessaly", "bench"
    for i in range(slides):
        slide = prs.slides.add_slide(prs.slide_layouts[1])
        slide.shapes.title.text = f"Slide {i}: results"
        body = slide.placeholders[1].text_frame
        body.text = f"First point of slide {i}"
        for k in range(3):
            body.add_paragraph().text = f"Point {k} with some more words in it"
        box = slide.shapes.add_textbox(Emu(500_000), Emu(6_000_000), Emu(4_000_000), Emu(400_000))
        box.text_frame.text = f"Footnote {i}"
        box.text_frame.paragraphs[0].runs[0].font.size = Pt(12)
        if i % 5 == 0:
            table = slide.shapes.add_table(4, 3, Emu(0), Emu(4_500_000), Emu(4_000_000), Emu(1_200_000)).table
            for r in range(4):
                for c in range(3):
                    table.cell(r, c).text = f" r{r}c{c} {i} "
        if i % 7 == 0:
            group = slide.shapes.add_group_shape()
            for k in range(2):
                group.shapes.add_textbox(Emu(k * 100_000), 0, Emu(100_000), Emu(100_000)).text_frame.text = f"g{k}"
        slide.notes_slide.notes_text_frame.text = f"Say something about slide {i}."
    prs.save(path)


def floor(path):
    """Unzip every member, parse every XML part: what any reader of the package pays."""
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            data = z.read(name)
            if name.endswith((".xml", ".rels")):
                expat.ParserCreate(namespace_separator="}").Parse(data, True)


def bench(sizes, repeat, tmp):
    print(f"{'job':<18}{'slides':>7}{'fastread s':>12}{'extract s':>11}{'speed-up':>10}{'floor s':>10}{'fast/floor':>12}")
    for slides in sizes:
        deck = tmp / f"deck{slides}.pptx"
        build_deck(deck, slides)
        with zipfile.ZipFile(deck) as z:
            members = len(z.namelist())
            xml = sum(i.file_size for i in z.infolist() if i.filename.endswith((".xml", ".rels")))
        print(f"-- {slides} slides: {deck.stat().st_size / 1e6:.2f} MB, {members} members, {xml / 1e6:.2f} MB of XML")
        t_floor = best_of(lambda: floor(deck), repeat, time.process_time)
        for job in JOBS:
            fast, slow = getattr(fastread, job), getattr(extract, job)
            fastread.fallbacks(clear=True)
            assert fast(deck) == slow(deck), job  # the same records, else the timing means nothing
            assert fastread.fallbacks() == {}, fastread.fallbacks()  # read natively, not handed over
            t_fast = best_of(lambda: fast(deck), repeat, time.process_time)
            t_slow = best_of(lambda: slow(deck), max(1, repeat // 2) if slides >= 1000 else repeat, time.process_time)
            print(f"{job:<18}{slides:>7}{t_fast:>12.4f}{t_slow:>11.4f}{t_slow / t_fast:>9.1f}x"
                  f"{t_floor:>10.4f}{t_fast / t_floor:>12.3f}")
        # One pass for all three records, against extract_text alone (the target is 1.3 at most).
        reading = fastread.read(deck)
        assert [reading.text, reading.tables, reading.metadata] == [getattr(fastread, job)(deck) for job in JOBS]
        assert fastread.fallbacks() == {}, fastread.fallbacks()
        t_read = best_of(lambda: fastread.read(deck), repeat, time.process_time)
        t_text = best_of(lambda: fastread.extract_text(deck), repeat, time.process_time)
        data = deck.read_bytes()
        t_bytes = best_of(lambda: fastread.read(data), repeat, time.process_time)
        print(f"{'read':<18}{slides:>7}{t_read:>12.4f}   read/extract_text {t_read / t_text:.2f}"
              f" (extract_text {t_text:.4f} s; read from bytes {t_bytes:.4f} s)")


def threads(count, repeat, tmp):
    deck = tmp / "threads.pptx"
    build_deck(deck, 100)
    paths = [deck] * 40

    one = best_of(lambda: [fastread.extract_text(p) for p in paths], repeat)
    with ThreadPoolExecutor(count) as pool:
        many = best_of(lambda: list(pool.map(fastread.extract_text, paths)), repeat)
    print(f"\nextract_text over 40 decks of 100 slides (wall time, best of {repeat}): "
          f"1 thread {one:.3f} s, {count} threads {many:.3f} s, speed-up {one / many:.2f}x on {os.cpu_count()} cores")


def memory(calls, tmp):
    deck = tmp / "small.pptx"
    build_deck(deck, 5)
    print(f"\nmemory over {calls} calls on a 5-slide deck (after 200 warm-up calls)")
    print(f"{'job':<18}{'traced growth':>15}{'rss growth':>13}{'blocks':>9}")
    for job in JOBS:
        fn = getattr(fastread, job)
        for _ in range(200):
            fn(deck)
        traced_growth, rss_growth, blocks_growth = growth(lambda: fn(deck), calls)
        print(f"{job:<18}{traced_growth:>+13d} B{rss_growth:>+11d} B{blocks_growth:>+9d}")
    data = deck.read_bytes()
    for label, call in [("read", lambda: fastread.read(deck)), ("read(bytes)", lambda: fastread.read(data))]:
        for _ in range(200):
            call()
        traced_growth, rss_growth, blocks_growth = growth(call, calls)
        print(f"{label:<18}{traced_growth:>+13d} B{rss_growth:>+11d} B{blocks_growth:>+9d}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--calls", type=int, default=10_000)
    parser.add_argument("--threads", type=int, default=2)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        bench(args.sizes, args.repeat, Path(tmp))
        if args.threads > 1:
            threads(args.threads, args.repeat, Path(tmp))
        if args.calls:
            memory(args.calls, Path(tmp))


if __name__ == "__main__":
    main()

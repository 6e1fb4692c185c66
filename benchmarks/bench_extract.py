"""extract_tables, extract_images and extract_metadata against their floor:
the same deck opened with python-pptx and the same attributes read by plain
Python code.  Then memory over many calls of each on a small deck.

    python benchmarks/bench_extract.py [--sizes 10 100 1000] [--repeat 3] [--calls 1000]

Prints seconds per call (best of --repeat), the ratio native / floor, and the
growth of traced memory (tracemalloc), of the resident set and of the live
allocated blocks over --calls, for the native function and its floor.
"""

import argparse
import io
import tempfile
from pathlib import Path

from PIL import Image
from pptx import Presentation
from pptx.enum.shapes import MSO_SHAPE_TYPE
from pptx.util import Emu

from tessaly.extract import extract_images, extract_metadata, extract_tables

from measure import best_of, growth

DISTINCT_PICTURES = 40  # a picture pool smaller than the deck, so deduplication matters


def _png(i):
    buf = io.BytesIO()
    Image.new("RGB", (16, 16), (i * 37 % 256, i * 91 % 256, i * 53 % 256)).save(buf, format="PNG")
    return buf


def build_deck(path, slides):
    """Per slide: a title, a 4 x 3 table, a picture; every fourth slide also a
    picture inside a group.  Pictures repeat after DISTINCT_PICTURES."""
    prs = Presentation()
    cp = prs.core_properties
    cp.title, cp.author, cp.keywords = "Benchmark deck", "tessaly", "bench"
    for i in range(slides):
        slide = prs.slides.add_slide(prs.slide_layouts[5])
        slide.shapes.title.text = f"Slide {i}"
        table = slide.shapes.add_table(4, 3, Emu(0), Emu(1_500_000), Emu(4_000_000), Emu(1_200_000)).table
        for r in range(4):
            for c in range(3):
                table.cell(r, c).text = f" r{r}c{c} {i} "
        slide.shapes.add_picture(_png(i % DISTINCT_PICTURES), Emu(5_000_000), Emu(1_500_000))
        if i % 4 == 0:
            group = slide.shapes.add_group_shape()
            group.shapes.add_picture(_png((i + 7) % DISTINCT_PICTURES), Emu(5_000_000), Emu(4_000_000))
    prs.save(path)


# ---- the floor: the same reads, written in Python -------------------------

def floor_tables(path):
    prs = Presentation(str(path))
    out = []
    for idx, slide in enumerate(prs.slides, start=1):
        for shape in slide.shapes:
            if shape.shape_type == MSO_SHAPE_TYPE.TABLE:
                rows = [[c.text.strip() for c in r.cells] for r in shape.table.rows]
                out.append({"slide": idx, "rows": rows})
    return out


def _walk_images(shapes, out_dir, slide_idx, written, seen):
    for shape in shapes:
        if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
            _walk_images(shape.shapes, out_dir, slide_idx, written, seen)
        elif shape.shape_type == MSO_SHAPE_TYPE.PICTURE:
            try:
                img = shape.image
            except (AttributeError, KeyError):
                continue
            if img.sha1 in seen:
                continue
            seen.add(img.sha1)
            p = out_dir / f"slide{slide_idx}_{shape.shape_id}.{img.ext}"
            p.write_bytes(img.blob)
            written.append(p)


def floor_images(path, out_dir):
    prs = Presentation(str(path))
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    written, seen = [], set()
    for idx, slide in enumerate(prs.slides, start=1):
        _walk_images(slide.shapes, out_dir, idx, written, seen)
    return written


def floor_metadata(path):
    prs = Presentation(str(path))
    cp = prs.core_properties
    return {
        "title": cp.title or None,
        "author": cp.author or None,
        "subject": cp.subject or None,
        "keywords": cp.keywords or None,
        "comments": cp.comments or None,
        "created": cp.created.isoformat() if cp.created else None,
        "modified": cp.modified.isoformat() if cp.modified else None,
        "last_modified_by": cp.last_modified_by or None,
        "revision": cp.revision or None,
        "slide_count": len(list(prs.slides)),
        "slide_width_emu": prs.slide_width,
        "slide_height_emu": prs.slide_height,
    }


def jobs(deck, tmp):
    """(label, native call, floor call) for each function on `deck`."""
    return [
        ("extract_tables", lambda: extract_tables(deck), lambda: floor_tables(deck)),
        ("extract_images", lambda: extract_images(deck, tmp / "native"), lambda: floor_images(deck, tmp / "floor")),
        ("extract_metadata", lambda: extract_metadata(deck), lambda: floor_metadata(deck)),
    ]


# ---- timing ----------------------------------------------------------------

def bench(sizes, repeat, tmp):
    print(f"{'function':<18}{'slides':>7}{'native s':>11}{'floor s':>11}{'ratio':>8}")
    for slides in sizes:
        deck = tmp / f"deck{slides}.pptx"
        build_deck(deck, slides)
        for label, native, floor in jobs(deck, tmp):
            # the same result, else the timing means nothing (image paths differ only by directory)
            same = (lambda r: [p.name for p in r]) if label == "extract_images" else (lambda r: r)
            assert same(native()) == same(floor()), label
            t_native, t_floor = best_of(native, repeat), best_of(floor, repeat)
            print(f"{label:<18}{slides:>7}{t_native:>11.4f}{t_floor:>11.4f}{t_native / t_floor:>8.3f}")


# ---- memory ----------------------------------------------------------------

def memory(calls, tmp):
    deck = tmp / "small.pptx"
    build_deck(deck, 3)
    print(f"\nmemory over {calls} calls on a 3-slide deck (after 100 warm-up calls; floor for reference)")
    print(f"{'function':<24}{'traced growth':>15}{'rss growth':>13}{'blocks':>9}")
    for label, native, floor in jobs(deck, tmp):
        for name, fn in ((label, native), (label + " floor", floor)):
            for _ in range(100):
                fn()
            traced_growth, rss_growth, blocks_growth = growth(fn, calls)
            print(f"{name:<24}{traced_growth:>+13d} B{rss_growth:>+11d} B{blocks_growth:>+9d}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--calls", type=int, default=1000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        bench(args.sizes, args.repeat, Path(tmp))
        memory(args.calls, Path(tmp))


if __name__ == "__main__":
    main()

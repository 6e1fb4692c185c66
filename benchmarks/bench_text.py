"""extract_text against its floor: the same deck opened with python-pptx and
the same attributes read by plain Python code.

    python benchmarks/bench_text.py [--sizes 10 100 1000] [--repeat 3]

Prints seconds per call (best of --repeat) and the ratio native / floor.
"""

import argparse
import tempfile
from pathlib import Path

from pptx import Presentation
from pptx.enum.shapes import MSO_SHAPE_TYPE
from pptx.util import Emu

from tessaly.extract import extract_text

from measure import best_of


def build_deck(path, slides):
    prs = Presentation()
    for i in range(slides):
        if i % 2:
            slide = prs.slides.add_slide(prs.slide_layouts[1])
            slide.shapes.title.text = f"Slide {i}"
            slide.placeholders[1].text = f"Body {i}\nSecond line"
        else:
            slide = prs.slides.add_slide(prs.slide_layouts[6])
            box = slide.shapes.add_textbox(Emu(0), Emu(100_000), Emu(3_000_000), Emu(500_000))
            box.text_frame.text = f"Heading {i}"
            box.text_frame.paragraphs[0].runs[0]._r.get_or_add_rPr().set("sz", "2800")
            group = slide.shapes.add_group_shape()
            for k in range(3):
                group.shapes.add_textbox(Emu(0), Emu(900_000 * (k + 1)), Emu(1_000_000), Emu(300_000)).text_frame.text = f"item {k}"
        if i % 3 == 0:
            slide.notes_slide.notes_text_frame.text = f"notes {i}"
    prs.save(path)


# ---- the floor: the same reads, written in Python -------------------------

def _title(slide):
    if slide.shapes.title and slide.shapes.title.text.strip():
        return slide.shapes.title.text.strip()
    from pptx.oxml.ns import qn

    best = None
    for shape in slide.shapes:
        if not getattr(shape, "has_text_frame", False):
            continue
        t = shape.text_frame.text.strip()
        if not t or shape.top is None or not any(c.isalpha() for c in t):
            continue
        r = shape._element.find(".//" + qn("a:rPr"))
        sz = int(r.get("sz")) if r is not None and r.get("sz") else 1800
        if best is None or (sz, -shape.top) > (best[0], -best[1]):
            best = (sz, shape.top, t)
    if best and best[0] >= 2000:
        return best[2].replace("\n", " ")
    return None


def _walk(shapes, acc):
    for shape in shapes:
        if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
            _walk(shape.shapes, acc)
        elif getattr(shape, "has_text_frame", False):
            t = shape.text_frame.text.strip()
            if t:
                acc.append(t)


def floor_text(path):
    prs = Presentation(str(path))
    out = []
    for idx, slide in enumerate(prs.slides, start=1):
        title = _title(slide)
        texts = []
        _walk(slide.shapes, texts)
        notes = None
        if slide.has_notes_slide:
            frame = slide.notes_slide.notes_text_frame
            notes = (frame.text.strip() or None) if frame is not None else None
        out.append({"slide": idx, "title": title or None,
                    "texts": [t for t in texts if t and t != title], "notes": notes})
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        print(f"{'slides':>7} {'native s':>10} {'floor s':>10} {'ratio':>7}")
        for n in args.sizes:
            path = Path(tmp) / f"deck{n}.pptx"
            build_deck(path, n)
            assert extract_text(path) == floor_text(path)
            native = best_of(lambda: extract_text(path), args.repeat)
            floor = best_of(lambda: floor_text(path), args.repeat)
            print(f"{n:>7} {native:>10.4f} {floor:>10.4f} {native / floor:>7.3f}")


if __name__ == "__main__":
    main()

"""merge, split, delete_slide and reorder_slides against their floor: the same
python-pptx calls made by plain Python code.

    python benchmarks/bench_collator.py [--slides 100] [--split-slides 1000] [--repeat 3]

Jobs:
- merge of a text deck (title, text, notes per slide) with a picture deck of
  as many slides (pictures repeat after 20), onto the text deck;
- split of a --split-slides text deck by 10 and by 100 slides per file, with
  the cost per output file, to show how split grows with the number of files;
- 50 rounds (fewer on a smaller deck) of reorder (reverse) and delete (last
  slide) on an open deck of --slides slides (opening not timed).

The floor of merge makes the same calls as the native `_append_slide`,
including the walk over the target's parts that keeps every part name unique
(it never needs to copy a part here: the text deck holds no media). Prints
seconds per job (best of --repeat) and the ratio native / floor.
"""

import argparse
import copy
import io
import tempfile
import time
from pathlib import Path

from PIL import Image
from pptx import Presentation
from pptx.opc.constants import RELATIONSHIP_TYPE as RT
from pptx.oxml.ns import qn
from pptx.util import Emu

from tessaly.collator import delete_slide, merge, reorder_slides, split
from tessaly.opener import open_presentation

DISTINCT_PICTURES = 20


def _png(i):
    buf = io.BytesIO()
    Image.new("RGB", (16, 16), (i * 37 % 256, i * 91 % 256, i * 53 % 256)).save(buf, format="PNG")
    buf.seek(0)
    return buf


def text_deck(path, slides):
    prs = Presentation()
    for i in range(slides):
        slide = prs.slides.add_slide(prs.slide_layouts[1])
        slide.shapes.title.text = f"Slide {i}"
        slide.placeholders[1].text_frame.text = f"Point one of {i}\nPoint two"
        slide.notes_slide.notes_text_frame.text = f"notes {i}"
    prs.save(path)
    return path


def picture_deck(path, slides):
    prs = Presentation()
    for i in range(slides):
        slide = prs.slides.add_slide(prs.slide_layouts[6])
        slide.shapes.add_picture(_png(i % DISTINCT_PICTURES), Emu(0), Emu(0))
        slide.shapes.add_textbox(Emu(0), Emu(2_000_000), Emu(3_000_000), Emu(500_000)).text_frame.text = f"pic {i}"
    prs.save(path)
    return path


# ---- the floor: the same python-pptx calls, from Python --------------------

def floor_blankest_layout(prs):
    layouts = [layout for master in prs.slide_masters for layout in master.slide_layouts]
    return min(layouts, key=lambda layout: len(layout.placeholders))


def floor_append_slide(base, src_slide):
    blank = floor_blankest_layout(base)
    slides = base.slides
    package = base.part.package
    own, taken = set(), set()
    for part in list(package.iter_parts()):
        name = str(part.partname).lower()
        assert name not in taken
        taken.add(name)
        own.add(part)
    new_slide = slides.add_slide(blank)
    assert str(new_slide.part.partname).lower() not in taken
    taken.add(str(new_slide.part.partname).lower())
    own.add(new_slide.part)
    new_el = new_slide._element
    src_el = copy.deepcopy(src_slide._element)
    old = new_el.find(qn("p:cSld"))
    old.getparent().replace(old, src_el.find(qn("p:cSld")))
    new_ids = {}
    for rel in src_slide.part.rels.values():
        if rel.reltype == RT.SLIDE_LAYOUT or rel.reltype == RT.NOTES_SLIDE:
            continue
        if rel.is_external:
            new_ids[rel.rId] = new_slide.part.rels.get_or_add_ext_rel(rel.reltype, rel.target_ref)
            continue
        target = rel.target_part
        if target not in own:
            members, todo = [], [target]
            while todo:
                p = todo.pop()
                if p in own or p in members:
                    continue
                members.append(p)
                todo.extend(r.target_part for r in p.rels.values() if not r.is_external)
            for p in members:
                name = str(p.partname).lower()
                assert name not in taken, "the floor does not copy parts"
            for p in members:
                taken.add(str(p.partname).lower())
                own.add(p)
        new_ids[rel.rId] = new_slide.part.relate_to(target, rel.reltype)
    for el in new_el.iter():
        for name, value in el.attrib.items():
            if name.endswith(("}embed", "}id", "}link")) and value in new_ids:
                el.set(name, new_ids[value])
    if src_slide.has_notes_slide:
        frame = src_slide.notes_slide.notes_text_frame
        if frame is not None:
            text = frame.text
            if text:
                new_slide.notes_slide.notes_text_frame.text = text


def floor_merge(paths, out_path):
    base = open_presentation(paths[0], None)
    for path in paths[1:]:
        for slide in open_presentation(path, None).slides:
            floor_append_slide(base, slide)
    out_path = Path(out_path)
    out_path.parent.mkdir(parents=True, exist_ok=True)
    base.save(str(out_path))
    return out_path


def floor_delete_slide(prs, index):
    sldIdLst = prs.slides._sldIdLst
    ids = list(sldIdLst)
    if not (-len(ids) <= index < len(ids)):
        raise ValueError(f"slide index {index} out of range (0..{len(ids) - 1})")
    sldId = ids[index]
    prs.part.drop_rel(sldId.get(qn("r:id")))
    sldIdLst.remove(sldId)


def floor_reorder_slides(prs, new_order):
    sldIdLst = prs.slides._sldIdLst
    ids = list(sldIdLst)
    order = list(new_order)
    if any(not isinstance(i, int) for i in order) or sorted(order) != list(range(len(ids))):
        raise ValueError("new_order must be a permutation of all slide indices")
    for sldId in ids:
        sldIdLst.remove(sldId)
    for i in order:
        sldIdLst.append(ids[i])


def floor_split(pptx_path, out_dir, per_file):
    total = len(list(open_presentation(pptx_path, None).slides))
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    stem = Path(pptx_path).stem
    written = []
    for start in range(0, total, per_file):
        keep = set(range(start, min(start + per_file, total)))
        prs = open_presentation(pptx_path, None)
        for i in sorted(range(total), reverse=True):
            if i not in keep:
                floor_delete_slide(prs, i)
        path = out_dir / f"{stem}_{start + 1:03d}.pptx"
        prs.save(str(path))
        written.append(path)
    return written


def rounds(deck, delete, reorder, count=50):
    prs = Presentation(str(deck))
    count = min(count, len(prs.slides) - 1)
    start = time.perf_counter()
    for _ in range(count):
        reorder(prs, list(range(len(prs.slides) - 1, -1, -1)))
        delete(prs, -1)
    return time.perf_counter() - start


def best(fn, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        result = fn()
        times.append(result if isinstance(result, float) else time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--slides", type=int, default=100)
    parser.add_argument("--split-slides", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        texts = text_deck(tmp / "texts.pptx", args.slides)
        pictures = picture_deck(tmp / "pictures.pptx", args.slides)
        big = text_deck(tmp / "big.pptx", args.split_slides)
        jobs = [
            (f"merge {args.slides} text + {args.slides} picture slides",
             lambda: merge([texts, pictures], tmp / "m.pptx"), lambda: floor_merge([texts, pictures], tmp / "f.pptx")),
        ]
        for per_file in (100, 10):
            jobs.append((f"split {args.split_slides} slides by {per_file}",
                         lambda n=per_file: split(big, tmp / f"s{n}", per_file=n),
                         lambda n=per_file: floor_split(big, tmp / f"f{n}", n)))
        jobs.append((f"{min(50, args.slides - 1)} reorder+delete rounds on {args.slides} slides",
                     lambda: rounds(texts, delete_slide, reorder_slides),
                     lambda: rounds(texts, floor_delete_slide, floor_reorder_slides)))

        print(f"{'job':48} {'native s':>10} {'floor s':>10} {'ratio':>7}")
        for label, native, floor in jobs:
            # alternate, so drift on a shared machine hits both sides alike
            n_times, f_times = [], []
            for _ in range(args.repeat):
                n_times.append(best(native, 1))
                f_times.append(best(floor, 1))
            n, f = min(n_times), min(f_times)
            print(f"{label:48} {n:10.3f} {f:10.3f} {n / f:7.3f}", flush=True)
            if label.startswith("split"):
                files = -(-args.split_slides // int(label.rsplit(" ", 1)[1]))
                print(f"{'':48} {n / files:10.4f} s per output file ({files} files)", flush=True)


if __name__ == "__main__":
    main()

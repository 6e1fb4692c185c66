"""`tessaly text` over a folder of generated decks, with --jobs 1 and --jobs 2 and both
engines, against the floor: a plain loop in one process over the function that engine
calls (tessaly.fastread's extract_text for the default engine, tessaly.extract's for
`--engine pptx`), records dumped as JSON Lines.  Then `tessaly images` with both
engines on one deck of --image-slides slides (two pictures each: one of its own,
one shared by every slide).

    python benchmarks/bench_cli.py [--decks 200] [--slides 10] [--repeat 3] [--image-slides 1000] [--only text|images]

Prints seconds per run (best of --repeat), decks per second and the ratios to the loop.
The command runs as the installed console script, so its times include starting the
interpreter (and, with --jobs 2, the worker processes).
"""

import argparse
import io
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from pptx import Presentation
from pptx.util import Emu

import tessaly.extract
import tessaly.fastread

from measure import best_of, build_folder

TESSALY = str(Path(sys.executable).parent / "tessaly")


ENGINES = {"fast": tessaly.fastread.extract_text, "pptx": tessaly.extract.extract_text}


def plain_loop(root, engine):
    out = io.StringIO()
    for path in sorted(root.rglob("*.pptx")):
        for record in ENGINES[engine](path):
            out.write(json.dumps({"deck": str(path), **record}, ensure_ascii=False) + "\n")
    return out.getvalue()


def command(root, jobs, engine):
    result = subprocess.run([TESSALY, "text", str(root), "--jobs", str(jobs), "--engine", engine],
                            capture_output=True, check=True)
    return result.stdout.decode()


def build_picture_deck(path, slides):
    from PIL import Image

    def image(color, fmt):
        out = io.BytesIO()
        Image.new("RGB", (64, 48), color).save(out, fmt)
        return out.getvalue()

    shared = image("navy", "JPEG")
    prs = Presentation()
    for s in range(slides):
        slide = prs.slides.add_slide(prs.slide_layouts[6])
        slide.shapes.add_picture(io.BytesIO(image((s % 256, s // 256 % 256, 7), "PNG")), Emu(0), Emu(0))
        slide.shapes.add_picture(io.BytesIO(shared), Emu(1_000_000), Emu(0))
    prs.save(path)


def images(deck, outdir, engine):
    result = subprocess.run([TESSALY, "images", str(deck), str(outdir), "--force", "--engine", engine],
                            capture_output=True, check=True)
    return result.stdout.decode(), sorted(p.name for p in outdir.iterdir())


def bench_images(slides, repeat):
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        deck = root / "pictures.pptx"
        build_picture_deck(deck, slides)
        print(f"tessaly images, one deck of {slides} slides with {2 * slides} pictures ({slides + 1} distinct), "
              f"best of {repeat}")
        outputs = {engine: images(deck, root / engine, engine) for engine in ENGINES}
        assert outputs["fast"][1] == outputs["pptx"][1]
        assert outputs["fast"][0].replace(str(root / "fast"), "") == outputs["pptx"][0].replace(str(root / "pptx"), "")
        times = {engine: best_of(lambda: images(deck, root / engine, engine), repeat) for engine in ENGINES}
        for engine, t in times.items():
            print(f"  tessaly images --engine {engine}: {t:7.3f} s  {slides / t:8.1f} slides/s")
        print(f"  fast over pptx: {times['pptx'] / times['fast']:5.2f} x")
        # The engines' own share, in this process: reading the pictures and
        # planning the files (their bytes read), without writing them.
        from tessaly.cli.reading import plan_pictures, plan_pictures_fast
        from tessaly.opener import open_presentation

        plans = {"fast": lambda: plan_pictures_fast(tessaly.fastread.read_pictures(deck), root),
                 "pptx": lambda: plan_pictures(open_presentation(deck, None), root)}
        assert plans["fast"]() == plans["pptx"]()
        inside = {engine: best_of(plan, repeat) for engine, plan in plans.items()}
        for engine, t in inside.items():
            print(f"  read and plan, in process, engine {engine}: {t:7.3f} s")
        print(f"  fast over pptx: {inside['pptx'] / inside['fast']:5.2f} x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--decks", type=int, default=200)
    parser.add_argument("--slides", type=int, default=10)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--image-slides", type=int, default=1000)
    parser.add_argument("--only", choices=["text", "images"])
    args = parser.parse_args()
    if args.only != "text":
        bench_images(args.image_slides, args.repeat)
    if args.only == "images":
        return
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        build_folder(root, args.decks, args.slides)
        print(f"{args.decks} decks of {args.slides} slides, best of {args.repeat}")
        for engine in ENGINES:
            assert command(root, 1, engine) == command(root, 2, engine) == plain_loop(root, engine)
            loop = best_of(lambda: plain_loop(root, engine), args.repeat)
            print(f"  engine {engine}: plain loop over its extract_text: {loop:7.3f} s  {args.decks / loop:7.1f} decks/s")
            for jobs in (1, 2):
                t = best_of(lambda: command(root, jobs, engine), args.repeat)
                print(f"    tessaly text --jobs {jobs} --engine {engine}: {t:7.3f} s  {args.decks / t:7.1f} decks/s"
                      f"  throughput ratio to the loop {loop / t:5.2f}")

if __name__ == "__main__":
    main()

"""tessaly render against LibreOffice Impress + pdftoppm, in the same run.

    python benchmarks/bench_render.py [--slides 100] [--width 960] [--jobs 1,2] [--repeat 1] [--memory 1000]

Builds a deck of --slides slides (the render test deck's slides over and over:
backgrounds, placeholders, text, shapes, pictures, a table, a chart) and times,
in wall-clock seconds:

- `tessaly render DECK OUT --width W --jobs N` for each N of --jobs;
- `soffice --headless --convert-to pdf` then `pdftoppm -png -scale-to-x W`,
  the reference pipeline (skipped without them);

each the best of --repeat runs, and the ratio LibreOffice / tessaly per --jobs.

Then --memory renders of slides with `render_slide` in one process, with
traced memory and the process's peak RSS after each quarter (flat means no
leak).
"""

import argparse
import gc
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import tracemalloc
from pathlib import Path

from pptx import Presentation

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import render_decks  # noqa: E402


def build_deck(path: Path, n: int) -> Path:
    """A deck of n slides: the test deck's slides repeated."""
    from tessaly.collator import merge

    one = render_decks.build(path.with_name("one.pptx"))
    copies = [str(one)] * max(1, -(-n // len(render_decks.TITLES)))
    merge(copies, str(path))
    prs = Presentation(str(path))
    from tessaly.collator import delete_slide

    while len(prs.slides) > n:
        delete_slide(prs, len(prs.slides) - 1)
    prs.save(str(path))
    return path


def timed(cmd: list[str]) -> float:
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("--slides", type=int, default=100)
    ap.add_argument("--width", type=int, default=960)
    ap.add_argument("--jobs", default="1,2")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--memory", type=int, default=1000)
    args = ap.parse_args()
    work = Path(tempfile.mkdtemp(prefix="bench-render-"))
    deck = build_deck(work / "deck.pptx", args.slides)
    print(f"deck: {args.slides} slides, {args.width} px wide")
    tessaly = [sys.executable, "-m", "tessaly", "render", str(deck)]
    ours = {}
    for jobs in (int(j) for j in args.jobs.split(",")):
        out = work / f"ours{jobs}"
        ours[jobs] = min(timed([*tessaly, str(out), "--width", str(args.width), "--jobs", str(jobs), "--force"])
                         for _ in range(args.repeat))
        print(f"tessaly render --jobs {jobs}: {ours[jobs]:.2f} s ({ours[jobs] / args.slides * 1000:.1f} ms a slide)")
    if shutil.which("soffice") and shutil.which("pdftoppm"):
        pdf_dir = work / "lo"
        profile = f"file://{work / 'profile'}"
        best = None
        for _ in range(args.repeat):
            lo = timed(["soffice", f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pdf",
                        "--outdir", str(pdf_dir), str(deck)])
            pages = timed(["pdftoppm", "-png", "-scale-to-x", str(args.width), "-scale-to-y", "-1",
                           str(pdf_dir / "deck.pdf"), str(pdf_dir / "page")])
            if best is None or lo + pages < sum(best):
                best = (lo, pages)
        lo, pages = best
        total = lo + pages
        print(f"soffice + pdftoppm: {total:.2f} s (soffice {lo:.2f} s, pdftoppm {pages:.2f} s)")
        for jobs, seconds in ours.items():
            print(f"ratio (LibreOffice / tessaly --jobs {jobs}): {total / seconds:.1f}x")
    else:
        print("soffice or pdftoppm missing: no reference timing")
    if args.memory:
        from tessaly.raster import render_slide

        prs = Presentation(str(deck))
        slides = list(prs.slides)
        tracemalloc.start()
        gc.collect()
        for i in range(args.memory):
            render_slide(prs, slides[i % len(slides)], width=args.width).close()
            if (i + 1) % max(1, args.memory // 4) == 0:
                gc.collect()
                current, _ = tracemalloc.get_traced_memory()
                rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
                print(f"after {i + 1} renders: traced {current / 1e6:.1f} MB, peak RSS {rss:.0f} MB")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

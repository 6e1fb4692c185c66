"""Score merged slides against the slides they came from, as LibreOffice Impress draws both.

    python tools/merge_scores.py OUTDIR DECK DECK [DECK ...] [--width 480] [--keep-size]
    python tools/merge_scores.py OUTDIR --demo

Merges the decks twice with tessaly.collator, keeping each slide's look
(merge_keeping_look) and on the first deck's theme (merge), renders the inputs
and both merged decks with LibreOffice, and pairs each merged page with the
source page it came from. Prints one row per slide: its deck, its number
there, and each merge's score (tools/reference.py's score: 1 is the same page,
a page with half its content gone about 0.9). When a slide was scaled to
another slide size, the score looks at the fitted box in the middle of the
merged page. Writes OUTDIR/pairs/<n>.png (source | kept look | target theme)
and OUTDIR/scores.csv.

--demo builds the test decks of tests/look_decks.py (different masters,
backgrounds, logos, theme colours and fonts, 16:9 beside 4:3, charts from a
deck declaring Office 2007) into OUTDIR/decks and scores their merge.

LibreOffice and poppler-utils are peers used only here; the package never
imports this file.
"""

from __future__ import annotations

import argparse
import csv
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw

sys.path.insert(0, str(Path(__file__).resolve().parent))
import reference  # noqa: E402


def fitted_box(page: Image.Image, aspect: float) -> Image.Image:
    """The part of `page` that a slide of `aspect` (width / height) fills when fitted and centred."""
    w, h = page.size
    if abs(w / h - aspect) < 0.01:
        return page
    if w / h > aspect:
        bw = round(h * aspect)
        return page.crop(((w - bw) // 2, 0, (w - bw) // 2 + bw, h))
    bh = round(w / aspect)
    return page.crop((0, (h - bh) // 2, w, (h - bh) // 2 + bh))


def sheet(panels: list[tuple[str, Image.Image]], out: Path) -> None:
    w = max(p.width for _, p in panels)
    h = max(p.height for _, p in panels)
    gap, head = 8, 18
    img = Image.new("RGB", (len(panels) * (w + gap) - gap, h + head), "white")
    draw = ImageDraw.Draw(img)
    for i, (title, panel) in enumerate(panels):
        x = i * (w + gap)
        img.paste(panel.convert("RGB"), (x, head))
        draw.rectangle((x, head, x + panel.width - 1, head + panel.height - 1), outline=(160, 160, 160))
        draw.text((x + 4, 3), title, fill=(40, 40, 40))
    out.parent.mkdir(parents=True, exist_ok=True)
    img.save(out)


def run(outdir: Path, decks: list[Path], width: int, scale: bool) -> list[dict]:
    from pptx import Presentation

    from tessaly.collator import merge, merge_keeping_look

    outdir.mkdir(parents=True, exist_ok=True)
    kept = merge_keeping_look(decks, outdir / "merged-kept.pptx", scale=scale)
    plain = merge(decks, outdir / "merged-target-theme.pptx")
    with tempfile.TemporaryDirectory(prefix="merge-scores-") as tmp:
        tmp = Path(tmp)
        pages = {name: [Image.open(p).copy() for p in reference.libreoffice_pages(deck, width, tmp / name)]
                 for name, deck in [("kept", kept), ("plain", plain)] + [(f"in{i}", d) for i, d in enumerate(decks)]}
    rows = []
    merged = 0
    for i, deck in enumerate(decks):
        prs = Presentation(str(deck))
        aspect = prs.slide_width / prs.slide_height
        source = pages[f"in{i}"]
        for k, page in enumerate(source):
            row = {"page": merged + 1, "deck": deck.name, "slide": k + 1}
            panels = [(f"{deck.name} slide {k + 1}", page)]
            for name, title in (("kept", "merged, look kept (default)"), ("plain", "merged, --use-target-theme")):
                merged_page = pages[name][merged]
                box = fitted_box(merged_page, aspect) if (name == "kept" and scale) or i == 0 else merged_page
                row[name] = round(reference.score(page, box), 4)
                panels.append((f"{title}  {row[name]:.3f}", merged_page))
            sheet(panels, outdir / "pairs" / f"{merged + 1:02d}.png")
            rows.append(row)
            merged += 1
    with open(outdir / "scores.csv", "w", newline="") as f:
        writer = csv.DictWriter(f, ["page", "deck", "slide", "kept", "plain"])
        writer.writeheader()
        writer.writerows(rows)
    return rows


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir", type=Path)
    parser.add_argument("decks", type=Path, nargs="*", help="the base deck, then the decks to append")
    parser.add_argument("--width", type=int, default=480, help="page width in pixels (default 480)")
    parser.add_argument("--keep-size", action="store_true", help="merge without scaling slides of another size")
    parser.add_argument("--demo", action="store_true", help="build and score the test decks")
    args = parser.parse_args(argv)
    decks = args.decks
    if args.demo:
        sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
        from look_decks import look_decks

        folder = args.outdir / "decks"
        folder.mkdir(parents=True, exist_ok=True)
        built = look_decks(folder)
        decks = [built["base"], built["dark"], built["wide"], built["office2007"]]
    if len(decks) < 2:
        parser.error("give at least two decks, or --demo")
    rows = run(args.outdir, decks, args.width, not args.keep_size)
    print(f"{'page':>4}  {'deck':<20} {'slide':>5}  {'kept look':>9}  {'target theme':>12}")
    for row in rows:
        print(f"{row['page']:>4}  {row['deck']:<20} {row['slide']:>5}  {row['kept']:>9.3f}  {row['plain']:>12.3f}")
    appended = [r for r in rows if r["deck"] != decks[0].name]
    if appended:
        print(f"appended slides: kept look mean {sum(r['kept'] for r in appended) / len(appended):.3f}, "
              f"worst {min(r['kept'] for r in appended):.3f}; target theme mean "
              f"{sum(r['plain'] for r in appended) / len(appended):.3f}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())

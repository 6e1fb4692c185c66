"""Write docs/render/README.md: slides as tessaly renders them beside LibreOffice Impress's pages.

    python tools/render_gallery.py [--docs docs/render] [--width 480]

Renders three decks with `tessaly render` and with LibreOffice (tools/reference.py):
the render test deck (tools/render_decks.py), examples/sample.pptx and
tests/data/saved-by-libreoffice.pptx; keeps each side-by-side as a JPEG and
writes a table of the page scores at 960 pixels (the score is computed on
256-pixel greyscale pages, so the width barely matters).

Needs LibreOffice (soffice, pdftoppm), numpy and an installed tessaly.
"""

from __future__ import annotations

import argparse
import shutil
import sys
import tempfile
from pathlib import Path

from PIL import Image

TOOLS = Path(__file__).resolve().parent
ROOT = TOOLS.parent
sys.path.insert(0, str(TOOLS))

import reference  # noqa: E402
import render_decks  # noqa: E402

SCORE_WIDTH = 960
GOOD = 0.95

# What pulls the low pages down, found by looking at them (LibreOffice Impress 7.4,
# its fonts the package's own Carlito/Caladea). Keep in step when regenerating.
NOTES = """## What the low scores are

- **Pattern background** (render-test 6): `a:pattFill prst="pct50"` is, by the standard, a
  50 % dot grid of the two colours; tessaly fills the mix of the two (mid grey), LibreOffice
  draws a hatch of thin diagonal lines on white. The blurred pages differ in brightness, not
  in what they show.
- **Chart** (render-test 18): charts are drawn by `tessaly.chart`'s chart renderer
  (`paint_chart`, onto the page); LibreOffice places the plot area a few pixels lower and
  draws darker gridlines.
- **Compound lines** (render-test 21): LibreOffice 7.4 draws `a:ln cmpd` (double,
  thick-thin, thin-thick, triple) as one line of the full width, on shapes and table borders;
  tessaly draws the strokes and gaps, the first stroke outside, as presentation programs do.
- **Right-to-left text** (render-test 22): both reorder the mixed lines alike; LibreOffice
  leaves an `rtl="1"` paragraph that gives no alignment of its own at the left (the deck's
  default text style says `algn="l"`), tessaly mirrors that inherited alignment to the right.
  LibreOffice also wraps the long paragraph a word earlier and draws the Hebrew run's digits
  in another face.
- Everywhere else the small differences are text placement (a few pixels of line height and
  baseline between two layout engines) and LibreOffice's recomputed autofit: it shrinks
  text to its own fit, tessaly applies the `fontScale` the deck gives, as PowerPoint does.
"""


def titles_of(deck: Path) -> list[str]:
    from pptx import Presentation

    from tessaly.extract import slide_title

    return [slide_title(s) or "" for s in Presentation(str(deck)).slides]


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--docs", default=str(ROOT / "docs" / "render"))
    ap.add_argument("--width", type=int, default=480, help="width of each panel in the gallery")
    args = ap.parse_args(argv)
    docs = Path(args.docs)
    work = Path(tempfile.mkdtemp(prefix="render-gallery-"))
    decks = {
        "render-test": render_decks.build(work / "render-test.pptx"),
        "sample": ROOT / "examples" / "sample.pptx",
        "saved-by-libreoffice": ROOT / "tests" / "data" / "saved-by-libreoffice.pptx",
    }
    ours = f"{sys.executable} -m tessaly render {{deck}} {{outdir}} --width {{width}} --force --jobs 1"
    if docs.exists():
        shutil.rmtree(docs)
    docs.mkdir(parents=True)
    lines = ["# Slides: tessaly beside LibreOffice Impress", "",
             "Each picture: tessaly's page | LibreOffice Impress's page | their difference (darker = more",
             "different). The score is tools/reference.py's page score at 960 pixels (1.0 = the same page;",
             f"a blank page scores about 0.73 on a full one). Regenerate with `python tools/render_gallery.py`.", ""]
    totals = []
    for name, deck in decks.items():
        rows = reference.compare(deck, work / name, width=SCORE_WIDTH, ours=ours)
        titles = list(render_decks.TITLES) if name == "render-test" else titles_of(deck)
        lines += [f"## {name}", "", "| slide | title | score | picture |", "| --- | --- | --- | --- |"]
        for row in rows:
            n, s = row["slide"], row["score"]
            totals.append(s)
            picture = f"{name}-slide{n}.jpg"
            if row["side"]:
                sheet = Image.open(row["side"])
                sheet = sheet.resize((3 * args.width + 16, round(sheet.height * (3 * args.width + 16) / sheet.width)),
                                     Image.Resampling.LANCZOS)
                sheet.convert("RGB").save(docs / picture, quality=80)
            title = titles[n - 1] if n - 1 < len(titles) else ""
            mark = "" if s is not None and s >= GOOD else " (below 0.95)"
            lines.append(f"| {n} | {title} | {s if s is not None else '-'}{mark} | ![]({picture}) |")
        lines.append("")
    scored = [s for s in totals if s is not None]
    good = sum(s >= GOOD for s in scored)
    lines.insert(6, f"**{good} of {len(scored)} slides reach {GOOD}** (lowest {min(scored):.3f}).\n")
    (docs / "README.md").write_text("\n".join(lines) + "\n" + NOTES, encoding="utf-8")
    shutil.rmtree(work, ignore_errors=True)
    print(f"{good} of {len(scored)} slides reach {GOOD}; wrote {docs / 'README.md'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

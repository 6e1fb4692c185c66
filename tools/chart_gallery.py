"""Write docs/charts/README.md: every chart kind, our drawing today beside LibreOffice Impress's.

    python tools/chart_gallery.py [--docs docs/charts] [--work DIR]

Steps: build tools/chart_kinds.py's deck and its copy re-saved by LibreOffice
(kept in the docs folder, since LibreOffice is not everywhere); run
`tessaly charts` on both; have LibreOffice draw both decks' pages; for each
slide crop the chart area from LibreOffice's page of the built deck, lay our
drawn charts onto a white page of the same size, and save the two side by
side, 480 pixels each. The score column is tools/reference.py's page score of
our crop against LibreOffice's (an unsupported chart scores as a white area).

Needs LibreOffice (soffice, pdftoppm), numpy and an installed tessaly.
"""

from __future__ import annotations

import argparse
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

TOOLS = Path(__file__).resolve().parent
sys.path.insert(0, str(TOOLS))

import chart_kinds  # noqa: E402
import reference  # noqa: E402

PAGE_WIDTH = 960
PANEL_WIDTH = 480
EMU_PER_INCH = 914400


# What the pictures show, looked at when the gallery was made (tessaly before
# the chart renderer; LibreOffice Impress 7.4). Keep in step when regenerating.
NOTES = {
    "column-clustered": "Drawn; our axis runs to 200 where LibreOffice stops at 180, and our 9-point labels are small.",
    "column-stacked": "Drawn clustered: c:grouping is not read.",
    "column-stacked-100": "Drawn clustered, values not as percentages.",
    "bar-clustered": "Horizontal bars are not drawn.",
    "bar-stacked": "Horizontal bars are not drawn.",
    "bar-stacked-100": "Horizontal bars are not drawn.",
    "column-gap-overlap": "Drawn, gap width and overlap ignored.",
    "bar-overlap-negative": "Horizontal bars are not drawn.",
    "line": "Drawn; the negative points fall below the plot.",
    "line-markers": "Drawn; the negative points fall below the plot.",
    "line-stacked": "Drawn unstacked.",
    "line-smooth": "Drawn with straight segments: c:smooth is not read.",
    "area": "Area charts are not drawn.",
    "area-stacked": "Area charts are not drawn.",
    "area-stacked-100": "Area charts are not drawn.",
    "pie": "Drawn without the plot's value labels and without the automatic title (the series name) that "
           "LibreOffice shows.",
    "pie-exploded": "Drawn, not exploded.",
    "pie-point-explosion": "Per-point colour right; the slice is not pulled out.",
    "doughnut": "Not drawn.",
    "doughnut-two-rings": "Not drawn. LibreOffice draws the two rings oddly.",
    "pie-of-pie": "Not drawn. LibreOffice draws a plain pie and writes c:pieChart on saving, which we then draw.",
    "scatter": "Not drawn.",
    "scatter-lines": "Not drawn.",
    "scatter-smooth": "Not drawn.",
    "bubble": "Not drawn.",
    "radar": "Not drawn. LibreOffice's re-saved copy draws the categories mirrored (clockwise becomes "
             "anticlockwise).",
    "radar-markers": "Not drawn; LibreOffice's copy is mirrored as above.",
    "radar-filled": "Not drawn; LibreOffice's copy is mirrored as above.",
    "combo-secondary-axis": "Not drawn (two chart types in one plot area).",
    "3d-column-clustered": "Not drawn.",
    "3d-column": "Not drawn.",
    "3d-pie": "Not drawn.",
    "3d-line": "Not drawn.",
    "3d-area": "Not drawn.",
    "missing-points": "Points are read in document order: the later points shift left onto the gaps and the "
                      "line bridges them. LibreOffice leaves Feb and Apr empty.",
    "missing-points-columns": "Same shift: the 2024 column for East is drawn at South.",
    "number-formats": "No labels (the plot's c:dLbls are not read); the axis shows 0.1 steps.",
    "number-format-axis": "The axis's \"$\"#,##0 is not applied; no labels.",
    "date-axis": "Categories print as date serial numbers (45658...), not \"mmm yy\".",
    "axis-min-max-unit": "Minimum, maximum and major unit ignored; minor gridlines not drawn.",
    "axis-negative-crossing": "Negative columns drawn below the plot; the crossing ignored.",
    "axis-all-negative": "The axis runs 0..1 and every column is drawn below the plot.",
    "axis-reversed": "Neither axis reversed.",
    "axis-log": "Linear axis: the first five points lie on the floor.",
    "axis-titles": "Axis titles and the category gridlines are missing.",
    "axis-crowded": "The 40 labels overprint one another; LibreOffice turns them 45 degrees and skips some.",
    "bar-long-labels": "Horizontal bars are not drawn.",
    "title-auto": "No title from either. (LibreOffice shows the automatic title when autoTitleDeleted is "
                  "\"0\", as on the other one-series slides, but not when the element is absent.)",
    "title-long": "Our title runs on one line, small; LibreOffice wraps it in bold 18-point text.",
    "legend-positions": "Only \"r\" goes to the right; \"t\", \"l\" and \"tr\" are drawn at the bottom.",
    "legend-overlay": "The legend takes room from the plot instead of overlaying it.",
    "data-labels": "No labels: the plot's c:dLbls are not read.",
    "data-labels-pie": "No labels, no automatic title.",
    "style-1": "Theme accents instead of the greys of style 1.",
    "style-8": "Theme accents, the sixth (white) invisible; LibreOffice draws shades of white and grey.",
    "style-42": "Theme accents; LibreOffice draws greys with gradients.",
    "six-series": "Both draw the sixth series in the theme's white accent6: invisible.",
    "vary-colors": "One colour: varyColors is not read for columns (LibreOffice also adds the automatic title).",
    "point-colours": "The series colour is right; the two c:dPt colours of the second series are missing.",
    "fills-outlines": "Solid accent fills: the gradient, the empty fill and the dashed outline are not read.",
    "plot-area-fill": "The chart's and the plot area's fills and the border are not drawn.",
}


def _charts(deck: Path, outdir: Path, dpi: int) -> list[dict]:
    """`tessaly charts` on `deck`: its records (one per chart)."""
    run = subprocess.run([sys.executable, "-m", "tessaly", "charts", str(deck), str(outdir), "--dpi", str(dpi)],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"tessaly charts {deck} failed: {run.stderr.strip()[-500:]}")
    return [json.loads(line) for line in run.stdout.splitlines() if line.strip()]


def _boxes(deck: Path, scale: float) -> dict[int, list[tuple[int, tuple[int, int, int, int]]]]:
    """Per slide number, every chart's (shape id, pixel box) at `scale` pixels per EMU."""
    from pptx import Presentation

    prs = Presentation(str(deck))
    out: dict[int, list[tuple[int, tuple[int, int, int, int]]]] = {}
    for n, slide in enumerate(prs.slides, start=1):
        for shape in slide.shapes:
            if getattr(shape, "has_chart", False):
                box = (round(shape.left * scale), round(shape.top * scale),
                       round((shape.left + shape.width) * scale), round((shape.top + shape.height) * scale))
                out.setdefault(n, []).append((shape.shape_id, box))
    return out


def _small(img: Image.Image) -> Image.Image:
    h = max(1, round(img.height * PANEL_WIDTH / img.width))
    return img.convert("RGB").resize((PANEL_WIDTH, h), Image.Resampling.LANCZOS)


def _pair(ours: Image.Image, theirs: Image.Image, note: str) -> Image.Image:
    a, b = _small(ours), _small(theirs)
    head, gap = 18, 8
    sheet = Image.new("RGB", (2 * PANEL_WIDTH + gap, max(a.height, b.height) + head), "white")
    d = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(str(reference.FONT), 12)
    d.text((2, 2), f"tessaly today{note}", font=font, fill=(60, 60, 60))
    d.text((PANEL_WIDTH + gap + 2, 2), "LibreOffice Impress", font=font, fill=(60, 60, 60))
    sheet.paste(a, (0, head))
    sheet.paste(b, (PANEL_WIDTH + gap, head))
    for x, im in ((0, a), (PANEL_WIDTH + gap, b)):
        d.rectangle((x, head, x + im.width - 1, head + im.height - 1), outline=(190, 190, 190))
    # A small palette keeps the gallery light; charts have few colours.
    return sheet.quantize(colors=96, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


def _status(records: list[dict]) -> str:
    kinds = sorted({r["kind"] or "?" for r in records})
    statuses = sorted({r["status"] for r in records})
    text = "/".join(kinds) + ": " + "/".join(statuses)
    warnings = sorted({r["warning"] for r in records if r["warning"]})
    return text + ("; " + "; ".join(warnings) if warnings else "")


def build(docs: Path, work: Path) -> list[dict]:
    kinds_dir = docs / "kinds"
    kinds_dir.mkdir(parents=True, exist_ok=True)
    built = work / "chart_kinds.pptx"
    kinds = chart_kinds.build(built)
    lo_copy = reference.libreoffice_convert(built, "pptx", work / "lo-saved")
    kept_lo_copy = docs / "chart_kinds-libreoffice.pptx"
    shutil.copyfile(lo_copy, kept_lo_copy)

    from pptx import Presentation

    slide_width = Presentation(str(built)).slide_width
    scale = PAGE_WIDTH / slide_width
    dpi = round(PAGE_WIDTH * EMU_PER_INCH / slide_width)
    ours_built = _charts(built, work / "ours-built", dpi)
    ours_lo = _charts(lo_copy, work / "ours-lo", dpi)
    pages_built = {int(p.stem[5:]): p for p in reference.libreoffice_pages(built, PAGE_WIDTH, work / "lo-built")}
    pages_lo = {int(p.stem[5:]): p for p in reference.libreoffice_pages(lo_copy, PAGE_WIDTH, work / "lo-lo")}
    boxes = _boxes(built, scale)

    rows = []
    for number, key, title in kinds:
        recs = [r for r in ours_built if r["slide"] == number]
        recs_lo = [r for r in ours_lo if r["slide"] == number]
        charts = boxes[number]
        x0 = min(b[0] for _, b in charts)
        y0 = min(b[1] for _, b in charts)
        x1 = max(b[2] for _, b in charts)
        y1 = max(b[3] for _, b in charts)
        theirs = Image.open(pages_built[number]).convert("RGB").crop((x0, y0, x1, y1))
        ours = Image.new("RGBA", theirs.size, (255, 255, 255, 255))
        for rec in recs:
            if rec["path"]:
                layer = Image.open(rec["path"]).convert("RGBA")
                box = dict(charts)[rec["shape_id"]]
                ours.alpha_composite(layer, (box[0] - x0, box[1] - y0))
        drawn = any(r["status"] == "drawn" for r in recs)
        note = "" if drawn else ": not drawn (the renderer's placeholder)"
        s = reference.score(ours, theirs)
        lo_self = reference.score(Image.open(pages_lo[number]), Image.open(pages_built[number]))
        image = kinds_dir / f"{number:02d}-{key}.png"
        _pair(ours, theirs, note).save(image, optimize=True)
        rows.append({"slide": number, "key": key, "title": title, "ours": _status(recs),
                     "ours_libreoffice_saved": _status(recs_lo), "score": round(s, 3),
                     "libreoffice_resave_score": round(lo_self, 3), "image": image.relative_to(docs).as_posix()})
    (docs / "kinds.json").write_text(json.dumps(rows, indent=1) + "\n", encoding="utf-8")
    return rows


HEAD = """# Chart kinds: tessaly today beside LibreOffice Impress

This is the "before" of the chart renderer's gallery. `tools/chart_kinds.py`
builds a deck with one slide per chart kind and feature (python-pptx's chart
API where it can, chart XML written the way PowerPoint writes it where it
cannot); `chart_kinds-libreoffice.pptx` is that deck opened and saved again by
LibreOffice Impress 7.4, to see how another producer writes the same charts.
`tools/chart_gallery.py` regenerates everything here:

    python tools/chart_gallery.py          # needs soffice, pdftoppm, numpy

Per kind: what `tessaly charts` reports today for the built deck and for
LibreOffice's copy (chart-type elements: status; warning), and the chart area
as we draw it (left; white where we draw nothing, where the slide renderer
would draw its placeholder) beside LibreOffice's drawing of the built deck
(right). *Score* is `tools/reference.py`'s page score of the two crops (1 is
alike). On a chart crop it judges filled charts well and sparse ones weakly: a
white area against a scatter or line chart still scores 0.93 to 0.95, against
columns or a pie 0.5 to 0.8; read the pictures and the notes. *LO re-save* is
the same score between LibreOffice's drawings of the built deck and of its
own re-saved copy: how much of a chart survives LibreOffice's writer.

The deck's theme has a white accent6, which shows in the c:style 8 and six-series
slides. Other producers' charts in the suite: the older gallery in this folder
(`make_gallery.py`) and `tests/data/saved-by-libreoffice.pptx`.

"""


def write_readme(docs: Path, rows: list[dict]) -> None:
    drawn = sum(1 for r in rows if ": drawn" in r["ours"])
    lines = [HEAD, f"Today {drawn} of {len(rows)} slides are drawn natively, most of them with something missing "
                   "or wrong (the notes under each picture); the rest get the placeholder.\n\n",
             "| # | Kind | tessaly charts (built deck) | tessaly charts (LibreOffice's copy) | Score | LO re-save |\n",
             "|---|---|---|---|---|---|\n"]
    for r in rows:
        lines.append(f"| {r['slide']} | [{r['key']}](#{r['slide']}-{r['key']}) | {r['ours']} | "
                     f"{r['ours_libreoffice_saved']} | {r['score']:.3f} | {r['libreoffice_resave_score']:.3f} |\n")
    lines.append("\n")
    for r in rows:
        note = NOTES.get(r["key"], "")
        lines.append(f"## {r['slide']} {r['key']}\n\n{r['title']}. Ours: {r['ours']}. "
                     f"LibreOffice's copy: {r['ours_libreoffice_saved']}. Score {r['score']:.3f}.\n\n"
                     + (f"{note}\n\n" if note else "") +
                     f"![{r['key']}: tessaly today, LibreOffice Impress]({r['image']})\n\n")
    (docs / "README.md").write_text("".join(lines), encoding="utf-8")


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--docs", type=Path, default=TOOLS.parent / "docs" / "charts")
    p.add_argument("--work", type=Path, help="keep the intermediate files here (default: a temporary directory)")
    args = p.parse_args(argv)
    if not reference.available():
        print(f"chart_gallery: skipped: LibreOffice is not installed ({reference.INSTALL_HINT})", file=sys.stderr)
        return 3
    if args.work is not None:
        args.work.mkdir(parents=True, exist_ok=True)
        rows = build(args.docs, args.work)
    else:
        with tempfile.TemporaryDirectory(prefix="chart-gallery-") as tmp:
            rows = build(args.docs, Path(tmp))
    write_readme(args.docs, rows)
    for r in rows:
        print(f"{r['slide']:3d} {r['key']:26s} {r['score']:.3f}  {r['ours']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

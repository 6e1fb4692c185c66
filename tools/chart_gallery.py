"""Write docs/charts/README.md: every chart kind, our drawing beside LibreOffice Impress's.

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


# What the pictures show, looked at when the gallery was made (render_chart beside
# LibreOffice Impress 7.4). Keep in step when regenerating.
NOTES: dict[str, str] = {
    "column-clustered": "As LibreOffice: the same axis (0 to 180, a unit more past a maximum on a tick), gaps and legend.",
    "bar-clustered": "Series run upwards in each group and the legend keeps series order; LibreOffice lists the "
                     "legend backwards for horizontal bars.",
    "line": "Points at category centres, negative points inside the scale, labels on the zero line (next to the axis) "
            "as LibreOffice; our lines are PowerPoint's 2.25 pt, LibreOffice's thinner.",
    "area": "Later series are drawn in front of earlier ones; LibreOffice draws the first series in front here, "
            "which hides Cash flow.",
    "area-stacked-100": "Our value axis shows percentages, as a presentation program does; LibreOffice 0 to 1.",
    "pie": "Value labels inside the slices near the rim (best fit).",
    "doughnut-two-rings": "The first series is the inner ring, as LibreOffice.",
    "pie-of-pie": "Drawn as one pie of all the points, with the warning; LibreOffice does the same.",
    "scatter-smooth": "Drawn smooth as c:smooth says; LibreOffice draws this chart with straight segments.",
    "radar": "Our web has a ring per major unit with its value; LibreOffice labels only the ends.",
    "3d-column-clustered": "3-D kinds are drawn as their flat counterparts, with the warning \"3-D chart drawn flat\".",
    "3d-column": "Flat, with the warning; LibreOffice draws the series one behind the other in depth.",
    "3d-pie": "Flat, with the warning.",
    "3d-line": "Flat, with the warning; LibreOffice draws ribbons.",
    "3d-area": "Flat, with the warning.",
    "missing-points": "A missing point is a gap in the line (c:dispBlanksAs gap); the points after it keep their months.",
    "missing-points-columns": "Missing points leave their slots empty; later values stay at their categories.",
    "number-format-axis": "Axis labels in the axis's own format (sourceLinked 0), value labels in the series' format.",
    "date-axis": "Points placed in time (a slot per day), labels at month starts in the axis's format, as "
                 "LibreOffice lays the axis out.",
    "date-axis-months": "Columns at their months with the empty months left free, a label every two months "
                        "(c:majorUnit 2, months).",
    "axis-reversed": "Categories from the right with the value axis there, values downwards with the labels above, "
                     "as LibreOffice.",
    "axis-crowded": "Labels turned 45 degrees, the first one given room; LibreOffice also turns them.",
    "bar-long-labels": "The long category names fit on one line, as in LibreOffice; names wider than half the "
                       "chart would wrap.",
    "title-auto": "A one-series chart without c:title and with autoTitleDeleted 0 gets its series name as title, as "
                  "PowerPoint shows it; LibreOffice shows none.",
    "title-long": "The long title wraps inside the chart.",
    "legend-positions": "Legends at t, b, l, r and tr; the chart-wide 18 pt text (c:txPr) is drawn at 18 pt, where "
                        "LibreOffice draws smaller text.",
    "style-1": "c:style 1: greys; our order of shades differs a little from LibreOffice's.",
    "style-42": "c:style 42 uses the accents as style 2 does (white accent6 for S6); LibreOffice draws it in pale "
                "greys.",
    "six-series": "The sixth series is white: the deck's accent6 is white.",
    "fills-outlines": "Gradient, empty fill and dashed outline as the XML says, in the legend too.",
    "trendlines-error-bars": "Trendlines and error bars where the XML puts them, the moving average from its "
                             "second point, trendlines in the legend after the series; LibreOffice also writes each "
                             "trendline's equation, which this XML does not ask for (no c:dispEq).",
    "trendlines-scatter": "The polynomial and exponential fits and the 10 % error bars in x and y, the axes "
                          "widened to hold the error bars; trendlines in the legend.",
    "gradient-radial": "Path gradients drawn radial: the circle from the bar's centre, the rectangle from its top "
                       "left corner (the a:fillToRect focus).",
    "plot-area-fill": "The chart's fill and border and the plot area's fill are drawn.",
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
    d.text((2, 2), f"tessaly{note}", font=font, fill=(60, 60, 60))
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


HEAD = """# Chart kinds: tessaly's chart renderer beside LibreOffice Impress

`tools/chart_kinds.py` builds a deck with one slide per chart kind and feature
(python-pptx's chart API where it can, chart XML written the way PowerPoint
writes it where it cannot); `chart_kinds-libreoffice.pptx` is that deck opened
and saved again by LibreOffice Impress 7.4, to see how another producer writes
the same charts. `tools/chart_gallery.py` regenerates everything here:

    python tools/chart_gallery.py          # needs soffice, pdftoppm, numpy

Per kind: what `tessaly charts` reports for the built deck and for
LibreOffice's copy (chart-type elements: status; warning), and the chart area
as `tessaly.chart.render_chart` draws it (left) beside LibreOffice's drawing of
the built deck (right). *Score* is `tools/reference.py`'s page score of the two
crops (1 is alike). On a chart crop it judges filled charts well and sparse
ones weakly: a white area against a scatter or line chart still scores 0.93 to
0.95, against columns or a pie 0.5 to 0.8; read the pictures and the notes.
*Before* is the same score for the drawing before the renderer (`draw_chart`'s
three kinds, white where it drew nothing; `before.json`). *LO re-save* is the
score between LibreOffice's drawings of the built deck and of its own re-saved
copy: how much of a chart survives LibreOffice's writer.

The deck's theme has a white accent6, which shows in the c:style 8 and six-series
slides. Other producers' charts in the suite: the older gallery in this folder
(`make_gallery.py`) and `tests/data/saved-by-libreoffice.pptx`.

"""


def write_readme(docs: Path, rows: list[dict]) -> None:
    drawn = sum(1 for r in rows if ": drawn" in r["ours"])
    before_path = docs / "before.json"
    before = ({r["key"]: r["score"] for r in json.loads(before_path.read_text(encoding="utf-8"))}
              if before_path.exists() else {})
    lines = [HEAD, f"{drawn} of {len(rows)} slides are drawn; what a drawing leaves out is in its warning "
                   "and the notes under each picture.\n\n",
             "| # | Kind | tessaly charts (built deck) | tessaly charts (LibreOffice's copy) | Score | Before | LO re-save |\n",
             "|---|---|---|---|---|---|---|\n"]
    for r in rows:
        was = f"{before[r['key']]:.3f}" if r["key"] in before else ""
        lines.append(f"| {r['slide']} | [{r['key']}](#{r['slide']}-{r['key']}) | {r['ours']} | "
                     f"{r['ours_libreoffice_saved']} | {r['score']:.3f} | {was} | {r['libreoffice_resave_score']:.3f} |\n")
    lines.append("\n")
    for r in rows:
        note = NOTES.get(r["key"], "")
        lines.append(f"## {r['slide']} {r['key']}\n\n{r['title']}. Ours: {r['ours']}. "
                     f"LibreOffice's copy: {r['ours_libreoffice_saved']}. Score {r['score']:.3f}.\n\n"
                     + (f"{note}\n\n" if note else "") +
                     f"![{r['key']}: tessaly, LibreOffice Impress]({r['image']})\n\n")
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

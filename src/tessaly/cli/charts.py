"""The charts command: draw every chart of a deck to a PNG."""

import argparse
from collections.abc import Iterable, Iterator
from pathlib import Path
from typing import Any

from tessaly.cli import common


def chart_shapes(shapes: Iterable[Any]) -> Iterator[Any]:
    """Every chart shape below `shapes`, groups entered, in document order."""
    for shape in shapes:
        if getattr(shape, "has_chart", False):
            yield shape
        elif hasattr(shape, "shapes"):  # a group
            yield from chart_shapes(shape.shapes)


def chart_kind(shape: Any) -> str | None:
    """The chart-type elements of the chart's plot area, e.g. "barChart" or "barChart+lineChart"."""
    from tessaly.chart import _chart_caches

    return "+".join(kind for kind, _ in _chart_caches(shape.chart._chartSpace)) or None


@common.names_decks(lambda args: [args.deck])
def charts(args: argparse.Namespace) -> int:
    from tessaly.chart import RENDERED_KINDS, render_chart
    from tessaly.opener import open_presentation
    from tessaly.render import RenderContext
    from tessaly.shapes import shape_box_px

    password = common.resolve_password(args, [args.deck])
    common.check_password(args.deck, args.deck, password)
    prs = open_presentation(args.deck, password=password)
    outdir = Path(args.outdir)  # made when the first picture is written
    found = False
    writer = common.RecordWriter(pretty=args.pretty)
    for number, slide in enumerate(prs.slides, start=1):
        for shape in chart_shapes(slide.shapes):
            found = True
            ctx = RenderContext(prs, slide, dpi=args.dpi)
            record = {"slide": number, "shape_id": shape.shape_id, "name": shape.name,
                      "kind": None, "status": "failed", "warning": None, "path": None}
            try:
                record["kind"] = chart_kind(shape)
                kinds = (record["kind"] or "").split("+")
                box = shape_box_px(shape, ctx)
                if not any(kind in RENDERED_KINDS for kind in kinds):
                    record["status"] = "unsupported"
                    record["warning"] = f"chart '{shape.name}': no chart kind the renderer draws"
                elif box is None or box[2] < 10 or box[3] < 10:
                    record["status"] = "drawn"
                    record["warning"] = "nothing drawn: the chart has no box of 10 pixels or more"
                else:
                    image = render_chart(shape, width=max(1, round(box[2])), height=max(1, round(box[3])), ctx=ctx)
                    record["status"] = "drawn"
                    record["warning"] = "; ".join(image.info["warnings"]) or None
                    outdir.mkdir(parents=True, exist_ok=True)
                    path = outdir / f"slide{number}_{shape.shape_id}.png"
                    with common._atomic_output(path) as tmp:
                        image.save(tmp, format="PNG")
                    record["path"] = str(path)
            except Exception as exc:  # a chart part that cannot be read: report it, go on
                record["status"] = "failed"
                record["warning"] = f"chart '{shape.name}' could not be read ({type(exc).__name__}: {exc})"
            writer.write(record)
    writer.close()
    if not found:
        common.warn(f"no charts in {args.deck}; nothing written")
    return common.OK


def add_commands(commands: "argparse._SubParsersAction[argparse.ArgumentParser]") -> None:
    p = commands.add_parser("charts",
                            help="draw every chart to a PNG in OUTDIR, one JSON record per chart")
    p.add_argument("deck", metavar="DECK", help="path of the .pptx deck")
    p.add_argument("outdir", metavar="OUTDIR", type=common.outdir_argument,
                   help="directory for the PNG files (created if missing)")
    p.add_argument("--dpi", type=common.positive_int, default=96, metavar="N", help="pixels per inch (default 96)")
    common.add_password_options(p)
    common.add_limit_options(p)
    common.add_output_options(p)
    p.set_defaults(run=charts)

"""The ``tessaly`` command line: ``tessaly <command> DECK ...``.

Each subcommand prints plain data (JSON, or one path per line) on stdout.
Failures print one line on stderr and exit with status 1, without a traceback.
"""

import argparse
import contextlib
import json
import os
import sys
import tempfile
from pathlib import Path


def _print_json(data):
    json.dump(data, sys.stdout, indent=2, ensure_ascii=False)
    sys.stdout.write("\n")


def _text(args):
    from tessaly.extract import extract_text

    _print_json(extract_text(args.deck, password=args.password))


def _tables(args):
    from tessaly.extract import extract_tables

    _print_json(extract_tables(args.deck, password=args.password))


def _images(args):
    from tessaly.extract import extract_images

    for path in extract_images(args.deck, args.outdir, password=args.password):
        print(path)


def _meta(args):
    from tessaly.extract import extract_metadata

    _print_json(extract_metadata(args.deck, password=args.password))


def _font(args):
    import os

    from tessaly.fonts import find_font, was_substituted

    font, faux_bold = find_font(args.family, args.size, args.bold, args.italic)
    # Pillow's own default font is loaded from memory: it has no file.
    path = getattr(font, "path", None)
    from_file = isinstance(path, (str, os.PathLike))
    family, style = font.getname() if hasattr(font, "getname") else (None, None)
    _print_json({
        "family": args.family,
        "bold": args.bold,
        "italic": args.italic,
        "size": args.size,
        "file": os.fspath(path) if from_file else None,
        "face": font.index if from_file else None,
        "font_family": family,
        "font_style": style,
        "faux_bold": bool(faux_bold),
        "substitute": was_substituted(args.family),
    })


def _chart_shapes(shapes):
    """Every chart shape below `shapes`, groups entered, in document order."""
    for shape in shapes:
        if getattr(shape, "has_chart", False):
            yield shape
        elif hasattr(shape, "shapes"):  # a group
            yield from _chart_shapes(shape.shapes)


def _chart_kind(shape):
    """The chart-type elements of the chart's plot area, e.g. "barChart" or "barChart+lineChart"."""
    from tessaly.chart import _C

    plot_area = shape.chart._chartSpace.find(".//" + _C + "plotArea")
    if plot_area is None:
        return None
    names = [child.tag.split("}")[-1] for child in plot_area if isinstance(child.tag, str)]
    return "+".join(n for n in names if n.endswith("Chart")) or None


def _charts(args):
    from pathlib import Path

    from tessaly.chart import draw_chart
    from tessaly.opener import open_presentation
    from tessaly.render import RenderContext
    from tessaly.shapes import shape_box_px

    prs = open_presentation(args.deck, password=args.password)
    outdir = Path(args.outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    for number, slide in enumerate(prs.slides, start=1):
        for shape in _chart_shapes(slide.shapes):
            # Each chart gets a transparent canvas of its own.
            ctx = RenderContext(prs, slide, dpi=args.dpi)
            record = {"slide": number, "shape_id": shape.shape_id, "name": shape.name,
                      "kind": None, "status": "failed", "warning": None, "path": None}
            try:
                record["kind"] = _chart_kind(shape)
                drawn = draw_chart(shape, ctx)
                box = shape_box_px(shape, ctx)
            except Exception as exc:  # a chart part that cannot be read: report it, go on
                record["warning"] = f"chart '{shape.name}' could not be read ({type(exc).__name__}: {exc})"
                drawn = box = None
            else:
                record["warning"] = ctx.warnings[-1] if ctx.warnings else None
                if not drawn:
                    record["status"] = "failed" if ctx.warnings else "unsupported"
                else:
                    record["status"] = "drawn"
                    if box is not None and box[2] >= 10 and box[3] >= 10:
                        left, top = round(box[0]), round(box[1])
                        crop = (left, top, left + max(1, round(box[2])), top + max(1, round(box[3])))
                        path = outdir / f"slide{number}_{shape.shape_id}.png"
                        ctx.canvas.crop(crop).save(path)
                        record["path"] = str(path)
                    else:
                        record["warning"] = "nothing drawn: the chart has no box of 10 pixels or more"
            print(json.dumps(record, ensure_ascii=False))


def _positive_int(text):
    value = int(text)
    if value <= 0:
        raise argparse.ArgumentTypeError(f"must be a positive number, not {text}")
    return value


@contextlib.contextmanager
def _atomic_output(path):
    """Yield a temporary path next to *path*; on success it replaces *path* in one rename.

    On failure the temporary file is removed and *path* is left as it was. The new file
    gets the mode of the file it replaces, or the usual mode for a new file.
    """
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=path.parent, prefix=f".{path.name}.", suffix=".tmp")
    os.close(fd)
    try:
        yield Path(tmp)
        try:
            mode = path.stat().st_mode & 0o7777
        except FileNotFoundError:
            umask = os.umask(0)
            os.umask(umask)
            mode = 0o666 & ~umask
        os.chmod(tmp, mode)
        os.replace(tmp, path)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(tmp)
        raise


def _save(prs, out):
    with _atomic_output(out) as tmp:
        prs.save(str(tmp))
    print(out)


def _slide_positions(numbers, count, what):
    """0-based positions for 1-based slide numbers (negative ones count from the end)."""
    positions = []
    for number in numbers:
        if not (1 <= number <= count or -count <= number <= -1):
            raise ValueError(f"{what}: slide {number} out of range (the deck has {count} slides)")
        positions.append(number - 1 if number > 0 else count + number)
    return positions


def _split(args):
    import shutil

    from tessaly.collator import split

    outdir = Path(args.outdir)
    created = not outdir.exists()
    outdir.mkdir(parents=True, exist_ok=True)
    # The parts are written into a private directory inside OUTDIR and renamed into
    # place only when all of them were written.
    staging = Path(tempfile.mkdtemp(dir=outdir, prefix=".tessaly-split-"))
    try:
        written = split(args.deck, staging, per_file=args.per_file, password=args.password)
        finished = []
        for path in written:
            final = outdir / path.name
            os.replace(path, final)
            finished.append(final)
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        if created:
            with contextlib.suppress(OSError):
                outdir.rmdir()
        raise
    shutil.rmtree(staging, ignore_errors=True)
    for path in finished:
        print(path)


def _merge(args):
    from tessaly.collator import merge

    with _atomic_output(args.out) as tmp:
        merge([args.first, *args.rest], tmp, password=args.password)
    print(args.out)


def _delete(args):
    from tessaly.collator import delete_slide
    from tessaly.opener import open_presentation

    prs = open_presentation(args.deck, args.password)
    positions = _slide_positions(args.index, len(prs.slides), "delete")
    if len(set(positions)) != len(positions):
        raise ValueError("delete: a slide is named more than once")
    for position in sorted(positions, reverse=True):
        delete_slide(prs, position)
    _save(prs, args.out)


def _reorder(args):
    from tessaly.collator import reorder_slides
    from tessaly.opener import open_presentation

    try:
        numbers = [int(item) for item in args.order.split(",")]
    except ValueError:
        raise ValueError(f"reorder: ORDER must be slide numbers separated by commas, got {args.order!r}") from None
    prs = open_presentation(args.deck, args.password)
    count = len(prs.slides)
    if sorted(numbers) != list(range(1, count + 1)):
        raise ValueError(f"reorder: ORDER must name every slide 1..{count} exactly once, got {args.order}")
    reorder_slides(prs, [n - 1 for n in numbers])
    _save(prs, args.out)


def _add_deck(parser, password=True):
    parser.add_argument("deck", help="path of the .pptx deck")
    if password:
        parser.add_argument("--password", default=None, help="password of an encrypted deck")


def build_parser():
    parser = argparse.ArgumentParser(prog="tessaly", description="Work with .pptx decks.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    text = commands.add_parser("text", help="slide titles, texts and notes as JSON")
    _add_deck(text)
    text.set_defaults(run=_text)

    tables = commands.add_parser("tables", help="every table as rows of cell texts, JSON")
    _add_deck(tables)
    tables.set_defaults(run=_tables)

    images = commands.add_parser("images", help="write each distinct picture to OUTDIR, print the paths")
    _add_deck(images)
    images.add_argument("outdir", help="directory for the image files (created if missing)")
    images.set_defaults(run=_images)

    meta = commands.add_parser("meta", help="core properties, slide count and size as JSON")
    _add_deck(meta)
    meta.set_defaults(run=_meta)

    charts = commands.add_parser("charts", help="draw every chart to a PNG in OUTDIR, one JSON line per chart")
    _add_deck(charts)
    charts.add_argument("outdir", help="directory for the PNG files (created if missing)")
    charts.add_argument("--dpi", type=_positive_int, default=96, metavar="N", help="pixels per inch (default 96)")
    charts.set_defaults(run=_charts)

    font = commands.add_parser("font", help="the font file and face a font request resolves to, JSON")
    font.add_argument("family", help="font family as a deck names it, e.g. Calibri")
    font.add_argument("--bold", action="store_true", help="ask for a bold face")
    font.add_argument("--italic", action="store_true", help="ask for an italic face")
    font.add_argument("--size", type=int, default=12, metavar="PX", help="size in pixels (default 12)")
    font.set_defaults(run=_font)

    pw_help = "password of encrypted input decks"

    split = commands.add_parser("split", help="cut a deck into files of N slides, print their paths",
                                description="Cut DECK into files of N consecutive slides each, named "
                                "<stem>_<first slide number>.pptx in OUTDIR; prints their paths.")
    split.add_argument("deck", metavar="DECK", help="path of the .pptx deck")
    split.add_argument("outdir", metavar="OUTDIR", help="directory for the parts (created if missing)")
    split.add_argument("--per-file", type=int, default=1, metavar="N",
                       help="slides per output file (default 1)")
    split.add_argument("--password", default=None, help=pw_help)
    split.set_defaults(run=_split)

    merge = commands.add_parser("merge", help="append the slides of decks to the first deck, write OUT",
                                description="Write OUT: the first DECK (its size, masters and theme) "
                                "followed by the slides of the other decks, in order.")
    merge.add_argument("out", metavar="OUT", help="path of the merged deck to write")
    merge.add_argument("first", metavar="DECK", help="the base deck")
    merge.add_argument("rest", metavar="DECK", nargs="+", help="decks whose slides are appended")
    merge.add_argument("--password", default=None, help=pw_help + " (one password for all)")
    merge.set_defaults(run=_merge)

    delete = commands.add_parser("delete", help="write a copy of a deck without some slides",
                                 description="Write OUT: DECK without the slides numbered INDEX.")
    delete.add_argument("deck", metavar="DECK", help="path of the .pptx deck (left unchanged unless it is also OUT)")
    delete.add_argument("index", type=int, nargs="+", metavar="INDEX",
                        help="slide numbers to remove, counted from 1 (-1 is the last slide)")
    delete.add_argument("-o", "--out", required=True, help="path of the deck to write")
    delete.add_argument("--password", default=None, help=pw_help)
    delete.set_defaults(run=_delete)

    reorder = commands.add_parser("reorder", help="write a copy of a deck with its slides in a new order",
                                  description="Write OUT: the slides of DECK in the order ORDER.")
    reorder.add_argument("deck", metavar="DECK", help="path of the .pptx deck (left unchanged unless it is also OUT)")
    reorder.add_argument("order", metavar="ORDER",
                         help="every slide number once, counted from 1 and separated by commas: "
                         "3,1,2 puts the third slide first")
    reorder.add_argument("-o", "--out", required=True, help="path of the deck to write")
    reorder.add_argument("--password", default=None, help=pw_help)
    reorder.set_defaults(run=_reorder)

    return parser


def main(argv=None):
    args = build_parser().parse_args(argv)
    try:
        args.run(args)
    except KeyboardInterrupt:
        return 130
    except Exception as exc:  # one clear line for the user, no traceback
        print(f"tessaly: error: {exc}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The reading commands: text, tables, meta and images, over one or many decks."""

import argparse
import csv
import functools
import io
import sys
from collections.abc import Iterable, Iterator
from pathlib import Path
from typing import TYPE_CHECKING, Any

from tessaly.cli import common
from tessaly.cli.common import Options, Record

if TYPE_CHECKING:
    from pptx.presentation import Presentation

    from tessaly.fastread import Picture


# --- workers (run in worker processes: plain module-level functions) ---------

ENGINES = {
    # The native package reader; it hands a deck it cannot read with certainty
    # to tessaly.extract itself, so both give the same records.
    "fast": "tessaly.fastread",
    # python-pptx's object model, through tessaly.extract.
    "pptx": "tessaly.extract",
}


def _reader(options: Options, name: str) -> Any:
    import importlib

    engine = options.get("engine", "fast")
    reader = getattr(importlib.import_module(ENGINES[engine]), name)
    if engine == "fast" and common.limit_keywords(options):
        return functools.partial(reader, **common.limit_keywords(options))
    return reader


def text_work(label: str, path: str, index: int, options: Options) -> list[Record]:
    extract_text = _reader(options, "extract_text")
    common.check_password(path, label, options["password"], options.get("engine"))
    records: list[Record] = extract_text(path, password=options["password"])
    return records


def tables_work(label: str, path: str, index: int, options: Options) -> list[Record]:
    extract_tables = _reader(options, "extract_tables")
    common.check_password(path, label, options["password"], options.get("engine"))
    tables: list[Record] = extract_tables(path, password=options["password"])
    csv_dir = options.get("csv_dir")
    if not csv_dir:
        return tables
    # One file per table: slide<N>_table<K>.csv, K counting the tables of a slide from 1.
    outdir = common.deck_outdir(csv_dir, options, index)
    planned: list[tuple[Path, bytes]] = []
    records: list[Record] = []
    per_slide: dict[int, int] = {}
    for table in tables:
        k = per_slide[table["slide"]] = per_slide.get(table["slide"], 0) + 1
        target = outdir / f"slide{table['slide']}_table{k}.csv"
        planned.append((target, _csv_text(table["rows"]).encode("utf-8")))
        records.append({"slide": table["slide"], "table": k, "path": str(target)})
    outdir.mkdir(parents=True, exist_ok=True)
    common.write_files(planned, options["force"])
    return records


def meta_work(label: str, path: str, index: int, options: Options) -> list[Record]:
    extract_metadata = _reader(options, "extract_metadata")
    common.check_password(path, label, options["password"], options.get("engine"))
    return [extract_metadata(path, password=options["password"])]


def _picture_shapes(shapes: Iterable[Any]) -> Iterator[Any]:
    """Every picture below *shapes* as extract_images takes it, groups entered where they stand."""
    from pptx.enum.shapes import MSO_SHAPE_TYPE

    from tessaly.extract import _is_picture

    for shape in shapes:
        if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
            yield from _picture_shapes(shape.shapes)
        elif _is_picture(shape):
            yield shape


def plan_pictures(prs: "Presentation", outdir: str | Path
                  ) -> tuple[list[tuple[Path, bytes]], list[Record], dict[tuple[int, int], Path]]:
    """The picture files of a deck as extract_images names them (slide<N>_<shape id>.<ext>,
    the first occurrence of each content), and the pictures that cannot be read.

    Returns (planned, records, names): planned is a list of (path, bytes); records
    one per written or skipped picture; names maps a shape's (slide, shape id) to its file.
    """
    from tessaly.extract import _image_name

    planned: list[tuple[Path, bytes]] = []
    records: list[Record] = []
    seen: dict[str, Path] = {}
    names: dict[tuple[int, int], Path] = {}
    for number, slide in enumerate(prs.slides, start=1):
        for shape in _picture_shapes(slide.shapes):
            try:
                img = shape.image
                sha1, name, blob = img.sha1, _image_name(number, shape, img), img.blob
            except Exception as exc:  # linked, missing or damaged picture: report it, go on
                reason = f"{type(exc).__name__}: {exc}" if str(exc) else type(exc).__name__
                records.append({"slide": number, "shape_id": shape.shape_id, "name": shape.name,
                                "path": None, "skipped": reason})
                continue
            if sha1 in seen:
                names[(number, shape.shape_id)] = seen[sha1]
                continue
            path = Path(outdir) / name
            seen[sha1] = names[(number, shape.shape_id)] = path
            planned.append((path, blob))
            records.append({"slide": number, "shape_id": shape.shape_id, "name": shape.name,
                            "path": str(path), "skipped": None})
    return planned, records, names


def plan_pictures_fast(pictures: "Iterable[Picture]", outdir: str | Path
                       ) -> tuple[list[tuple[Path, bytes]], list[Record], dict[tuple[int, int], Path]]:
    """plan_pictures over the pictures tessaly.fastread read (Reading.pictures, or
    read_pictures()): the same files, records and names, each image's bytes read
    only for the file that holds it."""
    planned: list[tuple[Path, bytes]] = []
    records: list[Record] = []
    seen: dict[str, Path] = {}
    names: dict[tuple[int, int], Path] = {}
    for picture in pictures:
        if picture.skipped is not None or picture.sha1 is None or picture.filename is None:
            records.append({"slide": picture.slide, "shape_id": picture.shape_id, "name": picture.name,
                            "path": None, "skipped": picture.skipped})
            continue
        key = (picture.slide, picture.shape_id)
        if picture.sha1 in seen:
            names[key] = seen[picture.sha1]
            continue
        path = Path(outdir) / picture.filename
        seen[picture.sha1] = names[key] = path
        data = picture.data()
        assert data is not None  # a picture that was read has its bytes
        planned.append((path, data))
        records.append({"slide": picture.slide, "shape_id": picture.shape_id, "name": picture.name,
                        "path": str(path), "skipped": None})
    return planned, records, names


def images_work(label: str, path: str, index: int, options: Options) -> list[Record]:
    common.check_password(path, label, options["password"], options.get("engine"))
    outdir = common.deck_outdir(options["outdir"], options, index)
    if options.get("engine", "fast") == "fast":
        from tessaly.fastread import read_pictures

        planned, records, _ = plan_pictures_fast(read_pictures(path, password=options["password"], **common.limit_keywords(options)), outdir)
    else:
        from tessaly.opener import open_presentation

        prs = open_presentation(path, options["password"])
        planned, records, _ = plan_pictures(prs, outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    common.write_files(planned, options["force"])
    return records


def _csv_text(rows: list[list[str]]) -> str:
    buf = io.StringIO()
    csv.writer(buf, lineterminator="\n").writerows(rows)
    return buf.getvalue()


# --- commands (run in the main process) --------------------------------------------


def text(args: argparse.Namespace) -> int:
    return common.run_decks(args, text_work, {"engine": args.engine})


def tables(args: argparse.Namespace) -> int:
    if not args.csv:
        return common.run_decks(args, tables_work, {"csv_dir": args.csv_dir, "engine": args.engine},
                                files=args.csv_dir is not None)

    def emit(inputs: common.Inputs) -> common.Emit:
        first = [True]

        def write_blocks(label: str, tables: list[Record]) -> None:
            for table in tables:
                if not first[0]:
                    sys.stdout.write("\n")
                first[0] = False
                if inputs.several:
                    sys.stdout.write(f"# {label} slide {table['slide']}\n")
                sys.stdout.write(_csv_text(table["rows"]))
            sys.stdout.flush()

        return write_blocks

    return common.run_decks(args, tables_work, {"engine": args.engine}, emit)


def meta(args: argparse.Namespace) -> int:
    return common.run_decks(args, meta_work, {"engine": args.engine})


def images(args: argparse.Namespace) -> int:
    return common.run_decks(args, images_work, {"outdir": args.outdir, "engine": args.engine}, files=True)


def add_commands(commands: "argparse._SubParsersAction[argparse.ArgumentParser]") -> None:
    text_p = commands.add_parser("text", help="slide titles, texts and notes, one JSON record per slide")
    _add_decks(text_p)
    add_engine(text_p)
    text_p.set_defaults(run=text)

    tables_p = commands.add_parser("tables", help="every table as rows of cell texts, one JSON record per table")
    _add_decks(tables_p)
    as_csv = tables_p.add_mutually_exclusive_group()
    as_csv.add_argument("--csv", action="store_true", help="print one CSV block per table (blank line between; with several decks "
                          "each block starts with a line '# DECK slide N')")
    as_csv.add_argument("--csv-dir", type=common.outdir_argument, default=None, metavar="DIR",
                          help="write one CSV file per table into DIR (slide<N>_table<K>.csv), print their records")
    tables_p.add_argument("--force", action="store_true", help="overwrite existing CSV files")
    add_engine(tables_p)
    tables_p.set_defaults(run=tables)

    meta_p = commands.add_parser("meta", help="core properties, slide count and size, one JSON record per deck")
    _add_decks(meta_p)
    add_engine(meta_p)
    meta_p.set_defaults(run=meta)

    images_p = commands.add_parser("images",
                                   help="write each distinct picture to OUTDIR, one JSON record per picture")
    _add_decks(images_p)
    images_p.add_argument("outdir", metavar="OUTDIR", type=common.outdir_argument,
                          help="directory for the image files (created if missing; one subdirectory per deck "
                          "when there are several)")
    images_p.add_argument("--force", action="store_true", help="overwrite existing image files")
    add_engine(images_p)
    images_p.set_defaults(run=images)


def _add_decks(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("decks", nargs="+", metavar="DECK",
                        help="a .pptx deck, a folder (searched recursively for .pptx), or - (one deck on stdin)")
    common.add_password_options(parser)
    common.add_limit_options(parser)
    common.add_batch_options(parser)
    common.add_output_options(parser)


def add_engine(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--engine", choices=sorted(ENGINES), default="fast",
                        help="fast: the native package reader (default; it hands any deck it cannot read with "
                        "certainty to python-pptx); pptx: always read through python-pptx")

"""The render command: every slide of a deck drawn to an image file."""

import argparse
import os
from pathlib import Path
from typing import Any

from tessaly.cli import common
from tessaly.cli.common import Options, Record

FORMATS = {"png": ("png", "PNG"), "jpeg": ("jpg", "JPEG"), "webp": ("webp", "WEBP")}


def slide_numbers(text: str) -> list[int]:
    """'1,3-5' -> [1, 3, 4, 5] (sorted, each once)."""
    numbers: set[int] = set()
    for part in text.split(","):
        part = part.strip()
        first, dash, last = part.partition("-")
        try:
            low = int(first)
            high = int(last) if dash else low
        except ValueError:
            raise argparse.ArgumentTypeError(f"slides must look like 1,3-5, not {text!r}") from None
        if low < 1 or high < low:
            raise argparse.ArgumentTypeError(f"slides are numbered from 1, in rising ranges: {part!r}")
        numbers.update(range(low, high + 1))
    return sorted(numbers)


def _draw(prs: Any, numbers: list[int], options: Options) -> list[Record]:
    """Write the slides `numbers` (numbered from 1) of the open deck."""
    from tessaly.raster import render_deck

    # render_deck writes each file whole (a temporary name, then a rename) and gives a
    # slide that cannot be drawn a blank page with the reason.
    return render_deck(prs, options["outdir_of_deck"], width=options["width"], dpi=options["dpi"],
                       slides=numbers, format=options["format"])


def _draw_claimed(prs: Any, claim: Any, options: Options) -> list[Record]:
    from tessaly.raster import _render_claimed

    return _render_claimed(prs, options["outdir_of_deck"], claim, width=options["width"], dpi=options["dpi"],
                           format=options["format"])


class _Claims:
    """The slides of one deck, handed out one at a time to the processes that draw it
    (this one and its forked workers share the counter)."""

    def __init__(self, numbers: list[int], context: Any) -> None:
        self.numbers = numbers
        self.taken = context.Value("l", 0)

    def __call__(self) -> int | None:
        with self.taken.get_lock():
            at = self.taken.value
            self.taken.value = at + 1
        return self.numbers[at] if at < len(self.numbers) else None


# The deck this process has open while its workers start, and the claims on its slides:
# a worker forked from it draws from that deck instead of reading it again.
_open_deck: tuple[str, Any, _Claims] | None = None


def _render_slides(path: str, password: str | None, numbers: list[int], options: Options) -> list[Record]:
    """In a worker: the slides `numbers` of the deck, or those it claims of the deck this
    process was forked with."""
    from tessaly.opener import open_presentation

    if _open_deck is not None and _open_deck[0] == path:
        return _draw_claimed(_open_deck[1], _open_deck[2], options)
    with common.size_limit(options.get("max_size")):  # a worker of its own, in a process of its own
        prs = open_presentation(path, password)
    return _draw(prs, numbers, options)


def render_work(label: str, path: str, index: int, options: Options) -> list[Record]:
    from tessaly.opener import open_presentation

    common.check_password(path, label, options["password"])
    outdir = common.deck_outdir(options["outdir"], options, index)
    prs = open_presentation(path, options["password"])
    count = len(prs.slides)
    wanted = options["slides"]
    numbers = [n for n in wanted if n <= count] if wanted is not None else list(range(1, count + 1))
    if not options["force"]:
        # Every name checked before anything is drawn: a run that stops writes nothing.
        ext = FORMATS[options["format"]][0]
        for number in numbers:
            if (outdir / f"slide{number}.{ext}").exists():
                raise common.CommandError(f"{outdir / f'slide{number}.{ext}'} exists (use --force to overwrite)")
    outdir.mkdir(parents=True, exist_ok=True)
    deck_options = {**options, "outdir_of_deck": str(outdir)}
    jobs = min(options["slide_jobs"], len(numbers))
    if jobs <= 1:
        return _draw(prs, numbers, deck_options)
    # One deck, several cores: this process (which has the deck open already) draws too,
    # beside jobs - 1 workers.
    global _open_deck
    import multiprocessing
    from concurrent.futures import ProcessPoolExecutor

    import tessaly.raster  # noqa: F401  (loaded once here, before the workers fork)

    shares: list[list[int]]
    if "fork" in multiprocessing.get_all_start_methods():
        # Workers forked from this process share the deck and take slides as they go, so
        # that slides of unequal cost still keep every process busy to the end.
        context = multiprocessing.get_context("fork")
        _open_deck = (path, prs, _Claims(numbers, context))
        shares = [[] for _ in range(jobs)]
    else:
        context, shares = None, [numbers[i::jobs] for i in range(jobs)]
    try:
        with ProcessPoolExecutor(max_workers=jobs - 1, mp_context=context,
                                 initializer=common._worker_init) as pool:
            parts = pool.map(_render_slides, [path] * (jobs - 1), [options["password"]] * (jobs - 1),
                             shares[1:], [deck_options] * (jobs - 1))
            records = (_draw_claimed(prs, _open_deck[2], deck_options) if _open_deck is not None
                       else _draw(prs, shares[0], deck_options))
            records += [record for part in parts for record in part]
    finally:
        _open_deck = None
    return sorted(records, key=lambda record: record["slide"])


def render(args: argparse.Namespace) -> int:
    several = len(args.decks) > 1 or any(os.path.isdir(name) for name in args.decks)
    options: dict[str, Any] = {
        "outdir": args.outdir, "width": args.width, "dpi": args.dpi if args.dpi is not None else 96,
        "slides": args.slides, "format": args.format,
        # A single deck spreads its slides over the workers; several decks go one per worker.
        "slide_jobs": 1 if several else args.jobs,
    }
    return common.run_decks(args, render_work, options, files=True)


def add_commands(commands: "argparse._SubParsersAction[argparse.ArgumentParser]") -> None:
    p = commands.add_parser("render", help="draw every slide to an image in OUTDIR, one JSON record per slide")
    p.add_argument("decks", nargs="+", metavar="DECK",
                   help="a .pptx deck, a folder (searched recursively for .pptx), or - (one deck on stdin)")
    p.add_argument("outdir", metavar="OUTDIR", type=common.outdir_argument,
                   help="directory for the images, slide<N>.<ext> (created if missing; one subdirectory per "
                   "deck when there are several)")
    size = p.add_mutually_exclusive_group()
    size.add_argument("--width", type=common.positive_int, default=None, metavar="PX",
                      help="image width in pixels (the height follows the slide's proportion)")
    size.add_argument("--dpi", type=common.positive_int, default=None, metavar="N",
                      help="pixels per inch of the slide (default 96)")
    p.add_argument("--slides", type=slide_numbers, default=None, metavar="LIST",
                   help="the slides to draw, numbered from 1: 1,3-5 (default: all)")
    p.add_argument("--format", choices=sorted(FORMATS), default="png", help="image format (default png)")
    p.add_argument("--force", action="store_true", help="overwrite existing image files")
    common.add_password_options(p)
    common.add_limit_options(p)
    common.add_batch_options(p)
    common.add_output_options(p)
    p.set_defaults(run=render)

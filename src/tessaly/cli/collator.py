"""The commands that write decks: split, merge, delete, reorder. Every output file is
written atomically (a temporary file in the same directory, then a rename)."""

import argparse
import contextlib
import os
import tempfile
from collections.abc import Sequence
from pathlib import Path
from typing import TYPE_CHECKING

from tessaly.cli import common
from tessaly.cli.common import _atomic_output

if TYPE_CHECKING:
    from pptx.presentation import Presentation


def _password(args: argparse.Namespace, decks: Sequence[str]) -> str | None:
    password = common.resolve_password(args, decks)
    for deck in decks:
        common.check_password(deck, deck, password)
    return password


def _save(prs: "Presentation", out: str) -> None:
    with _atomic_output(out) as tmp:
        prs.save(str(tmp))
    print(out)


def _slide_positions(numbers: Sequence[int], count: int, what: str) -> list[int]:
    """0-based positions for 1-based slide numbers (negative ones count from the end)."""
    positions = []
    for number in numbers:
        if not (1 <= number <= count or -count <= number <= -1):
            raise ValueError(f"{what}: slide {number} out of range (the deck has {count} slides)")
        positions.append(number - 1 if number > 0 else count + number)
    return positions


@common.names_decks(lambda args: [args.deck])
def split_command(args: argparse.Namespace) -> int:
    import shutil

    from tessaly.collator import split

    password = _password(args, [args.deck])
    outdir = Path(args.outdir)
    created = not outdir.exists()
    outdir.mkdir(parents=True, exist_ok=True)
    # The parts are written into a private directory inside OUTDIR and renamed into
    # place only when all of them were written.
    staging = Path(tempfile.mkdtemp(dir=outdir, prefix=".tessaly-split-"))
    try:
        written = split(args.deck, staging, per_file=args.per_file, password=password)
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
    if not finished:
        # Nothing to write: leave no empty OUTDIR behind, and say why nothing was printed.
        if created:
            with contextlib.suppress(OSError):
                outdir.rmdir()
        common.warn(f"no slides in {args.deck}; nothing written")
        return common.OK
    for path in finished:
        print(path)
    return common.OK


@common.names_decks(lambda args: [args.first, *args.rest])
def merge_command(args: argparse.Namespace) -> int:
    from tessaly.collator import merge, merge_keeping_look

    decks = [args.first, *args.rest]
    password = _password(args, decks)
    if args.use_target_theme and args.keep_size:
        raise ValueError("merge: --keep-size applies when slides keep their own look, not with --use-target-theme")
    with _atomic_output(args.out) as tmp:
        if args.use_target_theme:
            merge(decks, tmp, password=password)
        else:
            merge_keeping_look(decks, tmp, password=password, scale=not args.keep_size)
    print(args.out)
    return common.OK


@common.names_decks(lambda args: [args.deck])
def delete_command(args: argparse.Namespace) -> int:
    from tessaly.collator import delete_slide
    from tessaly.opener import open_presentation

    prs = open_presentation(args.deck, _password(args, [args.deck]))
    positions = _slide_positions(args.index, len(prs.slides), "delete")
    if len(set(positions)) != len(positions):
        raise ValueError("delete: a slide is named more than once")
    for position in sorted(positions, reverse=True):
        delete_slide(prs, position)
    _save(prs, args.out)
    return common.OK


@common.names_decks(lambda args: [args.deck])
def reorder_command(args: argparse.Namespace) -> int:
    from tessaly.collator import reorder_slides
    from tessaly.opener import open_presentation

    try:
        numbers = [int(item) for item in args.order.split(",")]
    except ValueError:
        raise ValueError(f"reorder: ORDER must be slide numbers separated by commas, got {args.order!r}") from None
    prs = open_presentation(args.deck, _password(args, [args.deck]))
    count = len(prs.slides)
    if sorted(numbers) != list(range(1, count + 1)):
        raise ValueError(f"reorder: ORDER must name every slide 1..{count} exactly once, got {args.order}")
    reorder_slides(prs, [n - 1 for n in numbers])
    _save(prs, args.out)
    return common.OK


def add_commands(commands: "argparse._SubParsersAction[argparse.ArgumentParser]") -> None:
    pw_what = "encrypted input decks"

    split = commands.add_parser("split",
                                help="cut a deck into files of N slides, print their paths",
                                description="Cut DECK into files of N consecutive slides each, named "
                                "<stem>_<first slide number>.pptx in OUTDIR; prints their paths.")
    split.add_argument("deck", metavar="DECK", help="path of the .pptx deck")
    split.add_argument("outdir", metavar="OUTDIR", type=common.outdir_argument,
                       help="directory for the parts (created if missing)")
    split.add_argument("--per-file", type=int, default=1, metavar="N",
                       help="slides per output file (default 1)")
    common.add_password_options(split, pw_what)
    common.add_limit_options(split)
    split.set_defaults(run=split_command)

    merge = commands.add_parser("merge",
                                help="append the slides of decks to the first deck, write OUT",
                                description="Write OUT: the first DECK followed by the slides of the "
                                "other decks, in order. Each appended slide keeps its own look: its layout, "
                                "master and theme come along (one copy per distinct master), and a slide of "
                                "another size is scaled to fit the first DECK's size and centred.")
    merge.add_argument("out", metavar="OUT", help="path of the merged deck to write")
    merge.add_argument("first", metavar="DECK", help="the base deck")
    merge.add_argument("rest", metavar="DECK", nargs="+", help="decks whose slides are appended")
    merge.add_argument("--use-target-theme", action="store_true",
                       help="put the appended slides on the first deck's blankest layout, so its master "
                       "and theme colours and fonts apply to them (no size fitting)")
    merge.add_argument("--keep-size", action="store_true",
                       help="keep the positions and sizes of slides from decks of another slide size "
                       "instead of scaling them to fit")
    common.add_password_options(merge, pw_what + ", one password for all")
    common.add_limit_options(merge)
    merge.set_defaults(run=merge_command)

    delete = commands.add_parser("delete", help="write a copy of a deck without some slides",
                                 description="Write OUT: DECK without the slides numbered INDEX.")
    delete.add_argument("deck", metavar="DECK", help="path of the .pptx deck (left unchanged unless it is also OUT)")
    delete.add_argument("index", type=int, nargs="+", metavar="INDEX",
                        help="slide numbers to remove, counted from 1 (-1 is the last slide)")
    delete.add_argument("-o", "--out", required=True, help="path of the deck to write")
    common.add_password_options(delete, pw_what)
    common.add_limit_options(delete)
    delete.set_defaults(run=delete_command)

    reorder = commands.add_parser("reorder",
                                  help="write a copy of a deck with its slides in a new order",
                                  description="Write OUT: the slides of DECK in the order ORDER.")
    reorder.add_argument("deck", metavar="DECK", help="path of the .pptx deck (left unchanged unless it is also OUT)")
    reorder.add_argument("order", metavar="ORDER",
                         help="every slide number once, counted from 1 and separated by commas: "
                         "3,1,2 puts the third slide first")
    reorder.add_argument("-o", "--out", required=True, help="path of the deck to write")
    common.add_password_options(reorder, pw_what)
    common.add_limit_options(reorder)
    reorder.set_defaults(run=reorder_command)

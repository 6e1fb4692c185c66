"""The corpus command: many decks, from local folders or object stores, into sharded tables."""

import argparse
import json
import sys
from typing import Any

from tessaly.cli import common


def corpus(args: argparse.Namespace) -> int:
    from tessaly import corpus as library

    password = common.given_password(args)
    client: Any = None
    try:
        if args.dask:
            distributed = library._need("distributed", "dask", "--dask")
            try:
                client = distributed.Client(args.dask, timeout="30s")
            except OSError as exc:
                raise common.CommandError(f"cannot reach the Dask scheduler at {args.dask}: {exc}") from None
        found: list[str] = []
        for source in args.sources:
            decks = library.find_decks([source])
            if not decks:  # not an error (an empty folder is a valid batch), but worth a word
                common.warn(f"no .pptx decks in {source}")
            found += decks
        progress = common.Progress(len(dict.fromkeys(found)), sys.stderr.isatty())

        def step(deck: str, rows: library.DeckRows | None) -> None:
            progress.step(bool(rows and rows["errors"]))

        try:
            counts = library.run(found, args.out, format=args.format, client=client, jobs=args.jobs,
                                 resume=args.resume, shard_size=args.shard_size, password=password,
                                 all_text=args.all_text, max_size=args.max_size, progress=step)
        except library.OutConflict as exc:
            raise common.UsageError(str(exc)) from None
        finally:
            progress.finish()
    finally:
        if client is not None:
            client.close()
    print(json.dumps({**counts, "out": args.out}))
    return common.FAILED if counts["errors"] else common.OK


def add_commands(commands: "argparse._SubParsersAction[argparse.ArgumentParser]") -> None:
    p = commands.add_parser("corpus", help="many decks (folders, globs, fsspec URLs) into sharded Parquet or "
                            "JSON Lines tables: slides, tables, pictures, metadata, markdown, errors")
    p.add_argument("sources", nargs="+", metavar="SOURCE",
                   help="a folder (searched recursively for .pptx), a glob, a deck, or an fsspec URL "
                   "(s3://bucket/decks, zip://*.pptx::decks.zip, ...)")
    p.add_argument("--out", required=True, type=common.outdir_argument, metavar="DIR",
                   help="directory for the tables (one subdirectory per table)")
    p.add_argument("--format", choices=["parquet", "jsonl"], default="parquet",
                   help="file format of the shards (default: parquet, which needs pyarrow)")
    where = p.add_mutually_exclusive_group()
    where.add_argument("--dask", default=None, metavar="ADDRESS",
                       help="run on the dask.distributed scheduler at ADDRESS (tcp://host:8786)")
    where.add_argument("--jobs", "-j", type=common.positive_int, default=None, metavar="N",
                       help="read N decks at a time in local worker processes (default: one at a time)")
    p.add_argument("--resume", action="store_true",
                   help="go on with the run in DIR: decks already written with the same contents are skipped")
    p.add_argument("--shard-size", type=common.positive_int, default=500, metavar="N",
                   help="decks per shard (default 500)")
    p.add_argument("--all-text", action="store_true",
                   help="keep the slide-number, date and footer placeholders in the Markdown")
    common.add_password_options(p)
    common.add_limit_options(p)
    p.set_defaults(run=corpus)

"""The ``tessaly`` command line: ``tessaly <command> DECK ...``.

Each subcommand prints plain data (JSON, or one path per line) on stdout.
Failures print one line on stderr and exit with status 1, without a traceback.
"""

import argparse
import json
import sys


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

    font = commands.add_parser("font", help="the font file and face a font request resolves to, JSON")
    font.add_argument("family", help="font family as a deck names it, e.g. Calibri")
    font.add_argument("--bold", action="store_true", help="ask for a bold face")
    font.add_argument("--italic", action="store_true", help="ask for an italic face")
    font.add_argument("--size", type=int, default=12, metavar="PX", help="size in pixels (default 12)")
    font.set_defaults(run=_font)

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

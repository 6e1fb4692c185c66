"""The font command: which file and face a font request resolves to, and how."""

import argparse
import os

from tessaly.cli import common

MAX_SIZE = 65535  # FreeType's largest pixel size


def resolution(family: str, bold: bool, italic: bool) -> tuple[str, str | None]:
    """How find_font resolves a request: ("found", None) when the family itself is
    installed, ("substituted", name) when its table substitute is, ("fallback", name) for
    a family of the fallback chain, ("fallback", None) when only Pillow's default font is left."""
    from tessaly.fonts import _resolve

    chosen = _resolve(family, bold, italic)
    if chosen is None:
        return "fallback", None
    how, name, _ = chosen
    return how, (None if how == "found" else name)


def font(args: argparse.Namespace) -> int:
    from tessaly.fonts import find_font

    if not 1 <= args.size <= MAX_SIZE:
        raise common.UsageError(f"font: --size must be 1 to {MAX_SIZE} pixels, got {args.size}")
    font_obj, faux_bold = find_font(args.family, args.size, args.bold, args.italic)
    how, substitute = resolution(args.family, args.bold, args.italic)
    # Pillow's own default font is loaded from memory: it has no file.
    path = getattr(font_obj, "path", None)
    file = os.fspath(path) if isinstance(path, (str, os.PathLike)) else None
    family, style = font_obj.getname() if hasattr(font_obj, "getname") else (None, None)
    writer = common.RecordWriter(pretty=args.pretty)
    writer.write({
        "family": args.family,
        "bold": args.bold,
        "italic": args.italic,
        "size": args.size,
        "file": file,
        "face": font_obj.index if file is not None else None,
        "font_family": family,
        "font_style": style,
        "faux_bold": bool(faux_bold),
        "match": how,
        "substitute": substitute,
    })
    writer.close()
    return common.OK


def add_commands(commands: "argparse._SubParsersAction[argparse.ArgumentParser]") -> None:
    p = commands.add_parser("font", help="the font file and face a font request resolves to, JSON")
    p.add_argument("family", help="font family as a deck names it, e.g. Calibri")
    p.add_argument("--bold", action="store_true", help="ask for a bold face")
    p.add_argument("--italic", action="store_true", help="ask for an italic face")
    p.add_argument("--size", type=int, default=12, metavar="PX", help=f"size in pixels, 1 to {MAX_SIZE} (default 12)")
    common.add_output_options(p)
    p.set_defaults(run=font)

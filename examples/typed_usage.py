"""A typed tour of the public API: summarise a deck and write an edited copy.

    python examples/typed_usage.py examples/sample.pptx OUTDIR

The type checker sees the native modules through their stubs, so
`mypy --strict examples/typed_usage.py` checks every call below.
"""

import sys
from pathlib import Path

from PIL import ImageFont

from tessaly.collator import delete_slide, merge, reorder_slides, split
from tessaly.extract import extract_metadata, extract_tables, extract_text, slide_title
from tessaly.fastread import read
from tessaly.fonts import find_font, was_substituted
from tessaly.opener import open_presentation


def slide_titles(deck: Path) -> list[str | None]:
    prs = open_presentation(deck)
    return [slide_title(slide) for slide in prs.slides]


def title_font(family: str, size_px: int) -> tuple[ImageFont.FreeTypeFont, str | None]:
    font, _faux_bold = find_font(family, size_px, bold=True)
    return font, was_substituted(family)


def summarise(deck: Path) -> list[str]:
    lines: list[str] = []
    meta = extract_metadata(deck)
    lines.append(f"{deck.name}: {meta['slide_count']} slides, title {meta['title']!r}")
    for record in extract_text(deck):
        texts: list[str] = record["texts"]
        lines.append(f"  slide {record['slide']}: {record['title']!r}, {len(texts)} texts")
    lines.append(f"  {len(extract_tables(deck))} tables")
    return lines


def one_pass(deck: Path) -> str:
    """The same records from one pass over the deck's bytes."""
    reading = read(deck.read_bytes())
    images = sum(len(p.data() or b"") for p in reading.pictures if p.skipped is None)
    return (f"{len(reading.text)} slides, {len(reading.tables)} tables, title {reading.metadata['title']!r}, "
            f"{len(reading.pictures)} pictures ({images} bytes of images)")


def edited_copies(deck: Path, out_dir: Path) -> list[Path]:
    """Split the deck, merge the parts back in reverse order, and write a copy
    with the first and last slides swapped and the middle one dropped."""
    parts: list[Path] = split(deck, out_dir / "parts")
    merged: Path = merge(list(reversed(parts)), out_dir / "reversed.pptx")

    prs = open_presentation(deck)
    count = len(prs.slides)
    if count >= 3:
        delete_slide(prs, 1)
        count -= 1
    reorder_slides(prs, [count - 1, *range(1, count - 1), 0] if count > 1 else [0])
    edited = out_dir / "edited.pptx"
    prs.save(str(edited))
    return [*parts, merged, edited]


def main(argv: list[str]) -> int:
    if len(argv) != 3:
        print(f"usage: {argv[0]} DECK OUTDIR", file=sys.stderr)
        return 2
    deck, out_dir = Path(argv[1]), Path(argv[2])
    for line in summarise(deck):
        print(line)
    print("titles:", slide_titles(deck))
    print("one pass:", one_pass(deck))
    font, substitute = title_font("Calibri", 24)
    print(f"Calibri -> {font.getname()[0]} at {font.size} px (substitute: {substitute})")
    for path in edited_copies(deck, out_dir):
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

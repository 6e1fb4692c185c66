"""The md command: a deck as Markdown, for people and for language-model pipelines."""

import argparse
import gc
import operator
import re
import sys
from collections.abc import Callable, Iterable
from pathlib import Path
from typing import TYPE_CHECKING, Any

from tessaly.cli import common, reading
from tessaly.cli.common import Options

if TYPE_CHECKING:
    from pptx.presentation import Presentation

_BLOCK_START = re.compile(r"^(\s*)([#>+*-]|\d+[.)]|=+$|`{3})")


def _inline(text: str) -> str:
    """One line of text made safe as Markdown: a leading block marker is escaped."""
    if text[:1].isalpha():  # no marker starts with a letter (most lines do)
        return text
    return _BLOCK_START.sub(lambda m: m.group(1) + "\\" + m.group(2), text)


def _cell(text: object) -> str:
    text = "" if text is None else str(text).strip()
    return text.replace("\\", "\\\\").replace("|", "\\|").replace("\r\n", "\n").replace("\v", "\n").replace("\n", "<br>")


def pipe_table(rows: list[list[str]]) -> str:
    """Rows of cell texts as a pipe table; the first row is the header."""
    width = max((len(row) for row in rows), default=0)
    if width == 0:
        return ""
    cells = [[_cell(c) for c in row] + [""] * (width - len(row)) for row in rows]
    lines = ["| " + " | ".join(cells[0]) + " |", "|" + "---|" * width]
    lines += ["| " + " | ".join(row) + " |" for row in cells[1:]]
    return "\n".join(lines)


def _number(value: float) -> str:
    return str(int(value)) if value.is_integer() else repr(value)


def _point(value: float | str | None) -> str:
    """One cached point as a cell: a number as _number writes it, a text as it stands, a
    point the cache leaves out as an empty cell."""
    if value is None:
        return ""
    return _number(value) if isinstance(value, float) else value


# Chart types whose series are points on two value axes, not values per category.
_XY_CHARTS = {"scatterChart": ("xVal", "yVal"), "bubbleChart": ("xVal", "yVal", "bubbleSize")}
_XY_HEADERS = {"xVal": "X", "yVal": "Y", "bubbleSize": "Size"}


def _category_rows(series: list[tuple[str | None, dict[str, list[Any]]]]) -> list[list[str]]:
    """One row per category (the first series that has categories names them), one column
    per series; every point sits in the row its idx names, so a point the cache leaves out
    is an empty cell and never shifts the rest."""
    cats = next((refs["cat"] for _, refs in series if "cat" in refs), [])
    columns = [refs.get("val", []) for _, refs in series]
    n = max(max(len(vals) for vals in columns), len(cats))
    rows = [["Category"] + [name or f"Series {k}" for k, (name, _) in enumerate(series, start=1)]]
    for i in range(n):
        rows.append([_point(cats[i]) if i < len(cats) else ""] +
                    [_point(vals[i]) if i < len(vals) else "" for vals in columns])
    return rows


def _xy_rows(series: list[tuple[str | None, dict[str, list[Any]]]], refs: tuple[str, ...]) -> list[list[str]]:
    """One row per point of every series (x, y and, for bubbles, the size), series after
    series; a point that none of the caches holds is no row."""
    rows = [["Series"] + [_XY_HEADERS[ref] for ref in refs]]
    for k, (name, cached) in enumerate(series, start=1):
        columns = [cached.get(ref, []) for ref in refs]
        for i in range(max(len(points) for points in columns)):
            point = [points[i] if i < len(points) else None for points in columns]
            if any(value is not None for value in point):
                rows.append([name or f"Series {k}"] + [_point(value) for value in point])
    return rows


def _chart_blocks(name: str, charts: list[tuple[str, list[Any]]]) -> list[str]:
    """A chart as a small table per chart-type element: for scatter and bubble charts a row
    per point (x, y, size), else a row per category and a column per series; each cached
    point placed by its idx (as tessaly.chart._chart_points gives them)."""
    blocks = []
    for kind, series in charts:
        if not series:
            continue
        rows = _xy_rows(series, _XY_CHARTS[kind]) if kind in _XY_CHARTS else _category_rows(series)
        blocks.append(f"*Chart: {_cell(name)} ({kind})*\n\n" + pipe_table(rows))
    return blocks


def _shape_box(shape: Any) -> tuple[Any, Any, Any, Any]:
    return shape.top, shape.left, getattr(shape, "height", None), getattr(shape, "width", None)


def _reading_order(shapes: list[Any], box: Callable[[Any], tuple[Any, Any, Any, Any]] = _shape_box) -> list[Any]:
    """Shapes in rows, rows top to bottom and left to right within a row; shapes without a
    position keep their place at the end.  *box* gives a shape's (top, left, height, width).

    Taken by their tops, a shape joins the row above when its vertical extent (top to
    top + height) overlaps the row's by at least half the height of the shorter of the two,
    or starts at the row's top, and it stands beside every shape of the row (no horizontal
    overlap): two columns whose tops differ a little are read left column first, while a
    box that only grazes the bottom of a tall placeholder comes after it, and a slide-sized
    background does not pull the shapes on it into its row."""
    boxes = [_Box(shape, *box(shape)) for shape in shapes]
    placed = [b for b in boxes if b.top is not None and b.left is not None]
    unplaced = [b.shape for b in boxes if b.top is None or b.left is None]
    rows: list[list[_Box]] = []
    top = bottom = 0
    for box_ in sorted(placed, key=lambda b: (b.top, b.left)):
        overlap = min(box_.top + box_.height, bottom) - box_.top
        if (rows and (box_.top == top or (box_.top < bottom and 2 * overlap >= min(box_.height, bottom - top)))
                and all(box_.beside(other) for other in rows[-1])):
            rows[-1].append(box_)
            bottom = max(bottom, box_.top + box_.height)
        else:
            rows.append([box_])
            top, bottom = box_.top, box_.top + box_.height
    return [b.shape for row in rows for b in sorted(row, key=lambda b: (b.left, b.top))] + unplaced


class _Box:
    """A shape's position and size as read once; a missing height or width is 0."""

    __slots__ = ("shape", "top", "left", "height", "width")

    def __init__(self, shape: Any, top: Any, left: Any, height: Any, width: Any) -> None:
        self.shape = shape
        self.top, self.left = top, left
        self.height = max(height or 0, 0)
        self.width = max(width or 0, 0)

    def beside(self, other: "_Box") -> bool:
        """Whether the two horizontal extents do not overlap."""
        return bool(self.left + self.width <= other.left or other.left + other.width <= self.left)


# --- the slide model -------------------------------------------------------------------
#
# The writer below reads a plain model that both engines build: per slide the tuple
# (number, title, hidden, notes, shapes), per shape in tree order the tuple
# (kind, name, shape_id, top, left, width, height, placeholder type, content):
#   kind         "group", "table", "chart", "picture", "text" or "other"
#   name, id     the shape's name and id for charts and pictures, else None
#   top ... height  as python-pptx gives them (placeholders inherit), None where it does
#   placeholder type  p:ph's type as the XML writes it ("obj" when absent), None for others
#   content      group: its shapes; table: rows of cell texts; chart: _chart_points's list,
#                or the name of the exception reading it raised; text: (frame text,
#                [(level, paragraph text)], the paragraphs only when the frame has text);
#                picture and other: None

_FURNITURE = ("sldNum", "dt", "ftr")
_LISTS = ("body", "obj")
_BOX = operator.itemgetter(3, 4, 6, 5)


def _text_blocks(is_list: bool, paragraphs: list[tuple[int, str]]) -> list[str]:
    paragraphs = [(level, text.strip()) for level, text in paragraphs]
    paragraphs = [(level, text) for level, text in paragraphs if text]
    if not paragraphs:
        return []
    if is_list:  # body and object placeholders hold bullet lists; text boxes hold paragraphs
        return ["\n".join("  " * level + "- " + _inline(" ".join(text.split())) for level, text in paragraphs)]
    return ["  \n".join(_inline(line) for line in text.splitlines()) for _, text in paragraphs]


def _shape_blocks(shapes: list[tuple[Any, ...]], state: dict[str, Any]) -> list[str]:
    blocks: list[str] = []
    for kind, name, shape_id, _, _, _, _, ph_type, content in _reading_order(shapes, _BOX):
        # Slide-number, date and footer placeholders: the same on every slide, not its content.
        if not state["all_text"] and ph_type in _FURNITURE:
            continue
        if kind == "group":
            blocks += _shape_blocks(content, state)
        elif kind == "table":
            table = pipe_table(content)
            if table:
                blocks.append(table)
        elif kind == "chart":
            if isinstance(content, str):  # an unreadable chart part: say so, go on
                blocks.append(f"*Chart: {_cell(name)} (not readable: {content})*")
            else:
                blocks += _chart_blocks(name, content)
        elif kind == "picture":
            path = state["pictures"].get((state["slide"], shape_id))
            if path is not None:
                alt = _cell(name).replace("[", "\\[").replace("]", "\\]")
                blocks.append(f"![{alt}]({Path(path).as_posix().replace(' ', '%20')})")
        elif kind == "text":
            text = content[0].strip()
            if not text:
                continue
            if state["title"] is not None and text.split() == state["title"].split():
                state["title"] = None  # the heading already says it
                continue
            blocks += _text_blocks(ph_type in _LISTS, content[1])
    return blocks


def slides_markdown(slides: Iterable[tuple[Any, ...]], pictures: dict[tuple[int, int], Path],
                    heading_level: int = 2, all_text: bool = False) -> str:
    """The slide model as Markdown; slide-number, date and footer placeholders only with
    *all_text*."""
    hashes = "#" * heading_level
    parts = []
    for number, title, hidden, notes, shapes in slides:
        heading = " ".join(title.split()) if title else f"Slide {number}"
        if hidden:
            heading += " (hidden)"
        blocks = [f"{hashes} {heading}"]
        state = {"slide": number, "title": title, "pictures": pictures, "all_text": all_text}
        blocks += _shape_blocks(shapes, state)
        if notes:
            blocks.append(f"{hashes}# Notes")
            blocks += ["  \n".join(_inline(line) for line in para.splitlines())
                       for para in re.split(r"\n\s*\n|\n", notes) if para.strip()]
        parts.append("\n\n".join(blocks))
    return "\n\n".join(parts) + "\n" if parts else ""


# --- the model from python-pptx ------------------------------------------------------------


def _pptx_shape(shape: Any) -> tuple[Any, ...]:
    """One shape of the model.  Groups and pictures are told by their elements, not by
    shape_type, which python-pptx cannot give for an ink p:contentPart or a p:sp without
    geometry that is not a text box."""
    from pptx.oxml.shapes.shared import BaseShapeElement
    from pptx.shapes.group import GroupShape

    from tessaly.extract import _is_picture

    if not isinstance(shape._element, BaseShapeElement):
        # An element python-pptx has no shape for (an ink p:contentPart): no position, no text.
        return ("other", None, None, None, None, None, None, None, None)
    top, left = shape.top, shape.left
    height, width = getattr(shape, "height", None), getattr(shape, "width", None)
    ph_type = shape.placeholder_format.type.xml_value if shape.is_placeholder else None
    name = shape_id = None
    content: Any = None
    if isinstance(shape, GroupShape):
        kind, content = "group", [_pptx_shape(child) for child in shape.shapes]
    elif getattr(shape, "has_table", False) and shape.has_table:
        kind, content = "table", [[cell.text for cell in row.cells] for row in shape.table.rows]
    elif getattr(shape, "has_chart", False) and shape.has_chart:
        from tessaly.chart import _chart_points

        kind, name = "chart", shape.name
        try:
            content = _chart_points(shape.chart._chartSpace)
        except Exception as exc:  # an unreadable chart part: the writer says so
            content = type(exc).__name__
    elif shape._element.tag == _PIC and _is_picture(shape):
        kind, name, shape_id = "picture", shape.name, shape.shape_id
    elif getattr(shape, "has_text_frame", False) and shape.has_text_frame:
        frame = shape.text_frame
        text = frame.text
        kind, content = "text", (text, [(p.level, p.text) for p in frame.paragraphs] if text.strip() else [])
    else:
        kind = "other"
    return (kind, name, shape_id, top, left, width, height, ph_type, content)


_PIC = "{http://schemas.openxmlformats.org/presentationml/2006/main}pic"


def pptx_slides(prs: "Presentation") -> list[tuple[Any, ...]]:
    """The slide model of a deck python-pptx has opened."""
    from tessaly.extract import slide_title

    slides = []
    for number, slide in enumerate(prs.slides, start=1):
        title = slide_title(slide)
        hidden = slide._element.get("show") in ("0", "false")
        shapes = [_pptx_shape(shape) for shape in slide.shapes]
        notes = None
        if slide.has_notes_slide:
            frame = slide.notes_slide.notes_text_frame
            notes = (frame.text.strip() if frame is not None else "") or None
        slides.append((number, title, hidden, notes, shapes))
    return slides


def deck_markdown(prs: "Presentation", pictures: dict[tuple[int, int], Path], heading_level: int = 2,
                  all_text: bool = False) -> str:
    """The deck as Markdown; slide-number, date and footer placeholders only with *all_text*."""
    return slides_markdown(pptx_slides(prs), pictures, heading_level, all_text)


def md_work(label: str, path: str, index: int, options: Options) -> str:
    engine = options.get("engine", "fast")
    common.check_password(path, label, options["password"], engine)
    prs = None
    pictures: dict[tuple[int, int], Path] = {}
    if options["images"]:
        from tessaly.cli.reading import plan_pictures, plan_pictures_fast

        outdir = common.deck_outdir(options["images"], options, index)
        if engine == "fast":
            from tessaly.fastread import read_pictures

            planned, _, pictures = plan_pictures_fast(read_pictures(path, password=options["password"], **common.limit_keywords(options)), outdir)
        else:
            from tessaly.opener import open_presentation

            prs = open_presentation(path, options["password"])
            planned, _, pictures = plan_pictures(prs, outdir)
        outdir.mkdir(parents=True, exist_ok=True)
        common.write_files(planned, options["force"])
    text = _fast_markdown(path, pictures, options) if engine == "fast" else None
    if text is None:
        from tessaly.opener import open_presentation

        if prs is None:
            prs = open_presentation(path, options["password"])
        text = slides_markdown(pptx_slides(prs), pictures, all_text=options["all_text"])
    return f"# {label}\n\n{text}" if options["several"] else text


def _fast_markdown(path: str | bytes, pictures: dict[tuple[int, int], Path], options: Options) -> str | None:
    """The Markdown from the native reader's model of the deck at *path* (or of its
    bytes), or None for a deck it cannot read with certainty (counted in its fallbacks)."""
    from tessaly.fastread import _slides

    # The model is a tree of tuples without cycles: the collector would only walk it
    # again and again while it grows.
    collecting = gc.isenabled()
    gc.disable()
    try:
        slides = _slides(path, password=options["password"], **common.limit_keywords(options))
        return None if slides is None else slides_markdown(slides, pictures, all_text=options["all_text"])
    finally:
        if collecting:
            gc.enable()


def md(args: argparse.Namespace) -> int:
    def emit(inputs: common.Inputs) -> common.Emit:
        first = [True]

        def write(label: str, text: str) -> None:
            if not first[0]:
                sys.stdout.write("\n")
            first[0] = False
            sys.stdout.write(text)
            sys.stdout.flush()

        return write

    return common.run_decks(args, md_work, {"images": args.images, "all_text": args.all_text, "engine": args.engine},
                            emit, files=args.images is not None)


def add_commands(commands: "argparse._SubParsersAction[argparse.ArgumentParser]") -> None:
    p = commands.add_parser("md", help="the deck as Markdown: headings, texts, tables, charts, notes")
    p.add_argument("decks", nargs="+", metavar="DECK",
                   help="a .pptx deck, a folder (searched recursively for .pptx), or - (one deck on stdin)")
    p.add_argument("--images", type=common.outdir_argument, default=None, metavar="DIR",
                   help="write the pictures to DIR (as `images` names them) and link them")
    p.add_argument("--force", action="store_true", help="overwrite existing picture files")
    p.add_argument("--all-text", action="store_true",
                   help="keep the slide-number, date and footer placeholders (left out by default)")
    common.add_password_options(p)
    common.add_limit_options(p)
    common.add_batch_options(p)
    reading.add_engine(p)
    p.set_defaults(run=md)

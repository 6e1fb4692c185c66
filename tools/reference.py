"""Render a deck with LibreOffice Impress and compare our pages with its pages.

    python tools/reference.py DECK OUTDIR [--width 960] [--ours CMD_OR_DIR]

Writes into OUTDIR:

- libreoffice/slide<N>.png: LibreOffice's pages (headless PDF export, then
  poppler's pdftoppm at --width pixels);
- side/slide<N>.png: ours | LibreOffice's | their difference, for every slide
  that has our page;
- scores.json and scores.csv: one row per slide with its score.

--ours is either a directory that holds our pages as slide<N>.png, or a
command that writes them: its words may use {deck}, {outdir} and {width},
and it must write slide<N>.png into {outdir} (OUTDIR/ours). Without --ours
only LibreOffice's pages are written and the scores are empty.

The score is the SSIM of the two pages as 256-pixel-wide greyscale after a
Gaussian blur of radius 3: it forgives a pixel or two of shift and different
font hinting, not a missing or misplaced element. On the synthetic page of
calibration() at 960 px: identical 1.000, shifted by 2 px 0.990, half its
content gone 0.801, blank 0.731. How far a blank page falls depends on how
much the page holds: on LibreOffice's pages of chart slides a blank page
scores 0.71 (columns) to 0.91 (a radar's thin lines), so compare scores of
like pages, not across decks.

LibreOffice and poppler-utils are peers used only here: without soffice or
pdftoppm the page writer raises LibreOfficeMissing with the command to
install them. numpy is needed for the score (the test extra installs it);
the package itself never imports this file.
"""

from __future__ import annotations

import argparse
import csv
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SCORE_WIDTH = 256
BLUR_RADIUS = 3
# SSIM's usual constants: K1 = 0.01, K2 = 0.03 on an 8-bit range, an 11x11
# Gaussian window of sigma 1.5.
_C1 = (0.01 * 255) ** 2
_C2 = (0.03 * 255) ** 2
_WINDOW = 11
_SIGMA = 1.5

INSTALL_HINT = "apt-get install -y --no-install-recommends libreoffice-impress poppler-utils"
FONT = Path(__file__).resolve().parent.parent / "src" / "tessaly" / "data" / "fonts" / "DejaVuSans.ttf"


class LibreOfficeMissing(RuntimeError):
    """soffice or pdftoppm is not on PATH."""


# --- LibreOffice's pages -------------------------------------------------------------------------

def _tool(name: str) -> str:
    found = shutil.which(name)
    if found is None:
        raise LibreOfficeMissing(f"{name} not found on PATH: LibreOffice's pages need soffice and pdftoppm "
                                 f"({INSTALL_HINT})")
    return found


def available() -> bool:
    """True when soffice and pdftoppm are both on PATH."""
    return shutil.which("soffice") is not None and shutil.which("pdftoppm") is not None


def _profile() -> str:
    # A profile of our own: a running desktop LibreOffice (or another user's
    # profile) would otherwise take the conversion or refuse it.
    return (Path(tempfile.gettempdir()) / f"lo-reference-{os.getuid()}").as_uri()


def libreoffice_convert(deck: str | os.PathLike[str], fmt: str, outdir: str | os.PathLike[str],
                        timeout: float = 300) -> Path:
    """`deck` converted by headless LibreOffice to `fmt` ("pdf", "pptx") in `outdir`; the new file's path."""
    soffice = _tool("soffice")
    deck = Path(deck).resolve()
    if not deck.is_file():
        raise FileNotFoundError(f"no deck at {deck}")
    outdir = Path(outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="lo-out-") as tmp:
        # Converted in a directory of its own: LibreOffice names the output after
        # the input's stem, which may clash with the input itself for pptx -> pptx.
        cmd = [soffice, "--headless", "--norestore", f"-env:UserInstallation={_profile()}",
               "--convert-to", fmt, "--outdir", tmp, str(deck)]
        run = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
        produced = Path(tmp) / f"{deck.stem}.{fmt}"
        if run.returncode != 0 or not produced.is_file():
            raise RuntimeError(f"LibreOffice could not convert {deck} to {fmt} (exit {run.returncode}): "
                               f"{(run.stderr or run.stdout).strip()[-500:]}")
        target = outdir / produced.name
        shutil.move(produced, target)
    return target


def pdf_pages(pdf: str | os.PathLike[str], width: int, outdir: str | os.PathLike[str]) -> list[Path]:
    """Every page of `pdf` as outdir/slide<N>.png, `width` pixels wide, N from 1."""
    pdftoppm = _tool("pdftoppm")
    outdir = Path(outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="lo-png-") as tmp:
        subprocess.run([pdftoppm, "-png", "-scale-to-x", str(width), "-scale-to-y", "-1",
                        str(pdf), str(Path(tmp) / "page")], check=True, capture_output=True)
        # pdftoppm pads the page number to the width of the page count (page-01.png).
        numbered = sorted((int(m.group(1)), p) for p in Path(tmp).glob("page-*.png")
                          if (m := re.fullmatch(r"page-(\d+)\.png", p.name)))
        pages = []
        for number, path in numbered:
            target = outdir / f"slide{number}.png"
            shutil.move(path, target)
            pages.append(target)
    return pages


def libreoffice_pages(deck: str | os.PathLike[str], width: int, outdir: str | os.PathLike[str]) -> list[Path]:
    """LibreOffice Impress's drawing of every slide of `deck` as outdir/slide<N>.png, `width` px wide.

    Hidden slides are not exported, so N counts the exported pages. Raises
    LibreOfficeMissing when soffice or pdftoppm is not installed.
    """
    _tool("soffice")
    _tool("pdftoppm")
    with tempfile.TemporaryDirectory(prefix="lo-pdf-") as tmp:
        pdf = libreoffice_convert(deck, "pdf", tmp)
        return pdf_pages(pdf, width, outdir)


# --- the score -----------------------------------------------------------------------------------

def _grey(page: Image.Image | str | os.PathLike[str]) -> Image.Image:
    img = page if isinstance(page, Image.Image) else Image.open(page)
    img.load()
    if img.mode in ("RGBA", "LA", "PA") or (img.mode == "P" and "transparency" in img.info):
        # Transparent parts of a page are paper: white.
        rgba = img.convert("RGBA")
        paper = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
        img = Image.alpha_composite(paper, rgba)
    return img.convert("L")


def prepare(page: Image.Image | str | os.PathLike[str], size: tuple[int, int] | None = None) -> Image.Image:
    """The page as the score sees it: greyscale, 256 px wide (or `size`), blurred with radius 3."""
    grey = _grey(page)
    if size is None:
        w, h = grey.size
        size = (SCORE_WIDTH, max(1, round(h * SCORE_WIDTH / w)))
    return grey.resize(size, Image.Resampling.LANCZOS).filter(ImageFilter.GaussianBlur(BLUR_RADIUS))


def _gauss_kernel():
    import numpy as np

    x = np.arange(_WINDOW, dtype=np.float64) - (_WINDOW - 1) / 2
    k = np.exp(-(x * x) / (2 * _SIGMA * _SIGMA))
    return k / k.sum()


def _filter(a, k):
    """`a` filtered by the separable window `k`, valid region only (no padding at the edges)."""
    import numpy as np

    n = len(k)
    rows = sum(k[i] * a[:, i:a.shape[1] - n + 1 + i] for i in range(n))
    return sum(k[i] * rows[i:rows.shape[0] - n + 1 + i, :] for i in range(n)).astype(np.float64)


def ssim(a: Image.Image, b: Image.Image) -> float:
    """Mean SSIM of two greyscale images of one size (Gaussian window 11x11, sigma 1.5)."""
    import numpy as np

    if a.size != b.size:
        raise ValueError(f"images of different sizes: {a.size} and {b.size}")
    if min(a.size) < _WINDOW:
        raise ValueError(f"images of {a.size} are smaller than the {_WINDOW}-pixel window")
    x = np.asarray(a, dtype=np.float64)
    y = np.asarray(b, dtype=np.float64)
    k = _gauss_kernel()
    mx, my = _filter(x, k), _filter(y, k)
    sxx = _filter(x * x, k) - mx * mx
    syy = _filter(y * y, k) - my * my
    sxy = _filter(x * y, k) - mx * my
    m = ((2 * mx * my + _C1) * (2 * sxy + _C2)) / ((mx * mx + my * my + _C1) * (sxx + syy + _C2))
    return float(m.mean())


def score(a: Image.Image | str | os.PathLike[str], b: Image.Image | str | os.PathLike[str]) -> float:
    """How alike two pages are, 0..1: SSIM of both as 256-px-wide blurred greyscale.

    `a` and `b` are Pillow images or paths of image files. `b` is brought to
    `a`'s scored size, so pages of one aspect but different resolutions compare.
    """
    pa = prepare(a)
    return ssim(pa, prepare(b, pa.size))


# --- calibration ---------------------------------------------------------------------------------

def synthetic_page(width: int = 960, *, shift: int = 0, half: bool = False, blank: bool = False) -> Image.Image:
    """A slide-like page: title, bullet lines, a box, a column chart with axis and legend.

    `shift` moves everything right and down by that many pixels; `half` drops
    the lower half of the content (the chart, the box and half the text);
    `blank` leaves only the white page.
    """
    height = width * 9 // 16
    s = width / 960
    page = Image.new("RGB", (width, height), "white")
    if blank:
        return page
    d = ImageDraw.Draw(page)
    font = ImageFont.truetype(str(FONT), round(18 * s))
    big = ImageFont.truetype(str(FONT), round(34 * s))

    def xy(x, y):
        return (x * s + shift, y * s + shift)

    def box(x0, y0, x1, y1):
        return (*xy(x0, y0), *xy(x1, y1))

    d.text(xy(60, 40), "Quarterly review: revenue and margin", font=big, fill=(30, 30, 30))
    lines = ["Revenue grew in every region", "Margin held at 7.5 % after costs",
             "Travel spend fell for the third quarter", "Two new offices opened in spring",
             "Hiring plan on track for the year", "Next review after the summer break"]
    for i, line in enumerate(lines):
        if half and i >= 3:
            break
        y = 130 + i * 42
        d.ellipse(box(64, y + 7, 74, y + 17), fill=(68, 114, 196))
        d.text(xy(86, y), line, font=font, fill=(40, 40, 40))
    if half:
        return page
    d.rectangle(box(60, 400, 440, 500), fill=(222, 235, 247), outline=(68, 114, 196), width=round(2 * s))
    d.text(xy(80, 435), "Outlook: steady growth", font=font, fill=(30, 60, 110))
    # A chart-like block: axes, gridlines, three series of columns, a legend.
    x0, y0, x1, y1 = 520, 130, 900, 470
    for g in range(5):
        gy = y1 - g * (y1 - y0) / 4
        d.line(box(x0, gy, x1, gy), fill=(217, 217, 217), width=1)
        d.text(xy(x0 - 40, gy - 10), str(g * 50), font=font, fill=(90, 90, 90))
    d.line(box(x0, y0, x0, y1), fill=(90, 90, 90), width=round(2 * s))
    d.line(box(x0, y1, x1, y1), fill=(90, 90, 90), width=round(2 * s))
    colours = [(68, 114, 196), (237, 125, 49), (165, 165, 165)]
    values = [[120, 95, 143, 80], [134, 101, 128, 97], [150, 88, 160, 110]]
    slot = (x1 - x0) / 4
    for c in range(4):
        for j in range(3):
            bx = x0 + c * slot + 12 + j * (slot - 24) / 3
            top = y1 - values[j][c] / 200 * (y1 - y0)
            d.rectangle(box(bx, top, bx + (slot - 24) / 3 - 2, y1), fill=colours[j])
        d.text(xy(x0 + c * slot + slot / 2 - 18, y1 + 8), ["North", "South", "East", "West"][c],
               font=font, fill=(90, 90, 90))
    for j, name in enumerate(["2023", "2024", "2025"]):
        d.rectangle(box(600 + j * 100, 505, 614 + j * 100, 519), fill=colours[j])
        d.text(xy(620 + j * 100, 501), name, font=font, fill=(90, 90, 90))
    return page


def calibration(width: int = 960) -> dict[str, float]:
    """The score of the synthetic page against itself, shifted by 2 px, with half its content, and blank."""
    page = synthetic_page(width)
    return {
        "identical": score(page, synthetic_page(width)),
        "shift 2 px": score(page, synthetic_page(width, shift=2)),
        "half missing": score(page, synthetic_page(width, half=True)),
        "blank": score(page, synthetic_page(width, blank=True)),
    }


# --- side by side --------------------------------------------------------------------------------

def _on_white(page: Image.Image) -> Image.Image:
    if page.mode != "RGB":
        rgba = page.convert("RGBA")
        paper = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
        page = Image.alpha_composite(paper, rgba).convert("RGB")
    return page


def side_by_side(ours: Image.Image | str | os.PathLike[str] | None,
                 theirs: Image.Image | str | os.PathLike[str],
                 out: str | os.PathLike[str] | None = None, *, label: str = "") -> Image.Image:
    """One picture: ours | LibreOffice's | where they differ (darker = more different).

    `ours` may be None (a grey panel says so). Our page is scaled to the width
    of LibreOffice's. Saved to `out` when given; returned either way.
    """
    theirs_img = _on_white(theirs if isinstance(theirs, Image.Image) else Image.open(theirs))
    w, h = theirs_img.size
    if ours is None:
        ours_img = Image.new("RGB", (w, h), (200, 200, 200))
        ImageDraw.Draw(ours_img).text((10, 10), "no page of ours", fill=(90, 90, 90))
    else:
        ours_img = _on_white(ours if isinstance(ours, Image.Image) else Image.open(ours))
        if ours_img.size != (w, h):
            ours_img = ours_img.resize((w, max(1, round(ours_img.height * w / ours_img.width))),
                                       Image.Resampling.LANCZOS)
    ph = max(h, ours_img.height)
    ours_fit = Image.new("RGB", (w, ph), "white")
    ours_fit.paste(ours_img, (0, 0))
    theirs_fit = Image.new("RGB", (w, ph), "white")
    theirs_fit.paste(theirs_img, (0, 0))
    diff = ImageChops.difference(ours_fit.convert("L"), theirs_fit.convert("L"))
    diff = ImageChops.invert(diff.point(lambda v: min(255, v * 3)))

    gap, head = 8, 22
    sheet = Image.new("RGB", (3 * w + 2 * gap, ph + head), (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype(str(FONT), 13)
    except OSError:
        font = ImageFont.load_default()
    titles = ["tessaly", "LibreOffice", "difference" + (f"  {label}" if label else "")]
    for i, (panel, title) in enumerate(zip((ours_fit, theirs_fit, diff.convert("RGB")), titles)):
        x = i * (w + gap)
        sheet.paste(panel, (x, head))
        d.rectangle((x, head, x + w - 1, head + ph - 1), outline=(160, 160, 160))
        d.text((x + 4, 3), title, font=font, fill=(40, 40, 40))
    if out is not None:
        Path(out).parent.mkdir(parents=True, exist_ok=True)
        sheet.save(out)
    return sheet


# --- our pages -----------------------------------------------------------------------------------

def our_pages(ours: str, deck: Path, width: int, outdir: Path) -> dict[int, Path]:
    """Our pages by slide number: from the directory `ours`, or written by the command `ours` into outdir/ours."""
    if Path(ours).is_dir():
        where = Path(ours)
    else:
        where = outdir / "ours"
        where.mkdir(parents=True, exist_ok=True)
        words = [w.format(deck=deck, outdir=where, width=width) for w in shlex.split(ours)]
        if not words:
            raise ValueError("--ours: an empty command")
        run = subprocess.run(words, capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"--ours: {ours!r} failed (exit {run.returncode}): "
                               f"{(run.stderr or run.stdout).strip()[-500:]}")
    pages = {}
    for p in where.glob("slide*.png"):
        if m := re.fullmatch(r"slide(\d+)\.png", p.name):
            pages[int(m.group(1))] = p
    return pages


def compare(deck: str | os.PathLike[str], outdir: str | os.PathLike[str], *, width: int = 960,
            ours: str | None = None) -> list[dict[str, object]]:
    """LibreOffice's pages of `deck`, side-by-sides with ours and a score per slide, all in `outdir`."""
    deck, outdir = Path(deck), Path(outdir)
    theirs = libreoffice_pages(deck, width, outdir / "libreoffice")
    mine = our_pages(ours, deck, width, outdir) if ours is not None else {}
    rows: list[dict[str, object]] = []
    numbers = sorted({int(p.stem[5:]) for p in theirs} | set(mine))
    by_number = {int(p.stem[5:]): p for p in theirs}
    for n in numbers:
        row: dict[str, object] = {"slide": n, "score": None, "ours": None, "libreoffice": None, "side": None}
        lo, me = by_number.get(n), mine.get(n)
        if lo is not None:
            row["libreoffice"] = str(lo)
        if me is not None:
            row["ours"] = str(me)
        if lo is not None and me is not None:
            row["score"] = round(score(me, lo), 4)
            side = outdir / "side" / f"slide{n}.png"
            side_by_side(me, lo, side, label=f"score {row['score']:.3f}")
            row["side"] = str(side)
        rows.append(row)
    (outdir / "scores.json").write_text(json.dumps(rows, indent=1) + "\n", encoding="utf-8")
    with open(outdir / "scores.csv", "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=["slide", "score", "ours", "libreoffice", "side"])
        writer.writeheader()
        writer.writerows(rows)
    return rows


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("deck", metavar="DECK", nargs="?", help="the .pptx deck")
    p.add_argument("outdir", metavar="OUTDIR", nargs="?", help="directory for the pages, side-by-sides and scores")
    p.add_argument("--width", type=int, default=960, help="page width in pixels (default 960)")
    p.add_argument("--ours", metavar="CMD_OR_DIR",
                   help="directory of our slide<N>.png, or a command writing them to {outdir}")
    p.add_argument("--calibrate", action="store_true",
                   help="print the score's calibration on a synthetic page and exit")
    args = p.parse_args(argv)
    if args.calibrate:
        for name, value in calibration().items():
            print(f"{name:>14}: {value:.4f}")
        return 0
    if args.deck is None or args.outdir is None:
        p.error("DECK and OUTDIR are required")
    if args.width < 16:
        p.error(f"--width {args.width}: at least 16 pixels")
    if not Path(args.deck).is_file():
        p.error(f"no deck at {args.deck}")
    try:
        rows = compare(args.deck, args.outdir, width=args.width, ours=args.ours)
    except LibreOfficeMissing as e:
        print(f"reference: skipped: {e}", file=sys.stderr)
        return 3
    except (RuntimeError, ValueError, subprocess.CalledProcessError) as e:
        print(f"reference: {e}", file=sys.stderr)
        return 1
    for row in rows:
        s = row["score"]
        print(f"slide {row['slide']}: " + (f"{s:.4f}" if s is not None else "no score (no page of ours)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

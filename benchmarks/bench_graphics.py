"""Candidate 2D libraries for the slide and chart renderer, on the same two scenes.

    pip install skia-python aggdraw numpy      # not package dependencies
    python benchmarks/bench_graphics.py [--repeat 7] [--out DIR]

Backends:

- skia: skia-python (Skia's CPU raster backend): anti-aliased paths, dashes,
  gradients, clipping, text from a font file, transforms, scaled images;
- aggdraw: aggdraw (Anti-Grain Geometry) drawing into a Pillow image:
  anti-aliased paths and text from a font file and affine transforms; what it
  lacks (gradients, clipping, dashes, images) is made with Pillow masks here,
  as a renderer built on it would have to;
- pillow4x: Pillow's ImageDraw at 4x the size, then reduced (box filter):
  the baseline that needs no new dependency.

Scenes (1280 x 720, the same geometry for all):

- chart: a plot area with a linear-gradient background, a radial-gradient
  disc, dashed gridlines, axes, 100 polylines and 100 polygons (semi-transparent
  fills), stripes clipped to an ellipse, 60 text labels;
- slide: a title and three paragraphs of text runs in regular, bold and
  italic faces, eight rotated shapes, a 1600 x 1200 picture scaled into a box
  and again scaled and rotated.

For each backend and scene: the best of --repeat wall times (the result handed
over as a Pillow RGBA image included), the process's peak RSS above its
RSS after imports (each backend runs in a fresh interpreter), and the PNGs
(DIR/<backend>-<scene>.png) to look at. Then three checks of quality on the
chart scene: the dash pattern along a gridline, the number of grey levels of
the linear gradient, and the alpha ramp of an anti-aliased edge.
"""

from __future__ import annotations

import argparse
import json
import math
import random
import resource
import subprocess
import sys
import time
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

W, H = 1280, 720
FONTS = Path(__file__).resolve().parent.parent / "src" / "tessaly" / "data" / "fonts"
REGULAR = FONTS / "LiberationSans-Regular.ttf"
BOLD = FONTS / "LiberationSans-Bold.ttf"
ITALIC = FONTS / "LiberationSans-Italic.ttf"
LABEL = FONTS / "DejaVuSans.ttf"
PLOT = (100, 60, 1220, 640)
DASH = (6, 4)
PALETTE = [(68, 114, 196), (237, 125, 49), (165, 165, 165), (255, 192, 0), (91, 155, 213), (112, 173, 71)]


# --- the scenes, as plain data -------------------------------------------------------------------

def chart_scene() -> dict:
    rnd = random.Random(7)
    x0, y0, x1, y1 = PLOT
    polylines = []
    for i in range(100):
        y = rnd.uniform(y0 + 40, y1 - 40)
        pts = []
        for k in range(16):
            y = min(y1 - 5, max(y0 + 5, y + rnd.uniform(-30, 30)))
            pts.append((x0 + 10 + k * (x1 - x0 - 20) / 15, y))
        polylines.append((pts, PALETTE[i % 6] + (200,), rnd.choice([1.0, 1.5, 2.25])))
    polygons = []
    for i in range(100):
        cx, cy, r = rnd.uniform(x0 + 40, x1 - 40), rnd.uniform(y0 + 40, y1 - 40), rnd.uniform(8, 26)
        n = rnd.randint(3, 7)
        pts = [(cx + r * math.cos(2 * math.pi * k / n + i), cy + r * math.sin(2 * math.pi * k / n + i))
               for k in range(n)]
        polygons.append((pts, PALETTE[(i + 3) % 6] + (160,)))
    labels = []
    for k in range(12):
        labels.append((x0 + 10 + k * (x1 - x0 - 20) / 11 - 12, y1 + 8, f"Q{k % 4 + 1} {2020 + k // 4}", 13))
    for k in range(10):
        labels.append((x0 - 60, y1 - k * (y1 - y0) / 9 - 7, f"{k * 12.5:,.1f}", 13))
    for k in range(38):
        labels.append((rnd.uniform(x0 + 20, x1 - 120), rnd.uniform(y0 + 20, y1 - 30), f"{rnd.uniform(0, 999):.1f} %",
                       rnd.choice([11, 12, 14])))
    return {"polylines": polylines, "polygons": polygons, "labels": labels,
            "hgrid": [y1 - k * (y1 - y0) / 9 for k in range(1, 10)],
            "vgrid": [x0 + k * (x1 - x0) / 12 for k in range(1, 12)],
            "radial": ((1080, 160), 70), "clip": (160, 420, 520, 620),
            # Probes in the free strip above the plot, read back by quality():
            # a dashed 1-px line and a long, shallow black wedge (its edge shows the AA levels).
            "dash_probe": ((100, 20), (500, 20)), "wedge": [(600, 8), (1200, 8), (1200, 44)],
            "stripes": [((150 + 24 * k, 400), (150 + 24 * k + 12, 640)) for k in range(16)]}


TEXT = [
    [("Revenue grew ", REGULAR, 24, (40, 40, 40)), ("12 %", BOLD, 24, (192, 0, 0)),
     (" in the third quarter, ", REGULAR, 24, (40, 40, 40)), ("ahead of plan", ITALIC, 24, (31, 78, 121)),
     (", while costs held steady across every region we report.", REGULAR, 24, (40, 40, 40))],
    [("Next steps: ", BOLD, 20, (40, 40, 40)), ("open two offices, hire the support team, and review the "
                                                 "pricing of the entry plan before the summer.", REGULAR, 20,
                                                 (40, 40, 40))],
    [("Risks ", BOLD, 28, (112, 48, 160)), ("remain in supply and in currency; ", REGULAR, 20, (40, 40, 40)),
     ("both are hedged until March.", ITALIC, 20, (89, 89, 89))],
]


def _layout_runs(width: float) -> list[tuple[float, float, str, Path, int, tuple]]:
    """Text runs broken into lines once (Pillow's measures), so every backend draws the same words at the same places."""
    fonts: dict[tuple[Path, int], ImageFont.FreeTypeFont] = {}
    out = []
    y = 130.0
    for para in TEXT:
        x, line_h = 60.0, 0.0
        for text, face, size, colour in para:
            f = fonts.setdefault((face, size), ImageFont.truetype(str(face), size))
            for word in text.split(" "):
                piece = word + " "
                w = f.getlength(piece)
                if x + w > 60 + width and x > 60:
                    y += line_h * 1.25
                    x, line_h = 60.0, 0.0
                out.append((x, y, piece, face, size, colour))
                x += w
                line_h = max(line_h, size)
        y += line_h * 1.25 + 18
    return out


def slide_scene() -> dict:
    shapes = []
    for k in range(8):
        kind = ["rect", "ellipse", "triangle", "rect"][k % 4]
        cx, cy = 110 + k * 150, 600 + (k % 2) * 40
        shapes.append((kind, (cx, cy), (110, 60), 15 + k * 37, PALETTE[k % 6] + (255,), (40, 40, 40, 255)))
    # A picture: smooth colour fields and fine stripes, which show how the scaling filters.
    pic = Image.radial_gradient("L").resize((1600, 1200))
    stripes = Image.new("L", (1600, 1200), 0)
    d = ImageDraw.Draw(stripes)
    for x in range(0, 1600, 6):
        d.line((x, 0, x + 300, 1200), fill=255, width=2)
    pic = Image.merge("RGB", (pic, stripes, Image.linear_gradient("L").resize((1600, 1200)))).convert("RGBA")
    return {"title": ("Quarterly review: the third quarter", BOLD, 40, (31, 56, 100)),
            "runs": _layout_runs(640), "shapes": shapes, "picture": pic,
            "pic_box": (760, 120, 1240, 480), "pic_rot": ((960, 560), (220, 165), -8)}


def _rotated(center, size, angle, kind, n=72):
    cx, cy = center
    w, h = size
    if kind == "ellipse":
        pts = [(w / 2 * math.cos(2 * math.pi * k / n), h / 2 * math.sin(2 * math.pi * k / n)) for k in range(n)]
    elif kind == "triangle":
        pts = [(0, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    else:
        pts = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in pts]


def _dashes(p0, p1, pattern=DASH):
    """The on-segments of a dashed straight line (for backends without dashes)."""
    (x0, y0), (x1, y1) = p0, p1
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    t, out = 0.0, []
    while t < length:
        e = min(length, t + pattern[0])
        out.append(((x0 + ux * t, y0 + uy * t), (x0 + ux * e, y0 + uy * e)))
        t += pattern[0] + pattern[1]
    return out


def _gradient_linear(size, top, bottom) -> Image.Image:
    g = Image.linear_gradient("L").resize(size, Image.Resampling.BILINEAR)
    return Image.composite(Image.new("RGBA", size, bottom), Image.new("RGBA", size, top), g)


def _gradient_radial(r, inner, outer) -> Image.Image:
    g = Image.radial_gradient("L").resize((2 * r, 2 * r), Image.Resampling.BILINEAR)
    g = g.point(lambda v: min(255, round(v * 2 ** 0.5)))  # 255 at the circle's edge
    return Image.composite(Image.new("RGBA", g.size, outer), Image.new("RGBA", g.size, inner), g)


# --- skia ----------------------------------------------------------------------------------------

class Skia:
    name = "skia"

    def __init__(self) -> None:
        import skia

        self.skia = skia
        self.typefaces = {p: skia.Typeface.MakeFromFile(str(p)) for p in (REGULAR, BOLD, ITALIC, LABEL)}

    def _paint(self, rgba, stroke=None, **kw):
        s = self.skia
        p = s.Paint(AntiAlias=True, Color=s.Color(*rgba[:3], rgba[3] if len(rgba) > 3 else 255), **kw)
        if stroke is not None:
            p.setStyle(s.Paint.kStroke_Style)
            p.setStrokeWidth(stroke)
            p.setStrokeJoin(s.Paint.kRound_Join)
        return p

    def _image(self, surface) -> Image.Image:
        arr = surface.makeImageSnapshot().toarray(colorType=self.skia.kRGBA_8888_ColorType,
                                                  alphaType=self.skia.kUnpremul_AlphaType)
        return Image.fromarray(arr, "RGBA")

    def chart(self, sc) -> Image.Image:
        s = self.skia
        surface = s.Surface(W, H)
        c = surface.getCanvas()
        c.clear(s.ColorWHITE)
        x0, y0, x1, y1 = PLOT
        bg = s.Paint(Shader=s.GradientShader.MakeLinear(
            [s.Point(0, y0), s.Point(0, y1)], [s.Color(222, 235, 247), s.ColorWHITE]))
        c.drawRect(s.Rect(x0, y0, x1, y1), bg)
        (cx, cy), r = sc["radial"]
        rad = s.Paint(AntiAlias=True, Shader=s.GradientShader.MakeRadial(
            s.Point(cx, cy), r, [s.ColorWHITE, s.Color(31, 78, 121)]))
        c.drawCircle(cx, cy, r, rad)
        grid = self._paint((191, 191, 191), 1, PathEffect=s.DashPathEffect.Make(list(DASH), 0))
        grid.setAntiAlias(False)  # crisp 1-px gridlines on pixel centres
        for y in sc["hgrid"]:
            c.drawLine(x0, round(y) + 0.5, x1, round(y) + 0.5, grid)
        for x in sc["vgrid"]:
            c.drawLine(round(x) + 0.5, y0, round(x) + 0.5, y1, grid)
        (ax, ay), (bx, by) = sc["dash_probe"]
        c.drawLine(ax, ay + 0.5, bx, by + 0.5, grid)
        c.drawPath(s.Path.Polygon([s.Point(*p) for p in sc["wedge"]], True), self._paint((0, 0, 0, 255)))
        axis = self._paint((64, 64, 64), 1.5)
        c.drawLine(x0, y1, x1, y1, axis)
        c.drawLine(x0, y0, x0, y1, axis)
        for pts, colour, width in sc["polylines"]:
            c.drawPath(s.Path.Polygon([s.Point(*p) for p in pts], False), self._paint(colour, width))
        for pts, colour in sc["polygons"]:
            path = s.Path.Polygon([s.Point(*p) for p in pts], True)
            c.drawPath(path, self._paint(colour))
            c.drawPath(path, self._paint((40, 40, 40, 255), 1))
        c.save()
        c.clipPath(s.Path().addOval(s.Rect(*sc["clip"])), doAntiAlias=True)
        for (ax, ay), (bx, by) in sc["stripes"]:
            c.drawRect(s.Rect(ax, ay, bx, by), self._paint((192, 0, 0, 255)))
        c.restore()
        c.drawOval(s.Rect(*sc["clip"]), self._paint((40, 40, 40, 255), 1))
        fonts: dict[int, object] = {}
        ink = self._paint((40, 40, 40, 255))
        for x, y, text, size in sc["labels"]:
            f = fonts.setdefault(size, s.Font(self.typefaces[LABEL], size))
            c.drawString(text, x, y + size * 0.93, f, ink)  # y is the top; skia draws at the baseline
        return self._image(surface)

    def slide(self, sc) -> Image.Image:
        s = self.skia
        surface = s.Surface(W, H)
        c = surface.getCanvas()
        c.clear(s.ColorWHITE)
        text, face, size, colour = sc["title"]
        c.drawString(text, 60, 50 + size * 0.9, s.Font(self.typefaces[face], size), self._paint(colour))
        fonts: dict[tuple, object] = {}
        for x, y, piece, face, size, colour in sc["runs"]:
            f = fonts.setdefault((face, size), s.Font(self.typefaces[face], size))
            c.drawString(piece, x, y + size * 0.9, f, self._paint(colour))
        for kind, center, size, angle, fill, line in sc["shapes"]:
            c.save()
            c.translate(*center)
            c.rotate(angle)
            w, h = size
            rect = s.Rect(-w / 2, -h / 2, w / 2, h / 2)
            if kind == "ellipse":
                path = s.Path().addOval(rect)
            elif kind == "triangle":
                path = s.Path.Polygon([s.Point(0, -h / 2), s.Point(w / 2, h / 2), s.Point(-w / 2, h / 2)], True)
            else:
                path = s.Path().addRect(rect)
            c.drawPath(path, self._paint(fill))
            c.drawPath(path, self._paint(line, 2))
            c.restore()
        img = s.Image.fromarray(__import__("numpy").asarray(sc["picture"]), colorType=s.kRGBA_8888_ColorType)
        sampling = s.SamplingOptions(s.FilterMode.kLinear, s.MipmapMode.kLinear)
        img = img.withDefaultMipmaps()
        c.drawImageRect(img, s.Rect(*sc["pic_box"]), sampling)
        (cx, cy), (hw, hh), angle = sc["pic_rot"]
        c.save()
        c.translate(cx, cy)
        c.rotate(angle)
        c.drawImageRect(img, s.Rect(-hw / 2, -hh / 2, hw / 2, hh / 2), sampling, s.Paint(AntiAlias=True))
        c.restore()
        return self._image(surface)


# --- aggdraw -------------------------------------------------------------------------------------

class Agg:
    name = "aggdraw"

    def __init__(self) -> None:
        import aggdraw

        self.agg = aggdraw

    def chart(self, sc) -> Image.Image:
        agg = self.agg
        img = Image.new("RGBA", (W, H), "white")
        x0, y0, x1, y1 = PLOT
        # No gradients in aggdraw: Pillow's gradient images, pasted through a mask aggdraw draws.
        img.paste(_gradient_linear((x1 - x0, y1 - y0), (222, 235, 247, 255), (255, 255, 255, 255)), (x0, y0))
        (cx, cy), r = sc["radial"]
        mask = Image.new("L", (2 * r, 2 * r), 0)
        md = agg.Draw(mask)
        md.ellipse((0, 0, 2 * r, 2 * r), agg.Brush(255))
        md.flush()
        img.paste(_gradient_radial(r, (255, 255, 255, 255), (31, 78, 121, 255)), (cx - r, cy - r), mask)
        d = agg.Draw(img)
        d.setantialias(False)
        grid = agg.Pen((191, 191, 191), 1)
        # No dashes either: the dashes are cut in Python.
        for y in sc["hgrid"]:
            for a, b in _dashes((x0, round(y) + 0.5), (x1, round(y) + 0.5)):
                d.line((*a, *b), grid)
        for x in sc["vgrid"]:
            for a, b in _dashes((round(x) + 0.5, y0), (round(x) + 0.5, y1)):
                d.line((*a, *b), grid)
        (ax, ay), (bx, by) = sc["dash_probe"]
        for a, b in _dashes((ax, ay + 0.5), (bx, by + 0.5)):
            d.line((*a, *b), grid)
        d.setantialias(True)
        d.polygon([v for p in sc["wedge"] for v in p], agg.Brush((0, 0, 0)))
        axis = agg.Pen((64, 64, 64), 1.5)
        d.line((x0, y1, x1, y1), axis)
        d.line((x0, y0, x0, y1), axis)
        for pts, colour, width in sc["polylines"]:
            d.line([v for p in pts for v in p], agg.Pen(colour[:3], width, colour[3]))
        outline = agg.Pen((40, 40, 40), 1)
        for pts, colour in sc["polygons"]:
            d.polygon([v for p in pts for v in p], outline, agg.Brush(colour[:3], colour[3]))
        d.flush()
        # No clipping: the stripes go on a layer that the clip's mask cuts.
        layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        ld = agg.Draw(layer)
        red = agg.Brush((192, 0, 0))
        for (ax, ay), (bx, by) in sc["stripes"]:
            ld.rectangle((ax, ay, bx, by), red)
        ld.flush()
        clip = Image.new("L", (W, H), 0)
        cd = agg.Draw(clip)
        cd.ellipse(sc["clip"], agg.Brush(255))
        cd.flush()
        from PIL import ImageChops
        layer.putalpha(ImageChops.multiply(layer.getchannel("A"), clip))
        img.alpha_composite(layer)
        d = agg.Draw(img)
        d.ellipse(sc["clip"], outline)
        fonts: dict[int, object] = {}
        for x, y, text, size in sc["labels"]:
            f = fonts.setdefault(size, agg.Font((40, 40, 40), str(LABEL), size))
            d.text((x, y), text, f)
        d.flush()
        return img

    def slide(self, sc) -> Image.Image:
        agg = self.agg
        img = Image.new("RGBA", (W, H), "white")
        d = agg.Draw(img)
        text, face, size, colour = sc["title"]
        d.text((60, 50), text, agg.Font(colour, str(face), size))
        fonts: dict[tuple, object] = {}
        for x, y, piece, face, size, colour in sc["runs"]:
            f = fonts.setdefault((face, size, colour), agg.Font(colour, str(face), size))
            d.text((x, y), piece, f)
        for kind, center, size, angle, fill, line in sc["shapes"]:
            a = math.radians(angle)
            ca, sa = math.cos(a), math.sin(a)
            d.settransform((ca, -sa, center[0], sa, ca, center[1]))
            w, h = size
            pen, brush = agg.Pen(line[:3], 2), agg.Brush(fill[:3])
            if kind == "ellipse":
                d.ellipse((-w / 2, -h / 2, w / 2, h / 2), pen, brush)
            elif kind == "triangle":
                d.polygon((0, -h / 2, w / 2, h / 2, -w / 2, h / 2), pen, brush)
            else:
                d.rectangle((-w / 2, -h / 2, w / 2, h / 2), pen, brush)
        d.settransform()
        d.flush()
        # No images in aggdraw: Pillow scales and rotates the picture.
        _pillow_pictures(img, sc, 1)
        return img


def _pillow_pictures(img: Image.Image, sc, k: int) -> None:
    x0, y0, x1, y1 = sc["pic_box"]
    pic = sc["picture"]
    scaled = pic.resize((k * (x1 - x0), k * (y1 - y0)), Image.Resampling.LANCZOS)
    img.paste(scaled, (k * x0, k * y0), scaled)
    (cx, cy), (w, h), angle = sc["pic_rot"]
    small = pic.resize((k * w, k * h), Image.Resampling.LANCZOS)
    turned = small.rotate(-angle, Image.Resampling.BICUBIC, expand=True)
    img.paste(turned, (round(k * cx - turned.width / 2), round(k * cy - turned.height / 2)), turned)


# --- Pillow, 4x supersampled ---------------------------------------------------------------------

class Pillow4x:
    name = "pillow4x"
    K = 4

    # ImageDraw blends a translucent ink only into an RGB image: on an RGBA
    # image it replaces the pixels, alpha included. The pages are opaque, so
    # the canvas is RGB (a transparent chart layer would need a layer per shape).

    def chart(self, sc) -> Image.Image:
        k = self.K
        img = Image.new("RGB", (W * k, H * k), "white")
        x0, y0, x1, y1 = PLOT
        img.paste(_gradient_linear((k * (x1 - x0), k * (y1 - y0)), (222, 235, 247, 255), (255, 255, 255, 255)),
                  (k * x0, k * y0))
        (cx, cy), r = sc["radial"]
        mask = Image.new("L", (2 * r * k, 2 * r * k), 0)
        ImageDraw.Draw(mask).ellipse((0, 0, 2 * r * k - 1, 2 * r * k - 1), fill=255)
        img.paste(_gradient_radial(r * k, (255, 255, 255, 255), (31, 78, 121, 255)), (k * (cx - r), k * (cy - r)),
                  mask)
        d = ImageDraw.Draw(img, "RGBA")
        for y in sc["hgrid"]:
            for a, b in _dashes((x0, round(y)), (x1, round(y))):
                d.rectangle((k * a[0], k * a[1], k * b[0] - 1, k * b[1] + k - 1), fill=(191, 191, 191))
        for x in sc["vgrid"]:
            for a, b in _dashes((round(x), y0), (round(x), y1)):
                d.rectangle((k * a[0], k * a[1], k * b[0] + k - 1, k * b[1] - 1), fill=(191, 191, 191))
        (ax, ay), (bx, by) = sc["dash_probe"]
        for a, b in _dashes((ax, ay), (bx, by)):
            d.rectangle((k * a[0], k * a[1], k * b[0] - 1, k * b[1] + k - 1), fill=(191, 191, 191))
        d.polygon([(k * x, k * y) for x, y in sc["wedge"]], fill=(0, 0, 0))
        d.line((k * x0, k * y1, k * x1, k * y1), fill=(64, 64, 64), width=round(1.5 * k))
        d.line((k * x0, k * y0, k * x0, k * y1), fill=(64, 64, 64), width=round(1.5 * k))
        # A translucent polyline is drawn segment by segment, so its joints get the ink twice
        # (darker dots); a layer per line would cure it at a further cost.
        for pts, colour, width in sc["polylines"]:
            d.line([(k * x, k * y) for x, y in pts], fill=colour, width=round(width * k), joint="curve")
        for pts, colour in sc["polygons"]:
            d.polygon([(k * x, k * y) for x, y in pts], fill=colour, outline=(40, 40, 40), width=k)
        layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        for (ax, ay), (bx, by) in sc["stripes"]:
            ld.rectangle((k * ax, k * ay, k * bx - 1, k * by - 1), fill=(192, 0, 0))
        clip = Image.new("L", img.size, 0)
        ImageDraw.Draw(clip).ellipse([k * v for v in sc["clip"]], fill=255)
        from PIL import ImageChops
        layer.putalpha(ImageChops.multiply(layer.getchannel("A"), clip))
        img.paste(layer, (0, 0), layer)
        d = ImageDraw.Draw(img, "RGBA")
        d.ellipse([k * v for v in sc["clip"]], outline=(40, 40, 40), width=k)
        fonts: dict[int, ImageFont.FreeTypeFont] = {}
        for x, y, text, size in sc["labels"]:
            f = fonts.setdefault(size, ImageFont.truetype(str(LABEL), size * k))
            d.text((k * x, k * y), text, font=f, fill=(40, 40, 40))
        return img.reduce(k).convert("RGBA")

    def slide(self, sc) -> Image.Image:
        k = self.K
        img = Image.new("RGB", (W * k, H * k), "white")
        d = ImageDraw.Draw(img, "RGBA")
        text, face, size, colour = sc["title"]
        d.text((60 * k, 50 * k), text, font=ImageFont.truetype(str(face), size * k), fill=colour)
        fonts: dict[tuple, ImageFont.FreeTypeFont] = {}
        for x, y, piece, face, size, colour in sc["runs"]:
            f = fonts.setdefault((face, size), ImageFont.truetype(str(face), size * k))
            d.text((k * x, k * y), piece, font=f, fill=colour)
        for kind, center, size, angle, fill, line in sc["shapes"]:
            pts = [(k * x, k * y) for x, y in _rotated(center, size, angle, kind)]
            d.polygon(pts, fill=fill, outline=line, width=2 * k)
        _pillow_pictures(img, sc, k)
        return img.reduce(k).convert("RGBA")


BACKENDS = {"skia": Skia, "aggdraw": Agg, "pillow4x": Pillow4x}


# --- measuring -----------------------------------------------------------------------------------

def _rss_kb() -> int:
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss


def _current_rss_kb() -> int:
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * resource.getpagesize() // 1024


def run_one(name: str, repeat: int, out: Path) -> dict:
    """Time one backend on both scenes in this process (called in a fresh interpreter)."""
    import numpy  # noqa: F401  (imported by every backend's caller; kept out of the memory figure)

    scenes = {"chart": chart_scene(), "slide": slide_scene()}
    base = _current_rss_kb()
    backend = BACKENDS[name]()
    after_import = _current_rss_kb()
    result: dict = {"backend": name, "import_kb": after_import - base}
    for scene, data in scenes.items():
        draw = getattr(backend, scene)
        img = draw(data)  # warm-up: fonts, typefaces, code paths
        times = []
        for _ in range(repeat):
            t = time.perf_counter()
            img = draw(data)
            times.append(time.perf_counter() - t)
        assert img.size == (W, H) and img.mode == "RGBA"
        img.save(out / f"{name}-{scene}.png")
        result[f"{scene}_ms"] = round(min(times) * 1000, 1)
        result[f"{scene}_median_ms"] = round(sorted(times)[len(times) // 2] * 1000, 1)
    result["peak_kb_above_imports"] = _rss_kb() - after_import
    return result


def quality(out: Path, names: list[str]) -> dict:
    """Dash runs, anti-aliasing levels and gradient levels, read from each backend's chart PNG."""
    sc = chart_scene()
    (ax, ay), (bx, _) = sc["dash_probe"]
    x0, y0, x1, y1 = PLOT
    report = {}
    for name in names:
        img = Image.open(out / f"{name}-chart.png").convert("L")
        runs, cur, n = [], None, 0
        for x in range(ax - 2, bx + 2):
            on = img.getpixel((x, ay)) < 250
            if on == cur:
                n += 1
            else:
                if cur is not None:
                    runs.append((cur, n))
                cur, n = on, 1
        runs.append((cur, n))
        on_runs = sorted({n for on, n in runs[1:-1] if on})
        off_runs = sorted({n for on, n in runs[1:-1] if not on})
        # The wedge's lower edge rises 36 px over 600 px: each row holds a long
        # ramp of partial coverage, as many levels as the AA resolves.
        wedge = img.crop((600, 8, 1200, 44))
        aa_levels = sum(1 for c in wedge.histogram() if c)
        col = [img.getpixel((x0 + 3, y)) for y in range(y0 + 2, y1 - 2)]
        report[name] = {"dash_on": on_runs, "dash_off": off_runs, "aa_levels": aa_levels,
                        "gradient_levels": len(set(col)), "gradient_px": len(col)}
    return report


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--repeat", type=int, default=7)
    p.add_argument("--out", type=Path, default=Path("graphics-out"))
    p.add_argument("--backend", choices=list(BACKENDS), help=argparse.SUPPRESS)  # one, in this process
    args = p.parse_args(argv)
    args.out.mkdir(parents=True, exist_ok=True)
    if args.backend:
        print(json.dumps(run_one(args.backend, args.repeat, args.out)))
        return 0
    rows = []
    for name in BACKENDS:
        run = subprocess.run([sys.executable, __file__, "--backend", name, "--repeat", str(args.repeat),
                              "--out", str(args.out)], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{name}: skipped ({run.stderr.strip().splitlines()[-1] if run.stderr.strip() else 'failed'})")
            continue
        rows.append(json.loads(run.stdout.strip().splitlines()[-1]))
    print(f"{'backend':10s} {'chart ms':>9s} {'slide ms':>9s} {'import MB':>10s} {'peak MB':>8s}")
    for r in rows:
        print(f"{r['backend']:10s} {r['chart_ms']:9.1f} {r['slide_ms']:9.1f} {r['import_kb'] / 1024:10.1f} "
              f"{r['peak_kb_above_imports'] / 1024:8.1f}")
    for name, q in quality(args.out, [r["backend"] for r in rows]).items():
        print(f"{name:10s} dashes on {q['dash_on']} off {q['dash_off']} px (asked 6/4); "
              f"{q['aa_levels']} grey levels on an AA edge; linear gradient {q['gradient_levels']} levels "
              f"over {q['gradient_px']} px")
    return 0


if __name__ == "__main__":
    sys.exit(main())

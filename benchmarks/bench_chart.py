"""tessaly.chart against its floor.

    python benchmarks/bench_chart.py [--charts 30] [--repeat 15] [--memory 1000]

Builds a deck of --charts charts (clustered columns, lines with markers and
pies in turn, each with a title, a legend and value labels) and draws every
chart with `draw_chart` onto a render context.  The floor is the Pillow work
the same drawing cannot avoid: every call that `draw_chart` made, recorded
once and replayed from plain Python (`Image.new`, `ImageDraw.Draw`, `text`,
`rectangle`, `line`, `ellipse`, `pieslice`, `getlength`, and the
`alpha_composite` of the finished layer).  Each chart is timed native and
floor back to back in CPU time; the best of --repeat per chart is summed per
chart kind and reported with the ratio native / floor.

Then --memory calls of `draw_chart` on one chart, with traced memory and
allocated blocks after each quarter (flat means no leak).

Then the renderer (`paint_chart`, every kind): tools/chart_kinds.py's deck, one
chart per kind and feature, each onto a raster canvas of the chart's size. The
native cost is `paint_chart` (reading the chart part, layout, and the drawing
calls). Its floor is the same kind as draw_chart's: every skia call that
`paint_chart` made (constructors, measuring, drawing), recorded once through a
stand-in for the skia module and replayed from plain Python, checked to draw the
same pixels. The stricter floor is that drawing recorded with
skia.PictureRecorder and played back natively. Best of --repeat per chart, both
ratios per kind (`--kinds-only` skips the rest, `--kind WORD` picks charts).
`--resaved` draws the same deck as LibreOffice Impress saves it (when soffice is
installed): another producer's chart parts, about three times the elements.
On a machine shared with others, single calls vary: the best of 15 keeps the
per-chart ratios within a few hundredths from run to run.
"""

import argparse
import gc
import shutil
import subprocess
import sys
import tempfile
import time
import tracemalloc
from pathlib import Path

from PIL import Image, ImageDraw
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE, XL_LEGEND_POSITION
from pptx.util import Inches

import tessaly.chart as chart
import tessaly.shapes as shapes
from tessaly.render import RenderContext

KINDS = [("columns", XL_CHART_TYPE.COLUMN_CLUSTERED), ("lines", XL_CHART_TYPE.LINE_MARKERS),
         ("pie", XL_CHART_TYPE.PIE)]


def build_deck(path, n):
    prs = Presentation()
    for i in range(n):
        label, kind = KINDS[i % 3]
        slide = prs.slides.add_slide(prs.slide_layouts[6])
        data = CategoryChartData()
        data.categories = ["North", "South", "East", "West", "Other"]
        data.add_series("2024", (120 + i, 95, 143.5, 80, 30))
        if kind != XL_CHART_TYPE.PIE:
            data.add_series("2025", (134, 101 + i, 128, 97.25, 41))
        ch = slide.shapes.add_chart(kind, Inches(0.5), Inches(0.5), Inches(9), Inches(6.5), data).chart
        ch.has_title = True
        ch.chart_title.text_frame.text = f"{label} {i}"
        ch.has_legend = True
        ch.legend.position = XL_LEGEND_POSITION.BOTTOM
        for s in ch.plots[0].series:
            s.data_labels.show_value = True
    prs.save(path)


def charts_of(prs):
    out = []
    for slide in prs.slides:
        ctx = RenderContext(prs, slide, dpi=96)
        for shape in slide.shapes:
            if shape.has_chart:
                out.append((shape, ctx))
    return out


class Recorder:
    """ImageDraw stand-in that draws for real and records every call."""

    def __init__(self):
        self.calls = []

    def Draw(self, layer):
        real = ImageDraw.Draw(layer)
        calls = self.calls

        class Draw:
            def __getattr__(self, name):
                fn = getattr(real, name)

                def record(*args, **kwargs):
                    if "font" in kwargs:  # the recording font stand-in: draw with the real font
                        kwargs = dict(kwargs, font=kwargs["font"].font)
                    calls.append((name, args, kwargs))
                    return fn(*args, **kwargs)
                return record
        return Draw()


def record_floor(shape, ctx):
    """The Pillow calls of one draw_chart, as a replay function."""
    rec = Recorder()
    lengths = []
    real_find = chart.find_font

    class Font:
        def __init__(self, font):
            self.font = font
            self.size = font.size

        def getlength(self, text):
            lengths.append((self.font, text))
            return self.font.getlength(text)

    def find_font(family, px):
        font, faux = real_find(family, px)
        return Font(font), faux

    saved = chart.ImageDraw, chart.find_font
    chart.ImageDraw, chart.find_font = rec, find_font
    try:
        assert chart.draw_chart(shape, ctx) is True
    finally:
        chart.ImageDraw, chart.find_font = saved
    box = shapes.shape_box_px(shape, ctx)
    size = (max(1, round(box[2])), max(1, round(box[3])))
    dest = (round(box[0]), round(box[1]))
    calls = rec.calls
    canvas = ctx.canvas

    def replay():
        layer = Image.new("RGBA", size, (0, 0, 0, 0))
        draw = ImageDraw.Draw(layer)
        for font, text in lengths:
            font.getlength(text)
        for name, args, kwargs in calls:
            getattr(draw, name)(*args, **kwargs)
        canvas.alpha_composite(layer, dest=dest)
    return replay


class _SkiaLog:
    """Every skia call of one paint_chart, as the source of a plain-Python replay.

    Stands in for the skia module while paint_chart runs: classes, static
    functions and the objects they make are proxies that call the real library
    (so measuring and drawing happen for real) and write each call down as one
    line of Python. The replay is those lines compiled into one function: the
    same calls with the same arguments, nothing else.
    """

    _PLAIN = (type(None), bool, int, str)

    def __init__(self):
        self.lines = []
        self.space = {}  # the replay's constants: classes, unbound methods, typefaces, enum values
        self.names = {}  # id of a constant -> its name in the replay
        self.count = 0

    def const(self, value):
        if id(value) not in self.names:
            self.names[id(value)] = f"k{len(self.names)}"
            self.space[self.names[id(value)]] = value
        return self.names[id(value)]

    def expr(self, value):
        if isinstance(value, _Proxy):
            return value._name
        if isinstance(value, list):
            return "[" + ", ".join(self.expr(v) for v in value) + "]"
        if isinstance(value, tuple):
            return "(" + "".join(self.expr(v) + ", " for v in value) + ")"
        if isinstance(value, self._PLAIN) or (isinstance(value, float) and abs(value) < float("inf")):
            return repr(value)  # a float's repr reads back as the same float
        return self.const(value)

    def call(self, fn, head, args, kwargs, logged=None):
        """fn(*args, **kwargs) for real, logged as head(*logged, **kwargs); skia results come back as proxies."""
        result = fn(*_unwrapped(args), **_unwrapped(kwargs))
        logged = args if logged is None else logged
        text = ", ".join([self.expr(a) for a in logged] + [f"{k}={self.expr(v)}" for k, v in kwargs.items()])
        if isinstance(result, self._PLAIN + (float,)):
            self.lines.append(f"{head}({text})")
            return result
        self.count += 1
        self.lines.append(f"s{self.count} = {head}({text})")
        return _Proxy(self, result, f"s{self.count}")

    def replay(self):
        source = "def replay(canvas):\n" + "".join(f"    {line}\n" for line in self.lines) + "    return None\n"
        space = dict(self.space)
        exec(compile(source, "<skia replay>", "exec"), space)
        return space["replay"]


def _unwrapped(value):
    if isinstance(value, _Proxy):
        return value._real
    if isinstance(value, (list, tuple)):
        return type(value)(_unwrapped(v) for v in value)
    if isinstance(value, dict):
        return {k: _unwrapped(v) for k, v in value.items()}
    return value


class _Proxy:
    """A skia object made while recording, or the canvas: its calls are logged."""

    def __init__(self, log, real, name):
        self._log, self._real, self._name = log, real, name

    def __getattr__(self, name):
        value = getattr(self._real, name)
        if not callable(value):  # a property read (font metrics) is a library call too
            self._log.lines.append(f"{self._name}.{name}")
            return value
        unbound = self._log.const(getattr(type(self._real), name))
        return lambda *a, **k: self._log.call(value, unbound, a, k, (self,) + a)


class _Namespace:
    """The skia module, one of its classes or a static function: calls through it are logged."""

    def __init__(self, log, real):
        self._log, self._real = log, real

    def __getattr__(self, name):
        value = getattr(self._real, name)
        return _Namespace(self._log, value) if callable(value) else value

    def __call__(self, *args, **kwargs):
        return self._log.call(self._real, self._log.const(self._real), args, kwargs)


def record_skia(shape, box, ctx):
    """paint_chart's skia calls onto a canvas of box's size, as a replay(canvas) function."""
    import skia

    log = _SkiaLog()
    surface = skia.Surface(box[2], box[3])
    saved = sys.modules["skia"]
    sys.modules["skia"] = _Namespace(log, skia)
    try:
        chart.paint_chart(_Proxy(log, surface.getCanvas(), "canvas"), shape, box, ctx)
    finally:
        sys.modules["skia"] = saved
    return log.replay(), len(log.lines)


def timed(fn):
    # CPU time of this process: other work on the machine does not count.
    start = time.process_time()
    fn()
    return time.process_time() - start


def resaved_by_libreoffice(path):
    """The deck as LibreOffice Impress saves it, or None without soffice."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        return None
    out = path.parent / "resaved"
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run([soffice, f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pptx",
                        "--outdir", str(out), str(path)], check=True, capture_output=True, timeout=600)
    return out / path.name


def bench_renderer(repeat, only=None, resaved=False):
    import skia

    sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
    import chart_kinds

    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "kinds.pptx"
        kinds = chart_kinds.build(path)
        if resaved:
            path = resaved_by_libreoffice(path)
            if path is None:
                print("renderer: --resaved needs LibreOffice (soffice); skipped")
                return []
        prs = Presentation(path)
        rows = []
        for number, key, _ in kinds:
            if only and not any(word in key for word in only):
                continue
            slide = prs.slides[number - 1]
            for shape in (s for s in slide.shapes if getattr(s, "has_chart", False)):
                ctx = RenderContext(prs, slide, dpi=96)
                w, h = max(1, round(ctx.LX(shape.width))), max(1, round(ctx.LY(shape.height)))
                box = (0, 0, w, h)
                surface = skia.Surface(w, h)
                canvas = surface.getCanvas()

                def native(shape=shape, ctx=ctx, canvas=canvas, box=box):
                    canvas.clear(0)
                    chart.paint_chart(canvas, shape, box, ctx)

                native()  # warm: fonts, typefaces
                drawn = surface.makeImageSnapshot().tobytes()
                replay, calls = record_skia(shape, box, ctx)
                canvas.clear(0)
                replay(canvas)
                if surface.makeImageSnapshot().tobytes() != drawn:
                    raise SystemExit(f"{key}: the replay of the recorded skia calls draws other pixels")
                recorder = skia.PictureRecorder()
                chart.paint_chart(recorder.beginRecording(skia.Rect(0, 0, w, h)), shape, box, ctx)
                picture = recorder.finishRecordingAsPicture()

                def replayed(replay=replay, canvas=canvas):
                    canvas.clear(0)
                    replay(canvas)

                def played(picture=picture, canvas=canvas):
                    canvas.clear(0)
                    picture.playback(canvas)

                # native and floors back to back, best of --repeat each
                best = [float("inf")] * 3
                for _ in range(repeat):
                    for i, fn in enumerate((native, replayed, played)):
                        best[i] = min(best[i], timed(fn))
                rows.append((key, *best, calls))
    source = "tools/chart_kinds.py's deck" + (" as LibreOffice saves it" if resaved else "")
    print(f"renderer: {len(rows)} charts of {source}, best of {repeat} (CPU time).")
    print("  replay: every skia call paint_chart made, recorded once and replayed from plain Python;")
    print("  playback: the same drawing as a skia.Picture played back natively (the stricter floor).")
    for key, n, r, p, calls in rows:
        print(f"  {key:24s} native {n * 1e3:7.3f} ms   replay {r * 1e3:7.3f} ms {calls:4d} calls   ratio {n / r:5.2f}"
              f"   playback {p * 1e3:7.3f} ms   ratio {n / p:5.2f}")
    n, r, p = (sum(row[i] for row in rows) for i in (1, 2, 3))
    print(f"  {'all':24s} native {n * 1e3:7.3f} ms   replay {r * 1e3:7.3f} ms             ratio {n / r:5.2f}"
          f"   playback {p * 1e3:7.3f} ms   ratio {n / p:5.2f}")
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--charts", type=int, default=30)
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--memory", type=int, default=1000)
    parser.add_argument("--kinds-only", action="store_true", help="only the renderer over every chart kind")
    parser.add_argument("--kind", action="append", help="only the renderer's charts whose key holds this (repeatable)")
    parser.add_argument("--resaved", action="store_true", help="the renderer also over the deck LibreOffice re-saved")
    args = parser.parse_args()
    if args.kinds_only or args.kind:
        bench_renderer(args.repeat, args.kind)
        if args.resaved:
            bench_renderer(args.repeat, args.kind, resaved=True)
        return
    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "charts.pptx"
        build_deck(path, args.charts)
        prs = Presentation(path)
        items = charts_of(prs)
        for shape, ctx in items:  # warm: font index, caches
            chart.draw_chart(shape, ctx)
        floors = [record_floor(shape, ctx) for shape, ctx in items]

        # Each chart timed on its own, native and floor back to back, best of
        # --repeat per chart: the fairest reading on a machine shared with others.
        best_native = [float("inf")] * len(items)
        best_floor = [float("inf")] * len(items)
        for _ in range(args.repeat):
            for i, (shape, ctx) in enumerate(items):
                best_native[i] = min(best_native[i], timed(lambda: chart.draw_chart(shape, ctx)))
                best_floor[i] = min(best_floor[i], timed(floors[i]))

        print(f"{len(items)} charts, best of {args.repeat} (CPU time), cost per chart:")
        for k, (label, _) in enumerate(KINDS):
            picked = range(k, len(items), 3)
            if not picked:
                continue
            native = sum(best_native[i] for i in picked) / len(picked)
            floor = sum(best_floor[i] for i in picked) / len(picked)
            print(f"  {label:8s} native {native * 1e3:7.3f} ms   floor {floor * 1e3:7.3f} ms   ratio {native / floor:.3f}")
        native, floor = sum(best_native) / len(items), sum(best_floor) / len(items)
        print(f"  all      native {native * 1e3:7.3f} ms   floor {floor * 1e3:7.3f} ms   ratio {native / floor:.3f}")

        if args.memory:
            shape, ctx = items[0]
            for _ in range(50):
                chart.draw_chart(shape, ctx)
            gc.collect()
            tracemalloc.start()
            base = tracemalloc.get_traced_memory()[0]
            blocks = sys.getallocatedblocks()
            rows = []
            for _ in range(4):
                for _ in range(args.memory // 4):
                    chart.draw_chart(shape, ctx)
                gc.collect()
                rows.append((tracemalloc.get_traced_memory()[0] - base, sys.getallocatedblocks() - blocks))
            tracemalloc.stop()
            growth = ", ".join(f"{b:+d} B / {k:+d} blocks" for b, k in rows)
            print(f"draw_chart: {args.memory} calls; growth after each quarter: {growth}")
    bench_renderer(args.repeat)
    if args.resaved:
        bench_renderer(args.repeat, resaved=True)


if __name__ == "__main__":
    main()

"""Seed decks for the fuzzer, built at run time with python-pptx.

Every seed is small (calls on it take milliseconds) and repacked with fixed
zip timestamps, so the mutated copies are the same bytes on every run.
"""

import datetime
import io
import re
import zipfile
from pathlib import Path

from lxml import etree
from PIL import Image
from pptx import Presentation
from pptx.chart.data import CategoryChartData, ChartData
from pptx.enum.chart import XL_CHART_TYPE, XL_LEGEND_POSITION
from pptx.oxml.ns import qn
from pptx.util import Emu, Pt

PASSWORD = "s3cret"
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def _image(fmt, color, size=(6, 4)):
    buf = io.BytesIO()
    Image.new("RGB", size, color).save(buf, format=fmt)
    return buf


def _textbox(shapes, text, size=None, top=0, left=0):
    box = shapes.add_textbox(Emu(left), Emu(top), Emu(1_500_000), Emu(400_000))
    box.text_frame.text = text
    if size is not None:
        box.text_frame.paragraphs[0].runs[0].font.size = Pt(size)
        box.text_frame.paragraphs[0].runs[0].font.name = "Calibri"
    return box


def _blank(prs):
    return prs.slides.add_slide(prs.slide_layouts[6])


def deck_text(prs):
    slide = prs.slides.add_slide(prs.slide_layouts[0])
    slide.shapes.title.text = "Quarterly review"
    slide.placeholders[1].text = "Subtitle line"
    slide.notes_slide.notes_text_frame.text = "Speaker notes\nsecond line"
    slide = _blank(prs)
    box = _textbox(slide.shapes, "Big heading", size=32, top=100_000)
    para = box.text_frame.add_paragraph()
    para.text = "second paragraph"
    para.level = 2
    run = para.add_run()
    run.text = "line\vbreak"
    _textbox(slide.shapes, "small print", size=9, top=2_000_000)
    _textbox(slide.shapes, "12345", size=40, top=50_000)


def deck_groups(prs):
    slide = _blank(prs)
    outer = slide.shapes.add_group_shape()
    _textbox(outer.shapes, "outer text", size=24)
    middle = outer.shapes.add_group_shape()
    _textbox(middle.shapes, "middle text", top=600_000)
    inner = middle.shapes.add_group_shape()
    _textbox(inner.shapes, "inner text", size=28, top=1_200_000)
    inner.shapes.add_picture(_image("PNG", "blue"), Emu(10_000), Emu(10_000))
    slide.notes_slide.notes_text_frame.text = "grouped"


def deck_table(prs):
    slide = prs.slides.add_slide(prs.slide_layouts[5])
    slide.shapes.title.text = "Table"
    table = slide.shapes.add_table(3, 3, Emu(100_000), Emu(1_000_000), Emu(4_000_000), Emu(1_200_000)).table
    for r in range(3):
        for c in range(3):
            table.cell(r, c).text = f" r{r}c{c} "
    table.cell(0, 0).merge(table.cell(0, 1))
    table.cell(2, 2).text = ""


def deck_pictures(prs):
    slide = _blank(prs)
    slide.shapes.add_picture(_image("PNG", "red"), Emu(0), Emu(0))
    slide.shapes.add_picture(_image("JPEG", "green"), Emu(500_000), Emu(0))
    slide.shapes.add_picture(_image("PNG", "red"), Emu(1_000_000), Emu(0))  # same bytes again
    group = slide.shapes.add_group_shape()
    group.shapes.add_picture(_image("GIF", "white", (3, 3)), Emu(0), Emu(900_000))


def deck_charts(prs):
    slide = _blank(prs)
    data = CategoryChartData()
    data.categories = ["North", "South", "East"]
    data.add_series("Q1", (120, -4.5, 0))
    data.add_series("Q2", (80, 31, 1e6))
    col = slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Emu(0), Emu(0),
                                 Emu(3_000_000), Emu(2_000_000), data).chart
    col.has_title = True
    col.chart_title.text_frame.text = "Columns"
    col.has_legend = True
    col.legend.position = XL_LEGEND_POSITION.RIGHT
    col.plots[0].has_data_labels = True
    line = slide.shapes.add_chart(XL_CHART_TYPE.LINE_MARKERS, Emu(3_000_000), Emu(0),
                                  Emu(3_000_000), Emu(2_000_000), data).chart
    line.has_legend = True
    line.legend.position = XL_LEGEND_POSITION.BOTTOM
    slide = _blank(prs)
    pie_data = ChartData()
    pie_data.categories = ["a", "b", "c"]
    pie_data.add_series("share", (1, 2, 3))
    pie = slide.shapes.add_chart(XL_CHART_TYPE.PIE, Emu(0), Emu(0),
                                 Emu(2_000_000), Emu(2_000_000), pie_data).chart
    pie.plots[0].has_data_labels = True
    slide.shapes.add_chart(XL_CHART_TYPE.BAR_CLUSTERED, Emu(2_500_000), Emu(0),
                           Emu(2_000_000), Emu(2_000_000), data)
    group = slide.shapes.add_group_shape()
    group.shapes.add_chart(XL_CHART_TYPE.PIE, Emu(0), Emu(2_100_000),
                           Emu(1_000_000), Emu(1_000_000), pie_data)
    # a date axis (python-pptx writes c:dateAx for date categories) and a path gradient
    slide = _blank(prs)
    dated = CategoryChartData()
    dated.categories = [datetime.date(2024, m, 1) for m in (1, 2, 5, 6)]
    dated.add_series("orders", (4, 7, 5, 9))
    frame = slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Emu(0), Emu(0),
                                   Emu(3_000_000), Emu(2_000_000), dated)
    ser = frame.chart.plots[0].series[0]
    ser.format.fill.solid()
    sp = ser._element.find(qn("c:spPr"))
    for child in list(sp):
        sp.remove(child)
    sp.append(etree.fromstring(
        '<a:gradFill xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:gsLst>'
        '<a:gs pos="0"><a:srgbClr val="FFE699"/></a:gs><a:gs pos="100000"><a:srgbClr val="C55A11"/></a:gs>'
        '</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>'
        '</a:gradFill>'))
    # a trendline and error bars, in the order the series schema keeps them
    for xml in ('<c:trendline><c:trendlineType val="poly"/><c:order val="2"/></c:trendline>',
                '<c:errBars><c:errBarType val="both"/><c:errValType val="cust"/><c:plus><c:numLit><c:ptCount val="4"/>'
                '<c:pt idx="1"><c:v>2</c:v></c:pt></c:numLit></c:plus><c:val val="1"/></c:errBars>'):
        el = etree.fromstring(f'<r xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart">{xml}</r>')[0]
        ser._element.find(qn("c:cat")).addprevious(el)


def deck_placeholders(prs):
    # Title and Content, Two Content, Section Header: positions come from the layout.
    for layout in (1, 3, 2):
        slide = prs.slides.add_slide(prs.slide_layouts[layout])
        for ph in slide.placeholders:
            if ph.has_text_frame:
                ph.text = f"placeholder {ph.placeholder_format.idx}"
        slide.notes_slide.notes_text_frame.text = f"layout {layout}"


def deck_mixed(prs):
    for build in (deck_text, deck_table, deck_pictures, deck_charts, deck_groups):
        build(prs)


BUILDERS = {
    "text": deck_text,
    "groups": deck_groups,
    "table": deck_table,
    "pictures": deck_pictures,
    "charts": deck_charts,
    "placeholders": deck_placeholders,
    "mixed": deck_mixed,
}


def repack(data):
    """The same zip members in the same order, with fixed timestamps.

    Embedded workbooks (chart data) are repacked too, their creation time fixed.
    """
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            blob = src.read(info)
            if info.filename.endswith(".xlsx"):
                blob = repack(blob)
            elif info.filename == "docProps/core.xml":
                blob = re.sub(rb"(<dcterms:(created|modified)[^>]*>)[^<]*", rb"\g<1>2000-01-01T00:00:00Z", blob)
            dst.writestr(zipfile.ZipInfo(info.filename, FIXED_TIME), blob, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def encrypt(plain, password=PASSWORD, salt_seed=0, spin_count=1000):
    """`plain` encrypted with Office agile encryption, deterministic for `salt_seed`.

    A low spin count keeps every opening cheap; the format is the same.
    """
    import random

    from msoffcrypto.method import ecma376_agile
    from msoffcrypto.method.container import ecma376_encrypted

    rng = random.Random(salt_seed)
    saved = ecma376_agile._random_buffer, ecma376_encrypted.datetime2filetime
    ecma376_agile._random_buffer = lambda n: rng.randbytes(n)
    ecma376_encrypted.datetime2filetime = lambda dt: 0  # the compound file's timestamps
    try:
        return ecma376_agile.ECMA376Agile.encrypt(password, io.BytesIO(plain), spin_count=spin_count)
    finally:
        ecma376_agile._random_buffer, ecma376_encrypted.datetime2filetime = saved


def bomb(plain, size=64 << 20):
    """`plain` with its first slide made of `size` spaces, compressed about 1000:1 as no
    real deck is: both readers refuse it before inflating anything (mutants of it try
    the guard with damaged sizes and directories)."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(plain)) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            if info.filename != "ppt/slides/slide1.xml":
                dst.writestr(info, src.read(info))
                continue
            slide = zipfile.ZipInfo(info.filename, FIXED_TIME)
            slide.compress_type = zipfile.ZIP_DEFLATED
            with dst.open(slide, "w") as w:  # streamed: never `size` bytes at once
                for _ in range(size >> 20):
                    w.write(b" " * (1 << 20))
    return out.getvalue()


def build_seeds():
    """{name: deck bytes} for every plain seed; "encrypted" is the mixed deck locked with PASSWORD,
    "bomb" the text deck with a slide that inflates past what a real deck compresses."""
    seeds = {}
    for name, build in BUILDERS.items():
        prs = Presentation()
        build(prs)
        buf = io.BytesIO()
        prs.save(buf)
        seeds[name] = repack(buf.getvalue())
    seeds["encrypted"] = encrypt(seeds["mixed"])
    seeds["bomb"] = bomb(seeds["text"])
    return seeds


def write_seeds(directory):
    directory = Path(directory)
    directory.mkdir(parents=True, exist_ok=True)
    paths = {}
    for name, data in build_seeds().items():
        paths[name] = directory / f"{name}.pptx"
        paths[name].write_bytes(data)
    return paths

"""Build the render test deck: one slide per thing a slide can show, written the
way other producers write it (python-pptx where it can, DrawingML XML where it
cannot).

    python tools/render_decks.py OUT.pptx

tests/test_raster.py builds the same deck (build(path)) and checks pixels
where the answer is certain; tools/reference.py compares it with LibreOffice.
"""

from __future__ import annotations

import copy
import io
import sys
from pathlib import Path

from lxml import etree
from PIL import Image
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.dml.color import RGBColor
from pptx.enum.chart import XL_CHART_TYPE
from pptx.enum.shapes import MSO_CONNECTOR, MSO_SHAPE
from pptx.enum.text import MSO_ANCHOR, PP_ALIGN
from pptx.oxml.ns import qn
from pptx.util import Emu, Inches, Pt

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS = f'xmlns:a="{A}" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" ' \
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'

# The slides, in order: their titles name what each shows.
TITLES: list[str] = []


def picture(size=(64, 48), colours=("steelblue", "orange")) -> io.BytesIO:
    """A picture of two halves (left, right), so a crop shows which part is drawn."""
    im = Image.new("RGB", size, colours[0])
    im.paste(Image.new("RGB", (size[0] // 2, size[1]), colours[1]), (size[0] // 2, 0))
    buf = io.BytesIO()
    im.save(buf, format="PNG")
    buf.seek(0)
    return buf


def _xml(text: str) -> etree._Element:
    return etree.fromstring(f"<root {NS}>{text}</root>")[0]


def _set_bg(slide, fill_xml: str) -> None:
    c_sld = slide._element.find(qn("p:cSld"))
    old = c_sld.find(qn("p:bg"))
    if old is not None:
        c_sld.remove(old)
    c_sld.insert(0, _xml(f"<p:bg><p:bgPr>{fill_xml}<a:effectLst/></p:bgPr></p:bg>"))


def _sp_pr_fill(shape, fill_xml: str) -> None:
    sp_pr = shape._element.spPr
    for tag in ("a:noFill", "a:solidFill", "a:gradFill", "a:blipFill", "a:pattFill"):
        for el in sp_pr.findall(qn(tag)):
            sp_pr.remove(el)
    geom = sp_pr.find(qn("a:prstGeom"))
    if geom is None:
        geom = sp_pr.find(qn("a:custGeom"))
    geom.addnext(_xml(fill_xml))


def _slide(prs, title: str, layout: int = 5):
    slide = prs.slides.add_slide(prs.slide_layouts[layout])
    if slide.shapes.title is not None:
        slide.shapes.title.text = title
        slide.shapes.title.text_frame.paragraphs[0].runs[0].font.size = Pt(24)
    TITLES.append(title)
    return slide


def build(path: str | Path) -> Path:
    TITLES.clear()
    prs = Presentation()
    blank = 6

    # 1-6 backgrounds
    s = _slide(prs, "solid background", blank)
    _set_bg(s, '<a:solidFill><a:srgbClr val="336699"/></a:solidFill>')
    s = _slide(prs, "linear gradient background", blank)
    _set_bg(s, '<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs>'
               '<a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst><a:lin ang="0" scaled="0"/></a:gradFill>')
    s = _slide(prs, "radial gradient background", blank)
    _set_bg(s, '<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="bg1"/></a:gs>'
               '<a:gs pos="100000"><a:schemeClr val="accent2"/></a:gs></a:gsLst>'
               '<a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path></a:gradFill>')
    s = _slide(prs, "picture background (stretched)", blank)
    rid = s.part.get_or_add_image_part(picture((80, 60), ("darkgreen", "gold")))[1]
    _set_bg(s, f'<a:blipFill><a:blip r:embed="{rid}"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>')
    s = _slide(prs, "picture background (tiled)", blank)
    rid = s.part.get_or_add_image_part(picture((40, 40), ("navy", "white")))[1]
    _set_bg(s, f'<a:blipFill><a:blip r:embed="{rid}"/><a:tile tx="0" ty="0" sx="100000" sy="100000" '
               'flip="none" algn="tl"/></a:blipFill>')
    s = _slide(prs, "pattern background", blank)
    _set_bg(s, '<a:pattFill prst="pct50"><a:fgClr><a:srgbClr val="000000"/></a:fgClr>'
               '<a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>')

    # 7-8 placeholders and text styles through the chain
    s = _slide(prs, "Title slide placeholders", 0)
    s.placeholders[1].text = "Subtitle inherits its style from the layout and master"
    s = _slide(prs, "Bulleted body", 1)
    body = s.placeholders[1].text_frame
    body.text = "First level bullet with enough words to wrap onto a second line of the body placeholder"
    for level, text in ((1, "Second level"), (2, "Third level"), (0, "Back to the first level")):
        p = body.add_paragraph()
        p.text = text
        p.level = level

    # 9 text features
    s = _slide(prs, "Text: alignment and anchoring")
    for i, (align, anchor) in enumerate(((PP_ALIGN.LEFT, MSO_ANCHOR.TOP), (PP_ALIGN.CENTER, MSO_ANCHOR.MIDDLE),
                                         (PP_ALIGN.RIGHT, MSO_ANCHOR.BOTTOM))):
        box = s.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(0.5 + 3.1 * i), Inches(2), Inches(2.9), Inches(3))
        box.text_frame.text = f"{align} {anchor}".replace(" (1)", "").replace(" (2)", "").replace(" (3)", "")
        box.text_frame.paragraphs[0].alignment = align
        box.text_frame.vertical_anchor = anchor
    s = _slide(prs, "Text: runs")
    box = s.shapes.add_textbox(Inches(0.5), Inches(1.8), Inches(9), Inches(4))
    tf = box.text_frame
    tf.word_wrap = True
    p = tf.paragraphs[0]
    for text, setup in (("Bold ", lambda f: setattr(f, "bold", True)), ("italic ", lambda f: setattr(f, "italic", True)),
                        ("underline ", lambda f: setattr(f, "underline", True)),
                        ("red ", lambda f: setattr(f.color, "rgb", RGBColor(0xC0, 0, 0))),
                        ("big ", lambda f: setattr(f, "size", Pt(40))), ("small", lambda f: setattr(f, "size", Pt(10)))):
        r = p.add_run()
        r.text = text
        setup(r.font)
    p2 = tf.add_paragraph()
    r = p2.add_run()
    r.text = "H"
    r2 = p2.add_run()
    r2.text = "2"
    r2.font._rPr.set("baseline", "-25000")
    r3 = p2.add_run()
    r3.text = "O and E = mc"
    r4 = p2.add_run()
    r4.text = "2"
    r4.font._rPr.set("baseline", "30000")
    r5 = p2.add_run()
    r5.text = " struck"
    r5.font._rPr.set("strike", "sngStrike")
    p3 = tf.add_paragraph()
    p3.text = "Numbered one"
    p3._p.get_or_add_pPr().append(_xml('<a:buAutoNum type="arabicPeriod"/>'))
    p3._p.get_or_add_pPr().set("marL", "457200")
    p3._p.get_or_add_pPr().set("indent", "-342900")
    p4 = tf.add_paragraph()
    p4.text = "Numbered two"
    p4._p.get_or_add_pPr().append(_xml('<a:buAutoNum type="arabicPeriod"/>'))
    p4._p.get_or_add_pPr().set("marL", "457200")
    p4._p.get_or_add_pPr().set("indent", "-342900")
    s = _slide(prs, "Text: autofit and vertical")
    box = s.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(0.5), Inches(2), Inches(4), Inches(1.5))
    box.text_frame.text = "Shrunk text that would not fit the box at its own size of thirty-two points"
    box.text_frame.paragraphs[0].runs[0].font.size = Pt(32)
    box.text_frame._bodyPr.append(_xml('<a:normAutofit fontScale="47500" lnSpcReduction="20000"/>'))
    box = s.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(6), Inches(1.6), Inches(1.2), Inches(4.5))
    box.text_frame.text = "Vertical text"
    box.text_frame._bodyPr.set("vert", "vert")

    # 13-16 geometry
    s = _slide(prs, "Preset shapes")
    presets = [MSO_SHAPE.OVAL, MSO_SHAPE.ROUNDED_RECTANGLE, MSO_SHAPE.ISOSCELES_TRIANGLE, MSO_SHAPE.RIGHT_ARROW,
               MSO_SHAPE.PENTAGON, MSO_SHAPE.STAR_5_POINT, MSO_SHAPE.HEART, MSO_SHAPE.CLOUD,
               MSO_SHAPE.CHEVRON, MSO_SHAPE.DONUT, MSO_SHAPE.CAN, MSO_SHAPE.LIGHTNING_BOLT]
    for i, kind in enumerate(presets):
        shp = s.shapes.add_shape(kind, Inches(0.4 + (i % 6) * 1.55), Inches(1.8 + (i // 6) * 2.3), Inches(1.3), Inches(1.6))
        if i == 1:
            shp.adjustments[0] = 0.4
    s = _slide(prs, "Custom geometry, fills and outlines")
    shp = s.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(0.5), Inches(1.8), Inches(2.5), Inches(2))
    geom = shp._element.spPr.find(qn("a:prstGeom"))
    geom.addnext(_xml('<a:custGeom><a:avLst/><a:gdLst/><a:rect l="0" t="0" r="r" b="b"/><a:pathLst>'
                      '<a:path w="100" h="100"><a:moveTo><a:pt x="0" y="100"/></a:moveTo>'
                      '<a:lnTo><a:pt x="50" y="0"/></a:lnTo><a:cubicBezTo><a:pt x="70" y="0"/><a:pt x="100" y="40"/>'
                      '<a:pt x="100" y="100"/></a:cubicBezTo><a:quadBezTo><a:pt x="50" y="60"/><a:pt x="0" y="100"/>'
                      '</a:quadBezTo><a:close/></a:path></a:pathLst></a:custGeom>'))
    shp._element.spPr.remove(geom)
    shp.fill.solid()
    shp.fill.fore_color.rgb = RGBColor(0x70, 0xAD, 0x47)
    shp = s.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(3.5), Inches(1.8), Inches(2.5), Inches(2))
    _sp_pr_fill(shp, '<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FFC000"/></a:gs><a:gs pos="100000">'
                     '<a:srgbClr val="C00000"/></a:gs></a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill>')
    shp.line.width = Pt(4)
    shp.line.color.rgb = RGBColor(0, 0, 0)
    shp.line.dash_style = 4  # dash
    shp = s.shapes.add_shape(MSO_SHAPE.OVAL, Inches(6.5), Inches(1.8), Inches(2.5), Inches(2))
    _sp_pr_fill(shp, '<a:solidFill><a:srgbClr val="4472C4"><a:alpha val="50000"/></a:srgbClr></a:solidFill>')
    conn = s.shapes.add_connector(MSO_CONNECTOR.STRAIGHT, Inches(0.5), Inches(5), Inches(8.5), Inches(6))
    conn.line.width = Pt(3)
    conn.line._get_or_add_ln().append(_xml('<a:tailEnd type="triangle" w="med" len="med"/>'))
    s = _slide(prs, "Rotation, flips and groups")
    shp = s.shapes.add_shape(MSO_SHAPE.RIGHT_TRIANGLE, Inches(0.5), Inches(2), Inches(2), Inches(1.5))
    shp.rotation = 30
    shp = s.shapes.add_shape(MSO_SHAPE.RIGHT_TRIANGLE, Inches(3), Inches(2), Inches(2), Inches(1.5))
    shp._element.spPr.find(qn("a:xfrm")).set("flipH", "1")
    group = s.shapes.add_group_shape()
    for i in range(3):
        g = group.shapes.add_shape(MSO_SHAPE.OVAL, Inches(6 + i * 0.8), Inches(2 + i * 0.8), Inches(1), Inches(1))
        g.fill.solid()
        g.fill.fore_color.rgb = RGBColor(0x20 + i * 80, 0x60, 0xA0)
    xfrm = group._element.grpSpPr.find(qn("a:xfrm"))
    # The group drawn at half its children's size, moved down.
    xfrm.find(qn("a:off")).set("y", str(Inches(4)))
    ext = xfrm.find(qn("a:ext"))
    ext.set("cx", str(int(ext.get("cx")) // 2))
    ext.set("cy", str(int(ext.get("cy")) // 2))

    # 16-17 pictures
    s = _slide(prs, "Pictures: stretched, cropped, transparent")
    s.shapes.add_picture(picture(), Inches(0.5), Inches(2), Inches(2.5), Inches(2))
    pic = s.shapes.add_picture(picture(), Inches(3.5), Inches(2), Inches(2.5), Inches(2))
    pic.crop_left = 0.5  # only the right (orange) half
    pic = s.shapes.add_picture(picture(), Inches(6.5), Inches(2), Inches(2.5), Inches(2))
    pic._element.blipFill.find(qn("a:blip")).append(_xml('<a:alphaModFix amt="40000"/>'))
    s = _slide(prs, "A picture that cannot be decoded (WMF)")
    wmf = (b"\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\xe8\x03\xe8\x03\xe8\x03\x00\x00\x00\x00\x00\x00"
           + b"\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00")
    s.shapes.add_picture(io.BytesIO(wmf), Inches(2), Inches(2), Inches(4), Inches(3))

    # 18 tables
    s = _slide(prs, "Table with style, banding, merged cells")
    table = s.shapes.add_table(4, 3, Inches(0.5), Inches(1.8), Inches(8), Inches(3)).table
    for r_i, row in enumerate([["Region", "Q1", "Q2"], ["North", "120", "135"], ["South", "98", "110"],
                               ["Merged across two columns", "", "7"]]):
        for c_i, text in enumerate(row):
            if text:
                table.cell(r_i, c_i).text = text
    table.cell(3, 0).merge(table.cell(3, 1))

    # 19 chart
    s = _slide(prs, "Chart")
    data = CategoryChartData()
    data.categories = ["A", "B", "C"]
    data.add_series("Sales", (3, 5, 2))
    s.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Inches(1), Inches(1.8), Inches(7), Inches(4.5), data)

    # 20 master shapes, hidden on request
    s = _slide(prs, "Master shapes hidden (showMasterSp=0)", blank)
    s._element.set("showMasterSp", "0")
    s.shapes.add_textbox(Inches(1), Inches(3), Inches(8), Inches(1)).text_frame.text = "No master shapes here"
    # A band along the master's foot (moved there from the slide: python-pptx adds no master shapes),
    # which every other slide shows.
    band = s.shapes.add_shape(MSO_SHAPE.RECTANGLE, 0, prs.slide_height - Inches(0.4), prs.slide_width, Inches(0.4))
    band.fill.solid()
    band.fill.fore_color.rgb = RGBColor(0x1F, 0x4E, 0x79)
    band.line.fill.background()
    band._element.find(".//" + qn("p:cNvPr")).set("id", "1000")
    prs.slide_master.shapes._spTree.append(band._element)

    # 21 an outer shadow
    s = _slide(prs, "Outer shadow")
    shp = s.shapes.add_shape(MSO_SHAPE.ROUNDED_RECTANGLE, Inches(2.5), Inches(2.5), Inches(5), Inches(2.5))
    shp._element.spPr.append(_xml('<a:effectLst><a:outerShdw blurRad="101600" dist="152400" dir="2700000" '
                                  'algn="tl" rotWithShape="0"><a:srgbClr val="000000"><a:alpha val="50000"/>'
                                  '</a:srgbClr></a:outerShdw></a:effectLst>'))

    # 22 compound lines: outlines, a connector with an arrowhead, table borders
    s = _slide(prs, "Compound lines")
    for i, cmpd in enumerate(("dbl", "thickThin", "thinThick", "tri")):
        shp = s.shapes.add_shape(MSO_SHAPE.RECTANGLE if i % 2 == 0 else MSO_SHAPE.OVAL,
                                 Inches(0.5 + 2.35 * i), Inches(1.7), Inches(1.9), Inches(1.5))
        shp.fill.background()
        shp.line.width = Pt(12)
        shp.line.color.rgb = RGBColor(0x1F, 0x4E, 0x79)
        shp.line._get_or_add_ln().set("cmpd", cmpd)
    conn = s.shapes.add_connector(MSO_CONNECTOR.STRAIGHT, Inches(0.5), Inches(3.8), Inches(5), Inches(3.8))
    conn.line.width = Pt(9)
    conn.line.color.rgb = RGBColor(0xC0, 0, 0)
    ln = conn.line._get_or_add_ln()
    ln.set("cmpd", "dbl")
    ln.append(_xml('<a:tailEnd type="triangle" w="med" len="med"/>'))
    table = s.shapes.add_table(2, 2, Inches(5.5), Inches(3.6), Inches(4), Inches(1.6)).table
    for r_i in range(2):
        for c_i in range(2):
            cell = table.cell(r_i, c_i)
            cell.text = f"{'ab'[r_i]}{c_i + 1}"
            tc_pr = cell._tc.get_or_add_tcPr()
            for tag in ("lnL", "lnR", "lnT", "lnB"):
                tc_pr.append(_xml(f'<a:{tag} w="57150" cap="flat" cmpd="dbl" algn="ctr"><a:solidFill>'
                                  '<a:srgbClr val="000000"/></a:solidFill><a:prstDash val="solid"/>'
                                  f'<a:round/></a:{tag}>'))

    # 23 right-to-left and mixed-direction text, as a presentation program saves it
    s = _slide(prs, "Right-to-left text")
    box = s.shapes.add_textbox(Inches(0.5), Inches(1.6), Inches(9), Inches(5))
    box.text_frame.word_wrap = True
    tx_body = box.text_frame._txBody
    for p in tx_body.findall(qn("a:p")):
        tx_body.remove(p)
    def run(text, lang, size=2400):
        return (f'<a:r><a:rPr lang="{lang}" sz="{size}" dirty="0"><a:cs typeface="Arial"/></a:rPr>'
                f'<a:t>{text}</a:t></a:r>')
    for xml in (
        # Hebrew, right to left, no alignment given: it sits at the right.
        f'<a:p><a:pPr rtl="1"/>{run("שלום עולם", "he-IL")}</a:p>',
        # Arabic with Latin and numbers inside, a bullet on the right.
        '<a:p><a:pPr marL="342900" indent="-342900" rtl="1"><a:buFont typeface="Arial"/><a:buChar char="•"/>'
        f'</a:pPr>{run("مرحبا بالعالم", "ar-SA")}{run(" PowerPoint 2024 ", "en-US")}'
        f'{run("عربي", "ar-SA")}</a:p>',
        # A left-to-right paragraph with a Hebrew phrase and digits in it.
        f'<a:p>{run("Price: ", "en-US")}{run("מחיר 120 שקל", "he-IL")}{run(" (today)", "en-US")}</a:p>',
        # Right-to-left, centred, long enough to wrap: each line is reordered apart.
        '<a:p><a:pPr algn="ctr" rtl="1"/>'
        f'{run("הטקסט הזה ארוך מספיק כדי לעבור לשורה שנייה בתוך התיבה הזאת ABC 42 ועוד כמה מילים", "he-IL")}</a:p>',
    ):
        tx_body.append(_xml(xml))

    prs.save(str(path))
    return Path(path)


if __name__ == "__main__":
    out = build(sys.argv[1] if len(sys.argv) > 1 else "render-test.pptx")
    print(out)

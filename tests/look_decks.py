"""Decks from different templates, for merges that keep each slide's look.

Each template differs from python-pptx's default in what a merge can lose: the
master's background, a logo on the master, theme colours and fonts, the title
style's colour and size, and the slide size.  Built at test time.
"""

import io
import re
import zipfile

from lxml import etree
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.opc.constants import RELATIONSHIP_TYPE as RT
from pptx.oxml.ns import qn
from pptx.util import Emu, Pt

from conftest import png_bytes

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

WIDE = (12_192_000, 6_858_000)  # 16:9
FOUR_THREE = (9_144_000, 6_858_000)


def _theme(prs, colors, fonts):
    """Rewrite the theme's colour scheme entries (`colors`: name -> RRGGBB) and its major/minor latin fonts."""
    theme = prs.slide_masters[0].part.part_related_by(RT.THEME)
    xml = theme.blob.decode()
    for name, value in colors.items():
        xml = re.sub(rf"(<a:{name}>)(.*?)(</a:{name}>)", rf'\g<1><a:srgbClr val="{value}"/>\g<3>', xml, flags=re.S)
    major, minor = fonts
    xml = re.sub(r'(<a:majorFont>\s*<a:latin typeface=")[^"]*', rf"\g<1>{major}", xml)
    xml = re.sub(r'(<a:minorFont>\s*<a:latin typeface=")[^"]*', rf"\g<1>{minor}", xml)
    theme._blob = xml.encode()


def _master_look(prs, background, logo_color, title_color):
    """A solid background from the theme, a logo picture on the master, and a title colour."""
    master = prs.slide_masters[0]
    c_sld = master._element.find(qn("p:cSld"))
    old = c_sld.find(qn("p:bg"))
    if old is not None:
        c_sld.remove(old)
    bg = etree.fromstring(
        f'<p:bg xmlns:p="{P}" xmlns:a="{A}"><p:bgPr><a:solidFill>'
        f'<a:schemeClr val="{background}"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>')
    c_sld.insert(0, bg)
    width, height = prs.slide_width, prs.slide_height
    size = height // 8
    _, r_id = master.part.get_or_add_image_part(io.BytesIO(png_bytes(logo_color, (16, 16))))
    x, y = width - size - size // 4, height - size - size // 4
    master._element.find(qn("p:cSld")).find(qn("p:spTree")).append(etree.fromstring(
        f'<p:pic xmlns:p="{P}" xmlns:a="{A}" xmlns:r="{R}"><p:nvPicPr><p:cNvPr id="99" name="Logo"/>'
        f'<p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="{r_id}"/><a:stretch><a:fillRect/>'
        f'</a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{size}" cy="{size}"/>'
        f'</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>'))
    title_style = master._element.find(qn("p:txStyles")).find(qn("p:titleStyle"))
    def_rpr = title_style.find(qn("a:lvl1pPr")).find(qn("a:defRPr"))
    for fill in def_rpr.findall(qn("a:solidFill")):
        def_rpr.remove(fill)
    fill = etree.SubElement(def_rpr, qn("a:solidFill"))
    etree.SubElement(fill, qn("a:schemeClr")).set("val", title_color)
    def_rpr.insert(0, fill)


def template(size=FOUR_THREE, *, dark=False, colors=None, fonts=("Liberation Serif", "Liberation Serif"),
             logo="orange"):
    """A presentation on its own template; `dark`: a dark background with white titles."""
    prs = Presentation()
    prs.slide_width, prs.slide_height = Emu(size[0]), Emu(size[1])
    _theme(prs, colors or {}, fonts)
    if dark:
        # A dark template as PowerPoint makes them: the master's colour map swaps light and dark,
        # so text (tx1) is light and the background (bg1) dark.
        prs.slide_masters[0]._element.find(qn("p:clrMap")).attrib.update(
            {"bg1": "dk1", "tx1": "lt1", "bg2": "dk2", "tx2": "lt2"})
        _master_look(prs, "bg1", logo, "tx1")
    else:
        _master_look(prs, "bg2", logo, "accent1")
    # The layouts were drawn for 4:3; a wide template stretches them as PowerPoint would.
    if size != FOUR_THREE:
        sx = size[0] / FOUR_THREE[0]
        for layout in prs.slide_layouts:
            for off in layout._element.iter(qn("a:off")):
                off.set("x", str(round(int(off.get("x")) * sx)))
            for ext in layout._element.iter(qn("a:ext")):
                if ext.get("cx") is not None:
                    ext.set("cx", str(round(int(ext.get("cx")) * sx)))
        for off in prs.slide_masters[0]._element.find(qn("p:cSld")).iter(qn("a:off")):
            if int(off.get("x")) < FOUR_THREE[0] - 2_000_000:
                off.set("x", str(round(int(off.get("x")) * sx)))
        for ext in prs.slide_masters[0]._element.find(qn("p:cSld")).iter(qn("a:ext")):
            if ext.get("cx") is not None and int(ext.get("cx")) > 2_000_000:
                ext.set("cx", str(round(int(ext.get("cx")) * sx)))
    return prs


def fill(prs, tag, *, chart=True, table=True):
    """A title slide, a title-and-content slide, a table slide and a chart slide."""
    width, height = prs.slide_width, prs.slide_height
    first = prs.slides.add_slide(prs.slide_layouts[0])
    first.shapes.title.text = f"Deck {tag}"
    first.placeholders[1].text = f"subtitle of {tag}"
    first.notes_slide.notes_text_frame.text = f"notes of {tag}"
    body = prs.slides.add_slide(prs.slide_layouts[1])
    body.shapes.title.text = f"Points of {tag}"
    body.placeholders[1].text_frame.text = "first point"
    body.placeholders[1].text_frame.add_paragraph().text = "second point"
    box = body.shapes.add_textbox(Emu(width - 3_000_000), Emu(height - 1_000_000), Emu(2_800_000), Emu(500_000))
    box.text_frame.text = "a text box at the right edge"
    if table:
        slide = prs.slides.add_slide(prs.slide_layouts[5])
        slide.shapes.title.text = f"Table of {tag}"
        rows = 6
        frame = slide.shapes.add_table(rows, 4, Emu(width // 12), Emu(height // 4), Emu(width * 10 // 12),
                                       Emu(height * 2 // 3))
        for r in range(rows):
            for c in range(4):
                frame.table.cell(r, c).text = f"r{r}c{c}"
    if chart:
        slide = prs.slides.add_slide(prs.slide_layouts[5])
        slide.shapes.title.text = f"Chart of {tag}"
        data = CategoryChartData()
        data.categories = ["north", "south", "east"]
        data.add_series("Series1", (3, 5, 4))
        data.add_series("Series2", (2, 4, 6))
        chart = slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Emu(width // 12), Emu(height // 4),
                                       Emu(width * 10 // 12), Emu(height * 2 // 3), data).chart
        chart.has_legend = True
        chart.has_title = True
        chart.chart_title.text_frame.text = f"Sales of {tag}"
    return prs


def declare_app_version(path, version):
    """Rewrite docProps/app.xml's AppVersion (added when missing)."""
    with zipfile.ZipFile(path) as z:
        members = [(info.filename, z.read(info)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            if name == "docProps/app.xml":
                tag = f"<AppVersion>{version}</AppVersion>".encode()
                if b"<AppVersion>" in data:
                    data = re.sub(rb"<AppVersion>[^<]*</AppVersion>", tag, data)
                else:
                    data = data.replace(b"</Properties>", tag + b"</Properties>")
            z.writestr(name, data)


def office_2007_labels(prs):
    """Give every chart data labels whose yes/no elements carry no `val`, as Office 2007 wrote
    them meaning "no" (a later reader shows category, series and value)."""
    for slide in prs.slides:
        for shape in slide.shapes:
            if not shape.has_chart:
                continue
            plot = shape.chart.part._element.find(f".//{{{C}}}barChart")
            labels = etree.Element(f"{{{C}}}dLbls")
            for name in ("showLegendKey", "showVal", "showCatName", "showSerName", "showPercent", "showBubbleSize"):
                etree.SubElement(labels, f"{{{C}}}{name}")
            plot.findall(f"{{{C}}}ser")[-1].addnext(labels)


def look_decks(folder):
    """The decks a merge that keeps each look is judged on, by name."""
    folder.mkdir(parents=True, exist_ok=True)
    decks = {}
    base = fill(template(colors={"accent1": "1F4E79"}, fonts=("Liberation Sans", "Liberation Sans"),
                         logo="blue"), "base")
    decks["base"] = folder / "base.pptx"
    base.save(decks["base"])
    dark = fill(template(dark=True, colors={"dk1": "102030", "accent1": "E0A020", "accent2": "40C040"},
                         logo="yellow"), "dark")
    decks["dark"] = folder / "dark.pptx"
    dark.save(decks["dark"])
    wide = fill(template(WIDE, colors={"accent1": "C00000", "bg2": "FFF2CC"}, logo="red"), "wide")
    decks["wide"] = folder / "wide.pptx"
    wide.save(decks["wide"])
    old = fill(template(colors={"accent1": "7030A0"}, logo="purple"), "2007", table=False)
    office_2007_labels(old)
    decks["office2007"] = folder / "office2007.pptx"
    old.save(decks["office2007"])
    declare_app_version(decks["office2007"], "12.0000")
    return decks

"""Deck builders shared by the tests: every deck is made at test time."""

import gc
import io
import subprocess
import sys

import msoffcrypto
import pytest
from PIL import Image
from pptx import Presentation
from pptx.util import Emu


def fresh_namespace(module_name):
    """The non-dunder names of a module as a fresh import binds them, in order.

    Tests that delete and restore module globals reorder the live namespace,
    so the binding order is read in a new interpreter.
    """
    code = f"import {module_name} as m; print(*[n for n in vars(m) if not n.startswith('__')])"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return out.stdout.split()


def block_growth(run, calls):
    """Allocated blocks left behind by `run(calls)`, with the interpreter's caches emptied.

    The type attribute cache keeps the name of each lookup alive in its slot,
    so lookups by names made afresh (pybind11 makes one for every Python error
    it fetches) leave up to a few thousand dead strings there: a bounded cache,
    emptied before each count as CPython's own leak runs do.
    """
    gc.collect()
    sys._clear_internal_caches()
    before = sys.getallocatedblocks()
    run(calls)
    gc.collect()
    sys._clear_internal_caches()
    return sys.getallocatedblocks() - before


def add_textbox(slide, text, *, size=None, top=0, left=0, width=2_000_000, height=500_000, shapes=None):
    """A text box on `slide` (or in the group `shapes`) whose first run has `size` (hundredths of a point)."""
    target = shapes if shapes is not None else slide.shapes
    box = target.add_textbox(Emu(left), Emu(top), Emu(width), Emu(height))
    box.text_frame.text = text
    if size is not None:
        box.text_frame.paragraphs[0].runs[0]._r.get_or_add_rPr().set("sz", str(size))
    return box


def add_table(slide, rows, *, top=0):
    """A table shape whose cells hold `rows` (a list of lists of str)."""
    frame = slide.shapes.add_table(len(rows), len(rows[0]), Emu(0), Emu(top), Emu(4_000_000), Emu(1_000_000))
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            frame.table.cell(r, c).text = text
    return frame


def png_bytes(color="red", size=(8, 8)):
    buf = io.BytesIO()
    Image.new("RGB", size, color).save(buf, format="PNG")
    return buf.getvalue()


def blank_slide(prs):
    return prs.slides.add_slide(prs.slide_layouts[6])


def encrypt(plain_path, out_path, password):
    with open(plain_path, "rb") as src, open(out_path, "wb") as dst:
        msoffcrypto.OfficeFile(src).encrypt(password, dst)
    return out_path


@pytest.fixture
def new_deck():
    return Presentation()


@pytest.fixture(scope="session")
def simple_deck(tmp_path_factory):
    """Two slides: a title slide with notes, and a blank slide with one text box."""
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[0])
    slide.shapes.title.text = "Hello"
    slide.notes_slide.notes_text_frame.text = "first notes"
    add_textbox(blank_slide(prs), "body text")
    path = tmp_path_factory.mktemp("decks") / "simple.pptx"
    prs.save(path)
    return path


@pytest.fixture(scope="session")
def encrypted_deck(simple_deck, tmp_path_factory):
    path = tmp_path_factory.mktemp("decks") / "locked.pptx"
    return encrypt(simple_deck, path, "s3cret")


# ---------------------------------------------------------------------------
# Decks as other producers write them (PowerPoint, Keynote, LibreOffice):
# shapes and packages python-pptx does not make itself, written as XML.

PRESENTATION_NS = (
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
    'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
)


def emf_bytes(width=100):
    """A tiny valid EMF: an EMR_HEADER record (" EMF" at offset 40) and an EMR_EOF."""
    import struct

    eof = struct.pack("<5I", 14, 20, 0, 16, 20)
    header = struct.pack(
        "<2I4i4i4I2H3I2i2i", 1, 88, 0, 0, width, 50, 0, 0, 2646, 1323, 0x464D4520, 0x10000,
        88 + len(eof), 2, 1, 0, 0, 0, 0, 1024, 768, 320, 240)
    return header + eof


def wmf_bytes():
    """A tiny placeable WMF: the Aldus header, a META header and the end record."""
    import struct

    placeable = struct.pack("<I5hHIH", 0x9AC6CDD7, 0, 0, 0, 100, 50, 1440, 0, 0)
    placeable = placeable[:-2] + struct.pack("<H", _wmf_checksum(placeable[:20]))
    meta = struct.pack("<3HIHIH", 1, 9, 0x300, 12, 0, 3, 0) + struct.pack("<IH", 3, 0)
    return placeable + meta


def _wmf_checksum(words):
    import struct

    value = 0
    for (word,) in struct.iter_unpack("<H", words):
        value ^= word
    return value


def add_xml_shape(slide, xml, *, before=None):
    """Append the shape element `xml` to the slide's shape tree (or put it where `before` is, removing it)."""
    from pptx.oxml import parse_xml

    element = parse_xml(xml)
    if before is not None:
        before._element.addprevious(element)
        before._element.getparent().remove(before._element)
    else:
        slide.shapes._spTree.append(element)
    return element


def picture_xml(slide, shape_id, name, nv_pr, *, blob=None, link=False):
    """A p:pic as PowerPoint writes one into a placeholder: `nv_pr` is what p:nvPr holds
    (a p:ph, perhaps a:videoFile); its image embedded from `blob`, or linked."""
    if link:
        rid = slide.part.relate_to("http://example.com/linked.png", RT_IMAGE, is_external=True)
        blip = f'<a:blip r:link="{rid}"/>'
    else:
        _, rid = slide.part.get_or_add_image_part(io.BytesIO(blob))
        blip = f'<a:blip r:embed="{rid}"/>'
    return (
        f'<p:pic {PRESENTATION_NS}><p:nvPicPr><p:cNvPr id="{shape_id}" name="{name}"/>'
        '<p:cNvPicPr><a:picLocks noGrp="1" noChangeAspect="1"/></p:cNvPicPr>'
        f"<p:nvPr>{nv_pr}</p:nvPr></p:nvPicPr>"
        f'<p:blipFill>{blip}<a:srcRect/><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
        '<p:spPr/></p:pic>'
    )


RT_IMAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"


def make_title_placeholder(frame):
    """Mark a graphic frame python-pptx made as the slide's title placeholder."""
    from pptx.oxml import parse_xml

    frame._element.nvGraphicFramePr.nvPr.append(parse_xml(f'<p:ph {PRESENTATION_NS} type="title"/>'))
    return frame


@pytest.fixture(scope="session")
def title_graphics_deck(tmp_path_factory):
    """Title placeholders without a text frame, and what extract_text gives for them:
    1 a picture fills the title placeholder (a 28 pt text box is the title by size),
    2 a table is the title placeholder, 3 a chart is, 4 an ordinary filled title."""
    from pptx.chart.data import CategoryChartData
    from pptx.enum.chart import XL_CHART_TYPE

    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[5])  # title only
    add_xml_shape(slide, picture_xml(slide, 2, "Title 1", '<p:ph type="title"/>', blob=png_bytes("red")),
                  before=slide.shapes.title)
    add_textbox(slide, "Heading by size", size=2800, top=100_000)
    add_textbox(slide, "body", top=2_000_000)

    slide = blank_slide(prs)
    make_title_placeholder(add_table(slide, [["Region", "Q1"], ["North", "7"]]))

    slide = blank_slide(prs)
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1, 2))
    make_title_placeholder(slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, 0, 0, 100_000, 100_000, data))
    add_textbox(slide, "plain text")

    slide = prs.slides.add_slide(prs.slide_layouts[5])
    slide.shapes.title.text = "Still a title"

    path = tmp_path_factory.mktemp("decks") / "title-graphics.pptx"
    prs.save(path)
    expected = [
        {"slide": 1, "title": "Heading by size", "texts": ["body"], "notes": None},
        {"slide": 2, "title": None, "texts": [], "notes": None},
        {"slide": 3, "title": None, "texts": ["plain text"], "notes": None},
        {"slide": 4, "title": "Still a title", "texts": [], "notes": None},
    ]
    return path, expected


@pytest.fixture(scope="session")
def placeholder_pictures_deck(tmp_path_factory):
    """Pictures in placeholders and metafiles, and the files extract_images writes for them:
    1 a red picture fills the picture placeholder; 2 the picture placeholder is empty;
    3 red again (written once) and blue, as plain pictures; 4 an EMF fills the picture
    placeholder; 5 a linked placeholder picture, a video in a placeholder (its poster
    is no picture), a plain WMF and a plain EMF."""
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[8])  # picture with caption
    slide.shapes.title.text = "Red in a placeholder"
    add_xml_shape(slide, picture_xml(slide, 3, "Picture Placeholder 2", '<p:ph type="pic" idx="1"/>',
                                     blob=png_bytes("red")), before=slide.placeholders[1])

    slide = prs.slides.add_slide(prs.slide_layouts[8])
    slide.shapes.title.text = "Empty picture placeholder"

    slide = blank_slide(prs)
    slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    blue = slide.shapes.add_picture(io.BytesIO(png_bytes("blue")), Emu(600_000), 0)

    slide = prs.slides.add_slide(prs.slide_layouts[8])
    add_xml_shape(slide, picture_xml(slide, 3, "Picture Placeholder 2", '<p:ph type="pic" idx="1"/>',
                                     blob=emf_bytes()), before=slide.placeholders[1])

    slide = blank_slide(prs)
    add_xml_shape(slide, picture_xml(slide, 10, "Linked", '<p:ph type="pic" idx="1"/>', link=True))
    video = slide.part.relate_to("file:///movie.mp4", "http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "relationships/video", is_external=True)
    add_xml_shape(slide, picture_xml(slide, 11, "Movie", f'<p:ph idx="2"/><a:videoFile r:link="{video}"/>',
                                     blob=png_bytes("green")))
    wmf = slide.shapes.add_picture(io.BytesIO(wmf_bytes()), 0, 0, Emu(100_000), Emu(50_000))
    emf = slide.shapes.add_picture(io.BytesIO(emf_bytes(120)), 0, 0, Emu(100_000), Emu(50_000))

    path = tmp_path_factory.mktemp("decks") / "placeholder-pictures.pptx"
    prs.save(path)
    names = ["slide1_3.png", f"slide3_{blue.shape_id}.png", "slide4_3.emf",
             f"slide5_{wmf.shape_id}.wmf", f"slide5_{emf.shape_id}.emf"]
    return path, names


STRICT_CORE_PROPERTIES = "http://purl.oclc.org/ooxml/officeDocument/relationships/metadata/core-properties"
CORE_WITHOUT_PART = ["dropped", "unrelated", "strict", "dangling"]


def without_core_properties(src, dst, how):
    """A copy of the deck `src` whose core properties python-pptx cannot find: "dropped"
    (neither part nor relationship), "unrelated" (the part is there, the relationship is
    not), "strict" (related by the strict-OOXML relationship type), "dangling" (the
    relationship names a part the package lacks)."""
    import re
    import zipfile

    with zipfile.ZipFile(src) as z:
        members = {n: z.read(n) for n in z.namelist()}
    rel = re.compile(rb'<Relationship [^>]*Type="[^"]*/metadata/core-properties"[^>]*/>')
    assert rel.search(members["_rels/.rels"])
    if how in ("dropped", "unrelated"):
        members["_rels/.rels"] = rel.sub(b"", members["_rels/.rels"])
    elif how == "strict":
        members["_rels/.rels"] = members["_rels/.rels"].replace(
            b"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
            STRICT_CORE_PROPERTIES.encode())
    if how in ("dropped", "dangling"):
        del members["docProps/core.xml"]
        members["[Content_Types].xml"] = re.sub(rb'<Override PartName="/docProps/core.xml"[^>]*/>', b"",
                                                members["[Content_Types].xml"])
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members.items():
            z.writestr(name, data)
    return dst

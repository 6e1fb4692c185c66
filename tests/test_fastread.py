"""tessaly.fastread: the records of tessaly.extract, read from the package itself.

The differential tests build decks of every kind, and a few hundred damaged
copies of them, and hold fastread against tessaly.extract: equal records, or
a counted fallback, or the same exception type from both.
"""

import inspect
import io
import json
import logging
import random
import re
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest
from lxml import etree
from pptx import Presentation
from pptx.oxml.ns import qn
from pptx.util import Emu, Pt

import tessaly.extract as extract
import tessaly.fastread as fastread
from conftest import (CORE_WITHOUT_PART, PRESENTATION_NS, RT_IMAGE, add_table, add_textbox, add_xml_shape, blank_slide,
                      emf_bytes, encrypt, picture_xml, png_bytes, wmf_bytes, without_core_properties)
from tessaly.cli.reading import plan_pictures, plan_pictures_fast
from tessaly.opener import open_presentation

JOBS = ["extract_text", "extract_tables", "extract_metadata"]
DATA = Path(__file__).parent / "data"


# ---------------------------------------------------------------------------
# Deck builders


def rewrite(src, dst, change):
    """Copy the zip `src` to `dst`, each member through change(name, data) (None drops it)."""
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
        for info in zin.infolist():
            data = change(info.filename, zin.read(info.filename))
            if data is not None:
                zout.writestr(info.filename, data)
    return dst


def deck_plain(prs):
    slide = prs.slides.add_slide(prs.slide_layouts[0])
    slide.shapes.title.text = "Quarterly review\vsecond line"
    slide.placeholders[1].text = "Subtitle  "
    slide.notes_slide.notes_text_frame.text = "  speaker notes\nmore  "
    slide = blank_slide(prs)
    add_textbox(slide, "Large box", size=2800, top=900_000)
    add_textbox(slide, "Same size higher", size=2800, top=100_000)
    add_textbox(slide, "2024", size=4000)
    add_textbox(slide, "multi\nline", size=2000, top=50_000)
    slide = blank_slide(prs)
    add_textbox(slide, "no size at all")
    box = add_textbox(slide, "first run plain")
    run = box.text_frame.paragraphs[0].add_run()
    run.text = " then big"
    run.font.size = Pt(40)


def deck_groups(prs):
    slide = blank_slide(prs)
    add_textbox(slide, "before")
    outer = slide.shapes.add_group_shape()
    add_textbox(slide, "in outer", size=3000, shapes=outer.shapes)
    inner = outer.shapes.add_group_shape()
    add_textbox(slide, "in inner", shapes=inner.shapes)
    add_table(slide, [["hidden", "table"]])  # top level after the group
    grouped = slide.shapes.add_group_shape()
    table = add_table(slide, [["grouped table"]])._element
    grouped._element.append(table)  # moved into the group
    add_textbox(slide, "after")


def deck_placeholders(prs):
    for layout in list(prs.slide_layouts)[:9]:
        slide = prs.slides.add_slide(layout)
        for ph in slide.placeholders:
            if ph.has_text_frame:
                ph.text_frame.text = f"{layout.name} {ph.placeholder_format.idx}"
                ph.text_frame.paragraphs[0].runs[0].font.size = Pt(24 + ph.placeholder_format.idx)
        if slide.shapes.title is not None:
            slide.shapes.title.text = " \u00a0"  # blank title: the size rule decides, on inherited tops
    # A placeholder with its own position, and one moved on the layout only.
    slide = prs.slides.add_slide(prs.slide_layouts[1])
    slide.placeholders[1].text = "moved body"
    slide.placeholders[1].top = Emu(10)
    slide.placeholders[1].text_frame.paragraphs[0].runs[0].font.size = Pt(30)
    slide.shapes.title.text = ""
    add_textbox(slide, "rival", size=3000, top=20)


def deck_notes(prs):
    slide = blank_slide(prs)
    add_textbox(slide, "no notes")
    slide = blank_slide(prs)
    slide.notes_slide.notes_text_frame.text = " \n "  # blank notes
    slide = blank_slide(prs)
    slide.notes_slide.notes_text_frame.text = "real notes"
    slide = blank_slide(prs)  # a notes page without a body placeholder
    notes = slide.notes_slide
    notes.notes_text_frame.text = "lost"
    body = notes.notes_placeholder._element
    body.getparent().remove(body)


def deck_tables(prs):
    slide = blank_slide(prs)
    frame = add_table(slide, [["Region", "Q1", "Q2"], ["North", " 120 ", ""], ["  ", "a\nb", "x\vy"]])
    table = frame.table
    table.cell(0, 1).merge(table.cell(0, 2))
    table.cell(1, 0).merge(table.cell(2, 0))
    add_table(slide, [["second"]], top=2_000_000)
    add_table(blank_slide(prs), [["other slide", "ü"]])


def deck_unicode(prs):
    slide = prs.slides.add_slide(prs.slide_layouts[5])
    slide.shapes.title.text = "\u3000Ärger 𝔘𝔫𝔦𝔠𝔬𝔡𝔢 \u200a"
    add_textbox(slide, "\u2028 עברית مرحبا 🎉\u00a0")
    add_textbox(slide, "\x1c\x1d\x1e\x1f\x85")
    add_textbox(slide, "日本語のタイトル", size=3600, top=5)
    slide.notes_slide.notes_text_frame.text = "ñotes\u3000"
    # No title: the size rule takes letters of any script, and only letters
    # (digits, numerals, symbols and emoji are none).
    slide = blank_slide(prs)
    add_textbox(slide, "\u0661\u0662 \u2177 \u00b2 \U0001f389 \u2500", size=4400, top=5)
    add_textbox(slide, "\u01c5\u03c9", size=2400, top=50)
    cp = prs.core_properties
    cp.title, cp.author, cp.subject, cp.keywords, cp.comments = "Tïtle", "Äuthor", "sübject", "kw", "cömments"
    cp.last_modified_by = "Ünknown"


def deck_empty(prs):
    blank_slide(prs)
    slide = blank_slide(prs)
    slide.shapes.add_textbox(0, 0, 10, 10)  # empty text frame
    slide.shapes.add_shape(1, 0, 0, 10, 10)  # an auto shape without text
    slide.shapes.add_connector(1, 0, 0, 10, 10)


def deck_none(prs):
    cp = prs.core_properties
    cp.title = cp.author = cp.subject = cp.keywords = cp.comments = cp.last_modified_by = ""


def deck_fields(prs):
    """Runs, fields and line breaks written as raw XML."""
    slide = blank_slide(prs)
    box = add_textbox(slide, "x", size=2400)
    body = box.text_frame._txBody
    for p in body.findall(qn("a:p")):
        body.remove(p)
    a = "http://schemas.openxmlformats.org/drawingml/2006/main"
    body.append(etree.fromstring(
        f'<a:p xmlns:a="{a}"><a:r><a:rPr lang="en-US" sz="2600"/><a:t>Page </a:t></a:r>'
        f'<a:fld id="{{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}}" type="slidenum"><a:rPr lang="en-US"/>'
        f'<a:t>7</a:t></a:fld><a:br/><a:r><a:t/></a:r><a:fld id="x" type="datetime"/>'
        f'<a:r><a:t xml:space="preserve">  kept  </a:t></a:r></a:p>'))
    body.append(etree.fromstring(f'<a:p xmlns:a="{a}"><a:endParaRPr/></a:p>'))
    body.append(etree.fromstring(f'<a:p xmlns:a="{a}"><a:r><a:t>tail &amp; &lt;entities&gt;</a:t></a:r></a:p>'))


def deck_media(prs):
    """A picture, a chart (its own XML part) and an external hyperlink."""
    from pptx.chart.data import CategoryChartData
    from pptx.enum.chart import XL_CHART_TYPE

    slide = blank_slide(prs)
    slide.shapes.add_picture(io.BytesIO(png_bytes()), 0, 0)
    data = CategoryChartData()
    data.categories = ["a", "b"]
    data.add_series("s", (1, 2))
    slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, 0, 0, 100_000, 100_000, data)
    box = add_textbox(slide, "linked text", size=2400)
    box.text_frame.paragraphs[0].runs[0].hyperlink.address = "https://example.com/"


def image_bytes(fmt, mode="RGB", size=(9, 5), **options):
    """An image of `size` saved by Pillow in format `fmt`."""
    from PIL import Image

    out = io.BytesIO()
    Image.new(mode, size, "navy" if mode == "RGB" else 1).save(out, fmt, **options)
    return out.getvalue()


def exif_jpeg():
    from PIL import Image

    exif = Image.Exif()
    exif[0x0110] = "camera"  # a model, and no resolution
    return image_bytes("JPEG", exif=exif.tobytes())


def huge_jpeg(width=12000, height=8000):
    """A small JPEG whose frame header claims a size past Pillow's pixel limit."""
    data = bytearray(image_bytes("JPEG"))
    at = data.index(b"\xff\xc0")
    data[at + 5:at + 9] = height.to_bytes(2, "big") + width.to_bytes(2, "big")
    return bytes(data)


SVG = b'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="red"/></svg>'
SVG_BLIP = ('<a:extLst {ns}><a:ext uri="{{96DAC541-7B7A-43D3-8B79-37D633B846F1}}"><asvg:svgBlip '
            'xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="{rid}"/></a:ext></a:extLst>')


def svg_part(prs, name="/ppt/media/vector1.svg"):
    from pptx.opc.package import Part
    from pptx.opc.packuri import PackURI

    return Part(PackURI(name), "image/svg+xml", prs.part.package, SVG)


def deck_pictures(prs):
    """Pictures the reader reads itself: PNG, JPEG, EMF and WMF, the same image
    again (one part, and an equal copy in another part), pictures in nested
    groups, an SVG with its PNG stand-in, placeholder pictures, a movie, and
    pictures python-pptx cannot read (linked, or embedded through a relationship
    that is missing, external, or to a part that is no image)."""
    from pptx.oxml import parse_xml

    slide = blank_slide(prs)
    slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    slide.shapes.add_picture(io.BytesIO(image_bytes("JPEG")), 0, 0)
    slide.shapes.add_picture(io.BytesIO(emf_bytes()), 0, 0, Emu(100_000), Emu(50_000))
    slide.shapes.add_picture(io.BytesIO(wmf_bytes()), 0, 0, Emu(100_000), Emu(50_000))
    slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    group = slide.shapes.add_group_shape()
    group.shapes.add_picture(io.BytesIO(png_bytes("blue")), 0, 0)
    inner = group.shapes.add_group_shape()
    inner.shapes.add_picture(io.BytesIO(image_bytes("JPEG", progressive=True, dpi=(300, 300))), 0, 0)
    # A picture with a p:ph inside a group is a plain Picture.
    inner._element.append(parse_xml(picture_xml(slide, 40, "Grouped placeholder", '<p:ph type="pic" idx="7"/>',
                                                blob=png_bytes("yellow"))))

    slide = blank_slide(prs)
    stand_in = slide.shapes.add_picture(io.BytesIO(png_bytes("green")), 0, 0)
    rid = slide.part.relate_to(svg_part(prs), RT_IMAGE)
    stand_in._element.blipFill.blip.append(parse_xml(SVG_BLIP.format(ns=PRESENTATION_NS, rid=rid)))
    # Red once more, in a part of its own (python-pptx would reuse the first
    # part for equal bytes): the same content, written once.
    from pptx.parts.image import Image, ImagePart

    copy = slide.part.relate_to(ImagePart.new(prs.part.package, Image.from_blob(png_bytes("red"))), RT_IMAGE)
    pic = slide.shapes.add_picture(io.BytesIO(image_bytes("PNG", size=(3, 3))), 0, 0)
    pic._element.blipFill.blip.set(qn("r:embed"), copy)

    slide = blank_slide(prs)
    add_xml_shape(slide, picture_xml(slide, 20, "Linked", "", link=True))
    layout_rid = next(r for r, rel in slide.part.rels.items() if rel.reltype.endswith("/slideLayout"))
    external = slide.part.relate_to("https://example.com/x.png",
                                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                                    is_external=True)
    svg_only = slide.part.relate_to(svg_part(prs, "/ppt/media/vector2.svg"), RT_IMAGE)
    for shape_id, embed in [(21, "rId404"), (22, layout_rid), (23, external), (24, svg_only), (25, None)]:
        pic = slide.shapes.add_picture(io.BytesIO(png_bytes("gray")), 0, 0)
        pic._element.nvPicPr.cNvPr.set("id", str(shape_id))
        blip = pic._element.blipFill.blip
        if embed is None:
            del blip.attrib[qn("r:embed")]
        else:
            blip.set(qn("r:embed"), embed)
    video = slide.part.relate_to("file:///movie.mp4", "http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "relationships/video", is_external=True)
    add_xml_shape(slide, picture_xml(slide, 30, "Movie", f'<a:videoFile r:link="{video}"/>', blob=png_bytes("green")))

    slide = prs.slides.add_slide(prs.slide_layouts[8])  # picture with caption
    add_xml_shape(slide, picture_xml(slide, 3, "Picture Placeholder 2", '<p:ph type="pic" idx="1"/>',
                                     blob=image_bytes("JPEG")), before=slide.placeholders[1])


CHAIN_RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.'
              'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://example.com/next" '
              'Target="{}"/></Relationships>')


def chained(data, length, cycle=False):
    """The deck `data` with its first slide (or, without slides, its presentation)
    related to a chain of `length` parts, each related to the next; `cycle`
    relates the last one back to the first."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as zin, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zout:
        names = zin.namelist()
        source = next(n for n in ("ppt/slides/_rels/slide1.xml.rels", "ppt/_rels/presentation.xml.rels") if n in names)
        for name in names:
            blob = zin.read(name)
            if name == source:
                blob = blob.replace(b"</Relationships>", b'<Relationship Id="rIdChain" Type="http://example.com/next" '
                                    b'Target="/ppt/chain/link1.link"/></Relationships>')
            elif name == "[Content_Types].xml":
                blob = blob.replace(b"</Types>", b'<Default Extension="link" ContentType="application/octet-stream"/></Types>')
            zout.writestr(name, blob)
        for i in range(1, length + 1):
            zout.writestr(f"ppt/chain/link{i}.link", str(i))
            following = i + 1 if i < length else 1 if cycle else None
            if following:
                zout.writestr(f"ppt/chain/_rels/link{i}.link.rels", CHAIN_RELS.format(f"link{following}.link"))
    return out.getvalue()


def with_entity_chain(src, dst, length):
    """A copy of the deck with its first slide's text made of `length` entities, each defined by the next."""
    defs = '<!ENTITY e0 "deep">' + "".join(f'<!ENTITY e{i} "&e{i - 1};">' for i in range(1, length))
    return rewrite(src, dst, lambda n, d: re.sub(rb"<a:t>[^<]*</a:t>", f"<a:t>&e{length - 1};</a:t>".encode(), d.replace(
        b"?>", f"?><!DOCTYPE p:sld [{defs}]>".encode(), 1), count=1) if n == "ppt/slides/slide1.xml" else d)


def with_nested_groups(path, depth):
    """A deck whose text box sits inside `depth` groups, each in the next."""
    prs = Presentation()
    slide = blank_slide(prs)
    shapes = slide.shapes
    for _ in range(depth):
        shapes = shapes.add_group_shape().shapes
    add_textbox(slide, "deep inside", size=2400, shapes=shapes)
    prs.save(path)
    return path


BUILDERS = {
    "media": deck_media,
    "plain": deck_plain,
    "groups": deck_groups,
    "placeholders": deck_placeholders,
    "notes": deck_notes,
    "tables": deck_tables,
    "unicode": deck_unicode,
    "empty": deck_empty,
    "no_slides": deck_none,
    "fields": deck_fields,
    "pictures": deck_pictures,
}


def with_second_master(src, dst):
    """A copy of a default deck with a second slide master (its own copies of the
    layouts, its title placeholder moved), and a slide that uses it."""
    with zipfile.ZipFile(src) as z:
        members = {n: z.read(n) for n in z.namelist()}
    layouts = sorted(n for n in members if re.fullmatch(r"ppt/slideLayouts/slideLayout\d+\.xml", n))
    offset = len(layouts)
    members["ppt/slideMasters/slideMaster2.xml"] = re.sub(
        rb'(<p:sp><p:nvSpPr><p:cNvPr id="\d+" name="Title Placeholder 1"/>.*?<a:off x="\d+" y=")\d+',
        rb"\g<1>4321", members["ppt/slideMasters/slideMaster1.xml"], count=1, flags=re.S)
    master_rels = members["ppt/slideMasters/_rels/slideMaster1.xml.rels"]
    for i in range(offset, 0, -1):
        old = f"slideLayout{i}.xml".encode()
        new = f"slideLayout{i + offset}.xml".encode()
        master_rels = master_rels.replace(b"/" + old, b"/" + new)
        members[f"ppt/slideLayouts/slideLayout{i + offset}.xml"] = members[f"ppt/slideLayouts/slideLayout{i}.xml"].replace(
            b'<p:ph type="title"/>', b'<p:ph type="title" idx="5"/>')  # reached through idx 5 below
        members[f"ppt/slideLayouts/_rels/slideLayout{i + offset}.xml.rels"] = members[
            f"ppt/slideLayouts/_rels/slideLayout{i}.xml.rels"].replace(b"slideMaster1.xml", b"slideMaster2.xml")
    members["ppt/slideMasters/_rels/slideMaster2.xml.rels"] = master_rels
    ct = members["[Content_Types].xml"].decode()
    extra = '<Override PartName="/ppt/slideMasters/slideMaster2.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"/>'
    for i in range(1, offset + 1):
        extra += (f'<Override PartName="/ppt/slideLayouts/slideLayout{i + offset}.xml" ContentType="application/'
                  'vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"/>')
    members["[Content_Types].xml"] = ct.replace("</Types>", extra + "</Types>").encode()
    members["ppt/_rels/presentation.xml.rels"] = members["ppt/_rels/presentation.xml.rels"].replace(
        b"</Relationships>",
        b'<Relationship Id="rId900" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        b'slideMaster" Target="slideMasters/slideMaster2.xml"/></Relationships>')
    members["ppt/presentation.xml"] = members["ppt/presentation.xml"].replace(
        b"</p:sldMasterIdLst>", b'<p:sldMasterId id="2147483900" r:id="rId900"/></p:sldMasterIdLst>')
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members.items():
            z.writestr(name, data)
    prs = Presentation(dst)  # a slide on each master; sizes tie, so inherited tops decide
    for layout in (prs.slide_masters[0].slide_layouts[1], prs.slide_masters[1].slide_layouts[1]):
        slide = prs.slides.add_slide(layout)
        title, body = sorted(slide.placeholders, key=lambda ph: not ph.name.startswith("Title"))[:2]
        title.text = "Title on a master"
        title.text_frame.paragraphs[0].runs[0].font.size = Pt(28)
        body.text = "Body on a master"
        body.text_frame.paragraphs[0].runs[0].font.size = Pt(28)
        title._element.ph.set("idx", "5")  # no longer the title placeholder
    prs.save(dst)
    return dst


@pytest.fixture(scope="module")
def decks(tmp_path_factory, title_graphics_deck, placeholder_pictures_deck):
    """Every kind of deck, by name, as paths."""
    folder = tmp_path_factory.mktemp("fastread")
    paths = {}
    for name, build in BUILDERS.items():
        prs = Presentation()
        build(prs)
        paths[name] = folder / f"{name}.pptx"
        prs.save(paths[name])
    paths["masters"] = with_second_master(paths["no_slides"], folder / "masters.pptx")
    paths["encrypted"] = encrypt(paths["plain"], folder / "encrypted.pptx", "pw")
    paths["dates"] = rewrite(paths["plain"], folder / "dates.pptx", lambda n, d: re.sub(
        rb"<dcterms:created([^>]*)>[^<]*<", rb"<dcterms:created\1>2003-12-31T10:14:55-08:30<", d).replace(
        b"<cp:revision>1</cp:revision>", b"<cp:revision>-4</cp:revision>") if n == "docProps/core.xml" else d)
    paths["zip_comment"] = folder / "zip_comment.pptx"
    paths["zip_comment"].write_bytes(paths["plain"].read_bytes())
    with zipfile.ZipFile(paths["zip_comment"], "a") as z:
        z.comment = b"archive comment"
    voided = b'<Relationship Id="rId901" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide" Target="slides/NULL"/>'
    paths["voided"] = rewrite(paths["plain"], folder / "voided.pptx", lambda n, d: d.replace(
        b"</Relationships>", voided + b"</Relationships>") if n == "ppt/_rels/presentation.xml.rels" else d)
    paths["libreoffice"] = DATA / "saved-by-libreoffice.pptx"
    paths["title_graphics"] = title_graphics_deck[0]
    paths["placeholder_pictures"] = placeholder_pictures_deck[0]
    for how in CORE_WITHOUT_PART:
        paths[f"core_{how}"] = without_core_properties(paths["plain"], folder / f"core_{how}.pptx", how)
    paths["chain"] = folder / "chain.pptx"
    paths["chain"].write_bytes(chained(paths["plain"].read_bytes(), 50, cycle=True))
    paths["groups_16"] = with_nested_groups(folder / "groups_16.pptx", 16)
    return paths


# ---------------------------------------------------------------------------
# The differential check


def outcome(fn, path, password):
    try:
        return "ok", fn(path, password=password)
    except Exception as e:  # noqa: BLE001 - the exception type is the outcome
        return "raised", type(e)


OUT = Path("out")


def plan_view(plan):
    """A plan as plain data; a skip reason's object address (Pillow names the
    stream it could not identify) differs from call to call."""
    planned, records, names = plan
    records = [{**r, "skipped": re.sub(r" at 0x[0-9a-f]+", " at 0x?", r["skipped"] or "") or None} for r in records]
    return [(str(path), data) for path, data in planned], records, [(key, str(path)) for key, path in names.items()]


def pptx_pictures(path, password=None):
    """What the images command's pptx engine plans for the deck: files (path, bytes), records, names."""
    return plan_view(plan_pictures(open_presentation(path, password), OUT))


def fast_pictures(path, password=None):
    return plan_view(plan_pictures_fast(fastread.read_pictures(path, password=password), OUT))


def compare_pictures(path, password=None):
    """Mismatches of read_pictures() against python-pptx's pictures (a fallback
    reads them through python-pptx too, so it is compared as well), and whether it fell back."""
    before = sum(fastread.fallbacks().values())
    fast = outcome(fast_pictures, path, password)
    fell = sum(fastread.fallbacks().values()) > before
    slow = outcome(pptx_pictures, path, password)
    return ([] if fast == slow else [("pictures", path.name, fast, slow)]), fell


def compare(path, password=None):
    """Mismatches of fastread against extract over the three jobs and the
    pictures, and whether it fell back."""
    mismatches, fell_back = compare_pictures(path, password)
    for job in JOBS:
        before = sum(fastread.fallbacks().values())
        fast = outcome(getattr(fastread, job), path, password)
        fell = sum(fastread.fallbacks().values()) > before
        fell_back |= fell
        slow = outcome(getattr(extract, job), path, password)
        if fell:
            continue  # the deck went to extract itself
        if fast != slow or (fast[0] == "ok" and json.dumps(fast[1]) != json.dumps(slow[1])):
            mismatches.append((job, path.name, fast, slow))
    mismatches += compare_read(path, password)
    return mismatches, fell_back


def read_outcome(deck, password):
    """read()'s outcome as the three jobs' outcomes would be: each record, or
    the exception type of the job that raised (read() stops there)."""
    got = outcome(fastread.read, deck, password)
    if got[0] == "raised":
        return got
    pictures = plan_view(plan_pictures_fast(got[1].pictures, OUT))
    return [("ok", getattr(got[1], attr)) for attr in ("text", "tables", "metadata")] + [("ok", pictures)]


def compare_read(path, password=None):
    """Mismatches of read() against extract's three functions and python-pptx's
    pictures; a fallback of read() is counted once."""
    slow = [outcome(getattr(extract, job), path, password) for job in JOBS] + [outcome(pptx_pictures, path, password)]
    raised = [o for o in slow if o[0] == "raised"]
    expected = raised[0] if raised else slow
    before = sum(fastread.fallbacks().values())
    fast = read_outcome(path, password)
    counted = sum(fastread.fallbacks().values()) - before
    if json.dumps(fast, default=repr) != json.dumps(expected, default=repr) or counted > 1:
        return [("read", path.name, fast, expected, counted)]
    return []


@pytest.mark.parametrize("name", [*BUILDERS, "masters", "encrypted", "dates", "zip_comment", "voided", "libreoffice",
                                  "title_graphics", "placeholder_pictures", *(f"core_{how}" for how in CORE_WITHOUT_PART),
                                  "chain", "groups_16"])
def test_every_kind_of_deck_without_fallback(decks, name):
    fastread.fallbacks(clear=True)
    mismatches, _ = compare(decks[name], "pw")
    assert mismatches == []
    assert fastread.fallbacks() == {}  # read natively, not handed over


def test_records_are_the_expected_ones(decks):
    """A few anchors, so that agreement is not agreement on nothing."""
    text = fastread.extract_text(decks["plain"])
    assert text[0] == {"slide": 1, "title": "Quarterly review\vsecond line", "texts": ["Subtitle"],
                       "notes": "speaker notes\nmore"}
    assert text[1]["title"] == "Same size higher"
    assert fastread.extract_text(decks["notes"])[3]["notes"] is None
    fields = fastread.extract_text(decks["fields"])[0]["texts"]
    assert fields == ["Page 7\v  kept  \n\ntail & <entities>"]
    assert fastread.extract_tables(decks["tables"])[0]["rows"][0] == ["Region", "Q1\nQ2", ""]  # merging moves the text into the origin cell
    meta = fastread.extract_metadata(decks["dates"])
    assert meta["created"] == "2003-12-31T18:44:55" and meta["revision"] is None
    assert type(meta["slide_width_emu"]) is Emu
    masters = fastread.extract_text(decks["masters"])
    assert [r["title"] for r in masters] == ["Body on a master", "Title on a master"]
    titles = fastread.extract_text(decks["title_graphics"])
    assert [r["title"] for r in titles] == ["Heading by size", None, None, "Still a title"]
    no_core = fastread.extract_metadata(decks["core_strict"])
    assert no_core == dict.fromkeys(list(no_core)[:9]) | {"slide_count": 3, "slide_width_emu": 9_144_000,
                                                          "slide_height_emu": 6_858_000}


def test_read_gives_the_three_records_in_one_pass(decks):
    fastread.fallbacks(clear=True)
    for name in ("plain", "tables", "masters", "dates", "encrypted", "libreoffice"):
        reading = fastread.read(decks[name], password="pw")
        assert type(reading) is fastread.Reading
        assert json.dumps([reading.text, reading.tables, reading.metadata]) == json.dumps(
            [getattr(fastread, job)(decks[name], password="pw") for job in JOBS])
    assert type(reading.metadata["slide_width_emu"]) is Emu
    assert fastread.fallbacks() == {}
    assert repr(fastread.read(decks["tables"])).startswith("<Reading: ")


# The deck given in each way a caller may hold it.
INPUTS = {
    "bytes": lambda path: path.read_bytes(),
    "bytearray": lambda path: bytearray(path.read_bytes()),
    "memoryview": lambda path: memoryview(path.read_bytes()),
    "memoryview slice": lambda path: memoryview(b"xx" + path.read_bytes())[2:],
    "BytesIO": lambda path: io.BytesIO(path.read_bytes()),
    "BytesIO past a header": lambda path: seek_past(io.BytesIO(b"header" + path.read_bytes()), 6),
    "open file": lambda path: path.open("rb"),
}


def picture_view(picture):
    return {**{k: v for k, v in vars(picture).items() if not k.startswith("_")}, "data": picture.data()}


def reading_view(reading):
    return {**vars(reading), "pictures": [picture_view(p) for p in reading.pictures]}


def seek_past(f, n):
    f.seek(n)
    return f


@pytest.mark.parametrize("how", INPUTS)
@pytest.mark.parametrize("name", ["plain", "groups", "tables", "unicode", "encrypted", "libreoffice", "pictures"])
def test_contents_and_file_objects_read_as_the_path(decks, name, how):
    fastread.fallbacks(clear=True)
    for fn in [*(getattr(fastread, job) for job in JOBS), fastread.read]:
        given = INPUTS[how](decks[name])
        try:
            got = fn(given, password="pw")
        finally:
            if hasattr(given, "close"):
                given.close()
        want = fn(decks[name], password="pw")
        if fn is fastread.read:
            got, want = reading_view(got), reading_view(want)
        assert json.dumps(got, default=repr) == json.dumps(want, default=repr)
    assert fastread.fallbacks() == {}


def test_password_errors_name_the_contents(decks):
    locked = decks["encrypted"].read_bytes()
    with pytest.raises(ValueError, match=re.escape("<bytes> is password-protected; pass password=... to open it")):
        fastread.read(locked)
    with pytest.raises(ValueError, match=re.escape("wrong password for <bytearray>: ")) as info:
        fastread.extract_text(bytearray(locked), password="nope")
    assert info.value.__cause__ is not None
    with decks["encrypted"].open("rb") as f, pytest.raises(ValueError, match=re.escape(f"{f!r} is password-protected")):
        fastread.extract_metadata(f)


@pytest.mark.parametrize("read_back, error", [
    (lambda: "text", "read something else than bytes: str"),
    (lambda: None, "read something else than bytes: NoneType"),
])
def test_file_object_reading_no_bytes_is_type_error(read_back, error):
    class Odd:
        def read(self):
            return read_back()

    with pytest.raises(TypeError, match=re.escape(error)):
        fastread.read(Odd())


def test_file_object_errors_pass_through():
    class Broken:
        def read(self):
            raise OSError("disk gone")

    with pytest.raises(OSError, match="disk gone"):
        fastread.extract_tables(Broken())
    assert fastread.fallbacks(clear=True) == {}


def test_contents_that_fall_back_go_to_extract_as_a_file(decks, tmp_path, caplog, monkeypatch):
    """tessaly.extract opens paths only: contents it must read are handed over
    in a temporary file, as given (an encrypted deck stays encrypted), which
    is gone afterwards."""
    odd = rewrite(decks["plain"], tmp_path / "odd.pptx", lambda n, d: d.replace(
        b"<p:sld ", b"<!DOCTYPE p:sld><p:sld ") if n.startswith("ppt/slides/slide") else d)
    locked_odd = encrypt(odd, tmp_path / "locked_odd.pptx", "pw")
    for path in (odd, locked_odd):
        fastread.fallbacks(clear=True)
        with caplog.at_level(logging.DEBUG, logger="tessaly"):
            caplog.clear()
            reading = fastread.read(path.read_bytes(), password="pw")
        assert sum(fastread.fallbacks().values()) == 1  # one reason, counted once for the three records
        assert [r.getMessage() for r in caplog.records if r.name == "tessaly"] == [
            f"fastread: <bytes> falls back to tessaly.extract: {next(iter(fastread.fallbacks()))}"]
        assert json.dumps(reading_view(reading), default=repr) == json.dumps(
            {"text": extract.extract_text(path, password="pw"), "tables": extract.extract_tables(path, password="pw"),
             "metadata": extract.extract_metadata(path, password="pw"),
             "pictures": reading_view(fastread.read(path, password="pw"))["pictures"]}, default=repr)
        assert plan_view(plan_pictures_fast(reading.pictures, OUT)) == pptx_pictures(path, "pw")
        assert fastread.extract_text(io.BytesIO(path.read_bytes()), password="pw") == reading.text

    seen = []
    real = extract.extract_tables

    def spy(p, *, password=None):
        seen.append((Path(p), Path(p).read_bytes(), password))
        return real(p, password=password)

    monkeypatch.setattr(extract, "extract_tables", spy)
    fastread.extract_tables(locked_odd.read_bytes(), password="pw")
    (handed, data, password), = seen
    assert data == locked_odd.read_bytes() and password == "pw"
    assert not handed.exists()


def test_contents_that_are_no_deck_raise_extracts_error():
    for fn in [*(getattr(fastread, job) for job in JOBS), fastread.read]:
        with pytest.raises(ValueError, match="is not a valid .pptx file: "):
            fn(b"not a zip at all")


@pytest.mark.parametrize("kind", ["group", "connector"])
def test_title_placeholder_of_other_shapes(tmp_path, kind):
    """A group or connector in the title placeholder has no text frame either."""
    prs = Presentation()
    slide = blank_slide(prs)
    if kind == "group":
        shape = slide.shapes.add_group_shape()
        add_textbox(slide, "inside the group", size=4000, shapes=shape.shapes)
    else:
        shape = slide.shapes.add_connector(1, 0, 0, 10, 10)
    nv_pr = shape._element[0].find(qn("p:nvPr"))
    nv_pr.append(nv_pr.makeelement(qn("p:ph"), {"type": "title"}))
    add_textbox(slide, "Size rule", size=2400)
    path = tmp_path / f"{kind}.pptx"
    prs.save(path)
    fastread.fallbacks(clear=True)
    assert compare(path) == ([], False)
    assert fastread.extract_text(path)[0]["title"] == "Size rule"


@pytest.mark.parametrize("length", [150, 3000, 5000])
def test_long_chains_of_parts_go_to_extract(decks, tmp_path, length):
    """python-pptx loads a package by recursion, a frame per part on the path:
    a chain past the walk's bound goes to extract, records or exception."""
    path = tmp_path / f"chain{length}.pptx"
    path.write_bytes(chained(decks["plain"].read_bytes(), length))
    for job in JOBS:
        fastread.fallbacks(clear=True)
        fast, slow = outcome(getattr(fastread, job), path, None), outcome(getattr(extract, job), path, None)
        assert fast == slow
        assert fastread.fallbacks() == {"relationships nested too deeply": 1}
        assert slow[0] == ("ok" if length == 150 else "raised")


def frames_left():
    frame, depth = sys._getframe(), 0
    while frame:
        frame, depth = frame.f_back, depth + 1
    return sys.getrecursionlimit() - depth


def with_frames_left(left, fn):
    """fn() called with about `left` Python frames to spare before RecursionError."""
    return fn() if frames_left() <= left else with_frames_left(left, fn)


def test_chain_read_with_few_frames_left(decks):
    """How long a chain python-pptx loads depends on the frames its caller left
    it: fastread reads the chain of 50 natively only where python-pptx surely
    can, and gives extract's outcome everywhere."""
    native, failed = [], []
    for left in range(20, 260, 15):
        for job in ("extract_text", "extract_metadata"):
            fastread.fallbacks(clear=True)
            fast = with_frames_left(left, lambda: outcome(getattr(fastread, job), decks["chain"], None))
            fell = fastread.fallbacks() != {}
            slow = with_frames_left(left, lambda: outcome(getattr(extract, job), decks["chain"], None))
            assert fast == slow, (left, job)
            assert fell or slow[0] == "ok", (left, job)
            (failed if slow[0] == "raised" else native if not fell else []).append(left)
    assert failed and min(native) > max(failed)  # both sides of python-pptx's limit were tried


@pytest.mark.parametrize("depth", [17, 60])
def test_groups_nested_deeply_go_to_extract(tmp_path, depth):
    """extract's group walk recurses under a stack guard; past 16 levels the deck goes to it."""
    path = with_nested_groups(tmp_path / f"groups{depth}.pptx", depth)
    fastread.fallbacks(clear=True)
    assert outcome(fastread.extract_text, path, None) == outcome(extract.extract_text, path, None)
    assert fastread.fallbacks() == {"groups nested too deeply": 1}


READ_IN_A_SMALL_THREAD = """
import json, sys, threading
import tessaly.extract as extract
import tessaly.fastread as fastread

def outcome(fn, path):
    try:
        return ["ok", fn(path)]
    except Exception as e:
        return ["raised", type(e).__name__]

got = []
def read():
    for path in sys.argv[1:]:
        got.append([outcome(fastread.extract_text, path), outcome(extract.extract_text, path)])

threading.stack_size(256 * 1024)
thread = threading.Thread(target=read)
thread.start()
thread.join()
print(json.dumps([got, fastread.fallbacks()]))
"""


def test_deep_decks_read_on_a_small_thread_stack(decks, tmp_path):
    """Nothing the reader does natively grows with the input's depth: a long
    chain of parts, a long chain of entities and deep groups read on a 256 KiB
    thread stack (in a child process, so that a crash fails the test) give
    what extract gives on that stack."""
    chain = tmp_path / "chain5000.pptx"
    chain.write_bytes(chained(decks["plain"].read_bytes(), 5000))
    paths = [chain, with_entity_chain(decks["plain"], tmp_path / "entities.pptx", 5000),
             with_nested_groups(tmp_path / "groups150.pptx", 150), decks["chain"]]
    proc = subprocess.run([sys.executable, "-c", READ_IN_A_SMALL_THREAD, *map(str, paths)],
                          capture_output=True, text=True, timeout=600)
    assert proc.returncode == 0, proc.stderr[-3000:]
    got, fell = json.loads(proc.stdout)
    assert [fast for fast, slow in got] == [slow for fast, slow in got]
    assert [fast[0] for fast, slow in got][::3] == ["raised", "ok"]  # python-pptx fails the 5000; the 50 is read
    assert fell == {"relationships nested too deeply": 1, "XML with a DOCTYPE": 1, "groups nested too deeply": 1}


# Damage that keeps the zip readable: (label, member pattern, bytes pattern, replacement)
XML_EDITS = [
    ("idx", rb'idx="\d+"', [b'idx="x"', b'idx="0"', b'idx="-1"', b'idx=" 1"', b'idx="4294967296"']),
    ("type", rb'type="\w+"', [b'type="body"', b'type="title"', b'type="hdr"', b'type="bogus"', b'type=""']),
    ("y", rb' y="\d+"', [b' y="1.5in"', b' y="-7"', b' y="+5"', b' y=""', b" y='3'"]),
    ("sz", rb'sz="\d+"', [b'sz=""', b'sz="abc"', b'sz="2_400"', b'sz="99999"', b'sz="1999"']),
    ("rid", rb'r:id="rId\d+"', [b'r:id="rId99"', b'r:id="rId1"', b'r:id=""']),
    ("txBox", rb'txBox="1"', [b'txBox="yes"', b'txBox="0"', b'txBox="true"']),
    ("target", rb'Target="[^"]+"', [b'Target="../nowhere.xml"', b'Target="/ppt/presentation.xml"',
                                    b'Target="NULL" TargetMode="External"', b'Target="x" TargetMode="internal"']),
    ("reltype", rb'Type="[^"]+/(slideLayout|notesSlide|slideMaster)"',
     [b'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide"',
      b'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout"',
      b'Type="http://example.com/other"']),
    ("ctype", rb'ContentType="[^"]+"', [b'ContentType="application/xml"',
                                         b'ContentType="application/vnd.openxmlformats-officedocument.'
                                         b'presentationml.slide+xml"']),
    ("uri", rb'uri="http://schemas.openxmlformats.org/drawingml/2006/table"',
     [b'uri="http://schemas.openxmlformats.org/drawingml/2006/chart"', b'uri="x"',
      b'uri="http://schemas.openxmlformats.org/presentationml/2006/ole"']),
    ("date", rb">\d{4}-\d\d-\d\dT[\d:]+Z<", [b">2003<", b">2003-12<", b">2003-02-30<", b">2003-12-31T10:14:55+05:00<",
                                               b">2003-12-31t10:14:55Z<", b">garbage<", b"><"]),
    ("revision", rb"<cp:revision>\d+</cp:revision>", [b"<cp:revision>0</cp:revision>", b"<cp:revision>x</cp:revision>",
                                                      b"<cp:revision>-2</cp:revision>", b"<cp:revision/>"]),
    ("sldSz", rb'cx="\d+"', [b'cx="914400"', b'cx="abc"', b'cy="1"']),
    ("embed", rb'r:embed="rId\d+"', [b'r:embed="rId999"', b'r:embed=""', b'r:embed="rId1"', b'r:link="rId2"',
                                    b'r:embed="it\'s"', b'r:embed="a&quot;b"', b'r:embed="\xc3\xa9"']),
    ("cNvPr", rb'<p:cNvPr id="\d+" name="[^"]*"', [b'<p:cNvPr id="x" name="n"', b'<p:cNvPr id=" 7" name="n"',
                                                   b'<p:cNvPr id="-3" name="n"', b'<p:cNvPr id="4"',
                                                   b'<p:cNvPr name="n"', b'<p:cNvPr id="007" name="&#233;"']),
]
RENAMES = [b"a:t", b"a:p", b"a:r", b"p:txBody", b"p:spPr", b"a:off", b"p:ph", b"p:nvPr", b"a:tbl", b"a:tr", b"a:tc",
           b"p:cSld", b"p:spTree", b"p:sldIdLst", b"a:xfrm", b"a:graphicData", b"p:cNvSpPr", b"p:nvSpPr", b"a:rPr",
           b"a:prstGeom", b"p:sp", b"p:grpSp", b"a:graphic", b"p:sldSz", b"dc:title", b"p:sldId", b"a:br", b"a:fld",
           b"p:pic", b"p:blipFill", b"a:blip", b"p:nvPicPr", b"p:cNvPr", b"a:videoFile"]


def mutations(path, rng):
    """Deterministic damaged variants of the deck at `path`: (label, change) pairs
    for rewrite(), and (label, raw-bytes function) pairs for file-level damage."""
    with zipfile.ZipFile(path) as z:
        members = {n: z.read(n) for n in z.namelist()}
    xml_names = sorted(n for n in members if n.endswith((".xml", ".rels")))
    out = []
    for name in rng.sample(sorted(members), min(4, len(members))):
        out.append((f"drop {name}", lambda n, d, name=name: None if n == name else d))
    for _ in range(14):
        label, pattern, options = rng.choice(XML_EDITS)
        candidates = [n for n in xml_names if re.search(pattern, members[n])]
        if not candidates:
            continue
        name = rng.choice(candidates)
        hits = list(re.finditer(pattern, members[name]))
        hit, new = rng.choice(hits), rng.choice(options)

        def change(n, d, name=name, hit=hit, new=new):
            return d[:hit.start()] + new + d[hit.end():] if n == name else d
        out.append((f"{label} in {name} -> {new!r}", change))
    for _ in range(6):
        tag = rng.choice(RENAMES)
        candidates = [n for n in xml_names if b"<" + tag + b" " in members[n] or b"<" + tag + b">" in members[n]]
        if not candidates:
            continue
        name = rng.choice(candidates)
        renamed = tag + b"zz"

        def change(n, d, name=name, tag=tag, renamed=renamed):
            if n != name:
                return d
            return re.sub(rb"(</?)" + re.escape(tag) + rb"(?=[ />])", rb"\g<1>" + renamed, d)
        out.append((f"rename {tag!r} in {name}", change))
    for _ in range(3):
        name = rng.choice(xml_names)
        cut = rng.randrange(len(members[name]))
        out.append((f"truncate {name} at {cut}", lambda n, d, name=name, cut=cut: d[:cut] if n == name else d))
        out.append((f"comment in {name}", lambda n, d, name=name: re.sub(rb"(<a:t>|<dc:title>|<p:spTree>)",
                                                                            rb"\1<!--c-->", d) if n == name else d))
    # An image member damaged where the zip stays sound: Pillow's answer changes, or it has none.
    for name in rng.sample(sorted(n for n in members if n.startswith("ppt/media/")),
                           min(2, sum(n.startswith("ppt/media/") for n in members))):
        size = len(members[name])
        at, cut = rng.randrange(max(size, 1)), rng.randrange(max(size, 1))
        out.append((f"flip a byte of {name} at {at}", lambda n, d, name=name, at=at: d[:at] + bytes([d[at] ^ 0x21]) + d[
            at + 1:] if n == name and d else d))
        out.append((f"truncate {name} at {cut}", lambda n, d, name=name, cut=cut: d[:cut] if n == name else d))
    out.append(("doctype", lambda n, d: d.replace(b"?>", b'?><!DOCTYPE x [<!ENTITY e "E">]>', 1)
                if n == "ppt/slides/slide1.xml" else d))
    # lxml drops the blanks before a CDATA section (remove_blank_text); expat keeps them.
    out.append(("cdata", lambda n, d: re.sub(rb"<a:t>([^<]*)</a:t>", rb"<a:t> <![CDATA[\1]]></a:t>", d)
                if n.startswith("ppt/slides/") else d))
    name = rng.choice(xml_names)
    decl = rng.choice([b"version='2.0'", b"version='1.1'", b"encoding='US-ASCII'", b"encoding='ISO-8859-1'"])
    out.append((f"declaration {decl!r} in {name}", lambda n, d, name=name, decl=decl: re.sub(
        rb"version='1.0' encoding='UTF-8'|version=\"1.0\" encoding=\"UTF-8\"",
        decl if decl.startswith(b"version") else b"version='1.0' " + decl, d, count=1) if n == name else d))
    raw = []
    data = path.read_bytes()
    for _ in range(3):
        at = rng.randrange(len(data))
        raw.append((f"flip byte {at}", lambda b, at=at: b[:at] + bytes([b[at] ^ 0x5A]) + b[at + 1:]))
        cut = rng.randrange(len(data))
        raw.append((f"truncate file at {cut}", lambda b, cut=cut: b[:cut]))
    # A chain read here, one past the walk's bound, one past python-pptx's recursion.
    length, cycle = rng.choice([40, 150, 3000]), rng.random() < 0.5
    raw.append((f"chain of {length} parts", lambda b, length=length, cycle=cycle: chained(b, length, cycle)))
    raw.append(("zip comment", lambda b: b[:-2] + b"\x03\x00abc"))
    raw.append(("empty file", lambda b: b""))
    return out, raw


def test_damaged_decks_match_or_fall_back(decks, tmp_path):
    rng = random.Random(20261212)
    mismatches, total, fell = [], 0, 0
    for name in ["plain", "groups", "placeholders", "notes", "tables", "unicode", "fields", "masters", "dates", "media",
                 "libreoffice", "title_graphics", "placeholder_pictures", "pictures"]:
        edits, raw = mutations(decks[name], rng)
        for i, (label, change) in enumerate(edits):
            path = rewrite(decks[name], tmp_path / f"{name}-{i}.pptx", change)
            found, fell_back = compare(path)
            mismatches += [(label, *m) for m in found]
            total, fell = total + 1, fell + fell_back
        for i, (label, damage) in enumerate(raw):
            path = tmp_path / f"{name}-raw{i}.pptx"
            path.write_bytes(damage(decks[name].read_bytes()))
            found, fell_back = compare(path)
            mismatches += [(label, *m) for m in found]
            total, fell = total + 1, fell + fell_back
    assert mismatches == []
    assert total >= 200
    assert 0 < fell < total  # damage reaches both paths


# ---------------------------------------------------------------------------
# Interface, errors and the fallback counter


def test_signatures_and_docstrings_are_extracts():
    for job in JOBS:
        fast, slow = getattr(fastread, job), getattr(extract, job)
        # extract's signature, and the size limits a deck is held to (keyword-only)
        params = list(inspect.signature(fast).parameters.values())
        assert inspect.signature(fast).replace(parameters=params[:-2]) == inspect.signature(slow)
        assert [str(p) for p in params[-2:]] == ["max_size: 'int' = 2147483648", "max_part_size: 'int' = 268435456"]
        assert fast.__doc__ == slow.__doc__
        assert fast.__kwdefaults__ == {"password": None, "max_size": 2 << 30, "max_part_size": 256 << 20}
        assert fast.__module__ == "tessaly.fastread"
    assert str(inspect.signature(fastread.fallbacks)) == "(*, clear: 'bool' = False) -> 'dict[str, int]'"
    assert "fallbacks()" in fastread.__doc__


def test_password_errors_are_openers(decks):
    locked = decks["encrypted"]
    for password in (None, ""):
        with pytest.raises(ValueError, match=re.escape(f"{locked} is password-protected; pass password=... to open it")) as info:
            fastread.extract_text(locked, password=password)
        assert info.value.__cause__ is None
    with pytest.raises(ValueError, match=re.escape(f"wrong password for {locked}: ")) as info:
        fastread.extract_tables(locked, password="nope")
    with pytest.raises(ValueError) as slow:
        extract.extract_tables(locked, password="nope")
    assert str(info.value) == str(slow.value)
    assert type(info.value.__cause__) is type(slow.value.__cause__)


@pytest.mark.parametrize("content", [b"", b"not a zip at all", b"PK\x03\x04 broken"])
def test_not_a_deck_falls_back_to_openers_error(tmp_path, content):
    path = tmp_path / "bad.pptx"
    path.write_bytes(content)
    fastread.fallbacks(clear=True)
    with pytest.raises(ValueError, match=re.escape(f"{path} is not a valid .pptx file: ")) as info:
        fastread.extract_metadata(path)
    assert info.value.__cause__ is not None
    assert sum(fastread.fallbacks().values()) == 1


def test_missing_file_is_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        fastread.extract_text(tmp_path / "missing.pptx")
    with pytest.raises(IsADirectoryError):
        fastread.extract_text(tmp_path)


@pytest.mark.parametrize("job", ["extract_text", "read"])  # read() counts and logs its fallback once
def test_fallback_is_counted_logged_and_gives_extracts_result(decks, tmp_path, caplog, job):
    path = rewrite(decks["plain"], tmp_path / "odd.pptx", lambda n, d: d.replace(b'txBox="1"', b'txBox="yes"'))
    fastread.fallbacks(clear=True)
    with caplog.at_level(logging.DEBUG, logger="tessaly"):
        with pytest.raises(Exception) as fast:
            getattr(fastread, job)(path)
    with pytest.raises(Exception) as slow:
        extract.extract_text(path)
    assert type(fast.value) is type(slow.value)
    assert fastread.fallbacks() == {"txBox not a boolean": 1}
    assert fastread.fallbacks(clear=True) == {"txBox not a boolean": 1}
    assert fastread.fallbacks() == {}
    record, = [r for r in caplog.records if r.name == "tessaly"]
    assert record.levelno == logging.DEBUG
    assert record.getMessage() == f"fastread: {path} falls back to tessaly.extract: txBox not a boolean"


def test_fallback_calls_extract_as_rebound(decks, monkeypatch):
    """The fallback looks tessaly.extract's function up at call time."""
    calls = []
    monkeypatch.setattr(extract, "extract_tables", lambda p, *, password=None: calls.append((p, password)) or ["x"])
    bad = decks["plain"].with_name("zero.pptx")
    bad.write_bytes(b"")
    assert fastread.extract_tables(bad, password="pw") == ["x"]
    assert calls == [(bad, "pw")]


def test_memory_is_flat_over_many_calls(decks):
    import tracemalloc

    path = decks["tables"]
    for _ in range(50):
        fastread.extract_text(path)
    tracemalloc.start()
    base = tracemalloc.get_traced_memory()[0]
    data = path.read_bytes()
    for _ in range(1000):
        fastread.extract_text(path)
        fastread.extract_tables(path)
        fastread.extract_metadata(path)
        fastread.read(path)
        fastread.read(data)
        fastread.extract_text(io.BytesIO(data))
    grown = tracemalloc.get_traced_memory()[0] - base
    tracemalloc.stop()
    assert grown < 100_000


def test_threads_read_decks_side_by_side(decks, tmp_path):
    """The package is read without the GIL: threads reading at once get what
    one thread gets, including decks parsed by expat, decrypted decks and
    decks that fall back to tessaly.extract (which needs the GIL again)."""
    from concurrent.futures import ThreadPoolExecutor

    with_comment = rewrite(decks["plain"], tmp_path / "comment.pptx", lambda n, d: d.replace(
        b"<Relationship ", b"<!-- sends the part to expat --><Relationship ", 1) if n.endswith(".rels") else d)
    falls_back = rewrite(decks["plain"], tmp_path / "falls_back.pptx", lambda n, d: d.replace(
        b"<p:sld ", b"<!DOCTYPE p:sld><p:sld ") if n.startswith("ppt/slides/slide") else d)
    paths = [decks[n] for n in ("plain", "groups", "tables", "unicode", "libreoffice", "encrypted")]
    paths += [with_comment, falls_back]
    calls = [(job, path) for job in JOBS for path in paths] * 4
    expected = {(job, path): outcome(getattr(fastread, job), path, "pw") for job, path in set(calls)}
    with ThreadPoolExecutor(4) as pool:
        got = list(pool.map(lambda call: outcome(getattr(fastread, call[0]), call[1], "pw"), calls))
    assert got == [expected[call] for call in calls]
    fastread.fallbacks(clear=True)
    assert expected[("extract_text", with_comment)] == outcome(extract.extract_text, with_comment, None)
    fastread.extract_text(with_comment)
    fastread.extract_text(falls_back)
    assert sum(fastread.fallbacks().values()) == 1  # the comment did not send the deck to extract


# ---------------------------------------------------------------------------
# Pictures


def pptx_ext(blob):
    """python-pptx's Image.ext for the bytes, or the exception it raises (warnings count as one)."""
    import warnings

    from pptx.parts.image import Image

    with warnings.catch_warnings():
        warnings.simplefilter("error")
        try:
            return Image(blob, None).ext
        except Exception as e:  # noqa: BLE001 - the exception is the answer
            return type(e).__name__


def image_samples():
    """Images Pillow writes, by name, and whether the reader must be certain of them."""
    samples = {f"png {mode}": (image_bytes("PNG", mode), True) for mode in ["1", "L", "P", "RGB", "RGBA", "LA", "I;16"]}
    samples["png with dpi, palette optimised"] = (image_bytes("PNG", "P", optimize=True, dpi=(96, 96)), True)
    samples["png interlaced"] = (image_bytes("PNG", "RGBA", size=(40, 3)).replace(b"IHDR", b"IHDR"), True)
    for mode in ["L", "RGB", "CMYK"]:
        samples[f"jpeg {mode}"] = (image_bytes("JPEG", mode), True)
        samples[f"jpeg {mode} progressive, 300 dpi"] = (image_bytes("JPEG", mode, progressive=True, dpi=(300, 300)), True)
    samples["jpeg with ICC profile and comment"] = (image_bytes("JPEG", icc_profile=b"p" * 300, comment=b"hi"), True)
    samples["jpeg with EXIF"] = (exif_jpeg(), False)
    samples["jpeg past the pixel limit"] = (huge_jpeg(), False)
    samples["emf"], samples["wmf"] = (emf_bytes(), True), (wmf_bytes(), True)
    for fmt in ["GIF", "BMP", "TIFF", "PPM", "ICO", "TGA", "WEBP"]:
        samples[fmt.lower()] = (image_bytes(fmt), False)
    samples["not an image"] = (b"not an image", False)
    samples["empty"] = (b"", False)
    return samples


def test_image_extension_is_pythonpptxs_or_uncertain():
    """The reader's extension for image bytes, damaged ones too, is the one
    python-pptx gives (through Pillow), or none; it is certain of the common
    images."""
    rng = random.Random(1213)
    wrong, certain = [], {}
    for name, (blob, expected_certain) in image_samples().items():
        certain[name] = fastread._image_ext(blob) is not None
        variants = [blob] + [blob[:cut] for cut in range(0, len(blob), max(1, len(blob) // 60))]
        for _ in range(150 if blob else 0):
            damaged = bytearray(blob)
            for _ in range(rng.choice([1, 1, 2, 4])):
                damaged[rng.randrange(len(damaged))] = rng.randrange(256)
            variants.append(bytes(damaged))
        for variant in variants:
            ours = fastread._image_ext(variant)
            if ours is not None and ours != pptx_ext(variant):
                wrong.append((name, variant[:24], ours, pptx_ext(variant)))
    assert wrong == []
    assert certain == {name: expected for name, (_, expected) in image_samples().items()}


@pytest.mark.parametrize("blob, what, falls_back", [
    (png_bytes("red"), "png", False),
    (image_bytes("JPEG"), "jpg", False),
    (emf_bytes(), "emf", False),
    (wmf_bytes(), "wmf", False),
    (image_bytes("GIF"), "gif", True),
    (image_bytes("BMP"), "bmp", True),
    (image_bytes("TIFF"), "tiff", True),
    (exif_jpeg(), "jpg", True),
    (b"not an image", "UnidentifiedImageError", True),
    (png_bytes("red")[:40], "UnidentifiedImageError", True),
    (huge_jpeg(), "jpg", True),
], ids=["png", "jpeg", "emf", "wmf", "gif", "bmp", "tiff", "jpeg-exif", "no-image", "truncated-png", "huge-jpeg"])
@pytest.mark.filterwarnings("ignore::PIL.Image.DecompressionBombWarning")
def test_each_picture_format_is_read_or_falls_back(tmp_path, blob, what, falls_back):
    prs = Presentation()
    slide = blank_slide(prs)
    pic = slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    part = pic.part.related_part(pic._element.blipFill.blip.rEmbed)
    part._blob = blob  # the bytes python-pptx would not take in add_picture
    slide.shapes.add_picture(io.BytesIO(png_bytes("blue")), 0, 0)
    path = tmp_path / "one.pptx"
    prs.save(path)
    fastread.fallbacks(clear=True)
    mismatches, fell = compare_pictures(path)
    assert mismatches == [] and fell == falls_back
    first = fast_pictures(path)[1][0]
    assert first["path"].endswith(f"slide1_{pic.shape_id}.{what}") if first["path"] else what in first["skipped"]


def test_pictures_read_again_are_the_members(decks):
    """data() reads the image from the deck's bytes the reading keeps, however
    the deck was given; a source that no longer holds it is an error."""
    with zipfile.ZipFile(decks["pictures"]) as z:
        media = {z.read(n) for n in z.namelist() if n.startswith("ppt/media/")}
    given = bytearray(decks["pictures"].read_bytes())
    pictures = fastread.read(given).pictures
    given[:] = b"x" * len(given)  # the reading holds its own copy
    read = [p for p in pictures if p.skipped is None]
    assert read and {p.data() for p in read} <= media
    assert all(p.data() is None and p.sha1 is None for p in pictures if p.skipped is not None)
    import hashlib

    assert all(hashlib.sha1(p.data()).hexdigest() == p.sha1 for p in read)
    source = read[0]._source
    for broken in [(b"short", *source[1:]), (source[0], source[1] + 1, *source[2:]),
                   (*source[:5], source[5] ^ 1)]:
        bad = fastread.Picture(1, 2, "n", "s", "png", "f.png", None, broken)
        with pytest.raises(ValueError, match="the picture's source does not hold its image"):
            bad.data()
    with pytest.raises((TypeError, ValueError)):
        fastread.Picture(1, 2, "n", "s", "png", "f.png", None, (b"", 0)).data()


@pytest.mark.parametrize("setting, value", [("MAX_IMAGE_PIXELS", 20), ("MAX_IMAGE_PIXELS", None),
                                            ("LOAD_TRUNCATED_IMAGES", True)])
def test_pillow_settings_send_pictures_to_pythonpptx(decks, monkeypatch, setting, value):
    """Pillow's module settings change what python-pptx gets; changed, the
    pictures are read through python-pptx (the other records stay native)."""
    from PIL import Image, ImageFile

    monkeypatch.setattr(Image if setting == "MAX_IMAGE_PIXELS" else ImageFile, setting, value)
    fastread.fallbacks(clear=True)
    assert compare_pictures(decks["pictures"]) == ([], True)
    reason = f"Pillow's {setting} {'changed' if setting == 'MAX_IMAGE_PIXELS' else 'set'}"
    assert fastread.fallbacks(clear=True) == {reason: 1}
    assert compare_read(decks["pictures"]) == []
    assert fastread.fallbacks() == {reason: 1}  # the pictures alone fell back


def test_pictures_memory_is_flat_over_many_calls(decks):
    import tracemalloc

    path = decks["pictures"]
    for _ in range(30):
        [p.data() for p in fastread.read(path).pictures]
    tracemalloc.start()
    base = tracemalloc.get_traced_memory()[0]
    for _ in range(1000):
        pictures = fastread.read(path).pictures
        [p.data() for p in pictures]
        fastread.read_pictures(path)
        del pictures
    grown = tracemalloc.get_traced_memory()[0] - base
    tracemalloc.stop()
    assert grown < 100_000


def padded_png(extra):
    """A PNG made longer by a private chunk of `extra` bytes before its image data."""
    import struct
    import zlib

    data = png_bytes("teal")
    at = data.index(b"IDAT") - 4
    body = bytes(range(256)) * (extra // 256 + 1)
    chunk = struct.pack(">I", extra) + b"prVt" + body[:extra]
    chunk += struct.pack(">I", zlib.crc32(body[:extra], zlib.crc32(b"prVt")))
    return data[:at] + chunk + data[at:]


def test_sha1_is_hashlibs_over_every_tail_length(tmp_path):
    """Images of 64 lengths in a row, every way the last SHA-1 block can be
    filled, and a few long ones."""
    import hashlib

    prs = Presentation()
    slide = blank_slide(prs)
    for extra in [*range(0, 65), 1000, 4096, 70_001]:
        slide.shapes.add_picture(io.BytesIO(padded_png(extra)), 0, 0)
    path = tmp_path / "lengths.pptx"
    prs.save(path)
    fastread.fallbacks(clear=True)
    pictures = fastread.read_pictures(path)
    assert fastread.fallbacks() == {}
    assert len({len(p.data()) % 64 for p in pictures}) == 64
    assert [p.sha1 for p in pictures] == [hashlib.sha1(p.data()).hexdigest() for p in pictures]
    assert compare_pictures(path) == ([], False)

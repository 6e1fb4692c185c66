"""The reader's XML layer: the plain-XML scanner against expat.

The scanner reads the common documents on its own and must give exactly the
events (names, attributes, text) and outcome expat gives, or decline the
document so that expat reads it.  `_xml_events` shows what the rules see
through either reader.
"""

import random
import zipfile
from pathlib import Path

import pytest
from pptx import Presentation
from pptx.util import Emu

import tessaly.fastread as fastread

EXAMPLES = Path(__file__).resolve().parents[1] / "examples"
DECL = b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
A = b'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
DECLINED = "not plain XML"


def events(xml, engine, strict=False):
    return fastread._xml_events(xml, engine=engine, strict=strict)


def check_same(xml, strict=False):
    """The scanner's outcome is expat's, or it declined; says which."""
    expat = events(xml, "expat", strict)
    plain = events(xml, "plain", strict)
    assert events(xml, "any", strict) == expat
    if plain[1] == DECLINED:
        assert plain[0] == []  # nothing reaches a handler before the scan is done
        return False
    assert plain == expat
    return True


# Documents the scanner reads itself: each must give expat's events.
PLAIN = {
    "declaration, CR LF, namespaces": DECL + b"<a:p " + A + b"><a:r><a:t>Hi</a:t></a:r></a:p>",
    "no declaration": b"<root x='1'/>",
    "single-quoted declaration": b"<?xml version='1.0' encoding='utf-8'?><r/>",
    "declaration without encoding": b'<?xml version="1.0" standalone="no" ?>\n<r/>',
    "predefined entities": b"<r a='&lt;&gt;&amp;&quot;&apos;'>&lt;b&gt; &amp; &quot;q&quot; &apos;</r>",
    "character references": b"<r v='&#65;&#x42;&#x1F600;'>&#233;&#x20AC;&#13;&#9;&#x10FFFF;</r>",
    "reference to a CR in text": b"<r>a&#xD;&#xA;b</r>",
    "tab and line feed in attribute values": b"<r a='x\ty\nz' b=\"&#9;&#10;\"/>",
    "CR LF between attributes": b'<r\r\n a="1"\r\n\tb="2"\r\n/>',
    "quotes inside values": b"<r a=\"it's\" b='say \"hi\"'/>",
    "greater-than and brackets in text": b"<r>a > b ] ]] c]></r>",
    "UTF-8 of every length": "<r a='é€😀'>ü中𝄞 Ω</r>".encode(),
    "empty root": b"<r/>",
    "white space after the root": b"<r></r>\n\r\n \t",
    "spaces in end tags": b"<a:r " + A + b"><a:t>x</a:t   ></a:r\n>",
    "deep nesting": b"<a>" * 150 + b"x" + b"</a>" * 150,
    "names with digits, dots, dashes": b"<a.b-c_1 x.y-z='1'><_q/></a.b-c_1>",
    "unbound prefix (the run refuses it)": b"<q:r/>",
    "duplicate attribute after namespaces": b'<r xmlns:x="u" xmlns:y="u" x:a="1" y:a="2"/>',
    "nesting deeper than the reader allows": b"<a>" * 210 + b"</a>" * 210,
    "misplaced colons": b"<a:b:c xmlns:a='u'/>",
}

# Documents the scanner leaves to expat, whatever expat makes of them.
DECLINE = {
    "comment": b"<r><!-- c --></r>",
    "processing instruction": b"<r><?pi x?></r>",
    "CDATA": b"<r><![CDATA[x]]></r>",
    "DOCTYPE": b"<!DOCTYPE r><r/>",
    "comment before the root": b"<!-- c --><r/>",
    "byte order mark": b"\xef\xbb\xbf<r/>",
    "CR in text": b"<r>a\r\nb</r>",
    "CR in an attribute value": b"<r a='x\ry'/>",
    "encoding other than UTF-8": b'<?xml version="1.0" encoding="ISO-8859-1"?><r>\xe9</r>',
    "version 1.1": b'<?xml version="1.1"?><r/>',
    "declaration with a junk attribute": b'<?xml version="1.0" junk="1"?><r/>',
    "non-ASCII name": "<é/>".encode(),
    "DEL": b"<r>\x7f</r>",
    "control character": b"<r>\x01</r>",
    "NUL": b"<r>\x00</r>",
    "undefined entity": b"<r>&nbsp;</r>",
    "reference to NUL": b"<r>&#0;</r>",
    "reference to a surrogate": b"<r>&#xD800;</r>",
    "reference to U+FFFE": b"<r>&#xFFFE;</r>",
    "reference beyond U+10FFFF": b"<r>&#x110000;</r>",
    "empty reference": b"<r>&#;</r>",
    "upper-case X in a reference": b"<r>&#X41;</r>",
    "unterminated reference": b"<r>&amp</r>",
    "overlong UTF-8": b"<r>\xc0\xaf</r>",
    "UTF-8 surrogate": b"<r>\xed\xa0\x80</r>",
    "UTF-8 U+FFFF": b"<r>\xef\xbf\xbf</r>",
    "truncated UTF-8": b"<r>\xe2\x82</r>",
    "stray continuation byte": b"<r>\x80</r>",
    "UTF-8 beyond U+10FFFF": b"<r>\xf4\x90\x80\x80</r>",
    "CDATA end in text": b"<r>]]></r>",
    "duplicate attribute": b"<r a='1' a='2'/>",
    "attributes not spaced apart": b"<r a='1'b='2'/>",
    "less-than in an attribute value": b"<r a='<'/>",
    "unquoted attribute": b"<r a=1/>",
    "mismatched end tag": b"<r><s></r></s>",
    "end tag longer than the open one": b"<r></rr>",
    "unclosed root": b"<r><s></s>",
    "two roots": b"<r/><s/>",
    "text after the root": b"<r/>x",
    "text before the root": b"x<r/>",
    "empty document": b"",
    "only white space": b" \n",
    "declaration not at the start": b' <?xml version="1.0"?><r/>',
}


@pytest.mark.parametrize("xml", PLAIN.values(), ids=PLAIN.keys())
def test_plain_documents_are_read_by_the_scanner_as_expat_reads_them(xml):
    assert check_same(xml)
    assert check_same(xml, strict=True)


@pytest.mark.parametrize("xml", DECLINE.values(), ids=DECLINE.keys())
def test_other_documents_are_left_to_expat(xml):
    assert not check_same(xml)
    assert not check_same(xml, strict=True)


@pytest.mark.parametrize("encoding", ["utf-8", "utf-16-le", "utf-16-be", "utf-16"])
def test_a_doctype_never_reaches_expat(encoding):
    """expat expands nested entities by recursion, without bound; the DOCTYPE
    that declares them is refused before expat reads a byte (expat would
    report the unclosed root instead)."""
    declared = "UTF-8" if encoding == "utf-8" else "UTF-16"
    defs = "".join(f'<!ENTITY e{i} "&e{i - 1};">' for i in range(1, 50))
    doc = f'<?xml version="1.0" encoding="{declared}"?><!DOCTYPE r [<!ENTITY e0 "x">{defs}]><r>&e49;'
    assert events(doc.encode(encoding), "any") == ([], "XML with a DOCTYPE")


def test_what_the_rules_see():
    doc = DECL + b"<a:p " + A + b" b='1&amp;2\tq'><a:t>h&#233;llo &lt;x&gt;</a:t><y/></a:p>"
    assert events(doc, "plain") == (
        [
            ("start", 1, "p", [("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"), ("b", "1&2 q")]),
            ("start", 1, "t", []),
            ("text", "héllo <x>"),
            ("end",),
            ("start", 0, "y", []),
            ("end",),
            ("end",),
        ],
        None,
    )
    with pytest.raises(ValueError, match="engine"):
        events(doc, "fast")


def deck_parts(tmp_path):
    """Every XML part of the sample deck and of a python-pptx deck with
    unicode, a table, a field-like run and notes: the documents decks hold."""
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[1])
    slide.shapes.title.text = "Überblick – 2024 😀 & <more>"
    slide.placeholders[1].text_frame.text = "first\vline\nsecond 'quoted' \"too\""
    table = slide.shapes.add_table(2, 2, Emu(0), Emu(0), Emu(3_000_000), Emu(800_000)).table
    table.cell(0, 0).text, table.cell(1, 1).text = "中文", "x\ty"
    slide.notes_slide.notes_text_frame.text = "notes ]]> here"
    path = tmp_path / "parts.pptx"
    prs.save(path)
    parts = []
    for deck in (EXAMPLES / "sample.pptx", path):
        with zipfile.ZipFile(deck) as z:
            parts += [z.read(n) for n in z.namelist() if n.endswith((".xml", ".rels"))]
    return parts


def test_deck_parts_are_plain(tmp_path):
    for xml in deck_parts(tmp_path):
        assert check_same(xml), xml[:200]


# Bytes that change what a document means to a parser.
SIGNIFICANT = [b"<", b">", b"&", b";", b'"', b"'", b"=", b"/", b" ", b"\r", b"\n", b"\t", b"#", b"x", b":",
               b"]", b"!", b"?", b"\x00", b"\x80", b"\xc3", b"\xef\xbf\xbe", b"&amp;", b"&#", b"</", b"/>"]


def mutate(xml, rng):
    for _ in range(rng.randint(1, 3)):
        at = rng.randrange(len(xml) + 1)
        kind = rng.randrange(3)
        if kind == 0:  # insert
            xml = xml[:at] + rng.choice(SIGNIFICANT) + xml[at:]
        elif kind == 1:  # delete a few bytes
            xml = xml[:at] + xml[at + rng.randint(1, 4):]
        else:  # replace one byte
            xml = xml[:at] + rng.choice(SIGNIFICANT) + xml[at + 1:]
    return xml


def test_damaged_parts_give_expats_outcome_or_are_declined(tmp_path):
    rng = random.Random(1212)
    parts = [p for p in deck_parts(tmp_path) if len(p) < 40_000]
    taken = 0
    for i in range(3000):
        xml = mutate(rng.choice(parts), rng)
        taken += check_same(xml, strict=bool(i % 2))
    # Most damage (inside text or attribute values) still leaves a document
    # the scanner reads: the comparison above was not only of declines.
    assert taken > 300

"""Deck mutator: damaged copies of seed decks, the same bytes for the same seed.

    mutated(seeds, seed, index) -> Mutant(data, password, seed_name, steps)

A mutant is one seed deck with one to three package-level or XML-level
mutations (parts dropped, truncated, emptied, duplicated, renamed or swapped;
content types and relationships wrong, missing, retargeted or external; long
chains of related parts; attributes with huge, negative or non-numeric values;
deep group nesting; odd Unicode; entity declarations, long chains of them
included; chart caches, indexes and values broken), and
sometimes raw damage of the whole file (byte flips, truncation). Some mutants
are encrypted, and are tried with the right, a wrong or no password.
"""

import io
import random
import re
import warnings
import zipfile
from dataclasses import dataclass, field

from seeds import FIXED_TIME, PASSWORD, encrypt

# Attribute values that parsers of numbers and enumerations get wrong.
BAD_VALUES = [
    "99999999999999999999999", "2147483648", "4294967296", "9223372036854775808",
    "-1", "-2147483649", "-99999999999999999999", "0", "-0",
    "1e309", "-1e309", "NaN", "nan", "inf", "-inf", "Infinity", "12.5", "1e3",
    "abc", "", " 12 ", "0x1F", "1_000", "+7", "١٢", "１２", "½", "9" * 5000,
]

NUMERIC_ATTRS = ["sz", "x", "y", "cx", "cy", "idx", "id", "val", "lvl", "rot", "w", "h",
                 "gridSpan", "rowSpan", "kern", "baseline", "spc", "l", "t", "r", "b",
                 "ptCount", "type", "orient", "algn", "typeface"]

ODD_TEXT = [
    "\u202e\u202dmixed \u05e9\u05dc\u05d5\u05dd direction\u200f",
    "e\u0301\u0301\u0301\u0301\u0301\u0301 combining" + "\u0336" * 300,
    "\U0001F600\U0001F469\u200d\U0001F4BB astral \U00010000\U0010FFFD",
    "\ufeffbom \ufffe\uffff nonchar",
    "tab\tnew\nline\rreturn\x85nel\u2028ls\u2029ps",
    "\u00a0\u2003\u3000 spaces only \u200b",
    "\ud7ff\ue000 private",
    "x" * 100_000,
    "\u0130\u0131\u00df\ufb03 case folding",
    "",
]

# Bytes that are not well-formed UTF-8 or not allowed in XML at all.
BAD_TEXT_BYTES = [b"\xff\xfe", b"\xed\xa0\x80", b"\xc0\xaf", b"\x00", b"\x01\x1b", b"\xf4\x90\x80\x80", b"\x80"]

CONTENT_TYPES = [
    "application/vnd.openxmlformats-officedocument.presentationml.slide+xml",
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
    "application/vnd.openxmlformats-package.relationships+xml",
    "image/png", "application/xml", "text/plain", "", "x" * 300,
]

REL_TYPE_BASE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
REL_TYPES = [REL_TYPE_BASE + t for t in ("slide", "image", "chart", "notesSlide", "slideLayout",
                                          "slideMaster", "theme", "officeDocument", "hyperlink")] + ["", "urn:x"]

ENTITY_DOCTYPES = [
    # exponential expansion
    '<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
    '<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">'
    '<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">'
    '<!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;"><!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;">]>',
    # external entities: a local file and a network address
    '<!DOCTYPE r [<!ENTITY h SYSTEM "file:///etc/passwd">]>',
    '<!DOCTYPE r [<!ENTITY h SYSTEM "http://127.0.0.1:9/x">]>',
    # parameter entity pulling an external DTD
    '<!DOCTYPE r [<!ENTITY % p SYSTEM "file:///etc/hostname"> %p; <!ENTITY h "x">]>',
    # recursive entity
    '<!DOCTYPE r [<!ENTITY h "&k;"><!ENTITY k "&h;">]>',
    # plain internal entity
    '<!DOCTYPE r [<!ENTITY h "entity text \u00e9">]>',
    # a long chain of entities, each defined by the next (parsers expand them by recursion)
    '<!DOCTYPE r [<!ENTITY n0 "x">' + "".join(f'<!ENTITY n{k} "&n{k - 1};">' for k in range(1, 20000))
    + '<!ENTITY h "&n19999;">]>',
]

NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"


@dataclass
class Mutant:
    data: bytes
    password: str | None
    seed_name: str
    steps: list = field(default_factory=list)


def _members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return [[info.filename, z.read(info)] for info in z.infolist()]


def _pack(members):
    out = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # duplicate names are one of the mutations
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
            for name, blob in members:
                z.writestr(zipfile.ZipInfo(name, FIXED_TIME), blob, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def _pick(rng, members, pattern=None):
    """Index of a random member whose name matches `pattern` (a regex), or None."""
    choices = [i for i, (name, _) in enumerate(members) if pattern is None or re.search(pattern, name)]
    return rng.choice(choices) if choices else None


XML_PARTS = r"\.(xml|rels)$"
CONTENT_PARTS = r"ppt/(slides|slideLayouts|slideMasters|charts|notesSlides)/[^/]+\.xml$|ppt/presentation\.xml$"
IMPORTANT = r"^\[Content_Types\]\.xml$|^_rels/\.rels$|^ppt/presentation\.xml$|^ppt/_rels/|^ppt/slides/|^docProps/core|^ppt/charts/|^ppt/media/"


# --- package level ---------------------------------------------------------

def drop_part(rng, members):
    i = _pick(rng, members, IMPORTANT if rng.random() < 0.7 else None)
    name = members.pop(i)[0]
    return f"drop {name}"


def truncate_part(rng, members):
    i = _pick(rng, members, IMPORTANT if rng.random() < 0.7 else None)
    cut = rng.randrange(len(members[i][1]) + 1)
    members[i][1] = members[i][1][:cut]
    return f"truncate {members[i][0]} at {cut}"


def empty_part(rng, members):
    i = _pick(rng, members, IMPORTANT if rng.random() < 0.7 else None)
    members[i][1] = b""
    return f"empty {members[i][0]}"


def duplicate_part(rng, members):
    i = _pick(rng, members)
    j = _pick(rng, members)
    members.insert(rng.randrange(len(members) + 1), [members[i][0], members[j][1]])
    return f"duplicate {members[i][0]} with the content of {members[j][0]}"


def rename_part(rng, members):
    i = _pick(rng, members, IMPORTANT)
    old = members[i][0]
    new = rng.choice([old.upper(), old + "x", old.replace("/", "//", 1), "ppt/" + old,
                      old.replace("1", "9"), old.replace(".xml", ".XML"), "../" + old,
                      "/" + old, old.replace("/", "\\"), old + "\u00e9"])
    members[i][0] = new
    return f"rename {old} to {new}"


def swap_parts(rng, members):
    i = _pick(rng, members, XML_PARTS)
    j = _pick(rng, members, CONTENT_PARTS)
    if i is None or j is None:
        return None
    members[i][1], members[j][1] = members[j][1], members[i][1]
    return f"swap contents of {members[i][0]} and {members[j][0]}"


# --- content types and relationships -----------------------------------------

def _edit(rng, members, pattern, regex, replace, label):
    """Apply `replace(match)` to one random match of `regex` in one member matching `pattern`."""
    candidates = [i for i, (name, blob) in enumerate(members)
                  if re.search(pattern, name) and re.search(regex, blob)]
    if not candidates:
        return None
    i = rng.choice(candidates)
    blob = members[i][1]
    matches = list(re.finditer(regex, blob))
    m = rng.choice(matches)
    new = replace(m)
    members[i][1] = blob[:m.start()] + new + blob[m.end():]
    return f"{label} in {members[i][0]}: {m.group(0)[:80]!r} -> {new[:80]!r}"


def content_type_wrong(rng, members):
    ct = rng.choice(CONTENT_TYPES).encode()
    return _edit(rng, members, r"^\[Content_Types\]\.xml$", rb'ContentType="[^"]*"',
                 lambda m: b'ContentType="' + ct + b'"', "content type")


def content_type_missing(rng, members):
    return _edit(rng, members, r"^\[Content_Types\]\.xml$", rb"<(Override|Default) [^>]*/>",
                 lambda m: b"", "drop content type")


def rel_missing(rng, members):
    return _edit(rng, members, r"\.rels$", rb"<Relationship [^>]*/>", lambda m: b"", "drop relationship")


def rel_retarget(rng, members):
    names = [name for name, _ in members]
    target = rng.choice([
        "../" + rng.choice(names), "/" + rng.choice(names), rng.choice(names), "missing.xml",
        "../../../../../../etc/passwd", "", "slides/slide1.xml#frag", "http://example.invalid/x.png",
        "%2e%2e/slides/slide1.xml", "NUL", "a" * 2000,
    ]).encode()
    return _edit(rng, members, r"\.rels$", rb'Target="[^"]*"', lambda m: b'Target="' + target + b'"', "retarget")


def rel_external(rng, members):
    return _edit(rng, members, r"\.rels$", rb"<Relationship ", lambda m: b'<Relationship TargetMode="External" ',
                 "external relationship")


def rel_chain(rng, members):
    """A part related to a chain of new parts, each related to the next: a path
    longer than python-pptx's recursive loader follows, or one near its limit."""
    rels = [i for i, (name, _) in enumerate(members) if re.search(r"(^|/)_rels/[^/]+\.rels$", name)]
    if not rels:
        return None
    i = rng.choice(rels)
    length = rng.choice([120, 900, 1200, 5000])
    cycle = rng.random() < 0.3
    link = REL_TYPE_BASE + rng.choice(["image", "slide", "custom"])
    members[i][1] = members[i][1].replace(
        b"</Relationships>", f'<Relationship Id="rIdLink" Type="{link}" Target="/ppt/links/link1.bin"/></Relationships>'.encode())
    for k, (name, blob) in enumerate(members):
        if name == "[Content_Types].xml":
            members[k][1] = blob.replace(b"</Types>", b'<Default Extension="bin" ContentType="image/png"/></Types>', 1)
    head = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships">')
    for n in range(1, length + 1):
        members.append([f"ppt/links/link{n}.bin", b"\x89PNG"])
        following = n + 1 if n < length else 1 if cycle else None
        if following:
            members.append([f"ppt/links/_rels/link{n}.bin.rels", (head + f'<Relationship Id="rId1" Type="{link}" '
                                                                  f'Target="link{following}.bin"/></Relationships>').encode()])
    return f"chain of {length} parts{' in a cycle' if cycle else ''} from {members[i][0]}"


def rel_type_wrong(rng, members):
    kind = rng.choice(REL_TYPES).encode()
    return _edit(rng, members, r"\.rels$", rb'Type="[^"]*"', lambda m: b'Type="' + kind + b'"', "relationship type")


def rel_id_duplicate(rng, members):
    return _edit(rng, members, r"\.rels$", rb'Id="rId\d+"', lambda m: b'Id="rId1"', "relationship id")


def ref_id_wrong(rng, members):
    rid = rng.choice([b"rId1", b"rId999", b"", b"rId1 rId2", b"x" * 300])
    return _edit(rng, members, CONTENT_PARTS, rb'r:(id|embed|link)="[^"]*"', lambda m: m.group(0).split(b"=")[0] + b'="' + rid + b'"',
                 "part reference")


# --- attributes and text -------------------------------------------------------

def attr_value(rng, members):
    name = rng.choice(NUMERIC_ATTRS).encode()
    value = rng.choice(BAD_VALUES).encode()
    return _edit(rng, members, CONTENT_PARTS + r"|^docProps/", rb'(?<![\w:])' + name + rb'="[^"]*"',
                 lambda m: name + b'="' + value + b'"', "attribute")


def attr_all(rng, members):
    """Every occurrence of one attribute in one part gets the same bad value."""
    name = rng.choice(NUMERIC_ATTRS[:12]).encode()
    value = rng.choice(BAD_VALUES).encode()
    regex = rb'(?<![\w:])' + name + rb'="[^"]*"'
    candidates = [i for i, (n, b) in enumerate(members) if re.search(CONTENT_PARTS, n) and re.search(regex, b)]
    if not candidates:
        return None
    i = rng.choice(candidates)
    members[i][1] = re.sub(regex, name + b'="' + value + b'"', members[i][1])
    return f"all {name.decode()} = {value[:40]!r} in {members[i][0]}"


def odd_text(rng, members):
    if rng.random() < 0.3:
        raw = rng.choice(BAD_TEXT_BYTES)
        return _edit(rng, members, CONTENT_PARTS + r"|^docProps/", rb"<(a:t|c:v|dc:title|dc:creator)>",
                     lambda m: m.group(0) + raw, "bad bytes")
    text = rng.choice(ODD_TEXT).encode("utf-8", "surrogatepass")
    text = text.replace(b"&", b"&amp;").replace(b"<", b"&lt;")
    return _edit(rng, members, CONTENT_PARTS + r"|^docProps/", rb"<(a:t|c:v|dc:title|dc:creator)>[^<]*<",
                 lambda m: m.group(0).split(b">")[0] + b">" + text + b"<", "text")


def entities(rng, members):
    doctype = rng.choice(ENTITY_DOCTYPES).encode()
    i = _pick(rng, members, CONTENT_PARTS + r"|^docProps/core|^\[Content_Types\]|\.rels$")
    if i is None:
        return None
    blob = members[i][1]
    m = re.search(rb"<\?xml[^>]*\?>\s*", blob)
    head = m.end() if m else 0
    blob = blob[:head] + doctype + blob[head:]
    # Use the entity in a text node and in an attribute where there is one.
    blob = re.sub(rb"(<(a:t|c:v|dc:title)>)", rb"\1&h;", blob, count=2)
    blob = re.sub(rb'name="', b'name="&h;', blob, count=1)
    members[i][1] = blob
    return f"entities {doctype[:60]!r} in {members[i][0]}"


def deep_groups(rng, members):
    depth = rng.choice([12, 60, 200, 255, 300, 1000, 5000])
    i = _pick(rng, members, r"^ppt/slides/slide\d+\.xml$")
    if i is None:
        return None
    blob = members[i][1]
    m = re.search(rb"<p:grpSpPr>.*?</p:grpSpPr>|<p:grpSpPr/>", blob, re.S)
    if not m:
        return None
    open_tag = (b'<p:grpSp><p:nvGrpSpPr><p:cNvPr id="%d" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
                b'<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="10" cy="10"/><a:chOff x="0" y="0"/>'
                b'<a:chExt cx="10" cy="10"/></a:xfrm></p:grpSpPr>')
    opened = b"".join(open_tag % (10_000 + k) for k in range(depth))
    close = blob.rfind(b"</p:spTree>")
    blob = blob[:m.end()] + opened + blob[m.end():close] + b"</p:grpSp>" * depth + blob[close:]
    members[i][1] = blob
    return f"{depth} nested groups in {members[i][0]}"


def element_drop(rng, members):
    tag = rng.choice([b"a:xfrm", b"a:off", b"a:ext", b"p:nvSpPr", b"p:nvPr", b"p:ph", b"p:txBody", b"a:p",
                      b"a:rPr", b"a:tr", b"a:tc", b"a:gridCol", b"a:blip", b"p:blipFill", b"c:plotArea",
                      b"p:sldId", b"p:sldIdLst", b"p:sldSz", b"p:cSld", b"p:spTree", b"a:graphicData",
                      b"c:chart", b"p:graphicFrame", b"a:tbl", b"p:notesMasterIdLst", b"a:latin"])
    regex = rb"<" + tag + rb"(?:\s[^>]*)?/>|<" + tag + rb"(?:\s[^>]*)?>.*?</" + tag + rb">"
    candidates = [i for i, (n, b) in enumerate(members) if re.search(CONTENT_PARTS, n) and re.search(regex, b, re.S)]
    if not candidates:
        return None
    i = rng.choice(candidates)
    matches = list(re.finditer(regex, members[i][1], re.S))
    m = rng.choice(matches)
    members[i][1] = members[i][1][:m.start()] + members[i][1][m.end():]
    return f"drop <{tag.decode()}> in {members[i][0]}"


def element_duplicate(rng, members):
    tag = rng.choice([b"p:sp", b"p:pic", b"a:tr", b"a:tc", b"a:gridCol", b"p:ph", b"a:xfrm", b"p:sldId",
                      b"c:ser", b"c:pt", b"c:legend", b"c:title", b"a:t", b"p:txBody"])
    regex = rb"<" + tag + rb"(?:\s[^>]*)?>.*?</" + tag + rb">|<" + tag + rb"(?:\s[^>]*)?/>"
    return _edit(rng, members, CONTENT_PARTS, regex, lambda m: m.group(0) * rng.choice([2, 3, 50]),
                 f"repeat <{tag.decode()}>")


def xml_garble(rng, members):
    i = _pick(rng, members, XML_PARTS)
    blob = members[i][1]
    if not blob:
        return None
    pos = rng.randrange(len(blob))
    junk = rng.choice([b"<", b">", b"</x>", b"<x>", b"&", b"&#0;", b"&#x110000;", b"]]>", b"<![CDATA[",
                       b"<!--", b"\"", b"<?pi?>", b'xmlns:a="urn:wrong" '])
    members[i][1] = blob[:pos] + junk + blob[pos:]
    return f"insert {junk!r} at {pos} in {members[i][0]}"


# --- charts --------------------------------------------------------------------

CHART = r"^ppt/charts/chart\d+\.xml$"


def chart_cache(rng, members):
    tag = rng.choice([b"c:numCache", b"c:strCache", b"c:numRef", b"c:strRef", b"c:cat", b"c:val", b"c:tx",
                      b"c:ptCount", b"c:formatCode", b"c:f"])
    regex = rb"<" + tag + rb">.*?</" + tag + rb">|<" + tag + rb"[^>]*/>"
    return _edit(rng, members, CHART, regex, lambda m: b"", f"drop chart <{tag.decode()}>")


def chart_index(rng, members):
    value = rng.choice([b"0", b"1", b"-1", b"999", b"2147483648", b"-99999999999", b"x", b""])
    return _edit(rng, members, CHART, rb'<c:(idx|order) val="[^"]*"/>|<c:pt idx="[^"]*"',
                 lambda m: re.sub(rb'"[^"]*"', b'"' + value + b'"', m.group(0), count=1), "chart index")


def chart_values(rng, members):
    value = rng.choice([b"NaN", b"nan", b"INF", b"-INF", b"inf", b"1e308", b"-1e308", b"1e400", b"abc", b"",
                        b"0", b"-0", b"5e-324", b"99999999999999999999999", b"1,5"])
    if rng.random() < 0.5:
        # every cached value of one chart
        candidates = [i for i, (n, b) in enumerate(members) if re.search(CHART, n) and b"<c:v>" in b]
        if not candidates:
            return None
        i = rng.choice(candidates)
        members[i][1] = re.sub(rb"(<c:numCache>.*?</c:numCache>)",
                               lambda m: re.sub(rb"<c:v>[^<]*</c:v>", b"<c:v>" + value + b"</c:v>", m.group(1)),
                               members[i][1], flags=re.S)
        return f"all chart values {value!r} in {members[i][0]}"
    return _edit(rng, members, CHART, rb"<c:v>[^<]*</c:v>", lambda m: b"<c:v>" + value + b"</c:v>", "chart value")


def chart_count(rng, members):
    value = rng.choice([b"0", b"-1", b"1", b"100000000", b"2147483648", b"x"])
    return _edit(rng, members, CHART, rb'<c:ptCount val="[^"]*"/>',
                 lambda m: b'<c:ptCount val="' + value + b'"/>', "chart point count")


def chart_kind(rng, members):
    kinds = [b"barChart", b"lineChart", b"pieChart", b"areaChart", b"doughnutChart", b"scatterChart", b"x"]
    new = rng.choice(kinds)
    choice = rng.random()
    if choice < 0.4:
        return _edit(rng, members, CHART, rb"<c:(barChart|lineChart|pieChart)>",
                     lambda m: b"<c:" + new + b">", "chart kind open tag")
    if choice < 0.7:
        return _edit(rng, members, CHART, rb"c:(barChart|lineChart|pieChart)\b",
                     lambda m: b"c:" + new, "chart kind")
    return _edit(rng, members, CHART, rb'<c:(barDir|grouping|legendPos|showVal|marker|varyColors) val="[^"]*"/>',
                 lambda m: re.sub(rb'"[^"]*"', b'"' + rng.choice([b"bar", b"col", b"stacked", b"zz", b"", b"1", b"b", b"tr"]) + b'"',
                                  m.group(0), count=1), "chart option")


# --- whole file ------------------------------------------------------------------

def flip_bytes(rng, data):
    data = bytearray(data)
    count = rng.choice([1, 1, 2, 4, 16, 64])
    for _ in range(count):
        pos = rng.randrange(len(data))
        data[pos] ^= 1 << rng.randrange(8) if rng.random() < 0.7 else rng.randrange(1, 256)
    return bytes(data), f"flip {count} bytes"


def truncate_file(rng, data):
    cut = rng.randrange(len(data))
    return data[:cut], f"truncate file at {cut}"


PACKAGE_MUTATIONS = [
    drop_part, truncate_part, empty_part, duplicate_part, rename_part, swap_parts,
    content_type_wrong, content_type_missing, rel_missing, rel_retarget, rel_external, rel_chain, rel_type_wrong,
    rel_id_duplicate, ref_id_wrong, attr_value, attr_value, attr_all, odd_text, entities, deep_groups,
    element_drop, element_duplicate, xml_garble, chart_cache, chart_index, chart_values, chart_values,
    chart_count, chart_kind,
]
FILE_MUTATIONS = [flip_bytes, truncate_file]


def mutated(seeds, seed, index):
    """The `index`-th mutant of run `seed`: a pure function of (seeds, seed, index)."""
    rng = random.Random(f"tessaly-fuzz:{seed}:{index}")
    plain_names = sorted(n for n in seeds if n != "encrypted")
    steps = []
    encrypted = rng.random() < 0.06
    name = "mixed" if encrypted else rng.choice(plain_names)
    members = _members(seeds[name])
    for _ in range(rng.choice([1, 1, 2, 3])):
        for _attempt in range(10):
            mutation = rng.choice(PACKAGE_MUTATIONS)
            if mutation in (drop_part, truncate_part, empty_part, duplicate_part, rename_part) and not members:
                continue
            step = mutation(rng, members)
            if step:
                steps.append(step)
                break
    data = _pack(members)
    password = None
    if encrypted:
        data = encrypt(data, salt_seed=f"{seed}:{index}")
        name = "encrypted"
        password = rng.choice([PASSWORD, PASSWORD, PASSWORD, "wrong", None, ""])
        steps.append(f"encrypted, password {password!r}")
    elif rng.random() < 0.05:
        password = "ignored"
    if rng.random() < 0.12:
        data, step = rng.choice(FILE_MUTATIONS)(rng, data)
        steps.append(step)
    return Mutant(data, password, name, steps)

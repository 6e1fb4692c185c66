"""resolve_color: every colour element, the transforms, and scheme colours
through a theme whose colour map is remapped."""

import pytest
from lxml import etree

from tessaly.color import hex_to_rgba, resolve_color
from tessaly.render import Theme

A = "http://schemas.openxmlformats.org/drawingml/2006/main"

THEME_XML = f"""<a:theme xmlns:a="{A}" name="t"><a:themeElements>
<a:clrScheme name="s">
  <a:dk1><a:sysClr val="windowText" lastClr="111111"/></a:dk1>
  <a:lt1><a:sysClr val="window" lastClr="EEEEEE"/></a:lt1>
  <a:dk2><a:srgbClr val="1F497D"/></a:dk2>
  <a:lt2><a:srgbClr val="EEECE1"/></a:lt2>
  <a:accent1><a:srgbClr val="4F81BD"/></a:accent1>
  <a:accent2><a:srgbClr val="C0504D"/></a:accent2>
  <a:accent3><a:srgbClr val="9BBB59"/></a:accent3>
  <a:accent4><a:srgbClr val="8064A2"/></a:accent4>
  <a:accent5><a:srgbClr val="4BACC6"/></a:accent5>
  <a:accent6><a:srgbClr val="F79646"/></a:accent6>
  <a:hlink><a:srgbClr val="0000FF"/></a:hlink>
  <a:folHlink><a:srgbClr val="800080"/></a:folHlink>
</a:clrScheme>
<a:fontScheme name="f"><a:majorFont><a:latin typeface="Georgia"/></a:majorFont>
<a:minorFont><a:latin typeface="Verdana"/></a:minorFont></a:fontScheme>
</a:themeElements></a:theme>"""


class Ctx:
    def __init__(self, clr_map=None):
        self.theme = Theme(etree.fromstring(THEME_XML), clr_map)


# A dark-background master: text light, background dark.
DARK_MAP = {"bg1": "dk1", "tx1": "lt1", "bg2": "dk2", "tx2": "lt2"}


def el(xml):
    return etree.fromstring(f'<a:solidFill xmlns:a="{A}">{xml}</a:solidFill>')[0]


@pytest.mark.parametrize("xml, expected", [
    ('<a:srgbClr val="FF8000"/>', (255, 128, 0, 255)),
    ('<a:srgbClr val="ff8000"/>', (255, 128, 0, 255)),
    ('<a:sysClr val="windowText" lastClr="123456"/>', (0x12, 0x34, 0x56, 255)),
    ('<a:sysClr val="window"/>', (255, 255, 255, 255)),
    ('<a:prstClr val="red"/>', (255, 0, 0, 255)),
    ('<a:prstClr val="dkSlateGray"/>', (47, 79, 79, 255)),
    ('<a:prstClr val="ltGoldenrodYellow"/>', (250, 250, 210, 255)),
    ('<a:prstClr val="medSeaGreen"/>', (60, 179, 113, 255)),
    ('<a:prstClr val="cornflowerBlue"/>', (100, 149, 237, 255)),
    ('<a:hslClr hue="0" sat="100000" lum="50000"/>', (255, 0, 0, 255)),
    ('<a:hslClr hue="7200000" sat="100000" lum="25000"/>', (0, 128, 0, 255)),
    ('<a:hslClr hue="0" sat="0" lum="100000"/>', (255, 255, 255, 255)),
    # scRGB components are linear: 50 % linear is sRGB 188.
    ('<a:scrgbClr r="50000" g="0" b="100000"/>', (188, 0, 255, 255)),
    ('<a:scrgbClr r="100%" g="0%" b="0%"/>', (255, 0, 0, 255)),
])
def test_colour_elements(xml, expected):
    assert resolve_color(el(xml), Ctx()) == expected


@pytest.mark.parametrize("name, default_map, dark_map", [
    ("tx1", "111111", "EEEEEE"),
    ("bg1", "EEEEEE", "111111"),
    ("tx2", "1F497D", "EEECE1"),
    ("bg2", "EEECE1", "1F497D"),
    ("dk1", "111111", "111111"),   # slot names are not mapped
    ("lt2", "EEECE1", "EEECE1"),
    ("accent3", "9BBB59", "9BBB59"),
    ("accent6", "F79646", "F79646"),
    ("hlink", "0000FF", "0000FF"),
    ("folHlink", "800080", "800080"),
])
def test_scheme_colours_through_the_colour_map(name, default_map, dark_map):
    xml = f'<a:schemeClr val="{name}"/>'
    assert resolve_color(el(xml), Ctx()) == hex_to_rgba(default_map)
    assert resolve_color(el(xml), Ctx(DARK_MAP)) == hex_to_rgba(dark_map)


def test_remapped_accent_and_mapped_colours_view():
    ctx = Ctx({"accent1": "accent2"})
    assert resolve_color(el('<a:schemeClr val="accent1"/>'), ctx) == hex_to_rgba("C0504D")
    assert ctx.theme.colors["accent1"] == "C0504D"
    assert ctx.theme.colors.get("accent2", "808080") == "C0504D"
    assert Ctx(DARK_MAP).theme.colors["tx1"] == "EEEEEE"
    assert ctx.theme.minor_font == "Verdana" and ctx.theme.major_font == "Georgia"
    assert ctx.theme.font("+mn-lt") == "Verdana" and ctx.theme.font("+mj-ea") == "Georgia"
    assert ctx.theme.font("Arial") == "Arial"


@pytest.mark.parametrize("xml, expected", [
    # HSL luminance and saturation changes
    ('<a:srgbClr val="808080"><a:lumMod val="50000"/></a:srgbClr>', (64, 64, 64, 255)),
    ('<a:srgbClr val="000000"><a:lumOff val="50000"/></a:srgbClr>', (128, 128, 128, 255)),
    ('<a:srgbClr val="FF0000"><a:lumMod val="50000"/><a:lumOff val="50000"/></a:srgbClr>', (255, 128, 128, 255)),
    ('<a:srgbClr val="FF0000"><a:lumOff val="50000"/><a:lumMod val="50000"/></a:srgbClr>', (128, 128, 128, 255)),
    ('<a:srgbClr val="FF0000"><a:satMod val="0"/></a:srgbClr>', (128, 128, 128, 255)),
    ('<a:srgbClr val="A05050"><a:satMod val="200000"/></a:srgbClr>', (200, 40, 40, 255)),
    ('<a:srgbClr val="FF0000"><a:lumMod val="300000"/></a:srgbClr>', (255, 255, 255, 255)),  # clamped
    # tint and shade mix with white and black in linear RGB
    ('<a:srgbClr val="FF0000"><a:tint val="50000"/></a:srgbClr>', (255, 188, 188, 255)),
    ('<a:srgbClr val="FF0000"><a:shade val="50000"/></a:srgbClr>', (188, 0, 0, 255)),
    ('<a:srgbClr val="000000"><a:tint val="0"/></a:srgbClr>', (255, 255, 255, 255)),
    ('<a:srgbClr val="FFFFFF"><a:shade val="0"/></a:srgbClr>', (0, 0, 0, 255)),
    ('<a:srgbClr val="336699"><a:tint val="100000"/><a:shade val="100000"/></a:srgbClr>', (0x33, 0x66, 0x99, 255)),
    # alpha
    ('<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr>', (255, 0, 0, 128)),
    ('<a:srgbClr val="FF0000"><a:alpha val="40%"/></a:srgbClr>', (255, 0, 0, 102)),
    ('<a:srgbClr val="FF0000"><a:alpha val="50000"/><a:alphaMod val="50000"/></a:srgbClr>', (255, 0, 0, 64)),
    # other transforms and what is ignored
    ('<a:srgbClr val="FF0000"><a:comp/></a:srgbClr>', (0, 255, 255, 255)),
    ('<a:srgbClr val="FF0000"><a:inv/></a:srgbClr>', (0, 255, 255, 255)),
    ('<a:srgbClr val="FF0000"><a:hueOff val="7200000"/></a:srgbClr>', (0, 255, 0, 255)),
    ('<a:srgbClr val="FF0000"><a:gamma/><a:fooBar val="1"/><a:lumMod val="junk"/></a:srgbClr>', (255, 0, 0, 255)),
    ('<a:srgbClr val="FF0000"><!-- c --><?pi x?><a:alpha val="nan%"/><a:alpha val="50000"/></a:srgbClr>',
     (255, 0, 0, 128)),
])
def test_transforms_in_document_order(xml, expected):
    assert resolve_color(el(xml), Ctx()) == expected


@pytest.mark.parametrize("name, mods, office", [
    # PowerPoint's own palette for the Office theme ("Darker 25 %", "Lighter 40 %", ...)
    ("accent1", '<a:lumMod val="75000"/>', "365F91"),
    ("accent1", '<a:lumMod val="60000"/><a:lumOff val="40000"/>', "95B3D7"),
    ("accent2", '<a:lumMod val="75000"/>', "943634"),
    ("accent2", '<a:lumMod val="40000"/><a:lumOff val="60000"/>', "E6B9B8"),
])
def test_theme_shades_match_the_office_palette(name, mods, office):
    got = resolve_color(el(f'<a:schemeClr val="{name}">{mods}</a:schemeClr>'), Ctx())
    want = hex_to_rgba(office)
    assert all(abs(g - w) <= 1 for g, w in zip(got, want)), (got, want)


@pytest.mark.parametrize("xml", [
    '<a:schemeClr val="phClr"/>',
    '<a:schemeClr val="phClr"><a:lumMod val="50000"/></a:schemeClr>',
    '<a:schemeClr val="nonsense"/>',
    '<a:schemeClr/>',
    '<a:srgbClr val="GG0000"/>',
    '<a:srgbClr val="FFF"/>',
    '<a:srgbClr/>',
    '<a:sysClr val="unknownColour"/>',
    '<a:prstClr val="notAColour"/>',
    '<a:prstClr/>',
    '<a:hslClr hue="x" sat="0" lum="0"/>',
    '<a:scrgbClr r="1"/>',
    '<a:gradFill/>',
    '<a:somethingNew val="FF0000"/>',
    '<other xmlns="urn:x" val="FF0000"/>',
    '<!-- a comment -->',
])
def test_unresolvable_colours_give_none(xml):
    assert resolve_color(el(xml), Ctx()) is None


def test_none_element_and_theme_without_colour():
    assert resolve_color(None, Ctx()) is None
    bare = Ctx()
    bare.theme = Theme(None, None)
    assert resolve_color(el('<a:schemeClr val="accent1"/>'), bare) is None
    assert bare.theme.minor_font == "Calibri"


def test_preset_colours_do_not_depend_on_earlier_pillow_calls():
    # Pillow replaces a colour-table entry by its parsed tuple once any caller
    # has used that name (Image.new(..., "red")); the preset must still resolve.
    from PIL import Image, ImageColor

    Image.new("RGB", (1, 1), "crimson")
    assert not isinstance(ImageColor.colormap["crimson"], str)
    assert resolve_color(el('<a:prstClr val="crimson"/>'), Ctx()) == (220, 20, 60, 255)
    assert resolve_color(el('<a:prstClr val="#ff0000"/>'), Ctx()) is None

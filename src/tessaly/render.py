"""The render context of one slide: canvas, theme, unit conversion, warnings.

`RenderContext(prs, slide, dpi=96)` reads the theme of the slide's master
(colour scheme, font scheme) and the colour map that applies to the slide
(the slide's own override, else its layout's, else the master's ``p:clrMap``),
and holds the canvas that drawn layers are composited onto.
"""

import weakref

from lxml import etree
from PIL import Image
from pptx.opc.constants import RELATIONSHIP_TYPE as RT
from pptx.oxml.ns import qn
from pptx.presentation import Presentation
from pptx.slide import Slide

__all__ = ["RenderContext", "Theme", "EMU_PER_INCH"]

EMU_PER_INCH = 914400

_SCHEME_SLOTS = ("dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
                 "accent5", "accent6", "hlink", "folHlink")
# The logical colour names a colour map assigns to scheme slots.
_MAPPED = ("bg1", "tx1", "bg2", "tx2", "accent1", "accent2", "accent3", "accent4",
           "accent5", "accent6", "hlink", "folHlink")
DEFAULT_CLR_MAP = {"bg1": "lt1", "tx1": "dk1", "bg2": "lt2", "tx2": "dk2",
                   **{n: n for n in _MAPPED[4:]}}
DEFAULT_FONT = "Calibri"
_DEFAULT_SLIDE_SIZE = (9144000, 6858000)


def _slot_hex(slot_el: etree._Element) -> str | None:
    """Six hex digits of a colour-scheme slot (a:srgbClr val or a:sysClr lastClr), or None."""
    for child in slot_el:
        if child.tag == qn("a:srgbClr"):
            return child.get("val")
        if child.tag == qn("a:sysClr"):
            return child.get("lastClr")
    return None


class Theme:
    """Colours and fonts of a theme part seen through one colour map.

    `colors` maps the scheme slots (dk1, lt1, dk2, lt2, accent1..6, hlink,
    folHlink) and the mapped names (bg1, tx1, bg2, tx2; accents and hyperlink
    colours as the map assigns them) to six hex digits.
    """

    def __init__(self, theme_el: etree._Element | None = None, clr_map: dict[str, str] | None = None) -> None:
        self.clr_map: dict[str, str] = dict(DEFAULT_CLR_MAP)
        if clr_map:
            self.clr_map.update({k: v for k, v in clr_map.items() if k in DEFAULT_CLR_MAP})
        self.scheme: dict[str, str] = {}
        self.major_font = DEFAULT_FONT
        self.minor_font = DEFAULT_FONT
        # East-Asian and complex-script faces of the font scheme ("" when unset).
        self.major_ea = self.minor_ea = self.major_cs = self.minor_cs = ""
        # The format scheme's style lists, which a:fillRef, a:lnRef, a:effectRef and a:bgRef index.
        self.fill_styles: list[etree._Element] = []
        self.line_styles: list[etree._Element] = []
        self.bg_fill_styles: list[etree._Element] = []
        self.effect_styles: list[etree._Element] = []
        if theme_el is not None:
            scheme = theme_el.find(".//" + qn("a:clrScheme"))
            if scheme is not None:
                for slot in scheme:
                    name = etree.QName(slot).localname
                    hexv = _slot_hex(slot)
                    if name in _SCHEME_SLOTS and hexv:
                        self.scheme[name] = hexv
            fonts = theme_el.find(".//" + qn("a:fontScheme"))
            if fonts is not None:
                self.major_font = self._latin(fonts, "a:majorFont") or DEFAULT_FONT
                self.minor_font = self._latin(fonts, "a:minorFont") or DEFAULT_FONT
                self.major_ea = self._face(fonts, "a:majorFont", "a:ea")
                self.minor_ea = self._face(fonts, "a:minorFont", "a:ea")
                self.major_cs = self._face(fonts, "a:majorFont", "a:cs")
                self.minor_cs = self._face(fonts, "a:minorFont", "a:cs")
            formats = theme_el.find(".//" + qn("a:fmtScheme"))
            if formats is not None:
                for attr, lst in (("fill_styles", "a:fillStyleLst"), ("line_styles", "a:lnStyleLst"),
                                  ("bg_fill_styles", "a:bgFillStyleLst"), ("effect_styles", "a:effectStyleLst")):
                    found = formats.find(qn(lst))
                    if found is not None:
                        setattr(self, attr, [el for el in found if isinstance(el.tag, str)])
        self.colors = dict(self.scheme)
        for name in _MAPPED:
            hexv = self.scheme.get(self.clr_map.get(name, ""))
            if hexv:
                self.colors[name] = hexv

    @staticmethod
    def _latin(fonts: etree._Element, which: str) -> str | None:
        latin = fonts.find(qn(which) + "/" + qn("a:latin"))
        return latin.get("typeface") if latin is not None else None

    @staticmethod
    def _face(fonts: etree._Element, which: str, script: str) -> str:
        el = fonts.find(qn(which) + "/" + qn(script))
        return (el.get("typeface") or "") if el is not None else ""

    def scheme_rgb(self, name: str) -> str | None:
        """Six hex digits of a scheme colour name (tx1, bg2, accent3, dk1, ...), or None."""
        slot = self.clr_map.get(name, name)
        return self.scheme.get(slot)

    def font(self, typeface: str | None) -> str | None:
        """A typeface with the theme references (+mn-lt, +mj-lt, +mn-ea, +mj-cs, ...) resolved;
        an east-Asian or complex-script reference the scheme leaves empty gives its Latin face."""
        if typeface and typeface[:4] in ("+mn-", "+mj-"):
            major = typeface.startswith("+mj-")
            script = typeface[4:]
            face = ""
            if script == "ea":
                face = self.major_ea if major else self.minor_ea
            elif script == "cs":
                face = self.major_cs if major else self.minor_cs
            return face or (self.major_font if major else self.minor_font)
        return typeface


def _clr_map_of(slide: Slide) -> dict[str, str] | None:
    """The colour map that applies to `slide`: an override on the slide or its
    layout (a:overrideClrMapping), else the master's p:clrMap."""
    for part_el in (slide._element, slide.slide_layout._element):
        override = part_el.find(qn("p:clrMapOvr") + "/" + qn("a:overrideClrMapping"))
        if override is not None:
            return {str(k): str(v) for k, v in override.attrib.items()}
    master_map = slide.slide_layout.slide_master._element.find(qn("p:clrMap"))
    return {str(k): str(v) for k, v in master_map.attrib.items()} if master_map is not None else None


def theme_of(slide: Slide) -> Theme:
    """The Theme of a slide (its master's theme part through the slide's colour map)."""
    master = slide.slide_layout.slide_master
    try:
        part = master.part.part_related_by(RT.THEME)
    except KeyError:
        return Theme(None, _clr_map_of(slide))
    theme_el = _THEMES.get(part)
    if theme_el is None:
        # Parsed once per theme part: every slide of a deck reads the same one or two.
        theme_el = etree.fromstring(part.blob, parser=etree.XMLParser(resolve_entities=False, no_network=True))
        _THEMES[part] = theme_el
    return Theme(theme_el, _clr_map_of(slide))


_THEMES: "weakref.WeakKeyDictionary[object, etree._Element]" = weakref.WeakKeyDictionary()


class RenderContext:
    """Canvas, theme and units for rendering one slide at `dpi` dots per inch."""

    def __init__(self, prs: Presentation, slide: Slide, dpi: float = 96,
                 background: tuple[int, int, int, int] = (0, 0, 0, 0)) -> None:
        self.prs = prs
        self.slide = slide
        self.dpi = dpi
        self.warnings: list[str] = []
        try:
            self.theme = theme_of(slide)
        except (KeyError, AttributeError, ValueError) as exc:
            # A slide whose layout, master or theme cannot be found still renders, in the default theme.
            self.theme = Theme()
            self.warn(f"theme not read ({type(exc).__name__})")
        # A presentation without a slide size (p:sldSz) shows slides at the 4:3 default.
        self._background = background
        self._canvas: Image.Image | None = None

    @property
    def canvas(self) -> Image.Image:
        """The RGBA canvas of the slide's size at `dpi`, made when first asked for."""
        if self._canvas is None:
            width = max(1, round(self.LX(self.prs.slide_width or _DEFAULT_SLIDE_SIZE[0])))
            height = max(1, round(self.LY(self.prs.slide_height or _DEFAULT_SLIDE_SIZE[1])))
            self._canvas = Image.new("RGBA", (width, height), self._background)
        return self._canvas

    @canvas.setter
    def canvas(self, image: Image.Image) -> None:
        self._canvas = image

    def LX(self, emu: float) -> float:
        """Horizontal EMUs to canvas pixels."""
        return emu * self.dpi / EMU_PER_INCH

    def LY(self, emu: float) -> float:
        """Vertical EMUs to canvas pixels."""
        return emu * self.dpi / EMU_PER_INCH

    def warn(self, message: object) -> None:
        """Record a warning for whoever renders the slide."""
        self.warnings.append(str(message))

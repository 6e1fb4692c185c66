"""DrawingML colour resolution: a colour element (with its transforms) to RGBA.

`resolve_color(el, ctx)` understands the six colour elements of DrawingML
(``a:srgbClr``, ``a:schemeClr``, ``a:sysClr``, ``a:prstClr``, ``a:hslClr``,
``a:scrgbClr``) and the colour transforms that decks use, applied in document
order: luminance, saturation and hue changes work in HSL, tint and shade mix
with white and black in linear RGB, and the alpha transforms set the opacity.

Scheme colours come from ``ctx.theme.scheme_rgb(name)``, which maps the
logical names (``tx1``, ``bg1``, ...) through the master's colour map.
Anything unknown or malformed gives ``None``; nothing here raises for a deck's
content.
"""

import colorsys
import math
from collections.abc import Callable
from typing import Protocol

from lxml import etree
from PIL import ImageColor

__all__ = ["resolve_color", "hex_to_rgba"]

_A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"

RGBA = tuple[int, int, int, int]


class _Theme(Protocol):
    def scheme_rgb(self, name: str) -> str | None: ...


class ColorContext(Protocol):
    """What colour resolution needs of a render context: its theme."""

    @property
    def theme(self) -> _Theme: ...

# What Windows reports for the system colours when a deck gives no lastClr.
_SYSTEM_COLORS = {
    "windowText": "000000",
    "window": "FFFFFF",
    "menuText": "000000",
    "menu": "F0F0F0",
    "btnText": "000000",
    "btnFace": "F0F0F0",
    "btnShadow": "A0A0A0",
    "btnHighlight": "FFFFFF",
    "highlight": "0078D7",
    "highlightText": "FFFFFF",
    "grayText": "6D6D6D",
    "captionText": "000000",
    "infoText": "000000",
    "infoBk": "FFFFE1",
    "3dDkShadow": "696969",
    "3dLight": "E3E3E3",
    "windowFrame": "646464",
    "hotLight": "0066CC",
}


def hex_to_rgba(hexv: object, alpha: int = 255) -> RGBA | None:
    """Six hex digits (red, green, blue) to an RGBA tuple; None when malformed."""
    if not isinstance(hexv, str) or len(hexv) != 6:
        return None
    try:
        r, g, b = (int(hexv[i:i + 2], 16) for i in (0, 2, 4))
    except ValueError:
        return None
    return (r, g, b, alpha)


def _preset_rgb(name: str | None) -> str | None:
    """The named preset colours: the CSS colour names, with DrawingML's short
    forms dk/lt/med for dark/light/medium (dkBlue, ltGray, medSeaGreen)."""
    if not name:
        return None
    low = name.lower()
    for short, full in (("dk", "dark"), ("lt", "light"), ("med", "medium")):
        if low.startswith(short) and not low.startswith(full):
            low = full + low[len(short):]
            break
    # Only names of Pillow's colour table (getrgb would also parse "#abc",
    # "rgb(...)" and the like); getrgb, because Pillow replaces a table entry
    # by its parsed tuple once any caller has asked for that colour.
    if low not in ImageColor.colormap:
        return None
    r, g, b = ImageColor.getrgb(low)[:3]
    return f"{r:02X}{g:02X}{b:02X}"


# --- number attributes ------------------------------------------------------

def _percent(el: etree._Element, attr: str = "val") -> float | None:
    """A DrawingML percentage (100000 = 100 %, or "50%") as a fraction; None if absent or malformed."""
    raw = el.get(attr)
    if raw is None:
        return None
    try:
        if raw.endswith("%"):
            value = float(raw[:-1]) / 100.0
        else:
            value = int(raw) / 100000.0
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def _angle(el: etree._Element, attr: str = "val") -> float | None:
    """A DrawingML angle (60000ths of a degree) in degrees; None if absent or malformed."""
    raw = el.get(attr)
    if raw is None:
        return None
    try:
        return int(raw) / 60000.0
    except ValueError:
        return None


# --- colour spaces ----------------------------------------------------------

def _clamp(x: float) -> float:
    return 0.0 if x < 0.0 else 1.0 if x > 1.0 else x


def _to_linear(c: float) -> float:
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _to_srgb(c: float) -> float:
    c = _clamp(c)
    return c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


class _Color:
    """Working colour: sRGB components and alpha as floats 0..1."""

    __slots__ = ("r", "g", "b", "a")

    def __init__(self, r: float, g: float, b: float, a: float = 1.0) -> None:
        self.r, self.g, self.b, self.a = r, g, b, a

    @classmethod
    def from_hex(cls, hexv: str | None) -> "_Color | None":
        rgba = hex_to_rgba(hexv)
        if rgba is None:
            return None
        return cls(rgba[0] / 255, rgba[1] / 255, rgba[2] / 255)

    def hls(self) -> tuple[float, float, float]:
        return colorsys.rgb_to_hls(self.r, self.g, self.b)

    def set_hls(self, h: float, l: float, s: float) -> None:  # noqa: E741
        self.r, self.g, self.b = colorsys.hls_to_rgb(h % 1.0, _clamp(l), _clamp(s))

    def linear(self) -> tuple[float, float, float]:
        return _to_linear(self.r), _to_linear(self.g), _to_linear(self.b)

    def set_linear(self, r: float, g: float, b: float) -> None:
        self.r, self.g, self.b = _to_srgb(r), _to_srgb(g), _to_srgb(b)

    def rgba(self) -> RGBA:
        r, g, b, a = (int(round(_clamp(c) * 255)) for c in (self.r, self.g, self.b, self.a))
        return (r, g, b, a)


# --- transforms -------------------------------------------------------------

def _adjusted(value: float, mod: float | None = None, off: float | None = None,
              absolute: float | None = None) -> float:
    # One HSL component: set (absolute), scaled (mod), shifted (off), in that order.
    if absolute is not None:
        value = absolute
    if mod is not None:
        value *= mod
    if off is not None:
        value += off
    return value


def _lum(c: _Color, **change: float) -> None:
    h, l, s = c.hls()
    c.set_hls(h, _adjusted(l, **change), s)


def _sat(c: _Color, **change: float) -> None:
    h, l, s = c.hls()
    c.set_hls(h, l, _adjusted(s, **change))


def _hue(c: _Color, **change: float) -> None:
    # Hue transforms are in degrees.
    h, l, s = c.hls()
    c.set_hls(_adjusted(h * 360.0, **change) / 360.0, l, s)


def _tint(c: _Color, t: float) -> None:
    # t of the colour, the rest white, mixed in linear RGB.
    t = _clamp(t)
    c.set_linear(*(x * t + (1.0 - t) for x in c.linear()))


def _shade(c: _Color, s: float) -> None:
    # s of the colour, the rest black, mixed in linear RGB.
    s = _clamp(s)
    c.set_linear(*(x * s for x in c.linear()))


def _alpha(c: _Color, value: float) -> None:
    c.a = _clamp(value)


def _alpha_mod(c: _Color, value: float) -> None:
    c.a = _clamp(c.a * value)


def _alpha_off(c: _Color, value: float) -> None:
    c.a = _clamp(c.a + value)


def _channel(index: int, how: str) -> Callable[[_Color, float], None]:
    """A red/green/blue change: set, scaled (Mod) or shifted (Off), in linear RGB as tint
    and shade work."""
    def change(c: _Color, value: float) -> None:
        lin = list(c.linear())
        lin[index] = value if how == "" else lin[index] * value if how == "Mod" else lin[index] + value
        c.set_linear(*lin)
    return change


# Transforms with a value: element name -> what it does with the value (a fraction,
# or degrees for hue and hueOff).
_VALUED: dict[str, Callable[[_Color, float], None]] = {
    "lumMod": lambda c, v: _lum(c, mod=v),
    "lumOff": lambda c, v: _lum(c, off=v),
    "lum": lambda c, v: _lum(c, absolute=v),
    "satMod": lambda c, v: _sat(c, mod=v),
    "satOff": lambda c, v: _sat(c, off=v),
    "sat": lambda c, v: _sat(c, absolute=v),
    "hueMod": lambda c, v: _hue(c, mod=v),
    "hueOff": lambda c, v: _hue(c, off=v),
    "hue": lambda c, v: _hue(c, absolute=v),
    "tint": _tint,
    "shade": _shade,
    "alpha": _alpha,
    "alphaMod": _alpha_mod,
    "alphaOff": _alpha_off,
    **{f"{colour}{how}": _channel(i, how) for i, colour in enumerate(("red", "green", "blue"))
       for how in ("", "Mod", "Off")},
}
_IN_DEGREES = frozenset({"hue", "hueOff"})


def _complement(c: _Color) -> None:
    _hue(c, off=180.0)


def _inverse(c: _Color) -> None:
    c.r, c.g, c.b = 1.0 - c.r, 1.0 - c.g, 1.0 - c.b


def _gray(c: _Color) -> None:
    c.r = c.g = c.b = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b


_PLAIN: dict[str, Callable[[_Color], None]] = {"comp": _complement, "inv": _inverse, "gray": _gray}


def _apply(c: _Color, tr: etree._Element) -> None:
    """Apply one transform element to `c`; unknown or malformed ones change nothing."""
    tag = tr.tag
    if not isinstance(tag, str) or not tag.startswith(_A):
        return
    name = tag[len(_A):]
    if name in _PLAIN:
        _PLAIN[name](c)
        return
    change = _VALUED.get(name)
    if change is None:
        return
    value = _angle(tr) if name in _IN_DEGREES else _percent(tr)
    if value is not None:
        change(c, value)


# --- colour elements --------------------------------------------------------

def _scheme_hex(name: str | None, ctx: ColorContext) -> str | None:
    if not name or name == "phClr":
        # phClr stands for the colour of the style that uses it: no colour of its own.
        return None
    return ctx.theme.scheme_rgb(name)


def _base(el: etree._Element, ctx: ColorContext) -> _Color | None:
    tag = el.tag
    if not isinstance(tag, str) or not tag.startswith(_A):
        return None
    name = tag[len(_A):]
    if name == "srgbClr":
        return _Color.from_hex(el.get("val"))
    if name == "schemeClr":
        return _Color.from_hex(_scheme_hex(el.get("val"), ctx))
    if name == "sysClr":
        hexv = el.get("lastClr") or _SYSTEM_COLORS.get(el.get("val") or "")
        return _Color.from_hex(hexv)
    if name == "prstClr":
        return _Color.from_hex(_preset_rgb(el.get("val")))
    if name == "hslClr":
        hue, sat, lum = _angle(el, "hue"), _percent(el, "sat"), _percent(el, "lum")
        if hue is None or sat is None or lum is None:
            return None
        c = _Color(0.0, 0.0, 0.0)
        c.set_hls(hue / 360.0, lum, sat)
        return c
    if name == "scrgbClr":
        r, g, b = _percent(el, "r"), _percent(el, "g"), _percent(el, "b")
        if r is None or g is None or b is None:
            return None
        c = _Color(0.0, 0.0, 0.0)
        c.set_linear(r, g, b)
        return c
    return None


def _resolved(el: etree._Element, ctx: ColorContext, placeholder: etree._Element | None) -> _Color | None:
    if placeholder is not None and el.tag == _A + "schemeClr" and el.get("val") == "phClr":
        # A theme style's phClr takes the colour of the reference that uses the style.
        c = _resolved(placeholder, ctx, None)
    else:
        c = _base(el, ctx)
    if c is None:
        return None
    for tr in el:
        _apply(c, tr)
    return c


def resolve_color(el: etree._Element | None, ctx: ColorContext,
                  placeholder: etree._Element | None = None) -> RGBA | None:
    """RGBA tuple of a DrawingML colour element and its transforms, or None.

    `placeholder`, when given, is the colour element that ``phClr`` stands for
    (the colour of a style reference such as ``a:fillRef``)."""
    if el is None:
        return None
    c = _resolved(el, ctx, placeholder)
    return None if c is None else c.rgba()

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

from PIL import ImageColor

__all__ = ["resolve_color", "hex_to_rgba"]

_A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"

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


def hex_to_rgba(hexv, alpha=255):
    """Six hex digits (red, green, blue) to an RGBA tuple; None when malformed."""
    if not isinstance(hexv, str) or len(hexv) != 6:
        return None
    try:
        r, g, b = (int(hexv[i:i + 2], 16) for i in (0, 2, 4))
    except ValueError:
        return None
    return (r, g, b, alpha)


def _preset_rgb(name):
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

def _percent(el, attr="val"):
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


def _angle(el, attr="val"):
    """A DrawingML angle (60000ths of a degree) in degrees; None if absent or malformed."""
    raw = el.get(attr)
    if raw is None:
        return None
    try:
        return int(raw) / 60000.0
    except ValueError:
        return None


# --- colour spaces ----------------------------------------------------------

def _clamp(x):
    return 0.0 if x < 0.0 else 1.0 if x > 1.0 else x


def _to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _to_srgb(c):
    c = _clamp(c)
    return c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


class _Color:
    """Working colour: sRGB components and alpha as floats 0..1."""

    __slots__ = ("r", "g", "b", "a")

    def __init__(self, r, g, b, a=1.0):
        self.r, self.g, self.b, self.a = r, g, b, a

    @classmethod
    def from_hex(cls, hexv):
        rgba = hex_to_rgba(hexv)
        if rgba is None:
            return None
        return cls(rgba[0] / 255, rgba[1] / 255, rgba[2] / 255)

    def hls(self):
        return colorsys.rgb_to_hls(self.r, self.g, self.b)

    def set_hls(self, h, l, s):
        self.r, self.g, self.b = colorsys.hls_to_rgb(h % 1.0, _clamp(l), _clamp(s))

    def linear(self):
        return _to_linear(self.r), _to_linear(self.g), _to_linear(self.b)

    def set_linear(self, r, g, b):
        self.r, self.g, self.b = _to_srgb(r), _to_srgb(g), _to_srgb(b)

    def rgba(self):
        return tuple(int(round(_clamp(c) * 255)) for c in (self.r, self.g, self.b, self.a))


# --- transforms -------------------------------------------------------------

def _adjusted(value, mod=None, off=None, absolute=None):
    # One HSL component: set (absolute), scaled (mod), shifted (off), in that order.
    if absolute is not None:
        value = absolute
    if mod is not None:
        value *= mod
    if off is not None:
        value += off
    return value


def _lum(c, **change):
    h, l, s = c.hls()
    c.set_hls(h, _adjusted(l, **change), s)


def _sat(c, **change):
    h, l, s = c.hls()
    c.set_hls(h, l, _adjusted(s, **change))


def _hue(c, **change):
    # Hue transforms are in degrees.
    h, l, s = c.hls()
    c.set_hls(_adjusted(h * 360.0, **change) / 360.0, l, s)


def _tint(c, t):
    # t of the colour, the rest white, mixed in linear RGB.
    t = _clamp(t)
    c.set_linear(*(x * t + (1.0 - t) for x in c.linear()))


def _shade(c, s):
    # s of the colour, the rest black, mixed in linear RGB.
    s = _clamp(s)
    c.set_linear(*(x * s for x in c.linear()))


def _apply(c, tr):
    """Apply one transform element to `c`; unknown or malformed ones change nothing."""
    name = tr.tag[len(_A):] if isinstance(tr.tag, str) and tr.tag.startswith(_A) else None
    if name in ("comp", "inv", "gray"):
        if name == "comp":
            _hue(c, off=180.0)
        elif name == "inv":
            c.r, c.g, c.b = 1.0 - c.r, 1.0 - c.g, 1.0 - c.b
        else:
            y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b
            c.r = c.g = c.b = y
        return
    value = _angle(tr) if name in ("hue", "hueOff") else _percent(tr)
    if value is None:
        return
    if name == "lumMod":
        _lum(c, mod=value)
    elif name == "lumOff":
        _lum(c, off=value)
    elif name == "lum":
        _lum(c, absolute=value)
    elif name == "satMod":
        _sat(c, mod=value)
    elif name == "satOff":
        _sat(c, off=value)
    elif name == "sat":
        _sat(c, absolute=value)
    elif name == "hueMod":
        _hue(c, mod=value)
    elif name == "hueOff":
        _hue(c, off=value)
    elif name == "hue":
        _hue(c, absolute=value)
    elif name == "tint":
        _tint(c, value)
    elif name == "shade":
        _shade(c, value)
    elif name == "alpha":
        c.a = _clamp(value)
    elif name == "alphaMod":
        c.a = _clamp(c.a * value)
    elif name == "alphaOff":
        c.a = _clamp(c.a + value)
    elif name in ("red", "green", "blue", "redMod", "greenMod", "blueMod", "redOff", "greenOff", "blueOff"):
        # Component changes work in linear RGB, as tint and shade do.
        channel = {"r": 0, "g": 1, "b": 2}[name[0]]
        lin = list(c.linear())
        if name.endswith("Mod"):
            lin[channel] *= value
        elif name.endswith("Off"):
            lin[channel] += value
        else:
            lin[channel] = value
        c.set_linear(*lin)


# --- colour elements --------------------------------------------------------

def _scheme_hex(name, ctx):
    if not name or name == "phClr":
        # phClr stands for the colour of the style that uses it: no colour of its own.
        return None
    return ctx.theme.scheme_rgb(name)


def _base(el, ctx):
    tag = el.tag
    if not isinstance(tag, str) or not tag.startswith(_A):
        return None
    name = tag[len(_A):]
    if name == "srgbClr":
        return _Color.from_hex(el.get("val"))
    if name == "schemeClr":
        return _Color.from_hex(_scheme_hex(el.get("val"), ctx))
    if name == "sysClr":
        hexv = el.get("lastClr") or _SYSTEM_COLORS.get(el.get("val"))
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


def resolve_color(el, ctx):
    """RGBA tuple of a DrawingML colour element and its transforms, or None."""
    if el is None:
        return None
    c = _base(el, ctx)
    if c is None:
        return None
    for tr in el:
        _apply(c, tr)
    return c.rgba()

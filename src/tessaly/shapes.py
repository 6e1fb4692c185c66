"""Shape geometry on the render canvas, and putting drawn layers onto it.

`shape_box_px` gives a shape's absolute box in canvas pixels, (x, y, width,
height) as floats: the shape's own offset and extent carried through the
transform of every enclosing group (a group maps its child space, ``a:chOff``
and ``a:chExt``, onto its own box, ``a:off`` and ``a:ext``). Rotation and
flips are not applied: the box is the unrotated one.

`composite` alpha-composites a finished RGBA layer onto ``ctx.canvas`` at the
box's rounded top-left corner, clipped to the canvas.
"""

from typing import Protocol

from lxml import etree
from PIL import Image
from pptx.oxml.ns import qn
from pptx.shapes.base import BaseShape

__all__ = ["shape_box_px", "composite"]

_GROUP = qn("p:grpSp")

Box = tuple[float, float, float, float]


class CanvasContext(Protocol):
    """What shape geometry and compositing need of a render context."""

    canvas: Image.Image

    def LX(self, emu: float) -> float: ...

    def LY(self, emu: float) -> float: ...


def _group_transform(grp: etree._Element) -> tuple[int, int, float, float, int, int] | None:
    """(off_x, off_y, scale_x, scale_y, ch_off_x, ch_off_y) of a p:grpSp, or None
    when the group has no usable transform (no extent, or an empty child space)."""
    xfrm = grp.find(qn("p:grpSpPr") + "/" + qn("a:xfrm"))
    if xfrm is None:
        # A group without a transform leaves its children where they are.
        return (0, 0, 1.0, 1.0, 0, 0)
    parts: dict[str, tuple[int, int]] = {}
    for name in ("off", "ext", "chOff", "chExt"):
        el = xfrm.find(qn("a:" + name))
        if el is None:
            return None
        a, b = ("cx", "cy") if name in ("ext", "chExt") else ("x", "y")
        try:
            parts[name] = (int(el.get(a)), int(el.get(b)))  # type: ignore[arg-type]
        except (TypeError, ValueError):
            return None
    (ox, oy), (cx, cy), (chx, chy), (chcx, chcy) = (parts[n] for n in ("off", "ext", "chOff", "chExt"))
    if chcx == 0 or chcy == 0:
        # An empty child space: the scale is undefined, the children have no box.
        return None
    return (ox, oy, cx / chcx, cy / chcy, chx, chy)


def _own_box(shape: BaseShape) -> tuple[int, int, int, int] | None:
    """(x, y, cx, cy) from the shape's own transform, read in one pass; None when
    it has none (placeholders inherit theirs: python-pptx's properties then apply)."""
    xfrm = getattr(shape._element, "xfrm", None)
    if xfrm is None:
        return None
    off, ext = xfrm.find(_OFF), xfrm.find(_EXT)
    if off is None or ext is None:
        return None
    try:
        return int(off.get("x")), int(off.get("y")), int(ext.get("cx")), int(ext.get("cy"))
    except (TypeError, ValueError):
        return None


_OFF, _EXT = qn("a:off"), qn("a:ext")


def shape_box_emu(shape: BaseShape) -> Box | None:
    """(x, y, cx, cy) of the shape in slide EMUs through its groups, or None."""
    own = _own_box(shape)
    left, top, width, height = own if own is not None else (shape.left, shape.top, shape.width, shape.height)
    if width is None or height is None:
        return None
    x: float = left or 0
    y: float = top or 0
    cx: float = width
    cy: float = height
    parent = shape._element.getparent()
    while parent is not None and parent.tag == _GROUP:
        tr = _group_transform(parent)
        if tr is None:
            return None
        ox, oy, sx, sy, chx, chy = tr
        x = ox + (x - chx) * sx
        y = oy + (y - chy) * sy
        cx = cx * sx
        cy = cy * sy
        parent = parent.getparent()
    return (x, y, cx, cy)


def shape_box_px(shape: BaseShape, ctx: CanvasContext) -> Box | None:
    """(x, y, width, height) of the shape in canvas pixels, or None when it has no extent."""
    box = shape_box_emu(shape)
    if box is None:
        return None
    x, y, cx, cy = box
    return (float(ctx.LX(x)), float(ctx.LY(y)), float(ctx.LX(cx)), float(ctx.LY(cy)))


def composite(layer: Image.Image, shape: BaseShape | None, ctx: CanvasContext, box: Box) -> None:
    """Alpha-composite `layer` onto ctx.canvas at the box's rounded top-left corner."""
    canvas = ctx.canvas
    if layer.mode != "RGBA":
        layer = layer.convert("RGBA")
    x, y = round(box[0]), round(box[1])
    # The part of the layer that lies on the canvas.
    sx0, sy0 = max(0, -x), max(0, -y)
    sx1 = min(layer.width, canvas.width - x)
    sy1 = min(layer.height, canvas.height - y)
    if sx1 <= sx0 or sy1 <= sy0:
        return None
    canvas.alpha_composite(layer, dest=(x + sx0, y + sy0), source=(sx0, sy0, sx1, sy1))
    return None

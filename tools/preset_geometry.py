"""Writes the DrawingML preset geometries as the compact text the native
geometry reads, from the definitions bundled in tessaly/data/drawingml.

    python tools/preset_geometry.py           # rewrite the header
    python tools/preset_geometry.py --check   # exit 1 when the header is stale

The header holds one entry per preset, sorted by name, each a text of lines:

    av NAME OP ARGS...        an adjust value (avLst), overridable by the shape
    gd NAME OP ARGS...        a guide (gdLst), evaluated in order
    rect L T R B              the text rectangle
    path W H FILL STROKE      a path; W and H 0 when the path has no space of
                              its own; FILL none|norm|lighten|lightenLess|darken|darkenLess
    M X Y | L X Y | A WR HR ST SW | Q X1 Y1 X2 Y2 | C X1 Y1 X2 Y2 X3 Y3 | Z

Arguments are guide names or integers, as the definitions write them.
"""

import argparse
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SOURCE = ROOT / "src/tessaly/data/drawingml/presetShapeDefinitions.xml"
TARGET = ROOT / "src/tessaly/raster/geometry/presets.hpp"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"

COMMANDS = {
    "moveTo": ("M", [("pt", "x"), ("pt", "y")]),
    "lnTo": ("L", [("pt", "x"), ("pt", "y")]),
    "arcTo": ("A", [("", "wR"), ("", "hR"), ("", "stAng"), ("", "swAng")]),
    "quadBezTo": ("Q", None),
    "cubicBezTo": ("C", None),
    "close": ("Z", []),
}


def guide_lines(parent, kind):
    if parent is None:
        return []
    return [f"{kind} {gd.get('name')} {' '.join(gd.get('fmla').split())}" for gd in parent.findall(A + "gd")]


def path_lines(path):
    lines = [" ".join(["path", path.get("w", "0"), path.get("h", "0"), path.get("fill", "norm"),
                       "0" if path.get("stroke") in ("false", "0") else "1"])]
    for cmd in path:
        letter, args = COMMANDS[cmd.tag[len(A):]]
        if args is None:  # Bézier: its points in order
            values = [v for pt in cmd.findall(A + "pt") for v in (pt.get("x"), pt.get("y"))]
        else:
            values = [(cmd.find(A + where) if where else cmd).get(name) for where, name in args]
        lines.append(" ".join([letter, *values]))
    return lines


def preset_text(preset):
    lines = guide_lines(preset.find(A + "avLst"), "av") + guide_lines(preset.find(A + "gdLst"), "gd")
    rect = preset.find(A + "rect")
    if rect is not None:
        lines.append(" ".join(["rect"] + [rect.get(k) for k in ("l", "t", "r", "b")]))
    for path in preset.find(A + "pathLst").findall(A + "path"):
        lines += path_lines(path)
    return "\n".join(lines) + "\n"


def header():
    presets = sorted((p.tag, preset_text(p)) for p in ET.parse(SOURCE).getroot())
    out = ["// Written by tools/preset_geometry.py from tessaly/data/drawingml/presetShapeDefinitions.xml;",
           "// do not edit.  The format is described in that tool.",
           "#pragma once", "", "#include <string_view>", "", "namespace geometry {", "",
           "struct PresetText {", "    std::string_view name, text;", "};", "",
           f"inline constexpr PresetText preset_texts[{len(presets)}] = {{"]
    for name, text in presets:
        out.append(f'    {{"{name}", R"({text})"}},')
    out += ["};", "", "}  // namespace geometry", ""]
    return "\n".join(out)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="only check that the header is current")
    args = parser.parse_args(argv)
    text = header()
    if args.check:
        if not TARGET.exists() or TARGET.read_text(encoding="utf-8") != text:
            print(f"{TARGET.relative_to(ROOT)} is stale: run tools/preset_geometry.py", file=sys.stderr)
            return 1
        return 0
    TARGET.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Writes the slide renderer's bidirectional-text tables from the running
interpreter's Unicode database (unicodedata):

- the bidi class of every code point whose class is not L, as ranges;
- the Arabic letters' contextual forms (isolated, final, initial, medial), read
  from the decompositions of the presentation forms (U+FB50-U+FDFF, U+FE70-U+FEFF),
  and the lam-alef ligatures.

    python tools/bidi_tables.py          # rewrite the header
    python tools/bidi_tables.py --check  # exit 1 when it differs

The renderer lays text out without the interpreter's help, so it reads these
tables; the test suite checks that the header matches the interpreter the
package is built for.
"""

import sys
import unicodedata
from pathlib import Path

from generated import write_or_check

HEADER = Path(__file__).resolve().parents[1] / "src/tessaly/raster/bidi_tables.hpp"

# The classes the renderer tells apart, in the order of its enum.
CLASSES = ["L", "R", "AL", "EN", "ES", "ET", "AN", "CS", "NSM", "BN", "B", "S", "WS", "ON"]
# Explicit embeddings, overrides and isolates are not applied: their marks are
# boundary neutrals, drawn as nothing.
EXPLICIT = {"LRE", "RLE", "LRO", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"}
FORMS = ["isolated", "final", "initial", "medial"]


def bidi_ranges():
    out = []
    for cp in range(sys.maxunicode + 1):
        cls = unicodedata.bidirectional(chr(cp)) or "L"
        cls = "BN" if cls in EXPLICIT else cls
        if cls == "L":
            continue
        if out and out[-1][1] == cp - 1 and out[-1][2] == cls:
            out[-1][1] = cp
        else:
            out.append([cp, cp, cls])
    return out


def arabic_forms():
    letters, ligatures = {}, {}
    for cp in list(range(0xFB50, 0xFE00)) + list(range(0xFE70, 0xFF00)):
        parts = unicodedata.decomposition(chr(cp)).split()
        if len(parts) < 2 or parts[0].strip("<>") not in FORMS:
            continue
        form, bases = FORMS.index(parts[0].strip("<>")), [int(b, 16) for b in parts[1:]]
        if len(bases) == 1:
            letters.setdefault(bases[0], [0, 0, 0, 0])
            if not letters[bases[0]][form]:
                letters[bases[0]][form] = cp
        elif 0xFEF5 <= cp <= 0xFEFC and form < 2:
            ligatures.setdefault(bases[1], [0, 0])[form] = cp
    return letters, ligatures


def render():
    version = ".".join(map(str, sys.version_info[:2]))
    rows = [f"    {{0x{a:X}, 0x{b:X}, Bidi::{c.lower()}}}," for a, b, c in bidi_ranges()]
    letters, ligatures = arabic_forms()
    forms = [f"    {{0x{cp:X}, {{{', '.join(f'0x{f:X}' for f in fs)}}}}}," for cp, fs in sorted(letters.items())]
    ligs = [f"    {{0x{alef:X}, {{0x{fs[0]:X}, 0x{fs[1]:X}}}}}," for alef, fs in sorted(ligatures.items())]
    return (
        f"// Written by tools/bidi_tables.py from Python {version}'s unicodedata: bidi classes\n"
        "// (every range not of class L) and the Arabic letters' presentation forms.\n"
        "#pragma once\n\n"
        "namespace raster {\n\n"
        "// The classes in lower case: the upper-case names are the XML namespace macros'.\n"
        f"enum class Bidi : unsigned char {{ {', '.join(c.lower() for c in CLASSES)} }};\n\n"
        "struct BidiRange {\n    char32_t first, last;\n    Bidi cls;\n};\n\n"
        "inline constexpr BidiRange bidi_ranges[] = {\n" + "\n".join(rows) + "\n};\n\n"
        "// A letter and its isolated, final, initial and medial forms (0: none).\n"
        "struct ArabicForms {\n    char32_t letter;\n    char32_t forms[4];\n};\n\n"
        "inline constexpr ArabicForms arabic_forms[] = {\n" + "\n".join(forms) + "\n};\n\n"
        "// Lam followed by an alef: the ligature's isolated and final forms.\n"
        "struct LamAlef {\n    char32_t alef;\n    char32_t forms[2];\n};\n\n"
        "inline constexpr LamAlef lam_alef[] = {\n" + "\n".join(ligs) + "\n};\n\n"
        "}  // namespace raster\n"
    )


def main(argv):
    return write_or_check(HEADER, render(), argv, __file__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

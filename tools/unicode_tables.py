"""Writes the reader's Unicode tables: the code points whose str.isspace()
and str.isalpha() are true, as ranges, from the running interpreter.

    python tools/unicode_tables.py          # rewrite the header
    python tools/unicode_tables.py --check  # exit 1 when it differs

The reader's strip() and has_alpha() run without the interpreter, so they
read these tables instead of its Unicode database; the test suite checks
that the header matches the interpreter the package is built for.
"""

import sys
from pathlib import Path

from generated import write_or_check

HEADER = Path(__file__).resolve().parents[1] / "src/tessaly/fastread/core/unicode_tables.hpp"


def ranges(test):
    out, start = [], None
    for cp in range(sys.maxunicode + 2):
        inside = cp <= sys.maxunicode and test(chr(cp))
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


def table(name, pairs):
    rows = [", ".join(f"{{0x{a:X}, 0x{b:X}}}" for a, b in pairs[i:i + 6]) for i in range(0, len(pairs), 6)]
    body = ",\n".join("    " + row for row in rows)
    return f"inline constexpr CodeRange {name}[] = {{\n{body},\n}};\n"


def render():
    version = ".".join(map(str, sys.version_info[:2]))
    return (
        f"// Written by tools/unicode_tables.py from Python {version}'s str.isspace() and\n"
        "// str.isalpha(): the code points for which each is true, as sorted ranges.\n"
        "#pragma once\n\n"
        "namespace fastread {\n\n"
        "struct CodeRange {\n    char32_t first, last;\n};\n\n"
        + table("space_ranges", ranges(str.isspace)) + "\n"
        + table("alpha_ranges", ranges(str.isalpha)) + "\n"
        "}  // namespace fastread\n"
    )


def main(argv):
    return write_or_check(HEADER, render(), argv, __file__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

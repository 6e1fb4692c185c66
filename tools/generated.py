"""Writing or checking a source file that a tool generates (imported by the
tools beside it, which run as `python tools/<tool>.py`)."""

import sys
from pathlib import Path


def write_or_check(path: Path, text: str, argv: list[str], tool: str) -> int:
    """Write `text` to `path`; with --check in argv, only say whether the file
    already holds it (1 and a message on stderr when it does not)."""
    if "--check" in argv:
        if not path.exists() or path.read_text() != text:
            print(f"{path} is not what {Path(tool).name} writes for this Python", file=sys.stderr)
            return 1
        return 0
    path.write_text(text)
    return 0

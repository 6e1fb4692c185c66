"""`tessaly md` beside other .pptx-to-Markdown converters, on generated decks of
10, 100 and 1000 slides (built as bench_fastread.py builds them).

    python benchmarks/bench_md.py [--sizes 10 100 1000] [--repeat 3] [--peers-venv PATH]

Whole commands, process start included (wall seconds, best of --repeat):
`tessaly md DECK` with each engine its --help lists (today's command, which has
no --engine option, is measured as it stands), then each peer converter that is
installed: markitdown (its console script) and anytomd (its Python API: the
package has no command, so a one-line `python -c` stands in for one).  Then
in-process times, with the interpreter already started and the modules
imported: tessaly.fastread's extract_text, extract_text + extract_tables, md's slide
model read by fastread and written as Markdown, and each peer's Python API, timed inside the peer's own interpreter.  Every ratio
is the row's time over `tessaly md`'s (the default engine) on the same deck.

The peers are other products: they are never dependencies of tessaly.  Install
them in a venv of their own and point --peers-venv at it, e.g.

    python3.13 -m venv /tmp/bench-peers
    /tmp/bench-peers/bin/pip install 'markitdown[pptx]' anytomd

Without --peers-venv they are looked for in the running environment; a peer
that is not found is skipped with a line that says so.
"""

import argparse
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import tessaly.fastread as fastread
from tessaly.cli.markdown import slides_markdown

from bench_fastread import build_deck
from measure import best_of

TESSALY = str(Path(sys.executable).parent / "tessaly")

# Run in the peer's interpreter: convert sys.argv[1] and write the Markdown to stdout.
ANYTOMD_COMMAND = "import sys, anytomd; sys.stdout.write(anytomd.convert(sys.argv[1]).markdown)"

# Run in the peer's interpreter with the deck and the repeat count: after one
# warm-up call (imports, converter set-up), print the best wall time of `call`.
TIMER = """
import sys, time
deck, repeat = sys.argv[1], int(sys.argv[2])
{setup}
call = lambda: {call}
assert call()
best = float("inf")
for _ in range(repeat):
    start = time.perf_counter()
    call()
    best = min(best, time.perf_counter() - start)
print(best)
"""

# name: (module to import, how the Python API converts `deck` to Markdown)
PEER_APIS = {
    "markitdown": ("markitdown", "from markitdown import MarkItDown; converter = MarkItDown()",
                   "converter.convert(deck).text_content"),
    "anytomd": ("anytomd", "import anytomd", "anytomd.convert(deck).markdown"),
}


def md_engines():
    """The --engine choices `tessaly md --help` lists, or [None] while it has none."""
    usage = subprocess.run([TESSALY, "md", "--help"], capture_output=True, text=True, check=True).stdout
    found = re.search(r"--engine \{([^}]*)\}", usage)
    return found.group(1).split(",") if found else [None]


def importable(python, module):
    return subprocess.run([python, "-c", f"import {module}"], capture_output=True).returncode == 0


def peer_commands(python, bindir):
    """(label, argv before the deck) per installed peer; prints a line per missing one."""
    found = []
    markitdown = bindir / "markitdown"
    if markitdown.exists():
        found.append(("markitdown (command)", [str(markitdown)]))
    else:
        print(f"skipped markitdown: no markitdown command in {bindir}")
    if importable(python, "anytomd"):
        found.append(("anytomd (python -c)", [python, "-c", ANYTOMD_COMMAND]))
    else:
        print(f"skipped anytomd: not importable by {python}")
    return found


def peer_apis(python):
    found = []
    for name, (module, setup, call) in PEER_APIS.items():
        if importable(python, module):
            found.append((f"{name} API", setup, call))
        else:
            print(f"skipped the {name} API: {module} is not importable by {python}")
    return found


def run(argv, deck, slides):
    """Run a converter on `deck`; its Markdown must hold the first and the last slide's
    title, else it converted something else (or nothing) and its time means nothing."""
    out = subprocess.run([*argv, str(deck)], capture_output=True, text=True, check=True).stdout
    for i in (0, slides - 1):
        assert f"Slide {i}: results" in out, (argv[0], slides, out[:300])
    return out


def timed_in_peer(python, setup, call, deck, repeat):
    script = TIMER.format(setup=setup, call=call)
    out = subprocess.run([python, "-c", script, str(deck), str(repeat)], capture_output=True, text=True, check=True)
    return float(out.stdout.split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--peers-venv", type=Path,
                        help="venv holding the peer converters (default: the running environment)")
    args = parser.parse_args()

    if args.peers_venv:
        bindir = args.peers_venv / "bin"
        python = str(bindir / "python")
        if not Path(python).exists():
            parser.error(f"--peers-venv {args.peers_venv}: no bin/python in it")
    else:
        bindir, python = Path(sys.executable).parent, sys.executable

    commands = [(f"tessaly md --engine {e}" if e else "tessaly md", [TESSALY, "md"] + (["--engine", e] if e else []))
                for e in md_engines()]
    if commands[0][0] == "tessaly md":
        print("tessaly md has no --engine option: measured as it stands (reads through python-pptx)")
    commands += peer_commands(python, bindir)
    apis = peer_apis(python)

    rows = {label: {} for label, _ in commands}
    rows |= {"fastread.extract_text": {}, "fastread.extract_text + extract_tables": {}, "md model + writer": {}}
    rows |= {label: {} for label, _, _ in apis}
    with tempfile.TemporaryDirectory() as tmp:
        for slides in args.sizes:
            deck = Path(tmp) / f"deck{slides}.pptx"
            build_deck(deck, slides)
            print(f"-- {slides} slides: {deck.stat().st_size / 1e6:.2f} MB", flush=True)
            for label, argv in commands:
                out = run(argv, deck, slides)  # also the warm-up: page cache, .pyc files
                rows[label][slides] = best_of(lambda: run(argv, deck, slides), args.repeat)
                print(f"   {label}: {rows[label][slides]:.3f} s, {len(out)} characters of Markdown", flush=True)
            fastread.extract_text(deck)
            rows["fastread.extract_text"][slides] = best_of(lambda: fastread.extract_text(deck), args.repeat)
            rows["fastread.extract_text + extract_tables"][slides] = best_of(
                lambda: (fastread.extract_text(deck), fastread.extract_tables(deck)), args.repeat)
            rows["md model + writer"][slides] = best_of(
                lambda: slides_markdown(fastread._slides(deck), {}), args.repeat)
            for label, setup, call in apis:
                rows[label][slides] = timed_in_peer(python, setup, call, deck, args.repeat)

    base = rows[commands[0][0]]
    width = max(len(label) for label in rows) + 2
    print(f"\nwall seconds, best of {args.repeat}; x = time / {commands[0][0]} on the same deck")
    print(f"{'':<{width}}" + "".join(f"{f'{s} slides':>21}" for s in args.sizes))
    section = {commands[0][0]: "whole command (process start included)",
               "fastread.extract_text": "in process (interpreter started, modules imported)"}
    for label, times in rows.items():
        if label in section:
            print(section[label])
        print(f"{label:<{width}}" + "".join(f"{times[s]:>11.4f} s{times[s] / base[s]:>7.3f}x" for s in args.sizes))


if __name__ == "__main__":
    main()

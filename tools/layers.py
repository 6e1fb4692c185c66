"""The layer drawing of the native sources, from their #include lines.

    python tools/layers.py            # the drawing as text
    python tools/layers.py --dot      # the same as a Graphviz digraph
    python tools/layers.py --check    # only the checks

fastread's reader (src/tessaly/fastread/core/) runs without the GIL, so none
of its files may reach the interpreter: an include, direct or through
another file, of the bridge, pybind11 or Python.h is an error.  Its layers
stand in the order of LAYERS, and a file may include only its own layer's
files and those of layers below it; a core file in no layer is an error too.
The slide renderer's geometry library (src/tessaly/raster/geometry/) and its
PNG writer (src/tessaly/raster/png/) are held to the same: each reaches
nothing outside itself.
The exit status is 1 when a check fails (the errors go to stderr).
"""

import argparse
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
CORE = Path("src/tessaly/fastread/core")
BINDING = Path("src/tessaly/fastread")
BRIDGE = Path("src/bridge")
# The slide renderer's geometry library: pure computation, run without the GIL too.
GEOMETRY = Path("src/tessaly/raster/geometry")
PNG = Path("src/tessaly/raster/png")
RASTER = Path("src/tessaly/raster")
# Libraries of the renderer built without Python: (folder, name in the drawing and errors).
PURE = [(GEOMETRY, "geometry library"), (PNG, "PNG writer")]

# fastread's layers, lowest first: (layer, the file stems that make it up).
LAYERS = [
    ("fallback", ["fallback"]),
    ("limits", ["limits"]),
    ("text", ["text", "unicode_tables"]),
    ("images", ["sha1", "imagetype"]),
    ("zip", ["zip"]),
    ("xml", ["xml", "expat", "plain"]),
    ("package", ["package"]),
    ("shapes", ["shapes", "charts"]),
    ("deck", ["deck"]),
    ("rules", ["rules", "metadata", "slides"]),
    ("pictures", ["pictures"]),
]
LAYER_OF = {stem: name for name, stems in LAYERS for stem in stems}
RANK = {name: i for i, (name, _) in enumerate(LAYERS)}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCES = (".cpp", ".hpp", ".h")


def read_includes(root):
    """{file: [(quoted, name), ...]} for every source under src/, paths relative to root."""
    out = {}
    for path in sorted((root / "src").rglob("*")):
        if path.suffix in SOURCES and path.is_file():
            text = path.read_text(encoding="utf-8", errors="replace")
            out[path.relative_to(root)] = [(m[0] == '"', m[1]) for m in INCLUDE.findall(text)]
    return out


def resolve(root, source, quoted, name, files):
    """The file an include names, as the build finds it (the including file's
    folder, then the bridge's include folder), or None for a system header."""
    if not quoted:
        return None
    for base in (source.parent, BRIDGE):
        candidate = Path(*(base / name).parts)
        resolved = (root / candidate).resolve()
        try:
            rel = resolved.relative_to(root.resolve())
        except ValueError:
            continue
        if rel in files:
            return rel
    return None


def forbidden(quoted, name, target):
    if target is not None and target.parent == BRIDGE:
        return str(target)
    if name.startswith("pybind11/") or name == "Python.h" or name.endswith("/Python.h"):
        return name
    return None


def analyse(root):
    includes = read_includes(root)
    files = set(includes)
    edges = {f: [] for f in files}  # file -> [(target file or None, name)]
    for f, incs in includes.items():
        for quoted, name in incs:
            edges[f].append((resolve(root, f, quoted, name, files), quoted, name))

    errors = []
    for folder, what in PURE:
        for f in sorted(f for f in files if f.parent == folder):
            for target, quoted, name in edges[f]:
                bad = forbidden(quoted, name, target)
                if bad:
                    errors.append(f"{f}: reaches {bad}")
                elif target is not None and target.parent != folder:
                    errors.append(f"{f}: includes {name}, outside the {what}")
    core = sorted(f for f in files if f.parent == CORE)
    for f in core:
        if f.stem not in LAYER_OF:
            errors.append(f"{f}: in no layer (add it to LAYERS in tools/layers.py)")
        # Everything the file reaches, with the path that reaches it.
        seen, stack = {f}, [(f, [f])]
        while stack:
            here, path = stack.pop()
            for target, quoted, name in edges[here]:
                bad = forbidden(quoted, name, target)
                if bad:
                    chain = " -> ".join(str(p) for p in path)
                    errors.append(f"{f}: reaches {bad} ({chain})")
                if target is not None and target not in seen:
                    seen.add(target)
                    stack.append((target, path + [target]))
        for target, _, name in edges[f]:
            if target is None or f.stem not in LAYER_OF:
                continue
            if target.parent != CORE:
                errors.append(f"{f}: includes {name}, outside the core")
            elif target.stem in LAYER_OF and RANK[LAYER_OF[target.stem]] > RANK[LAYER_OF[f.stem]]:
                errors.append(f"{f}: layer {LAYER_OF[f.stem]} includes {name} of the higher layer "
                              f"{LAYER_OF[target.stem]}")
    return files, edges, errors


def group(f):
    """The node a file is drawn as: a core layer, the binding, the bridge, or the file."""
    if f.parent == CORE:
        return "fastread/" + LAYER_OF.get(f.stem, f.stem)
    if f.parent == BINDING:
        return "fastread (binding)"
    if f.parent == BRIDGE:
        return "bridge"
    if f.parent == GEOMETRY:
        return "raster/geometry"
    if f.parent == PNG:
        return "raster/png"
    if f.parent == RASTER:
        return "raster (binding)"
    if f.name == "records.hpp":
        return "records.hpp"
    return str(f.relative_to("src/tessaly")) if f.is_relative_to("src/tessaly") else str(f)


def graph(files, edges):
    """{node: sorted set of nodes it includes} and the nodes' members."""
    out, members = {}, {}
    for f in sorted(files):
        node = group(f)
        members.setdefault(node, []).append(f.name)
        deps = out.setdefault(node, set())
        for target, _, _ in edges[f]:
            if target is not None and group(target) != node:
                deps.add(group(target))
    return out, members


def order(nodes):
    core = [f"fastread/{name}" for name, _ in reversed(LAYERS) if f"fastread/{name}" in nodes]
    rest = sorted(n for n in nodes if n not in core and n != "bridge")
    return rest + core + (["bridge"] if "bridge" in nodes else [])


def draw_text(files, edges):
    deps, members = graph(files, edges)
    lines = ["Who includes whom under src/ (highest first; fastread/<layer> is the reader's",
             "core, built without Python; each layer includes only layers below it):", ""]
    width = max(len(n) for n in deps)
    for node in order(deps):
        targets = ", ".join(order(deps[node])) or "-"
        lines.append(f"{node:<{width}}  -> {targets}")
        if node.startswith("fastread"):
            lines.append(f"{'':<{width}}     ({', '.join(members[node])})")
    return "\n".join(lines) + "\n"


def draw_dot(files, edges):
    deps, _ = graph(files, edges)
    lines = ["digraph includes {", "  rankdir=TB;", "  node [shape=box, fontname=monospace];",
             '  subgraph cluster_core { label="fastread core (no Python)";']
    lines += [f'    "{n}";' for n in order(deps) if n.startswith("fastread/")]
    lines.append("  }")
    for node in order(deps):
        for target in order(deps[node]):
            lines.append(f'  "{node}" -> "{target}";')
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dot", action="store_true", help="print a Graphviz digraph instead of text")
    parser.add_argument("--check", action="store_true", help="print nothing but the errors")
    parser.add_argument("--root", type=Path, default=ROOT, help="the checkout to read (default: this one)")
    args = parser.parse_args(argv)
    files, edges, errors = analyse(args.root)
    if not args.check:
        sys.stdout.write(draw_dot(files, edges) if args.dot else draw_text(files, edges))
    for error in errors:
        print(f"layers: {error}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

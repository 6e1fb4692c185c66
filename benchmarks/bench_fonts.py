"""tessaly.fonts against its floor.

    python benchmarks/bench_fonts.py [--repeat 5] [--calls 200000]

Cold index: `_index()` after `cache_clear()`, on this machine's font
directories, beside the floor: the same directory list made, the same
directories walked with os.walk and every font file opened with the same
Pillow calls (`truetype(path, 10, index=n)`, `getname()`) by plain Python code.

Warm lookup: a `find_font` call answered by its cache, beside a plain
`functools.lru_cache(maxsize=512)` hit (the cache's own cost).  Then a cache
miss on a warm index (`find_font.__wrapped__`), beside loading the same file
with `ImageFont.truetype` alone.

Prints seconds (best of --repeat) and the ratio native / floor.
"""

import argparse
import functools
import importlib.resources
import os
import sys
import time
import timeit

from PIL import ImageFont

import tessaly.fonts as fonts


def floor_dirs():
    home = os.path.expanduser("~")
    if sys.platform == "win32":
        dirs = [os.path.join(os.environ.get("WINDIR", "C:\\Windows"), "Fonts")]
        local = os.environ.get("LOCALAPPDATA")
        if local:
            dirs.append(os.path.join(local, "Microsoft", "Windows", "Fonts"))
    elif sys.platform == "darwin":
        dirs = ["/System/Library/Fonts", "/Library/Fonts", os.path.join(home, "Library", "Fonts")]
    else:
        dirs = ["/usr/share/fonts", "/usr/local/share/fonts", os.path.join(home, ".fonts"),
                os.path.join(home, ".local", "share", "fonts")]
    dirs.append(str(importlib.resources.files("tessaly.data").joinpath("fonts")))
    return [d for d in dirs if os.path.isdir(d)]


def floor_index(dirs):
    idx = {}
    for d in dirs:
        for root, _subdirs, names in os.walk(d):
            for name in names:
                lowered = name.lower()
                if not lowered.endswith((".ttf", ".otf", ".ttc")):
                    continue
                path = os.path.join(root, name)
                for face in range(8):
                    try:
                        font = ImageFont.truetype(path, 10, index=face)
                    except Exception:
                        break
                    family, style = font.getname()
                    idx.setdefault(((family or "").lower(), (style or "").lower()), f"{path}#{face}")
                    if not lowered.endswith(".ttc"):
                        break
    return idx


def best_pair(native, floor, repeat):
    """Best time of each, the two run alternately so drifts hit both alike."""
    times = {native: [], floor: []}
    for _ in range(repeat):
        for fn in (native, floor):
            start = time.perf_counter()
            fn()
            times[fn].append(time.perf_counter() - start)
    return min(times[native]), min(times[floor])


def cold_index():
    fonts._index.cache_clear()
    return fonts._index()


def per_call(stmt, calls, repeat):
    return min(timeit.repeat(stmt, number=calls, repeat=repeat)) / calls


def row(label, native, floor):
    print(f"{label:<34} {native * 1e6:12.2f} us {floor * 1e6:12.2f} us {native / floor:8.2f}x")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--calls", type=int, default=200_000)
    args = parser.parse_args()

    dirs = fonts._font_dirs()
    assert dirs == floor_dirs()
    native_index = cold_index()
    assert native_index == floor_index(dirs), "native and floor index differ"
    files = sum(1 for d in dirs for _, _, names in os.walk(d) for n in names
                if n.lower().endswith((".ttf", ".otf", ".ttc")))
    print(f"font directories: {dirs}")
    print(f"font files: {files}, index entries: {len(native_index)}")
    print(f"{'':<34} {'native':>15} {'floor':>15} {'ratio':>9}")

    row("cold index build", *best_pair(cold_index, lambda: floor_index(floor_dirs()), args.repeat * 10))
    row("  of which the directory list", per_call(fonts._font_dirs, 1000, args.repeat),
        per_call(floor_dirs, 1000, args.repeat))

    find_font = fonts.find_font
    find_font("Calibri", 12)
    reference = functools.lru_cache(maxsize=512)(lambda family, size_px, bold=False, italic=False: None)
    reference("Calibri", 12)
    row("warm find_font (cache hit)",
        per_call(lambda: find_font("Calibri", 12), args.calls, args.repeat),
        per_call(lambda: reference("Calibri", 12), args.calls, args.repeat))

    uncached = fonts.find_font.__wrapped__
    font, _ = uncached("Calibri", 12)
    path, index = font.path, font.index
    misses = max(1, args.calls // 100)
    row("find_font miss (warm index)",
        per_call(lambda: uncached("Calibri", 12), misses, args.repeat),
        per_call(lambda: ImageFont.truetype(path, 12, index=index), misses, args.repeat))


if __name__ == "__main__":
    main()

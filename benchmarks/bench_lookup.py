"""fonts._lookup on a large index, native against the same loop in Python.

    python benchmarks/bench_lookup.py [--entries 1000] [--repeat 5] [--calls 2000]

A miss is the expensive case: every requested style is tried with
`index.get`, then the whole index is scanned for any face of the family.  The
floor is the same function written in Python, reading the same index.
Prints microseconds per call (best of --repeat) and the ratio native / floor.
"""

import argparse
import timeit

import tessaly.fonts as fonts


def python_lookup(family, bold, italic):
    index = fonts._index()
    fam = family.lower().strip()
    for style in fonts._styles(bold, italic):
        hit = index.get((fam, style))
        if hit:
            return hit, False
    for (f, _s), p in index.items():
        if f == fam:
            return p, bold
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--entries", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--calls", type=int, default=2000)
    args = parser.parse_args()

    index = {(f"family {i}", "regular"): f"/fonts/f{i}.ttf#0" for i in range(args.entries)}
    saved = fonts._index
    fonts._index = lambda: index
    try:
        native = python_floor = None
        for label, fn in (("native", fonts._lookup), ("python", python_lookup)):
            assert fn("No Such Family", False, False) is None
            best = min(timeit.repeat(lambda: fn("No Such Family", False, False), number=args.calls, repeat=args.repeat))
            per_call = best / args.calls * 1e6
            if label == "native":
                native = per_call
            else:
                python_floor = per_call
        print(f"_lookup miss, {args.entries} entries: native {native:.1f} us, Python {python_floor:.1f} us, "
              f"ratio {native / python_floor:.2f}")
    finally:
        fonts._index = saved


if __name__ == "__main__":
    main()

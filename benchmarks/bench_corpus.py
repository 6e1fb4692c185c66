"""A corpus run (tessaly.corpus.run, what `tessaly corpus` calls) over a folder of generated
decks: serially, with --jobs 2 (local worker processes) and on a dask.distributed
LocalCluster of 1 and 2 worker processes (one thread each, over TCP on 127.0.0.1),
against the floor: a plain loop that reads each deck's bytes and hands them to
tessaly.fastread.read and the Markdown writer, writing nothing.

    python benchmarks/bench_corpus.py [--decks 200] [--slides 10] [--repeat 3] [--format parquet|jsonl]

Prints seconds per run (best of --repeat), decks per second, the ratio to the loop and
the overhead of the cluster against local worker processes at the same worker count.
The cluster starts once, before it is timed (its start-up is printed apart); each run
writes a fresh output directory. With 2 cores, 2 workers is all the machine has.
"""

import argparse
import hashlib
import shutil
import sys
import tempfile
import time
from pathlib import Path

from measure import best_of, build_folder
from tessaly import corpus


def plain_loop(decks):
    from tessaly.corpus import _markdown
    from tessaly.fastread import read

    for deck in decks:
        data = Path(deck).read_bytes()
        hashlib.sha256(data).hexdigest()
        read(data)
        _markdown(data, None, False, None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--decks", type=int, default=200)
    parser.add_argument("--slides", type=int, default=10)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--format", choices=corpus.FORMATS, default="parquet")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="bench-corpus-") as tmp:
        root = Path(tmp) / "decks"
        root.mkdir()
        build_folder(root, args.decks, args.slides, tables=True)
        decks = corpus.find_decks([str(root)])
        runs = [0]

        def run(**how):
            runs[0] += 1
            out = Path(tmp) / f"out{runs[0]}"
            counts = corpus.run(decks, out, format=args.format, **how)
            assert counts["read"] == len(decks) and counts["errors"] == 0, counts
            shutil.rmtree(out)

        times = {"plain loop (no output)": best_of(lambda: plain_loop(decks), args.repeat),
                 "serial": best_of(lambda: run(), args.repeat),
                 "--jobs 2": best_of(lambda: run(jobs=2), args.repeat)}
        try:
            import distributed
        except ImportError:
            print("dask.distributed is not installed: pip install 'tessaly[dask]'; cluster runs left out")
            distributed = None
        if distributed is not None:
            for workers in (1, 2):
                start = time.perf_counter()
                with distributed.LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                                              host="127.0.0.1", dashboard_address=":0") as cluster, \
                        distributed.Client(cluster) as client:
                    client.wait_for_workers(workers)
                    started = time.perf_counter() - start
                    times[f"cluster, {workers} worker{'s' * (workers > 1)}"] = \
                        best_of(lambda: run(client=client), args.repeat)
                print(f"cluster of {workers}: started in {started:.2f} s (not timed below)")

    floor = times["plain loop (no output)"]
    print(f"\n{args.decks} decks of {args.slides} slides, {args.format}, best of {args.repeat}")
    print(f"{'run':<26} {'seconds':>8} {'decks/s':>8} {'x loop':>7}")
    for name, seconds in times.items():
        print(f"{name:<26} {seconds:>8.2f} {args.decks / seconds:>8.1f} {seconds / floor:>7.2f}")
    if "cluster, 1 worker" in times:
        print(f"\ncluster of 1 against serial:   {times['cluster, 1 worker'] / times['serial']:.2f}x the time")
        print(f"cluster of 2 against --jobs 2: {times['cluster, 2 workers'] / times['--jobs 2']:.2f}x the time")
    return 0


if __name__ == "__main__":
    sys.exit(main())

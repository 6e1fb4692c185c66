"""Deck fuzzer: every public native function over mutated decks, in worker processes.

    python tools/fuzz/run.py [--decks 300] [--seed 1] [--jobs 2] [--timeout 20] [--out fuzz-out]
    python tools/fuzz/run.py --repro fuzz-out/repro/crash-0042-tessaly.extract.extract_text

Seed decks are built with python-pptx, then `--decks` mutated copies are made
(the same bytes for the same `--seed`), and every call of calls.CALLS whose
module imports runs on every copy in a pool of reused worker processes. Each
call ends as a result, a Python exception (by type), a crash (signal, exit
status or sanitizer report on the worker's stderr) or a hang (no answer within
`--timeout` seconds). Counts are printed per function; every crash and hang
leaves a directory under OUT/repro with the deck, the call and the worker's
stderr, which `--repro` runs again in this process. The exit status is 1 when
there was any crash or hang.
"""

import argparse
import collections
import json
import os
import selectors
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import calls as table
from mutate import mutated
from seeds import build_seeds

HERE = Path(__file__).resolve().parent
SANITIZER_MARKERS = (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:",
                     b"SUMMARY: UndefinedBehaviorSanitizer", b"SUMMARY: AddressSanitizer")


class Worker:
    def __init__(self, number, out, startup_timeout):
        self.number = number
        self.out = out
        self.scratch = out / "scratch" / f"w{number}"
        self.startup_timeout = startup_timeout
        self.generation = 0
        self.proc = None
        self.start()

    def start(self):
        self.generation += 1
        self.log_path = self.out / "logs" / f"worker{self.number}-{self.generation}.log"
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([sys.executable, str(HERE / "worker.py")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.log, text=True, bufsize=1)
        self.task = None
        self.ready = False
        self.deadline = time.monotonic() + self.startup_timeout
        self.log_offset = 0

    def send(self, task, request, timeout):
        self.task = task
        self.log_offset = self.log_path.stat().st_size
        self.deadline = time.monotonic() + timeout
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()

    def new_stderr(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            f.seek(self.log_offset)
            return f.read()

    def stop(self):
        """End this worker (ours, by its process id) and wait for it."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass
        self.log.close()


def sanitizer_report(stderr):
    return any(marker in stderr for marker in SANITIZER_MARKERS)


def signal_name(returncode):
    if returncode < 0:
        try:
            return signal.Signals(-returncode).name
        except ValueError:
            return f"signal {-returncode}"
    return f"exit status {returncode}"


class Run:
    def __init__(self, args):
        self.args = args
        self.out = Path(args.out)
        self.counts = collections.defaultdict(collections.Counter)  # call -> outcome -> n
        self.exceptions = collections.defaultdict(collections.Counter)  # call -> type -> n
        self.failures = []
        self.sanitizer_reports = 0
        self.completed = 0

    def prepare(self):
        if self.out.exists():
            shutil.rmtree(self.out)
        for sub in ("decks", "logs", "repro", "scratch", "seeds"):
            (self.out / sub).mkdir(parents=True)
        self.seeds = build_seeds()
        for name, data in self.seeds.items():
            (self.out / "seeds" / f"{name}.pptx").write_bytes(data)
        self.entries = table.available(report=lambda message: print(f"fuzz: {message}"))
        if self.args.only:
            self.entries = [e for e in self.entries if self.args.only in e.name]
        for name in table.uncovered():
            print(f"fuzz: warning: {name} has no entry in tools/fuzz/calls.py")
        if not self.entries:
            raise SystemExit("fuzz: no native function to call")
        print(f"fuzz: {len(self.entries)} functions: {', '.join(e.name for e in self.entries)}")

    def tasks(self):
        self.pending = {}
        self.mutants = {}
        for index in range(self.args.decks):
            mutant = mutated(self.seeds, self.args.seed, index)
            path = self.out / "decks" / f"{index:05d}.pptx"
            path.write_bytes(mutant.data)
            self.mutants[index] = mutant
            self.pending[index] = len(self.entries)
            for entry in self.entries:
                yield index, entry.name

    def request(self, task, worker):
        index, name = task
        return {"call": name, "deck": str(self.out / "decks" / f"{index:05d}.pptx"),
                "password": self.mutants[index].password, "scratch": str(worker.scratch)}

    def record(self, task, outcome, detail, stderr=b""):
        index, name = task
        self.counts[name][outcome] += 1
        if outcome == "exception":
            self.exceptions[name][detail] += 1
        if outcome in ("crash", "hang"):
            self.write_repro(task, outcome, detail, stderr)
        self.pending[index] -= 1
        if self.pending[index] == 0:
            (self.out / "decks" / f"{index:05d}.pptx").unlink(missing_ok=True)
            del self.mutants[index]
            self.completed += 1

    def write_repro(self, task, outcome, detail, stderr):
        index, name = task
        mutant = self.mutants[index]
        where = self.out / "repro" / f"{outcome}-{index:05d}-{name}"
        where.mkdir(parents=True, exist_ok=True)
        shutil.copy(self.out / "decks" / f"{index:05d}.pptx", where / "deck.pptx")
        (where / "stderr.txt").write_bytes(stderr)
        (where / "call.json").write_text(json.dumps({
            "call": name, "password": mutant.password, "outcome": outcome, "detail": detail,
            "seed": self.args.seed, "index": index, "seed_deck": mutant.seed_name, "mutations": mutant.steps,
        }, indent=2, ensure_ascii=False) + "\n")
        self.failures.append((outcome, detail, name, index, where))
        print(f"fuzz: {outcome.upper()} ({detail}) in {name} on deck {index}: {where}", flush=True)

    def execute(self):
        args = self.args
        workers = [Worker(k, self.out, max(120.0, 3 * args.timeout)) for k in range(args.jobs)]
        for w in workers:
            w.scratch.mkdir(parents=True, exist_ok=True)
        sel = selectors.DefaultSelector()

        def watch(w):
            sel.register(w.proc.stdout, selectors.EVENT_READ, w)

        def restart(w):
            sel.unregister(w.proc.stdout)
            w.stop()
            w.start()
            watch(w)

        for w in workers:
            watch(w)
        tasks = self.tasks()
        exhausted = False
        started = time.monotonic()
        done_decks_reported = 0
        while True:
            for w in workers:
                if w.ready and w.task is None and not exhausted:
                    task = next(tasks, None)
                    if task is None:
                        exhausted = True
                    else:
                        w.send(task, self.request(task, w), args.timeout)
            busy = [w for w in workers if w.task is not None or not w.ready]
            if exhausted and all(w.task is None for w in workers):
                break
            wait = max(0.0, min(w.deadline for w in busy) - time.monotonic())
            for key, _ in sel.select(timeout=wait):
                w = key.data
                line = w.proc.stdout.readline()
                if not line:  # the worker died
                    w.proc.wait()
                    stderr = w.new_stderr()
                    detail = signal_name(w.proc.returncode)
                    if sanitizer_report(stderr):
                        self.sanitizer_reports += 1
                        detail = f"sanitizer report, {detail}"
                    if w.task is None:
                        raise SystemExit(f"fuzz: worker failed to start:\n{stderr.decode(errors='replace')[-3000:]}")
                    self.record(w.task, "crash", detail, stderr)
                    restart(w)
                    continue
                answer = json.loads(line)
                if "ready" in answer:
                    w.ready = True
                    continue
                stderr = w.new_stderr()
                task, w.task = w.task, None
                if sanitizer_report(stderr):
                    self.sanitizer_reports += 1
                    self.record(task, "crash", "sanitizer report", stderr)
                    restart(w)
                else:
                    self.record(task, answer["outcome"], answer["detail"])
            now = time.monotonic()
            for w in workers:
                if (w.task is not None or not w.ready) and now > w.deadline:
                    if w.task is None:
                        raise SystemExit(f"fuzz: worker did not start within {w.startup_timeout:.0f} s")
                    stderr = w.new_stderr()
                    self.record(w.task, "hang", f"no answer in {args.timeout:g} s", stderr)
                    restart(w)
            step = max(1, args.decks // 10)
            if self.completed // step > done_decks_reported // step:
                rate = self.completed / (time.monotonic() - started)
                print(f"fuzz: {self.completed}/{args.decks} decks ({rate:.1f} decks/s)", flush=True)
            done_decks_reported = self.completed
        for w in workers:
            sel.unregister(w.proc.stdout)
            w.proc.stdin.close()
            w.stop()
        self.elapsed = time.monotonic() - started

    def report(self):
        outcomes = ("result", "exception", "crash", "hang")
        width = max(len(e.name) for e in self.entries)
        print(f"\n{'function':<{width}}  " + "  ".join(f"{o:>9}" for o in outcomes) + "  most common exceptions")
        totals = collections.Counter()
        for entry in self.entries:
            c = self.counts[entry.name]
            totals.update(c)
            top = ", ".join(f"{t} {n}" for t, n in self.exceptions[entry.name].most_common(3))
            print(f"{entry.name:<{width}}  " + "  ".join(f"{c[o]:>9}" for o in outcomes) + f"  {top}")
        print(f"{'total':<{width}}  " + "  ".join(f"{totals[o]:>9}" for o in outcomes))
        calls = sum(totals.values())
        for name, types in self.exceptions.items():
            if types.get("SystemError"):
                # A native function returned an error without setting an exception, or the reverse.
                print(f"fuzz: warning: {name} raised SystemError {types['SystemError']} times")
        print(f"\nfuzz: seed {self.args.seed}, {self.args.decks} decks, {calls} calls in {self.elapsed:.0f} s; "
              f"crashes {totals['crash']} (sanitizer reports {self.sanitizer_reports}), hangs {totals['hang']}")
        summary = {
            "seed": self.args.seed, "decks": self.args.decks, "calls": calls, "seconds": round(self.elapsed, 1),
            "totals": dict(totals), "sanitizer_reports": self.sanitizer_reports,
            "per_function": {name: dict(c) for name, c in self.counts.items()},
            "exceptions": {name: dict(c) for name, c in self.exceptions.items()},
            "failures": [{"outcome": o, "detail": d, "call": n, "deck": i, "repro": str(w)}
                         for o, d, n, i, w in self.failures],
        }
        (self.out / "summary.json").write_text(json.dumps(summary, indent=2) + "\n")
        return 1 if totals["crash"] or totals["hang"] else 0


def repro(directory):
    """Run one recorded call again, in this process, and print its outcome."""
    import faulthandler

    faulthandler.enable()
    directory = Path(directory)
    call = json.loads((directory / "call.json").read_text())
    entries = {e.name: e for e in table.CALLS}
    scratch = directory / "scratch"
    scratch.mkdir(exist_ok=True)
    print(f"repro: {call['call']} on {directory / 'deck.pptx'} (password {call['password']!r}); "
          f"recorded: {call['outcome']} ({call['detail']})", flush=True)
    entry = entries[call["call"]]
    # No handler here: an exception shows its traceback, a crash ends this process.
    result = entry.run(entry.resolve(), table.Target(directory / "deck.pptx", call["password"], scratch))
    print(f"repro: result {table.summary(result)}")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--decks", type=int, default=300, help="number of mutated decks (default 300)")
    parser.add_argument("--seed", type=int, default=1, help="run seed: the same seed gives the same decks")
    parser.add_argument("--jobs", type=int, default=2, help="worker processes (default 2)")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds per call before it counts as a hang")
    parser.add_argument("--out", default="fuzz-out", help="output directory (emptied first)")
    parser.add_argument("--only", help="run only the functions whose dotted name contains this text")
    parser.add_argument("--repro", metavar="DIR", help="run the call recorded in DIR again, in this process")
    args = parser.parse_args(argv)
    if args.repro:
        return repro(args.repro)
    run = Run(args)
    run.prepare()
    run.execute()
    return run.report()


if __name__ == "__main__":
    sys.exit(main())

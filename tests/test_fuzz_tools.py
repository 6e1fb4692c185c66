"""The deck fuzzer's own machinery: deterministic mutants, the call table, outcome classification."""

import json
import os
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

FUZZ = Path(__file__).resolve().parent.parent / "tools" / "fuzz"
sys.path.insert(0, str(FUZZ))

import calls  # noqa: E402
import mutate  # noqa: E402
import seeds  # noqa: E402


@pytest.fixture(scope="module")
def seed_decks():
    return seeds.build_seeds()


def test_seeds_and_mutants_are_the_same_bytes_for_a_seed(seed_decks):
    assert seeds.build_seeds() == seed_decks
    first = [mutate.mutated(seed_decks, 7, i) for i in range(40)]
    again = [mutate.mutated(seed_decks, 7, i) for i in range(40)]
    other = [mutate.mutated(seed_decks, 8, i) for i in range(40)]
    assert [(m.data, m.password, m.steps) for m in first] == [(m.data, m.password, m.steps) for m in again]
    assert [m.data for m in first] != [m.data for m in other]
    assert all(m.steps for m in first)


def test_seed_decks_hold_what_the_mutations_aim_at(seed_decks):
    with zipfile.ZipFile(__import__("io").BytesIO(seed_decks["mixed"])) as z:
        names = z.namelist()
        slides = b"".join(z.read(n) for n in names if n.startswith("ppt/slides/slide"))
    assert any(n.startswith("ppt/charts/chart") for n in names)
    assert any(n.startswith("ppt/media/") for n in names)
    assert any(n.startswith("ppt/notesSlides/") for n in names)
    assert b"<a:tbl>" in slides and slides.count(b"<p:grpSp>") >= 3
    assert seed_decks["encrypted"][:4] == b"\xd0\xcf\x11\xe0"


@pytest.mark.parametrize("mutation", mutate.PACKAGE_MUTATIONS, ids=lambda m: m.__name__)
def test_each_mutation_changes_a_deck_it_applies_to(seed_decks, mutation):
    import random

    for k in range(30):
        members = mutate._members(seed_decks["mixed"])
        before = [list(m) for m in members]
        step = mutation(random.Random(k), members)
        if step:
            assert members != before, step
            return
    pytest.fail(f"{mutation.__name__} never applied to the mixed seed deck")


def test_every_public_native_function_has_an_entry():
    assert calls.uncovered() == []


PROBE = """
import os, signal, sys, time
from calls import Call

def deck_number(t):
    return int(t.deck.stem)

def result(fn, t):
    return [1, 2]

def raises(fn, t):
    raise KeyError("probe")

def segfault(fn, t):
    if deck_number(t) == 1:
        os.kill(os.getpid(), signal.SIGSEGV)

def hangs(fn, t):
    if deck_number(t) == 2:
        time.sleep(120)

def reports(fn, t):
    if deck_number(t) == 0:
        sys.stderr.write("==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\\n")
        sys.stderr.flush()

CALLS = [
    Call("json", "dumps", result),
    Call("json", "loads", raises),
    Call("json", "dump", segfault),
    Call("json", "load", hangs),
    Call("os", "getcwd", reports),
    Call("tessaly.no_such_module", "f", result),
]
"""


def test_harness_classifies_results_exceptions_crashes_hangs_and_reports(tmp_path):
    probe = tmp_path / "probe_calls.py"
    probe.write_text(PROBE)
    out = tmp_path / "out"
    env = {**os.environ, "TESSALY_FUZZ_CALLS": str(probe)}
    proc = subprocess.run([sys.executable, str(FUZZ / "run.py"), "--decks", "3", "--jobs", "2",
                           "--timeout", "3", "--out", str(out)], env=env, capture_output=True, text=True)
    assert proc.returncode == 1, proc.stdout + proc.stderr
    assert "skipped tessaly.no_such_module" in proc.stdout
    summary = json.loads((out / "summary.json").read_text())
    per = summary["per_function"]
    assert per["json.dumps"] == {"result": 3}
    assert per["json.loads"] == {"exception": 3}
    assert summary["exceptions"]["json.loads"] == {"KeyError": 3}
    assert per["json.dump"] == {"result": 2, "crash": 1}
    assert per["json.load"] == {"result": 2, "hang": 1}
    assert per["os.getcwd"] == {"result": 2, "crash": 1}
    # Under ASan the staged SIGSEGV is reported by the sanitizer too, so count at least the staged report.
    assert summary["sanitizer_reports"] >= 1
    details = {f["call"]: f["detail"] for f in summary["failures"]}
    assert details["os.getcwd"] == "sanitizer report"
    assert "SIGSEGV" in details["json.dump"] or "sanitizer" in details["json.dump"]
    assert details["json.load"] == "no answer in 3 s"
    failures = {(f["call"], f["outcome"], f["deck"]) for f in summary["failures"]}
    assert failures == {("json.dump", "crash", 1), ("json.load", "hang", 2), ("os.getcwd", "crash", 0)}
    for f in summary["failures"]:
        where = Path(f["repro"])
        recorded = json.loads((where / "call.json").read_text())
        assert recorded["call"] == f["call"] and recorded["index"] == f["deck"]
        assert (where / "deck.pptx").read_bytes() == mutate.mutated(seeds.build_seeds(), 1, f["deck"]).data
    report = next(Path(f["repro"]) for f in summary["failures"] if f["call"] == "os.getcwd")
    assert b"AddressSanitizer" in (report / "stderr.txt").read_bytes()

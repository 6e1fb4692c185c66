"""Corpus runs: decks from local folders and fsspec URLs into sharded tables, serially,
in worker processes and on a dask.distributed cluster of worker processes over TCP."""

import hashlib
import json
import os
import signal
import subprocess
import sys
import threading
import time
import zipfile
from pathlib import Path

import pytest
from pptx import Presentation

from conftest import add_table, add_textbox, blank_slide, encrypt, png_bytes
from tessaly import corpus, fastread
from tessaly.cli.markdown import md_work

try:
    import pyarrow.parquet as pq
except ImportError:  # the parquet extra: the JSON Lines runs go on without it
    pq = None
needs_parquet = pytest.mark.skipif(pq is None, reason="pyarrow is not installed (tessaly[parquet])")

TESSALY = str(Path(sys.executable).parent / "tessaly")
TABLES = ("slides", "tables", "pictures", "metadata", "markdown", "errors")


def make_deck(path, n, *, table=False, picture=False):
    import io

    prs = Presentation()
    for s in range(n):
        slide = blank_slide(prs)
        add_textbox(slide, f"{path.stem} slide {s + 1}")
        if table and s == 0:
            add_table(slide, [["Region", "Q1"], ["North", str(n)]], top=600_000)
        if picture and s == 0:
            slide.shapes.add_picture(io.BytesIO(png_bytes("blue")), 0, 2_000_000)
        slide.notes_slide.notes_text_frame.text = f"notes {s + 1}"
    prs.save(path)
    return path


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """Seven decks in a folder tree (one with a table and a picture, one not a zip
    package, one encrypted) and a file that is no deck."""
    root = tmp_path_factory.mktemp("decks")
    (root / "sub").mkdir()
    for k in range(5):
        make_deck(root / ("sub" if k % 2 else ".") / f"deck{k}.pptx", k % 3 + 1, table=k == 1, picture=k == 1)
    (root / "broken.pptx").write_bytes(b"no deck at all")
    encrypt(make_deck(root / "plain.pptx", 1), root / "locked.pptx", "s3cret")
    (root / "plain.pptx").unlink()
    (root / "notes.txt").write_text("not a deck")
    return root


def read_tables(out):
    """Every table of a run's output as a list of rows, sorted (shards come in any order)."""
    tables = {}
    for table in TABLES:
        rows = []
        for shard in sorted((Path(out) / table).glob("*")) if (Path(out) / table).is_dir() else []:
            if shard.suffix == ".parquet":
                rows += pq.read_table(shard).to_pylist()
            else:
                rows += [json.loads(line) for line in shard.read_text(encoding="utf-8").splitlines()]
        tables[table] = sorted(rows, key=lambda r: json.dumps(r, sort_keys=True))
    return tables


def expected_rows(deck, label=None):
    """What a deck's rows must hold: the one-pass reader's records and `md`'s Markdown."""
    data = Path(deck).read_bytes()
    key = {"deck": label or str(deck), "size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    reading = fastread.read(str(deck))
    markdown = md_work(str(deck), str(deck), 0, {"password": None, "images": None, "all_text": False,
                                                 "several": False, "engine": "fast"})
    return key, reading, markdown


def test_a_folder_read_serially_gives_every_table_with_path_size_and_hash(folder, tmp_path):
    decks = corpus.find_decks([str(folder)])
    assert decks == sorted(str(p) for p in folder.rglob("*.pptx"))
    counts = corpus.run(decks, tmp_path / "out", format="jsonl")
    assert counts == {"decks": 7, "read": 7, "skipped": 0, "errors": 2, "shards": 1}
    tables = read_tables(tmp_path / "out")

    key, reading, markdown = expected_rows(folder / "sub" / "deck1.pptx")
    mine = {t: [{k: v for k, v in r.items() if k not in key} for r in rows if r["deck"] == key["deck"]]
            for t, rows in tables.items()}
    assert all(r["size"] == key["size"] and r["sha256"] == key["sha256"]
               for rows in tables.values() for r in rows if r["deck"] == key["deck"])
    assert mine["slides"] == reading.text
    assert mine["tables"] == [{"table": 1, **t} for t in reading.tables] and len(mine["tables"]) == 1
    assert mine["metadata"] == [reading.metadata]
    assert mine["markdown"] == [{"markdown": markdown}]
    assert [(p["slide"], p["ext"], p["filename"], p["sha1"]) for p in mine["pictures"]] == \
        [(p.slide, p.ext, p.filename, p.sha1) for p in reading.pictures]
    assert mine["errors"] == []

    errors = {Path(r["deck"]).name: r for r in tables["errors"]}
    assert set(errors) == {"broken.pptx", "locked.pptx"}
    assert errors["broken.pptx"]["error"] == f"{folder / 'broken.pptx'} is not a .pptx file: it is not a zip package"
    assert errors["broken.pptx"]["size"] == 14 and errors["broken.pptx"]["type"] == "ValueError"
    assert str(folder / "locked.pptx") in errors["locked.pptx"]["error"] and "<bytes>" not in errors["locked.pptx"]["error"]
    # A deck that failed has nothing but its errors row.
    assert not any(r["deck"] in {e["deck"] for e in tables["errors"]} for t in TABLES[:-1] for r in tables[t])


def test_a_deck_the_reader_hands_to_python_pptx_gives_the_same_rows(folder, tmp_path):
    # A comment inside a text run: the native reader is not certain of it and falls back,
    # the deck given to python-pptx as a temporary file of its bytes.
    odd = tmp_path / "odd.pptx"
    with zipfile.ZipFile(folder / "deck0.pptx") as src, zipfile.ZipFile(odd, "w") as dst:
        for item in src.infolist():
            data = src.read(item)
            if item.filename == "ppt/slides/slide1.xml":
                data = data.replace(b"<a:t>", b"<a:t><!--c-->", 1)
            dst.writestr(item, data)
    fastread.fallbacks(clear=True)
    rows = corpus.read_deck(str(odd))
    assert sum(fastread.fallbacks().values()) >= 2  # the records and the Markdown
    key, reading, markdown = expected_rows(odd)
    assert rows["errors"] == []
    assert rows["slides"] == [{**key, **record} for record in reading.text]
    assert rows["markdown"] == [{**key, "markdown": markdown}]
    assert "notes 1" in rows["markdown"][0]["markdown"]


def test_the_password_opens_encrypted_decks(folder, tmp_path):
    corpus.run([str(folder / "locked.pptx")], tmp_path / "out", format="jsonl", password="s3cret")
    tables = read_tables(tmp_path / "out")
    assert tables["errors"] == [] and [r["texts"] for r in tables["slides"]] == [["plain slide 1"]]


@pytest.mark.parametrize("raised", [MemoryError("too big"), RecursionError("deep"), KeyError("part"),
                                    OSError(5, "Input/output error")])
def test_any_exception_a_deck_raises_is_its_errors_row(folder, tmp_path, monkeypatch, raised):
    def failing(data, password=None):
        raise raised

    monkeypatch.setattr(fastread, "read", failing)
    counts = corpus.run([str(folder / "deck0.pptx"), str(folder / "missing.pptx")], tmp_path / "out", format="jsonl")
    assert counts["errors"] == 2 and counts["read"] == 2
    errors = read_tables(tmp_path / "out")["errors"]
    by_deck = {Path(r["deck"]).name: r for r in errors}
    assert by_deck["deck0.pptx"]["type"] == type(raised).__name__
    assert by_deck["deck0.pptx"]["error"].startswith(str(folder / "deck0.pptx"))
    assert by_deck["deck0.pptx"]["sha256"] is not None
    # A deck that cannot be read at all has no size or hash: a resumed run tries it again.
    assert by_deck["missing.pptx"]["type"] == "FileNotFoundError" and by_deck["missing.pptx"]["sha256"] is None


def test_a_zip_bomb_and_a_deck_over_max_size_are_errors_rows(folder, tmp_path):
    from test_limits import GiB, SLIDE, deck_members, spaces_stream, write_zip

    packed, crc = spaces_stream(GiB)  # a 1 MB deck whose slide inflates to 1 GiB
    bomb = write_zip(tmp_path / "bomb.pptx", deck_members(**{SLIDE: (packed, GiB, crc)}))
    decks = [str(folder / "deck0.pptx"), str(bomb)]
    counts = corpus.run(decks, tmp_path / "out", format="jsonl")
    assert (counts["read"], counts["errors"]) == (2, 1)
    tables = read_tables(tmp_path / "out")
    [error] = tables["errors"]
    assert (Path(error["deck"]).name, error["type"]) == ("bomb.pptx", "DeckTooLarge")
    assert SLIDE in error["error"]
    assert {Path(r["deck"]).name for r in tables["markdown"]} == {"deck0.pptx"}
    # The command's --max-size holds every deck to the size it names.
    status, _, stderr = tessaly("corpus", folder / "deck0.pptx", "--out", tmp_path / "small", "--format", "jsonl",
                                "--max-size", "10K")
    assert status == 1, stderr
    [error] = read_tables(tmp_path / "small")["errors"]
    assert error["type"] == "DeckTooLarge" and "deck0.pptx" in error["error"]


@needs_parquet
def test_parquet_and_jsonl_hold_the_same_rows_in_fixed_schemas(folder, tmp_path):
    decks = corpus.find_decks([str(folder)])
    corpus.run(decks, tmp_path / "pq", shard_size=2)
    corpus.run(decks, tmp_path / "jl", format="jsonl", shard_size=2)
    assert read_tables(tmp_path / "pq") == read_tables(tmp_path / "jl")
    # Shards of one table share one schema, also where a shard's column is all empty
    # (the notes of a shard without notes, a shard without tables).
    import pyarrow.dataset as ds

    for table in TABLES:
        schemas = {pq.read_schema(p) for p in (tmp_path / "pq" / table).glob("*.parquet")}
        assert len(schemas) == 1, table
        assert ds.dataset(tmp_path / "pq" / table).to_table().num_rows == len(read_tables(tmp_path / "pq")[table])


def test_local_worker_processes_give_the_serial_rows(folder, tmp_path):
    decks = corpus.find_decks([str(folder)])
    corpus.run(decks, tmp_path / "serial", format="jsonl")
    counts = corpus.run(decks, tmp_path / "jobs", format="jsonl", jobs=2, shard_size=3)
    assert counts["shards"] == 3
    assert read_tables(tmp_path / "jobs") == read_tables(tmp_path / "serial")


# --- sources ------------------------------------------------------------------------


def test_decks_from_urls_globs_and_zip_archives(folder, tmp_path):
    fsspec = pytest.importorskip("fsspec")
    deck = folder / "deck0.pptx"
    archive = tmp_path / "decks.zip"
    with zipfile.ZipFile(archive, "w") as z:
        z.write(deck, "in/deck0.pptx")
        z.write(folder / "notes.txt", "in/notes.txt")
    mem = fsspec.filesystem("memory")
    mem.pipe("/corpus-test/a/deck0.pptx", deck.read_bytes())
    mem.pipe("/corpus-test/a/readme.txt", b"x")

    cases = {
        f"file://{deck}": [f"file://{deck}"],
        f"file://{folder}/sub": [f"file://{p}" for p in sorted((folder / "sub").glob("*.pptx"))],
        "memory://corpus-test/a": ["memory:///corpus-test/a/deck0.pptx"],
        f"zip://in/*.pptx::{archive}": [f"zip://in/deck0.pptx::{archive}"],
        f"zip://in::{archive}": [f"zip://in/deck0.pptx::{archive}"],
        str(folder / "deck[0-2].pptx"): [str(folder / "deck0.pptx"), str(folder / "deck2.pptx")],
        "relative.pptx": [os.path.abspath("relative.pptx")],
    }
    for source, decks in cases.items():
        assert corpus.find_decks([source]) == decks, source

    urls = [f"file://{deck}", "memory:///corpus-test/a/deck0.pptx", f"zip://in/deck0.pptx::{archive}"]
    corpus.run(urls, tmp_path / "out", format="jsonl")
    tables = read_tables(tmp_path / "out")
    key, reading, markdown = expected_rows(deck)
    assert tables["errors"] == []
    for url in urls:
        assert [{k: v for k, v in r.items() if k not in key} for r in tables["slides"] if r["deck"] == url] == reading.text
        assert [r["sha256"] for r in tables["markdown"] if r["deck"] == url] == [key["sha256"]]


def test_a_missing_extra_is_named(tmp_path, monkeypatch):
    monkeypatch.setitem(sys.modules, "pyarrow.parquet", None)
    with pytest.raises(corpus.MissingExtra, match=r"pip install 'tessaly\[parquet\]'"):
        corpus.run([], tmp_path / "out")
    monkeypatch.setitem(sys.modules, "fsspec", None)
    with pytest.raises(corpus.MissingExtra, match=r"pip install 'tessaly\[dask\]'"):
        corpus.find_decks(["s3://bucket/decks"])
    # A URL deck that cannot be read for want of fsspec is an errors row that says so.
    rows = corpus.read_deck("s3://bucket/deck.pptx")
    assert rows["errors"][0]["type"] == "MissingExtra" and "tessaly[dask]" in rows["errors"][0]["error"]


# --- resuming ---------------------------------------------------------------------------


class Stop(KeyboardInterrupt):
    pass


def test_an_interrupted_run_resumes_where_it_stopped(folder, tmp_path):
    decks = corpus.find_decks([str(folder)])
    out = tmp_path / "out"
    corpus.run(decks, tmp_path / "whole", format="jsonl")
    seen = []

    def stop_after_four(deck, rows):
        seen.append(deck)
        if len(seen) == 4:
            raise Stop

    with pytest.raises(Stop):
        corpus.run(decks, out, format="jsonl", shard_size=3, progress=stop_after_four)
    assert set(corpus.written(out)) == set(decks[:4])  # the full shard and what was read before the stop
    # A shard left without its manifest (the run died between the two) never counts.
    orphan = out / "slides" / "20260101T000000-1-abcdef-000009.jsonl"
    orphan.write_text('{"deck": "half"}\n')
    (out / "errors" / ".20260101T000000-1-abcdef-000009.jsonl.tmp").write_text("half")
    (out / "slides" / "keep.txt").write_text("not ours")

    with pytest.raises(corpus.OutConflict, match="give --resume"):
        corpus.run(decks, out, format="jsonl")
    if pq is not None:
        with pytest.raises(corpus.OutConflict, match="--format jsonl"):
            corpus.run(decks, out, format="parquet", resume=True)

    counts = corpus.run(decks, out, format="jsonl", resume=True)
    assert counts == {"decks": 7, "read": 3, "skipped": 4, "errors": counts["errors"], "shards": 1}
    assert not orphan.exists() and not list((out / "errors").glob(".*.tmp")) and (out / "slides" / "keep.txt").exists()
    (out / "slides" / "keep.txt").unlink()
    assert read_tables(out) == read_tables(tmp_path / "whole")

    # Nothing left to do; a deck whose contents changed is read again, under its new hash.
    assert corpus.run(decks, out, format="jsonl", resume=True)["skipped"] == 7
    changed = tmp_path / "changed.pptx"
    make_deck(changed, 1)
    corpus.run([str(changed)], out, format="jsonl", resume=True)
    make_deck(changed, 2)
    assert corpus.run([str(changed)], out, format="jsonl", resume=True)["read"] == 1
    hashes = {r["sha256"] for r in read_tables(out)["metadata"] if r["deck"] == str(changed)}
    assert hashlib.sha256(changed.read_bytes()).hexdigest() in hashes and len(hashes) == 2


def test_a_deck_that_could_not_be_read_is_tried_again_on_resume(folder, tmp_path):
    deck = tmp_path / "late.pptx"
    out = tmp_path / "out"
    corpus.run([str(deck)], out, format="jsonl")
    make_deck(deck, 1)
    counts = corpus.run([str(deck)], out, format="jsonl", resume=True)
    assert counts["read"] == 1 and counts["errors"] == 0
    assert [r["texts"] for r in read_tables(out)["slides"]] == [["late slide 1"]]


# --- the command ---------------------------------------------------------------------------


def tessaly(*argv, env=None):
    full_env = {k: v for k, v in os.environ.items() if k != "TESSALY_PASSWORD"} | (env or {})
    result = subprocess.run([TESSALY, *map(str, argv)], capture_output=True, text=True, env=full_env, timeout=120)
    return result.returncode, result.stdout, result.stderr


@needs_parquet
def test_the_command_writes_the_tables_and_resumes(folder, tmp_path):
    out = tmp_path / "out"
    status, stdout, stderr = tessaly("corpus", folder, "--out", out, "--jobs", "2", env={"TESSALY_PASSWORD": "s3cret"})
    assert status == 1  # the broken deck
    assert json.loads(stdout) == {"decks": 7, "read": 7, "skipped": 0, "errors": 1, "shards": 1, "out": str(out)}
    assert stderr == ""
    assert (out / "slides").is_dir() and list((out / "slides").glob("*.parquet"))

    status, stdout, stderr = tessaly("corpus", folder, "--out", out)
    assert status == 2 and "give --resume" in stderr
    status, stdout, _ = tessaly("corpus", folder, "--out", out, "--resume", env={"TESSALY_PASSWORD": "s3cret"})
    assert json.loads(stdout)["skipped"] == 7 and status == 0

    (tmp_path / "nothing").mkdir()
    status, stdout, stderr = tessaly("corpus", tmp_path / "nothing", "--out", tmp_path / "o2", "--format", "jsonl")
    assert status == 0 and stderr == f"tessaly: warning: no .pptx decks in {tmp_path / 'nothing'}\n"


def test_the_command_names_the_extra_it_lacks(folder, tmp_path):
    # A run of the command where pyarrow and dask.distributed cannot be imported.
    blocker = tmp_path / "sitecustomize.py"
    blocker.write_text("import sys\nfor name in ('pyarrow', 'distributed'):\n    sys.modules[name] = None\n")
    env = {"PYTHONPATH": str(tmp_path)}
    status, _, stderr = tessaly("corpus", folder, "--out", tmp_path / "out", env=env)
    assert status == 1 and stderr == "tessaly: error: writing Parquet needs pyarrow: pip install 'tessaly[parquet]'\n"
    status, _, stderr = tessaly("corpus", folder, "--out", tmp_path / "out", "--format", "jsonl",
                                "--dask", "tcp://127.0.0.1:1", env=env)
    assert status == 1 and stderr == "tessaly: error: --dask needs distributed: pip install 'tessaly[dask]'\n"
    status, _, stderr = tessaly("corpus", folder, "--out", tmp_path / "out", "--dask", "x", "--jobs", "2")
    assert status == 2 and "not allowed with argument" in stderr


# --- on a dask.distributed cluster -------------------------------------------------------------


@pytest.fixture(scope="module")
def cluster():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
                                  dashboard_address=":0") as cluster, distributed.Client(cluster) as client:
        client.wait_for_workers(2)
        yield cluster, client


def test_a_cluster_over_tcp_gives_the_serial_rows(folder, tmp_path, cluster):
    local, client = cluster
    assert local.scheduler_address.startswith("tcp://127.0.0.1:")
    assert len({w["host"] for w in client.scheduler_info()["workers"].values()}) == 1
    decks = corpus.find_decks([str(folder)])
    corpus.run(decks, tmp_path / "serial", format="jsonl")
    counts = corpus.run(decks, tmp_path / "cluster", client=client, format="jsonl", shard_size=2)
    assert counts == {"decks": 7, "read": 7, "skipped": 0, "errors": 2, "shards": 4}
    assert read_tables(tmp_path / "cluster") == read_tables(tmp_path / "serial")
    # Both worker processes took decks.
    assert len(client.run(os.getpid)) == 2

    # The command, pointed at the scheduler's address.
    status, stdout, stderr = tessaly("corpus", folder, "--out", tmp_path / "cmd", "--format", "jsonl",
                                     "--dask", local.scheduler_address)
    assert status == 1 and json.loads(stdout)["errors"] == 2, stderr
    assert read_tables(tmp_path / "cmd") == read_tables(tmp_path / "serial")


def _slow_first_reading(marker, name):
    """Run on each worker: the first reading of the deck *name* anywhere writes the
    worker's pid to *marker* and then sleeps, so that the test can kill that worker
    while it holds the deck; every later reading goes ahead."""
    import tessaly.corpus as library

    original = library._read_task

    def slow(deck, known, options):
        if deck.endswith(name):
            try:
                fd = os.open(marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY)
            except FileExistsError:
                pass
            else:
                os.write(fd, str(os.getpid()).encode())
                os.close(fd)
                time.sleep(300)
        return original(deck, known, options)

    library._read_task = slow


def test_a_worker_killed_mid_run_loses_no_deck(tmp_path, cluster):
    import cloudpickle

    local, client = cluster
    decks_dir = tmp_path / "decks"
    decks_dir.mkdir()
    for k in range(12):
        make_deck(decks_dir / f"d{k:02d}.pptx", 2)
    decks = corpus.find_decks([str(decks_dir)])
    marker = tmp_path / "held-by"
    cloudpickle.register_pickle_by_value(sys.modules[__name__])
    try:
        client.run(_slow_first_reading, str(marker), "d05.pptx")
    finally:
        cloudpickle.unregister_pickle_by_value(sys.modules[__name__])
    pids = set(client.run(os.getpid).values())

    killed = []

    def kill_the_holder():
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if marker.exists() and marker.read_text():
                pid = int(marker.read_text())
                os.kill(pid, signal.SIGKILL)
                killed.append(pid)
                return
            time.sleep(0.05)

    killer = threading.Thread(target=kill_the_holder)
    killer.start()
    counts = corpus.run(decks, tmp_path / "out", client=client, format="jsonl", shard_size=4)
    killer.join()
    assert killed and killed[0] in pids  # a worker process died holding d05
    assert counts == {"decks": 12, "read": 12, "skipped": 0, "errors": 0, "shards": 3}
    tables = read_tables(tmp_path / "out")
    corpus.run(decks, tmp_path / "serial", format="jsonl")
    assert tables == read_tables(tmp_path / "serial")
    assert sorted(r["deck"] for r in tables["metadata"]) == decks


def _poisoned_reading(name):
    """Run on each worker: reading the deck *name* ends the worker process, as a crash would."""
    import tessaly.corpus as library

    original = library._read_task

    def poisoned(deck, known, options):
        if deck.endswith(name):
            os._exit(3)
        return original(deck, known, options)

    library._read_task = poisoned


def test_a_deck_that_kills_its_workers_is_an_errors_row(folder, tmp_path):
    distributed = pytest.importorskip("distributed")
    import cloudpickle
    import dask

    # No second chance, so that the one worker holding the deck decides it, and one task
    # at a time on a worker, so that its death costs no other deck.
    with dask.config.set({"distributed.scheduler.allowed-failures": 0, "distributed.scheduler.worker-saturation": 1.0}), \
            distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
                                     dashboard_address=":0") as local, distributed.Client(local) as client:
        client.wait_for_workers(2)
        cloudpickle.register_pickle_by_value(sys.modules[__name__])
        try:
            client.run(_poisoned_reading, "deck3.pptx")
        finally:
            cloudpickle.unregister_pickle_by_value(sys.modules[__name__])
        decks = corpus.find_decks([str(folder)])
        counts = corpus.run(decks, tmp_path / "out", client=client, format="jsonl")
    assert counts["read"] == 7 and counts["errors"] == 3
    tables = read_tables(tmp_path / "out")
    poisoned = [r for r in tables["errors"] if r["deck"].endswith("deck3.pptx")]
    assert [(r["type"], r["sha256"]) for r in poisoned] == [("KilledWorker", None)]
    assert sorted(r["deck"] for r in tables["metadata"]) == [d for d in decks if Path(d).name.startswith("deck")
                                                             and not d.endswith("deck3.pptx")]

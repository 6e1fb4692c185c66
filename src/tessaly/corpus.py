"""Corpus runs: many decks, from wherever fsspec reaches, read into sharded tables.

`run(find_decks(sources), out)` takes the decks named by *sources* (folders, globs,
single decks, fsspec URLs such as ``s3://bucket/decks`` or ``zip://*.pptx::decks.zip``),
reads each once with `tessaly.fastread` from its bytes, and writes one table per record kind into
*out*: ``slides``, ``tables``, ``pictures`` (metadata only), ``metadata`` and
``markdown`` (one row per deck), and ``errors`` (one row per deck that failed). Every
row carries the deck's URL (``deck``), ``size`` and ``sha256``.

Rows are written in shards, one Parquet or JSON Lines file per table and batch of
decks, each renamed into place when complete; a shard counts once its manifest file
(``_manifest/<shard>.jsonl``: deck, size, sha256) is in place, so a run that stops
part-way leaves no half-written shard behind, and ``resume=True`` skips exactly the
decks already written with the same contents.

The work runs serially, in local worker processes (``jobs``), or on a dask.distributed
cluster (``client``): `read_deck` pickles by name, and Dask hands the tasks of a
worker that dies to the others.
"""

import contextlib
import hashlib
import importlib
import json
import multiprocessing
import os
import re
import secrets
import tempfile
import time
from collections.abc import Callable, Generator, Iterable, Iterator, Sequence
from pathlib import Path
from typing import Any, TypeAlias

Record: TypeAlias = dict[str, Any]
# One deck's rows by table name (TABLES), as read_deck gives them.
DeckRows: TypeAlias = dict[str, list[Record]]

TABLES = ("slides", "tables", "pictures", "metadata", "markdown", "errors")
FORMATS = ("parquet", "jsonl")
_MANIFEST = "_manifest"
_SETTINGS = "_corpus.json"
# A shard's name: the run's stamp and the shard's number within the run.
_SHARD_NAME = re.compile(r"^\d{8}T\d{6}-\d+-[0-9a-f]{6}-\d{6}\.(parquet|jsonl)$")
_GLOB_CHARS = re.compile(r"[*?[]")


class OutConflict(Exception):
    """The output directory does not fit the run: it holds another run (without resume),
    or one written in another format."""


class MissingExtra(ImportError):
    """An optional dependency is not installed; the message names the extra to install."""


def _need(module: str, extra: str, what: str) -> Any:
    """Import *module*, or raise MissingExtra saying which extra brings it."""
    try:
        return importlib.import_module(module)
    except ImportError as exc:
        raise MissingExtra(f"{what} needs {module.split('.')[0]}: pip install 'tessaly[{extra}]'") from exc


def _is_url(source: str) -> bool:
    return "://" in source or "::" in source


# --- finding decks ------------------------------------------------------------------


def find_decks(sources: Iterable[str]) -> list[str]:
    """The decks *sources* name, each once, in the order given: a folder's .pptx files
    (searched recursively, sorted), a glob's matches (sorted), or a single deck, each as
    a local path or an fsspec URL (``file://``, ``memory://``, ``s3://``, ``gs://``,
    ``abfs://``, chained URLs such as ``zip://*.pptx::decks.zip``). A single deck is
    given back as named, whether it exists or not (reading it says what is wrong).
    Local decks are given as absolute paths: a worker on another machine, or a
    resumed run started elsewhere, names them the same."""
    found: dict[str, None] = {}
    for source in sources:
        for deck in _expand_url(source) if _is_url(source) else _expand_local(source):
            found.setdefault(deck, None)
    return list(found)


def _expand_local(source: str) -> list[str]:
    if os.path.isdir(source):
        found = [str(p) for p in Path(source).rglob("*") if p.suffix.lower() == ".pptx" and p.is_file()]
    elif _GLOB_CHARS.search(source) and not os.path.exists(source):
        import glob

        found = [p for p in glob.glob(source, recursive=True) if os.path.isfile(p)]
    else:
        found = [source]
    return sorted(os.path.abspath(p) for p in found)


def _expand_url(source: str) -> list[str]:
    fsspec = _need("fsspec", "dask", f"reading {source}")
    fs, root = fsspec.core.url_to_fs(source)
    if _GLOB_CHARS.search(root) and not fs.exists(root):
        paths = sorted(p for p, info in fs.glob(root, detail=True).items() if info.get("type") == "file")
    elif fs.isdir(root):
        paths = sorted(p for p in fs.find(root) if p.lower().endswith(".pptx"))
    else:
        return [source]
    if "::" in source:  # a member of a chained file system: keep the chain behind it
        protocol, _, _ = source.partition("://")
        chain = source.split("::", 1)[1]
        return [f"{protocol}://{p.lstrip('/')}::{chain}" for p in paths]
    return [str(fs.unstrip_protocol(p)) for p in paths]


# --- reading one deck (runs on the workers) -------------------------------------------------


def _read_bytes(deck: str) -> bytes:
    if not _is_url(deck):
        with open(deck, "rb") as f:
            return f.read()
    fsspec = _need("fsspec", "dask", f"reading {deck}")
    with fsspec.open(deck, "rb") as f:
        return bytes(f.read())


@contextlib.contextmanager
def _as_file(data: bytes) -> Iterator[str]:
    """The deck's bytes as a temporary file, for python-pptx, which opens paths only."""
    with tempfile.TemporaryDirectory(prefix="tessaly-") as tmp:
        path = os.path.join(tmp, "deck.pptx")
        with open(path, "wb") as f:
            f.write(data)
        yield path


def _markdown(data: bytes, password: str | None, all_text: bool, max_size: int | None) -> str:
    """The deck as `tessaly md` writes one deck named alone (no pictures linked)."""
    from tessaly.cli.markdown import _fast_markdown, pptx_slides, slides_markdown

    text = _fast_markdown(data, {}, {"password": password, "all_text": all_text, "max_size": max_size})
    if text is None:  # a deck the native reader hands on (counted in fastread.fallbacks())
        from tessaly.opener import open_presentation

        with _as_file(data) as path:
            text = slides_markdown(pptx_slides(open_presentation(path, password)), {}, all_text=all_text)
    return text


def _error_text(deck: str, exc: BaseException) -> str:
    """The exception's text naming *deck* as the user named it: the reader calls a deck
    given as bytes `<bytes>`, and python-pptx names the temporary file such a deck was
    handed over in."""
    from pptx.exc import PackageNotFoundError

    temp = re.escape(tempfile.gettempdir()) + r"/tessaly-[^/\s]+/deck\.pptx"
    text = re.sub(temp, "<bytes>", str(exc))
    not_a_deck = " is not a valid .pptx file: "
    if isinstance(exc, ValueError) and isinstance(exc.__cause__, PackageNotFoundError) and not_a_deck in text:
        return f"{deck} is not a .pptx file: it is not a zip package"
    if "<bytes>" in text:
        return text.replace("<bytes>", deck)
    return text if deck in text else f"{deck}: {text}"


def error_rows(deck: str, exc: BaseException, size: int | None = None, sha256: str | None = None) -> DeckRows:
    """The rows of a deck that failed: one errors row, nothing else."""
    rows: DeckRows = {table: [] for table in TABLES}
    rows["errors"].append({"deck": deck, "size": size, "sha256": sha256,
                           "type": type(exc).__name__, "error": _error_text(deck, exc)})
    return rows


def read_deck(deck: str, *, password: str | None = None, all_text: bool = False,
              known_sha256: str | None = None, max_size: int | None = None) -> DeckRows | None:
    """Every table's rows for one deck (a local path or an fsspec URL), read from its
    bytes; a deck that fails in any way gives one errors row instead. With
    *known_sha256*, a deck whose contents still have that hash is not read again:
    None. *max_size* lowers or raises the inflated size a deck may reach (see
    `tessaly.fastread.read`); a deck past it, or past the other limits, is an errors
    row (`DeckTooLarge`) refused before anything is inflated."""
    size: int | None = None
    digest: str | None = None
    try:
        data = _read_bytes(deck)
        size, digest = len(data), hashlib.sha256(data).hexdigest()
        if known_sha256 is not None and digest == known_sha256:
            return None
        return _deck_rows(deck, data, size, digest, password, all_text, max_size)
    except Exception as exc:  # whatever a deck raises is its errors row; the run goes on
        return error_rows(deck, exc, size, digest)


def _deck_rows(deck: str, data: bytes, size: int, digest: str, password: str | None, all_text: bool,
               max_size: int | None) -> DeckRows:
    from tessaly.fastread import read

    reading = read(data, password=password, **({} if max_size is None else {"max_size": max_size}))
    markdown = _markdown(data, password, all_text, max_size)
    key = {"deck": deck, "size": size, "sha256": digest}
    per_slide: dict[int, int] = {}
    tables = []
    for table in reading.tables:
        k = per_slide[table["slide"]] = per_slide.get(table["slide"], 0) + 1
        tables.append({**key, "slide": table["slide"], "table": k, "rows": table["rows"]})
    return {
        "slides": [{**key, **record} for record in reading.text],
        "tables": tables,
        "pictures": [{**key, "slide": p.slide, "shape_id": p.shape_id, "name": p.name, "sha1": p.sha1,
                      "ext": p.ext, "filename": p.filename, "skipped": p.skipped} for p in reading.pictures],
        "metadata": [{**key, **reading.metadata}],
        "markdown": [{**key, "markdown": markdown}],
        "errors": [],
    }


def _read_task(deck: str, known_sha256: str | None, options: dict[str, Any]) -> DeckRows | None:
    # What a worker runs: read_deck with the run's options; a module-level function,
    # so it pickles by name.
    return read_deck(deck, known_sha256=known_sha256, **options)


# --- writing shards ----------------------------------------------------------------


def _schemas() -> dict[str, Any]:
    """One fixed schema per table, so that every shard of a table has the same columns
    and types (a shard whose column is all empty would otherwise be typed null)."""
    pa = _need("pyarrow", "parquet", "writing Parquet")
    s, i32, i64 = pa.string(), pa.int32(), pa.int64()
    key = [("deck", s), ("size", i64), ("sha256", s)]
    return {
        "slides": pa.schema(key + [("slide", i32), ("title", s), ("texts", pa.list_(s)), ("notes", s)]),
        "tables": pa.schema(key + [("slide", i32), ("table", i32), ("rows", pa.list_(pa.list_(s)))]),
        "pictures": pa.schema(key + [("slide", i32), ("shape_id", i64), ("name", s), ("sha1", s), ("ext", s),
                                     ("filename", s), ("skipped", s)]),
        "metadata": pa.schema(key + [("title", s), ("author", s), ("subject", s), ("keywords", s),
                                     ("comments", s), ("created", s), ("modified", s), ("last_modified_by", s),
                                     ("revision", i64), ("slide_count", i32), ("slide_width_emu", i64),
                                     ("slide_height_emu", i64)]),
        "markdown": pa.schema(key + [("markdown", s)]),
        "errors": pa.schema(key + [("type", s), ("error", s)]),
    }


@contextlib.contextmanager
def _atomic(path: Path) -> Iterator[Path]:
    """A temporary name beside *path* that becomes *path* in one rename on success."""
    tmp = path.with_name(f".{path.name}.tmp")
    try:
        yield tmp
        os.replace(tmp, path)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(tmp)
        raise


class Shards:
    """Collects decks' rows and writes them every *shard_size* decks as one shard: a
    file per table that has rows, then the shard's manifest, each renamed into place."""

    def __init__(self, out: str | os.PathLike[str], fmt: str = "parquet", shard_size: int = 500) -> None:
        if fmt not in FORMATS:
            raise ValueError(f"format must be one of {', '.join(FORMATS)}, not {fmt!r}")
        self.out, self.fmt, self.shard_size = Path(out), fmt, shard_size
        self.schemas = _schemas() if fmt == "parquet" else None
        self.stamp = f"{time.strftime('%Y%m%dT%H%M%S', time.gmtime())}-{os.getpid()}-{secrets.token_hex(3)}"
        self.count = 0
        self.pending: DeckRows = {table: [] for table in TABLES}
        self.decks: list[Record] = []

    def add(self, rows: DeckRows) -> None:
        deck = next(r for table in TABLES for r in rows[table][:1])
        self.decks.append({"deck": deck["deck"], "size": deck["size"], "sha256": deck["sha256"],
                           "failed": bool(rows["errors"])})
        for table in TABLES:
            self.pending[table].extend(rows[table])
        if len(self.decks) >= self.shard_size:
            self.flush()

    def flush(self) -> None:
        if not self.decks:
            return
        self.count += 1
        name = f"{self.stamp}-{self.count:06d}"
        for table in TABLES:
            if self.pending[table]:
                target = self.out / table / f"{name}.{self.fmt}"
                target.parent.mkdir(parents=True, exist_ok=True)
                with _atomic(target) as tmp:
                    self._write(table, self.pending[table], tmp)
        manifest = self.out / _MANIFEST / f"{name}.jsonl"
        manifest.parent.mkdir(parents=True, exist_ok=True)
        with _atomic(manifest) as tmp:
            _write_jsonl(self.decks, tmp)
        self.pending = {table: [] for table in TABLES}
        self.decks = []

    def _write(self, table: str, rows: list[Record], path: Path) -> None:
        if self.schemas is None:
            _write_jsonl(rows, path)
            return
        pa = _need("pyarrow", "parquet", "writing Parquet")
        pq = _need("pyarrow.parquet", "parquet", "writing Parquet")
        schema = self.schemas[table]
        pq.write_table(pa.Table.from_pylist(rows, schema=schema), path)


def _write_jsonl(rows: list[Record], path: Path) -> None:
    with open(path, "w", encoding="utf-8") as f:
        for row in rows:
            f.write(json.dumps(row, ensure_ascii=False) + "\n")
        f.flush()
        os.fsync(f.fileno())


def written(out: str | os.PathLike[str]) -> dict[str, str | None]:
    """The decks a run into *out* has written so far: deck -> sha256 (None for a deck
    whose bytes could not be read, which a resumed run tries again)."""
    done: dict[str, str | None] = {}
    folder = Path(out) / _MANIFEST
    for manifest in sorted(folder.glob("*.jsonl")) if folder.is_dir() else []:
        with open(manifest, encoding="utf-8") as f:
            for line in f:
                entry = json.loads(line)
                done[entry["deck"]] = entry["sha256"]
    return done


def _remove_unfinished(out: Path) -> None:
    """Remove shard files whose shard has no manifest (a run stopped between the two)
    and temporary files of an interrupted write: only the manifest says a shard is whole."""
    finished = {p.stem for p in (out / _MANIFEST).glob("*.jsonl")} if (out / _MANIFEST).is_dir() else set()
    for folder in [out / table for table in TABLES] + [out / _MANIFEST]:
        if not folder.is_dir():
            continue
        for path in folder.iterdir():
            leftover = path.name.startswith(".") and path.name.endswith(".tmp") and _SHARD_NAME.match(path.name[1:-4])
            if leftover or (folder.name != _MANIFEST and _SHARD_NAME.match(path.name)
                            and path.name.rsplit(".", 1)[0] not in finished):
                path.unlink()


def _prepare(out: Path, fmt: str, resume: bool) -> dict[str, str | None]:
    """Check *out* for this run and return the decks already written (for *resume*)."""
    settings = out / _SETTINGS
    if settings.exists():
        if not resume:
            raise OutConflict(f"{out} already holds a corpus run: give --resume to go on with it, "
                                  "or choose another --out")
        previous = json.loads(settings.read_text(encoding="utf-8")).get("format")
        if previous != fmt:
            raise OutConflict(f"{out} holds a run written as {previous}; resume it with --format {previous}")
    out.mkdir(parents=True, exist_ok=True)
    _remove_unfinished(out)
    if not settings.exists():
        with _atomic(settings) as tmp:
            tmp.write_text(json.dumps({"format": fmt}) + "\n", encoding="utf-8")
    return written(out) if resume else {}


# --- running ------------------------------------------------------------------------


Outcome: TypeAlias = tuple[str, DeckRows | None]
Outcomes: TypeAlias = Generator[Outcome, None, None]


def _serial(tasks: Sequence[tuple[str, str | None]], options: dict[str, Any]) -> Outcomes:
    for deck, known in tasks:
        yield deck, _read_task(deck, known, options)


def _local_pool(tasks: Sequence[tuple[str, str | None]], options: dict[str, Any], jobs: int) -> Outcomes:
    """In *jobs* worker processes, a bounded number of decks in flight. A worker that
    dies breaks the whole pool without saying which deck did it: the decks then in
    flight are read again one at a time in a new pool, where a deck that breaks it
    alone becomes its errors row (tried again on resume), and the rest go on."""
    from concurrent.futures import FIRST_COMPLETED, Future, ProcessPoolExecutor, wait
    from concurrent.futures.process import BrokenProcessPool

    from tessaly.cli.common import _worker_init

    # Not forked: the writer's Parquet library (and a Dask client) run threads of their own.
    context = multiprocessing.get_context("forkserver")
    queue = iter(tasks)
    window = 4 * jobs
    suspects: list[tuple[str, str | None]] = []
    while True:
        pool = ProcessPoolExecutor(max_workers=jobs, initializer=_worker_init, mp_context=context)
        try:
            while suspects:
                deck, known = suspects[0]
                try:
                    rows = pool.submit(_read_task, deck, known, options).result()
                except BrokenProcessPool as exc:
                    del suspects[0]
                    yield deck, error_rows(deck, exc)
                    break  # this pool is gone
                del suspects[0]
                yield deck, rows
            else:
                running: dict[Future[DeckRows | None], tuple[str, str | None]] = {}
                while True:
                    for task in queue:
                        running[pool.submit(_read_task, *task, options)] = task
                        if len(running) >= window:
                            break
                    if not running:
                        return
                    done, _ = wait(running, return_when=FIRST_COMPLETED)
                    try:
                        for future in done:
                            rows = future.result()
                            yield running.pop(future)[0], rows
                    except BrokenProcessPool:
                        suspects = list(running.values())
                        break
        finally:
            pool.shutdown(wait=True, cancel_futures=True)


def _distributed(tasks: Sequence[tuple[str, str | None]], options: dict[str, Any], client: Any) -> Outcomes:
    """On a dask.distributed cluster, a bounded number of decks in flight (the scheduler
    reassigns a lost worker's tasks); a task that fails for good (its workers kept
    dying) is the deck's errors row."""
    distributed = _need("distributed", "dask", "--dask")
    threads = sum(client.nthreads().values()) or 1
    window = max(32, 4 * threads)
    queue = iter(tasks)
    running: dict[Any, str] = {}
    completed = distributed.as_completed()

    def submit() -> None:
        for deck, known in queue:
            future = client.submit(_read_task, deck, known, options, pure=False)
            running[future] = deck
            completed.add(future)
            if len(running) >= window:
                return

    submit()
    try:
        for future in completed:
            deck = running.pop(future)
            try:
                yield deck, future.result()
            except Exception as exc:  # KilledWorker and the like: the deck's errors row
                yield deck, error_rows(deck, exc)
            future.release()
            submit()
    finally:
        for future in running:
            future.cancel()


def run(decks: Sequence[str], out: str | os.PathLike[str], *, format: str = "parquet",
        client: Any = None, jobs: int | None = None, resume: bool = False, shard_size: int = 500,
        password: str | None = None, all_text: bool = False, max_size: int | None = None,
        progress: Callable[[str, DeckRows | None], None] | None = None) -> dict[str, int]:
    """Read *decks* (local paths or fsspec URLs, as `find_decks` gives them) into
    sharded tables in *out* (see the module's docstring). Work goes to the dask.distributed *client* when given, else to *jobs*
    worker processes, else runs here. *progress(deck, rows)* is called as each deck is
    done (rows None: skipped on resume). Returns the counts: decks found, read, skipped,
    errors, shards written."""
    if format not in FORMATS:
        raise ValueError(f"format must be one of {', '.join(FORMATS)}, not {format!r}")
    if format == "parquet":
        _need("pyarrow.parquet", "parquet", "writing Parquet")
    if client is not None:
        _need("distributed", "dask", "--dask")
    decks = list(dict.fromkeys(decks))
    out = Path(out)
    done = _prepare(out, format, resume)
    tasks = [(deck, done.get(deck)) for deck in decks]
    options = {"password": password, "all_text": all_text, "max_size": max_size}
    if client is not None:
        outcomes = _distributed(tasks, options, client)
    elif jobs is not None and jobs > 1 and len(tasks) > 1:
        outcomes = _local_pool(tasks, options, jobs)
    else:
        outcomes = _serial(tasks, options)
    shards = Shards(out, format, shard_size)
    counts = {"decks": len(decks), "read": 0, "skipped": 0, "errors": 0, "shards": 0}
    try:
        for deck, rows in outcomes:
            if rows is None:
                counts["skipped"] += 1
            else:
                counts["read"] += 1
                counts["errors"] += bool(rows["errors"])
                shards.add(rows)
            if progress is not None:
                progress(deck, rows)
    finally:
        # Whatever was read before an interruption is kept: a resumed run skips it.
        try:
            shards.flush()
        finally:
            outcomes.close()
    counts["shards"] = shards.count
    return counts

"""What every command shares: record output, passwords, deck inputs, the batch runner, safe writes."""

import argparse
import contextlib
import functools
import json
import os
import re
import sys
import tempfile
import time
from collections.abc import Callable, Iterable, Iterator, Sequence
from itertools import repeat
from pathlib import Path
from typing import IO, Any, TypeAlias, TypeVar

# Exit statuses (the README lists them).
OK, FAILED, USAGE, INTERRUPTED, CLOSED_PIPE = 0, 1, 2, 130, 141

# A record as the library gives it, and what a command hands to its workers.
Record: TypeAlias = dict[str, Any]
Options: TypeAlias = dict[str, Any]
# work(label, path, index, options) -> what emit(label, result) prints.
Work: TypeAlias = Callable[[str, str, int, Options], Any]
Emit: TypeAlias = Callable[[str, Any], None]
# What run_one gives back from a worker: (result, None) or (None, error record).
Outcome: TypeAlias = tuple[Any, Record | None]
Command = TypeVar("Command", bound=Callable[[argparse.Namespace], int])


class UsageError(Exception):
    """A wrong argument found after parsing: one line on stderr, status 2."""


class CommandError(Exception):
    """A failure the command words itself: one line on stderr, status 1."""


# --- output ------------------------------------------------------------------


class RecordWriter:
    """Writes records as JSON Lines (one compact record per line), or, with *pretty*,
    collects them and writes one indented JSON array at the end."""

    def __init__(self, pretty: bool = False, stream: IO[str] | None = None) -> None:
        self.pretty = pretty
        self.stream = stream if stream is not None else sys.stdout
        self.kept: list[Record] = []

    def write(self, record: Record) -> None:
        if self.pretty:
            self.kept.append(record)
        else:
            self.stream.write(json.dumps(record, ensure_ascii=False) + "\n")
            self.stream.flush()

    def close(self) -> None:
        if self.pretty:
            json.dump(self.kept, self.stream, indent=2, ensure_ascii=False)
            self.stream.write("\n")
            self.stream.flush()


def deck_message(exc: BaseException, *decks: str, read_from: str | None = None) -> str:
    """The text of *exc* as a user should read it: naming the deck (or decks) it
    concerns, and saying plainly when a file is no zip package at all (python-pptx
    says "Package not found" of a file that is there). *read_from* is the file a
    deck was read from when that is not its name (stdin): the text names the deck
    as the user did."""
    from pptx.exc import PackageNotFoundError

    text = str(exc)
    if isinstance(exc, (CommandError, OSError)):  # worded by us, or naming its own file
        return text
    if read_from is not None:
        named = read_from in text
        text = text.replace(read_from, decks[0])
    else:
        named = any(deck in text for deck in decks)
    not_a_deck = " is not a valid .pptx file: "
    if isinstance(exc, ValueError) and isinstance(exc.__cause__, PackageNotFoundError) and not_a_deck in text:
        return f"{text.partition(not_a_deck)[0]} is not a .pptx file: it is not a zip package"
    return text if named else f"{', '.join(dict.fromkeys(decks))}: {text}"


@contextlib.contextmanager
def naming(*decks: str) -> Iterator[None]:
    """Errors inside the block leave it as CommandError with a message that names the
    deck(s); messages the command line words itself pass unchanged."""
    try:
        yield
    except (CommandError, UsageError):
        raise
    except Exception as exc:
        raise CommandError(deck_message(exc, *decks)) from exc


def names_decks(decks_of: Callable[[argparse.Namespace], Sequence[str]]) -> Callable[[Command], Command]:
    """Decorates a command `run(args)` whose failures should name the decks
    `decks_of(args)` (see `naming`)."""
    def decorate(command: Command) -> Command:
        @functools.wraps(command)
        def run(args: argparse.Namespace) -> int:
            with naming(*decks_of(args)):
                return command(args)
        return run  # type: ignore[return-value]  # same signature as *command*
    return decorate


def warn(message: str) -> None:
    """One warning line on stderr; the run goes on."""
    sys.stderr.write(f"tessaly: warning: {message}\n")
    sys.stderr.flush()


def error_record(deck: str, exc: BaseException, read_from: str | None = None) -> Record:
    return {"deck": deck, "error": deck_message(exc, deck, read_from=read_from), "type": type(exc).__name__}


def write_error_record(record: Record) -> None:
    sys.stderr.write(json.dumps(record, ensure_ascii=False) + "\n")
    sys.stderr.flush()


def add_output_options(parser: argparse.ArgumentParser, pretty: bool = True) -> None:
    if pretty:
        parser.add_argument("--pretty", action="store_true",
                            help="one indented JSON array instead of JSON Lines")


# --- safe writes --------------------------------------------------------------


@contextlib.contextmanager
def _atomic_output(path: str | os.PathLike[str], replace: bool = True) -> Iterator[Path]:
    """Yield a temporary path next to *path*; on success it replaces *path* in one rename
    (with *replace* false it becomes *path* only if no file has that name by then).

    On failure the temporary file is removed and *path* is left as it was. The new file
    gets the mode of the file it replaces, or the usual mode for a new file.
    """
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=path.parent, prefix=f".{path.name}.", suffix=".tmp")
    os.close(fd)
    try:
        yield Path(tmp)
        try:
            mode = path.stat().st_mode & 0o7777
        except FileNotFoundError:
            umask = os.umask(0)
            os.umask(umask)
            mode = 0o666 & ~umask
        os.chmod(tmp, mode)
        if replace:
            os.replace(tmp, path)
        else:
            _place_new(Path(tmp), path)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(tmp)
        raise


def _exists_error(path: str | os.PathLike[str]) -> CommandError:
    return CommandError(f"{path} exists; give --force to overwrite")


def _place_new(tmp: Path, path: Path) -> None:
    """Give the finished *tmp* the name *path* unless a file took that name meanwhile:
    a hard link fails on an existing name where a rename would replace it."""
    try:
        os.link(tmp, path)
    except FileExistsError:
        raise _exists_error(path) from None
    except OSError:  # a file system without hard links: the last check is the one before
        if os.path.lexists(path):
            raise _exists_error(path) from None
        os.replace(tmp, path)
        return
    os.unlink(tmp)


def write_files(planned: Iterable[tuple[Path, bytes]], force: bool) -> None:
    """Write every (path, bytes) of *planned*. Without *force*, refuse before writing
    anything when one of the files exists, naming it; a file that appears while the
    others are written is not replaced either."""
    planned = list(planned)
    if not force:
        for path, _ in planned:
            if os.path.lexists(path):
                raise _exists_error(path)
    for path, data in planned:
        with _atomic_output(path, replace=force) as tmp:
            tmp.write_bytes(data)


def outdir_argument(text: str) -> str:
    if not text.strip():
        raise argparse.ArgumentTypeError("must name a directory, not an empty text")
    return text


# --- passwords ---------------------------------------------------------------


def add_password_options(parser: argparse.ArgumentParser, what: str = "encrypted decks") -> None:
    parser.add_argument("--password", default=None, metavar="PW",
                        help=f"password of {what} (visible in the process list; "
                        "prefer --password-file or TESSALY_PASSWORD)")
    parser.add_argument("--password-file", default=None, metavar="FILE",
                        help="read the password from the first line of FILE")


def given_password(args: argparse.Namespace) -> str | None:
    """The password from --password, --password-file or TESSALY_PASSWORD, in that order; else None."""
    if args.password:
        return str(args.password)
    if args.password_file:
        try:
            with open(args.password_file, encoding="utf-8") as f:
                line = f.readline()
        except OSError as exc:
            raise CommandError(f"cannot read the password file: {exc}") from None
        return line.rstrip("\r\n")
    return os.environ.get("TESSALY_PASSWORD") or None


def is_encrypted(path: str, engine: str | None = None) -> bool:
    """Whether the deck is an OLE compound file, as the module that will open it
    (fastread for the fast *engine*, else tessaly.opener) tells encrypted decks;
    asking that one loads no other reader."""
    import importlib

    reader = importlib.import_module("tessaly.fastread" if engine == "fast" else "tessaly.opener")
    try:
        with open(path, "rb") as f:
            return bool(f.read(4) == reader._OLE_MAGIC)
    except OSError:
        return False


def missing_password_message(deck: str) -> str:
    return (f"{deck} is password-protected: give --password-file FILE, set TESSALY_PASSWORD, "
            "or run on a terminal to be asked (--password PW works too, but shows in the process list)")


def check_password(path: str, label: str, password: str | None, engine: str | None = None) -> None:
    """Raise the command line's own message when an encrypted deck comes without a password."""
    if not password and is_encrypted(path, engine):
        raise CommandError(missing_password_message(label))


def resolve_password(args: argparse.Namespace, paths: Sequence[str]) -> str | None:
    """The password for this run; prompts (without echo) when an encrypted deck has none
    and the terminal is interactive."""
    password = given_password(args)
    if password:
        return password
    encrypted = [p for p in paths if is_encrypted(p, getattr(args, "engine", None))]
    if encrypted and sys.stdin.isatty() and sys.stderr.isatty():
        import getpass

        label = encrypted[0] if len(encrypted) == 1 else f"{len(encrypted)} encrypted decks"
        return getpass.getpass(f"Password for {label}: ") or None
    return None


# --- size limits -----------------------------------------------------------------

_UNITS = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30, "T": 1 << 40}


def size_argument(text: str) -> int:
    """A size in bytes from the command line: a number with an optional binary unit
    (K, M, G, T: powers of 1024, so 500M is 500 MiB), e.g. 1048576, 500M, 4G, 1.5G, 2GiB."""
    match = re.fullmatch(r"\s*(\d+(?:\.\d*)?|\.\d+)\s*([KMGT]?)(?:I?B)?\s*", text, re.IGNORECASE)
    if not match:
        raise argparse.ArgumentTypeError(f"must be a size such as 500M or 4G, not {text!r}")
    number, unit = match.groups()
    size = int(float(number) * _UNITS[unit.upper()]) if "." in number else int(number) * _UNITS[unit.upper()]
    if size <= 0:
        raise argparse.ArgumentTypeError(f"must be a size above zero, not {text!r}")
    return size


def add_limit_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--max-size", type=size_argument, default=None, metavar="SIZE",
                        help="refuse a deck that would inflate to more than SIZE (e.g. 500M, 4G; default 2G), "
                        "before reading it")


def limit_keywords(options: Options) -> dict[str, int]:
    """The keywords that give tessaly.fastread's readers the run's --max-size."""
    max_size = options.get("max_size")
    return {} if max_size is None else {"max_size": max_size}


@contextlib.contextmanager
def size_limit(max_size: int | None) -> Iterator[None]:
    """Within the block, decks opened through tessaly.opener (python-pptx's path) are
    held to *max_size* (None: the library's default), as fastread's are by
    `limit_keywords`."""
    if max_size is None:
        yield
        return
    import tessaly.opener as opener

    kept = opener.MAX_DECK_SIZE
    opener.MAX_DECK_SIZE = max_size
    try:
        yield
    finally:
        opener.MAX_DECK_SIZE = kept


# --- deck inputs ---------------------------------------------------------------


class Inputs:
    """The decks named on the command line: files, folders (searched recursively for
    .pptx, sorted) and `-` (one deck read from stdin into a private temporary file)."""

    def __init__(self, names: Sequence[str]) -> None:
        self.decks: list[tuple[str, str]] = []  # (label, path); the label is the name the user gave, or "-"
        self.several = len(names) > 1
        self._stdin_file: str | None = None
        if names.count("-") > 1:
            raise UsageError("`-` (stdin) can be given only once")
        for name in names:
            if name == "-":
                self.decks.append(("-", self._read_stdin()))
            elif os.path.isdir(name):
                self.several = True
                found = sorted(p for p in Path(name).rglob("*") if p.suffix.lower() == ".pptx" and p.is_file())
                if not found:  # not an error (an empty folder is a valid batch), but worth a word
                    warn(f"no .pptx decks in {name}")
                self.decks.extend((str(p), str(p)) for p in found)
            else:
                self.decks.append((name, name))

    def _read_stdin(self) -> str:
        data = sys.stdin.buffer.read()
        fd, tmp = tempfile.mkstemp(prefix="tessaly-stdin-", suffix=".pptx")
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        self._stdin_file = tmp
        return tmp

    def close(self) -> None:
        if self._stdin_file:
            with contextlib.suppress(OSError):
                os.unlink(self._stdin_file)

    def __enter__(self) -> "Inputs":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()


def deck_outdir(base: str | os.PathLike[str], options: Options, index: int) -> Path:
    """The directory deck number *index* writes its files to: *base*, or with
    several decks its own subdirectory of *base* (see `subdirs`)."""
    outdir = Path(base)
    return outdir / options["subdirs"][index] if options["subdirs"] else outdir


def subdirs(decks: Sequence[tuple[str, str]]) -> list[str]:
    """One output subdirectory name per deck: its stem, made unique by a number."""
    names: list[str] = []
    used: set[str] = set()
    for label, _ in decks:
        stem = "stdin" if label == "-" else Path(label).stem
        name, n = stem, 1
        while name in used:
            n += 1
            name = f"{stem}-{n}"
        used.add(name)
        names.append(name)
    return names


# --- the batch runner ------------------------------------------------------------


def add_batch_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--jobs", "-j", type=positive_int, default=os.process_cpu_count() or 1, metavar="N",
                        help="decks read in parallel by N worker processes (default: the number of cores)")
    parser.add_argument("--fail-fast", action="store_true",
                        help="stop at the first deck that fails")


def positive_int(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"must be a whole number, not {text!r}") from None
    if value <= 0:
        raise argparse.ArgumentTypeError(f"must be a positive number, not {text}")
    return value


class Progress:
    """decks done / total, decks per second and errors so far, redrawn on one stderr line."""

    def __init__(self, total: int, enabled: bool) -> None:
        self.total, self.enabled = total, enabled
        self.done = self.errors = 0
        self.start = time.monotonic()
        self.width = 0

    def step(self, failed: bool) -> None:
        self.done += 1
        self.errors += bool(failed)
        if not self.enabled:
            return
        rate = self.done / max(time.monotonic() - self.start, 1e-9)
        filled = self.done * 24 // max(self.total, 1)
        line = (f"[{'#' * filled}{'.' * (24 - filled)}] {self.done}/{self.total} decks "
                f"{rate:.1f}/s {self.errors} error{'s' if self.errors != 1 else ''}")
        self.width = max(self.width, len(line))
        sys.stderr.write("\r" + line.ljust(self.width))
        sys.stderr.flush()

    def clear(self) -> None:
        """Blank the line, so that other output starts at its beginning; the next step redraws it."""
        if self.enabled and self.width:
            sys.stderr.write("\r" + " " * self.width + "\r")

    def finish(self) -> None:
        self.clear()
        sys.stderr.flush()


def _worker_init() -> None:
    # Ctrl-C reaches the whole process group: the main process alone answers it
    # (status 130), the workers end when it shuts the pool down.
    import signal

    signal.signal(signal.SIGINT, signal.SIG_IGN)


def run_one(work: Work, label: str, path: str, index: int, options: Options) -> Outcome:
    """Runs in the worker: (result, None) or (None, error record)."""
    try:
        with size_limit(options.get("max_size")):
            return work(label, path, index, options), None
    except Exception as exc:
        return None, error_record(label, exc, read_from=path if path != label else None)


@contextlib.contextmanager
def _ordered_map(jobs: int, count: int) -> Iterator[Callable[..., Iterator[Outcome]]]:
    """A `map` that gives results in the order of its inputs: the builtin one for a
    single worker, else a process pool's, shut down (pending decks cancelled) when
    the caller leaves, early or not."""
    if jobs <= 1 or count <= 1:
        yield map
        return
    from concurrent.futures import ProcessPoolExecutor

    pool = ProcessPoolExecutor(max_workers=min(jobs, count), initializer=_worker_init)
    try:
        yield pool.map
    finally:
        pool.shutdown(wait=True, cancel_futures=True)


def run_batch(inputs: Inputs, work: Work, emit: Emit, options: Options, jobs: int, fail_fast: bool) -> int:
    """Run `work(label, path, index, options)` for every deck (in worker processes when
    jobs > 1) and hand each result to `emit(label, result)` in the order of the inputs.

    A deck that fails gives an error record on stderr (or, for a single deck named
    alone, the usual one-line error). Returns the exit status."""
    decks = inputs.decks
    labels, paths = [label for label, _ in decks], [path for _, path in decks]
    progress = Progress(len(decks), sys.stderr.isatty() and len(decks) > 1)
    status = OK
    try:
        with _ordered_map(jobs, len(decks)) as ordered_map:
            outcomes = ordered_map(run_one, repeat(work), labels, paths, range(len(decks)), repeat(options))
            for label, (result, error) in zip(labels, outcomes):
                progress.step(error is not None)
                if error is None:
                    emit(label, result)
                    continue
                status = FAILED
                if inputs.several:
                    progress.clear()
                    write_error_record(error)
                else:
                    sys.stderr.write(f"tessaly: error: {error['error']}\n")
                if fail_fast:
                    break
        return status
    finally:
        progress.finish()


def with_deck(label: str, records: list[Record], several: bool) -> list[Record]:
    if not several:
        return records
    return [{"deck": label, **record} for record in records]


def run_decks(args: argparse.Namespace, work: Work, options: Options,
              emit: Callable[[Inputs], Emit] | None = None, files: bool = False) -> int:
    """Run *work* over the decks named in *args* and print what it gives. Commands that
    write files (*files*) give each deck its own subdirectory when there are several."""
    with Inputs(args.decks) as inputs:
        password = resolve_password(args, [p for _, p in inputs.decks])
        options = {"password": password, "force": getattr(args, "force", False), "several": inputs.several,
                   "max_size": getattr(args, "max_size", None),
                   "subdirs": subdirs(inputs.decks) if files and inputs.several else None, **options}
        writer = RecordWriter(pretty=getattr(args, "pretty", False))

        def emit_records(label: str, records: list[Record]) -> None:
            for record in with_deck(label, records, inputs.several):
                writer.write(record)

        status = run_batch(inputs, work, emit(inputs) if emit else emit_records, options,
                            args.jobs, args.fail_fast)
        writer.close()
        return status

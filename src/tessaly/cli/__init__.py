"""The ``tessaly`` command line: ``tessaly <command> DECK ...``.

Each command prints plain data on stdout: JSON Lines (one record per line) by default,
Markdown for ``md``, one path per line for the commands that write decks. Errors go to
stderr, one line each, without a traceback. Exit statuses: 0 success, 1 failure (any
deck failed), 2 usage error, 130 interrupted, 141 stdout closed early (a pipe).
"""

import argparse
import contextlib
import io
import os
import sys
from collections.abc import Sequence

from tessaly.cli import charts, collator, common, corpus, fonts, markdown, reading, render
from tessaly.cli.common import _atomic_output  # noqa: F401  (kept where callers found it)


def build_parser() -> argparse.ArgumentParser:
    from tessaly import __version__

    parser = argparse.ArgumentParser(prog="tessaly", description="Work with .pptx decks.")
    parser.add_argument("--version", action="version", version=f"tessaly {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    for group in (reading, markdown, corpus, charts, fonts, collator, render):
        group.add_commands(commands)
    return parser


def _quiet_stdout() -> None:
    """After the reader of stdout went away: point stdout at /dev/null so that the
    interpreter's final flush stays silent."""
    try:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        os.close(devnull)
    except (OSError, ValueError):
        pass


def main(argv: Sequence[str] | None = None) -> int:
    # The drawing library loads NumPy, whose BLAS starts a spinning thread per core at
    # import; the commands do no linear algebra, and those threads took cores from the
    # slide workers.  A value the user set stays.
    os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
    parser = build_parser()
    args = parser.parse_args(argv)
    if (getattr(sys.stdout, "encoding", None) or "utf-8").lower().replace("-", "") != "utf8":
        if isinstance(sys.stdout, io.TextIOWrapper):  # not when a caller put another stream there
            with contextlib.suppress(ValueError):
                sys.stdout.reconfigure(encoding="utf-8")
    try:
        # Decks the command opens in this process are held to --max-size too.
        with common.size_limit(getattr(args, "max_size", None)):
            status = args.run(args)
        sys.stdout.flush()
    except BrokenPipeError:
        _quiet_stdout()
        return common.CLOSED_PIPE
    except KeyboardInterrupt:
        return common.INTERRUPTED
    except common.UsageError as exc:
        print(f"tessaly: error: {exc}", file=sys.stderr)
        return common.USAGE
    except Exception as exc:  # one clear line for the user, no traceback
        print(f"tessaly: error: {exc}", file=sys.stderr)
        return common.FAILED
    return status if status is not None else common.OK


def run() -> None:
    """The ``tessaly`` command: `main`, then an exit that leaves out tearing the
    interpreter down. Freeing an open deck's objects, its drawing library and its
    modules one by one took a tenth of a second after a command had done its work; the
    exit handlers (multiprocessing's, temporary files', coverage's) still run."""
    status = main()
    try:
        sys.stdout.flush()
        sys.stderr.flush()
    except (OSError, ValueError):  # a stream already gone: the ordinary exit copes with it
        sys.exit(status)
    import atexit

    atexit._run_exitfuncs()
    os._exit(status)


"""The ``tessaly`` command line: ``tessaly <command> DECK ...``.

Each subcommand prints plain data (JSON, or one path per line) on stdout.
Failures print one line on stderr and exit with status 1, without a traceback.
"""

import argparse
import json
import sys


def _print_json(data):
    json.dump(data, sys.stdout, indent=2, ensure_ascii=False)
    sys.stdout.write("\n")


def _text(args):
    from tessaly.extract import extract_text

    _print_json(extract_text(args.deck, password=args.password))


def _add_deck(parser, password=True):
    parser.add_argument("deck", help="path of the .pptx deck")
    if password:
        parser.add_argument("--password", default=None, help="password of an encrypted deck")


def build_parser():
    parser = argparse.ArgumentParser(prog="tessaly", description="Work with .pptx decks.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    text = commands.add_parser("text", help="slide titles, texts and notes as JSON")
    _add_deck(text)
    text.set_defaults(run=_text)

    return parser


def main(argv=None):
    args = build_parser().parse_args(argv)
    try:
        args.run(args)
    except KeyboardInterrupt:
        return 130
    except Exception as exc:  # one clear line for the user, no traceback
        print(f"tessaly: error: {exc}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

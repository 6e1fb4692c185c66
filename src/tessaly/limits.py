"""The error both deck readers raise when an untrusted deck would inflate past a limit."""


class DeckTooLarge(ValueError):
    """A deck, or one of its parts, declares an inflated size over a limit (or a
    compression ratio no real deck has); refused before anything is inflated.

    The message names the deck and the part, the size and the limit. Found as
    tessaly.opener.DeckTooLarge and tessaly.fastread.DeckTooLarge as well."""

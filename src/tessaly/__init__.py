"""tessaly: read, render and rearrange .pptx decks from Python."""

__version__ = "0.1.0"


def __getattr__(name: str) -> type:
    # `tessaly.function` is the type of every native tessaly function, so that
    # pickle finds it by name; it is made by the first native module imported.
    if name == "function":
        from tessaly.opener import open_presentation

        return type(open_presentation)
    raise AttributeError(f"module 'tessaly' has no attribute {name!r}")

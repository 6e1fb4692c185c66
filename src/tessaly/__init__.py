"""tessaly: read, render and rearrange .pptx decks from Python."""

__version__ = "0.1.0"

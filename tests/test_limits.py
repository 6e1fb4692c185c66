"""Untrusted decks cannot take the machine down: both readers refuse, from the sizes the
zip's central directory declares and before inflating anything, a deck or a part over
a limit, or one compressed past what real decks are."""

import io
import json
import random
import os
import re
import struct
import subprocess
import sys
import zipfile
import zlib

import pytest
from pptx import Presentation

import tessaly.extract as extract
import tessaly.fastread as fastread
import tessaly.opener as opener
from conftest import encrypt
from tessaly.cli.common import size_argument
from tessaly.limits import DeckTooLarge

GiB, MiB = 1 << 30, 1 << 20
SLIDE = "ppt/slides/slide1.xml"
FAST_READERS = [fastread.extract_text, fastread.extract_tables, fastread.extract_metadata, fastread.read,
                fastread.read_pictures, fastread.read_charts, fastread._slides]


# --- decks written member by member, with any sizes declared ------------------------

def deflated(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def spaces_stream(size, chunk=MiB):
    """(raw deflate stream of `size` spaces, its CRC), without holding them: one chunk
    compressed after a full flush is the same bytes every time."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = c.compress(b" " * chunk) + c.flush(zlib.Z_FULL_FLUSH)
    crc, piece = 0, b" " * chunk
    for _ in range(size // chunk):
        crc = zlib.crc32(piece, crc)
    rest = b" " * (size % chunk)
    return block * (size // chunk) + deflated(rest), zlib.crc32(rest, crc)


def write_zip(path, members):
    """members: (name, packed bytes, declared size, crc, method)."""
    out, central = io.BytesIO(), []
    for name, packed, size, crc, method in members:
        n, at = name.encode(), out.tell()
        out.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, len(packed), size, len(n), 0))
        out.write(n + packed)
        central.append(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc, len(packed),
                                   size, len(n), 0, 0, 0, 0, 0, at) + n)
    directory, start = b"".join(central), out.tell()
    out.write(directory)
    out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(central), len(central), len(directory), start, 0))
    path.write_bytes(out.getvalue())
    return path


def deck_members(**replace):
    """A one-slide deck's members; `replace` maps a member name to its (packed, size, crc)."""
    prs = Presentation()
    prs.slides.add_slide(prs.slide_layouts[1]).shapes.title.text = "Hello"
    buf = io.BytesIO()
    prs.save(buf)
    members = []
    with zipfile.ZipFile(buf) as z:
        for info in z.infolist():
            data = z.read(info.filename)
            packed, size, crc = replace.pop(info.filename, (deflated(data), len(data), zlib.crc32(data)))
            members.append((info.filename, packed, size, crc, 8))
    members += [(name, packed, size, crc, 8) for name, (packed, size, crc) in replace.items()]
    return members


@pytest.fixture(scope="module")
def bomb(tmp_path_factory):
    """A 1 MB deck whose slide part inflates to 1 GiB of spaces."""
    packed, crc = spaces_stream(GiB)
    return write_zip(tmp_path_factory.mktemp("bomb") / "bomb.pptx", deck_members(**{SLIDE: (packed, GiB, crc)}))


@pytest.fixture(scope="module")
def plain(tmp_path_factory):
    return write_zip(tmp_path_factory.mktemp("plain") / "plain.pptx", deck_members())


def sizes(path):
    with zipfile.ZipFile(path) as z:
        return {i.filename: i.file_size for i in z.infolist()}


def both_engines(path, **limits):
    """Every reader on `path`, python-pptx's path with the limits as opener's globals."""
    calls = [lambda fn=fn: fn(path, **limits) for fn in FAST_READERS]
    calls.append(lambda: fastread.read(path.read_bytes(), **limits))
    globals_ = {"max_size": "MAX_DECK_SIZE", "max_part_size": "MAX_PART_SIZE"}
    saved = {name: getattr(opener, name) for name in globals_.values()}
    for key, value in limits.items():
        setattr(opener, globals_[key], value)
    try:
        for call in calls + [lambda: opener.open_presentation(path), lambda: extract.extract_text(path)]:
            yield call
    finally:
        for name, value in saved.items():
            setattr(opener, name, value)


XML_LIMIT = "over the 268435456-byte limit for an XML part"


def test_the_error_is_one_value_error_found_by_both_modules():
    assert issubclass(DeckTooLarge, ValueError)
    assert opener.DeckTooLarge is fastread.DeckTooLarge is DeckTooLarge
    assert (opener.MAX_DECK_SIZE, opener.MAX_PART_SIZE, opener.MAX_RATIO) == (2 * GiB, 256 * MiB, 500)


def test_a_bomb_is_refused_by_every_reader_with_one_message(bomb):
    assert bomb.stat().st_size < 1.1 * MiB
    expected = f"{bomb}: part {SLIDE} inflates to {GiB} bytes, {XML_LIMIT}"
    for call in both_engines(bomb):
        with pytest.raises(DeckTooLarge) as info:
            call()
        assert str(info.value) in (expected, expected.replace(str(bomb), "<bytes>"))
        assert info.value.__cause__ is None


# The call runs in a fresh interpreter, whose peak memory (ru_maxrss, native
# allocations included) and CPU time are read before and after.
MEASURE = """
import resource, sys, time
import tessaly.opener, tessaly.fastread, tessaly.extract, pptx
before, start = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, time.process_time()
try:
    {call}
    outcome = "returned"
except Exception as exc:
    outcome = type(exc).__name__
print(outcome, (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) // 1024, time.process_time() - start)
"""


# Under AddressSanitizer memory and time are the sanitizer's: only outcomes are checked.
SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")


def measured(call, path):
    code = MEASURE.format(call=call.format(path=str(path)))
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
    return out[0], int(out[1]), float(out[2])


ENGINE_CALLS = ["tessaly.opener.open_presentation({path!r})", "tessaly.fastread.read({path!r})",
                "tessaly.fastread.read(open({path!r}, 'rb').read())", "tessaly.extract.extract_text({path!r})"]


@pytest.mark.parametrize("call", ENGINE_CALLS)
def test_a_bomb_costs_no_memory_or_time(bomb, call):
    # Unguarded, both engines took 2.1 GB and 4 to 6 seconds before python-pptx's parser gave up.
    outcome, grown_mib, seconds = measured(call, bomb)
    assert outcome == "DeckTooLarge"
    assert SANITIZED or (grown_mib < 64 and seconds < 1)


def test_a_directory_declaring_a_bomb_is_refused_unread(tmp_path):
    # The sizes declared are what counts: a few KB that claim 1 GiB never get inflated.
    deck = write_zip(tmp_path / "claims.pptx", deck_members(**{SLIDE: (deflated(b"<p:sld/>"), GiB, 0)}))
    assert deck.stat().st_size < 64 * 1024
    for call in both_engines(deck):
        with pytest.raises(DeckTooLarge, match=f"part {SLIDE} inflates to {GiB} bytes"):
            call()


@pytest.fixture(scope="module")
def lying(tmp_path_factory):
    """Decks whose slide's data inflates to 256 MiB of spaces while the directory declares
    (a) the slide's real size, a lie the packed size gives away, or (b) the packed size
    itself, as honest as an incompressible part looks."""
    where = tmp_path_factory.mktemp("lying")
    real = sizes(write_zip(where / "plain.pptx", deck_members()))[SLIDE]
    packed, _ = spaces_stream(256 * MiB)
    return {
        "declares its real size": (write_zip(where / "a.pptx", deck_members(**{SLIDE: (packed, real, 0)})),
                                   f"part {SLIDE} declares {real} bytes but packs {len(packed)}, more than "
                                   f"compression makes of {real} bytes: its size cannot be trusted"),
        "declares its packed size": (write_zip(where / "b.pptx", deck_members(**{SLIDE: (packed, len(packed), 0)})),
                                     f"part {SLIDE} inflates to more than the {len(packed)} bytes it declares"),
    }


@pytest.mark.parametrize("lie", ["declares its real size", "declares its packed size"])
@pytest.mark.parametrize("call", ENGINE_CALLS)
def test_a_member_inflating_past_its_declared_size_is_refused(lying, lie, call):
    # zipfile cuts a member at its declared size only after inflating what one read
    # gives (up to 2 GiB): unguarded, (b) took 2.1 GB in both engines.
    deck, message = lying[lie]
    outcome, grown_mib, _ = measured(call, deck)
    assert outcome == "DeckTooLarge" and (SANITIZED or grown_mib < 64)
    for read in (opener.open_presentation, fastread.read):
        with pytest.raises(DeckTooLarge) as info:
            read(deck)
        assert str(info.value) == f"{deck}: {message}"


def test_honest_parts_inflated_beforehand_pass(tmp_path, lying):
    # An incompressible part looks like lie (b) until it is inflated: it must pass, in
    # a plain deck and in an encrypted one (checked from the decrypted buffer).
    noise = random.Random(1).randbytes(300_000)
    deck = write_zip(tmp_path / "noise.pptx",
                     deck_members(**{"ppt/media/noise.bin": (deflated(noise), len(noise), zlib.crc32(noise))}))
    locked = tmp_path / "locked.pptx"
    encrypt(deck, locked, "pw")
    for call in both_engines(deck):
        call()
    assert len(opener.open_presentation(locked, "pw").slides) == 1
    encrypt(lying["declares its packed size"][0], locked, "pw")
    with pytest.raises(DeckTooLarge, match="bytes it declares"):
        opener.open_presentation(locked, "pw")


def test_a_small_lie_fails_the_crc_in_both_engines(tmp_path):
    # Within what compression could pack, a lie is left to the readers: each stops at the
    # declared size and the CRC refuses the part.
    real = next(m for m in deck_members() if m[0] == SLIDE)
    lying = write_zip(tmp_path / "small-lie.pptx",
                      deck_members(**{SLIDE: (deflated(b"<" * (real[2] + 4000)), real[2], real[3])}))
    for read in (opener.open_presentation, fastread.extract_text):
        with pytest.raises(ValueError, match="is not a valid .pptx file: Bad CRC-32") as info:
            read(lying)
        assert not isinstance(info.value, DeckTooLarge)


def _limit_cases(plain):
    biggest, part = max((size, name) for name, size in sizes(plain).items() if name.endswith(".xml"))
    total = sum(sizes(plain).values())
    return [
        # (limits, message after the deck's name, None where the deck passes)
        ({"max_part_size": biggest}, None),
        ({"max_part_size": biggest - 1}, f"part {part} inflates to {biggest} bytes, over the {biggest - 1}-byte limit "
                                         "for an XML part"),
        ({"max_size": total}, None),
        ({"max_size": total - 1}, f"the deck inflates to {total} bytes, over the {total - 1}-byte limit for a deck"),
    ]


@pytest.mark.parametrize("case", range(4))
def test_limits_hold_at_their_value_and_refuse_one_byte_over(plain, case):
    limits, message = _limit_cases(plain)[case]
    for call in both_engines(plain, **limits):
        if message is None:
            call()
            continue
        with pytest.raises(DeckTooLarge) as info:
            call()
        assert str(info.value) in (f"{plain}: {message}", f"<bytes>: {message}")


@pytest.mark.parametrize("name, refused", [("ppt/big.xml.rels", True), ("ppt/big.XML", True), ("ppt/big.bin", False)])
def test_which_parts_are_xml_parts(tmp_path, name, refused):
    data = b"<x/>" + b" " * 60000  # past every other part of the deck
    deck = write_zip(tmp_path / "big.pptx", deck_members(**{name: (deflated(data), len(data), zlib.crc32(data))}))
    for call in both_engines(deck, max_part_size=len(data) - 1):
        if not refused:
            call()
            continue
        with pytest.raises(DeckTooLarge, match=f"part {name} inflates to {len(data)} bytes"):
            call()


@pytest.mark.parametrize("size, refused", [(2 * MiB, True), (MiB - 1, False)])
def test_a_ratio_no_real_deck_has_is_refused_above_a_floor(tmp_path, size, refused):
    # Spaces compress near deflate's 1032:1; real producers' parts stay below 40:1, and a
    # generated table of empty cells near 260:1.
    packed, crc = spaces_stream(size)
    deck = write_zip(tmp_path / "ratio.pptx", deck_members(**{"ppt/media/blank.bin": (packed, size, crc)}))
    for call in both_engines(deck):
        if not refused:
            call()
            continue
        with pytest.raises(DeckTooLarge) as info:
            call()
        assert str(info.value).endswith(f": part ppt/media/blank.bin inflates to {size} bytes from {len(packed)}, "
                                        "over the 500:1 limit for compression")


def test_limits_are_read_at_each_call_and_checked(plain, monkeypatch):
    class Refused(DeckTooLarge):
        pass

    monkeypatch.setattr(opener, "DeckTooLarge", Refused)
    monkeypatch.setattr(opener, "MAX_DECK_SIZE", 1000)
    with pytest.raises(Refused, match="over the 1000-byte limit for a deck"):
        opener.open_presentation(plain)
    for value, error, message in [("2G", TypeError, "MAX_DECK_SIZE must be an int (a number of bytes), not str"),
                                  (-1, ValueError, "MAX_DECK_SIZE must not be negative, not -1")]:
        monkeypatch.setattr(opener, "MAX_DECK_SIZE", value)
        with pytest.raises(error, match=re.escape(message)):
            opener.open_presentation(plain)
    with pytest.raises(ValueError, match="max_part_size must not be negative, not -5"):
        fastread.read(plain, max_part_size=-5)
    assert len(fastread.read(plain, max_size=10**30).text) == 1  # far past any size: no limit


# --- encrypted decks: the package's own size, then the decrypted package ------------

def test_an_encrypted_bomb_is_refused_after_decryption(tmp_path):
    inner = write_zip(tmp_path / "inner.pptx", deck_members(**{SLIDE: (deflated(b"<p:sld/>"), GiB, 0)}))
    locked = tmp_path / "locked.pptx"
    encrypt(inner, locked, "pw")
    for read in (lambda p: opener.open_presentation(p, "pw"), lambda p: fastread.extract_text(p, password="pw"),
                 lambda p: fastread.read(p.read_bytes(), password="pw")):
        with pytest.raises(DeckTooLarge) as info:
            read(locked)
        assert str(info.value).split(": ", 1)[1] == f"part {SLIDE} inflates to {GiB} bytes, {XML_LIMIT}"


def test_an_encrypted_package_over_the_limit_is_not_decrypted(plain, tmp_path, monkeypatch):
    locked = tmp_path / "locked.pptx"
    encrypt(plain, locked, "pw")
    size = locked.stat().st_size
    message = f"the file is {size} bytes, over the {size - 1}-byte limit for a deck"
    with pytest.raises(DeckTooLarge, match=message):
        fastread.read(locked, password="pw", max_size=size - 1)
    monkeypatch.setattr(opener, "MAX_DECK_SIZE", size - 1)
    with pytest.raises(DeckTooLarge) as info:
        opener.open_presentation(locked, "pw")
    assert str(info.value) == f"{locked}: {message}"
    # Without a password the deck still asks for one first.
    with pytest.raises(ValueError, match="is password-protected"):
        opener.open_presentation(locked)


# --- the command line ------------------------------------------------------------------

TESSALY = [sys.executable, "-m", "tessaly"]


def cli(*argv):
    return subprocess.run([*TESSALY, *map(str, argv)], capture_output=True, text=True)


@pytest.mark.parametrize("engine", ["fast", "pptx"])
def test_cli_reports_a_bomb_as_a_deck_error_and_goes_on(bomb, plain, engine):
    alone = cli("text", bomb, "--engine", engine)
    assert alone.returncode == 1 and alone.stdout == ""
    assert alone.stderr == f"tessaly: error: {bomb}: part {SLIDE} inflates to {GiB} bytes, {XML_LIMIT}\n"
    batch = cli("meta", bomb, plain, "--engine", engine, "-j", "1")
    assert batch.returncode == 1
    assert [json.loads(line)["deck"] for line in batch.stdout.splitlines()] == [str(plain)]
    error = json.loads(batch.stderr)
    assert error["deck"] == str(bomb) and error["type"] == "DeckTooLarge" and XML_LIMIT in error["error"]


@pytest.mark.parametrize("command", [["text"], ["text", "--engine", "pptx"], ["md"], ["split", "{out}"],
                                     ["reorder", "1", "-o", "{out}/x.pptx"], ["charts", "{out}"]])
def test_cli_max_size_reaches_every_reader(plain, tmp_path, command):
    argv = [part.format(out=tmp_path / "out") for part in command]
    args = [argv[0], plain, *argv[1:]] if argv[0] != "md" else argv + [plain]
    refused = cli(*args, "--max-size", "1K")
    assert refused.returncode == 1
    assert "over the 1024-byte limit for a deck" in refused.stderr and "Traceback" not in refused.stderr
    assert cli(*args, "--max-size", "4G").returncode == 0


@pytest.mark.parametrize("text, size", [("1048576", MiB), ("500M", 500 * MiB), ("4G", 4 * GiB), ("4g", 4 * GiB),
                                        ("1.5G", 3 * GiB // 2), ("2GiB", 2 * GiB), ("64KB", 64 * 1024),
                                        ("1T", 1 << 40)])
def test_sizes_with_units(text, size):
    assert size_argument(text) == size


@pytest.mark.parametrize("text", ["", "abc", "-1G", "0", "4X", "1e9"])
def test_sizes_that_are_no_size_are_usage_errors(plain, text):
    result = cli("text", plain, "--max-size", text)
    assert result.returncode == 2 and "--max-size" in result.stderr

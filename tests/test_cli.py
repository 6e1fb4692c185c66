"""The installed `tessaly` console script, run in a subprocess: exit status, stdout, stderr."""

import json
import os
import re
import select
import subprocess
import sys
import time
from pathlib import Path

import pytest
from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.util import Emu

from conftest import add_textbox, blank_slide, encrypt, png_bytes
from tessaly import __version__
from tessaly.extract import extract_metadata, extract_tables, extract_text

TESSALY = str(Path(sys.executable).parent / "tessaly")
ROOT = Path(__file__).resolve().parent.parent


def run(*argv, stdin=None, env=None, cwd=None):
    full_env = {k: v for k, v in os.environ.items() if k != "TESSALY_PASSWORD"}
    full_env.update(env or {})
    result = subprocess.run([TESSALY, *map(str, argv)], input=stdin, capture_output=True,
                            env=full_env, cwd=cwd, timeout=120)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def lines(out):
    return [json.loads(line) for line in out.splitlines()]


def text_deck(path, texts, notes=None):
    prs = Presentation()
    for k, text in enumerate(texts):
        slide = blank_slide(prs)
        add_textbox(slide, text)
        if notes:
            slide.notes_slide.notes_text_frame.text = notes[k]
    prs.save(path)
    return path


@pytest.fixture(scope="module")
def decks(tmp_path_factory):
    """A folder: b.pptx, a.pptx, sub/c.pptx (and a file that is no deck)."""
    root = tmp_path_factory.mktemp("folder")
    (root / "sub").mkdir()
    text_deck(root / "b.pptx", ["B1", "B2"])
    text_deck(root / "a.pptx", ["A1"])
    text_deck(root / "sub" / "c.pptx", ["C1", "C2", "C3"])
    (root / "notes.txt").write_text("not a deck")
    return root


@pytest.fixture(scope="module")
def table_deck(tmp_path_factory):
    prs = Presentation()
    slide = blank_slide(prs)
    for top, rows in ((0, [["Name", "Value"], ["a|b", "1"]]), (2_000_000, [["x,y", 'say "hi"']])):
        shape = slide.shapes.add_table(len(rows), 2, Emu(0), Emu(top), Emu(3_000_000), Emu(800_000))
        for r, row in enumerate(rows):
            for c, text in enumerate(row):
                shape.table.cell(r, c).text = text
    path = tmp_path_factory.mktemp("tables") / "tables.pptx"
    prs.save(path)
    return path


@pytest.fixture(scope="module")
def locked(tmp_path_factory):
    root = tmp_path_factory.mktemp("locked")
    return encrypt(text_deck(root / "plain.pptx", ["secret text"]), root / "locked.pptx", "pw")


# --- output conventions ---------------------------------------------------------


def test_text_is_json_lines_and_pretty_is_one_array(decks):
    deck = decks / "b.pptx"
    status, out, err = run("text", deck)
    assert (status, err) == (0, "")
    assert lines(out) == extract_text(deck)
    assert all(line == json.dumps(r, ensure_ascii=False) for line, r in zip(out.splitlines(), lines(out)))
    status, out, err = run("text", deck, "--pretty")
    assert (status, err) == (0, "") and json.loads(out) == extract_text(deck) and out.startswith("[\n  {")


def test_json_lines_keep_unicode(tmp_path):
    deck = text_deck(tmp_path / "u.pptx", ["Grüße 日本"])
    status, out, _ = run("text", deck)
    assert status == 0 and "Grüße 日本" in out


def test_meta_is_one_record(decks):
    status, out, _ = run("meta", decks / "a.pptx")
    assert status == 0 and lines(out) == [extract_metadata(decks / "a.pptx")]


def test_tables_as_csv_blocks(table_deck):
    assert lines(run("tables", table_deck)[1]) == extract_tables(table_deck)
    status, out, err = run("tables", table_deck, "--csv")
    assert (status, err) == (0, "")
    assert out == 'Name,Value\na|b,1\n\n"x,y","say ""hi"""\n'


def test_tables_csv_dir_writes_one_file_per_table_and_keeps_existing_files(table_deck, tmp_path):
    outdir = tmp_path / "csv"
    status, out, err = run("tables", table_deck, "--csv-dir", outdir)
    assert (status, err) == (0, "")
    assert lines(out) == [{"slide": 1, "table": k, "path": str(outdir / f"slide1_table{k}.csv")} for k in (1, 2)]
    assert (outdir / "slide1_table2.csv").read_text() == '"x,y","say ""hi"""\n'
    (outdir / "slide1_table1.csv").unlink()
    (outdir / "slide1_table2.csv").write_text("mine")
    status, out, err = run("tables", table_deck, "--csv-dir", outdir)
    assert (status, out) == (1, "") and str(outdir / "slide1_table2.csv") in err and "--force" in err
    assert [p.name for p in outdir.iterdir()] == ["slide1_table2.csv"]  # nothing written at all
    assert (outdir / "slide1_table2.csv").read_text() == "mine"
    assert run("tables", table_deck, "--csv-dir", outdir, "--force")[0] == 0
    assert (outdir / "slide1_table2.csv").read_text().startswith('"x,y"')


def test_version():
    assert run("--version") == (0, f"tessaly {__version__}\n", "")


@pytest.mark.parametrize("argv, message", [
    ([], "the following arguments are required: COMMAND"),
    (["text"], "the following arguments are required: DECK"),
    (["text", "x.pptx", "--no-such-option"], "unrecognized arguments: --no-such-option"),
    (["images", "x.pptx", ""], "argument OUTDIR: must name a directory"),
    (["images", "x.pptx", "  "], "argument OUTDIR: must name a directory"),
    (["text", "x.pptx", "--jobs", "0"], "argument --jobs/-j: must be a positive number, not 0"),
    (["md", "x.pptx", "--images", ""], "argument --images: must name a directory"),
    (["tables", "x.pptx", "--csv", "--csv-dir", "d"], "argument --csv-dir: not allowed with argument --csv"),
])
def test_usage_errors_exit_2(tmp_path, argv, message):
    status, out, err = run(*argv, cwd=tmp_path)
    assert (status, out) == (2, "")
    assert err.startswith("usage: tessaly") and message in err
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("size", ["0", "-5", "65536", "100000"])
def test_font_size_out_of_range(size):
    assert run("font", "Calibri", "--size", size) == (
        2, "", f"tessaly: error: font: --size must be 1 to 65535 pixels, got {size}\n")


@pytest.mark.parametrize("size", ["1", "65535"])
def test_font_size_limits_accepted(size):
    status, out, err = run("font", "Calibri", "--size", size)
    assert (status, err) == (0, "") and lines(out)[0]["size"] == int(size)
    assert lines(out)[0]["match"] in ("found", "substituted", "fallback")


def test_closed_pipe_ends_quietly(tmp_path):
    deck = text_deck(tmp_path / "big.pptx", [f"slide {k} " + "x" * 200 for k in range(400)])
    proc = subprocess.Popen([TESSALY, "text", str(deck)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    proc.stdout.readline()
    proc.stdout.close()
    err = proc.stderr.read()
    assert proc.wait(timeout=60) == 141 and err == b""


# --- many decks -------------------------------------------------------------------


def folder_records(root):
    expected = []
    for name in ("a.pptx", "b.pptx", "sub/c.pptx"):
        expected += [{"deck": str(root / name), **r} for r in extract_text(root / name)]
    return expected


@pytest.mark.parametrize("jobs", ["1", "2", "3"])
def test_folder_is_searched_recursively_in_sorted_order(decks, jobs):
    status, out, err = run("text", decks, "--jobs", jobs)
    assert (status, err) == (0, "")
    assert lines(out) == folder_records(decks)


def test_several_inputs_keep_their_order_and_stdin(decks):
    deck_b, deck_c = decks / "b.pptx", decks / "sub" / "c.pptx"
    status, out, err = run("meta", deck_c, "-", deck_b, stdin=(decks / "a.pptx").read_bytes())
    assert (status, err) == (0, "")
    assert [(r["deck"], r["slide_count"]) for r in lines(out)] == [(str(deck_c), 3), ("-", 1), (str(deck_b), 2)]
    status, out, err = run("text", "-", stdin=deck_b.read_bytes())
    assert (status, err) == (0, "") and lines(out) == extract_text(deck_b)  # one deck: no deck field
    assert run("text", "-", "-", stdin=b"") == (2, "", "tessaly: error: `-` (stdin) can be given only once\n")


def test_a_folder_with_one_deck_still_names_it(tmp_path):
    deck = text_deck(tmp_path / "only.pptx", ["x"])
    assert lines(run("meta", tmp_path)[1])[0]["deck"] == str(deck)


def test_a_folder_without_decks_says_so_and_is_no_error(decks, tmp_path):
    (tmp_path / "notes.txt").write_text("no deck here")
    assert run("text", tmp_path) == (0, "", f"tessaly: warning: no .pptx decks in {tmp_path}\n")
    status, out, err = run("meta", tmp_path, decks / "a.pptx")
    assert status == 0 and len(lines(out)) == 1 and err == f"tessaly: warning: no .pptx decks in {tmp_path}\n"


@pytest.fixture
def with_bad(decks, tmp_path):
    bad = tmp_path / "bad.pptx"
    bad.write_text("no deck")
    return [decks / "a.pptx", bad, tmp_path / "missing.pptx", decks / "b.pptx"]


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_failed_decks_give_error_records_and_the_run_goes_on(with_bad, jobs):
    status, out, err = run("text", *with_bad, "--jobs", jobs)
    assert status == 1
    assert [r["deck"] for r in lines(out)] == [str(with_bad[0])] + [str(with_bad[3])] * 2
    errors = lines(err)
    assert [(e["deck"], e["type"]) for e in errors] == [(str(with_bad[1]), "ValueError"),
                                                        (str(with_bad[2]), "FileNotFoundError")]
    assert errors[0]["error"] == f"{with_bad[1]} is not a .pptx file: it is not a zip package"


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_fail_fast_stops_at_the_first_failure(with_bad, jobs):
    status, out, err = run("text", *with_bad, "--jobs", jobs, "--fail-fast")
    assert status == 1
    assert [r["deck"] for r in lines(out)] == [str(with_bad[0])]
    assert [e["deck"] for e in lines(err)] == [str(with_bad[1])]


def test_a_single_failing_deck_is_one_line(tmp_path):
    assert run("text", tmp_path / "missing.pptx") == (
        1, "", f"tessaly: error: [Errno 2] No such file or directory: '{tmp_path / 'missing.pptx'}'\n")


def run_on_terminal(argv, answer=None, env=None):
    """Run the command with a pseudo-terminal as stdin and stderr; stdout is a pipe.
    Types *answer* when a prompt appears. Returns (status, stdout, terminal output)."""
    import pty

    main_fd, child_fd = pty.openpty()
    full_env = {k: v for k, v in os.environ.items() if k != "TESSALY_PASSWORD"}
    full_env.update(env or {})
    proc = subprocess.Popen([TESSALY, *map(str, argv)], stdin=child_fd, stderr=child_fd,
                            stdout=subprocess.PIPE, env=full_env, start_new_session=True)
    os.close(child_fd)
    seen, deadline = b"", time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([main_fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(main_fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            if answer is not None and b"Password for" in seen:
                os.write(main_fd, answer.encode() + b"\n")
                answer = None
        elif proc.poll() is not None:
            break
    out = proc.stdout.read()
    status = proc.wait(timeout=60)
    os.close(main_fd)
    return status, out.decode(), seen.decode(errors="replace")


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_progress_bar_only_on_a_terminal(decks, jobs):
    status, out, terminal = run_on_terminal(["text", decks, "--jobs", jobs])
    assert status == 0 and lines(out) == folder_records(decks)
    assert "3/3 decks" in terminal and "0 errors" in terminal
    status, out, err = run("text", decks)
    assert status == 0 and err == ""


# --- passwords -----------------------------------------------------------------


@pytest.mark.parametrize("how", ["option", "file", "environment", "file beats environment"])
def test_password_sources(locked, tmp_path, how):
    pw_file = tmp_path / "pw.txt"
    pw_file.write_text("pw\nsecond line ignored\n")
    argv, env = ["text", locked], {}
    if how == "option":
        argv += ["--password", "pw"]
    if how.startswith("file"):
        argv += ["--password-file", pw_file]
    if "environment" in how:
        env["TESSALY_PASSWORD"] = "wrong" if how.startswith("file") else "pw"
    status, out, err = run(*argv, env=env)
    assert (status, err) == (0, "") and lines(out)[0]["texts"] == ["secret text"]


@pytest.mark.parametrize("command", [
    ["text", "{deck}"], ["meta", "{deck}"], ["md", "{deck}"], ["images", "{deck}", "{tmp}/img"],
    ["charts", "{deck}", "{tmp}/charts"], ["split", "{deck}", "{tmp}/parts"],
    ["delete", "{deck}", "1", "-o", "{tmp}/out.pptx"],
])
def test_missing_password_names_the_ways_to_give_it(locked, tmp_path, command):
    argv = [a.format(deck=locked, tmp=tmp_path) for a in command]
    status, out, err = run(*argv)
    assert (status, out) == (1, "")
    assert err == (f"tessaly: error: {locked} is password-protected: give --password-file FILE, set "
                   "TESSALY_PASSWORD, or run on a terminal to be asked (--password PW works too, but "
                   "shows in the process list)\n")
    assert list(tmp_path.iterdir()) == []


def test_wrong_password_from_the_environment(locked):
    status, out, err = run("text", locked, env={"TESSALY_PASSWORD": "nope"})
    assert status == 1 and out == "" and err.startswith(f"tessaly: error: wrong password for {locked}")


def test_password_prompt_on_a_terminal_does_not_echo(locked):
    status, out, terminal = run_on_terminal(["text", locked], answer="pw")
    assert status == 0 and lines(out)[0]["texts"] == ["secret text"]
    assert f"Password for {locked}: " in terminal and "pw" not in terminal.split("Password for")[1]


def test_no_prompt_for_plain_decks_on_a_terminal(decks):
    status, out, terminal = run_on_terminal(["meta", decks / "a.pptx"])
    assert status == 0 and "Password" not in terminal


# --- images ---------------------------------------------------------------------


@pytest.fixture
def picture_deck(tmp_path):
    """Slide 1: red, a picture whose bytes are no image, red again; slide 2: a group with blue."""
    import io

    prs = Presentation()
    slide = blank_slide(prs)
    red = slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    broken = slide.shapes.add_picture(io.BytesIO(png_bytes("green")), 0, 0)
    slide.shapes.add_picture(io.BytesIO(png_bytes("red")), 0, 0)
    group = blank_slide(prs).shapes.add_group_shape()
    blue = group.shapes.add_picture(io.BytesIO(png_bytes("blue")), 0, 0)
    path = tmp_path / "pictures.pptx"
    prs.save(path)
    # Make the second picture's image bytes unreadable as an image.
    import zipfile

    member = broken.part.related_part(broken._element.blipFill.blip.rEmbed).partname.lstrip("/")
    with zipfile.ZipFile(path) as z:
        items = {n: z.read(n) for n in z.namelist()}
    items[member] = b"not an image"
    with zipfile.ZipFile(path, "w") as z:
        for name, data in items.items():
            z.writestr(name, data)
    return path, red.shape_id, broken.shape_id, blue.shape_id


def test_images_report_written_and_skipped_pictures(picture_deck, tmp_path):
    deck, red, broken, blue = picture_deck
    outdir = tmp_path / "out"
    status, out, err = run("images", deck, outdir)
    assert (status, err) == (0, "")
    records = lines(out)
    assert [(r["slide"], r["shape_id"], r["path"]) for r in records] == [
        (1, red, str(outdir / f"slide1_{red}.png")), (1, broken, None), (2, blue, str(outdir / f"slide2_{blue}.png"))]
    assert records[1]["skipped"] and records[0]["skipped"] is None
    assert sorted(p.name for p in outdir.iterdir()) == sorted([f"slide1_{red}.png", f"slide2_{blue}.png"])


def test_images_never_overwrite_without_force(picture_deck, tmp_path):
    deck, red, _, blue = picture_deck
    outdir = tmp_path / "out"
    outdir.mkdir()
    (outdir / f"slide2_{blue}.png").write_bytes(b"mine")
    status, out, err = run("images", deck, outdir)
    assert (status, out) == (1, "")
    assert err == f"tessaly: error: {outdir / f'slide2_{blue}.png'} exists; give --force to overwrite\n"
    assert [p.name for p in outdir.iterdir()] == [f"slide2_{blue}.png"]  # nothing written at all
    assert run("images", deck, outdir, "--force")[0] == 0
    assert (outdir / f"slide2_{blue}.png").read_bytes() == png_bytes("blue")


@pytest.mark.parametrize("links", [True, False], ids=["hard links", "no hard links"])
def test_a_file_that_appears_while_writing_is_not_replaced(tmp_path, monkeypatch, links):
    # The names are checked before anything is written; a file made under one of
    # them after that check (here: the check does not see it) keeps its bytes.
    from tessaly.cli import common

    theirs = tmp_path / "b.png"
    theirs.write_bytes(b"theirs")
    real_lexists = os.path.lexists
    looks = []

    def lexists(path):
        looks.append(path)
        return real_lexists(path) and len(looks) > 2  # the two checks before writing miss it

    monkeypatch.setattr(common.os.path, "lexists", lexists)
    if not links:
        def no_links(src, dst):
            raise PermissionError("no hard links here")
        monkeypatch.setattr(common.os, "link", no_links)
    with pytest.raises(common.CommandError, match=f"{re.escape(str(theirs))} exists; give --force to overwrite"):
        common.write_files([(tmp_path / "a.png", b"a"), (theirs, b"mine")], force=False)
    assert theirs.read_bytes() == b"theirs"
    assert (tmp_path / "a.png").read_bytes() == b"a"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a.png", "b.png"]  # no temporary file left


def test_images_of_several_decks_go_to_one_subdirectory_each(decks, picture_deck, tmp_path):
    deck = picture_deck[0]
    other = tmp_path / "x" / "pictures.pptx"
    other.parent.mkdir()
    other.write_bytes(deck.read_bytes())
    status, out, err = run("images", deck, other, tmp_path / "out", "--jobs", "2")
    assert (status, err) == (0, "")
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == ["pictures", "pictures-2"]
    assert {r["deck"] for r in lines(out)} == {str(deck), str(other)}


def deck_files(folder):
    return {p.relative_to(folder).as_posix(): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def test_images_through_either_engine_are_the_same(picture_deck, placeholder_pictures_deck, tmp_path):
    """The native reader and python-pptx write the same files and report the same
    records: written, duplicate and skipped pictures, several decks, an encrypted one."""
    from test_fastread import DATA, deck_pictures

    prs = Presentation()
    deck_pictures(prs)
    many = tmp_path / "many.pptx"
    prs.save(many)
    locked_pictures = encrypt(many, tmp_path / "locked.pptx", "pw")
    runs = [[picture_deck[0]], [placeholder_pictures_deck[0]], [many], [DATA / "saved-by-libreoffice.pptx"],
            [locked_pictures, "--password", "pw"], [picture_deck[0], many, placeholder_pictures_deck[0]]]
    for k, argv in enumerate(runs):
        got = {}
        for engine in ("fast", "pptx"):
            outdir = tmp_path / f"{engine}{k}"
            status, out, err = run("images", *argv, outdir, "--engine", engine)
            # Pillow names the stream it could not identify by its address, which differs from run to run.
            records = [{**r, "path": r["path"] and Path(r["path"]).relative_to(outdir).as_posix(),
                        "skipped": r["skipped"] and re.sub(r" at 0x[0-9a-f]+", "", r["skipped"])} for r in lines(out)]
            got[engine] = (status, err, records, deck_files(outdir) if outdir.exists() else None)
        assert got["fast"] == got["pptx"], argv
        assert got["fast"][0] == 0 and (got["fast"][2] or "libreoffice" in str(argv[0]))
    assert run("images", many, tmp_path / "default")[1] == run("images", many, tmp_path / "pptx", "--engine", "pptx")[
        1].replace(str(tmp_path / "pptx"), str(tmp_path / "default"))


def test_images_and_md_write_placeholder_pictures_as_extract_images(placeholder_pictures_deck, tmp_path):
    from tessaly.extract import extract_images

    deck, names = placeholder_pictures_deck
    expected = extract_images(deck, tmp_path / "extract")
    assert [p.name for p in expected] == names
    status, out, err = run("images", deck, tmp_path / "images")
    assert (status, err) == (0, "")
    records = lines(out)
    assert [r["path"] for r in records if r["path"]] == [str(tmp_path / "images" / name) for name in names]
    assert [(r["slide"], r["name"]) for r in records if r["skipped"]] == [(5, "Linked")]
    for name in names:
        assert (tmp_path / "images" / name).read_bytes() == (tmp_path / "extract" / name).read_bytes()

    status, out, err = run("md", deck, "--images", tmp_path / "md")
    assert (status, err) == (0, "")
    assert sorted(p.name for p in (tmp_path / "md").iterdir()) == sorted(names)
    assert f"## Red in a placeholder\n\n![Picture Placeholder 2]({(tmp_path / 'md' / names[0]).as_posix()})\n" in out
    assert f"![Picture Placeholder 2]({(tmp_path / 'md' / 'slide4_3.emf').as_posix()})" in out


# --- md ---------------------------------------------------------------------------


@pytest.fixture
def md_deck(tmp_path):
    import io

    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[1])  # title and content
    slide.shapes.title.text = "Plan | 2026"
    body = slide.placeholders[1].text_frame
    body.text = "Hire"
    para = body.add_paragraph()
    para.text = "two engineers"
    para.level = 1
    slide.notes_slide.notes_text_frame.text = "Say it slowly.\nThen stop."

    slide = blank_slide(prs)
    add_textbox(slide, "Below", top=3_000_000)
    group = slide.shapes.add_group_shape()
    add_textbox(slide, "Grouped right", top=1_000_000, left=4_000_000, shapes=group.shapes)
    add_textbox(slide, "# not a heading", top=1_000_000, left=0, shapes=group.shapes)
    add_textbox(slide, "Top", top=0)
    table = slide.shapes.add_table(2, 2, Emu(0), Emu(5_000_000), Emu(3_000_000), Emu(600_000)).table
    for (r, c), text in {(0, 0): "Key", (0, 1): "a|b", (1, 0): "line\nbreak", (1, 1): ""}.items():
        table.cell(r, c).text = text
    slide.shapes.add_picture(io.BytesIO(png_bytes("red")), Emu(0), Emu(6_000_000))

    slide = blank_slide(prs)
    data = CategoryChartData()
    data.categories = ["North", "South"]
    data.add_series("2025", (1, 2.5))
    data.add_series("2026", (3, 4))
    slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, Emu(0), Emu(0), Emu(4_000_000), Emu(3_000_000), data)
    path = tmp_path / "md.pptx"
    prs.save(path)
    return path


MD_EXPECTED = """\
## Plan | 2026

- Hire
  - two engineers

### Notes

Say it slowly.

Then stop.

## Slide 2

Top

\\# not a heading

Grouped right

Below

| Key | a\\|b |
|---|---|
| line<br>break |  |
{picture}
## Slide 3

*Chart: Chart 1 (barChart)*

| Category | 2025 | 2026 |
|---|---|---|
| North | 1 | 3 |
| South | 2.5 | 4 |
"""


def test_md(md_deck, tmp_path):
    status, out, err = run("md", md_deck)
    assert (status, err) == (0, "")
    assert out == MD_EXPECTED.format(picture="")
    images = tmp_path / "img"
    status, out, err = run("md", md_deck, "--images", images)
    assert (status, err) == (0, "")
    [picture] = list(images.iterdir())
    assert picture.read_bytes() == png_bytes("red")
    assert out == MD_EXPECTED.format(picture=f"\n![Picture 7]({picture.as_posix()})\n")


def test_md_of_several_decks_has_a_heading_per_deck(decks):
    status, out, err = run("md", decks / "a.pptx", decks / "b.pptx")
    assert (status, err) == (0, "")
    assert out == (f"# {decks / 'a.pptx'}\n\n## Slide 1\n\nA1\n\n"
                   f"# {decks / 'b.pptx'}\n\n## Slide 1\n\nB1\n\n## Slide 2\n\nB2\n")


def test_text_and_md_when_the_title_placeholder_has_no_text(title_graphics_deck, tmp_path):
    deck, expected = title_graphics_deck
    for engine in ("fast", "pptx"):
        status, out, err = run("text", deck, "--engine", engine)
        assert (status, err, lines(out)) == (0, "", expected)
    status, out, err = run("md", deck, "--images", tmp_path / "img")
    assert (status, err) == (0, "")
    assert [line for line in out.splitlines() if line.startswith("## ")] == [
        "## Heading by size", "## Slide 2", "## Slide 3", "## Still a title"]
    assert f"![Title 1]({(tmp_path / 'img' / 'slide1_2.png').as_posix()})" in out


# --- the README -----------------------------------------------------------------


def readme_examples():
    text = (ROOT / "README.md").read_text()
    section = text.split("## Command line", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```sh\n(.*?)```", section, re.S)
    return [line for block in blocks for line in block.splitlines() if line.strip() and not line.startswith("#")]


def test_readme_has_examples():
    assert readme_examples()


@pytest.mark.parametrize("line", readme_examples())
def test_readme_example_runs(line, tmp_path):
    import shutil

    shutil.copytree(ROOT / "examples", tmp_path / "examples")
    env = dict(os.environ, PATH=f"{Path(TESSALY).parent}{os.pathsep}{os.environ['PATH']}")
    env.pop("TESSALY_PASSWORD", None)
    result = subprocess.run(["bash", "-o", "pipefail", "-c", line], cwd=tmp_path, env=env,
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr


def test_md_multiline_title_and_line_breaks(tmp_path):
    prs = Presentation()
    slide = prs.slides.add_slide(prs.slide_layouts[1])
    slide.shapes.title.text = "Two\nlines"
    slide.placeholders[1].text_frame.text = "soft\vbreak"
    add_textbox(slide, "box\vwith break", top=6_000_000)
    prs.save(tmp_path / "t.pptx")
    status, out, err = run("md", tmp_path / "t.pptx")
    assert (status, err) == (0, "")
    assert out == "## Two lines\n\n- soft break\n\nbox  \nwith break\n"


# --- engines ---------------------------------------------------------------------


@pytest.mark.parametrize("command", ["text", "tables", "meta"])
def test_both_engines_give_the_same_records(decks, table_deck, locked, command):
    inputs = [decks, table_deck, locked, ROOT / "examples" / "sample.pptx"]
    env = {"TESSALY_PASSWORD": "pw"}
    fast = run(command, *inputs, env=env)
    pptx = run(command, *inputs, "--engine", "pptx", env=env)
    assert fast == pptx
    assert fast[0] == 0 and len(lines(fast[1])) >= 3 and fast[2] == ""


@pytest.mark.parametrize("engine, other", [("pptx", "tessaly.fastread"), ("fast", "pptx")])
def test_an_engine_does_not_load_the_other_reader(decks, engine, other):
    """Each engine loads only its own reader (the fast one never python-pptx, which
    costs every worker process its import time), also to tell an encrypted deck."""
    code = (
        "import sys; from tessaly.cli import main\n"
        f"main(['text', {str(decks / 'a.pptx')!r}, '--engine', {engine!r}])\n"
        f"print({other!r} in sys.modules, file=sys.stderr)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stderr.strip() == "False"
    assert json.loads(out.stdout.splitlines()[0])["texts"] == ["A1"]


@pytest.fixture(scope="module")
def without_slide_tree(tmp_path_factory):
    """A deck whose slide has no p:cSld: it opens, but reading the slide's shapes fails
    with an error that does not name the deck."""
    import zipfile

    root = tmp_path_factory.mktemp("broken")
    plain = text_deck(root / "plain.pptx", ["x"])
    broken = root / "broken.pptx"
    with zipfile.ZipFile(plain) as zin, zipfile.ZipFile(broken, "w", zipfile.ZIP_DEFLATED) as zout:
        for info in zin.infolist():
            data = zin.read(info)
            if info.filename == "ppt/slides/slide1.xml":
                data = re.sub(rb"<p:cSld>.*</p:cSld>", b"", data, flags=re.S)
            zout.writestr(info, data)
    return broken


@pytest.mark.parametrize("command", [
    ["text"], ["text", "--engine", "pptx"], ["tables"], ["md"], ["images", "{out}"],
    ["images", "{out}", "--engine", "pptx"], ["charts", "{out}"],
    ["merge", "{out}/merged.pptx", "{deck}"],
])
def test_every_command_names_the_deck_it_failed_on(without_slide_tree, tmp_path, command):
    argv = [a.format(out=tmp_path / "out", deck=without_slide_tree) for a in command]
    argv.insert(2 if command[0] == "merge" else 1, str(without_slide_tree))
    status, out, err = run(*argv)
    assert status == 1 and out == ""
    assert err.startswith(f"tessaly: error: {without_slide_tree}") and err.count("\n") == 1


def test_a_file_that_is_no_zip_is_called_so(tmp_path):
    bad = tmp_path / "notes.pptx"
    bad.write_text("plain text")
    for engine in ("fast", "pptx"):
        status, _, err = run("text", bad, "--engine", engine)
        assert (status, err) == (1, f"tessaly: error: {bad} is not a .pptx file: it is not a zip package\n")


def test_charts_of_a_deck_without_charts_write_nothing(decks, tmp_path):
    status, out, err = run("charts", decks / "a.pptx", tmp_path / "charts")
    assert (status, out) == (0, "")
    assert err == f"tessaly: warning: no charts in {decks / 'a.pptx'}; nothing written\n"
    assert not (tmp_path / "charts").exists()

import os
import subprocess
import sys

import pytest
from pptx import Presentation
from pptx.presentation import Presentation as PptxPresentation

from conftest import add_textbox, blank_slide, encrypt
from tessaly import cli


def numbered_deck(path, n):
    prs = Presentation()
    for k in range(1, n + 1):
        add_textbox(blank_slide(prs), f"S{k}")
    prs.save(path)
    return path


def texts(path):
    return [slide.shapes[0].text_frame.text for slide in Presentation(str(path)).slides]


@pytest.fixture
def five(tmp_path):
    return numbered_deck(tmp_path / "five.pptx", 5)


@pytest.fixture
def three(tmp_path):
    return numbered_deck(tmp_path / "three.pptx", 3)


def run(capsys, *argv):
    status = cli.main([str(a) for a in argv])
    out, err = capsys.readouterr()
    return status, out.splitlines(), err


def listing(folder):
    return sorted(p.name for p in folder.iterdir())


def test_split(five, tmp_path, capsys):
    before = five.read_bytes()
    status, out, err = run(capsys, "split", five, tmp_path / "parts", "--per-file", 2)
    assert (status, err) == (0, "")
    assert out == [str(tmp_path / "parts" / f"five_{s}.pptx") for s in ("001", "003", "005")]
    assert listing(tmp_path / "parts") == ["five_001.pptx", "five_003.pptx", "five_005.pptx"]
    assert [texts(p) for p in out] == [["S1", "S2"], ["S3", "S4"], ["S5"]]
    assert five.read_bytes() == before


@pytest.mark.parametrize("outdir_exists", [False, True])
def test_split_of_a_deck_without_slides_warns_and_writes_nothing(tmp_path, capsys, outdir_exists):
    empty = numbered_deck(tmp_path / "empty.pptx", 0)
    parts = tmp_path / "parts"
    if outdir_exists:
        parts.mkdir()
    status, out, err = run(capsys, "split", empty, parts)
    assert (status, out, err) == (0, [], f"tessaly: warning: no slides in {empty}; nothing written\n")
    assert listing(tmp_path) == (["empty.pptx", "parts"] if outdir_exists else ["empty.pptx"])
    if outdir_exists:
        assert listing(parts) == []  # no staging directory left behind


def test_split_encrypted_with_password(five, tmp_path, capsys):
    locked = encrypt(five, tmp_path / "locked.pptx", "pw")
    status, out, _ = run(capsys, "split", locked, tmp_path / "parts", "--password", "pw")
    assert status == 0 and len(out) == 5


@pytest.mark.parametrize("argv, message", [
    (["--per-file", "0"], "per_file must be >= 1, got 0"),
    (["--password", "pw"], "bad.pptx is not a .pptx file: it is not a zip package"),
])
def test_split_failure_leaves_no_directory(tmp_path, capsys, argv, message):
    bad = tmp_path / "bad.pptx"
    bad.write_text("no deck")
    status, out, err = run(capsys, "split", bad, tmp_path / "parts", *argv)
    assert status == 1 and out == []
    assert err.startswith("tessaly: error: ") and message in err and err.count("\n") == 1
    assert not (tmp_path / "parts").exists()


def test_split_failure_midway_keeps_existing_outdir_clean(five, tmp_path, capsys, monkeypatch):
    parts = tmp_path / "parts"
    parts.mkdir()
    (parts / "keep.txt").write_text("mine")
    saves = []

    def failing_save(self, file):
        saves.append(file)
        if len(saves) == 2:
            raise OSError("disk full")
        return real_save(self, file)

    real_save = PptxPresentation.save
    monkeypatch.setattr(PptxPresentation, "save", failing_save)
    status, out, err = run(capsys, "split", five, parts)
    assert status == 1 and "disk full" in err
    assert listing(parts) == ["keep.txt"]


def test_merge(five, three, tmp_path, capsys):
    before = (five.read_bytes(), three.read_bytes())
    out_path = tmp_path / "new" / "merged.pptx"
    status, out, err = run(capsys, "merge", out_path, five, three, five)
    assert (status, out, err) == (0, [str(out_path)], "")
    assert texts(out_path) == ["S1", "S2", "S3", "S4", "S5", "S1", "S2", "S3", "S1", "S2", "S3", "S4", "S5"]
    assert (five.read_bytes(), three.read_bytes()) == before
    assert listing(out_path.parent) == ["merged.pptx"]


@pytest.mark.parametrize("options, masters, box", [
    ([], 2, (0, 857_250, 1_500_000)),                     # keeps the look, fitted to 4:3
    (["--keep-size"], 2, (0, 0, 2_000_000)),              # keeps the look, not fitted
    (["--use-target-theme"], 1, (0, 0, 2_000_000)),       # today's merge on the first deck's template
])
def test_merge_keeps_each_look_unless_asked(three, tmp_path, capsys, options, masters, box):
    wide = Presentation()
    wide.slide_width, wide.slide_height = 12_192_000, 6_858_000
    wide.slide_masters[0].background.fill.solid()  # another master
    add_textbox(blank_slide(wide), "wide")
    wide.save(tmp_path / "wide.pptx")
    out_path = tmp_path / "merged.pptx"
    status, out, err = run(capsys, "merge", out_path, three, tmp_path / "wide.pptx", *options)
    assert (status, out, err) == (0, [str(out_path)], "")
    merged = Presentation(str(out_path))
    assert texts(out_path) == ["S1", "S2", "S3", "wide"]
    assert len(merged.slide_masters) == masters
    shape = merged.slides[3].shapes[0]
    assert (shape.left, shape.top, shape.width) == box


def test_merge_refuses_keep_size_with_target_theme(five, three, tmp_path, capsys):
    status, out, err = run(capsys, "merge", tmp_path / "out.pptx", three, five, "--use-target-theme", "--keep-size")
    assert status == 1 and out == [] and "--keep-size" in err
    assert not (tmp_path / "out.pptx").exists()


def test_merge_onto_an_input_named_as_output(five, three, capsys):
    status, _, _ = run(capsys, "merge", three, three, five)
    assert status == 0
    assert texts(three) == ["S1", "S2", "S3", "S1", "S2", "S3", "S4", "S5"]


def test_merge_encrypted_inputs(five, three, tmp_path, capsys):
    locked = encrypt(five, tmp_path / "locked.pptx", "pw")
    status, _, _ = run(capsys, "merge", tmp_path / "out.pptx", three, locked, "--password", "pw")
    assert status == 0 and len(texts(tmp_path / "out.pptx")) == 8


def test_merge_needs_two_decks(five, tmp_path, capsys):
    with pytest.raises(SystemExit) as info:
        cli.main(["merge", str(tmp_path / "out.pptx"), str(five)])
    assert info.value.code == 2
    assert "DECK" in capsys.readouterr().err


@pytest.mark.parametrize("indices, left", [
    (["1"], ["S2", "S3", "S4", "S5"]),
    (["2", "4"], ["S1", "S3", "S5"]),
    (["4", "2"], ["S1", "S3", "S5"]),
    (["-1"], ["S1", "S2", "S3", "S4"]),
    (["1", "2", "3", "4", "5"], []),
])
def test_delete(five, tmp_path, capsys, indices, left):
    before = five.read_bytes()
    out_path = tmp_path / "out.pptx"
    status, out, err = run(capsys, "delete", five, *indices, "-o", out_path)
    assert (status, out, err) == (0, [str(out_path)], "")
    assert texts(out_path) == left
    assert five.read_bytes() == before


@pytest.mark.parametrize("indices, message", [
    (["0"], "delete: slide 0 out of range (the deck has 5 slides)"),
    (["6"], "delete: slide 6 out of range (the deck has 5 slides)"),
    (["-6"], "delete: slide -6 out of range (the deck has 5 slides)"),
    (["2", "2"], "delete: a slide is named more than once"),
    (["5", "-1"], "delete: a slide is named more than once"),
])
def test_delete_errors_write_nothing(five, tmp_path, capsys, indices, message):
    status, out, err = run(capsys, "delete", five, *indices, "-o", tmp_path / "out.pptx")
    assert (status, out, err) == (1, [], f"tessaly: error: {five}: {message}\n")
    assert listing(tmp_path) == ["five.pptx"]


def test_delete_in_place_when_named_as_output(five, capsys):
    assert run(capsys, "delete", five, "3", "-o", five)[0] == 0
    assert texts(five) == ["S1", "S2", "S4", "S5"]


@pytest.mark.parametrize("order, expected", [
    ("3,1,2", ["S3", "S1", "S2"]),
    ("1,2,3", ["S1", "S2", "S3"]),
    (" 2, 3 ,1", ["S2", "S3", "S1"]),
])
def test_reorder(three, tmp_path, capsys, order, expected):
    before = three.read_bytes()
    out_path = tmp_path / "out.pptx"
    status, out, err = run(capsys, "reorder", three, order, "-o", out_path)
    assert (status, out, err) == (0, [str(out_path)], "")
    assert texts(out_path) == expected
    assert three.read_bytes() == before


@pytest.mark.parametrize("order, message", [
    ("1,2", "reorder: ORDER must name every slide 1..3 exactly once, got 1,2"),
    ("1,1,2", "reorder: ORDER must name every slide 1..3 exactly once, got 1,1,2"),
    ("0,1,2", "reorder: ORDER must name every slide 1..3 exactly once, got 0,1,2"),
    ("1,2,3,4", "reorder: ORDER must name every slide 1..3 exactly once, got 1,2,3,4"),
    ("a,b,c", "reorder: ORDER must be slide numbers separated by commas, got 'a,b,c'"),
    ("1.0,2,3", "reorder: ORDER must be slide numbers separated by commas, got '1.0,2,3'"),
])
def test_reorder_errors_write_nothing(three, tmp_path, capsys, order, message):
    before = three.read_bytes()
    status, out, err = run(capsys, "reorder", three, order, "-o", tmp_path / "out.pptx")
    assert (status, out, err) == (1, [], f"tessaly: error: {three}: {message}\n")
    assert listing(tmp_path) == ["three.pptx"]
    assert three.read_bytes() == before


def test_reorder_help_says_numbers_count_from_one(capsys):
    with pytest.raises(SystemExit):
        cli.main(["reorder", "--help"])
    assert "counted from 1" in capsys.readouterr().out


@pytest.mark.parametrize("command", [
    ["delete", "{deck}", "1", "-o", "{out}"],
    ["reorder", "{deck}", "2,1,3,4,5", "-o", "{out}"],
    ["merge", "{out}", "{deck}", "{deck}"],
])
@pytest.mark.parametrize("out_is_input", [False, True])
def test_failed_save_leaves_output_and_input_as_they_were(five, tmp_path, capsys, monkeypatch, command, out_is_input):
    out_path = five if out_is_input else tmp_path / "out.pptx"
    if not out_is_input:
        out_path.write_bytes(b"previous output")
    before = {p: p.read_bytes() for p in (five, out_path)}

    def half_written_save(self, file):
        with open(file, "wb") as f:
            f.write(b"PK half")
        raise OSError("disk full")

    monkeypatch.setattr(PptxPresentation, "save", half_written_save)
    argv = [a.format(deck=five, out=out_path) for a in command]
    status, out, err = run(capsys, *argv)
    assert status == 1 and err == "tessaly: error: disk full\n"
    assert {p: p.read_bytes() for p in (five, out_path)} == before
    assert listing(tmp_path) == sorted({five.name, out_path.name})


def test_output_mode_follows_umask_or_the_replaced_file(five, tmp_path, capsys):
    old = os.umask(0o027)
    try:
        run(capsys, "delete", five, "1", "-o", tmp_path / "new.pptx")
        assert (tmp_path / "new.pptx").stat().st_mode & 0o777 == 0o640
        existing = tmp_path / "existing.pptx"
        existing.write_bytes(b"x")
        existing.chmod(0o604)
        run(capsys, "reorder", five, "5,4,3,2,1", "-o", existing)
        assert existing.stat().st_mode & 0o777 == 0o604
    finally:
        os.umask(old)


def test_commands_run_as_a_program(five, tmp_path):
    result = subprocess.run([sys.executable, "-m", "tessaly", "reorder", str(five), "5,4,3,2,1", "-o",
                             str(tmp_path / "rev.pptx")], capture_output=True, text=True)
    assert (result.returncode, result.stderr) == (0, "")
    assert texts(tmp_path / "rev.pptx") == ["S5", "S4", "S3", "S2", "S1"]

"""The public functions run on Dask worker processes, found there by name."""

import pytest

from conftest import add_textbox, blank_slide
from tessaly.extract import extract_text

db = pytest.importorskip("dask.bag")


@pytest.fixture
def folder(tmp_path):
    from pptx import Presentation

    for d in range(6):
        prs = Presentation()
        for s in range(d % 3 + 1):
            add_textbox(blank_slide(prs), f"deck {d} slide {s}")
        prs.save(tmp_path / f"deck{d}.pptx")
    (tmp_path / "broken.pptx").write_text("no deck")
    return tmp_path


def test_extract_text_mapped_over_a_folder_on_worker_processes(folder):
    paths = sorted(str(p) for p in folder.glob("deck*.pptx"))
    bag = db.from_sequence(paths, npartitions=3).map(extract_text)
    assert bag.compute(scheduler="processes", num_workers=2) == [extract_text(p) for p in paths]


def test_a_failing_deck_raises_the_same_error_through_dask(folder):
    bag = db.from_sequence([str(folder / "broken.pptx")]).map(extract_text)
    with pytest.raises(ValueError, match="is not a valid .pptx file"):
        bag.compute(scheduler="processes", num_workers=2)


@pytest.mark.parametrize("scheduler", ["processes", "threads"])
def test_fastread_mapped_over_a_folder(folder, scheduler):
    from tessaly import fastread

    paths = sorted(str(p) for p in folder.glob("deck*.pptx"))
    bag = db.from_sequence(paths, npartitions=3).map(fastread.extract_text)
    assert bag.compute(scheduler=scheduler, num_workers=2) == [extract_text(p) for p in paths]

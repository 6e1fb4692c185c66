"""The layering of the native sources: fastread's reader never reaches Python,
and its layers include only the layers below them."""

import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]
LAYERS = ROOT / "tools" / "layers.py"
CORE = Path("src/tessaly/fastread/core")


def run(*args):
    return subprocess.run([sys.executable, str(LAYERS), *map(str, args)], capture_output=True, text=True)


def test_the_tree_keeps_its_layers_and_the_drawing_in_docs_is_current():
    result = run()
    assert result.returncode == 0, result.stderr
    assert result.stdout in (ROOT / "docs" / "structure.md").read_text()


@pytest.fixture
def tree(tmp_path):
    shutil.copytree(ROOT / "src", tmp_path / "src", ignore=shutil.ignore_patterns("*.py", "*.pyi", "data"))
    return tmp_path


# A core file that (directly or through another file) reaches the interpreter,
# includes a higher layer, or is in no layer.
@pytest.mark.parametrize("file, line, error", [
    ("zip.cpp", '#include "bridge.hpp"', "reaches src/bridge/bridge.hpp"),
    ("text.hpp", '#include "../../../bridge/values.hpp"', "reaches src/bridge/values.hpp"),
    ("xml.cpp", "#include <Python.h>", "reaches Python.h"),
    ("package.hpp", "#include <pybind11/pybind11.h>", "reaches pybind11/pybind11.h"),
    ("fallback.hpp", '#include "../../records.hpp"', "reaches src/bridge/bridge.hpp"),
    ("zip.hpp", '#include "deck.hpp"', "layer zip includes deck.hpp of the higher layer deck"),
    ("cache.cpp", '#include "deck.hpp"', "in no layer"),
])
def test_a_break_of_the_layers_fails_the_check(tree, file, line, error):
    path = tree / CORE / file
    path.write_text(line + "\n" + (path.read_text() if path.exists() else ""))
    result = run("--check", "--root", tree)
    assert result.returncode == 1
    assert error in result.stderr
    # The file the break is in is named, even when others reach it through it.
    assert f"{CORE / file}:" in result.stderr


@pytest.mark.parametrize("folder, line, error", [
    ("src/tessaly/raster/geometry/geometry.cpp", '#include "bridge.hpp"', "reaches src/bridge/bridge.hpp"),
    ("src/tessaly/raster/png/png.cpp", "#include <Python.h>", "reaches Python.h"),
    ("src/tessaly/raster/png/png.cpp", '#include "../painter.hpp"', "outside the PNG writer"),
])
def test_the_renderers_pure_libraries_reach_nothing_outside_them(tree, folder, line, error):
    path = tree / folder
    path.write_text(line + "\n" + path.read_text())
    result = run("--check", "--root", tree)
    assert result.returncode == 1
    assert f"{folder}: " in result.stderr and error in result.stderr


def test_the_unicode_tables_are_the_interpreters():
    result = subprocess.run([sys.executable, str(ROOT / "tools" / "unicode_tables.py"), "--check"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr

"""The type stubs: the committed ones match the built modules, agree with them
at run time, and type-check a script that uses the public API."""

import ast
import functools
import importlib
import importlib.util
import subprocess
import sys
import types
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]
SRC = ROOT / "src"
REGENERATE = "regenerate with `.venv/bin/python tools/make_stubs.py` and commit the stubs"


def _load_make_stubs():
    loader_spec = importlib.util.spec_from_file_location("make_stubs", ROOT / "tools" / "make_stubs.py")
    module = importlib.util.module_from_spec(loader_spec)
    loader_spec.loader.exec_module(module)
    return module


make_stubs = _load_make_stubs()
BUILT = make_stubs.native_modules()
COMMITTED = sorted(
    ".".join(p.relative_to(SRC).with_suffix("").parts) for p in (SRC / "tessaly").rglob("*.pyi")
)


@pytest.mark.parametrize("module", sorted(set(BUILT) | set(COMMITTED)))
def test_committed_stub_matches_the_built_module(module, tmp_path):
    if module not in BUILT:
        pytest.skip(f"{module} is not built here")
    # A fresh interpreter: a module's state (fastread's fallback counts, say)
    # changes while the other tests run, and the stub describes the module as imported.
    subprocess.run([sys.executable, str(ROOT / "tools" / "make_stubs.py"), "--out", str(tmp_path), module],
                   check=True, capture_output=True)
    generated = make_stubs.stub_path(tmp_path, module).read_text(encoding="utf-8")
    committed = make_stubs.stub_path(SRC, module)
    assert committed.exists(), f"{module} has no stub: {REGENERATE}"
    assert committed.read_text(encoding="utf-8") == generated, f"{committed.name} is stale: {REGENERATE}"


def test_stubs_agree_with_the_modules_at_run_time(tmp_path):
    """mypy's stubtest compares every stub with the live module it describes
    (names, parameters, kinds, defaults). A cached function's stub carries the
    decorator, whose typing hides the parameters: those are allowed."""
    pytest.importorskip("mypy")
    allow = []
    for name in BUILT:
        for key, value in vars(importlib.import_module(name)).items():
            if isinstance(value, functools._lru_cache_wrapper) and value.__module__ == name:
                allow.append(f"{name}.{key}".replace(".", r"\."))
    allowlist = tmp_path / "allowlist.txt"
    allowlist.write_text("\n".join(allow) + "\n")
    result = subprocess.run(
        [sys.executable, "-m", "mypy.stubtest", "--mypy-config-file", str(tmp_path / "none.ini"),
         "--allowlist", str(allowlist), *BUILT],
        cwd=tmp_path, capture_output=True, text=True,
    )
    assert result.returncode == 0, result.stdout + result.stderr


def test_typed_example_passes_mypy_strict(tmp_path):
    pytest.importorskip("mypy")
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"),
         str(ROOT / "examples" / "typed_usage.py")],
        cwd=tmp_path, capture_output=True, text=True,
    )
    assert result.returncode == 0, result.stdout + result.stderr


def test_python_modules_pass_mypy_strict(tmp_path):
    """The package's Python modules, as pyproject.toml lists them for mypy."""
    pytest.importorskip("mypy")
    result = subprocess.run([sys.executable, "-m", "mypy", "--cache-dir", str(tmp_path / "cache")],
                            cwd=ROOT, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr


def test_typed_example_runs_on_the_sample_deck(tmp_path):
    result = subprocess.run(
        [sys.executable, str(ROOT / "examples" / "typed_usage.py"), str(ROOT / "examples" / "sample.pptx"),
         str(tmp_path)],
        capture_output=True, text=True,
    )
    assert result.returncode == 0, result.stderr
    assert "titles: ['Quarterly review'," in result.stdout
    assert (tmp_path / "edited.pptx").exists() and (tmp_path / "reversed.pptx").exists()


# The generator on shapes the current modules do not have yet: a new native
# module gets a stub that says what its functions accept.

FAKE_SOURCE = '''
"""A module shaped like a native one."""
import pathlib as _pl
from pathlib import Path as _P
from functools import lru_cache

LIMIT = 3
NAMES = ("a", "b")
TABLE = {"a": [1, 2.5], "b": []}

def posonly(a, b: "int", /, c=None, *, d: "str" = "x") -> "None": ...
def varargs(*args: "int", **kwargs) -> "dict[str, int]": ...
def odd_default(x=object(), y: "float" = -1.5): ...
def uses_alias(p: "_P", q: "_pl.PurePath") -> "list[_P]": ...
def quoted():
    """Say "hi" \\\\ bye"""
@lru_cache(maxsize=None)
def cached(n: "int") -> "int": ...
class Box:
    """A box."""
    SIZE = 2
    def put(self, item, *, where: "int" = 0) -> "bool": ...
    @staticmethod
    def make() -> "Box": ...
'''


@pytest.fixture
def fake_module():
    module = types.ModuleType("fake_native")
    exec(compile(FAKE_SOURCE, "fake_native", "exec"), module.__dict__)
    sys.modules["fake_native"] = module
    yield module
    del sys.modules["fake_native"]


@pytest.mark.parametrize("expected", [
    "def posonly(a, b: int, /, c=None, *, d: str = 'x') -> None: ...",
    "def varargs(*args: int, **kwargs) -> dict[str, int]: ...",
    "def odd_default(x=..., y: float = -1.5): ...",
    "def uses_alias(p: _P, q: _pl.PurePath) -> list[_P]: ...",
    "from pathlib import Path as _P",
    "import pathlib as _pl",
    "@functools.cache\ndef cached(n: int) -> int: ...",
    "LIMIT: int\nNAMES: tuple[str, ...]\nTABLE: dict[str, list[Any] | list[float | int]]",
    "from typing import Any",
    'class Box:\n    """A box."""\n    SIZE: int\n    def put(self, item, *, where: int = 0) -> bool: ...\n'
    "    @staticmethod\n    def make() -> Box: ...",
])
def test_generated_stub_for_a_new_module(fake_module, expected):
    stub = make_stubs.render_stub("fake_native")
    assert expected in stub
    ast.parse(stub)


def test_generated_docstrings_keep_their_text(fake_module):
    tree = ast.parse(make_stubs.render_stub("fake_native"))
    docs = {n.name: ast.get_docstring(n, clean=False) for n in tree.body if isinstance(n, ast.FunctionDef)}
    assert docs["quoted"] == fake_module.quoted.__doc__
    assert ast.get_docstring(tree, clean=False) == fake_module.__doc__


def test_annotation_naming_an_unbound_name_is_refused(fake_module):
    exec('def broken(x: "Missing") -> None: ...', fake_module.__dict__)
    with pytest.raises(make_stubs.StubError, match="'Missing'"):
        make_stubs.render_stub("fake_native")

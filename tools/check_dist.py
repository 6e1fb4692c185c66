"""Check what the release files carry: the wheel holds the built modules, their
stubs and the Python package, and no C++ source, test or test-only module; the
sdist holds everything a build and the test suite need.

    python tools/check_dist.py dist/tessaly-*.whl dist/tessaly-*.tar.gz

Run from the repository root (the sdist is compared with the source tree).
Standard library only. Prints a summary and exits 1 naming every problem.
"""

import importlib.machinery
import re
import sys
import tarfile
import zipfile
from pathlib import Path, PurePosixPath

SOURCE_SUFFIXES = {".cpp", ".cc", ".cxx", ".hpp", ".hh", ".h"}
EXT = tuple(sorted(importlib.machinery.EXTENSION_SUFFIXES, key=len, reverse=True))
TEST_ONLY_MODULES = {"_bridgetest"}
FONT_LICENCES = ("LICENSE-Carlito.txt", "LICENSE-DejaVuSans.txt", "LICENSE-LiberationSans.txt")


def module_stem(name: str) -> str | None:
    """'tessaly/extract' for 'tessaly/extract.cpython-313-x86_64-linux-gnu.so'."""
    for suffix in EXT:
        if name.endswith(suffix):
            return name[: -len(suffix)]
    return None


def check_wheel(path: Path) -> list[str]:
    problems = []
    if not re.search(r"-cp313-cp313-manylinux_\d+_\d+_x86_64\.whl$", path.name):
        problems.append(f"{path.name}: not a cp313 manylinux wheel")
    names = zipfile.ZipFile(path).namelist()
    files = [PurePosixPath(n) for n in names if not n.endswith("/")]
    for f in files:
        if f.suffix in SOURCE_SUFFIXES or f.name == "CMakeLists.txt":
            problems.append(f"wheel carries a source file: {f}")
        if "tests" in f.parts or f.name.startswith(("test_", "conftest")):
            problems.append(f"wheel carries a test file: {f}")
        if any(f.name.startswith(m + ".") for m in TEST_ONLY_MODULES):
            problems.append(f"wheel carries a test-only module: {f}")
    present = {str(f) for f in files}
    modules = sorted(s for f in present if (s := module_stem(f)))
    if not modules:
        problems.append("wheel carries no native module")
    for stem in modules:
        if PurePosixPath(stem).name not in TEST_ONLY_MODULES and stem + ".pyi" not in present:
            problems.append(f"wheel lacks the stub {stem}.pyi")
    for needed in ("tessaly/py.typed", "tessaly/__init__.py", "tessaly/cli/__init__.py", "tessaly/cli/common.py",
                   # the preset geometries the slide renderer's outlines come from, with their notice
                   "tessaly/data/drawingml/presetShapeDefinitions.xml", "tessaly/data/drawingml/README.md"):
        if needed not in present:
            problems.append(f"wheel lacks {needed}")
    metadata = next((zipfile.ZipFile(path).read(n).decode() for n in names
                     if n.endswith(".dist-info/METADATA")), "")
    for field in ("License-Expression: MIT", "Requires-Python: >=3.13",
                  "Classifier: Programming Language :: Python :: 3.13", "Classifier: Typing :: Typed"):
        if not any(line.startswith(field) for line in metadata.splitlines()):
            problems.append(f"wheel metadata lacks {field!r}")
    licences = [f.name for f in files if ".dist-info/licenses/" in str(f)]
    for needed in ("LICENSE", *FONT_LICENCES):
        if needed not in licences:
            problems.append(f"wheel metadata lacks the licence file {needed}")
    size = path.stat().st_size
    print(f"wheel: {path.name}, {size / 1e6:.2f} MB, {len(files)} files, "
          f"native modules: {', '.join(PurePosixPath(m).name for m in modules)}")
    return problems


def check_sdist(path: Path, tree: Path) -> list[str]:
    problems = []
    with tarfile.open(path) as tar:
        names = {PurePosixPath(*PurePosixPath(n).parts[1:]).as_posix() for n in tar.getnames()}
    # Everything that builds the modules and tests them, as the tree has it.
    wanted = ["pyproject.toml", "CMakeLists.txt", "README.md", "LICENSE"]
    for pattern in ("src/**/*.cpp", "src/**/*.hpp", "src/**/*.h", "src/**/*.py", "src/**/*.pyi",
                    "src/tessaly/py.typed", "tests/*.py", "tests/*.cpp", "examples/sample.pptx"):
        wanted += [p.relative_to(tree).as_posix() for p in tree.glob(pattern)]
    for name in sorted(set(wanted)):
        if name not in names:
            problems.append(f"sdist lacks {name}")
    for name in names:
        if name.startswith((".venv/", "build/", "dist/")):
            problems.append(f"sdist carries build output: {name}")
    print(f"sdist: {path.name}, {path.stat().st_size / 1e6:.2f} MB, {len(names)} entries")
    return problems


def main(argv: list[str]) -> int:
    wheels = [Path(a) for a in argv if a.endswith(".whl")]
    sdists = [Path(a) for a in argv if a.endswith(".tar.gz")]
    if len(wheels) != 1 or len(sdists) != 1:
        print("usage: check_dist.py WHEEL SDIST", file=sys.stderr)
        return 2
    problems = check_wheel(wheels[0]) + check_sdist(sdists[0], Path.cwd())
    for p in problems:
        print(f"check_dist: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

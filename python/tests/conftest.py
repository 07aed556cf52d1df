"""Fixtures of the Python package tests: copies of the bundled examples, each in the test's own
temporary directory, and the program binary of the same build."""

import os
import re
import shutil
from pathlib import Path

import pytest

import orvan

REPO = Path(__file__).resolve().parents[2]
EXAMPLES = REPO / "examples"
BUNDLED = sorted(p.name for p in EXAMPLES.iterdir() if (p / "orvan.kfl").is_file())


def program() -> Path:
    """The orvan program built beside the package (<build>/python/orvan -> <build>/orvan)."""
    binary = Path(os.environ.get("ORVAN_BINARY") or Path(orvan.__file__).resolve().parents[2] / "orvan")
    if not binary.is_file():
        pytest.fail(f"no orvan program at {binary} (build it, or set ORVAN_BINARY)")
    return binary


def copy_example(name: str, target: Path, key_edits=(), file_edits=()) -> Path:
    """A copy of examples/<name> at ``target``. ``key_edits`` are (regex, replacement) pairs for
    the key file; ``file_edits`` (file, regex, replacement) for any input file. Each pattern must
    match."""
    shutil.copytree(EXAMPLES / name, target)
    for pattern, replacement in key_edits:
        _edit(target / "orvan.kfl", pattern, replacement)
    for file, pattern, replacement in file_edits:
        _edit(target / file, pattern, replacement)
    return target


def _edit(path: Path, pattern: str, replacement: str) -> None:
    text = path.read_text()
    new, count = re.subn(pattern, replacement, text, flags=re.MULTILINE)
    assert count > 0, f"{pattern!r} not in {path.name}"
    path.write_text(new)


@pytest.fixture
def example(tmp_path):
    """example(name, key_edits=(), file_edits=(), copy="case") -> a fresh copy of a bundled case."""

    def make(name: str, key_edits=(), file_edits=(), copy: str = "case") -> Path:
        return copy_example(name, tmp_path / copy, key_edits, file_edits)

    return make

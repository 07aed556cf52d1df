"""The Python examples of the README's export section run as they stand, in a copy of the bare-soil
example after `orvan --netcdf` and `orvan export`."""

import os
import re
import subprocess

import matplotlib
import pytest

from conftest import REPO, program

matplotlib.use("Agg")


def export_examples():
    text = (REPO / "README.md").read_text()
    start = text.index("<!-- The Python blocks from here")
    end = text.index("\n## Python\n", start)
    return re.findall(r"```python\n(.*?)```", text[start:end], re.DOTALL)


def test_there_are_examples():
    assert len(export_examples()) >= 2


@pytest.mark.parametrize("index", range(len(export_examples())))
def test_export_example_runs(example, monkeypatch, index):
    case = example("bare_soil")
    for args in (["--netcdf"], ["export"]):
        done = subprocess.run([str(program()), *args], cwd=case, capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr
    monkeypatch.chdir(case)
    exec(compile(export_examples()[index], f"README example {index + 1}", "exec"), {})

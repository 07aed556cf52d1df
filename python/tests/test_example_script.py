"""The example script runs a bundled case, prints its balance and writes its pictures."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

import orvan
from conftest import REPO

SCRIPT = REPO / "examples" / "python" / "run_example.py"


@pytest.mark.parametrize("name,pictures", [
    ("bare_soil", ["water_balance", "groundwater", "water_content", "pressure_head"]),
    ("simple_crop", ["water_balance", "groundwater", "crop"]),
])
def test_example_script(tmp_path, name, pictures):
    env = dict(os.environ, PYTHONPATH=str(Path(orvan.__file__).resolve().parents[1]))
    done = subprocess.run([sys.executable, str(SCRIPT), name, "--out", str(tmp_path)], env=env,
                          capture_output=True, text=True, stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(f"{name}: run completed (exit status 0)")
    assert "Sub-run 1: 01 Jan 2016 to 31 Dec 2016" in done.stdout
    bal = orvan.read(tmp_path / name)["bal"]
    rain = bal[(bal["sub_run"] == 1) & (bal["term"] == "rain")]["value"].item()
    assert f"rain {rain:.2f}" in done.stdout
    full = orvan.read(tmp_path / name).netcdf["bottom_flux_cumulative"][-1].item()
    assert f"Net bottom flux of the last sub-run at full precision: {full:.6f} cm" in done.stdout
    written = sorted(p.stem for p in (tmp_path / name).glob("*.png"))
    assert written == sorted(pictures)
    for p in pictures:
        assert (tmp_path / name / f"{p}.png").read_bytes()[:4] == b"\x89PNG"

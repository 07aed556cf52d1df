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


def test_sweep_script(tmp_path):
    """The sweep example runs six variants in-process and saves each as a case of its own."""
    env = dict(os.environ, PYTHONPATH=str(Path(orvan.__file__).resolve().parents[1]))
    done = subprocess.run([sys.executable, str(REPO / "examples" / "python" / "sweep.py"), "--out", str(tmp_path),
                           "--save"], env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    rows = [line.split() for line in done.stdout.splitlines()[2:]]
    assert [(r[0], r[1]) for r in rows[:2]] == [("2", "2016"), ("2", "2017")]
    assert len(rows) == 12
    # A higher conductivity drains more in the first year.
    assert float(rows[0][3]) > float(rows[-2][3])
    assert orvan.Case(tmp_path / "k30").get("topsoil.sol", "cofgen3") == 30.0
    assert orvan.Case(tmp_path / "bare_soil").get("topsoil.sol", "cofgen3") == 15.0

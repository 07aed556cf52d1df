"""orvan.bmi.Orvan: the Basic Model Interface from Python over the C++ component, and the coupled
example script."""

import filecmp
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import numpy as np
import pytest

import orvan
from orvan.bmi import Orvan
from conftest import REPO, program

LEVEL = "soil_water_table__elevation_wrt_land_surface"
DAILY = {  # output variable -> column of the increment file (cm over the day)
    "land_surface_water__runoff_volume_flux": "runoff",
    "land_surface_water__evaporation_volume_flux": "evaporation_actual",
    "land_vegetation__transpiration_volume_flux": "transpiration_actual",
    "soil_water__drainage_volume_flux": "drainage",
    "soil_water__bottom_flux": "bottom_flux",
}


def scalar(model, name):
    return model.get_value(name, np.empty(1))[0]


def assert_same_files(expected: Path, actual: Path) -> None:
    """The same files with the same contents; the log without the time of the run."""
    names = sorted(p.name for p in expected.iterdir() if p.is_file())
    assert names == sorted(p.name for p in actual.iterdir() if p.is_file())
    for name in names:
        if name == "orvan.log":
            def strip(p):
                return re.sub(r"Generated on:.*", "", p.read_text())
            assert strip(expected / name) == strip(actual / name)
        else:
            assert filecmp.cmp(expected / name, actual / name, shallow=False), name


def run_day_by_day(case: Path, lai=None) -> float:
    """Runs the case to its end a day at a time; its end time. Appends each day's LAI to ``lai``."""
    model = Orvan()
    model.initialize(case / "orvan.kfl")
    assert model.get_time_units() == "d" and model.get_start_time() == 0.0
    end = model.get_end_time()
    while model.get_current_time() < end:
        model.update()
        if lai is not None:
            lai.append(scalar(model, "land_vegetation__leaf_area_index"))
    model.finalize()
    return end


def test_day_by_day_equals_the_command_line_run(example):
    cli = example("simple_crop", copy="cli")
    coupled = example("simple_crop", copy="coupled")
    assert subprocess.run([str(program())], cwd=cli, capture_output=True).returncode == 0
    lai = []
    assert run_day_by_day(coupled, lai) == 366
    assert max(lai) > 0.0 and lai[0] == 0.0
    assert_same_files(cli, coupled)


def test_instances_in_threads_equal_single_runs(example):
    names = ["bare_soil", "simple_crop", "drained_field"]
    cli = [example(n, copy=f"cli_{n}") for n in names]
    coupled = [example(n, copy=f"coupled_{n}") for n in names]
    for case in cli:
        assert subprocess.run([str(program())], cwd=case, capture_output=True).returncode == 0
    with ThreadPoolExecutor(len(names)) as pool:
        list(pool.map(run_day_by_day, coupled))
    for expected, actual in zip(cli, coupled):
        assert_same_files(expected, actual)


def test_daily_fluxes_are_the_days_of_the_increment_file(example):
    case = example("drained_field", key_edits=[(r"^period\s*=\s*\d+", "period = 1")])
    model = Orvan()
    model.initialize(case / "orvan.kfl")
    days = {name: [] for name in DAILY}
    while model.get_current_time() < model.get_end_time():
        model.update()
        for name in DAILY:
            days[name].append(scalar(model, name))
    model.finalize()
    inc = orvan.read(case)["inc"]
    assert len(inc) == len(days["soil_water__bottom_flux"])
    for name, column in DAILY.items():
        # The file rounds to 0.001 cm.
        np.testing.assert_allclose(days[name], inc[column].to_numpy(), atol=5.1e-4, err_msg=name)
    assert np.abs(inc["drainage"]).sum() > 1.0 and np.abs(inc["bottom_flux"]).sum() == 0.0


def test_variables_grids_and_refusals(example):
    case = example("bare_soil")
    model = Orvan()
    model.initialize(case / "orvan.kfl")
    model.update_until(3)
    n = model.get_grid_size(0)
    assert model.get_component_name() == "ORVAN"
    assert model.get_input_item_count() == len(model.get_input_var_names()) == 4
    for name in model.get_output_var_names():
        grid = model.get_var_grid(name)
        size = model.get_grid_size(grid)
        assert model.get_var_type(name) == "float64"
        assert model.get_var_nbytes(name) == model.get_var_itemsize(name) * size
        dest = np.full(size, np.nan)
        assert model.get_value(name, dest) is dest and np.isfinite(dest).all(), name
    heads = model.get_value_ptr("soil_water__pressure_head")
    assert heads.shape == (n,) and not heads.flags.writeable
    before = heads.copy()
    model.update()
    assert not np.array_equal(before, heads)  # a view of the model's own heads
    z = model.get_grid_z(0, np.empty(n))
    assert model.get_grid_type(0) == "rectilinear" and z[0] < 0 and np.all(np.diff(z) < 0)
    assert list(model.get_grid_shape(0, np.empty(1, dtype=np.intc))) == [n]
    picked = model.get_value_at_indices("soil_water__volume_fraction", np.empty(2), [0, n - 1])
    full = model.get_value("soil_water__volume_fraction", np.empty(n))
    assert list(picked) == [full[0], full[-1]]
    with pytest.raises(ValueError, match="swbotb = 1 only"):
        model.set_value(LEVEL, [-100.0])
    with pytest.raises(ValueError, match="an output"):
        model.set_value("soil_water__pressure_head", np.zeros(n))
    with pytest.raises(ValueError, match="takes 1 value"):
        model.set_value("atmosphere_water__precipitation_leq-volume_flux", [1.0, 2.0])
    model.finalize()
    with pytest.raises(RuntimeError):
        model.update()


def test_coupled_example_script(tmp_path):
    env = dict(os.environ, PYTHONPATH=str(Path(orvan.__file__).resolve().parents[1]))
    done = subprocess.run([sys.executable, str(REPO / "examples" / "coupled" / "coupled.py"), "--out", str(tmp_path)],
                          env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("coupled: 366 days")
    case = tmp_path / "coupled"
    rows = np.loadtxt(case / "coupled.csv", delimiter=",", skiprows=1)
    day, level, recharge = rows.T
    assert len(rows) == 366 and (case / "orvan.oke").is_file()
    # The reservoir's level moves with the recharge ORVAN returns, and ORVAN's groundwater level
    # on its output days is the level the reservoir gave it.
    assert level.max() - level.min() > 5.0 and recharge.max() > 0.0
    wba = orvan.read(case)["wba"]
    assert (case / "coupled.png").read_bytes()[:4] == b"\x89PNG"
    gwl = wba["groundwater_level"].to_numpy()
    given = level[wba["day"].to_numpy() - 1]
    assert np.abs(gwl - given).max() < 5.0

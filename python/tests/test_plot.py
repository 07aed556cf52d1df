"""The plots: each returns a figure with the run's data on it and saves a PNG file."""

from types import SimpleNamespace

import numpy as np
import pandas as pd
import pytest
from matplotlib.collections import QuadMesh
from matplotlib.figure import Figure

import orvan
from orvan import plot


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    """The outputs of the examples the plots need, run once for this module."""
    from conftest import copy_example

    base = tmp_path_factory.mktemp("plots")
    outputs = {}
    for name in ("bare_soil", "drained_field", "simple_crop"):
        result = orvan.run(copy_example(name, base / name), check=True)
        outputs[name] = (result, orvan.read(result.case_dir))
    return outputs


def finite_lines(ax):
    return {l.get_label(): l for l in ax.get_lines() if np.isfinite(np.asarray(l.get_ydata(), float)).any()}


def is_png(path):
    return path.is_file() and path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_water_balance_sums_go_on_over_consecutive_sub_runs(runs, tmp_path):
    result, out = runs["bare_soil"]
    png = tmp_path / "balance.png"
    fig = plot.water_balance(result, path=png)  # a Result is read for the plot
    assert isinstance(fig, Figure) and is_png(png)
    lines = finite_lines(fig.axes[0])
    assert {"rain and irrigation (net)", "actual soil evaporation", "net outflow at the bottom",
            "change of storage"} <= set(lines)
    rain = np.asarray(lines["rain and irrigation (net)"].get_ydata(), float)
    wba = out["wba"]
    last = wba.groupby("sub_run")["rain_net"].last()
    assert np.all(np.diff(rain) >= 0)
    assert rain[-1] == pytest.approx(last.sum())
    # Terms that are 0 all the run (no crop, no drainage) are left out.
    assert "actual transpiration" not in lines and "lateral drainage" not in lines


def test_groundwater_level_and_its_absence(runs, tmp_path):
    _, drained = runs["drained_field"]
    fig = plot.groundwater(drained, path=tmp_path / "gw.png")
    level = finite_lines(fig.axes[0])["groundwater level"]
    assert np.asarray(level.get_ydata(), float).tolist() == drained["wba"]["groundwater_level"].tolist()
    assert is_png(tmp_path / "gw.png")
    _, bare = runs["bare_soil"]
    fig = plot.groundwater(bare)
    assert "no groundwater in the profile on any output day" in [t.get_text() for t in fig.axes[0].texts]


@pytest.mark.parametrize("variable", ["water_content", "pressure_head"])
def test_time_depth_picture(runs, tmp_path, variable):
    _, out = runs["bare_soil"]
    png = tmp_path / f"{variable}.png"
    fig = plot.profile(out, variable, path=png)
    mesh = next(c for c in fig.axes[0].collections if isinstance(c, QuadMesh))
    ds = out.to_xarray()
    shown = np.asarray(mesh.get_array()).reshape(ds.sizes["compartment"], ds.sizes["time"])
    np.testing.assert_array_equal(shown, ds[variable].values.T)
    assert is_png(png)
    with pytest.raises(KeyError):
        plot.profile(out, "no_such_quantity")


def test_crop_leaf_area_and_transpiration(runs, tmp_path):
    _, out = runs["simple_crop"]
    fig = plot.crop(out, path=tmp_path / "crop.png")
    top, bottom = fig.axes[:2]
    lai = finite_lines(top)
    assert sorted(lai) == ["crop 1", "crop 2"]
    crops = out["crop"]
    assert np.asarray(lai["crop 2"].get_ydata(), float).tolist() == \
        crops.loc[crops["crop_number"] == 2, "leaf_area_index"].tolist()
    transpiration = finite_lines(bottom)
    actual = np.asarray(transpiration["actual transpiration"].get_ydata(), float)
    assert actual[-1] == pytest.approx(out["wba"]["transpiration_actual"].iloc[-1]) and actual[-1] > 0
    assert is_png(tmp_path / "crop.png")
    with pytest.raises(ValueError, match="no crop ran"):
        plot.crop(runs["bare_soil"][1])


def frame(sub_runs):
    rows = [(pd.Timestamp(d), k, v) for k, part in enumerate(sub_runs, start=1) for d, v in part]
    return pd.DataFrame(rows, columns=["date", "sub_run", "rain"])


# (first days of later sub-runs, rows per sub-run: (date, sum), the continuous sums; NaN: a break)
SUMS = [
    ("consecutive, ending on their last day", ["2017-01-01"],
     [[("2016-06-30", 1.0), ("2016-12-31", 3.0)], [("2017-06-30", 2.0), ("2017-12-31", 4.0)]],
     [1.0, 3.0, 5.0, 7.0]),
    ("the first sub-run ends before its last day", ["2017-01-01"],
     [[("2016-06-30", 1.0), ("2016-12-30", 3.0)], [("2017-06-30", 2.0)]],
     [1.0, 3.0, np.nan, 2.0]),
    ("sub-runs repeating one period", [],
     [[("2016-06-30", 1.0)], [("2016-06-30", 2.0)]],
     [1.0, np.nan, 2.0]),
    ("one sub-run", [], [[("2016-06-30", 1.0), ("2016-12-31", 3.0)]], [1.0, 3.0]),
]


@pytest.mark.parametrize("starts,sub_runs,expected", [s[1:] for s in SUMS], ids=[s[0] for s in SUMS])
def test_continuous_sums(starts, sub_runs, expected):
    out = SimpleNamespace(sub_run_starts=[pd.Timestamp(s) for s in starts])
    got = plot.continuous_sums(out, frame(sub_runs), ["rain"])["rain"].to_numpy()
    np.testing.assert_array_equal(got, np.array(expected))

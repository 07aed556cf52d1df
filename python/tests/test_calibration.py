"""Calibration and sensitivity of a real case: the twin experiment of examples/calibration (its
own parameters recovered from values the model made), a trial that stops, threads, the command
line."""

import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import orvan
from orvan._calibration import _Problem, _parameters, _scales

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "calibration"
sys.path.insert(0, str(EXAMPLE))
import make_observations  # noqa: E402
import run_calibration  # noqa: E402

TRUTH = make_observations.TRUTH


@pytest.fixture(scope="module")
def exact(tmp_path_factory):
    """The example's measurements without noise, as a CSV file of their own."""
    path = tmp_path_factory.mktemp("observations") / "exact.csv"
    make_observations.observations(EXAMPLE, noise=False).to_csv(path, index=False)
    return orvan.Observations.from_csv(path)


@pytest.fixture
def case(tmp_path):
    return Path(shutil.copytree(EXAMPLE, tmp_path / "case"))


def test_the_twin_experiment_recovers_every_parameter(case, exact):
    cal = orvan.calibrate(case, run_calibration.PARAMS, exact, log_transform=run_calibration.LOG)
    for key, truth in TRUTH.items():
        assert cal.values[key] == pytest.approx(truth, rel=0.02), key
    assert cal.fit["nse"].min() > 0.9999
    # The case's own files still hold the first guess.
    assert orvan.Case(case).get("topsoil.sol", "cofgen3") == 40.0


def test_with_noise_the_truth_lies_in_the_95_percent_intervals(case):
    cal = run_calibration.calibrate(case)
    table = cal.parameters.set_index("parameter")
    for key, truth in TRUTH.items():
        assert table.at[key, "ci95_low"] < truth < table.at[key, "ci95_high"], key
    assert cal.covariance.shape == (4, 4)
    assert np.allclose(np.diag(cal.correlation.to_numpy()), 1.0)
    saved = cal.save(case.parent / "calibrated")
    assert orvan.Case(saved).get("topsoil.sol", "cofgen3") == pytest.approx(cal.values["topsoil.sol:cofgen3"])
    assert orvan.run(saved).ok


def test_the_component_and_the_runs_netcdf_file_give_the_same_values(case, exact):
    parameters = _parameters(case, "orvan", run_calibration.PARAMS, run_calibration.LOG)
    problem = _Problem(case, "orvan", parameters, exact, _scales(exact, None), 2, 10)
    work = case.parent / "trial"
    shutil.copytree(case, work)
    component = problem._through_component(work, dict(TRUTH))
    files = problem._through_files(work, {**problem.fixed_settings(), **TRUTH})
    np.testing.assert_allclose(component, files, rtol=1e-12, atol=1e-12)
    np.testing.assert_allclose(component, exact.frame["value"].to_numpy(), rtol=1e-12, atol=1e-12)


def one_parameter(case, exact, method, workers, max_runs=2000):
    return orvan.calibrate(case, {"topsoil.sol:cofgen3": (1.0, 200.0)}, exact, method=method, workers=workers,
                           log_transform=("topsoil.sol:cofgen3",), max_runs=max_runs)


def test_differential_evolution_and_least_squares_agree_and_threads_change_nothing(case, exact):
    # The other parameters at their true values: Ks alone is then found exactly.
    for key, value in TRUTH.items():
        if key != "topsoil.sol:cofgen3":
            file, _, keyword = key.partition(":")
            text = (case / file).read_text()
            (case / file).write_text(text.replace(f"{keyword} = {orvan.Case(case).get(file, keyword)}",
                                                  f"{keyword} = {value}"))
    lm1 = one_parameter(case, exact, "lm", 1)
    lm4 = one_parameter(case, exact, "lm", 4)
    de = one_parameter(case, exact, "de", 4, max_runs=300)
    assert lm1.values == lm4.values and lm1.runs == lm4.runs
    assert lm1.values["topsoil.sol:cofgen3"] == pytest.approx(15.0, rel=1e-3)
    assert de.values["topsoil.sol:cofgen3"] == pytest.approx(lm1.values["topsoil.sol:cofgen3"], rel=1e-2)


def test_a_trial_that_stops_is_penalised(case, exact):
    # n below 1, or so near 1 (up to 1.0098) that the head of a relative saturation of 0.001
    # overflows, is refused by the soil reader: those trials stop and count as far off.
    cal = orvan.calibrate(case, {"subsoil.sol:cofgen6": (0.5, 3.0)}, exact, method="de", max_runs=120)
    failed = cal.history[~cal.history["ok"]]
    assert len(failed) > 0
    assert (failed["subsoil.sol:cofgen6"] <= 1.0098).all()
    assert cal.values["subsoil.sol:cofgen6"] > 1.0


def test_sensitivities(case, exact):
    local = orvan.sensitivity(case, run_calibration.PARAMS, exact, log_transform=run_calibration.LOG)
    assert local.attrs["runs"] == 5
    overall = local[local["variable"] == "all"].set_index("parameter")["css"]
    # The topsoil's n shapes its water contents most.
    assert overall.idxmax() == "topsoil.sol:cofgen6"
    # The bottom of the drained field is closed: no parameter moves its bottom flux.
    daily = orvan.sensitivity(case, run_calibration.PARAMS, ["bottom_flux", ("water_content", -10.0)])
    assert (daily[daily["variable"] == "bottom_flux"]["css"] == 0.0).all()
    assert (daily[daily["variable"] == "water_content"]["css"] > 0.0).all()
    morris = orvan.sensitivity(case, run_calibration.PARAMS, exact, method="morris", trajectories=3,
                               log_transform=run_calibration.LOG)
    assert morris.attrs["runs"] == 3 * (len(run_calibration.PARAMS) + 1)
    assert (morris["mu_star"] >= morris["mu"].abs() - 1e-12).all()


def test_observations_outside_the_case_are_refused(case):
    far = orvan.Observations(pd.DataFrame({"date": ["2016-05-01"], "variable": ["water_content"],
                                           "depth": [-500.0], "value": [0.3]}))
    with pytest.raises(ValueError, match="outside the profile"):
        orvan.calibrate(case, {"topsoil.sol:cofgen3": (1.0, 200.0)}, far)
    late = orvan.Observations(pd.DataFrame({"date": ["2019-05-01"], "variable": ["runoff"], "value": [0.0]}))
    with pytest.raises(ValueError, match="outside the run"):
        orvan.calibrate(case, {"topsoil.sol:cofgen3": (1.0, 200.0)}, late)


def test_the_command_line_writes_the_table_and_the_calibrated_case(case, tmp_path):
    config = tmp_path / "one.toml"
    config.write_text(f'case = "{case}"\nobservations = "{case / "observed.csv"}"\nmax_runs = 60\n'
                      '[params]\n"topsoil.sol:cofgen6" = [1.1, 3.0]\n')
    done = subprocess.run([sys.executable, "-m", "orvan.calibrate", str(config)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    table = pd.read_csv(tmp_path / "calibration.csv")
    assert list(table["parameter"]) == ["topsoil.sol:cofgen6"]
    best = table["best"].iloc[0]
    assert orvan.Case(tmp_path / "calibrated").get("topsoil.sol", "cofgen6") == pytest.approx(best)
    (tmp_path / "bad.toml").write_text('case = "."\n')
    bad = subprocess.run([sys.executable, "-m", "orvan.calibrate", str(tmp_path / "bad.toml")],
                         capture_output=True, text=True)
    assert bad.returncode == 2 and "no setting 'observations'" in bad.stderr

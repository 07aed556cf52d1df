"""Observations, their matching to compartments, the measures of fit, and the search and
uncertainty of a calibration on a stand-in model whose answer is known."""

import math
import textwrap

import numpy as np
import pandas as pd
import pytest

import orvan
from orvan._calibration import Parameter, _Problem, _scales, _solve
from orvan._fit import fit_table
from orvan._observations import compartment_bounds, compartment_of


def write(tmp_path, text, name="obs.csv"):
    path = tmp_path / name
    path.write_text(textwrap.dedent(text).lstrip())
    return path


def test_observations_read_with_defaults(tmp_path):
    obs = orvan.Observations.from_csv(write(tmp_path, """
        date,variable,depth,value
        2016-05-01,water_content,-10,0.25
        2016-05-02,bottom_flux,,-0.1
        2016-05-03,groundwater_level,-5,-120
    """))
    f = obs.frame
    assert list(f["variable"]) == ["water_content", "bottom_flux", "groundwater_level"]
    assert f["date"].iloc[0] == pd.Timestamp("2016-05-01")
    assert f["depth"].iloc[0] == -10.0
    # A depth given with a variable that has none is dropped; weights default to 1.
    assert f["depth"].iloc[1:].isna().all()
    assert list(f["weight"]) == [1.0, 1.0, 1.0]
    assert obs.needs_profiles()


@pytest.mark.parametrize("text, message", [
    ("date,variable,depth,value\n2016-05-01,moisture,-10,0.2\n", "row 2: unknown variable 'moisture'"),
    ("date,variable,depth,value\n2016-05-01,water_content,,0.2\n", "row 2: water_content needs a depth"),
    ("date,variable,depth,value\n01/05/2016,runoff,,0.2\n", "YYYY-MM-DD"),
    ("date,variable,value,remark\n2016-05-01,runoff,0.2,x\n", "unknown column 'remark'"),
    ("date,depth,value\n2016-05-01,-10,0.2\n", "no column variable"),
    ("date,variable,depth,value,weight\n2016-05-01,runoff,,0.2,-1\n", "row 2: a weight below 0"),
])
def test_bad_observations_are_refused(tmp_path, text, message):
    with pytest.raises(ValueError, match=message):
        orvan.Observations.from_csv(write(tmp_path, text))


def test_dates_and_depths_outside_the_run_are_refused():
    obs = orvan.Observations(pd.DataFrame({"date": ["2016-01-01", "2017-01-02"], "variable": ["runoff"] * 2,
                                           "value": [0.0, 0.0]}))
    with pytest.raises(ValueError, match="row 3: date 2017-01-02 is outside the run"):
        obs.check_run(pd.Timestamp("2016-01-01"), pd.Timestamp("2016-12-31"), -100.0)
    deep = orvan.Observations(pd.DataFrame({"date": ["2016-01-01"], "variable": ["pressure_head"],
                                            "depth": [-101.0], "value": [-50.0]}))
    with pytest.raises(ValueError, match="depth -101 cm is outside the profile"):
        deep.check_run(pd.Timestamp("2016-01-01"), pd.Timestamp("2016-12-31"), -100.0)


def test_a_depth_belongs_to_the_compartment_that_contains_it():
    # Compartments of 1, 1 and 2 cm: centres -0.5, -1.5, -3.
    bounds = compartment_bounds([-0.5, -1.5, -3.0])
    assert list(bounds) == [0.0, -1.0, -2.0, -4.0]
    cases = [(0.0, 1), (-0.3, 1), (-1.0, 1), (-1.01, 2), (-2.5, 3), (-4.0, 3), (-4.01, None), (0.5, None)]
    assert [compartment_of(d, bounds) for d, _ in cases] == [c for _, c in cases]


def test_measures_of_fit_against_hand_computed_values():
    obs = orvan.Observations(pd.DataFrame({"date": pd.date_range("2016-01-01", periods=4).strftime("%Y-%m-%d"),
                                           "variable": ["runoff"] * 4, "value": [1.0, 2.0, 3.0, 4.0]}))
    table = fit_table(obs, np.array([1.5, 1.5, 3.5, 3.5]))
    row = table.iloc[0]
    # Errors +0.5 -0.5 +0.5 -0.5; spread of the observations 5; r = 4/sqrt(5*4), alpha = sqrt(4/5),
    # beta = 1.
    r = 4.0 / math.sqrt(20.0)
    alpha = math.sqrt(4.0 / 5.0)
    assert row["n"] == 4 and row["missing"] == 0
    assert row["bias"] == pytest.approx(0.0, abs=1e-15)
    assert row["rmse"] == pytest.approx(0.5)
    assert row["mae"] == pytest.approx(0.5)
    assert row["nse"] == pytest.approx(1.0 - 1.0 / 5.0)
    assert row["kge"] == pytest.approx(1.0 - math.sqrt((r - 1.0) ** 2 + (alpha - 1.0) ** 2))
    pairs = table.attrs["pairs"]
    assert list(pairs["simulated"]) == [1.5, 1.5, 3.5, 3.5]


# --- the search on a stand-in model -----------------------------------------------------------

def line_problem(tmp_path, simulate, workers=2, max_runs=500, noise=0.0, starts=(0.0, 0.0)):
    """Observations y = 2 + 0.5 t (plus noise) of ten days and a problem fitting a + b t."""
    t = np.arange(10.0)
    rng = np.random.default_rng(1)
    y = 2.0 + 0.5 * t + noise * rng.standard_normal(len(t))
    obs = orvan.Observations(pd.DataFrame({"date": pd.date_range("2016-01-01", periods=10).strftime("%Y-%m-%d"),
                                           "variable": ["drainage"] * 10, "value": y}))
    params = [Parameter("a.sol:a", -10.0, 10.0, starts[0]), Parameter("a.sol:b", -5.0, 5.0, starts[1])]
    problem = _Problem(tmp_path, "orvan", params, obs, _scales(obs, None), workers, max_runs,
                       simulate=lambda v: simulate(v, t))
    return problem, t, y


def linear(v, t):
    return v["a.sol:a"] + v["a.sol:b"] * t


def test_least_squares_on_a_line_gives_the_regression_and_its_covariance(tmp_path):
    problem, t, y = line_problem(tmp_path, linear, noise=0.3)
    cal = _solve(problem, "lm", 500, 0)
    X = np.column_stack([np.ones_like(t), t])
    coef, *_ = np.linalg.lstsq(X, y, rcond=None)
    assert cal.values["a.sol:a"] == pytest.approx(coef[0], abs=1e-6)
    assert cal.values["a.sol:b"] == pytest.approx(coef[1], abs=1e-6)
    residual = y - X @ coef
    cov = residual @ residual / (len(y) - 2) * np.linalg.inv(X.T @ X)
    np.testing.assert_allclose(cal.covariance.to_numpy(), cov, rtol=1e-4)
    se = np.sqrt(np.diag(cov))
    assert list(cal.parameters["std_error"]) == pytest.approx(list(se), rel=1e-4)
    assert cal.correlation.loc["a.sol:a", "a.sol:b"] == pytest.approx(cov[0, 1] / (se[0] * se[1]), rel=1e-4)
    assert cal.runs == len(cal.history) and cal.history["ok"].all()


def test_a_trial_that_fails_is_penalised_not_fatal(tmp_path):
    def failing_above(v, t):
        return None if v["a.sol:b"] > 1.0 else linear(v, t)

    # Differential evolution samples the whole range, so a good share of its trials fail.
    problem, _, _ = line_problem(tmp_path, failing_above)
    cal = _solve(problem, "de", 3000, 0)
    failed = cal.history[~cal.history["ok"]]
    assert len(failed) > 10
    assert (failed["objective"] == 10 * 1.0e6).all()
    assert cal.values["a.sol:b"] == pytest.approx(0.5, abs=1e-2)
    assert cal.values["a.sol:a"] == pytest.approx(2.0, abs=5e-2)


def test_differential_evolution_agrees_and_threads_change_nothing(tmp_path):
    def one(v, t):
        return 2.0 + v["a.sol:b"] * t

    results = []
    for method, workers in (("lm", 1), ("de", 1), ("de", 4)):
        problem, _, _ = line_problem(tmp_path, one, workers=workers, noise=0.2)
        problem.parameters = problem.parameters[1:]
        results.append(_solve(problem, method, 2000, 3))
    lm, de1, de4 = results
    assert de1.values["a.sol:b"] == pytest.approx(lm.values["a.sol:b"], abs=1e-4)
    assert de4.values == de1.values and de4.runs == de1.runs

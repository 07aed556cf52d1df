"""Sensitivity of a case's simulated values to its parameters: scaled local sensitivities at a
point, or Morris elementary effects over the bounds."""

from __future__ import annotations

import os
from pathlib import Path
from typing import List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np
import pandas as pd

from ._calibration import Bounds, _parameters, _Problem, _scales, check_observations
from ._observations import VARIABLES, Observations

Target = Union[Observations, Sequence[Union[str, Tuple[str, float]]]]


def _daily_points(case_dir: Path, name: str, targets: Sequence, problem_settings) -> Observations:
    """Observation points on every day of the run for the named variables (values 0): the
    dates come from one run of the case with daily output."""
    import shutil
    import tempfile

    from ._read import read
    from ._run import run

    specs: List[Tuple[str, float]] = []
    for t in targets:
        variable, depth = (t, np.nan) if isinstance(t, str) else (t[0], float(t[1]))
        if variable not in VARIABLES:
            raise ValueError(f"unknown variable {variable!r} (one of {', '.join(VARIABLES)})")
        if VARIABLES[variable].profile and not np.isfinite(depth):
            raise ValueError(f"{variable} needs a depth: give ({variable!r}, depth)")
        specs.append((variable, depth))
    scratch = Path(tempfile.mkdtemp(prefix="orvan-trial-"))
    try:
        shutil.copytree(case_dir, scratch / "case")
        run(scratch / "case", name, set=problem_settings, netcdf=True, check=True)
        dates = read(scratch / "case", name)["inc"][["date", "sub_run"]]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    rows = [dict(date=d, variable=v, depth=z, value=0.0, sub_run=s)
            for v, z in specs for d, s in zip(dates["date"], dates["sub_run"])]
    return Observations(pd.DataFrame(rows), source="daily values")


def sensitivity(case_dir: "os.PathLike[str] | str", params: Mapping[str, Bounds], target: Target, *,
                method: str = "local", workers: Optional[int] = None, log_transform: Sequence[str] = (),
                trajectories: int = 10, levels: int = 4, relative_step: float = 0.01, seed: int = 0,
                name: str = "orvan", max_runs: int = 100000) -> pd.DataFrame:
    """How much the simulated values respond to each parameter.

    ``target`` is an :class:`Observations` (the simulated values at the observations, scaled as
    in :func:`calibrate`), or a list of variables ("bottom_flux", or ("water_content", -10.0)
    with a depth) whose simulated values on every day count.

    ``method`` "local": at the start point (the case's values, or the starts given), each
    parameter is raised by ``relative_step`` of itself; the table has a row per parameter and
    variable (and depth) with the composite scaled sensitivity ``css`` = root mean square of
    d(value)/d(parameter) x parameter / scale over the values (the scale: the standard deviation
    of the observations; for daily values, of the simulated values at the start), and a row
    ``variable = "all"`` over every value. ``method`` "morris": ``trajectories`` one-at-a-time
    trajectories on a grid of ``levels`` levels over the bounds (log bounds for parameters in
    ``log_transform``), with the elementary effects of the objective (the sum of squared scaled
    residuals against the observations) or, for daily values, of each variable's mean; a row
    per parameter and response with ``mu_star`` (mean absolute effect), ``mu`` and ``sigma``.
    """
    case_dir = Path(case_dir).resolve()
    if method not in ("local", "morris"):
        raise ValueError(f"method {method!r}: use 'local' or 'morris'")
    parameters = _parameters(case_dir, name, params, log_transform)
    daily = not isinstance(target, Observations)
    if daily:
        settings = {f"{name}.kfl:period": 1}
        if any(VARIABLES[t if isinstance(t, str) else t[0]].profile for t in target):
            settings[f"{name}.kfl:swvap"] = 1
        observations = _daily_points(case_dir, name, target, settings)
        scales = np.ones(len(observations))
    else:
        observations = target
        check_observations(case_dir, name, observations)
        scales = _scales(observations, None)
    problem = _Problem(case_dir, name, parameters, observations, scales, workers, max_runs)
    observed = observations.frame["value"].to_numpy(dtype=float)
    groups = observations.frame.groupby(["variable", "depth"], dropna=False, sort=False).groups

    def simulated(r: np.ndarray) -> np.ndarray:
        return r / scales + observed

    x0 = np.array([p.to_search(p.start) for p in parameters])
    if method == "local":
        points = [x0]
        for j, p in enumerate(parameters):
            x = x0.copy()
            x[j] = p.to_search(p.start * (1.0 + relative_step)) if p.start != 0 else x0[j] + relative_step
            points.append(x)
        rs = problem.residuals_many(points)
        base = simulated(rs[0])
        if daily:
            # Scale of each variable's daily values: their spread at the start (or their size).
            scale = np.ones(len(base))
            for rows in groups.values():
                sd = float(np.std(base[rows]))
                scale[rows] = sd if sd > 0 else max(float(np.mean(np.abs(base[rows]))), 1.0)
        else:
            scale = 1.0 / scales
        rows_out = []
        for j, p in enumerate(parameters):
            dp = p.start * relative_step if p.start != 0 else relative_step
            scaled = (simulated(rs[j + 1]) - base) / dp * (p.start if p.start != 0 else 1.0) / scale
            for (variable, depth), rows in groups.items():
                rows_out.append(dict(parameter=p.key, variable=variable, depth=depth,
                                     css=float(np.sqrt(np.mean(scaled[rows] ** 2)))))
            rows_out.append(dict(parameter=p.key, variable="all", depth=np.nan,
                                 css=float(np.sqrt(np.mean(scaled**2)))))
        table = pd.DataFrame(rows_out, columns=["parameter", "variable", "depth", "css"])
        table.attrs["runs"] = len(problem.history)
        return table

    if levels < 2 or trajectories < 1:
        raise ValueError("morris: at least 2 levels and 1 trajectory")
    rng = np.random.default_rng(seed)
    k = len(parameters)
    delta = levels / (2.0 * (levels - 1))
    lo = np.array([p.search_bounds[0] for p in parameters])
    hi = np.array([p.search_bounds[1] for p in parameters])
    grid = np.arange(levels) / (levels - 1)
    starts = grid[grid <= 1.0 - delta + 1e-12]
    designs = []
    for _ in range(trajectories):
        u = rng.choice(starts, size=k)
        order = rng.permutation(k)
        path = [u.copy()]
        for j in order:
            u = u.copy()
            u[j] += delta
            path.append(u)
        designs.append((order, path))
    points = [lo + u * (hi - lo) for _, path in designs for u in path]
    rs = problem.residuals_many(points)
    responses: List[Tuple[str, float]] = [("objective", np.nan)] if not daily else list(groups.keys())

    def response(r: np.ndarray) -> np.ndarray:
        if not daily:
            return np.array([float(np.dot(r, r))])
        sim = simulated(r)
        return np.array([float(np.mean(sim[rows])) for rows in groups.values()])

    values = [response(r) for r in rs]
    effects = np.zeros((trajectories, k, len(responses)))
    at = 0
    for t, (order, path) in enumerate(designs):
        for step, j in enumerate(order):
            effects[t, j] = (values[at + step + 1] - values[at + step]) / delta
        at += len(path)
    rows_out = []
    for j, p in enumerate(parameters):
        for m, (variable, depth) in enumerate(responses):
            e = effects[:, j, m]
            rows_out.append(dict(parameter=p.key, response=variable, depth=depth, mu_star=float(np.mean(np.abs(e))),
                                 mu=float(np.mean(e)), sigma=float(np.std(e, ddof=1)) if trajectories > 1 else np.nan))
    table = pd.DataFrame(rows_out, columns=["parameter", "response", "depth", "mu_star", "mu", "sigma"])
    table.attrs["runs"] = len(problem.history)
    return table

"""Simulated values at the observations, and the measures of fit."""

from __future__ import annotations

from typing import Dict, List, Optional

import numpy as np
import pandas as pd

from ._observations import VARIABLES, Observations, compartment_bounds, compartment_of

# Columns that hold the crop's dry matter: the detailed crop's whole crop, grass's standing shoots.
_DRY_MATTER_COLUMNS = ("total_dry_matter", "shoot_dry_matter")


def _frame(outputs, kind: str) -> pd.DataFrame:
    try:
        return outputs[kind]
    except KeyError:
        raise ValueError(f"the run wrote no {kind!r} output, which the observations need") from None


def _column(frame: pd.DataFrame, variable: str) -> str:
    v = VARIABLES[variable]
    if v.column in frame:
        return v.column
    if variable == "crop_dry_matter":
        for c in _DRY_MATTER_COLUMNS:
            if c in frame:
                return c
    raise ValueError(f"the {v.kind!r} output has no column {v.column!r} for {variable}")


def simulated_values(outputs, observations: Observations) -> np.ndarray:
    """The simulated value at every observation (NaN where the outputs have none that day).

    ``outputs`` is what :func:`orvan.read` returns. Profile variables take the compartment that
    contains the observation's depth; the daily sums (bottom_flux, drainage, runoff, evaporation,
    transpiration) are those of the observation's day, so the run must write every day
    (``period`` = 1). Where sub-runs repeat dates, an observation without ``sub_run`` takes the
    first.
    """
    obs = observations.frame
    result = np.full(len(obs), np.nan)
    bounds = compartment_bounds(outputs.depths) if observations.needs_profiles() else None
    lookups: Dict[tuple, pd.Series] = {}
    for (variable, depth), rows in obs.groupby(["variable", "depth"], dropna=False, sort=False).groups.items():
        v = VARIABLES[variable]
        frame = _frame(outputs, v.kind)
        column = _column(frame, variable)
        if v.profile:
            comp = compartment_of(depth, bounds)
            if comp is None:
                raise ValueError(f"depth {depth:g} cm is outside the profile (0 .. {bounds[-1]:g} cm)")
            if "compartment" in frame:
                sel = frame[frame["compartment"] == comp]
            else:
                centre = outputs.depths[comp - 1]
                sel = frame[np.isclose(frame["depth"].to_numpy(dtype=float), centre, atol=0.051)]
                if "initial" in sel:
                    sel = sel[~sel["initial"]]
        else:
            sel = frame
        key = (variable, depth)
        if key not in lookups:
            lookups[key] = sel[["date", "sub_run", column]].rename(columns={column: "value"})
        table = lookups[key]
        for row in rows:
            date = obs.at[row, "date"]
            sub_run = obs.at[row, "sub_run"]
            hit = table[table["date"] == date]
            if not pd.isna(sub_run):
                hit = hit[hit["sub_run"] == sub_run]
            if len(hit):
                result[row] = float(hit["value"].iloc[0])
    return result


def _measures(obs: np.ndarray, sim: np.ndarray) -> Dict[str, float]:
    n = len(obs)
    if n == 0:
        return dict(n=0, bias=np.nan, rmse=np.nan, mae=np.nan, nse=np.nan, kge=np.nan)
    err = sim - obs
    spread = float(np.sum((obs - obs.mean()) ** 2))
    nse = 1.0 - float(np.sum(err**2)) / spread if spread > 0 else np.nan
    so, ss = obs.std(), sim.std()
    if n > 1 and so > 0 and ss > 0 and obs.mean() != 0:
        r = float(np.corrcoef(obs, sim)[0, 1])
        kge = 1.0 - np.sqrt((r - 1.0) ** 2 + (ss / so - 1.0) ** 2 + (sim.mean() / obs.mean() - 1.0) ** 2)
    else:
        kge = np.nan
    return dict(n=n, bias=float(err.mean()), rmse=float(np.sqrt(np.mean(err**2))), mae=float(np.mean(np.abs(err))),
                nse=nse, kge=float(kge))


def fit_table(observations: Observations, simulated: np.ndarray) -> pd.DataFrame:
    """The measures of fit per variable and depth of simulated values at the observations."""
    obs = observations.frame
    pairs = obs[["date", "variable", "depth", "sub_run"]].copy()
    pairs["observed"] = obs["value"].to_numpy()
    pairs["simulated"] = simulated
    rows: List[dict] = []
    for (variable, depth), g in pairs.groupby(["variable", "depth"], dropna=False, sort=False):
        ok = g["simulated"].notna()
        m = _measures(g.loc[ok, "observed"].to_numpy(float), g.loc[ok, "simulated"].to_numpy(float))
        rows.append(dict(variable=variable, depth=depth, unit=VARIABLES[variable].unit, missing=int((~ok).sum()), **m))
    table = pd.DataFrame(rows, columns=["variable", "depth", "unit", "n", "missing", "bias", "rmse", "mae", "nse", "kge"])
    table.attrs["pairs"] = pairs
    return table


def compare(outputs_or_result, observations: Observations, name: Optional[str] = None) -> pd.DataFrame:
    """The fit of a run to observations: a row per variable (and depth) with the number of
    pairs ``n``, observations without a simulated value ``missing``, ``bias`` (mean of simulated
    minus observed), ``rmse``, ``mae``, the Nash-Sutcliffe efficiency ``nse`` and the Kling-Gupta
    efficiency ``kge`` (2009 form: correlation, ratio of standard deviations, ratio of means).
    ``table.attrs["pairs"]`` holds every pair (date, variable, depth, observed, simulated), which
    :func:`orvan.plot.fit` draws.

    ``outputs_or_result`` is what :func:`orvan.read` or :func:`orvan.run` returns.
    """
    from ._read import read

    outputs = outputs_or_result
    if hasattr(outputs_or_result, "case_dir") and not hasattr(outputs_or_result, "depths"):
        outputs = read(outputs_or_result.case_dir, name or outputs_or_result.name)
    return fit_table(observations, simulated_values(outputs, observations))

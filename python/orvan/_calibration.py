"""Calibration and sensitivity of a case against observations: every trial runs in-process in a
temporary copy of the case, the runs of one Jacobian, generation or design in parallel threads."""

from __future__ import annotations

import math
import os
import shutil
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Dict, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np
import pandas as pd

from ._fit import fit_table, simulated_values
from ._observations import Observations

# Residual of every observation of a trial whose run did not complete (in units of the
# observation's scale): large against any fit, finite so that the optimisers go on.
FAILED_RUN_RESIDUAL = 1.0e3

Bounds = Union[Tuple[float, float], Tuple[float, float, float]]

# The variables a trial takes straight from the running model through its Basic Model Interface
# (full precision, no output files read): the component's name of each.
COMPONENT_VARIABLES = {
    "water_content": "soil_water__volume_fraction",
    "pressure_head": "soil_water__pressure_head",
    "groundwater_level": "soil_water_table__elevation_wrt_land_surface",
    "bottom_flux": "soil_water__bottom_flux",
    "runoff": "land_surface_water__runoff_volume_flux",
    "evaporation": "land_surface_water__evaporation_volume_flux",
    "transpiration": "land_vegetation__transpiration_volume_flux",
    "drainage": "soil_water__drainage_volume_flux",
    "crop_lai": "land_vegetation__leaf_area_index",
}
# The component's value for "no groundwater in the profile".
_NO_GROUNDWATER = 999.0


@dataclass(frozen=True)
class Parameter:
    """One calibrated keyword: "FILE:KEYWORD" as in ``orvan.run(set=...)``, its bounds, start
    and whether it is searched on a log scale."""

    key: str
    lower: float
    upper: float
    start: float
    log: bool = False

    def to_search(self, value: float) -> float:
        return math.log10(value) if self.log else value

    def from_search(self, x: float) -> float:
        return 10.0**x if self.log else x

    @property
    def search_bounds(self) -> Tuple[float, float]:
        return self.to_search(self.lower), self.to_search(self.upper)


def _parameters(case_dir: Path, name: str, params: Mapping[str, Sequence[float]],
                log_transform: Sequence[str]) -> List[Parameter]:
    if not params:
        raise ValueError("no parameters to calibrate")
    unknown = [k for k in log_transform if k not in params]
    if unknown:
        raise ValueError(f"log_transform names {unknown[0]!r}, which is not among the parameters")
    out = []
    for key, given in params.items():
        if ":" not in key:
            raise ValueError(f"parameter {key!r}: write it as FILE:KEYWORD (topsoil.sol:cofgen3)")
        given = tuple(float(v) for v in given)
        if len(given) not in (2, 3):
            raise ValueError(f"parameter {key}: give (lower, upper) or (lower, upper, start)")
        lower, upper = given[0], given[1]
        if not lower < upper:
            raise ValueError(f"parameter {key}: the lower bound {lower:g} is not below the upper {upper:g}")
        log = key in log_transform
        if log and lower <= 0:
            raise ValueError(f"parameter {key}: a log scale needs a lower bound above 0")
        if len(given) == 3:
            start = given[2]
        else:
            start = _case_value(case_dir, name, key)
            if start is None or not lower <= start <= upper:
                start = math.sqrt(lower * upper) if log else 0.5 * (lower + upper)
        if not lower <= start <= upper:
            raise ValueError(f"parameter {key}: the start {start:g} lies outside {lower:g} .. {upper:g}")
        out.append(Parameter(key, lower, upper, start, log))
    return out


def _case_value(case_dir: Path, name: str, key: str) -> Optional[float]:
    """The value the case itself gives the keyword, when it is a number."""
    from ._case import Case

    file, _, keyword = key.partition(":")
    try:
        value = Case(case_dir, name).get(file, keyword)
    except (KeyError, ValueError, FileNotFoundError):
        return None
    return float(value) if isinstance(value, (int, float)) else None


def check_observations(case_dir: Path, name: str, observations: Observations) -> None:
    """Raises ValueError for observations outside the case's period or below its profile."""
    from ._case import Case

    case = Case(case_dir, name)
    kfl = f"{name}.kfl"
    try:
        first = pd.Timestamp(case.get(kfl, "ssrun"))
        last = pd.Timestamp(case.get(kfl, "esrun"))
        prefix = str(case.get(kfl, "path")).strip()
        dz = case.get(f"{prefix}{str(case.get(kfl, 'project')).strip().lower()}.pfd", "dz")
    except (KeyError, FileNotFoundError):
        return  # the run itself will say what is missing
    bottom = -float(np.sum(dz))
    observations.check_run(first, last, bottom)


def _scales(observations: Observations, weights: Optional[Mapping[str, float]]) -> np.ndarray:
    """The factor of each observation's residual: sqrt(row weight) over the standard deviation
    of that variable's observations, or sqrt(row weight x the variable's weight) with weights."""
    obs = observations.frame
    factor = np.sqrt(obs["weight"].to_numpy(dtype=float))
    for variable, rows in obs.groupby("variable", sort=False).groups.items():
        if weights is not None:
            if variable not in weights:
                raise ValueError(f"weights: no weight for {variable}")
            factor[rows] *= math.sqrt(float(weights[variable]))
        else:
            values = obs.loc[rows, "value"].to_numpy(dtype=float)
            sd = float(values.std())
            if not sd > 0:
                sd = max(abs(float(values.mean())), 1.0)
            factor[rows] /= sd
    return factor


class _Budget(Exception):
    """The number of runs allowed is used up."""


class _Problem:
    """The runs of one calibration or sensitivity study and their bookkeeping."""

    def __init__(self, case_dir: Path, name: str, parameters: List[Parameter], observations: Observations,
                 scales: np.ndarray, workers: Optional[int], max_runs: int,
                 simulate: Optional[Callable[[Dict[str, float]], Optional[np.ndarray]]] = None):
        self.case_dir = case_dir
        self.name = name
        self.parameters = parameters
        self.observations = observations
        self.scales = scales
        self.workers = workers or os.cpu_count() or 1
        self.max_runs = max_runs
        self.simulate = simulate or self._run_model
        self.history: List[dict] = []
        self._lock = threading.Lock()
        self._cache: Dict[Tuple[float, ...], np.ndarray] = {}
        self.first_failure: Optional[str] = None

    # --- the model -----------------------------------------------------------------------
    def fixed_settings(self) -> Dict[str, object]:
        """What every trial sets besides the parameters: daily output, and profiles when the
        observations need them."""
        kfl = f"{self.name}.kfl"
        settings: Dict[str, object] = {f"{kfl}:period": 1}
        if self.observations.needs_profiles():
            settings[f"{kfl}:swvap"] = 1
        return settings

    def _run_model(self, values: Dict[str, float]) -> Optional[np.ndarray]:
        scratch = Path(tempfile.mkdtemp(prefix="orvan-trial-"))
        try:
            case = scratch / "case"
            shutil.copytree(self.case_dir, case)
            settings = {k: float(v) for k, v in values.items()}
            if set(self.observations.variables) <= set(COMPONENT_VARIABLES):
                return self._through_component(case, settings)
            return self._through_files(case, {**self.fixed_settings(), **settings})
        finally:
            shutil.rmtree(scratch, ignore_errors=True)

    def _failed(self, message: str) -> None:
        with self._lock:
            if self.first_failure is None:
                self.first_failure = message

    def _through_files(self, case: Path, settings: Dict[str, object]) -> Optional[np.ndarray]:
        """The run with its full-precision NetCDF file, read back at the observations."""
        from ._read import read
        from ._run import run

        result = run(case, self.name, set=settings, netcdf=True)
        if not result.ok:
            self._failed(f"{result.outcome}: {result.message}")
            return None
        return simulated_values(read(case, self.name), self.observations)

    def _through_component(self, case: Path, settings: Dict[str, object]) -> Optional[np.ndarray]:
        """The run day by day through the Basic Model Interface, its values taken at the end of
        each observed day, until the last one."""
        from ._case import Case
        from ._observations import compartment_bounds, compartment_of
        from .bmi import Orvan

        obs = self.observations.frame
        key = Case(case, self.name)
        first = pd.Timestamp(key.get(f"{self.name}.kfl", "ssrun"))
        last = pd.Timestamp(key.get(f"{self.name}.kfl", "esrun"))
        period = (last - first).days + 1
        model = Orvan(set=settings)
        try:
            model.initialize(str(case / f"{self.name}.kfl"))
        except Exception as e:  # a stop on the trial's input
            self._failed(f"stopped: {e}")
            return None
        try:
            # Day k of the component ends day k of the run; repeated periods follow one another.
            repeated = model.get_end_time() > period
            sub_run = obs["sub_run"].fillna(1).astype(int).to_numpy() if repeated else np.ones(len(obs), int)
            day = (obs["date"] - first).dt.days.to_numpy() + 1 + (sub_run - 1) * period
            centres = model.get_grid_z(0, np.empty(model.get_grid_size(0)))
            bounds = compartment_bounds(centres)
            column = np.array([(compartment_of(z, bounds) or 0) - 1 if np.isfinite(z) else 0
                               for z in obs["depth"].to_numpy(dtype=float)])
            names = obs["variable"].map(COMPONENT_VARIABLES).to_numpy()
            wanted: Dict[int, List[int]] = {}
            for row, k in enumerate(day):
                wanted.setdefault(int(k), []).append(row)
            result = np.full(len(obs), np.nan)
            buffers: Dict[str, np.ndarray] = {}
            for k in range(1, max(wanted) + 1):
                model.update()
                for row in wanted.get(k, ()):
                    name = names[row]
                    if name not in buffers:
                        buffers[name] = np.empty(model.get_grid_size(model.get_var_grid(name)))
                    v = model.get_value(name, buffers[name])
                    value = float(v[column[row]] if v.size > 1 else v[0])
                    if name == COMPONENT_VARIABLES["groundwater_level"] and value >= _NO_GROUNDWATER:
                        value = np.nan
                    result[row] = value
            return result
        except RuntimeError as e:  # the simulation was interrupted
            self._failed(f"interrupted: {e}")
            return None
        finally:
            model.finalize()

    # --- trials --------------------------------------------------------------------------
    def values_of(self, x: Sequence[float]) -> Dict[str, float]:
        return {p.key: p.from_search(float(xi)) for p, xi in zip(self.parameters, x)}

    def residuals_many(self, points: Sequence[Sequence[float]]) -> List[np.ndarray]:
        """The residual vectors of several trials, run side by side; a trial whose run fails
        gets FAILED_RUN_RESIDUAL for every observation."""
        keys = [tuple(float(v) for v in x) for x in points]
        todo = [k for k in dict.fromkeys(keys) if k not in self._cache]
        if todo:
            with self._lock:
                if len(self.history) + len(todo) > self.max_runs:
                    raise _Budget()
                numbers = {k: len(self.history) + i + 1 for i, k in enumerate(todo)}
                for k in todo:
                    self.history.append({"run": numbers[k], **self.values_of(k), "objective": np.nan, "ok": False})
            with ThreadPoolExecutor(max_workers=min(self.workers, len(todo))) as pool:
                sims = list(pool.map(lambda k: self.simulate(self.values_of(k)), todo))
            observed = self.observations.frame["value"].to_numpy(dtype=float)
            for k, sim in zip(todo, sims):
                if sim is None:
                    r = np.full(len(observed), FAILED_RUN_RESIDUAL)
                    ok = False
                else:
                    missing = ~np.isfinite(sim)
                    if missing.any() and numbers[k] == 1:
                        # The first trial shows what the observations ask that no run gives.
                        row = int(np.flatnonzero(missing)[0])
                        o = self.observations.frame.iloc[row]
                        raise ValueError(f"the run has no simulated {o['variable']} on {o['date'].date()} "
                                         f"(observation row {row + 2})")
                    # A value a trial does not give (a groundwater level below the profile) counts as
                    # far off.
                    r = np.where(missing, FAILED_RUN_RESIDUAL, (sim - observed) * self.scales)
                    ok = True
                self._cache[k] = r
                entry = self.history[numbers[k] - 1]
                entry["objective"] = float(np.dot(r, r))
                entry["ok"] = ok
        return [self._cache[k] for k in keys]

    def residuals(self, x: Sequence[float]) -> np.ndarray:
        return self.residuals_many([x])[0]

    def objective(self, x: Sequence[float]) -> float:
        r = self.residuals(x)
        return float(np.dot(r, r))

    def steps(self, x: np.ndarray) -> np.ndarray:
        """Finite-difference steps in search space: a thousandth of each range, away from the
        nearer bound."""
        lo = np.array([p.search_bounds[0] for p in self.parameters])
        hi = np.array([p.search_bounds[1] for p in self.parameters])
        h = 1.0e-3 * (hi - lo)
        return np.where(x + h > hi, -h, h)

    def jacobian(self, x: np.ndarray) -> np.ndarray:
        h = self.steps(x)
        points = [x] + [x + h[j] * np.eye(len(x))[j] for j in range(len(x))]
        rs = self.residuals_many(points)
        return np.column_stack([(rs[j + 1] - rs[0]) / h[j] for j in range(len(x))])

    def history_frame(self) -> pd.DataFrame:
        return pd.DataFrame(self.history, columns=["run", *[p.key for p in self.parameters], "objective", "ok"])


@dataclass
class Calibration:
    """The result of :func:`calibrate`.

    values       the best parameter values, by "FILE:KEYWORD"
    start        the values the search started from
    objective    the weighted sum of squared residuals at the best values
    fit          the measures of fit at the best values (as :func:`orvan.compare` gives them)
    parameters   a table per parameter: start, best, bounds, standard error and 95 % interval
                 (the method "lm"; NaN for "de")
    covariance   the parameters' covariance matrix (lm), a DataFrame labelled by parameter
    correlation  their correlation matrix (lm)
    runs         the number of model runs
    history      every run: its values, objective and whether it completed
    """

    case_dir: Path
    name: str
    method: str
    values: Dict[str, float]
    start: Dict[str, float]
    objective: float
    fit: pd.DataFrame
    parameters: pd.DataFrame
    covariance: Optional[pd.DataFrame]
    correlation: Optional[pd.DataFrame]
    runs: int
    history: pd.DataFrame
    message: str = ""
    extra: Dict[str, object] = field(default_factory=dict)

    def save(self, new_dir: "os.PathLike[str] | str") -> Path:
        """Writes a copy of the case with the best values in its files (an ``orvan.Case`` copy:
        comments and layout kept) and returns its directory."""
        from ._case import Case

        case = Case(self.case_dir, self.name)
        for key, value in self.values.items():
            file, _, keyword = key.partition(":")
            case.set(file, keyword, float(value))
        return case.save(new_dir).case_dir

    def __repr__(self) -> str:
        best = ", ".join(f"{k} = {v:.6g}" for k, v in self.values.items())
        return f"<orvan.Calibration ({self.method}, {self.runs} runs): {best}; objective {self.objective:.6g}>"


def _uncertainty(problem: _Problem, x: np.ndarray, jac: np.ndarray, residual: np.ndarray):
    """Covariance, standard errors and 95 % intervals of the parameters from the Jacobian at
    the optimum (search space), carried to the parameters' own scale."""
    from scipy import stats

    m, p = jac.shape
    dof = m - p
    names = [q.key for q in problem.parameters]
    nan = np.full(p, np.nan)
    if dof <= 0:
        return None, None, nan, nan, nan
    s2 = float(np.dot(residual, residual)) / dof
    try:
        cov_search = s2 * np.linalg.inv(jac.T @ jac)
    except np.linalg.LinAlgError:
        return None, None, nan, nan, nan
    se_search = np.sqrt(np.clip(np.diag(cov_search), 0.0, None))
    t = float(stats.t.ppf(0.975, dof))
    # d(value)/d(search) at the optimum: 1, or value ln 10 on a log scale.
    best = np.array([q.from_search(xi) for q, xi in zip(problem.parameters, x)])
    deriv = np.array([b * math.log(10.0) if q.log else 1.0 for q, b in zip(problem.parameters, best)])
    cov = cov_search * np.outer(deriv, deriv)
    se = np.sqrt(np.clip(np.diag(cov), 0.0, None))
    low = np.array([q.from_search(xi - t * s) for q, xi, s in zip(problem.parameters, x, se_search)])
    high = np.array([q.from_search(xi + t * s) for q, xi, s in zip(problem.parameters, x, se_search)])
    with np.errstate(invalid="ignore", divide="ignore"):
        corr = cov / np.outer(se, se)
    return (pd.DataFrame(cov, index=names, columns=names), pd.DataFrame(corr, index=names, columns=names),
            se, low, high)


def calibrate(case_dir: "os.PathLike[str] | str", params: Mapping[str, Bounds], observations: Observations, *,
              method: str = "lm", workers: Optional[int] = None, max_runs: int = 2000,
              log_transform: Sequence[str] = (), weights: Optional[Mapping[str, float]] = None,
              name: str = "orvan", seed: int = 0) -> Calibration:
    """Fits the parameters of a case to observations.

    ``params`` maps "FILE:KEYWORD" (as in ``orvan.run(set=...)``) to (lower, upper) or (lower,
    upper, start); without a start the case's own value is taken (or the middle of the bounds
    when it lies outside them). The objective is the sum over observations of
    ((simulated - observed) x factor)^2, the factor being sqrt(weight) over the standard
    deviation of the variable's observations, or sqrt(weight x weights[variable]) when
    ``weights`` are given. ``method`` "lm": trust-region reflective least squares within the
    bounds (scipy.optimize.least_squares), its Jacobian by forward differences of a thousandth
    of each range, the runs of one Jacobian in parallel; "de": differential evolution
    (scipy.optimize.differential_evolution, seeded by ``seed``), a generation's runs in
    parallel. Parameters named in ``log_transform`` are searched on a log scale. Every run is a
    temporary copy of the case run in this process with daily output; a run that does not
    complete counts as a bad fit, not as an error. At most ``max_runs`` runs.
    """

    case_dir = Path(case_dir).resolve()
    if not (case_dir / f"{name}.kfl").is_file():
        raise FileNotFoundError(f"no key file {name}.kfl in {case_dir}")
    if method not in ("lm", "de"):
        raise ValueError(f"method {method!r}: use 'lm' or 'de'")
    parameters = _parameters(case_dir, name, params, log_transform)
    check_observations(case_dir, name, observations)
    problem = _Problem(case_dir, name, parameters, observations, _scales(observations, weights), workers,
                       max_runs)
    return _solve(problem, method, max_runs, seed)


def _solve(problem: _Problem, method: str, max_runs: int, seed: int) -> Calibration:
    """The search of a calibration over the trials of ``problem``."""
    from scipy import optimize

    parameters = problem.parameters
    observations = problem.observations
    x0 = np.array([p.to_search(p.start) for p in parameters])
    lo = np.array([p.search_bounds[0] for p in parameters])
    hi = np.array([p.search_bounds[1] for p in parameters])
    message = ""
    jac = None
    if method == "lm":
        try:
            res = optimize.least_squares(problem.residuals, x0, jac=problem.jacobian, bounds=(lo, hi), method="trf",
                                         x_scale="jac", max_nfev=max(1, max_runs // (len(x0) + 1)))
            x, message, jac = res.x, res.message, res.jac
        except _Budget:
            message = f"stopped after {len(problem.history)} runs (max_runs)"
            x = None
    else:
        popsize = 15
        generations = max(1, max_runs // (popsize * len(x0)) - 1)

        def parallel_map(func, points):
            points = [np.asarray(p, dtype=float) for p in points]
            return [float(np.dot(r, r)) for r in problem.residuals_many(points)]

        try:
            res = optimize.differential_evolution(problem.objective, list(zip(lo, hi)), x0=x0, seed=seed,
                                                  popsize=popsize, maxiter=generations, polish=False,
                                                  updating="deferred", workers=parallel_map, tol=1e-8)
            x, message = res.x, res.message
        except _Budget:
            message = f"stopped after {len(problem.history)} runs (max_runs)"
            x = None
    history = problem.history_frame()
    done = history[history["ok"]]
    if x is None:
        if done.empty:
            raise RuntimeError(f"no run of the calibration completed: {problem.first_failure}")
        best_row = done.loc[done["objective"].idxmin()]
        x = np.array([p.to_search(best_row[p.key]) for p in parameters])
    residual = problem.residuals(x)
    values = problem.values_of(x)
    simulated = residual / problem.scales + observations.frame["value"].to_numpy(dtype=float)
    cov = corr = None
    nan = np.full(len(parameters), np.nan)
    se, low, high = nan, nan, nan
    if method == "lm":
        if jac is None:
            jac = problem.jacobian(x)
        cov, corr, se, low, high = _uncertainty(problem, x, np.asarray(jac), residual)
    table = pd.DataFrame({
        "parameter": [p.key for p in parameters],
        "start": [p.start for p in parameters],
        "best": [values[p.key] for p in parameters],
        "lower": [p.lower for p in parameters],
        "upper": [p.upper for p in parameters],
        "log": [p.log for p in parameters],
        "std_error": se,
        "ci95_low": low,
        "ci95_high": high,
    })
    return Calibration(case_dir=problem.case_dir, name=problem.name, method=method, values=values,
                       start={p.key: p.start for p in parameters}, objective=float(np.dot(residual, residual)),
                       fit=fit_table(observations, simulated), parameters=table, covariance=cov,
                       correlation=corr, runs=len(problem.history), history=problem.history_frame(),
                       message=str(message))

"""Observations of a field, and the simulated values that stand against them."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Dict, Optional, Sequence, Tuple

import numpy as np
import pandas as pd

# What can be observed: the output file kind and column a variable is read from, its unit, and
# whether it is a state at a depth (matched to the compartment that contains the depth).
@dataclass(frozen=True)
class Variable:
    kind: str           # output file kind of the simulated value
    column: str         # its column there
    unit: str
    profile: bool       # a state of one compartment: needs a depth
    long_name: str


VARIABLES: Dict[str, Variable] = {
    "water_content": Variable("vap", "water_content", "cm3/cm3", True, "volumetric water content"),
    "pressure_head": Variable("vap", "pressure_head", "cm", True, "soil water pressure head"),
    "soil_temperature": Variable("vap", "soil_temperature", "degrees C", True, "soil temperature"),
    "concentration": Variable("vap", "solute_concentration", "mg/cm3", True, "solute concentration"),
    "groundwater_level": Variable("wba", "groundwater_level", "cm", False,
                                  "groundwater level, negative below the surface"),
    "bottom_flux": Variable("inc", "bottom_flux", "cm", False,
                            "flux through the bottom of the profile over the day, positive upward"),
    "drainage": Variable("inc", "drainage", "cm", False, "lateral drainage over the day"),
    "runoff": Variable("inc", "runoff", "cm", False, "runoff over the day"),
    "evaporation": Variable("inc", "evaporation_actual", "cm", False, "actual soil evaporation over the day"),
    "transpiration": Variable("inc", "transpiration_actual", "cm", False, "actual transpiration over the day"),
    "crop_lai": Variable("crop", "leaf_area_index", "m2/m2", False, "leaf area index of the crop"),
    "crop_dry_matter": Variable("crop", "total_dry_matter", "kg/ha", False,
                                "dry matter of the whole crop (grass: of the standing shoots)"),
}

PROFILE_VARIABLES = tuple(k for k, v in VARIABLES.items() if v.profile)

_REQUIRED = ("date", "variable", "value")


class Observations:
    """Measurements of one case: a row per observed value.

    Columns: ``date`` (datetime), ``variable`` (one of :data:`VARIABLES`), ``depth`` (cm,
    negative below the surface; needed by water_content, pressure_head, soil_temperature and
    concentration, empty for the others), ``value`` (in the variable's unit: cm3/cm3, cm, degrees
    C, mg/cm3, cm per day for the daily sums of bottom_flux, drainage, runoff, evaporation and
    transpiration, m2/m2, kg/ha), ``weight`` (default 1) and ``sub_run`` (optional: the sub-run of
    the date where sub-runs repeat a period).
    """

    def __init__(self, frame: pd.DataFrame, source: str = "observations"):
        self.source = source
        self.frame = _validated(frame, source)

    @classmethod
    def from_csv(cls, path: "os.PathLike[str] | str") -> "Observations":
        """Reads a CSV file with a header row: ``date, variable, depth, value`` and optionally
        ``weight`` and ``sub_run``; dates in ISO form (2016-05-01)."""
        frame = pd.read_csv(path, skipinitialspace=True, comment="#")
        return cls(frame, source=os.fspath(path))

    @classmethod
    def from_frame(cls, frame: pd.DataFrame) -> "Observations":
        return cls(frame.copy())

    def __len__(self) -> int:
        return len(self.frame)

    def __repr__(self) -> str:
        groups = ", ".join(f"{v}{'' if pd.isna(d) else f' at {d:g} cm'} ({n})"
                           for (v, d), n in self.groups().items())
        return f"<orvan.Observations from {self.source}: {groups}>"

    def groups(self) -> Dict[Tuple[str, float], int]:
        """The number of values of each (variable, depth); depth is NaN for variables without."""
        counts: Dict[Tuple[str, float], int] = {}
        for key, n in self.frame.groupby(["variable", "depth"], dropna=False, sort=False).size().items():
            counts[(key[0], key[1])] = int(n)
        return counts

    @property
    def variables(self) -> Tuple[str, ...]:
        return tuple(dict.fromkeys(self.frame["variable"]))

    def simulated(self, outputs) -> np.ndarray:
        """The simulated value at every observation from the outputs of a run (what
        :func:`orvan.read` returns), NaN where the outputs have none that day."""
        from ._fit import simulated_values

        return simulated_values(outputs, self)

    def needs_profiles(self) -> bool:
        return bool(self.frame["variable"].isin(PROFILE_VARIABLES).any())

    def check_run(self, first: pd.Timestamp, last: pd.Timestamp, bottom: float) -> None:
        """Raises ValueError for dates outside first..last or depths outside 0..bottom (cm)."""
        f = self.frame
        outside = f[(f["date"] < first) | (f["date"] > last)]
        if len(outside):
            row = outside.index[0]
            raise ValueError(f"{self.source}: row {row + 2}: date {f.at[row, 'date'].date()} is outside the run "
                             f"({first.date()} .. {last.date()})")
        deep = f[f["depth"].notna() & ((f["depth"] > 0) | (f["depth"] < bottom))]
        if len(deep):
            row = deep.index[0]
            raise ValueError(f"{self.source}: row {row + 2}: depth {f.at[row, 'depth']:g} cm is outside the "
                             f"profile (0 .. {bottom:g} cm)")


def _validated(frame: pd.DataFrame, source: str) -> pd.DataFrame:
    frame = frame.rename(columns=lambda c: str(c).strip().lower())
    missing = [c for c in _REQUIRED if c not in frame]
    if missing:
        raise ValueError(f"{source}: no column {', '.join(missing)} (columns: date, variable, depth, value, "
                         f"weight, sub_run)")
    unknown = [c for c in frame.columns if c not in (*_REQUIRED, "depth", "weight", "sub_run")]
    if unknown:
        raise ValueError(f"{source}: unknown column {unknown[0]!r} (columns: date, variable, depth, value, "
                         f"weight, sub_run)")
    out = pd.DataFrame(index=range(len(frame)))
    out["variable"] = frame["variable"].astype(str).str.strip().to_numpy()
    for row, name in enumerate(out["variable"]):
        if name not in VARIABLES:
            raise ValueError(f"{source}: row {row + 2}: unknown variable {name!r} (one of "
                             f"{', '.join(VARIABLES)})")
    try:
        out["date"] = pd.to_datetime(frame["date"].astype(str).str.strip(), format="%Y-%m-%d").to_numpy()
    except (ValueError, TypeError) as e:
        raise ValueError(f"{source}: a date that is not of the form YYYY-MM-DD ({e})") from None
    out["depth"] = pd.to_numeric(frame["depth"], errors="raise").to_numpy(dtype=float) \
        if "depth" in frame else np.nan
    out["value"] = pd.to_numeric(frame["value"], errors="raise").to_numpy(dtype=float)
    out["weight"] = pd.to_numeric(frame["weight"], errors="raise").fillna(1.0).to_numpy(dtype=float) \
        if "weight" in frame else 1.0
    out["sub_run"] = pd.array(frame["sub_run"], dtype="Int64") if "sub_run" in frame else pd.array(
        [pd.NA] * len(frame), dtype="Int64")
    for row in range(len(out)):
        v = VARIABLES[out.at[row, "variable"]]
        depth = out.at[row, "depth"]
        if v.profile and not np.isfinite(depth):
            raise ValueError(f"{source}: row {row + 2}: {out.at[row, 'variable']} needs a depth (cm, negative "
                             f"below the surface)")
        if not v.profile and np.isfinite(depth):
            out.at[row, "depth"] = np.nan
        if not np.isfinite(out.at[row, "value"]):
            raise ValueError(f"{source}: row {row + 2}: no value")
        if out.at[row, "weight"] < 0:
            raise ValueError(f"{source}: row {row + 2}: a weight below 0")
    return out[["date", "variable", "depth", "value", "weight", "sub_run"]]


def compartment_bounds(centres: Sequence[float]) -> np.ndarray:
    """Tops and bottoms (cm, negative below the surface) of compartments from their centres:
    the first starts at the surface, each ends as far below its centre as it starts above."""
    centres = np.asarray(centres, dtype=float)
    bounds = np.empty(len(centres) + 1)
    bounds[0] = 0.0
    for i, c in enumerate(centres):
        bounds[i + 1] = 2.0 * c - bounds[i]
    return bounds


def compartment_of(depth: float, bounds: np.ndarray) -> Optional[int]:
    """The compartment (1-based) that contains the depth; a depth on a boundary belongs to the
    compartment above it. None outside the profile."""
    if depth > bounds[0] or depth < bounds[-1]:
        return None
    for i in range(1, len(bounds)):
        if depth >= bounds[i]:
            return i
    return len(bounds) - 1

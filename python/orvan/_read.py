"""The output files of a case as pandas DataFrames, read by the model's own file layouts."""

from __future__ import annotations

import os
from collections.abc import Mapping
from pathlib import Path
from typing import Dict, Iterator, List, Optional

import numpy as np
import pandas as pd

from . import _orvan

# Kinds of files whose rows are profiles: one row per compartment and output day.
PROFILE_KINDS = ("vap", "tep", "ate")


def _frame(tables: List[dict]) -> pd.DataFrame:
    """One DataFrame of the tables of one file kind (one table per file), in file order."""
    first = tables[0]
    numbered = any(t["number"] > 0 for t in tables)
    parts = []
    for t in tables:
        columns = dict(t["columns"])
        n = len(next(iter(columns.values()))) if columns else 0
        frame = pd.DataFrame(columns)
        if numbered:
            frame.insert(2 if "date" in frame else 1, "crop", np.full(n, t["number"], dtype=np.int64))
        for name, integer in t["integers"].items():
            if integer and name in frame:
                frame[name] = frame[name].astype(np.int64)
        parts.append(frame)
    df = pd.concat(parts, ignore_index=True) if len(parts) > 1 else parts[0]
    # A column that is whole numbers in one file and not in another stays float.
    units: Dict[str, str] = {}
    long_names: Dict[str, str] = {}
    if "depth" in df:
        units["depth"] = "cm"
        long_names["depth"] = "depth of the compartment centre, negative below the surface"
    for t in tables:
        for f in t["fields"]:
            units.setdefault(f["name"], f["unit"])
            long_names.setdefault(f["name"], f["long_name"])
    df.attrs["kind"] = first["kind"]
    df.attrs["title"] = first["title"]
    df.attrs["units"] = units
    df.attrs["long_names"] = long_names
    df.attrs["files"] = [str(t["path"]) for t in tables]
    return df


class Outputs(Mapping):
    """The output files of a case, one DataFrame per kind of file.

    Keys are the kinds ("wba", "inc", "bal", "vap", "tep", "sba", "crop", "sc", "drf", "swb",
    "man", "ate", "air"), present when the run wrote such a file; ``out["wba"]`` and
    ``out.wba`` are the same. Every frame has a ``date`` column of datetimes (the balance report
    ``bal`` its period) and ``sub_run``; profiles (``vap``, ``tep``, ``ate``) are in long form, a
    row per output day and compartment with its ``depth`` (cm, negative below the surface); the
    crop and scheduled-irrigation files add the crop's number ``crop``. Missing values (a field
    of asterisks, -99.9 without soil heat, 999 without groundwater) are NaN. ``df.attrs["units"]``
    maps each column to its unit, ``df.attrs["long_names"]`` to what it holds.
    """

    def __init__(self, case_dir: Path, name: str, raw: dict):
        self.case_dir = case_dir
        self.name = name
        self.project: str = raw["project"]
        self.sub_runs: int = raw["sub_runs"]
        self.start = pd.Timestamp(raw["start"][0])
        # First days of sub-runs 2, 3, ... of a run whose sub-runs follow one another.
        self.sub_run_starts = [pd.Timestamp(d) for d in raw["later_sub_run_starts"]]
        # Centre depths of compartments 1..n (cm, negative below the surface).
        self.depths: np.ndarray = raw["depths"]
        grouped: Dict[str, List[dict]] = {}
        for t in raw["tables"]:
            grouped.setdefault(t["kind"], []).append(t)
        self.files: Dict[str, List[Path]] = {k: [Path(t["path"]) for t in ts] for k, ts in grouped.items()}
        self._frames: Dict[str, pd.DataFrame] = {k: _frame(ts) for k, ts in grouped.items()}

    def __getitem__(self, kind: str) -> pd.DataFrame:
        try:
            return self._frames[kind]
        except KeyError:
            raise KeyError(f"{self.case_dir}: no output file of kind {kind!r} "
                           f"(present: {', '.join(self._frames) or 'none'})") from None

    def __getattr__(self, kind: str) -> pd.DataFrame:
        if kind.startswith("_"):
            raise AttributeError(kind)
        try:
            return self._frames[kind]
        except KeyError:
            raise AttributeError(f"no output file of kind {kind!r} in {self.case_dir}") from None

    def __iter__(self) -> Iterator[str]:
        return iter(self._frames)

    def __len__(self) -> int:
        return len(self._frames)

    def __repr__(self) -> str:
        kinds = ", ".join(f"{k} ({len(v)} rows)" for k, v in self._frames.items())
        return f"<orvan.Outputs of {self.case_dir} ({self.name}.kfl): {kinds}>"

    def to_xarray(self, kind: Optional[str] = None):
        """The profiles of one kind as an xarray Dataset with dimensions (time, depth).

        ``kind`` is "vap" (water content, pressure head, solute, temperature and fluxes; the
        default when the run wrote it), "tep" or "ate" (soil temperatures). Every value column
        becomes a variable with its unit and long name; ``sub_run`` is a coordinate along time
        and, for "tep" and "ate", ``compartment`` one along depth. The initial profiles of "ate"
        are left out.
        """
        import xarray as xr

        if kind is None:
            kind = next((k for k in PROFILE_KINDS if k in self._frames), None)
            if kind is None:
                raise KeyError(f"{self.case_dir}: the run wrote no profile file ({', '.join(PROFILE_KINDS)})")
        if kind not in PROFILE_KINDS:
            raise ValueError(f"{kind!r} is no profile kind ({', '.join(PROFILE_KINDS)})")
        df = self[kind]
        if "initial" in df:
            df = df[~df["initial"]]
        # Output days in file order (a sub-run may repeat the dates of another), depths from the
        # surface down.
        times = df[["sub_run", "date"]].drop_duplicates()
        time_of = {key: i for i, key in enumerate(zip(times["sub_run"], times["date"]))}
        depths = np.sort(df["depth"].dropna().unique())[::-1]
        depth_of = {d: i for i, d in enumerate(depths)}
        ti = np.fromiter((time_of[k] for k in zip(df["sub_run"], df["date"])), dtype=np.int64, count=len(df))
        di = np.fromiter((depth_of.get(d, -1) for d in df["depth"]), dtype=np.int64, count=len(df))
        keep = di >= 0
        units = df.attrs["units"]
        long_names = df.attrs["long_names"]
        skip = {"date", "sub_run", "depth", "compartment", "initial", "day", "day_count", "air_temperature"}
        data_vars = {}
        for name in df.columns:
            if name in skip or df[name].dtype == object:
                continue
            grid = np.full((len(times), len(depths)), np.nan)
            grid[ti[keep], di[keep]] = df[name].to_numpy(dtype=float)[keep]
            data_vars[name] = (("time", "depth"), grid,
                               {"units": units.get(name, ""), "long_name": long_names.get(name, name)})
        coords = {
            "time": ("time", times["date"].to_numpy()),
            "depth": ("depth", depths, {"units": "cm", "long_name": long_names.get("depth", "depth")}),
            "sub_run": ("time", times["sub_run"].to_numpy()),
        }
        if "compartment" in df:
            comp = df.drop_duplicates("depth").set_index("depth")["compartment"]
            coords["compartment"] = ("depth", comp.reindex(depths).to_numpy())
        return xr.Dataset(data_vars, coords=coords,
                          attrs={"title": df.attrs["title"], "source": ", ".join(df.attrs["files"]),
                                 "project": self.project})


def read(case_dir: "os.PathLike[str] | str" = ".", name: str = "orvan") -> Outputs:
    """Reads every output file of the case ``name``.kfl in ``case_dir``.

    The key file and the profile tell which files the run wrote and the depths of the
    compartments; each file is read by the field positions of its layout, the same layouts as
    ``orvan export``. The interpreter lock is released while the files are read.
    """
    directory = Path(case_dir).resolve()
    if not (directory / f"{str(name).strip().lower()}.kfl").is_file():
        raise FileNotFoundError(f"no key file {name}.kfl in {directory}")
    return Outputs(directory, str(name), _orvan.read_case(directory, str(name)))

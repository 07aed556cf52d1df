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

# The variables of the run's own NetCDF file behind the columns of the text files' frames.
NETCDF_COLUMNS = {
    "wba": {"rain_gross": "rain_gross_cumulative", "rain_net": "rain_net_cumulative",
            "irrigation_gross": "irrigation_gross_cumulative", "irrigation_net": "irrigation_net_cumulative",
            "runoff": "runoff_cumulative", "transpiration_potential": "transpiration_potential_cumulative",
            "transpiration_actual": "transpiration_actual_cumulative",
            "evaporation_potential": "evaporation_potential_cumulative",
            "evaporation_actual": "evaporation_actual_cumulative",
            "drainage_lateral": "drainage_lateral_cumulative", "bottom_flux": "bottom_flux_cumulative",
            "storage_change": "storage_change", "groundwater_level": "groundwater_level",
            "balance_error": "balance_error"},
    "inc": {name: name for name in ("rain_gross", "irrigation_gross", "interception", "runoff",
                                    "transpiration_potential", "transpiration_actual", "evaporation_potential",
                                    "evaporation_actual", "drainage", "bottom_flux")},
    "sba": {"solute_top": "solute_top", "decomposition": "solute_decomposition",
            "root_uptake": "solute_root_uptake", "amount_profile": "solute_amount_profile",
            "amount_cracks": "solute_amount_cracks", "bottom_flux": "solute_bottom_flux",
            "drainage": "solute_drainage", "rapid_drainage": "solute_rapid_drainage",
            "amount_aquifer": "solute_amount_aquifer", "surface_water_flux": "solute_surface_water_flux",
            "balance_error": "solute_balance_error"},
    "vap": {name: name for name in ("water_content", "pressure_head", "solute_concentration",
                                    "soil_temperature", "water_flux", "solute_flux")},
    "tep": {"soil_temperature": "soil_temperature"},
}


class StaleOutputsError(RuntimeError):
    """The output files are not those of a run that ended normally after its inputs last changed
    (no success marker, or an input file newer than it); ``read(..., force=True)`` reads them
    anyway, marked incomplete."""


def _open_run_netcdf(paths: List[Path]):
    """The run's own NetCDF files (one per sub-run, or one) as one xarray Dataset along time."""
    import xarray as xr

    parts = [xr.load_dataset(p) for p in paths]
    if len(parts) == 1:
        return parts[0]
    ds = xr.concat(parts, dim="time", data_vars="minimal", coords="minimal", compat="override")
    ds.attrs["run_complete"] = int(all(int(p.attrs.get("run_complete", 0)) for p in parts))
    return ds


def _with_full_precision(kind: str, df: pd.DataFrame, ds) -> pd.DataFrame:
    """The frame's values replaced by those of the run's NetCDF file where the file has the row."""
    columns = {c: v for c, v in NETCDF_COLUMNS.get(kind, {}).items() if c in df and v in ds}
    if not columns or "date" not in df:
        return df
    # An output day is at the end of its date in the NetCDF file.
    dates = (ds["time"].to_numpy() - np.timedelta64(1, "D")).astype("datetime64[D]")
    record = {(int(s), d): i for i, (s, d) in enumerate(zip(ds["sub_run"].to_numpy(), dates))}
    rows = np.fromiter((record.get((int(s), d), -1) for s, d in
                        zip(df["sub_run"], df["date"].to_numpy().astype("datetime64[D]"))),
                       dtype=np.int64, count=len(df))
    found = rows >= 0
    if "initial" in df:
        found &= ~df["initial"].to_numpy(dtype=bool)
    if not found.any():
        return df
    out = df.copy()
    for column, var in columns.items():
        values = ds[var].to_numpy()
        target = out[column].to_numpy(dtype=float).copy()
        if values.ndim == 2:
            comp = df["compartment"].to_numpy(dtype=np.int64) - 1
            ok = found & (comp >= 0) & (comp < values.shape[1])
            target[ok] = values[rows[ok], comp[ok]]
        else:
            target[found] = values[rows[found]]
        out[column] = target
    out.attrs.update(df.attrs)
    out.attrs["precision"] = "full"
    return out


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
            frame.insert(list(frame.columns).index("crop") + 1, "crop_number",
                         np.full(n, t["number"], dtype=np.int64))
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
    ``bal`` its period) and ``sub_run``; profiles (``vap``, ``tep``, ``ate`` and the state files)
    are in long form, a row per output day and compartment with its ``compartment`` (1 at the
    top) and ``depth`` (the exact centre from the profile, cm, negative below the surface); the
    crop and scheduled-irrigation files add the crop's name ``crop`` and the file's number
    ``crop_number``. Missing values (a field of asterisks, -99.9 without soil heat, 999 without
    groundwater) are NaN. ``df.attrs["units"]`` maps each column to its unit,
    ``df.attrs["long_names"]`` to what it holds, ``df.attrs["precision"]`` is "full" when the
    values come from the run's NetCDF file and "printed" when from the text file.

    ``netcdf`` is the run's own NetCDF file (``swnetcdf`` = 1 or ``orvan --netcdf``) as an xarray
    Dataset over (time, compartment) at double precision, None when the run wrote none; the
    frames of ``wba``, ``inc``, ``sba``, ``vap`` and ``tep`` then carry its values. ``complete``
    is False for outputs read with ``force=True`` that are not those of a finished last run
    (``incomplete_reason`` says why).
    """

    def __init__(self, case_dir: Path, name: str, raw: dict):
        self.complete: bool = bool(raw["complete"])
        self.incomplete_reason: str = "" if self.complete else raw["stale_reason"]
        self.netcdf = _open_run_netcdf([Path(p) for p in raw["run_netcdf"]]) if raw["run_netcdf"] else None
        self.case_dir = case_dir
        self.name = name
        self.project: str = raw["project"]
        self.sub_runs: int = raw["sub_runs"]
        self.start = pd.Timestamp(raw["start"][0])
        # First days of sub-runs 2, 3, ... of a run whose sub-runs follow one another.
        self.sub_run_starts = [pd.Timestamp(d) for d in raw["later_sub_run_starts"]]
        # Centre depths and thicknesses of compartments 1..n (cm, depths negative below the surface).
        self.depths: np.ndarray = raw["depths"]
        self.thicknesses: np.ndarray = raw["thicknesses"]
        grouped: Dict[str, List[dict]] = {}
        for t in raw["tables"]:
            grouped.setdefault(t["kind"], []).append(t)
        self.files: Dict[str, List[Path]] = {k: [Path(t["path"]) for t in ts] for k, ts in grouped.items()}
        self._frames: Dict[str, pd.DataFrame] = {k: _frame(ts) for k, ts in grouped.items()}
        for k, df in self._frames.items():
            df.attrs["precision"] = "printed"
            df.attrs["complete"] = self.complete
            if self.netcdf is not None:
                self._frames[k] = _with_full_precision(k, df, self.netcdf)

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
        """The profiles of one kind as an xarray Dataset with dimensions (time, compartment).

        ``kind`` is "vap" (water content, pressure head, solute, temperature and fluxes; the
        default when the run wrote it), "tep" or "ate" (soil temperatures). Every value column
        becomes a variable with its unit and long name; ``compartment`` (1 at the top) is the
        dimension coordinate, ``z`` the exact centre of each compartment (cm, negative below the
        surface), ``sub_run`` a coordinate along time. The initial profiles of "ate" are left out.
        Values are at full precision when the run wrote its NetCDF file (see ``netcdf``).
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
        # Output days in file order (a sub-run may repeat the dates of another), compartments from
        # the top down.
        times = df[["sub_run", "date"]].drop_duplicates()
        time_of = {key: i for i, key in enumerate(zip(times["sub_run"], times["date"]))}
        compartments = np.sort(df["compartment"].unique())
        compartments = compartments[compartments > 0]
        column_of = {c: i for i, c in enumerate(compartments)}
        ti = np.fromiter((time_of[k] for k in zip(df["sub_run"], df["date"])), dtype=np.int64, count=len(df))
        ci = np.fromiter((column_of.get(c, -1) for c in df["compartment"]), dtype=np.int64, count=len(df))
        keep = ci >= 0
        units = df.attrs["units"]
        long_names = df.attrs["long_names"]
        skip = {"date", "sub_run", "depth", "compartment", "initial", "day", "day_count", "air_temperature"}
        data_vars = {}
        for name in df.columns:
            if name in skip or df[name].dtype == object:
                continue
            grid = np.full((len(times), len(compartments)), np.nan)
            grid[ti[keep], ci[keep]] = df[name].to_numpy(dtype=float)[keep]
            data_vars[name] = (("time", "compartment"), grid,
                               {"units": units.get(name, ""), "long_name": long_names.get(name, name)})
        if len(self.depths) >= (compartments.max() if len(compartments) else 0):
            z = self.depths[compartments - 1]
        else:
            z = df.drop_duplicates("compartment").set_index("compartment")["depth"].reindex(compartments).to_numpy()
        coords = {
            "time": ("time", times["date"].to_numpy()),
            "compartment": ("compartment", compartments),
            "z": ("compartment", z, {"units": "cm", "standard_name": "height", "positive": "up",
                                     "long_name": "height of the compartment centre above the soil surface"}),
            "sub_run": ("time", times["sub_run"].to_numpy()),
        }
        return xr.Dataset(data_vars, coords=coords,
                          attrs={"title": df.attrs["title"], "source": ", ".join(df.attrs["files"]),
                                 "project": self.project, "precision": df.attrs.get("precision", "printed"),
                                 "complete": int(self.complete)})


def read(case_dir: "os.PathLike[str] | str" = ".", name: str = "orvan", *, force: bool = False) -> Outputs:
    """Reads every output file of the case ``name``.kfl in ``case_dir``.

    The key file and the profile tell which files the run wrote and the compartments; each file
    is read by the field positions of its layout, the same layouts as ``orvan export``, and where
    the run wrote its own NetCDF file the values are taken from it at full precision. Outputs of
    a run that did not end normally, or older than its input files, raise
    :class:`StaleOutputsError` unless ``force`` is true: they are then read and marked
    ``complete = False``. The interpreter lock is released while the files are read.
    """
    directory = Path(case_dir).resolve()
    if not (directory / f"{str(name).strip().lower()}.kfl").is_file():
        raise FileNotFoundError(f"no key file {name}.kfl in {directory}")
    raw = _orvan.read_case(directory, str(name), bool(force))
    if raw["refused"]:
        raise StaleOutputsError(f"{directory}: {raw['stale_message']} ({raw['stale_reason']}); run the case "
                                "again, or read them with force=True")
    return Outputs(directory, str(name), raw)

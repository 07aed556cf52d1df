"""The first pictures of a run: the cumulative water balance, the groundwater level, a time x
depth picture of a profile quantity, and the crop's leaf area and transpiration.

Every function takes the outputs of a case (an :class:`orvan.Outputs`, a :class:`orvan.Result`
or a case directory), returns a matplotlib Figure, and saves it as a PNG file when ``path`` is
given. The figures are made without pyplot, so they can be drawn in threads and on machines
without a display; pass ``ax`` to draw into an axes of your own figure instead.
"""

from __future__ import annotations

import os
from typing import Optional, Sequence, Tuple

import matplotlib.dates as mdates
import numpy as np
import pandas as pd
from matplotlib import colors
from matplotlib.figure import Figure

from ._read import Outputs, read
from ._run import Result

PathLike = "os.PathLike[str] | str"

# Colour maps of the profile quantities: dry to wet, cold to warm.
_PROFILE_STYLE = {
    "water_content": ("YlGnBu", "water content (cm3/cm3)"),
    "pressure_head": ("RdYlBu", "pressure head (cm)"),
    "soil_temperature": ("coolwarm", "soil temperature (degC)"),
    "solute_concentration": ("viridis", "solute concentration (mg/cm3)"),
}


def _outputs(source) -> Outputs:
    if isinstance(source, Outputs):
        return source
    if isinstance(source, Result):
        return read(source.case_dir, source.name)
    return read(source)


def _figure(ax, size: Tuple[float, float] = (9.0, 4.5)):
    if ax is not None:
        return ax.figure, ax
    fig = Figure(figsize=size, layout="constrained")
    return fig, fig.add_subplot()


def _finish(fig: Figure, path) -> Figure:
    if path is not None:
        fig.savefig(os.fspath(path), dpi=110)
    return fig


def _date_axis(ax) -> None:
    locator = mdates.AutoDateLocator()
    ax.xaxis.set_major_locator(locator)
    ax.xaxis.set_major_formatter(mdates.ConciseDateFormatter(locator))


def _title(out: Outputs, what: str) -> str:
    return f"{what}: {out.project} ({out.case_dir.name})"


def continuous_sums(out: Outputs, df: pd.DataFrame, columns: Sequence[str]) -> pd.DataFrame:
    """Sums since the start of each sub-run made continuous over the run.

    Where a sub-run follows the previous one and that one's last line is its last day, the
    sums of the later sub-run start from the values reached. Otherwise the sums start again
    from 0 and a row of NaN between the sub-runs breaks the lines of a plot.
    """
    df = df.sort_values(["sub_run", "date"], kind="stable").reset_index(drop=True)
    parts = []
    offset = pd.Series(0.0, index=list(columns))
    previous: Optional[pd.DataFrame] = None
    for k, part in df.groupby("sub_run", sort=True):
        part = part.copy()
        follows = False
        if previous is not None and 2 <= k <= len(out.sub_run_starts) + 1:
            start = out.sub_run_starts[k - 2]
            follows = previous["date"].iloc[-1] == start - pd.Timedelta(days=1)
        if previous is not None and not follows:
            offset[:] = 0.0
            gap = pd.DataFrame({c: [np.nan] for c in columns})
            gap["date"] = previous["date"].iloc[-1] + (part["date"].iloc[0] - previous["date"].iloc[-1]) / 2
            parts.append(gap)
        for c in columns:
            part[c] = part[c] + offset[c]
        offset = part[list(columns)].iloc[-1].astype(float)
        parts.append(part)
        previous = part
    return pd.concat(parts, ignore_index=True)


def water_balance(source, *, ax=None, path: Optional[PathLike] = None) -> Figure:
    """The cumulative water balance over time (cm): water in with rain and irrigation, out by
    interception, transpiration, evaporation, runoff, drainage and the bottom, and the change of
    storage. Terms that stay 0 all the run (irrigation, runoff, ...) are left out."""
    out = _outputs(source)
    wba = out["wba"]
    terms = ["rain_gross", "rain_net", "irrigation_gross", "irrigation_net", "runoff",
             "transpiration_actual", "evaporation_actual", "drainage_lateral", "bottom_flux",
             "storage_change"]
    df = continuous_sums(out, wba, terms)
    lines = [
        ("rain and irrigation (net)", df["rain_net"] + df["irrigation_net"], "tab:blue", "-"),
        ("of which irrigation (net)", df["irrigation_net"], "tab:blue", ":"),
        ("interception", (df["rain_gross"] - df["rain_net"]) + (df["irrigation_gross"] - df["irrigation_net"]),
         "tab:cyan", "-"),
        ("actual transpiration", df["transpiration_actual"], "tab:green", "-"),
        ("actual soil evaporation", df["evaporation_actual"], "tab:orange", "-"),
        ("runoff", df["runoff"], "tab:purple", "-"),
        ("lateral drainage", df["drainage_lateral"], "tab:brown", "-"),
        ("net outflow at the bottom", -df["bottom_flux"], "tab:red", "-"),
        ("change of storage", df["storage_change"], "black", "--"),
    ]
    fig, ax = _figure(ax)
    always = {"rain and irrigation (net)", "net outflow at the bottom", "change of storage"}
    for label, values, colour, style in lines:
        if label not in always and not (values.fillna(0.0) != 0.0).any():
            continue  # a term that is 0 all the run
        ax.plot(df["date"], values, label=label, color=colour, linestyle=style)
    ax.axhline(0.0, color="grey", linewidth=0.6)
    ax.set_ylabel("cumulative since the start (cm)")
    ax.set_title(_title(out, "Cumulative water balance"))
    ax.legend(loc="upper left", fontsize="small")
    _date_axis(ax)
    return _finish(fig, path)


def groundwater(source, *, ax=None, path: Optional[PathLike] = None) -> Figure:
    """The groundwater level on the output days (cm, negative below the surface), with the
    surface-water level when the run had a surface-water system."""
    out = _outputs(source)
    wba = out["wba"].sort_values(["sub_run", "date"], kind="stable")
    fig, ax = _figure(ax)
    level = wba["groundwater_level"]
    ax.plot(wba["date"], level, color="tab:blue", marker=".", markersize=3, label="groundwater level")
    if "swb" in out:
        swb = out["swb"]
        ax.plot(swb["date"], swb["surface_water_level"], color="tab:green", label="surface-water level")
    ax.axhline(0.0, color="saddlebrown", linewidth=1.0)
    ax.text(0.005, 0.0, " soil surface", color="saddlebrown", fontsize="small", va="bottom",
            transform=ax.get_yaxis_transform())
    if len(out.depths):
        # The bottom of the profile: the centre of the last compartment plus half its thickness.
        bottom = out.depths[-1] - out.thicknesses[-1] / 2
        ax.axhline(bottom, color="grey", linestyle=":", linewidth=1.0)
        ax.text(0.005, bottom, " bottom of the profile", color="grey", fontsize="small", va="bottom",
                transform=ax.get_yaxis_transform())
        ax.set_ylim(bottom * 1.05, max(5.0, float(np.nanmax(level.to_numpy(dtype=float), initial=0.0)) + 5.0))
    if len(wba):
        ax.set_xlim(wba["date"].min(), wba["date"].max())  # also when every level is missing
    if not level.notna().any():
        ax.text(0.5, 0.5, "no groundwater in the profile on any output day", ha="center", va="center",
                transform=ax.transAxes)
    ax.set_ylabel("level (cm, negative below the surface)")
    ax.set_title(_title(out, "Groundwater level"))
    ax.legend(loc="lower right", fontsize="small")
    _date_axis(ax)
    return _finish(fig, path)


def profile(source, variable: str = "water_content", *, ax=None, path: Optional[PathLike] = None,
            kind: Optional[str] = None) -> Figure:
    """A time x depth picture of a profile quantity: "water_content", "pressure_head",
    "soil_temperature" or "solute_concentration" (any value column of the profiles).

    The profiles come from the ``.vap`` file (``kind`` "tep" or "ate" for the temperature
    files). Pressure heads are coloured on a symmetric logarithmic scale, so the dry range of
    thousands of cm and the wet range near 0 both show."""
    out = _outputs(source)
    ds = out.to_xarray(kind)
    if variable not in ds:
        raise KeyError(f"no profile quantity {variable!r} (present: {', '.join(ds.data_vars)})")
    values = ds[variable].to_numpy()
    if not np.isfinite(values).any():
        raise ValueError(f"{out.case_dir}: the profiles hold no {variable} (all missing)")
    cmap, label = _PROFILE_STYLE.get(variable, ("viridis", variable))
    norm = None
    if variable == "pressure_head":
        lo, hi = float(np.nanmin(values)), float(np.nanmax(values))
        norm = colors.SymLogNorm(linthresh=1.0, vmin=lo, vmax=max(hi, lo + 1.0), base=10)
    fig, ax = _figure(ax)
    mesh = ax.pcolormesh(ds["time"].to_numpy(), ds["z"].to_numpy(), values.T, cmap=cmap, norm=norm,
                         shading="nearest")
    units = ds[variable].attrs.get("units", "")
    fig.colorbar(mesh, ax=ax, label=label if variable in _PROFILE_STYLE else f"{variable} ({units})")
    ax.set_ylabel("depth (cm)")
    ax.set_title(_title(out, ds[variable].attrs.get("long_name", variable).capitalize()))
    _date_axis(ax)
    return _finish(fig, path)


def crop(source, *, path: Optional[PathLike] = None) -> Figure:
    """The leaf area index of each crop and the cumulative potential and actual transpiration
    (cm) over the run; ValueError when no crop ran."""
    out = _outputs(source)
    if "crop" not in out:
        raise ValueError(f"{out.case_dir}: the run wrote no crop file (no crop ran)")
    crops = out["crop"]
    fig = Figure(figsize=(9.0, 6.0), layout="constrained")
    top, bottom = fig.subplots(2, 1, sharex=True)
    for number, rows in crops.groupby("crop_number", sort=True):
        rows = rows.sort_values("date", kind="stable")
        top.plot(rows["date"], rows["leaf_area_index"], marker=".", label=f"crop {number}")
    top.set_ylabel("leaf area index (m2/m2)")
    top.set_title(_title(out, "Crop"))
    top.legend(loc="upper left", fontsize="small")
    wba = continuous_sums(out, out["wba"], ["transpiration_potential", "transpiration_actual"])
    bottom.plot(wba["date"], wba["transpiration_potential"], color="tab:green", linestyle="--",
                label="potential transpiration")
    bottom.plot(wba["date"], wba["transpiration_actual"], color="tab:green", label="actual transpiration")
    bottom.set_ylabel("cumulative (cm)")
    bottom.legend(loc="upper left", fontsize="small")
    _date_axis(bottom)
    return _finish(fig, path)


__all__ = ["water_balance", "groundwater", "profile", "crop", "continuous_sums"]

#!/usr/bin/env python3
"""Couples ORVAN to a groundwater reservoir through the Basic Model Interface: every day the
reservoir gives ORVAN its groundwater level (bottom boundary option 1), ORVAN gives back the
recharge through the bottom of its column, and the reservoir's level follows.

    PYTHONPATH=build/python python3 examples/coupled/coupled.py [--out DIR]

The case of this folder is copied to DIR/coupled (default build/coupled-example), run there,
and the daily level and recharge are written to coupled.csv and plotted in coupled.png.

The reservoir is linear: its level h (cm, negative below the surface) rises with the recharge R
(cm/d, downward positive) over the specific yield Sy and falls with the outflow to the regional
drainage base h0 through the resistance c (d):

    Sy dh/dt = R - (h - h0)/c
"""

import argparse
import shutil
import sys
from pathlib import Path

import numpy as np

REPO = Path(__file__).resolve().parents[2]
try:
    import orvan.bmi
except ImportError:  # not installed: the package of the build tree
    sys.path.insert(0, str(REPO / "build" / "python"))
    import orvan.bmi

LEVEL = "soil_water_table__elevation_wrt_land_surface"
BOTTOM_FLUX = "soil_water__bottom_flux"


class LinearReservoir:
    """Groundwater below the column: a level that follows its recharge, one explicit day at a time."""

    def __init__(self, level=-150.0, specific_yield=0.15, base_level=-180.0, resistance=150.0):
        self.level = level                    # cm, negative below the surface
        self.specific_yield = specific_yield  # -
        self.base_level = base_level          # cm: level of the regional drainage base
        self.resistance = resistance          # d

    def step(self, recharge: float, dt: float = 1.0) -> None:
        outflow = (self.level - self.base_level) / self.resistance
        self.level += dt * (recharge - outflow) / self.specific_yield
        self.level = min(self.level, 0.0)


def run(case: Path) -> np.ndarray:
    """Runs the coupled models; rows of (day, level at the start of the day, recharge of the day)."""
    model = orvan.bmi.Orvan()
    model.initialize(case / "orvan.kfl")
    reservoir = LinearReservoir()
    flux = np.empty(1)
    rows = []
    try:
        while model.get_current_time() < model.get_end_time():
            day = model.get_current_time()
            model.set_value(LEVEL, np.array([reservoir.level]))
            model.update()
            recharge = -model.get_value(BOTTOM_FLUX, flux)[0]  # the bottom flux is positive upward
            rows.append((day, reservoir.level, recharge))
            reservoir.step(recharge)
    finally:
        model.finalize()
    return np.array(rows)


def plot(rows: np.ndarray, path: Path) -> None:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (top, bottom) = plt.subplots(2, 1, sharex=True, figsize=(8, 5.5))
    top.plot(rows[:, 0], rows[:, 1], color="tab:blue")
    top.set_ylabel("groundwater level (cm)")
    top.set_title("ORVAN coupled to a linear groundwater reservoir (2016)")
    bottom.bar(rows[:, 0], rows[:, 2], width=1.0, color="tab:green")
    bottom.axhline(0.0, color="black", linewidth=0.5)
    bottom.set_ylabel("recharge (cm/d)")
    bottom.set_xlabel("day since 1 January 2016")
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=REPO / "build" / "coupled-example",
                        help="where the case is copied and run (default build/coupled-example)")
    args = parser.parse_args()
    case = args.out / "coupled"
    if case.exists():
        shutil.rmtree(case)
    shutil.copytree(Path(__file__).resolve().parent, case,
                    ignore=shutil.ignore_patterns("*.py", "*.png", "README.md"))
    rows = run(case)
    np.savetxt(case / "coupled.csv", rows, delimiter=",", fmt=("%.0f", "%.3f", "%.5f"),
               header="day,level_cm,recharge_cm_per_day", comments="")
    plot(rows, case / "coupled.png")
    print(f"coupled: {len(rows)} days, level {rows[:, 1].min():.1f} to {rows[:, 1].max():.1f} cm, "
          f"recharge {rows[:, 2].sum():.2f} cm in total")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Calibrates this example's soil to its measurements (observed.csv): the saturated
conductivity and alpha of the topsoil and n of both layers, from the first guess in the soil
files, then prints the recovered values beside the truth, the fit, and saves the fit plot and
the calibrated case.

    PYTHONPATH=build/python /usr/bin/python3 examples/calibration/run_calibration.py [--workers N] [--out DIR]
"""

import argparse
import time
from pathlib import Path

import pandas as pd

import orvan
from make_observations import TRUTH

HERE = Path(__file__).resolve().parent

PARAMS = {
    "topsoil.sol:cofgen3": (1.0, 200.0),   # Ks (cm/d), searched on a log scale
    "topsoil.sol:cofgen4": (0.005, 0.1),   # alpha (1/cm), log scale
    "topsoil.sol:cofgen6": (1.1, 3.0),     # n
    "subsoil.sol:cofgen6": (1.1, 3.0),     # n
}
LOG = ("topsoil.sol:cofgen3", "topsoil.sol:cofgen4")


def calibrate(case: Path = HERE, workers=None) -> orvan.Calibration:
    """The calibration of the case in ``case`` (each trial runs in a temporary copy; the case's
    own files are left as they are) to its observed.csv."""
    obs = orvan.Observations.from_csv(case / "observed.csv")
    return orvan.calibrate(case, PARAMS, obs, method="lm", workers=workers, log_transform=LOG)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--workers", type=int, default=None, help="parallel runs (default: the processors)")
    parser.add_argument("--out", type=Path, default=Path("calibrated"),
                        help="the calibrated case (default: calibrated/ in the current directory)")
    args = parser.parse_args()
    started = time.perf_counter()
    result = calibrate(HERE, args.workers)
    seconds = time.perf_counter() - started
    table = result.parameters[["parameter", "start", "best", "ci95_low", "ci95_high"]].copy()
    table.insert(3, "truth", [TRUTH[p] for p in table["parameter"]])
    with pd.option_context("display.width", 140, "display.precision", 4):
        print(table.to_string(index=False))
        print()
        print(result.fit.to_string(index=False))
    print(f"\n{result.runs} runs in {seconds:.1f} s; objective {result.objective:.4g}; {result.message}")
    if args.out.exists() and any(args.out.iterdir()):
        raise SystemExit(f"{args.out} exists and is not empty: name another folder with --out")
    saved = result.save(args.out)   # the case's files with the best values written in
    orvan.plot.fit(result, path=saved / "fit.png")
    print(f"calibrated case: {saved}\nfit plot: {saved / 'fit.png'}")


if __name__ == "__main__":
    main()

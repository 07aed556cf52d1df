#!/usr/bin/env python3
"""Makes the "measurements" of this example: the case run with the hydraulic parameters below
(the truth the calibration should find), sampled once a week at 10, 30 and 60 cm depth (water
content) and at the groundwater level, with noise of a stated size.

    PYTHONPATH=build/python /usr/bin/python3 examples/calibration/make_observations.py [--no-noise] [--out FILE]

writes observed.csv beside this script (or FILE).
"""

import argparse
import shutil
import tempfile
from pathlib import Path

import numpy as np
import pandas as pd

import orvan

HERE = Path(__file__).resolve().parent

# The parameters the soil really has (the case's files hold a first guess).
TRUTH = {
    "topsoil.sol:cofgen3": 15.0,    # saturated conductivity of the topsoil (cm/d)
    "topsoil.sol:cofgen4": 0.025,   # alpha of the topsoil (1/cm)
    "topsoil.sol:cofgen6": 1.7,     # n of the topsoil
    "subsoil.sol:cofgen6": 1.5,     # n of the subsoil
}
DEPTHS = (-10.0, -30.0, -60.0)      # cm
EVERY = 7                           # days between measurements
NOISE = {"water_content": 0.01,     # standard deviation: cm3/cm3
         "groundwater_level": 2.0}  # cm
SEED = 2016


def observations(case_dir: Path, noise: bool = True) -> pd.DataFrame:
    """The sampled values of the case run with TRUTH (with noise unless told not to)."""
    work = Path(tempfile.mkdtemp(prefix="orvan-truth-"))
    try:
        shutil.copytree(case_dir, work / "case", ignore=shutil.ignore_patterns("*.py", "*.csv", "*.toml", "*.md"))
        settings = {**TRUTH, "orvan.kfl:period": 1, "orvan.kfl:swvap": 1}
        orvan.run(work / "case", set=settings, netcdf=True, check=True)
        out = orvan.read(work / "case")
        days = sorted(out["wba"]["date"].unique())[EVERY - 1::EVERY]
        where = [("water_content", depth) for depth in DEPTHS] + [("groundwater_level", np.nan)]
        plan = pd.DataFrame([dict(date=pd.Timestamp(day).strftime("%Y-%m-%d"), variable=v, depth=z, value=0.0)
                             for v, z in where for day in days])
        frame = plan.assign(value=orvan.Observations(plan).simulated(out))
        frame = frame[np.isfinite(frame["value"])].reset_index(drop=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if noise:
        rng = np.random.default_rng(SEED)
        sd = frame["variable"].map(NOISE).to_numpy()
        frame["value"] = frame["value"] + rng.normal(0.0, 1.0, len(frame)) * sd
    return frame


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--no-noise", action="store_true", help="the exact values of the truth")
    parser.add_argument("--out", type=Path, default=HERE / "observed.csv")
    args = parser.parse_args()
    frame = observations(HERE, noise=not args.no_noise)
    with open(args.out, "w") as f:
        f.write("# Weekly measurements of the example, made by make_observations.py from the case run with its\n"
                "# TRUTH parameters, with noise of sd 0.01 cm3/cm3 (water content) and 2 cm (groundwater level).\n"
                "# Weather: De Bilt 2016, source: Royal Netherlands Meteorological Institute (KNMI).\n")
        frame.to_csv(f, index=False, float_format="%.4f")
    print(f"{len(frame)} observations written to {args.out}")


if __name__ == "__main__":
    main()

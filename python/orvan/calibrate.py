"""Calibration from the command line: ``python3 -m orvan.calibrate CONFIG.toml``.

The configuration (TOML) holds the same settings as :func:`orvan.calibrate`; file names are
relative to the configuration's directory::

    case = "field1"                  # the case directory
    name = "orvan"                   # its key file (optional)
    observations = "observed.csv"    # date, variable, depth, value[, weight, sub_run]
    method = "lm"                    # or "de"
    workers = 8                      # optional: parallel runs (default: the processors)
    max_runs = 2000                  # optional
    log_transform = ["topsoil.sol:cofgen3"]
    output = "calibrated"            # the calibrated case (a copy with the best values)
    table = "calibration.csv"        # the parameter table; the fit goes to calibration-fit.csv

    [params]                         # "FILE:KEYWORD" = [lower, upper] or [lower, upper, start]
    "topsoil.sol:cofgen3" = [1.0, 100.0, 10.0]

    [weights]                        # optional: a weight per variable instead of 1/variance
    water_content = 1.0

Prints the parameter table and the fit; exits 0 after a calibration, 2 for a bad
configuration.
"""

from __future__ import annotations

import sys
import tomllib
from pathlib import Path

_KEYS = {"case", "name", "observations", "method", "workers", "max_runs", "log_transform", "output", "table",
         "params", "weights", "seed"}


def main(argv=None) -> int:
    import pandas as pd

    from ._calibration import calibrate
    from ._observations import Observations

    argv = sys.argv[1:] if argv is None else argv
    if len(argv) != 1 or argv[0] in ("-h", "--help"):
        print("usage: python3 -m orvan.calibrate CONFIG.toml", file=sys.stderr)
        return 2 if not argv or argv[0] not in ("-h", "--help") else 0
    config_path = Path(argv[0])
    try:
        config = tomllib.loads(config_path.read_text())
    except (OSError, tomllib.TOMLDecodeError) as e:
        print(f"{config_path}: {e}", file=sys.stderr)
        return 2
    unknown = sorted(set(config) - _KEYS)
    missing = [k for k in ("case", "observations", "params") if k not in config]
    if unknown or missing:
        what = f"unknown setting {unknown[0]!r}" if unknown else f"no setting {missing[0]!r}"
        print(f"{config_path}: {what} (settings: {', '.join(sorted(_KEYS))})", file=sys.stderr)
        return 2
    here = config_path.resolve().parent
    try:
        observations = Observations.from_csv(here / config["observations"])
        result = calibrate(here / config["case"], {k: tuple(v) for k, v in config["params"].items()}, observations,
                           method=config.get("method", "lm"), workers=config.get("workers"),
                           max_runs=int(config.get("max_runs", 2000)), log_transform=config.get("log_transform", ()),
                           weights=config.get("weights"), name=config.get("name", "orvan"),
                           seed=int(config.get("seed", 0)))
    except (ValueError, FileNotFoundError, RuntimeError) as e:
        print(f"{config_path}: {e}", file=sys.stderr)
        return 2
    table_path = here / config.get("table", "calibration.csv")
    result.parameters.to_csv(table_path, index=False)
    result.fit.to_csv(table_path.with_name(table_path.stem + "-fit.csv"), index=False)
    saved = result.save(here / config.get("output", "calibrated"))
    with pd.option_context("display.width", 160, "display.max_columns", 20):
        print(result.parameters.to_string(index=False))
        print()
        print(result.fit.to_string(index=False))
    print(f"\n{result.runs} runs, objective {result.objective:.6g}; {result.message}")
    print(f"parameter table: {table_path}\ncalibrated case: {saved}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs a bundled example case in this process, prints its water balance (and the net bottom flux
at full precision, from the run's NetCDF file) and saves the first pictures of the run as PNG files.

    PYTHONPATH=build/python python3 examples/python/run_example.py [EXAMPLE] [--out DIR]

EXAMPLE is a folder of examples/ (default bare_soil). The case is copied to DIR/EXAMPLE (default
build/python-example/EXAMPLE), run there, and the pictures are written beside its output files.
"""

import argparse
import shutil
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
try:
    import orvan
except ImportError:  # not installed: the package of the build tree
    sys.path.insert(0, str(REPO / "build" / "python"))
    import orvan


def print_balance(out: "orvan.Outputs") -> None:
    """The water balance of each sub-run, as its balance report gives it."""
    bal = out["bal"]
    water = bal[bal["quantity"] == "water"]
    for sub_run, rows in water.groupby("sub_run"):
        first = rows.iloc[0]
        print(f"\nSub-run {sub_run}: {first['period_start']:%d %b %Y} to {first['period_end']:%d %b %Y}")
        storage = rows[rows["side"] == "storage"].set_index("term")["value"]
        print(f"  storage {storage['initial']:8.2f} cm -> {storage['final']:8.2f} cm "
              f"(change {storage['change']:+.2f} cm)")
        for side in ("in", "out"):
            terms = rows[(rows["side"] == side) & (rows["term"] != "sum")]
            text = ", ".join(f"{t.replace('_', ' ')} {v:.2f}" for t, v in zip(terms["term"], terms["value"]))
            print(f"  {side:>3} (cm): {text}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("example", nargs="?", default="bare_soil", help="folder of examples/ (default bare_soil)")
    parser.add_argument("--out", type=Path, default=REPO / "build" / "python-example",
                        help="where the case is copied and run (default build/python-example)")
    args = parser.parse_args()

    source = REPO / "examples" / args.example
    if not (source / "orvan.kfl").is_file():
        parser.error(f"no example case {source}")
    case = args.out / args.example
    if case.exists():
        shutil.rmtree(case)
    shutil.copytree(source, case)

    result = orvan.run(case, netcdf=True)  # also the run's NetCDF file of full-precision values
    print(f"{args.example}: run {result.outcome} (exit status {result.exit_status}), "
          f"{result.simulated_days} days in {result.time_steps} time steps")
    if not result.ok:
        print("\n".join(result.messages), file=sys.stderr)
        return result.exit_status
    print(f"water-balance error at the end: {result.balance_error:.2e} cm")

    out = orvan.read(case)
    print_balance(out)
    flux = out.netcdf["bottom_flux_cumulative"]
    print(f"\nNet bottom flux of the last sub-run at full precision: {flux[-1].item():.6f} cm "
          f"(the balance report prints {flux[-1].item():.2f})")

    pictures = {
        "water_balance.png": lambda p: orvan.plot.water_balance(out, path=p),
        "groundwater.png": lambda p: orvan.plot.groundwater(out, path=p),
    }
    if "vap" in out:
        pictures["water_content.png"] = lambda p: orvan.plot.profile(out, "water_content", path=p)
        pictures["pressure_head.png"] = lambda p: orvan.plot.profile(out, "pressure_head", path=p)
        if out["vap"]["soil_temperature"].notna().any():
            pictures["soil_temperature.png"] = lambda p: orvan.plot.profile(out, "soil_temperature", path=p)
    if "crop" in out:
        pictures["crop.png"] = lambda p: orvan.plot.crop(out, path=p)
    print("\nPictures:")
    for name, draw in pictures.items():
        draw(case / name)
        print(f"  {case / name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

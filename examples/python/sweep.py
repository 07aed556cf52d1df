#!/usr/bin/env python3
"""A sweep of the bare-soil example over the saturated conductivity of its top layer: each
variant is run in this process with the value set for the run (the files are not changed), and
the water balance of each year is printed per variant.

    PYTHONPATH=build/python python3 examples/python/sweep.py [--out DIR] [--save]

The case is copied to DIR/bare_soil (default build/python-sweep/). With --save each variant is
also written as a case of its own, DIR/k<value>, with the value in its topsoil.sol.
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

CONDUCTIVITIES = [2.0, 5.0, 10.0, 15.0, 30.0, 60.0]  # cm/d


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(REPO / "build" / "python-sweep"))
    parser.add_argument("--save", action="store_true", help="write every variant as a case of its own")
    args = parser.parse_args()
    out = Path(args.out)
    case_dir = out / "bare_soil"
    if case_dir.exists():
        shutil.rmtree(case_dir)
    shutil.copytree(REPO / "examples" / "bare_soil", case_dir)

    case = orvan.Case(case_dir)
    print(f"cofgen3 of topsoil.sol is {case.get('topsoil.sol', 'cofgen3')} cm/d in the example")
    print(f"{'ks (cm/d)':>10} {'year':>5} {'evaporation':>12} {'bottom flux':>12} {'storage change':>15}")
    for k in CONDUCTIVITIES:
        result = orvan.run(case_dir, set={"topsoil.sol:cofgen3": k}, check=True)
        balance = orvan.read(case_dir)["wba"]
        # The last line of each sub-run holds its sums since its start.
        for sub_run, rows in balance.groupby("sub_run"):
            last = rows.iloc[-1]
            print(f"{k:>10g} {last['date'].year:>5} {last['evaporation_actual']:>12.2f} "
                  f"{last['bottom_flux']:>12.2f} {last['storage_change']:>15.2f}")
        if args.save:
            case.set("topsoil.sol", "cofgen3", k).save(out / f"k{k:g}")
        assert result.ok
    return 0


if __name__ == "__main__":
    sys.exit(main())

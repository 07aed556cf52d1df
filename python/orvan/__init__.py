"""ORVAN from Python: run cases in-process, read their output files into pandas, plot them.

    import orvan
    result = orvan.run("field1")              # runs field1/orvan.kfl in this process
    orvan.run("field1", set={"topsoil.sol:cofgen3": 20.0})   # a value set for this run only
    case = orvan.Case("field1"); case.set("topsoil.sol", "cofgen3", 20.0); case.save("k20")
    out = orvan.read("field1")                # every output file as a DataFrame
    out["wba"], out.vap, out.to_xarray()
    orvan.plot.water_balance(out, path="balance.png")
    model = orvan.bmi.Orvan()                 # the Basic Model Interface, a day per update

Each run is a simulation of its own and releases the interpreter lock while it runs, so runs
in different directories can go on side by side in threads.
"""

from . import _orvan
from ._case import Case, literal
from ._read import Outputs, StaleOutputsError, read
from ._run import Result, RunError, run
from . import plot
from . import bmi

__version__ = _orvan.build_version
model_version = _orvan.model_version

__all__ = ["run", "Result", "RunError", "Case", "literal", "read", "Outputs", "StaleOutputsError", "plot", "bmi",
           "model_version"]

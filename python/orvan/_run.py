"""In-process runs of a case."""

from __future__ import annotations

import os
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Dict, List, Optional, Tuple

from . import _orvan
from ._case import set_items

# Exit status of a run and its outcome, as the program reports them.
_OUTCOMES = {0: "completed", 1: "interrupted", 2: "stopped"}


class RunError(RuntimeError):
    """A run that did not complete, raised by ``run(..., check=True)``.

    ``result`` is the :class:`Result` of the run; the message is its first error message.
    """

    def __init__(self, result: "Result"):
        super().__init__(f"{result.case_dir}: run {result.outcome} (exit status "
                         f"{result.exit_status}): {result.message}")
        self.result = result


@dataclass(frozen=True)
class Result:
    """What a run ended with.

    outcome         "completed" (exit status 0), "interrupted" (1: an error while simulating,
                    see the log) or "stopped" (2: bad input or a fatal error)
    exit_status     the exit status the program ``orvan NAME`` gives for the same case
    message         the first error message, on one line ("" after a normal end)
    messages        every message of the end: the lines of a stop's report, or the errors of
                    an interrupted run
    files           the files the run wrote, in the order it created them
    screen          what the run printed on the screen
    simulated_days  days simulated in the actual pass, over all sub-runs
    time_steps      accepted soil time steps, over all sub-runs
    balance_error   water-balance error of the column at the end of the last sub-run (cm),
                    None when no sub-run started
    unconverged_steps  soil time steps accepted without convergence, over all sub-runs (each
                    such day is a warning in the log)
    largest_balance_error  the water-balance error of the largest magnitude of any sub-run
                    (cm), None when no sub-run started; beyond 1 cm the run is not a success
    """

    case_dir: Path
    name: str
    outcome: str
    exit_status: int
    message: str
    messages: List[str] = field(default_factory=list)
    files: List[Path] = field(default_factory=list)
    screen: str = ""
    simulated_days: int = 0
    time_steps: int = 0
    balance_error: Optional[float] = None
    unconverged_steps: int = 0
    largest_balance_error: Optional[float] = None

    @property
    def ok(self) -> bool:
        """True for a run that completed."""
        return self.exit_status == 0

    def check(self) -> "Result":
        """Raises :class:`RunError` unless the run completed; returns the result."""
        if not self.ok:
            raise RunError(self)
        return self

    def file(self, name: str) -> Path:
        """The written file of that name ("bare.wba"); KeyError when the run wrote none."""
        for f in self.files:
            if f.name == name.lower():
                return f
        raise KeyError(f"{self.case_dir}: the run wrote no file {name}")


def run(case_dir: "os.PathLike[str] | str" = ".", name: str = "orvan", *, set: Optional[Dict[str, Any]] = None,
        check: bool = False, netcdf: bool = False) -> Result:
    """Runs the key file ``name``.kfl of ``case_dir`` in this process.

    The case runs exactly as ``orvan NAME`` in that directory (the same files, the same exit
    status) in a simulation of its own, with no console input; the interpreter lock is released
    while it runs. A run that does not complete raises nothing unless ``check`` is true, then
    :class:`RunError` with its message.

    ``set`` gives keywords of the input files other values for this run only, as
    ``orvan --set`` does: ``{"topsoil.sol:cofgen3": 20.0, "orvan.kfl:esrun": "31-dec-2016"}``
    (numbers, texts, dates, lists; see :func:`orvan.literal`). The files are not changed. A
    file the case does not read, or a keyword no reader asks of it, stops the run (exit status
    2) with the closest name in ``message``.

    ``netcdf=True`` makes the run write its NetCDF file of full-precision values (as
    ``orvan --netcdf``), which ``orvan.read`` then takes.
    """
    return run_items(case_dir, name, set_items(set or {}), check, netcdf)


def run_items(case_dir: "os.PathLike[str] | str", name: str, items: List[Tuple[str, str, str]],
              check: bool = False, netcdf: bool = False) -> Result:
    """:func:`run` with the values set as (file, keyword, literal) triples."""
    directory = Path(case_dir).resolve()
    if not directory.is_dir():
        raise FileNotFoundError(f"no case directory {directory}")
    raw = _orvan.run_case(directory, str(name), items, bool(netcdf))
    result = Result(
        case_dir=directory,
        name=str(name),
        outcome=_OUTCOMES.get(raw["exit_status"], "stopped"),
        exit_status=raw["exit_status"],
        message=raw["message"],
        messages=list(raw["messages"]),
        files=[Path(p) for p in raw["files"]],
        screen=raw["screen"],
        simulated_days=raw["simulated_days"],
        time_steps=raw["time_steps"],
        balance_error=raw["balance_error"],
        unconverged_steps=raw["unconverged_steps"],
        largest_balance_error=raw["largest_balance_error"],
    )
    if check:
        result.check()
    return result

"""A case as data: read and set the keywords of its input files, save a copy, run it."""

from __future__ import annotations

import datetime as _dt
import math
import numbers
import os
from pathlib import Path
from typing import Any, Dict, Iterable, List, Tuple

from . import _orvan

_MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"]
# Day 1.0 of the data files' date values is 1 January 1900.
_DAY_ZERO = _dt.datetime(1899, 12, 31)


def _date_literal(value: _dt.date) -> str:
    text = f"{value.day}-{_MONTHS[value.month - 1]}-{value.year}"
    if isinstance(value, _dt.datetime) and (value.hour or value.minute or value.second):
        text += f"_{value.hour:02d}:{value.minute:02d}:{value.second:02d}"
    return text


def _parses(text: str) -> bool:
    try:
        parsed = _orvan.parse_text(f"x = {text}", "value")
    except ValueError:
        return False
    return len(parsed) == 1


def literal(value: Any) -> str:
    """A Python value written as in a data file: numbers, texts, dates, lists of them.

    A real is written with its decimal point or exponent (20.0), an int without (15), a date as
    31-dec-2016, a bool as .TRUE./.FALSE., a list with its values separated by blanks (a list
    of one as 1*value). A str is
    taken as written when it is a value of the files' syntax ("31-dec-2016", "10*1.0 90*2.0",
    "'real'"), otherwise as a text, quoted ("real" becomes 'real').
    """
    if isinstance(value, bool):
        return ".TRUE." if value else ".FALSE."
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        v = float(value)
        if not math.isfinite(v):
            raise ValueError(f"{value!r} cannot be written in a data file")
        return repr(v)
    if isinstance(value, _dt.date):
        return _date_literal(value)
    if isinstance(value, str):
        text = value.strip()
        if not text:
            raise ValueError("an empty text: write ' ' for a blank one")
        if _parses(text):
            return text
        if "'" in text:
            raise ValueError(f"{value!r} is no value of a data file")
        return f"'{text}'"
    if isinstance(value, (list, tuple)):
        if not value:
            raise ValueError("an empty list cannot be written in a data file")
        if len(value) == 1:
            return "1*" + literal(value[0])  # a list of one stays a list
        return " ".join(literal(v) for v in value)
    raise TypeError(f"{type(value).__name__} values cannot be written in a data file")


def _typed(letter: str, value: Any) -> Any:
    if value is None:
        return None
    if letter == "T":
        moment = _DAY_ZERO + _dt.timedelta(days=value)
        return moment.date() if moment.time() == _dt.time() else moment
    return value


def _value_of(entry: Tuple[str, str, bool, int, list]) -> Any:
    _, letter, is_list, _, values = entry
    typed = [_typed(letter, v) for v in values]
    return typed if is_list else typed[0]


def _overrides(changes: Iterable[Tuple[str, str, str]]) -> List[Tuple[str, str, str]]:
    return [(f, k, v) for f, k, v in changes]


def set_items(values: Dict[str, Any]) -> List[Tuple[str, str, str]]:
    """``{"topsoil.sol:cofgen3": 20.0}`` as (file, keyword, literal) triples."""
    items = []
    for target, value in values.items():
        file, sep, keyword = str(target).rpartition(":")
        if not sep or not file or not keyword:
            raise ValueError(f"{target!r}: write FILE:KEYWORD, for instance topsoil.sol:cofgen3")
        items.append((file, keyword, literal(value)))
    return items


class Case:
    """The case in ``case_dir`` (key file ``name``.kfl) as data.

        case = orvan.Case("examples/bare_soil")
        case.get("topsoil.sol", "cofgen3")          # 15.0
        case.set("topsoil.sol", "cofgen3", 20.0)
        case.save("runs/k20")                       # a copy with the value in topsoil.sol
        case.run()                                  # in-process, the files unchanged

    Values set are kept in the object: ``get`` returns them, ``run`` applies them to the run as
    ``orvan --set`` does, ``save`` writes them into the copy's files (comments and layout kept).
    """

    def __init__(self, case_dir: "os.PathLike[str] | str" = ".", name: str = "orvan"):
        self.case_dir = Path(case_dir).resolve()
        if not self.case_dir.is_dir():
            raise FileNotFoundError(f"no case directory {self.case_dir}")
        self.name = str(name)
        self._changes: Dict[Tuple[str, str], Tuple[str, str, str]] = {}

    def __repr__(self) -> str:
        return f"Case({str(self.case_dir)!r}, name={self.name!r}, changes={len(self._changes)})"

    @property
    def changes(self) -> Dict[str, str]:
        """The values set so far, as ``{"FILE:KEYWORD": literal}``."""
        return {f"{f}:{k}": v for f, k, v in self._changes.values()}

    def _path(self, file: str) -> Path:
        path = self.case_dir / file
        if path.is_file():
            return path
        wanted = path.name.lower()
        if path.parent.is_dir():
            for candidate in path.parent.iterdir():
                if candidate.name.lower() == wanted and candidate.is_file():
                    return candidate
        raise FileNotFoundError(f"{self.case_dir}: no file {file}")

    def _key(self, file: str) -> str:
        return self._path(file).relative_to(self.case_dir).as_posix().lower()

    def files(self) -> List[str]:
        """The data files the case reads, as its key file names them, in the order of a run."""
        return list(_orvan.inspect_case(self.case_dir, self.name, [])["files"])

    def _parsed(self, file: str) -> list:
        return _orvan.parse_file(self._path(file))

    def keywords(self, file: str) -> List[str]:
        """The keywords the file holds (lower case, in file order), with those added by ``set``."""
        names = [entry[0].lower() for entry in self._parsed(file)]
        key = self._key(file)
        for (f, k), _ in self._changes.items():
            if f == key and k not in names:
                names.append(k)
        return names

    def get(self, file: str, keyword: str) -> Any:
        """The value of a keyword: float, int, str, bool, date (or datetime), None for a
        missing value, or a list of them for a list."""
        key = (self._key(file), keyword.lower())
        if key in self._changes:
            return _value_of(_orvan.parse_text(f"x = {self._changes[key][2]}", keyword)[0])
        for entry in self._parsed(file):
            if entry[0] == keyword.upper():
                return _value_of(entry)
        raise KeyError(f"{file} has no keyword {keyword}")

    def set(self, file: str, keyword: str, value: Any) -> "Case":
        """Sets a keyword of a file (added when the file lacks it); returns the case."""
        path = self._path(file)
        text = literal(value)
        if not _parses(text):
            raise ValueError(f"{file}:{keyword}: {text!r} is no value of a data file")
        relative = path.relative_to(self.case_dir).as_posix()
        self._changes[(relative.lower(), keyword.lower())] = (relative, keyword.lower(), text)
        return self

    def problems(self) -> List[str]:
        """The values set that name a keyword no reader asks of its file, with the closest name."""
        return list(_orvan.inspect_case(self.case_dir, self.name, _overrides(self._changes.values()))["problems"])

    def save(self, new_dir: "os.PathLike[str] | str") -> "Case":
        """Copies the whole case to ``new_dir`` with the values set written into its files
        (comments and layout kept); returns the new case, with no values set."""
        problems = self.problems()
        if problems:
            raise ValueError("; ".join(problems))
        target = Path(new_dir).resolve()
        if target == self.case_dir:
            raise ValueError("save into another directory than the case's own")
        _orvan.save_case(self.case_dir, target, _overrides(self._changes.values()))
        return Case(target, self.name)

    def run(self, **kw: Any):
        """Runs the case in-process with the values set, as :func:`orvan.run` does; the files
        are not changed."""
        from ._run import run_items

        items = dict(self._changes)
        for file, keyword, text in set_items(kw.pop("set", None) or {}):
            items[(self._key(file), keyword.lower())] = (file, keyword.lower(), text)
        return run_items(self.case_dir, kw.pop("name", self.name), _overrides(items.values()), **kw)

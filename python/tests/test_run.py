"""In-process runs: the program's files, outcomes and messages, runs in threads."""

import subprocess
import threading
import time
from pathlib import Path

import pytest

import orvan
from conftest import BUNDLED, program


def output_files(case: Path, inputs: set) -> dict:
    """The files of a case directory that are not input files, by name, as bytes; the log
    without its line of the time of the run."""
    files = {}
    for p in sorted(case.iterdir()):
        if p.name in inputs:
            continue
        data = p.read_bytes()
        if p.name == "orvan.log":
            data = b"".join(l for l in data.splitlines(keepends=True) if not l.startswith(b" Generated on:"))
        files[p.name] = data
    return files


@pytest.mark.parametrize("name", BUNDLED)
def test_in_process_run_writes_the_files_of_the_program(example, name):
    by_program = example(name, copy="program")
    in_process = example(name, copy="in_process")
    inputs = {p.name for p in by_program.iterdir()}
    status = subprocess.run([str(program())], cwd=by_program, stdin=subprocess.DEVNULL,
                            capture_output=True).returncode
    result = orvan.run(in_process)
    assert (result.outcome, result.exit_status) == ("completed", status) == ("completed", 0)
    expected = output_files(by_program, inputs)
    got = output_files(in_process, inputs)
    assert sorted(got) == sorted(expected)
    for file in expected:
        assert got[file] == expected[file], file
    # The result lists every file the run wrote, the log first and the marker last.
    assert sorted(p.name for p in result.files) == sorted(expected)
    assert all(p.parent == in_process for p in result.files)
    assert result.files[0].name == "orvan.log" and result.files[-1] == result.file("orvan.oke")
    assert result.message == "" and result.messages == []
    assert result.simulated_days > 0 and result.time_steps >= result.simulated_days
    assert abs(result.balance_error) < 0.01


# (case, input edits, outcome, exit status, first message, a line of the messages, blanks as one)
# The first message is the located one (it begins so), the messages hold the log's report.
FAILURES = [
    ("reader check", [("topsoil.sol", r"^cofgen6 = 1\.7", "cofgen6 = 1.0")], "stopped", 2,
     "topsoil.sol:8: cofgen6: is not above 1 (shape parameter n); write a value above 1",
     "Fatal error in file: topsoil.sol : cofgen6 (n) should be greater than 1"),
    ("missing parameter", [("topsoil.sol", r"^cofgen3 =", "cofgenx =")], "stopped", 2,
     "topsoil.sol: cofgen3: is not in the file; add the line cofgen3 = ... (line 5 has cofgenx: misspelt?)",
     "into DOUBLE PRECISION variable COFGEN3"),
    ("value out of range", [("orvan.kfl", r"^lat *= *52\.1", "lat = 152.1")], "stopped", 2,
     "orvan.kfl:29: lat = 152.1 is outside -60 .. 60 (latitude, degrees north); write a value from -60 to 60",
     "value = 152.10 , range = [ -60.000 , 60.000 ]"),
    ("missing weather file", [("orvan.kfl", r"^metfil *= *'real'", "metfil = 'none'")], "stopped", 2,
     "none.016: missing weather file of 2016: looked for none.016 in ",
     "none.016: missing weather file of 2016: looked for none.016 in "),
    ("too many steps in a day", [("bare.pfd", r"^msteps *= *10000", "msteps = 3")], "interrupted", 1,
     "TIMER 9999: Nr of tsteps for 1day (MSteps given in .PFD) is exceeded",
     "TIMER 9999: Nr of tsteps for 1day (MSteps given in .PFD) is exceeded"),
]


@pytest.mark.parametrize("case,edits,outcome,status,message,line", FAILURES, ids=[f[0] for f in FAILURES])
def test_a_run_that_does_not_complete_reports_why(example, case, edits, outcome, status, message, line):
    directory = example("bare_soil", file_edits=edits)
    result = orvan.run(directory)
    assert (result.outcome, result.exit_status, result.ok) == (outcome, status, False)
    assert result.message.startswith(message)
    assert any(" ".join(m.split()).startswith(line) for m in result.messages)
    assert not (directory / "orvan.oke").exists()
    assert directory / "orvan.log" in result.files
    # With check=True the same run raises, carrying its result.
    with pytest.raises(orvan.RunError) as raised:
        orvan.run(directory, check=True)
    assert message in str(raised.value)
    assert raised.value.result.exit_status == status


def test_a_missing_key_file_stops_and_a_missing_directory_raises(example, tmp_path):
    directory = example("bare_soil")
    result = orvan.run(directory, name="wet")
    assert (result.outcome, result.exit_status) == ("stopped", 2)
    assert "File name = wet.kfl" in [" ".join(m.split()) for m in result.messages]
    with pytest.raises(FileNotFoundError):
        orvan.run(tmp_path / "nowhere")


def test_two_runs_in_two_threads_write_the_files_of_a_single_run(example):
    single = example("bare_soil", copy="single")
    inputs = {p.name for p in single.iterdir()}
    assert orvan.run(single).ok
    expected = output_files(single, inputs)
    dirs = [example("bare_soil", copy=f"thread{i}") for i in (1, 2)]
    results = [None, None]

    def run(i):
        results[i] = orvan.run(dirs[i])

    threads = [threading.Thread(target=run, args=(i,)) for i in (0, 1)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for directory, result in zip(dirs, results):
        assert result.outcome == "completed", result.messages
        assert output_files(directory, inputs) == expected


def test_a_run_releases_the_interpreter_lock(example):
    # While a run holds the interpreter lock no other Python thread runs. The log is made at the
    # start of the run and the marker at its end: this thread sees the log without the marker
    # only if it ran while the run was simulating.
    directory = example("bare_soil", file_edits=[("bare.pfd", r"^dtmax *= *0\.2", "dtmax = 0.05")])
    worker = threading.Thread(target=orvan.run, args=(directory,))
    worker.start()
    seen_running = False
    while worker.is_alive() and not seen_running:
        seen_running = (directory / "orvan.log").exists() and not (directory / "orvan.oke").exists()
        time.sleep(0.001)
    worker.join()
    assert (directory / "orvan.oke").exists()
    assert seen_running

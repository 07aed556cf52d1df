"""Cases as data: values set for a run, ``orvan.Case``, and a sweep of twenty variants through
Python that gives exactly the files of the same variants edited by hand."""

import datetime
import shutil

import pytest

import orvan

# The short period keeps the sweep quick: twenty days of 2016, one sub-run.
SHORT = [(r"^esrun .*$", "esrun = 20-jan-2016"), (r"^outdat .*$", "outdat = 10-jan-2016 20-jan-2016"),
         (r"^irgfil .*$", "irgfil = ' '"), (r"^calfil .*$", "calfil = ' '"), (r"^drfil .*$", "drfil = ' '"),
         (r"^bbcfil .*$", "bbcfil = 'free'"), (r"^outfil .*$", "outfil = 'bare'")]
OUTPUTS = ["bare.wba", "bare.inc", "bare.bal", "bare.vap", "hfinal.dat", "orvan.oke"]


def outputs(case):
    return {name: (case / name).read_bytes() for name in OUTPUTS}


def test_a_sweep_by_run_set_and_by_case_save_equals_the_cases_edited_by_hand(example, tmp_path):
    template = example("bare_soil", key_edits=SHORT, copy="template")
    for i in range(20):
        k = round(2.0 + 0.4 * i, 2)
        hand = example("bare_soil", key_edits=SHORT,
                       file_edits=[("topsoil.sol", r"^cofgen3 = 15\.0", f"cofgen3 = {k:.2f}")], copy=f"hand{i}")
        assert orvan.run(hand).ok
        # In-process with the value set: the outputs of the edited case, the input file as it was.
        set_dir = tmp_path / f"set{i}"
        shutil.copytree(template, set_dir)
        assert orvan.run(set_dir, set={"topsoil.sol:cofgen3": k}).ok
        assert outputs(set_dir) == outputs(hand)
        assert (set_dir / "topsoil.sol").read_bytes() == (template / "topsoil.sol").read_bytes()
        # A saved copy holds the value in its file and runs like the edited case.
        saved = orvan.Case(template).set("topsoil.sol", "cofgen3", k).save(tmp_path / f"saved{i}")
        assert saved.get("topsoil.sol", "cofgen3") == k
        assert saved.run().ok
        assert outputs(saved.case_dir) == outputs(hand)
    assert outputs(tmp_path / "hand0") != outputs(tmp_path / "hand19")


def test_get_gives_typed_values_and_set_values_read_back(example):
    case = orvan.Case(example("bare_soil"))
    assert case.files() == ["orvan.kfl", "bare.pfd", "free.bbc", "topsoil.sol", "subsoil.sol", "real.016",
                            "real.017"]
    assert case.keywords("topsoil.sol")[:4] == ["swphys", "cofgen1", "cofgen2", "cofgen3"]
    cases = [
        ("topsoil.sol", "cofgen3", 15.0, 20.0, 20.0),
        ("orvan.kfl", "esrun", datetime.date(2017, 12, 31), "31-dec-2016", datetime.date(2016, 12, 31)),
        ("orvan.kfl", "esrun", datetime.date(2017, 12, 31), datetime.date(2016, 6, 1), datetime.date(2016, 6, 1)),
        ("orvan.kfl", "metfil", "real", "weather", "weather"),
        ("orvan.kfl", "period", 10, 5, 5),
        ("orvan.kfl", "outdat", [datetime.date(2016, 12, 31), datetime.date(2017, 12, 31)],
         [datetime.date(2016, 6, 30)], [datetime.date(2016, 6, 30)]),
        ("bare.pfd", "dz", None, "50*1.0 50*5.0", [1.0] * 50 + [5.0] * 50),
    ]
    for file, keyword, before, value, after in cases:
        fresh = orvan.Case(case.case_dir)
        if before is not None:
            assert fresh.get(file, keyword) == before, keyword
        assert fresh.set(file, keyword, value).get(file, keyword) == after, keyword
    assert isinstance(case.get("bare.pfd", "numnod"), int)
    with pytest.raises(KeyError):
        case.get("bare.pfd", "nosuch")
    with pytest.raises(FileNotFoundError):
        case.set("nosuch.pfd", "x", 1.0)
    with pytest.raises((ValueError, TypeError)):
        case.set("bare.pfd", "x", float("nan"))


def test_a_keyword_added_and_saved_keeps_the_rest_of_the_file(example, tmp_path):
    case = orvan.Case(example("bare_soil"))
    text = (case.case_dir / "bare.pfd").read_text()
    saved = case.set("bare.pfd", "swsolver", 1).set("bare.pfd", "pondmx", 0.5).save(tmp_path / "copy")
    new = (saved.case_dir / "bare.pfd").read_text()
    assert new.endswith("swsolver = 1\n")
    assert [l for l in new.splitlines() if l.startswith("pondmx")][0].startswith("pondmx")
    assert len(new.splitlines()) == len(text.splitlines()) + 1
    assert saved.get("bare.pfd", "swsolver") == 1 and saved.get("bare.pfd", "pondmx") == 0.5
    assert "orvan.kfl" in [p.name for p in saved.case_dir.iterdir()]
    # A keyword no reader asks is refused before anything is written.
    with pytest.raises(ValueError, match="did you mean pondmx"):
        orvan.Case(case.case_dir).set("bare.pfd", "pondmax", 0.5).save(tmp_path / "bad")
    assert not (tmp_path / "bad").exists()


def test_run_with_a_bad_setting_stops_with_the_closest_name(example):
    case = example("bare_soil", key_edits=SHORT)
    result = orvan.run(case, set={"topsoil.sol:cofgen33": 20.0})
    assert (result.outcome, result.exit_status) == ("stopped", 2)
    assert "did you mean cofgen3?" in result.message
    with pytest.raises(ValueError):
        orvan.run(case, set={"cofgen3": 20.0})
    assert not (case / "bare.wba").exists()

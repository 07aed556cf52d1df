"""Reading the output files: columns, units and values of each file kind, sub-runs, profiles."""

import re
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import orvan


def data_tokens(path: Path):
    """The blank-separated words of the data lines of a file (not its * comment lines)."""
    return [l.split() for l in path.read_text().splitlines() if l.strip() and not l.startswith("*")]


def day(token: str) -> pd.Timestamp:
    d, m, y = (int(x) for x in token.split("/"))
    return pd.Timestamp(y, m, d)


def num(token: str, missing=None) -> float:
    return np.nan if token == missing else float(token)


WBA = ["day", "rain_gross", "rain_net", "irrigation_gross", "irrigation_net", "runoff",
       "transpiration_potential", "transpiration_actual", "evaporation_potential", "evaporation_actual",
       "drainage_lateral", "bottom_flux", "storage_change", "groundwater_level", "balance_error"]
INC = ["day", "rain_gross", "irrigation_gross", "interception", "runoff", "transpiration_potential",
       "transpiration_actual", "evaporation_potential", "evaporation_actual", "drainage", "bottom_flux"]
VAP = ["day", "water_content", "pressure_head", "solute_concentration", "soil_temperature", "water_flux",
       "solute_flux"]
SBA = ["day", "solute_top", "decomposition", "root_uptake", "amount_profile", "amount_cracks", "bottom_flux",
       "drainage", "rapid_drainage", "amount_aquifer", "surface_water_flux", "balance_error"]
CROP = ["day", "day_of_crop", "development_stage", "leaf_area_index", "crop_factor_or_height", "rooting_depth",
        "relative_transpiration", "relative_yield"]
DETAILED = ["day", "day_of_crop", "development_stage", "leaf_area_index", "crop_factor_or_height", "rooting_depth",
            "relative_transpiration", "relative_transpiration_crt1", "potential_total_dry_matter", "total_dry_matter",
            "potential_storage_organs", "storage_organs"]
DRAINED = ["drainage_level_1", "drainage_level_2", "drainage_level_3", "drainage_level_4", "drainage_level_5",
           "drainage_to_surface_water", "runoff", "rapid_drainage"]
SWB = ["day", "groundwater_level", "target_level", "surface_water_level", "storage", "inflow_increment",
       "supply_increment", "outflow_increment", "inflow", "supply", "outflow"]
MAN = ["day", "weir_type", "groundwater_level", "pressure_head_target", "air_volume", "target_level",
       "surface_water_level", "outflow", "adjustments", "overflow", "crest_level"]


def rows_wba(t, depths):
    values = [num(x, "999.0") for x in t[1:16]]
    return [dict(date=day(t[0]), **dict(zip(WBA, values)))]


def rows_inc(t, depths):
    return [dict(date=day(t[0]), **dict(zip(INC, map(float, t[1:12]))))]


def rows_vap(t, depths):
    values = [float(t[1])] + [num(x, "-99.9") for x in t[3:9]]
    return [dict(date=day(t[0]), depth=float(t[2]), **dict(zip(VAP, values)))]


def rows_sba(t, depths):
    return [dict(date=day(t[0]), **dict(zip(SBA, map(float, t[1:13]))))]


def rows_tep(t, depths):
    return [dict(date=day(t[0]), day=float(t[1]), compartment=1 + 5 * k, depth=depths[5 * k],
                 soil_temperature=num(x, "-99.9")) for k, x in enumerate(t[2:])]


def rows_crop(t, depths):
    return [dict(date=day(t[0]), **dict(zip(CROP, map(float, t[1:9]))))]


def rows_detailed(t, depths):
    return [dict(date=day(t[0]), **dict(zip(DETAILED, map(float, t[1:13]))))]


def rows_ate(t, depths):
    date = pd.Timestamp(int(t[0]), 1, 1) + pd.Timedelta(days=int(t[1]) - 1)
    return [dict(date=date, day_count=float(t[2]), compartment=k + 1, depth=depths[k],
                 soil_temperature=num(x, "-99.9")) for k, x in enumerate(t[4:])]


def rows_air(t, depths):
    date = pd.Timestamp(int(t[1]), 1, 1) + pd.Timedelta(days=int(t[2]) - 1)
    return [dict(date=date, day_count=float(t[3]), irrigation_depth=float(t[4]),
                 irrigation_concentration=float(t[5]))]


def rows_sc(t, depths):
    return [dict(date=day(t[1]), day_of_crop=float(t[2]), irrigation_depth=float(t[3]))]


def rows_drf(t, depths):
    # Line 1 holds the increments of the day, line 2 the cumulative values: one row.
    names = [n + "_increment" for n in DRAINED] if t[0] == "1" else DRAINED
    return [dict(date=day(t[1]), day=float(t[2]), **dict(zip(names, map(float, t[3:11]))))]


def rows_swb(t, depths):
    return [dict(date=day(t[0]), **dict(zip(SWB, map(float, t[1:12]))))]


def rows_man(t, depths):
    values = [float(t[1]), t[2]] + [num(x, "-") for x in t[3:10]] + [t[10], float(t[11])]
    return [dict(date=day(t[0]), **dict(zip(MAN, values)))]


EXTERNAL = [(r"^swate *= *0", "swate = 1\natenam = 'ext'")]

# (id, example, key-file edits, kind, files with the columns their rows get from the file name,
#  the frame's columns, rows of a data line)
KINDS = [
    ("wba", "bare_soil", [], "wba", [("bare.wba", {})], ["date", "sub_run"] + WBA, rows_wba),
    ("inc", "bare_soil", [], "inc", [("bare.inc", {})], ["date", "sub_run"] + INC, rows_inc),
    ("vap", "bare_soil", [], "vap", [("bare.vap", {})], ["date", "sub_run", "compartment", "depth"] + VAP,
     rows_vap),
    ("wba per sub-run", "fixed_irrigation", [], "wba",
     [("irr2016.wba", {"sub_run": 1}), ("irr2017.wba", {"sub_run": 2})], ["date", "sub_run"] + WBA, rows_wba),
    ("tep", "soil_heat", [], "tep", [("heat.tep", {})],
     ["date", "sub_run", "compartment", "depth", "day", "soil_temperature"], rows_tep),
    ("ate", "soil_heat", EXTERNAL, "ate", [("ext.ate", {})],
     ["date", "sub_run", "initial", "compartment", "depth", "day_count", "air_temperature", "soil_temperature"],
     rows_ate),
    ("air", "fixed_irrigation", [(r"^swair *= *0", "swair = 1\nairnam = 'irr'")], "air", [("irr.air", {})],
     ["date", "sub_run", "day_count", "irrigation_depth", "irrigation_concentration"], rows_air),
    ("sba", "solute_tracer", [], "sba", [("tracer.sba", {})], ["date", "sub_run"] + SBA, rows_sba),
    ("simple crops", "simple_crop", [], "crop",
     [("field.cr1", {"crop": "potato", "crop_number": 1}), ("field.cr2", {"crop": "rye", "crop_number": 2})],
     ["date", "sub_run", "crop", "crop_number"] + CROP, rows_crop),
    ("detailed crop", "detailed_crop", [], "crop", [("field.cr1", {"crop": "potato", "crop_number": 1})],
     ["date", "sub_run", "crop", "crop_number"] + DETAILED, rows_detailed),
    ("sc", "scheduled_irrigation", [], "sc", [("field.sc1", {"crop": "potato", "crop_number": 1})],
     ["date", "sub_run", "crop", "crop_number", "day_of_crop", "irrigation_depth"], rows_sc),
    ("drf", "ditch_weir", [], "drf", [("ditch.drf", {})],
     ["date", "sub_run", "day"] + [n + "_increment" for n in DRAINED] + DRAINED, rows_drf),
    ("swb", "ditch_weir", [], "swb", [("ditch.swb", {})], ["date", "sub_run"] + SWB, rows_swb),
    ("man", "ditch_weir", [], "man", [("ditch.man", {})], ["date", "sub_run"] + MAN, rows_man),
]


@pytest.mark.parametrize("name,edits,kind,files,columns,rows", [k[1:] for k in KINDS], ids=[k[0] for k in KINDS])
def test_every_field_of_a_file_kind_is_read(example, name, edits, kind, files, columns, rows):
    directory = example(name, key_edits=edits)
    orvan.run(directory, check=True)
    out = orvan.read(directory)
    df = out[kind]
    assert list(df.columns) == columns
    assert [Path(f).name for f in df.attrs["files"]] == [f for f, _ in files]
    assert df["date"].dtype == "datetime64[ns]"
    assert set(df.attrs["units"]) >= set(columns) - {"date", "sub_run", "crop", "crop_number", "initial",
                                                     "compartment"}
    # Every row against the words of the data lines, file after file.
    expected = []
    for file, extra in files:
        for tokens in data_tokens(directory / file):
            for row in rows(tokens, out.depths):
                row.update(extra)
                if kind == "drf" and expected and expected[-1]["date"] == row["date"]:
                    expected[-1].update(row)
                else:
                    expected.append(row)
    assert expected, "no data lines"
    expected = pd.DataFrame(expected)
    if kind == "vap":
        # Blocks of one line per compartment; the depths are the exact centres of the profile,
        # printed to 0.1 cm in the file.
        compartment = np.arange(len(expected)) % len(out.depths) + 1
        np.testing.assert_allclose(expected["depth"], out.depths[compartment - 1], atol=0.05 + 1e-9)
        expected["depth"] = out.depths[compartment - 1]
        expected["compartment"] = compartment
    got = df[list(expected.columns)].reset_index(drop=True)
    pd.testing.assert_frame_equal(got, expected, check_dtype=False, rtol=1e-12)


def test_units_and_whole_numbers(example):
    directory = example("soil_heat")
    orvan.run(directory, check=True)
    out = orvan.read(directory)
    for kind, column, unit in [("wba", "rain_net", "cm"), ("wba", "day", "d"), ("vap", "water_content", "cm3/cm3"),
                               ("vap", "depth", "cm"), ("vap", "water_flux", "cm/d"),
                               ("tep", "soil_temperature", "degC"), ("vap", "solute_flux", "mg/cm2/d")]:
        assert out[kind].attrs["units"][column] == unit, (kind, column)
    assert out["wba"]["day"].dtype == np.int64
    assert out["vap"]["water_content"].dtype == np.float64
    assert out["vap"]["soil_temperature"].notna().all()  # with soil heat


def test_sub_runs_of_one_set_of_files_follow_the_dates(example):
    directory = example("bare_soil")
    orvan.run(directory, check=True)
    out = orvan.read(directory)
    wba = out["wba"]
    assert out.sub_runs == 2 and out.sub_run_starts == [pd.Timestamp(2017, 1, 1)]
    assert (wba["sub_run"] == np.where(wba["date"].dt.year == 2016, 1, 2)).all()
    assert (out["vap"]["sub_run"] == np.where(out["vap"]["date"].dt.year == 2016, 1, 2)).all()
    assert out["wba"]["groundwater_level"].isna().all()  # 999: no groundwater in the profile


def test_the_balance_report_of_each_sub_run(example):
    directory = example("bare_soil")
    orvan.run(directory, check=True)
    bal = orvan.read(directory)["bal"]
    assert list(bal.columns) == ["sub_run", "period_start", "period_end", "quantity", "side", "term", "value", "unit"]
    text = (directory / "bare.bal").read_text()
    for quantity, side, term, label in [("water", "in", "rain", "Rain"), ("water", "storage", "final", "Final"),
                                        ("water", "out", "soil_evaporation", "Soil evaporation"),
                                        ("water", "in", "bottom_flux", "Bottom flux"),
                                        ("profile", "", "depth", "Depth soil profile")]:
        printed = [float(v) for v in re.findall(rf"(?:^|\s){label}\s*:\s*(-?[\d.]+)", text, re.MULTILINE)]
        rows = bal[(bal["quantity"] == quantity) & (bal["side"] == side) & (bal["term"] == term)]
        assert rows["value"].tolist() == printed, term
        assert rows["sub_run"].tolist() == [1, 2]
    first = bal[bal["sub_run"] == 1].iloc[0]
    assert (first["period_start"], first["period_end"]) == (pd.Timestamp(2016, 1, 1), pd.Timestamp(2016, 12, 31))


def test_profiles_as_an_xarray_dataset(example):
    directory = example("soil_heat", key_edits=[(r"^swate *= *0", "swate = 1\natenam = 'ext'")])
    orvan.run(directory, check=True)
    out = orvan.read(directory)
    vap = out["vap"]
    ds = out.to_xarray()
    assert ds["water_content"].dims == ("time", "compartment")
    assert ds.sizes == {"time": vap["date"].nunique(), "compartment": len(out.depths)}
    assert ds["compartment"].values.tolist() == list(range(1, len(out.depths) + 1))
    assert ds["z"].values.tolist() == out.depths.tolist()
    assert ds["water_content"].attrs["units"] == "cm3/cm3"
    row = vap.iloc[len(vap) // 2]
    cell = ds.sel(time=row["date"], compartment=row["compartment"])
    assert cell["z"].item() == row["depth"]
    assert cell["water_content"].item() == row["water_content"]
    assert cell["pressure_head"].item() == row["pressure_head"]
    assert cell["sub_run"].item() == row["sub_run"]
    # The temperature file holds every fifth compartment.
    tep = out.to_xarray("tep")
    assert tep["compartment"].values.tolist() == list(range(1, len(out.depths) + 1, 5))
    assert np.isfinite(tep["soil_temperature"].values).all()
    # The file for external models starts with the initial profile, on the date of the first
    # output day; the dataset leaves it out.
    ate = out["ate"]
    first = ate[ate["date"] == ate["date"].iloc[0]]
    assert first["initial"].tolist() == [True] * len(out.depths) + [False] * len(out.depths)
    assert first["air_temperature"].iloc[: len(out.depths)].isna().all()
    assert first["air_temperature"].iloc[len(out.depths):].notna().all()
    ds_ate = out.to_xarray("ate")
    assert ds_ate.sizes["time"] == ate.loc[~ate["initial"], "date"].nunique()
    assert ds_ate["soil_temperature"].isel(time=0).values.tolist() == \
        ate.loc[~ate["initial"] & (ate["date"] == ate["date"].iloc[0]), "soil_temperature"].tolist()


def test_reading_errors(example, tmp_path):
    with pytest.raises(FileNotFoundError):
        orvan.read(tmp_path)
    directory = example("simple_crop")
    orvan.run(directory, check=True)
    out = orvan.read(directory)
    with pytest.raises(KeyError, match="no output file of kind 'vap'"):
        out["vap"]
    with pytest.raises(KeyError, match="no profile file"):
        out.to_xarray()
    with pytest.raises(ValueError):
        out.to_xarray("wba")

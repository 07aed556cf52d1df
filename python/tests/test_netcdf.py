"""The run's own NetCDF file read through orvan.read: full precision, every compartment, and
outputs of an earlier or unfinished run refused."""

import numpy as np
import pytest

import orvan

SOIL_109 = [("bare.pfd", r"^numnod    = 100", "numnod    = 109"),
            ("bare.pfd", r"^botcom    = 30 100", "botcom    = 29 109"),
            ("bare.pfd", r"^dz        = 20\*1.0 40\*2.0 40\*5.0", "dz        = 10*0.1 19*1.0 40*2.0 40*5.0")]


def test_read_takes_the_values_of_the_runs_netcdf_file(example):
    case = example("bare_soil")
    orvan.run(case, netcdf=True, check=True)
    out = orvan.read(case)
    ds = out.netcdf
    assert ds is not None and ds.attrs["run_complete"] == 1
    wba, vap = out["wba"], out["vap"]
    assert wba.attrs["precision"] == "full" and vap.attrs["precision"] == "full"
    np.testing.assert_array_equal(wba["bottom_flux"].to_numpy(), ds["bottom_flux_cumulative"].to_numpy())
    np.testing.assert_array_equal(out["inc"]["drainage"].to_numpy(), ds["drainage"].to_numpy())
    np.testing.assert_array_equal(vap["water_content"].to_numpy(), ds["water_content"].to_numpy().ravel())
    # Printed to three decimals in the file, the doubles of the model here.
    printed = [float(line.split()[3]) for line in (case / "bare.vap").read_text().splitlines()
               if line.strip() and not line.startswith("*")]
    np.testing.assert_allclose(vap["water_content"], printed, atol=0.0005 + 1e-12)
    assert not np.array_equal(vap["water_content"].to_numpy(), printed)
    profiles = out.to_xarray()
    assert profiles.attrs["precision"] == "full"
    np.testing.assert_array_equal(profiles["z"], ds["z"])


def test_one_percent_of_ks_shows_in_the_bottom_flux(example):
    flux = {}
    for ks in ("15.0", "15.15"):
        case = example("bare_soil", file_edits=[("topsoil.sol", r"^cofgen3 = 15.0", f"cofgen3 = {ks}")],
                       copy=f"ks{ks}")
        orvan.run(case, netcdf=True, check=True)
        out = orvan.read(case)
        printed = float((case / "bare.wba").read_text().splitlines()[-1].split()[12])
        flux[ks] = (printed, out.netcdf["bottom_flux_cumulative"].to_numpy()[-1])
    (printed_a, full_a), (printed_b, full_b) = flux.values()
    assert abs(printed_a - printed_b) <= 0.011  # two printed decimals hardly move
    assert abs(full_a - printed_a) < 0.005 and abs(full_b - printed_b) < 0.005
    assert abs(full_b - full_a) > 1e-4  # the NetCDF file tells the sensitivity


def test_every_compartment_reaches_pandas_and_xarray(example):
    case = example("bare_soil", file_edits=SOIL_109)
    orvan.run(case, check=True)
    out = orvan.read(case)
    assert out.netcdf is None and out["vap"].attrs["precision"] == "printed"
    vap = out["vap"]
    theta = vap.pivot(index=["sub_run", "date"], columns="compartment", values="water_content")
    assert theta.shape[1] == 109
    assert vap.groupby(["sub_run", "date"])["depth"].nunique().eq(109).all()
    ds = out.to_xarray()
    assert ds.sizes["compartment"] == 109
    np.testing.assert_allclose(ds["z"][:3], [-0.05, -0.15, -0.25])
    # Compartment 2, printed at -0.2 like compartment 3, keeps its own value.
    first = vap[vap["date"] == vap["date"].iloc[0]]
    assert ds["water_content"].isel(time=0, compartment=1).item() == first["water_content"].iloc[1]


def test_a_netcdf_file_of_an_earlier_run_is_not_taken(example):
    case = example("bare_soil")
    orvan.run(case, netcdf=True, check=True)
    orvan.run(case, check=True)  # the text files of this run, bare.nc of the one before
    out = orvan.read(case)
    assert out.netcdf is None and out["wba"].attrs["precision"] == "printed"


def test_outputs_of_an_unfinished_run_are_refused_unless_forced(example):
    case = example("bare_soil")
    orvan.run(case, check=True)
    weather = case / "real.017"  # 9999 mm of rain on 2 January 2017: the run stops there
    day = "  'DeBilt'    2    1  2017   3200.0   -0.3    6.8   0.629   1.65    0.5 "
    assert day in weather.read_text()
    weather.write_text(weather.read_text().replace(day, day.replace("    0.5 ", " 9999.0 ")))
    assert not orvan.run(case, netcdf=True).ok
    with pytest.raises(orvan.StaleOutputsError, match="earlier or unfinished run"):
        orvan.read(case)
    out = orvan.read(case, force=True)
    assert not out.complete and "orvan.oke" in out.incomplete_reason.lower()
    assert out["wba"].attrs["complete"] is False
    assert out.to_xarray().attrs["complete"] == 0
    # The run's own file says so too, and holds the days it simulated.
    assert out.netcdf.attrs["run_complete"] == 0
    assert out.netcdf["time"].to_numpy()[-1] == np.datetime64("2017-01-01")

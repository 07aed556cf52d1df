"""ORVAN as a component with the Basic Model Interface (BMI 2.0), for coupling frameworks and
scripts that drive a groundwater, surface-water or crop-management model beside it.

    from orvan.bmi import Orvan
    model = Orvan()
    model.initialize("field1/orvan.kfl")
    level = np.array([-80.0])
    while model.get_current_time() < model.get_end_time():
        model.set_value("soil_water_table__elevation_wrt_land_surface", level)
        model.update()                                   # one day
        q = model.get_value("soil_water__bottom_flux", np.empty(1))
    model.finalize()

A time step is one day of the actual pass; time is in days since the start of the run. Values
are float64 arrays; per-compartment arrays run from the top compartment down. Each instance is
a simulation of its own in the directory of its key file, and ``update`` releases the
interpreter lock, so instances in different directories can run side by side.
"""

import numpy as np

from . import _orvan

__all__ = ["Orvan"]


class Orvan:
    """The Basic Model Interface over the C++ component. ``quiet`` drops the run's screen lines."""

    def __init__(self, quiet: bool = True):
        self._core = _orvan.Bmi(quiet)

    # Model control.
    def initialize(self, config_file: str = "orvan.kfl") -> None:
        self._core.initialize(str(config_file))

    def update(self) -> None:
        self._core.update()

    def update_until(self, time: float) -> None:
        self._core.update_until(float(time))

    def finalize(self) -> None:
        self._core.finalize()

    # Model information.
    def get_component_name(self) -> str:
        return self._core.get_component_name()

    def get_input_item_count(self) -> int:
        return len(self.get_input_var_names())

    def get_output_item_count(self) -> int:
        return len(self.get_output_var_names())

    def get_input_var_names(self) -> tuple:
        return tuple(self._core.get_input_var_names())

    def get_output_var_names(self) -> tuple:
        return tuple(self._core.get_output_var_names())

    # Variable information.
    def get_var_grid(self, name: str) -> int:
        return self._core.get_var_grid(name)

    def get_var_type(self, name: str) -> str:
        self._core.get_var_grid(name)  # an unknown name is refused
        return "float64"

    def get_var_units(self, name: str) -> str:
        return self._core.get_var_units(name)

    def get_var_itemsize(self, name: str) -> int:
        return self._core.get_var_itemsize(name)

    def get_var_nbytes(self, name: str) -> int:
        return self._core.get_var_nbytes(name)

    def get_var_location(self, name: str) -> str:
        return self._core.get_var_location(name)

    # Time.
    def get_current_time(self) -> float:
        return self._core.get_current_time()

    def get_start_time(self) -> float:
        return self._core.get_start_time()

    def get_end_time(self) -> float:
        return self._core.get_end_time()

    def get_time_units(self) -> str:
        return self._core.get_time_units()

    def get_time_step(self) -> float:
        return self._core.get_time_step()

    # Values.
    def get_value(self, name: str, dest: np.ndarray) -> np.ndarray:
        """Copies the values of ``name`` into ``dest`` (float64, as many as the variable has)."""
        dest[...] = self._core.get_value(name).reshape(np.shape(dest))
        return dest

    def get_value_ptr(self, name: str) -> np.ndarray:
        """A read-only view of the model's own array of an output (valid while this object lives)."""
        view = self._core.get_value_ptr(name)
        view.flags.writeable = False
        return view

    def get_value_at_indices(self, name: str, dest: np.ndarray, inds: np.ndarray) -> np.ndarray:
        dest[...] = self._core.get_value_at_indices(name, np.asarray(inds, dtype=np.intc).ravel()).reshape(
            np.shape(dest))
        return dest

    def set_value(self, name: str, src) -> None:
        self._core.set_value(name, np.asarray(src, dtype=np.float64).ravel())

    def set_value_at_indices(self, name: str, inds, src) -> None:
        self._core.set_value_at_indices(name, np.asarray(inds, dtype=np.intc).ravel(),
                                        np.asarray(src, dtype=np.float64).ravel())

    # Grids: 0 the compartment centres of the column (cm, negative below the surface), 1 a scalar.
    def get_grid_rank(self, grid: int) -> int:
        return self._core.get_grid_rank(grid)

    def get_grid_size(self, grid: int) -> int:
        return self._core.get_grid_size(grid)

    def get_grid_type(self, grid: int) -> str:
        return self._core.get_grid_type(grid)

    def get_grid_shape(self, grid: int, shape: np.ndarray) -> np.ndarray:
        shape[...] = self._core.get_grid_shape(grid)
        return shape

    def get_grid_spacing(self, grid: int, spacing: np.ndarray) -> np.ndarray:
        spacing[...] = self._core.get_grid_spacing(grid)
        return spacing

    def get_grid_origin(self, grid: int, origin: np.ndarray) -> np.ndarray:
        origin[...] = self._core.get_grid_origin(grid)
        return origin

    def get_grid_x(self, grid: int, x: np.ndarray) -> np.ndarray:
        x[...] = self._core.get_grid_x(grid)
        return x

    def get_grid_y(self, grid: int, y: np.ndarray) -> np.ndarray:
        y[...] = self._core.get_grid_y(grid)
        return y

    def get_grid_z(self, grid: int, z: np.ndarray) -> np.ndarray:
        z[...] = self._core.get_grid_z(grid)
        return z

    def get_grid_node_count(self, grid: int) -> int:
        return self._core.get_grid_node_count(grid)

    def get_grid_edge_count(self, grid: int) -> int:
        return self._core.get_grid_edge_count(grid)

    def get_grid_face_count(self, grid: int) -> int:
        return self._core.get_grid_face_count(grid)

    def get_grid_edge_nodes(self, grid: int, edge_nodes: np.ndarray) -> np.ndarray:
        edge_nodes[...] = self._core.get_grid_edge_nodes(grid)
        return edge_nodes

    # The column has no faces: these leave their arrays as they are.
    def get_grid_face_edges(self, grid: int, face_edges: np.ndarray) -> np.ndarray:
        self._core.get_grid_face_count(grid)
        return face_edges

    def get_grid_face_nodes(self, grid: int, face_nodes: np.ndarray) -> np.ndarray:
        self._core.get_grid_face_count(grid)
        return face_nodes

    def get_grid_nodes_per_face(self, grid: int, nodes_per_face: np.ndarray) -> np.ndarray:
        self._core.get_grid_face_count(grid)
        return nodes_per_face

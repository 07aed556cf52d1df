// The Basic Model Interface of the C++ model for Python: the class orvan::Bmi with its values as
// numpy arrays. orvan/bmi.py gives it the Python names of the interface.
#include "bmi_binding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bmi/bmi.hpp"

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A component with its screen kept (quiet) or on the standard output.
class Component {
  public:
    // The stream is chosen once, at construction: both arms of the conditional are std::ostream
    // lvalues, so the model gets a reference to null_ or to std::cout and no stream is copied.
    explicit Component(bool quiet) : null_(nullptr), bmi_(quiet ? null_ : std::cout) {}
    orvan::Bmi& bmi() { return bmi_; }

  private:
    // Must stay declared before bmi_: members are built in declaration order and destroyed in
    // reverse, so this stream exists before the model receives it and outlives the model.
    std::ostream null_;  // without a buffer: every line is dropped
    orvan::Bmi bmi_;
};

// Number of elements of a variable, from its total bytes over the bytes of one item: 80 bytes of
// 8-byte items give 10. The functions below size their arrays and check their input with it, so
// both byte counts have to describe the same variable.
int sizeOf(orvan::Bmi& b, const std::string& name) {
    return b.GetVarNbytes(name) / b.GetVarItemsize(name);
}

// Returns a copy that Python owns. The array is allocated at full length first because GetValue
// receives a bare pointer and no length; later updates of the model don't change it.
py::array_t<double> value(Component& c, const std::string& name) {
    py::array_t<double> out(sizeOf(c.bmi(), name));
    c.bmi().GetValue(name, out.mutable_data());
    return out;
}

// A view of the model's own array: it keeps the component alive; the model's memory lives until
// the component goes, also after finalize.
py::array_t<double> valuePtr(py::object self, const std::string& name) {
    // self arrives as the Python object and not as a Component&, since the object itself is needed
    // below as the owner of the view.
    Component& c = self.cast<Component&>();
    const int size = sizeOf(c.bmi(), name);
    auto* p = static_cast<double*>(c.bmi().GetValuePtr(name));
    // Passing self as the base makes numpy wrap p without copying and hold a reference to the
    // component. Without a base, pybind11 would copy the data and the array would no longer follow
    // the model. Writing to the view writes into the model's memory.
    return py::array_t<double>(size, p, self);
}

// The result is one-dimensional with one value per index, whatever the shape of inds: a 2 by 3
// index array gives 6 values in row order. The array type converts other number types and strided
// slices to contiguous ints before the call, and the const_cast just fits the pointer type that
// the interface asks for.
py::array_t<double> valueAtIndices(Component& c, const std::string& name,
                                   py::array_t<int, py::array::c_style | py::array::forcecast> inds) {
    py::array_t<double> out(inds.size());
    c.bmi().GetValueAtIndices(name, out.mutable_data(), const_cast<int*>(inds.data()),
                              static_cast<int>(inds.size()));
    return out;
}

// The length is checked here because SetValue takes a pointer without a size and can't tell that
// the source is too short. The total number of elements counts, not the shape, so a plain Python
// number, which arrives as an array of size 1, fits a variable with one value.
void setValue(Component& c, const std::string& name, Doubles src) {
    if (src.size() != sizeOf(c.bmi(), name))
        throw py::value_error(name + " takes " + std::to_string(sizeOf(c.bmi(), name)) + " value(s), not " +
                              std::to_string(src.size()));
    c.bmi().SetValue(name, const_cast<double*>(src.data()));
}

// Indices and values are paired by position, so unequal lengths are refused before the model is
// touched: 3 indices with 2 values raise ValueError instead of reading past the end of src.
void setValueAtIndices(Component& c, const std::string& name,
                       py::array_t<int, py::array::c_style | py::array::forcecast> inds, Doubles src) {
    if (src.size() != inds.size()) throw py::value_error("as many values as indices are needed");
    c.bmi().SetValueAtIndices(name, const_cast<int*>(inds.data()), static_cast<int>(inds.size()),
                              const_cast<double*>(src.data()));
}

// Wraps the grid getters that fill a caller's buffer. The getter is a template argument, so one
// body serves int and double results. The getter isn't told the buffer's length, so the caller
// must pass the size that this getter writes: the rank, the grid size or a multiple of the edge
// count, as in the bindings below.
template <class T, void (orvan::Bmi::*Get)(const int, T*)>
py::array_t<T> gridArray(Component& c, int grid, int size) {
    py::array_t<T> out(size);
    (c.bmi().*Get)(grid, out.mutable_data());
    return out;
}

}  // namespace

// Most methods forward to the model through small lambdas, because the bound type is Component and
// not orvan::Bmi. update and update_until run with the interpreter lock released, so other Python
// threads go on during long steps; their bodies must therefore not touch Python objects. The
// remaining methods, among them those that build arrays, keep the lock.
void bindBmi(py::module_& m) {
    using orvan::Bmi;
    py::class_<Component>(m, "Bmi", "ORVAN as a component with the Basic Model Interface (BMI 2.0).")
        .def(py::init<bool>(), py::arg("quiet") = true)
        .def("initialize", [](Component& c, const std::string& f) { c.bmi().Initialize(f); })
        .def(
            "update", [](Component& c) { c.bmi().Update(); }, py::call_guard<py::gil_scoped_release>())
        .def(
            "update_until", [](Component& c, double t) { c.bmi().UpdateUntil(t); },
            py::call_guard<py::gil_scoped_release>())
        .def("finalize", [](Component& c) { c.bmi().Finalize(); })
        .def("get_component_name", [](Component& c) { return c.bmi().GetComponentName(); })
        .def("get_input_var_names", [](Component& c) { return c.bmi().GetInputVarNames(); })
        .def("get_output_var_names", [](Component& c) { return c.bmi().GetOutputVarNames(); })
        .def("get_var_grid", [](Component& c, const std::string& n) { return c.bmi().GetVarGrid(n); })
        .def("get_var_units", [](Component& c, const std::string& n) { return c.bmi().GetVarUnits(n); })
        .def("get_var_itemsize", [](Component& c, const std::string& n) { return c.bmi().GetVarItemsize(n); })
        .def("get_var_nbytes", [](Component& c, const std::string& n) { return c.bmi().GetVarNbytes(n); })
        .def("get_var_location", [](Component& c, const std::string& n) { return c.bmi().GetVarLocation(n); })
        .def("get_current_time", [](Component& c) { return c.bmi().GetCurrentTime(); })
        .def("get_start_time", [](Component& c) { return c.bmi().GetStartTime(); })
        .def("get_end_time", [](Component& c) { return c.bmi().GetEndTime(); })
        .def("get_time_units", [](Component& c) { return c.bmi().GetTimeUnits(); })
        .def("get_time_step", [](Component& c) { return c.bmi().GetTimeStep(); })
        .def("get_value", &value)
        .def("get_value_ptr", &valuePtr)
        .def("get_value_at_indices", &valueAtIndices)
        .def("set_value", &setValue)
        .def("set_value_at_indices", &setValueAtIndices)
        .def("get_grid_rank", [](Component& c, int g) { return c.bmi().GetGridRank(g); })
        .def("get_grid_size", [](Component& c, int g) { return c.bmi().GetGridSize(g); })
        .def("get_grid_type", [](Component& c, int g) { return c.bmi().GetGridType(g); })
        .def("get_grid_shape",
             [](Component& c, int g) {
                 // Shape, spacing and origin have one entry per dimension, hence the rank as
                 // length; the coordinate getters further down use the grid size instead.
                 return gridArray<int, &Bmi::GetGridShape>(c, g, c.bmi().GetGridRank(g));
             })
        .def("get_grid_spacing",
             [](Component& c, int g) {
                 return gridArray<double, &Bmi::GetGridSpacing>(c, g, c.bmi().GetGridRank(g));
             })
        .def("get_grid_origin",
             [](Component& c, int g) {
                 return gridArray<double, &Bmi::GetGridOrigin>(c, g, c.bmi().GetGridRank(g));
             })
        .def("get_grid_x",
             [](Component& c, int g) {
                 return gridArray<double, &Bmi::GetGridX>(c, g, c.bmi().GetGridSize(g));
             })
        .def("get_grid_y",
             [](Component& c, int g) {
                 return gridArray<double, &Bmi::GetGridY>(c, g, c.bmi().GetGridSize(g));
             })
        .def("get_grid_z",
             [](Component& c, int g) {
                 return gridArray<double, &Bmi::GetGridZ>(c, g, c.bmi().GetGridSize(g));
             })
        .def("get_grid_node_count", [](Component& c, int g) { return c.bmi().GetGridNodeCount(g); })
        .def("get_grid_edge_count", [](Component& c, int g) { return c.bmi().GetGridEdgeCount(g); })
        .def("get_grid_face_count", [](Component& c, int g) { return c.bmi().GetGridFaceCount(g); })
        .def("get_grid_edge_nodes", [](Component& c, int g) {
            // Each edge is stored as two node numbers, so 5 edges need room for 10 ints.
            return gridArray<int, &Bmi::GetGridEdgeNodes>(c, g, 2 * c.bmi().GetGridEdgeCount(g));
        });
}

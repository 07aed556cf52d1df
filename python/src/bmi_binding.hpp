#pragma once
#include <pybind11/pybind11.h>

// Adds the class Bmi to the compiled module.
void bindBmi(pybind11::module_& m);

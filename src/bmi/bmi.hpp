#pragma once
// ORVAN as a component with the Basic Model Interface (BMI 2.0): initialise from the key file,
// advance a day at a time, get and set named variables on the grids of the column, finalise.
//
// A BMI time step is one day of the actual pass (pass 2) of the run; the model's own time steps
// within the day are unchanged. The potential pass (pass 1) of a sub-run runs whole when the
// first day of that sub-run is due: at Initialize for the first sub-run, in the Update that
// begins a later one. Time is in days since the start of the run (0 at Initialize); the end
// time is the number of days of all sub-runs. A run advanced day by day to its end time and
// finalised writes the same files as the same run from the command line.
//
// Every instance is a simulation of its own in the directory of its key file; several live in
// one process at once (one per run directory: the directory's lock refuses a second run there).
// Errors are exceptions: std::invalid_argument for an unknown variable or grid or a bad value,
// std::logic_error for a call out of order, orvan::Stop for a stop on bad input, and
// std::runtime_error for a run interrupted by a simulation error (the error report is written to
// the log at Finalize).
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace orvan {

class Bmi {
  public:
    // The screen lines of the run go to `screen` (the standard output by default).
    Bmi();
    explicit Bmi(std::ostream& screen);
    ~Bmi();
    Bmi(const Bmi&) = delete;
    Bmi& operator=(const Bmi&) = delete;

    // Model control.
    void Initialize(std::string config_file);  // the key file's path (NAME.kfl, or NAME)
    void Update();                             // one day
    void UpdateUntil(double time);             // whole days up to `time`
    void Finalize();

    // Model information.
    std::string GetComponentName();
    int GetInputItemCount();
    int GetOutputItemCount();
    std::vector<std::string> GetInputVarNames();
    std::vector<std::string> GetOutputVarNames();

    // Variable information.
    int GetVarGrid(std::string name);
    std::string GetVarType(std::string name);
    std::string GetVarUnits(std::string name);
    int GetVarItemsize(std::string name);
    int GetVarNbytes(std::string name);
    std::string GetVarLocation(std::string name);

    // Time.
    double GetCurrentTime();
    double GetStartTime();
    double GetEndTime();
    std::string GetTimeUnits();
    double GetTimeStep();

    // Values: every variable is a double; arrays run from the top compartment down.
    void GetValue(std::string name, void* dest);
    void* GetValuePtr(std::string name);
    void GetValueAtIndices(std::string name, void* dest, int* inds, int count);
    void SetValue(std::string name, void* src);
    void SetValueAtIndices(std::string name, int* inds, int count, void* src);

    // Grids: 0 the compartment centres of the column, 1 a scalar.
    int GetGridRank(const int grid);
    int GetGridSize(const int grid);
    std::string GetGridType(const int grid);
    void GetGridShape(const int grid, int* shape);
    void GetGridSpacing(const int grid, double* spacing);
    void GetGridOrigin(const int grid, double* origin);
    void GetGridX(const int grid, double* x);
    void GetGridY(const int grid, double* y);
    void GetGridZ(const int grid, double* z);
    int GetGridNodeCount(const int grid);
    int GetGridEdgeCount(const int grid);
    int GetGridFaceCount(const int grid);
    void GetGridEdgeNodes(const int grid, int* edge_nodes);
    void GetGridFaceEdges(const int grid, int* face_edges);
    void GetGridFaceNodes(const int grid, int* face_nodes);
    void GetGridNodesPerFace(const int grid, int* nodes_per_face);

  private:
    struct Run;
    Run& run();
    std::ostream& screen_;
    std::unique_ptr<Run> run_;
    bool finalized_ = false;
};

}  // namespace orvan

#pragma once
// Error registry: simulation routines record problems here instead of stopping the program.
// Each record holds a code, an 80-character summary, the 80-character name of the reporting
// routine and a severity 0..10. Fatal registrations raise the error status, which the main
// program and the soil routines test after each call that may fail.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace orvan {

enum Severity : int {
    kInformational = 0,
    kWarning = 1,
    kError = 2,
    kFatal = 3,
};

struct ErrorRecord {
    int code = 0;
    std::string summary;  // exactly 80 characters
    std::string source;   // exactly 80 characters
    int severity = 0;
};

class ErrorRegistry {
  public:
    static constexpr int kMaxRecords = 100;
    static constexpr int kTextLength = 80;

    // Registration.
    void ERRORSETERROR(int code, std::string_view summary, int severity, std::string_view source);
    void SETINFORMATIONAL(int code, std::string_view summary, std::string_view source);
    void SETWARNING(int code, std::string_view summary, std::string_view source);
    void SETERROR(int code, std::string_view summary, std::string_view source);
    void SETFATALERROR(int code, std::string_view summary, std::string_view source);
    void SETUSERERROR(int code, std::string_view summary, int severity, std::string_view source);

    // Status.
    int GETERRORSTATUS() const { return errorStatus_; }
    void SETERRORSTATUS(int value) { raise(errorStatus_, value); }
    int GETMODELSTATUS() const { return modelStatus_; }
    void SETMODELSTATUS(int value) { raise(modelStatus_, value); }
    static void ERRORINITERROR(int& status) { status = 0; }
    void ERRORINIT() {}

    // Queries.
    bool HASINFORMATIONALS() const { return ERRORFINDSEV(kInformational); }
    bool HASWARNINGS() const { return ERRORFINDSEV(kWarning); }
    bool HASERRORS() const { return ERRORFINDSEV(kError); }
    bool HASFATALERRORS() const { return ERRORFINDSEV(kFatal); }
    bool HASUSERERRORS(int severity) const { return ERRORFINDSEV(severity); }
    bool ERRORFINDSEV(int severity) const;

    // Retrieval of the n-th record (1-based) of a severity; code -1 and blank texts when absent.
    // The texts are cut or padded to `length` characters.
    void ERRORGETERROR(int n, int severity, int& code, std::string& summary, std::string& source,
                       int length = kTextLength) const;
    void GETINFORMATIONAL(int n, int& code, std::string& summary, std::string& source) const {
        ERRORGETERROR(n, kInformational, code, summary, source);
    }
    void GETWARNING(int n, int& code, std::string& summary, std::string& source) const {
        ERRORGETERROR(n, kWarning, code, summary, source);
    }
    void GETERROR(int n, int& code, std::string& summary, std::string& source) const {
        ERRORGETERROR(n, kError, code, summary, source);
    }
    void GETFATALERROR(int n, int& code, std::string& summary, std::string& source) const {
        ERRORGETERROR(n, kFatal, code, summary, source);
    }
    void GETUSERERROR(int n, int severity, int& code, std::string& summary, std::string& source) const {
        ERRORGETERROR(n, severity, code, summary, source);
    }

    // Removal of every record of one severity; the error status is kept.
    void ERRORCLEARLEVEL(int severity);
    void CLEARERRORLEVEL(int severity) { ERRORCLEARLEVEL(severity); }

    // The error report: a header and one line per record; nothing when the registry is empty.
    void WRITEERRORS(std::ostream& out) const;

    const std::vector<ErrorRecord>& records() const { return records_; }

  private:
    // First value taken as is, later values added only when they are 100 or more.
    static void raise(int& status, int value) {
        if (status == 0)
            status = value;
        else if (value >= 100)
            status += value;
    }

    std::vector<ErrorRecord> records_;
    int errorStatus_ = 0;
    int modelStatus_ = 0;
};

}  // namespace orvan

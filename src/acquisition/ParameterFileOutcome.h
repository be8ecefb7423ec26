#pragma once
// How a parameter file command ended and what the operator is told.

#include <string>

namespace zx {

struct ParameterFileOutcome {
    enum class Result {
        Done,     // saved, or loaded and applied
        Refused,  // the file was refused before anything changed
        Failed,   // a write failed part way; the message says which
    };
    Result result = Result::Done;
    std::string message;  // for the operator (UTF-8); empty when the station has told already
    // False when the connection initialisation did not end well: the station's own handling
    // (the refused configuration, the reconnection) decides what comes next.
    bool restartAcquisition = true;
};

}  // namespace zx

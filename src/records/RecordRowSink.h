#pragma once
// Where written records go besides their files (the records database). Called by the record log
// while it holds its lock: Submit must not wait for anything slow (a database, the network).

#include "records/RecordRow.h"

namespace zx {

class RecordRowSink {
  public:
    virtual ~RecordRowSink() = default;
    virtual void Submit(RecordRow row) = 0;
};

}  // namespace zx

#pragma once
// Operator messages as modal message boxes.

#include "app/OperatorMessages.h"

namespace zx {

class QtOperatorMessages final : public OperatorMessages {
  public:
    void show(const OperatorMessage& message) override;
    // Yes and No, No the default.
    bool ask(const OperatorMessage& question) override;
};

}  // namespace zx

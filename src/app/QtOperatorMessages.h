#pragma once
// Operator messages as modal message boxes.

#include "app/OperatorMessages.h"

namespace zx {

class QtOperatorMessages final : public OperatorMessages {
  public:
    void show(const OperatorMessage& message) override;
};

}  // namespace zx

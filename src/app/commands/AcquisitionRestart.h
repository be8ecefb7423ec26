#pragma once
// Acquisition started again at the end of a settings command; a restart that fails is told in a
// plain message box ("超时！"), so the operator never works on with a station that tests nothing.

#include "app/OperatorMessages.h"

namespace zx {

class Station;

void RestartAcquisitionOrTell(Station& station, OperatorMessages& messages);

}  // namespace zx

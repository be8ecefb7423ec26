#pragma once
// The service tools without a window, for a repair bench's scripts (docs/headless.md):
//   zentrix2 test --headless     the seven self-test steps once, one `step` event per step run
//                                and a final `selftest`; exit code 0 only for a good board
//   zentrix2 recover --headless --generation=old|new
//                                one recovery sequence and a `recover` event; 0 when it took

#include <ostream>

#include "app/StartupOptions.h"

namespace zx {

int RunHeadlessSelfTest(const StartupOptions& options, std::ostream& out);
int RunHeadlessRecovery(const StartupOptions& options, std::ostream& out);

}  // namespace zx

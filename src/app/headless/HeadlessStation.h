#pragma once
// The station without a window (--headless): it connects, runs the start-up chain and the
// acquisition, and reports what happens as JSON lines until it has run the frames or seconds
// it was given, or a SIGINT / SIGTERM arrives. See docs/headless.md for the events.

#include <ostream>

#include "app/StartupOptions.h"

namespace zx {

// The process exit code: 0 after a normal end (and after a refused controller
// configuration, as the window does), 1 when the station could not start.
int RunHeadless(const StartupOptions& options, std::ostream& out);

}  // namespace zx

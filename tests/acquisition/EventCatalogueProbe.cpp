// Only compiled by the tests, never linked: the compiler must refuse an event or a field that
// the event catalogue does not hold, and take one that it does.

#include "acquisition/StationEvents.h"

nlohmann::json Probe() {
#if defined(ZX_PROBE_UNCATALOGUED_FIELD)
    return zx::MakeEvent<"verdict">({{"word", "PASS"}, {"colour", 0xFF}});
#elif defined(ZX_PROBE_UNCATALOGUED_EVENT)
    return zx::MakeEvent<"beep">();
#else
    return zx::MakeEvent<"verdict">({{"word", "PASS"}, {"frame", 1}});
#endif
}

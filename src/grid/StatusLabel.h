// The status word of a node, shown by the hover read-out: kind, problem, verdict.
#pragma once

#include <cstdint>
#include <string>

namespace zx::grid {

// "KEY"/"ZERO"/"MASK" + "SHORT"/"OPEN"/"LOW"/"HIGH" + "PASS"/"FAIL", the last applying bit of
// each part winning; a masked node reads "MASK" alone; a plain panel node reads "".
std::string StatusLabel(std::uint32_t status);

}  // namespace zx::grid

/*
 * Builds a node's hover label by joining three words, each picked from its status bits.
 */
#include "grid/StatusLabel.h"

#include "grid/GridTypes.h"

namespace zx::grid {

std::string StatusLabel(std::uint32_t status) {
    const char* kind = "";
    if (status & NS_KEY) kind = "KEY";
    if (status & NS_ZERO) kind = "ZERO";
    if (status & NS_MASK) kind = "MASK";
    const char* problem = "";
    if (status & NS_SHORT_ANY) problem = "SHORT";
    if (status & NS_OPEN) problem = "OPEN";
    if (status & NS_LOW) problem = "LOW";
    if (status & NS_HIGH) problem = "HIGH";
    const char* verdict = "";
    if (status & NS_PASS) verdict = "PASS";
    if (status & NS_FAIL) verdict = "FAIL";
    if (status & NS_MASK) problem = verdict = "";
    // The words are joined with no separator; for example, KEY | LOW | FAIL reads "KEYLOWFAIL".
    return std::string(kind) + problem + verdict;
}

}  // namespace zx::grid

#pragma once
// Reading the JSON files of a simulated run (scenarios, the bridge's settings block). Their
// nesting is bounded: a document nested thousands of levels deep would overflow the stack in
// every recursive walk over it (copies, comparisons, printing), so it is refused while parsing.

#include <istream>
#include <nlohmann/json.hpp>

namespace zx::sim {

// Arrays and objects inside each other; the files the simulator reads need a handful.
constexpr int kMaxJsonDepth = 64;

// Parses the whole of `in`. Throws std::runtime_error for malformed input and for input nested
// deeper than `maxDepth` levels.
nlohmann::json ParseBoundedJson(std::istream& in, int maxDepth = kMaxJsonDepth);

}  // namespace zx::sim

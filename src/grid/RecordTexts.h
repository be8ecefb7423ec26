// Two texts the test record takes from the grid: the test-mode summary
// (content of WM_GRID_MODETEXT) and the raw-data text (content of WM_GRID_DUMP). UTF-8; the
// record writer converts them to GBK. The gating by connection type 255 and the record
// options is the record writer's.
#pragma once

#include <cstdint>
#include <string>

#include "grid/GridData.h"

namespace zx::grid {

// The summary text: the mode sentence of the first of TM_THRESHOLD, TM_SAMPLE, TM_ADJACENT
// that is set ("测试模式为上下限模式 ", "测试模式为阈值模式 ", "测试模式为相邻点比对模式 ");
// with none of them the `previous` summary is kept. Then "X有短路,短路点在X%d" when the low
// byte of `shorts` is not 0 (filled with low byte − 1) and "Y有短路,短路点在Y%d" for the second
// byte. `shorts` is the message's lParam: low byte shorted X line + 1, second byte Y line + 1.
std::string ModeSummaryText(std::uint32_t testMode, std::uint32_t shorts, const std::string& previous);

// The raw-data text: one line per X line, within it per Y line the node's raw reading when
// the node is a panel or key node and the reading is not 0 (else nothing), followed by ","
// or by " " after the last Y value; every line ends with "\n".
std::string RawDataText(const GridData& data);

}  // namespace zx::grid

// The grid's notices to its owner (the main window, the self-test tool, the headless mode),
// and their window-message numbers (WM_USER + n), kept as named constants.
#pragma once

#include <cstdint>
#include <string>

namespace zx::grid {

// Grid-side user messages of the main window (WM_USER + n).
inline constexpr std::uint32_t WM_GRID_MENU = 0x465;
inline constexpr std::uint32_t WM_GRID_SELECT = 0x466;
inline constexpr std::uint32_t WM_GRID_NODE = 0x467;
inline constexpr std::uint32_t WM_GRID_MARK = 0x468;
inline constexpr std::uint32_t WM_GRID_LIMIT_SHOW = 0x4CE;
inline constexpr std::uint32_t WM_GRID_LIMIT_SHOW2 = 0x4CF;
inline constexpr std::uint32_t WM_GRID_MODETEXT = 0x52E;
inline constexpr std::uint32_t WM_GRID_DUMP = 0x52F;
inline constexpr std::uint32_t WM_GRID_VERDICT = 0x530;

// Receives the notices the grid raises. The grid never calls a listener while it holds its
// own lock for the call that raised the notice; when the caller itself holds the grid's lock
// (CColorGrid::Lock) the notices are delivered when that outermost lock is released. Notices
// are delivered on the thread that released the lock, so an implementation that must act on
// another thread (a window) queues the notice and returns; it must never wait for a thread
// that may be waiting for the grid.
class GridListener {
public:
    virtual ~GridListener() = default;

    // WM_GRID_LIMIT_SHOW (0x4CE) after every evaluated frame: lParam = bit 1 of ViewMode
    // when the screen limits are enabled, else 0. The main window shows the statistic text in
    // its title on lParam 1.
    virtual void OnLimitShow(int lParam) = 0;

    // WM_GRID_LIMIT_SHOW2 (0x4CF) after every evaluated frame with the screen limits enabled:
    // lParam = bit 2 of ViewMode. The main window shows the verdict in its status bar on 1.
    virtual void OnLimitShow2(int lParam) = 0;

    // WM_GRID_VERDICT (0x530) whenever the verdict word of a paint differs from the one
    // before: "PASS", "FAIL" or "" (empty).
    virtual void OnVerdictChanged(const std::string& word) = 0;
};

}  // namespace zx::grid

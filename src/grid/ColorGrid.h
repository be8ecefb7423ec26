// CColorGrid: the node grid and its test engine — node model, threshold, sample and adjacent
// tests, verdict, screen statistics, colours and layout; everything but the painting. Plain
// C++ with Boost: the grid widget that paints it, the main window, the self-test tool and the
// headless mode all use this one class.
//
// Locking. The grid guards all its data with one lock, the paint lock. Every
// operation takes it for its own duration, so each call sees and leaves a whole grid. A caller
// that needs several calls as one unit holds the lock across them with Lock():
//   - the acquisition step: set CheckMask / ResultFlags, thresholds, EvaluateFrame, clear and
//     mark shorts, read the statistics — one Lock() around them, so a paint never sees a frame
//     evaluated but its shorts not yet marked;
//   - the paint: Lock() for the whole paint, UpdateVerdict(), then read everything through
//     Data(guard).
// The lock is recursive (operations may be called while holding it). Notices to the listener
// are delivered after the outermost lock of the thread is released (see GridListener).
#pragma once

#include <array>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "grid/GridData.h"
#include "grid/GridListener.h"
#include "grid/GridTypes.h"

namespace zx::grid {

class CColorGrid {
public:
    // Holds the grid's lock while it lives (movable, not copyable).
    class Guard {
    public:
        explicit Guard(const CColorGrid& grid);
        Guard(Guard&& other) noexcept : grid_(other.grid_) { other.grid_ = nullptr; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard();

    private:
        friend class CColorGrid;
        const CColorGrid* grid_;
    };

    CColorGrid();
    CColorGrid(const CColorGrid&) = delete;
    CColorGrid& operator=(const CColorGrid&) = delete;
    ~CColorGrid();

    // ---- locking and notices ---------------------------------------------------------
    [[nodiscard]] Guard Lock() const { return Guard(*this); }
    // Everything the grid holds, read-only, while `guard` (a Lock() of this grid) is held.
    const GridData& Data(const Guard& guard) const;
    // The listener of the grid's notices; nullptr for none. Not owned.
    void SetListener(GridListener* listener);

    // ---- size and node data ---------------------------------------------------------
    void SetSize(int yCount, int xCount);
    int YCount() const;
    int XCount() const;
    void SetAllValues(std::int32_t v);
    void SetAllOffsets(std::int32_t v);
    IntMatrix GetRawMatrix() const;
    StatusMatrix GetStatusMatrix() const;
    std::uint32_t GetStatus(int y, int x) const;  // 0 outside the grid
    GridNode GetNode(int y, int x) const;         // an all-zero node outside the grid
    void ApplyStatus(int y1, int x1, int y2, int x2, std::uint32_t bits, std::uint32_t skipMask, std::uint32_t op);
    void ApplyStatusAll(std::uint32_t bits, std::uint32_t op);
    void ApplyStatusAt(std::uint32_t bits, int y, int x, std::uint32_t op);

    // ---- adjacent-node limits (hundredths of a percent) -------------------------------
    void SetAllAdjacentPercent(double p);
    void SetAdjacentPercent(int y, int x, double p);
    std::int32_t GetAdjacentPercent(int y, int x) const;  // 0 outside the grid
    void SetAdjacentPercentRegion(int y1, int x1, int y2, int x2, double p, std::uint32_t skipMask);
    void LoadAdjacentPercent(const IntMatrix& matrix);
    IntMatrix GetAdjacentPercentMatrix() const;

    // ---- sample limits -----------------------------------------------------------------
    // Ignored while the grid is empty and when the matrix does not have the grid's
    // extents.
    void SetSampleUpper(const IntMatrix& matrix);
    void SetSampleLower(const IntMatrix& matrix);
    IntMatrix GetSampleUpper() const;
    IntMatrix GetSampleLower() const;
    // The sample capture under one lock: the raw matrix and the sample-list row
    // {1, panel max, min, avg, spread, key max, min, avg, spread} (key −1 each unless the grid
    // has exactly two groups).
    void CaptureSample(IntMatrix& raw, std::array<std::int32_t, 9>& row) const;

    // ---- thresholds and settings ------------------------------------------------------
    void SetPanelThresholds(std::int32_t lower, std::int32_t upper);  // recolours
    void SetKeyThresholds(std::int32_t lower, std::int32_t upper);
    std::int32_t GetPanelLower() const;
    std::int32_t GetPanelUpper() const;
    std::int32_t GetKeyLower() const;
    std::int32_t GetKeyUpper() const;
    // 1, 2 or 3 as given, anything else 0; recolours. (Invalidating the window is the widget's.)
    void SetDisplayStyle(int style);
    int GetDisplayStyle() const;
    void SetNumberingBase(std::int32_t base);
    std::int32_t GetNumberingBase() const;
    void SetNodesHidden(bool hidden);
    bool GetNodesHidden() const;
    void SetViewMode(std::int32_t v);
    void SetScreenThresholdEnable(std::int32_t v);
    void SetRawdataMax(std::int32_t v, std::int32_t enable);
    void SetRawdataMin(std::int32_t v, std::int32_t enable);
    void SetRawdataRange(std::int32_t v, std::int32_t enable);
    void SetRawdataVariance(std::int32_t v, std::int32_t enable);
    void SetRawdataRangeDiscardVariance(std::int32_t v, std::int32_t enable);
    void SetScreenLimits(const ScreenLimits& limits);
    ScreenLimits GetScreenLimits() const;
    void SetBanner(const std::string& text, bool shown, Colour textColour);
    TextLine GetBanner() const;
    // Upper and lower extern parameters of the legacy parameter import.
    void SetExternParameters(const std::array<std::int32_t, 8>& upper, const std::array<std::int32_t, 8>& lower);

    std::uint32_t GetTestMode() const;
    void SetTestMode(std::uint32_t mode);
    std::uint32_t GetCheckMask() const;
    void SetCheckMask(std::uint32_t mask);
    std::uint32_t GetResultFlags() const;
    void SetResultFlags(std::uint32_t flags);
    // Read-modify-write under the lock: flags = (flags & ~clearBits) | setBits.
    void ChangeResultFlags(std::uint32_t setBits, std::uint32_t clearBits);
    void ChangeCheckMask(std::uint32_t setBits, std::uint32_t clearBits);
    std::int32_t GetPassCounter() const;  // nColorGridCounter_Pass
    void SetPassCounter(std::int32_t n);
    std::int32_t GetFailCounter() const;  // nColorGridCounter_Fail
    void SetFailCounter(std::int32_t n);

    // ---- axes and groups --------------------------------------------------------------
    std::vector<int> FindYEntries(int line) const;
    std::vector<int> FindXEntries(int line) const;
    std::vector<int> YEntriesInRange(int lo, int hi) const;
    std::vector<int> XEntriesInRange(int lo, int hi) const;
    void ClearGroups();
    void AddGroup(int xOrigin, int yOrigin, int xSize, int ySize, int index);
    // False (outputs untouched) for an index that names no group.
    bool GetGroupRect(int index, int& xOrigin, int& yOrigin, int& xSize, int& ySize) const;
    void SetGroupThresholds(std::int32_t upper, std::int32_t lower, int index);
    void ApplyGroup(int index, bool enabled);
    int GroupCount() const;
    std::optional<GridGroup> GetGroup(int index) const;

    // ---- mouse ---------------------------------------------------------------------------
    // The mouse handlers of the grid window; flags are MK_ bits, the point in client pixels.
    // Each returns the message for the parent window (message 0: none); see GridInteraction.
    void OnLeftDown(std::uint32_t flags, int px, int py);
    void OnMouseMove(std::uint32_t flags, int px, int py);
    GridMessage OnLeftUp(std::uint32_t flags, int px, int py);
    GridMessage OnLeftDoubleClick(std::uint32_t flags, int px, int py);
    void OnRightDown();
    GridMessage OnRightUp(std::uint32_t flags, int px, int py);
    // The next left drag draws a new last group (a group "GroupName" is appended, the selection
    // hidden); false cancels the pending drag. Never more than two groups.
    void BeginNewGroup(bool flag);
    // The next left drag redraws group `index`: it is disabled and its nodes leave it until the
    // drag ends. An index that names no group only clears the edit index.
    void BeginGroupEdit(int index);
    // The next drag selects a region for adjacent limits.
    void BeginMarkRegion();
    // The mark region is done with: the selection is hidden and mark-region mode ends.
    void EndMarkRegion();
    // False (outputs untouched) while the grid is empty or no selection is shown.
    bool GetSelection(NodeIndex& start, NodeIndex& end) const;
    MouseState GetMouseState() const;

    // ---- statistics --------------------------------------------------------------------
    void GetAreaStats(std::int32_t& max, std::int32_t& min, std::int32_t& avg, int group) const;
    void GetAreaStatsEx(std::int32_t& max, std::int32_t& min, std::int32_t& avg, std::int32_t& spread,
                        int group) const;
    AreaStats GetAreaStatistics(int group) const;
    std::string GetStatisticText() const;
    std::array<TextLine, 4> GetStatisticLines() const;

    // ---- frames, colours, verdict -----------------------------------------------------
    // Load the frame [y][x], judge it, run the screen check (notices), Recolour.
    void EvaluateFrame(const IntMatrix& frame);
    void Recolour();
    // Short marking, grid side: 1-based X and Y line numbers (0 none) and the kind
    // code shared by both (1 V, 2 G, 3 S). Sets RF_SHORT_MARKED or RF_SHORT_UNSHOWN.
    void MarkShorts(int xLine, int yLine, int kind);
    // The controller cannot report shorts: clear RF_SHORT_MARKED and RF_SHORT_UNSHOWN.
    void ForgetShorts();
    // The verdict step the paint runs: word from ResultFlags, window text,
    // counters, WM_GRID_VERDICT on change. Returns the word.
    std::string UpdateVerdict();
    // The grid's window text: the verdict word of the last paint.
    std::string GetVerdict() const;
    // No verdict: there is no judged frame to show (a frame that could not be read, a lost
    // controller). The word becomes empty, so nothing reports or draws a verdict, and the next
    // verdict starts a new run; the counters are left as they are.
    void ClearVerdict();
    // Whether the frame being judged found the fixture empty (set with the frame, under its lock).
    void SetFixtureEmpty(bool empty);
    bool FixtureEmpty() const;

    // ---- layout ------------------------------------------------------------------------
    void LayOut(const GridRect& client);
    GridRect GetClientRect() const;

    // ---- texts for the record ----------------------------------------------------------
    std::string GetRawDataText() const;

private:
    struct Notice {
        std::uint32_t message = 0;
        int lParam = 0;
        std::string word;
    };
    using NoticeList = boost::container::small_vector<Notice, 4>;

    void Acquire() const;
    void Release() const;
    void Queue(std::uint32_t message, int lParam, std::string word = {}) const;
    void RecolourLocked();
    void ApplyStatusLocked(int y1, int x1, int y2, int x2, std::uint32_t bits, std::uint32_t skipMask,
                           std::uint32_t op);

    mutable std::recursive_mutex mutex_;
    mutable int depth_ = 0;           // guarded by mutex_
    mutable NoticeList pending_;      // guarded by mutex_
    GridListener* listener_ = nullptr;  // guarded by mutex_
    GridData d_;                      // guarded by mutex_
};

}  // namespace zx::grid

#pragma once
// The work of the sample limits dialog, without its widgets: the dialog's own copy of the
// station's sample-limit set, the header checks of its sample table, and what its buttons do to
// that copy and to the grid. Taking a sample lets acquisition run until the grid holds a fresh
// frame; deriving the limits hands them to the grid at once (even if the dialog is cancelled
// afterwards); the legacy import applies an old parameter set.
//
// The sample table shows the sample list: row 0 is its header row, row k sample k − 1. Runs on
// the window thread while acquisition is stopped.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "acquisition/Station.h"
#include "params/LegacyExternFolder.h"
#include "params/LegacyIniFile.h"
#include "params/LegacySampleLimits.h"
#include "params/SampleLimitSet.h"

namespace zx {

// The texts of the band controls, as the operator typed them.
struct BandTexts {
    bool percentMode = true;  // "百分比模式" checked
    std::string percent;      // 1045, a decimal percentage
    std::string lowerOffset;  // 1047
    std::string upperOffset;  // 1048

    friend bool operator==(const BandTexts&, const BandTexts&) = default;
};

class SampleLimitsSession {
  public:
    static constexpr const char* kAtLeastOneRow = "至少选择一行数据！";
    static constexpr const char* kImported = "参数导入成功！";
    static constexpr const char* kNoFreshFrame = "采样失败：没有采到新的一帧数据，请检查设备连接！";
    // %1: the frame's placement value.
    static constexpr const char* kNoProduct =
        "当前平均值 %1 低于产品放置阈值：治具上可能没有产品，这个样本会拉低上下限。\n仍然采样吗？";
    static constexpr const char* kNoSamples = "没有样本数据，无法设置上下限！";
    static constexpr const char* kNoSelectedSample = "没有选中的样本，无法设置上下限！";
    static constexpr const char* kTableMismatch = "样本表的行数与样本数据不一致，无法设置上下限！";
    static constexpr int kShownSampleRows = 100;  // sample rows a click can show on the grid
    static constexpr std::chrono::milliseconds kSampleSettle{50};
    static constexpr std::chrono::milliseconds kFreshFrameWait{3000};

    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    using Repaint = std::function<void()>;

    SampleLimitsSession(Station& station, SampleLimitSet set, Repaint repaint, Sleeper sleep = {});

    const SampleLimitSet& Set() const { return set_; }
    const TableHeaderChecks& HeaderChecks() const { return headerChecks_; }
    static TableHeaderChecks DefaultHeaderChecks();  // "触摸平均值" and "触摸均方差" checked

    // Rows of the sample table, header included: one per sample-list row, at least the header.
    int SampleTableRows() const;
    int SelectedSamples() const;

    // "采样": a fresh frame of the running panel becomes the next sample; the message when none
    // came, empty on success. A frame with no product on the fixture (placement value below the
    // trigger) is taken only when `goOnWithoutProduct` (asked with the placement value) says so;
    // otherwise nothing is taken and nothing said.
    using EmptyFixtureQuestion = std::function<bool(std::int32_t placementValue)>;
    std::string TakeSample(const EmptyFixtureQuestion& goOnWithoutProduct);
    void ToggleHeaderCheck(int column);
    // The check of sample row `row`; refused (kAtLeastOneRow) for the last selected one.
    std::string ToggleSample(int row);
    // Shows sample row `row` (1–100) on the grid, as a frame.
    void ShowSample(int row);
    // Shows row 1 (upper), 2 (average) or 3 (lower) of the limit summary on the grid.
    void ShowLimitRow(int row);
    void SetLimitMode(std::int32_t mode) { set_.limitMode = mode; }

    // "设置上下限": the band read from the texts, the per-node average of the selected samples
    // and the limits around it, the summary statistics, and the limits on the grid with the
    // sample test on. The message when the texts or the samples do not allow it (nothing is
    // changed then), empty on success.
    std::string DeriveLimits(const BandTexts& texts);

    // "清空&&默认值": every array empty, the header checks as at first; the band stays.
    void Clear();

    // The band values of the texts; the message for the first one that is not a number.
    static std::optional<std::string> ReadBand(const BandTexts& texts, SampleLimitSet& into);

    // "老版本参数文件导入": the INI file and its "_ExternPara" folder, both read whole before
    // anything is applied. The INI's areas, configuration and marks go to the station (when
    // the areas pass their check); the folder's data becomes this set, the header checks and
    // the grid's limits and extern parameters. Limits that do not fit the grid the import
    // leaves refuse the whole import, naming both shapes.
    struct ImportOutcome {
        std::string refusal;                     // nothing was imported: why (the file named)
        std::string iniMessage;                  // the INI's areas were refused or a write failed
        std::optional<LegacyBandControls> band;  // for the dialog's controls, when the INI was applied
        bool connected = true;
    };
    ImportOutcome ReadAndApplyLegacy(const std::filesystem::path& iniFile);
    // After the controls show the imported band: takes it into the set; the message names texts
    // that are not numbers (their values are kept), empty when all were taken.
    std::string TakeImportedBand(const BandTexts& texts);

  private:
    std::string LimitsMisfit(const LegacyIniSet& set, const LegacyExternData& data) const;
    bool WaitForFreshFrame();
    void ShowOnGrid(const grid::IntMatrix& frame);
    void SummaryRow(std::size_t row);

    Station& station_;
    SampleLimitSet set_;
    TableHeaderChecks headerChecks_;
    Repaint repaint_;
    Sleeper sleep_;
};

}  // namespace zx

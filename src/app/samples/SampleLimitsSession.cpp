/*
 * Keeps the sample limits dialog's working copy of a sample-limit set and carries out the dialog's
 * buttons on that copy and on the station's grid. Sampling restarts acquisition until the grid's
 * frame counter passes its earlier value, holds acquisition again, and appends the captured frame
 * as a new sample with its nine statistics as a new sample-list row. Deriving limits reads the
 * band texts, computes limits from the ticked samples, fills three summary rows by letting the
 * grid judge each limit matrix in turn, and installs the limits on the grid. The legacy import
 * reads the INI file and its folder completely and checks the limit shapes before it applies
 * anything.
 */
#include "app/samples/SampleLimitsSession.h"

#include <thread>

#include "acquisition/AreaApplication.h"
#include "acquisition/LegacyIniImport.h"
#include "grid/SampleLimits.h"
#include "params/LegacyExternFolder.h"
#include "params/TextNumbers.h"

namespace zx {

namespace {

// Interval between reads of the frame counter while waiting. Against the 3000 ms wait this allows
// at most about 600 polls.
constexpr std::chrono::milliseconds kFramePoll{5};

// Refuses text that is not an exact decimal, and values whose hundredfold reaches the 32-bit
// limit. For example, "25000000" gives 2.5e9, which is at least 2147483647, so it is refused. The
// conversion itself is done by grid::PercentFromEntered.
std::optional<std::int32_t> PercentTimes100(const std::string& text) {
    const std::optional<double> entered = ExactDecimal(text);
    if (!entered || std::abs(*entered * 100.0) >= 2147483647.0) return std::nullopt;
    return grid::PercentFromEntered(*entered);
}

// The refusal text names the field and quotes the text as the operator typed it, so each band
// field can be reported on its own.
std::string NotANumber(const char* field, const std::string& text) {
    return std::string(field) + "“" + text + "”不是有效的数字！";
}

// First extent of a two-dimensional matrix. A matrix that Clear resized to 0×0 gives 0.
std::size_t Rows(const ParameterMatrix& m) {
    return m.shape()[0];
}

}  // namespace

// The set is taken by value, so the dialog edits its own copy until the command takes it back on
// OK. An empty Sleeper falls back to a real thread sleep. The header checks always start from the
// defaults, not from the set.
SampleLimitsSession::SampleLimitsSession(Station& station, SampleLimitSet set, Repaint repaint, Sleeper sleep)
    : station_(station),
      set_(std::move(set)),
      headerChecks_(DefaultHeaderChecks()),
      repaint_(std::move(repaint)),
      sleep_(sleep ? std::move(sleep)
                   : Sleeper([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); })) {}

// One flag per table column, with index 0 being the number column, which ToggleHeaderCheck never
// changes. Only indices 3 and 4 start checked.
TableHeaderChecks SampleLimitsSession::DefaultHeaderChecks() {
    return {false, false, false, true, true, false, false, false, false};
}

// An empty sample list still gives 1, so the header row is always shown. A header row plus three
// samples gives 4.
int SampleLimitsSession::SampleTableRows() const {
    return std::max(static_cast<int>(Rows(set_.sampleList)), 1);
}

// Starts at row 1 to skip the header row, and counts rows whose tick in column 0 is nonzero.
int SampleLimitsSession::SelectedSamples() const {
    int selected = 0;
    for (std::size_t r = 1; r < Rows(set_.sampleList); ++r)
        if (set_.sampleList[r][0] != 0) ++selected;
    return selected;
}

// Acquisition runs until the grid has judged a frame taken after this moment.
bool SampleLimitsSession::WaitForFreshFrame() {
    // The count is read before the restart, so any frame counted afterwards must have been taken
    // after this call.
    const std::uint64_t before = station_.Step().Frames();
    // A non-empty message from the restart means acquisition did not run. This is reported as
    // false, and TakeSample then answers kNoFreshFrame.
    if (!station_.RestartAcquisition().empty()) return false;
    sleep_(kSampleSettle);
    const auto deadline = std::chrono::steady_clock::now() + kFreshFrameWait;
    // The loop stops on the first new frame or at the deadline. steady_clock is used so that
    // changes to the wall clock cannot stretch or cut the wait.
    while (station_.Step().Frames() <= before && std::chrono::steady_clock::now() < deadline)
        sleep_(kFramePoll);
    station_.SuspendAcquisition();  // the dialog holds acquisition again
    sleep_(kSampleSettle);
    // The counter is judged again after suspension and settling, so a frame counted during the
    // last poll interval still counts as fresh.
    return station_.Step().Frames() > before;
}

std::string SampleLimitsSession::TakeSample(const EmptyFixtureQuestion& goOnWithoutProduct) {
    // This is the table row count before the new sample: the header plus the existing samples.
    // With two samples, rows is 3, so the new frame goes to samples[2] and its statistics to list
    // row 3. With an empty list, rows is 1, so the frame goes to samples[0] and the statistics to
    // row 1, and the resize creates header row 0.
    const auto rows = static_cast<std::size_t>(SampleTableRows());
    if (!WaitForFreshFrame()) return kNoFreshFrame;
    // Acquisition is held: the grid keeps the frame the question is about.
    if (station_.Grid().FixtureEmpty() && !goOnWithoutProduct(station_.Step().PlacementValue())) return {};
    grid::IntMatrix raw;
    std::array<std::int32_t, 9> statistics{};
    station_.Grid().CaptureSample(raw, statistics);
    // multi_array resize keeps the elements at overlapping indices, so the earlier samples survive
    // when the array grows by one. Its last two extents come from the captured frame.
    set_.samples.resize(boost::extents[rows][raw.shape()[0]][raw.shape()[1]]);
    set_.sampleList.resize(boost::extents[rows + 1][kSampleTableColumns]);
    set_.samples[rows - 1] = raw;
    // All nine list columns, the tick in column 0 included, are filled from the captured
    // statistics.
    for (std::size_t c = 0; c < statistics.size(); ++c) set_.sampleList[rows][c] = statistics[c];
    return {};
}

void SampleLimitsSession::ToggleHeaderCheck(int column) {
    // Column 0 and out-of-range columns are ignored.
    if (column >= 1 && column < kSampleTableColumns) headerChecks_[column] = !headerChecks_[column];
}

std::string SampleLimitsSession::ToggleSample(int row) {
    // Row 0 is the header row and has no sample tick. Rows past the table are ignored as well.
    if (row < 1 || row >= SampleTableRows()) return {};
    std::int32_t& check = set_.sampleList[row][0];
    check = check != 0 ? 0 : 1;
    // The flip is kept unless it left no row ticked. Unticking the only ticked row restores its
    // tick and returns the refusal, so DeriveLimits always has at least one selected sample.
    if (SelectedSamples() > 0) return {};
    check = 1;
    return kAtLeastOneRow;
}

// The grid judges the matrix as if it were a captured frame, and the window is repainted to show
// that judgment.
void SampleLimitsSession::ShowOnGrid(const grid::IntMatrix& frame) {
    station_.Grid().EvaluateFrame(frame);
    if (repaint_) repaint_();
}

void SampleLimitsSession::ShowSample(int row) {
    // Accepts only rows 1 to 100 that also have a stored sample. Row k shows samples[k-1].
    if (row < 1 || row > kShownSampleRows || static_cast<std::size_t>(row) > set_.samples.shape()[0]) return;
    // The frame is shaped like one sample before the copy, because multi_array assignment requires
    // matching shapes.
    grid::IntMatrix frame(boost::extents[set_.samples.shape()[1]][set_.samples.shape()[2]]);
    frame = set_.samples[row - 1];
    ShowOnGrid(frame);
}

void SampleLimitsSession::ShowLimitRow(int row) {
    // With no sample rows there is nothing to show.
    if (SampleTableRows() < 2) return;
    // Rows 1, 2 and 3 follow the limit table's labels in their order. Any other row, or a limit
    // matrix that was never derived (no elements), shows nothing.
    const ParameterMatrix* shown = row == 1   ? &set_.upper
                                   : row == 2 ? &set_.average
                                   : row == 3 ? &set_.lower
                                              : nullptr;
    if (shown != nullptr && shown->num_elements() > 0) ShowOnGrid(*shown);
}

// Each text is checked in the order percent, lower, upper, and `into` is written only after all
// three parse. A refusal therefore names the first bad field and changes nothing.
std::optional<std::string> SampleLimitsSession::ReadBand(const BandTexts& texts, SampleLimitSet& into) {
    const std::optional<std::int32_t> percent = PercentTimes100(texts.percent);
    if (!percent) return NotANumber("百分比", texts.percent);
    const std::optional<std::int32_t> lower = ExactInteger(texts.lowerOffset);
    if (!lower) return NotANumber("下限", texts.lowerOffset);
    const std::optional<std::int32_t> upper = ExactInteger(texts.upperOffset);
    if (!upper) return NotANumber("上限", texts.upperOffset);
    into.limitMode = texts.percentMode ? kLimitModePercent : kLimitModeOffset;
    into.percent = *percent;
    into.lowerOffset = *lower;
    into.upperOffset = *upper;
    return std::nullopt;
}

// The statistics of the frame the grid judged last into row `row` of the parameter list.
void SampleLimitsSession::SummaryRow(std::size_t row) {
    const grid::CColorGrid& grid = station_.Grid();
    // Any group count other than 2 is treated as one group. Group g fills columns g*4 to g*4+3, so
    // two groups fill all eight columns and one group leaves columns 4 to 7 at -1.
    const int groups = grid.GroupCount() == 2 ? 2 : 1;
    for (int g = 0; g < groups; ++g) {
        std::int32_t stats[4] = {};
        grid.GetAreaStatsEx(stats[0], stats[1], stats[2], stats[3], g);
        for (std::size_t i = 0; i < 4; ++i)
            set_.parameterList[row][static_cast<std::size_t>(g) * 4 + i] = stats[i];
    }
}

std::string SampleLimitsSession::DeriveLimits(const BandTexts& texts) {
    // The band is read into a copy of the set, so a refused text leaves set_ untouched.
    SampleLimitSet band = set_;
    if (const auto problem = ReadBand(texts, band)) return *problem;
    grid::CColorGrid& grid = station_.Grid();
    const std::size_t count = set_.samples.shape()[0];
    if (count == 0) return kNoSamples;
    const auto yCount = static_cast<std::size_t>(grid.YCount());
    const auto xCount = static_cast<std::size_t>(grid.XCount());
    // Samples must have the grid's present shape, and a grid with a zero extent is refused. The
    // message states both shapes.
    if (set_.samples.shape()[1] != yCount || set_.samples.shape()[2] != xCount || yCount == 0 || xCount == 0)
        return "样本数据的尺寸（" + std::to_string(set_.samples.shape()[1]) + "×" +
               std::to_string(set_.samples.shape()[2]) + "）与当前屏幕（" + std::to_string(yCount) + "×" +
               std::to_string(xCount) + "）不符，无法设置上下限！";
    // The list must have the header row plus exactly one row per stored sample. Otherwise the
    // ticks could not be matched to samples.
    if (Rows(set_.sampleList) != count + 1) return kTableMismatch;
    std::vector<std::int32_t> ticked;
    // Ticks are collected for list rows 1 to count, so tick i belongs to samples[i].
    for (std::size_t r = 1; r <= count; ++r) ticked.push_back(set_.sampleList[r][0]);
    const auto limits = grid::ComputeSampleLimits(
        set_.samples, ticked, grid.GetStatusMatrix(),
        grid::SampleBand{band.limitMode, band.percent, band.upperOffset, band.lowerOffset});
    // An empty result is reported as no selected sample. Up to this point nothing in the set or on
    // the grid has changed.
    if (!limits) return kNoSelectedSample;

    set_.limitMode = band.limitMode;
    set_.percent = band.percent;
    set_.lowerOffset = band.lowerOffset;
    set_.upperOffset = band.upperOffset;
    set_.average = limits->average;
    set_.upper = limits->upper;
    set_.lower = limits->lower;
    // The summary is reset to 3 rows × 8 columns of -1. StatisticsCellText shows -1 as an empty
    // cell, so any column SummaryRow does not fill stays blank.
    set_.parameterList.resize(boost::extents[kLimitTableRows - 1][kSampleTableColumns - 1]);
    std::fill_n(set_.parameterList.data(), set_.parameterList.num_elements(), -1);
    // Each evaluation replaces the grid's statistics, so each summary row is copied right after
    // its own matrix is judged. The order upper → row 0, lower → row 2, average → row 1 leaves the
    // average as the frame the grid holds last.
    grid.EvaluateFrame(set_.upper);
    SummaryRow(0);
    grid.EvaluateFrame(set_.lower);
    SummaryRow(2);
    grid.EvaluateFrame(set_.average);
    SummaryRow(1);

    // This changes the grid directly, before the dialog closes. SampleLimitsCommand::Open
    // re-applies the station parameters afterwards, so Cancel ends with the station's own set
    // judging again.
    grid.SetTestMode(grid.GetTestMode() | grid::TM_SAMPLE);
    grid.SetSampleUpper(set_.upper);
    grid.SetSampleLower(set_.lower);
    if (repaint_) repaint_();
    return {};
}

void SampleLimitsSession::Clear() {
    // Only the matrices and header checks are reset. The band fields (mode, percent, offsets) keep
    // their values.
    set_.samples.resize(boost::extents[0][0][0]);
    for (ParameterMatrix* m :
         {&set_.average, &set_.upper, &set_.lower, &set_.sampleList, &set_.parameterList})
        m->resize(boost::extents[0][0]);
    headerChecks_ = DefaultHeaderChecks();
}

// Limits of another shape than the grid the import leaves (the set's own areas, or the present
// grid when the controller cannot take them) would fail every node; named with both shapes.
std::string SampleLimitsSession::LimitsMisfit(const LegacyIniSet& set, const LegacyExternData& data) const {
    AreaApplication areas(station_);
    // The present grid's shape is the default. It is replaced by the shape of the imported area
    // only when the area check passes, because only then does the import change the grid.
    std::pair<int, int> shape{station_.Grid().YCount(), station_.Grid().XCount()};
    if (areas.Check(set.panel, set.key).code == AREA_OK) shape = AreaApplication::GridShape(set.panel, set.key);
    // Limit matrices with no elements are skipped. The first one that misfits is reported.
    for (const ParameterMatrix* limits : {&data.upper, &data.lower}) {
        if (limits->num_elements() == 0) continue;
        if (static_cast<int>(Rows(*limits)) == shape.first && static_cast<int>(limits->shape()[1]) == shape.second)
            continue;
        return "采样上下限的尺寸（" + std::to_string(Rows(*limits)) + "×" + std::to_string(limits->shape()[1]) +
               "）与导入区域的屏幕（" + std::to_string(shape.first) + "×" + std::to_string(shape.second) + "）不符";
    }
    return {};
}

SampleLimitsSession::ImportOutcome SampleLimitsSession::ReadAndApplyLegacy(
    const std::filesystem::path& iniFile) {
    ImportOutcome outcome;
    const LegacyIniRead ini = ReadLegacyIni(iniFile);
    // A problem reading the INI refuses the import before the folder is even read.
    if (!ini.problem.empty()) {
        outcome.refusal = iniFile.filename().string() + "：" + ini.problem;
        return outcome;
    }
    const std::filesystem::path folder = LegacyExternFolderOf(iniFile);
    const LegacyExternRead legacy = ReadLegacyExternFolder(folder);
    if (!legacy.problem.empty()) {
        // The message names the folder and the file inside it that failed.
        outcome.refusal = (folder.filename() / legacy.file).string() + "：" + legacy.problem;
        return outcome;
    }

    // The shapes are checked while nothing is applied yet, so a refusal leaves the station, the
    // set and the grid as they were.
    if (const std::string misfit = LimitsMisfit(ini.set, legacy.data); !misfit.empty()) {
        outcome.refusal = folder.filename().string() + "：" + misfit;
        return outcome;
    }

    const LegacyIniImport::Outcome applied = LegacyIniImport(station_, sleep_).Run(ini.set);
    outcome.iniMessage = applied.message;
    outcome.connected = applied.connected;
    // The band is returned for the controls only when the INI was applied. A refused INI leaves
    // its message in iniMessage instead.
    if (applied.applied) outcome.band = ini.set.band;

    const LegacyExternData& data = legacy.data;
    // The folder's data is applied even when the INI was not, so the set and the grid's limits
    // still come from the folder.
    TakeLegacySampleLimits(data, set_);
    TakeLegacyHeaderChecks(data.sampleTable, headerChecks_);
    grid::CColorGrid& grid = station_.Grid();
    grid.SetExternParameters(LegacyExternParameters(data.upperExtern),
                             LegacyExternParameters(data.lowerExtern));
    grid.SetTestMode(grid.GetTestMode() | grid::TM_SAMPLE);
    grid.SetSampleUpper(data.upper);
    grid.SetSampleLower(data.lower);
    // The average is judged and repainted last, so it is what the grid shows after the import.
    ShowOnGrid(data.average);
    return outcome;
}

// Unlike ReadBand, each value that parses is taken, and each one that does not keeps its old
// value. All refusals are collected. A refused percent is followed directly by an offset refusal,
// while the two offset refusals are joined by a line break.
std::string SampleLimitsSession::TakeImportedBand(const BandTexts& texts) {
    set_.limitMode = texts.percentMode ? kLimitModePercent : kLimitModeOffset;
    std::string refused;
    if (const auto percent = PercentTimes100(texts.percent)) {
        set_.percent = *percent;
    } else {
        refused += NotANumber("百分比", texts.percent);
    }
    const std::pair<const std::string*, std::int32_t*> offsets[] = {{&texts.lowerOffset, &set_.lowerOffset},
                                                                    {&texts.upperOffset, &set_.upperOffset}};
    const char* names[] = {"下限", "上限"};
    for (std::size_t i = 0; i < 2; ++i) {
        if (const auto value = ExactInteger(*offsets[i].first)) {
            *offsets[i].second = *value;
        } else {
            refused += (refused.empty() ? "" : "\n") + NotANumber(names[i], *offsets[i].first);
        }
    }
    return refused;
}

}  // namespace zx

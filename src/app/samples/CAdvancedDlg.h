#pragma once
// "样本上下限比对设置窗口" (dialog 138): learning per-node limits from good panels. The sample
// table above lists the samples taken with "采样" (the check in the first column selects a
// sample), the limit summary below the statistics of the derived limits; between them the band
// settings, percent or offset. Its menu bar imports an old parameter set (32800); the second
// item (32801, always grey) tells that imported values are kept in the main parameter file.
//
// Works on a SampleLimitsSession: the station's sample-limit set is touched only by the command
// that opened the dialog, after OK.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "app/OperatorMessages.h"
#include "app/samples/SampleLimitsSession.h"

class QLineEdit;
class QRadioButton;

namespace zx {

class SampleTables;

class CAdvancedDlg final : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kNoticeCaption = "温馨提示";
    static const char* const kImportNotice;

    CAdvancedDlg(SampleLimitsSession& session, OperatorMessages& messages, QWidget* parent = nullptr);
    ~CAdvancedDlg() override;

    SampleLimitsSession& Session() { return session_; }
    // The band controls' texts as they stand.
    BandTexts Texts() const;

  private:
    void BuildWindow();
    void SetControlDefaults();
    void ShowBand(const SampleLimitSet& set);
    void SetModeChecks(bool percent, bool offset);
    void ShowTables();
    void OnSampleCell(int row, int column);
    void OnLimitCell(int row);
    void TakeSample();
    void DeriveLimits();
    void ClearAll();
    void ImportLegacyParameters();
    void Tell(const std::string& text, OperatorMessage::Icon icon = OperatorMessage::Icon::Warning);

    SampleLimitsSession& session_;
    OperatorMessages& messages_;
    std::unique_ptr<SampleTables> tables_;
    QRadioButton* percentMode_ = nullptr;  // 1044
    QLineEdit* percent_ = nullptr;         // 1045
    QRadioButton* offsetMode_ = nullptr;   // 1046
    QLineEdit* lowerOffset_ = nullptr;     // 1047
    QLineEdit* upperOffset_ = nullptr;     // 1048
};

}  // namespace zx

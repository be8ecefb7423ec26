#pragma once
// Dialog 131 ("参数设定"): the lower and upper threshold and the gain of one area, with a line of
// statistics about it. The caller fills the values, runs the dialog and, on OK, reads them back;
// what the values mean for the areas, the grid and the controller is the caller's business.

#include <QDialog>
#include <QString>
#include <cstdint>

class QLineEdit;

namespace zx {

class OperatorMessages;

class GroupSetting final : public QDialog {
    Q_OBJECT

  public:
    // Area kinds: the default whole-screen touch area, the touch area, the key area.
    static constexpr int kDefaultTouchArea = -1;
    static constexpr int kTouchArea = 0;
    static constexpr int kKeyArea = 1;

    struct Values {
        int areaKind = kTouchArea;
        QString information;  // shown read-only
        std::int32_t upper = 0;
        std::int32_t lower = 0;
        std::int32_t gain = 0;
    };

    // Refusals are shown through `messages`.
    GroupSetting(const Values& values, OperatorMessages& messages, QWidget* parent = nullptr);

    // The values as accepted (after OK); after a refusal, the ones converted before it.
    const Values& Accepted() const { return values_; }

    // Button 1 ("确认"): converts, checks, and closes only when all is well.
    void accept() override;

    static QString CaptionOf(int areaKind);

  private:
    // The text of `edit` as a number into `target`; false (message shown) when it is none.
    bool Convert(QLineEdit* edit, const char* field, std::int32_t& target);

    Values values_;
    OperatorMessages& messages_;
    QLineEdit* lower_;
    QLineEdit* upper_;
    QLineEdit* gain_;
    QLineEdit* information_;
};

}  // namespace zx

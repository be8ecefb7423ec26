#pragma once
// "设定产品放置阈值对话框" (dialog 155): the product-present threshold (Trigger) and the number
// of stable frames (StableFrameCnt), beside the statistics of the current frame so that the
// operator can see what a placed product reads. Acquisition keeps running while it is open; the
// statistics line follows the frames (RefreshStatistics after each repaint of the grid).
//
// Both values live in the settings store (OutPutSetting); a value that cannot be read gets its
// default written back when the dialog opens. OK checks both texts before it writes either: each
// must be a plain unsigned number.

#include <QDialog>
#include <functional>

#include "app/OperatorMessages.h"
#include "params/PlacementSettings.h"

class QLineEdit;

namespace zx {

class Station;

class CPlaceTriggerDlg final : public QDialog {
    Q_OBJECT

  public:
    using Apply = std::function<void(const PlacementSettings&)>;

    // `apply` hands the stored values to the station's reporting, so that the next frame is
    // judged with them.
    CPlaceTriggerDlg(Station& station, OperatorMessages& messages, Apply apply, QWidget* parent = nullptr);

    PlacementSettings Stored() const { return stored_; }

    // Message 0x531: the statistics of the frame the grid shows now.
    void RefreshStatistics();

    void accept() override;

  private:
    Station& station_;
    OperatorMessages& messages_;
    Apply apply_;
    PlacementSettings stored_;
    QLineEdit* statistics_;  // 1113
    QLineEdit* trigger_;     // 1114
    QLineEdit* stable_;      // 1115
};

}  // namespace zx

#pragma once
// The generation switch and recovery window: restores the tester's controller to a factory set-up.

#include <QDialog>

namespace zx {

class CRecoverTools final : public QDialog {
    Q_OBJECT

  public:
    explicit CRecoverTools(QWidget* parent = nullptr);
};

}  // namespace zx

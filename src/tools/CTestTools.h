#pragma once
// The tester self-test window: checks the tester's own controller board.

#include <QDialog>

namespace zx {

class CTestTools final : public QDialog {
    Q_OBJECT

  public:
    explicit CTestTools(QWidget* parent = nullptr);
};

}  // namespace zx

/*
 * Declares the main test window, a dialog that keeps its own copy of the startup options for
 * read-only use.
 */
#pragma once
// The station's main test window.

#include <QDialog>

#include "app/StartupOptions.h"

namespace zx {

class CZentrix2Dlg final : public QDialog {
    Q_OBJECT

  public:
    explicit CZentrix2Dlg(const StartupOptions& options, QWidget* parent = nullptr);

    const StartupOptions& startupOptions() const { return options_; }

  private:
    StartupOptions options_;
};

}  // namespace zx

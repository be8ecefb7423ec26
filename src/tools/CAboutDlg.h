#pragma once
// The About window ("关于"): the application icon, the product name, the firmware version of the
// connected controller, the program version, the release history and a picture. "已阅" closes
// only this window.
//
// Built with empty version fields and an empty history; Fill() puts the texts in.

#include <QDialog>
#include <QString>

class QLineEdit;
class QTableWidget;

namespace zx {

class CAboutDlg final : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    void Fill(const QString& firmwareVersion, const QString& programVersion);

    QLineEdit* FirmwareVersion() const { return firmware_; }
    QLineEdit* ProgramVersionField() const { return program_; }
    QTableWidget* History() const { return history_; }

  private:
    QLineEdit* firmware_;
    QLineEdit* program_;
    QTableWidget* history_;
};

}  // namespace zx

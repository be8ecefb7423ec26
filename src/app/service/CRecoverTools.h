#pragma once
// The generation switch and recovery window (dialog 142): shows the controller's firmware
// identity and puts the controller back into the older or the newer tester generation's factory
// configuration. The sequences run on the window thread; the window does not react meanwhile.
// The link is opened when the window is first shown.

#include <QDialog>
#include <memory>

#include "acquisition/service/RecoverySequence.h"
#include "acquisition/service/ToolDeviceChange.h"
#include "app/OperatorMessages.h"
#include "app/StartupOptions.h"

class QLineEdit;
class QPushButton;

namespace zx {

class QtOperatorMessages;
class ServiceToolLink;

class CRecoverTools final : public QDialog {
    Q_OBJECT

  public:
    explicit CRecoverTools(const StartupOptions& options, QWidget* parent = nullptr);
    // Operator messages go to `messages` instead of message boxes.
    CRecoverTools(const StartupOptions& options, OperatorMessages& messages, QWidget* parent = nullptr);
    ~CRecoverTools() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    CRecoverTools(const StartupOptions& options, OperatorMessages* messages, QWidget* parent);
    void BuildWindow();
    void OpenLink();
    void OnDeviceEvent(service::ToolDeviceEvent event);
    void ShowConnected();
    void ShowNotFound();
    void Switch(service::Generation generation);

    StartupOptions options_;
    std::unique_ptr<QtOperatorMessages> ownMessages_;
    OperatorMessages& messages_;
    QLineEdit* identity_ = nullptr;
    QPushButton* oldGeneration_ = nullptr;
    QPushButton* newGeneration_ = nullptr;
    bool initialised_ = false;
    std::unique_ptr<ServiceToolLink> link_;
};

}  // namespace zx

/*
 * Builds the recovery window and drives it from a device link. The link is created on the first
 * show rather than in the constructor. After that, hotplug events from the link, plus one arrival
 * raised here, go to OnDeviceEvent. OnDeviceEvent either connects and fills in the caption,
 * identity and buttons (ShowConnected) or resets them (ShowNotFound). Each button runs a
 * RecoverySequence for its generation on the link's protocol and reports the outcome through
 * messages_, which is either the caller's or one the window owns.
 */
#include "app/service/CRecoverTools.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "acquisition/service/TesterIdentity.h"
#include "app/QtOperatorMessages.h"
#include "app/service/ServiceToolLink.h"
#include "device/backend/HotplugSource.h"

namespace zx {

namespace {
// Room for the firmware identity line and the two generation buttons.
constexpr int kInitialWidth = 640;  // the connected caption whole in the title bar
constexpr int kInitialHeight = 240;
}  // namespace

CRecoverTools::CRecoverTools(const StartupOptions& options, QWidget* parent)
    : CRecoverTools(options, nullptr, parent) {}

CRecoverTools::CRecoverTools(const StartupOptions& options, OperatorMessages& messages, QWidget* parent)
    : CRecoverTools(options, &messages, parent) {}

// Both public constructors delegate here; given no messages, the window creates its own
// QtOperatorMessages. ownMessages_ is declared before messages_, so it exists by the time
// messages_ binds to it.
CRecoverTools::CRecoverTools(const StartupOptions& options, OperatorMessages* messages, QWidget* parent)
    : QDialog(parent),
      options_(options),
      ownMessages_(messages == nullptr ? std::make_unique<QtOperatorMessages>() : nullptr),
      messages_(messages == nullptr ? *ownMessages_ : *messages) {
    setObjectName(QStringLiteral("142"));
    // Starts with the no-device caption; the caption changes only once a controller is connected.
    setWindowTitle(QString::fromUtf8(service::kTesterCaptionNoDevice));
    BuildWindow();
    resize(kInitialWidth, kInitialHeight);
}

CRecoverTools::~CRecoverTools() = default;

void CRecoverTools::BuildWindow() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("固件版本"), this), 0, 0);
    identity_ = new QLineEdit(this);
    identity_->setObjectName(QStringLiteral("1054"));
    identity_->setReadOnly(true);
    layout->addWidget(identity_, 0, 1);
    oldGeneration_ =
        new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QString::fromUtf8("切换为老版本"), this);
    oldGeneration_->setObjectName(QStringLiteral("1055"));
    newGeneration_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward),
                                     QString::fromUtf8("切换为新版本"), this);
    newGeneration_->setObjectName(QStringLiteral("1056"));
    // Both buttons start disabled; only ShowConnected enables them.
    for (QPushButton* button : {oldGeneration_, newGeneration_}) {
        button->setMinimumHeight(60);
        button->setIconSize(QSize(32, 32));
        button->setEnabled(false);
    }
    layout->addWidget(oldGeneration_, 1, 0, 1, 2);
    layout->addWidget(newGeneration_, 2, 0, 1, 2);
    connect(oldGeneration_, &QPushButton::clicked, this, [this] { Switch(service::Generation::Old); });
    connect(newGeneration_, &QPushButton::clicked, this, [this] { Switch(service::Generation::New); });
}

void CRecoverTools::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag keeps the link from being opened again when the window is hidden and shown again.
    if (initialised_) return;
    initialised_ = true;
    OpenLink();
}

void CRecoverTools::OpenLink() {
    // If creating the link throws, link_ stays null and OpenLink returns before OnDeviceEvent, so
    // the buttons stay disabled and Switch, which dereferences link_, cannot be started from them.
    try {
        link_ = std::make_unique<ServiceToolLink>(options_);
    } catch (const std::exception& e) {
        ShowNotFound();
        messages_.show({OperatorMessage::Icon::Error, std::nullopt, QString::fromUtf8(e.what()), false});
        return;
    }
    // A failed hotplug registration is only a warning; the window still tries to connect once
    // below.
    if (!link_->Watch(this, [this](service::ToolDeviceEvent event) { OnDeviceEvent(event); })) {
        messages_.show({OperatorMessage::Icon::Warning, std::nullopt,
                        QString::fromUtf8(HotplugSource::kRegistrationFailed), false});
    }
    // Treats the present state as an arrival, so a controller that is already plugged in is
    // connected at once.
    OnDeviceEvent(service::ToolDeviceEvent::ControllerArrived);
}

void CRecoverTools::OnDeviceEvent(service::ToolDeviceEvent event) {
    // A Connect result of 0 is taken as connected; a removal event, or any other result, shows the
    // not-found state.
    if (event == service::ToolDeviceEvent::ControllerArrived && link_->Connect() == 0) {
        ShowConnected();
    } else {
        ShowNotFound();
    }
}

void CRecoverTools::ShowConnected() {
    const auto device = link_->Device();
    setWindowTitle(QString::fromStdString(service::TesterCaption(*device)));
    identity_->setText(QString::fromStdString(service::FirmwareIdentity(*device)));
    // The older generation is offered only when the controller's version byte allows it; the newer
    // one whenever connected.
    oldGeneration_->setEnabled(service::RecoverySequence::OldGenerationAllowed(device->VersionByte()));
    newGeneration_->setEnabled(true);
}

void CRecoverTools::ShowNotFound() {
    setWindowTitle(QString::fromUtf8(service::kTesterCaptionNoDevice));
    identity_->clear();
    oldGeneration_->setEnabled(false);
    newGeneration_->setEnabled(false);
}

void CRecoverTools::Switch(service::Generation generation) {
    // The sequence runs synchronously on this thread, so the wait cursor is the only sign of
    // progress until it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const service::RecoveryOutcome outcome = service::RecoverySequence(link_->Protocol()).Run(generation);
    QApplication::restoreOverrideCursor();
    // Success or failure only chooses the icon; the text comes from RecoverySequence::Message.
    messages_.show({outcome.Succeeded() ? OperatorMessage::Icon::Information : OperatorMessage::Icon::Error,
                    std::nullopt,
                    QString::fromStdString(service::RecoverySequence::Message(generation, outcome)), false});
}

}  // namespace zx

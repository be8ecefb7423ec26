/*
 * Runs the parameter file commands. Open and Save suspend acquisition and ask for a file; a cancel
 * restarts acquisition at once. Otherwise the station's load or save runs. Load skips the dialog
 * for a file already known. Finish then routes the outcome's message and either restarts
 * acquisition or only ends the hold, as the outcome decides. Every path that suspends acquisition
 * ends in one of those two.
 */
#include "app/commands/ParameterFileCommand.h"

#include "acquisition/ParameterFileLoad.h"
#include "acquisition/ParameterFileSave.h"
#include "acquisition/Station.h"
#include "app/commands/AcquisitionRestart.h"
#include "app/commands/ParameterFileDialog.h"

namespace zx {

namespace {

std::filesystem::path PathOf(const QString& file) {
    // The path is built from the name converted to UTF-8 by toStdString.
    return std::filesystem::path(file.toStdString());
}

}  // namespace

void ParameterFileCommand::Open() {
    station_.SuspendAcquisition();
    const std::optional<QString> file = ChooseParameterFile(&window_, ParameterFileDialogMode::Open);
    if (!file) {
        Restart();
        return;
    }
    LoadSuspended(*file);
}

void ParameterFileCommand::Save() {
    station_.SuspendAcquisition();
    const std::optional<QString> file = ChooseParameterFile(&window_, ParameterFileDialogMode::Save);
    if (!file) {
        Restart();
        return;
    }
    Finish(ParameterFileSave(station_).Run(PathOf(*file)));
}

void ParameterFileCommand::Load(const QString& file, const SuccessTeller& loaded) {
    station_.SuspendAcquisition();
    LoadSuspended(file, loaded);
}

void ParameterFileCommand::LoadSuspended(const QString& file, const SuccessTeller& loaded) {
    Finish(ParameterFileLoad(station_).Run(PathOf(file)), loaded);
}

void ParameterFileCommand::Finish(const ParameterFileOutcome& outcome, const SuccessTeller& loaded) {
    const QString message = QString::fromStdString(outcome.message);
    // Success text reaches `loaded` only when the outcome is Done and a teller was given. The menu
    // paths pass none, so their success shows in a box, and an empty message shows nothing.
    if (outcome.result == ParameterFileOutcome::Result::Done && loaded) {
        loaded(message);
    } else if (!message.isEmpty()) {
        Show(message);
    }
    // The outcome, not this class, decides whether acquisition restarts or the station merely
    // leaves its hold.
    if (outcome.restartAcquisition) {
        Restart();
    } else {
        station_.EndHold();
    }
}

void ParameterFileCommand::Restart() {
    RestartAcquisitionOrTell(station_, messages_);
}

void ParameterFileCommand::Show(const QString& text) {
    messages_.show({OperatorMessage::Icon::None, std::nullopt, text, false});
}

}  // namespace zx

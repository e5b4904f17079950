/*
 * Runs a transfer against the simulated installation and sorts the lines it receives into those
 * taken during the transfer and those after it. The constructor installs a command handler once;
 * run() points the state shared with that handler at a local Wire, starts the transfer, waits, and
 * takes the pointer back. Outside a run the handler finds a null wire and records nothing.
 */
#include "transfer_recording.h"

#include <gtest/gtest.h>

#include "common/wait.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/uploading_dialog.h"
#include "sim_installation.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kestal::test {

namespace {

constexpr int kLateMs = 150;
// Long enough for any transfer of the tests to end and settle; the clock jumps once all is quiet.
constexpr int kSettleMs = 30000;

}  // namespace

QWidget* loadedWindow(const QString& name) {
    for (QWidget* loaded : WindowRegistry::loadedWindows()) {
        if (loaded->objectName() == name)
            return loaded;
    }
    return nullptr;
}

void activateWindowNamed(const QString& name) {
    QWidget* target = loadedWindow(name);
    if (!target)
        return;
    target->activateWindow();
    waitFor([target] { return QGuiApplication::focusWindow() == target->windowHandle(); }, 1000);
    processPendingEvents();
}

void clickButtonOf(const QString& windowName, const QString& button) {
    auto* pressed = controlOf<QAbstractButton>(windowName, button);
    // ASSERT_NE returns from this function only, so the calling test goes on after a missing
    // button.
    ASSERT_NE(pressed, nullptr) << button.toStdString();
    QTest::mouseClick(pressed, Qt::LeftButton);
}

// Owned jointly with the command handler, which keeps it alive once the recording is gone.
struct TransferRecording::State {
    Wire* wire = nullptr;
    bool withoutDialog = false;
    QList<Gesture> pending;
    int taken = 0;
};

TransferRecording::TransferRecording(sim::SimInstallation& installation)
    : installation_(installation), state_(std::make_shared<State>()) {
    sim::SimInstallation* sim = &installation;
    installation.addCommandHandler([state = state_, sim](const QString& line) -> std::optional<QString> {
        if (!state->wire)
            return std::nullopt;
        const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
        const bool during =
            (dialog && dialog->isVisible()) || (state->withoutDialog && TransferActivity::isRunning());
        (during ? state->wire->during : state->wire->after) << line;
        if (!during)
            return std::nullopt;
        // Only the head of the list is tested, so gestures must be in ascending atLine order. With
        // gestures at 1 and 3, the first line posts one and the third line the other; listed as 3,
        // 1, both would wait for the third line.
        ++state->taken;
        // In the transfer's wait, as the user's input arrives.
        while (!state->pending.isEmpty() && state->pending.first().atLine <= state->taken)
            QTimer::singleShot(0, sim, state->pending.takeFirst().act);
        return std::nullopt;
    });
}

TransferRecording::Wire TransferRecording::run(const std::function<void()>& start,
                                               const QList<Gesture>& gestures, bool withoutDialog) {
    Wire wire;
    state_->wire = &wire;
    state_->withoutDialog = withoutDialog;
    state_->pending = gestures;
    state_->taken = 0;
    installation_.clearReceived();
    installation_.setFault(sim::Fault::LatePrompt, kLateMs);
    start();
    // The condition never holds, so only the timeout ends this wait.
    waitFor([] { return false; }, kSettleMs);
    installation_.clearFaults();
    // The handler stays installed, so it must lose its pointer to the local wire before that goes
    // out of scope.
    state_->wire = nullptr;
    wire.gesturesLeft = int(state_->pending.size());
    return wire;
}

}  // namespace kestal::test

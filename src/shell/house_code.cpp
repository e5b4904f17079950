#include "house_code.h"

#include "command_reply.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "control_panel_rules.h"
#include "device_identity.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "link/console_echo.h"
#include "link/interface_address.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/waiting_dialog.h"
#include "version_reply.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>

namespace kestal {

namespace {

// Each house change the interface made takes this many seconds off the waiting dialog's count.
constexpr int kTicksPerHouseChange = 60;

bool never() {
    return false;
}

bool controllerUpdateUnderWay() {
    return consoleShowsControllerUpdate(consoleEcho().text());
}

bool houseChangeHeldBack() {
    return consoleShowsHouseChangeHold(consoleEcho().text());
}

void showModal(WaitingDialog* dialog) {
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

QLabel* secondLabel(WaitingDialog* dialog) {
    return dialog->findChild<QLabel*>(QStringLiteral("Label2"));
}

// The interface updates an RS-232 controller: the waiting dialog shows, with texts of its own, as long
// as the console says so.
void waitForControllerUpdate(const std::function<bool()>& abandoned) {
    QPointer<WaitingDialog> dialog = WindowRegistry::instance<WaitingDialog>();
    QLabel* label2 = secondLabel(dialog);
    const QString savedLabel1 = dialog->label()->text();
    const QString savedLabel2 = label2 ? label2->text() : QString();
    // The dialog closes itself on the prompt that ends the update, not on one that came before.
    gReplyReceived = false;
    const qint64 deadline = clock().nowMs() + kControllerUpdateTimeoutMs;
    bool timedOut = false;
    while (dialog && controllerUpdateUnderWay()) {
        if (!dialog->isVisible()) {
            if (label2)
                label2->setText(QStringLiteral("RS232 controller has changed or is new."));
            dialog->label()->setText(QStringLiteral("Please wait while the new Controller is updated."));
            showModal(dialog);
        }
        const bool settled = waitUntil(
            [&dialog] { return !dialog || !dialog->isVisible() || !controllerUpdateUnderWay(); }, deadline);
        if (abandoned())
            break;
        if (!settled) {
            timedOut = true;
            break;
        }
    }
    if (dialog) {
        dialog->hide();
        dialog->label()->setText(savedLabel1);
        if (QLabel* label = secondLabel(dialog))
            label->setText(savedLabel2);
    }
    if (timedOut)
        showCommunicationFailure();
}

}  // namespace

void showHouseRangeMessage() {
    showMessage(QStringLiteral("House ID must be between 1 and 255"), MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("Trouble"));
}

void probeInterfaceHouse(const HouseProbeTarget& target) {
    target.setHouseBoxEnabled(true);
    QString answer;
    // Without a link nobody could answer.
    for (int attempt = 0; attempt < kHouseProbeAttempts && activeLink(); ++attempt) {
        {
            // The question and its answer are one exchange: no periodic read's line passes for the answer.
            const DeviceExchangeScope exchange;
            if (!exchange.acquired())
                return;
            const CommandReply reply(houseCommand(u"HO:", target.houseText()));
            waitFor(never, kHouseProbeWaitMs);
            answer = reply.line();
        }
        if (target.abandoned())
            return;
        if (!answer.isEmpty())
            break;
    }
    switch (classifyHouseProbeReply(answer)) {
        case HouseProbeAnswer::TimeClock: {
            target.setHouseBoxEnabled(false);
            gTimeClockPresent = true;
            target.timeClockFound();
            QString versionLine;
            {
                const DeviceExchangeScope exchange;
                if (!exchange.acquired())
                    return;
                const CommandReply version(u"VER");
                waitFor(never, kTimeClockVersionWaitMs);
                versionLine = version.line();
            }
            if (target.abandoned())
                return;
            gTimeClockVersion = versionNumberOf(versionLine);
            break;
        }
        case HouseProbeAnswer::AskDevice:
            target.updateVersionInfo();
            break;
        case HouseProbeAnswer::Other:
            if (controllerUpdateUnderWay())
                waitForControllerUpdate(target.abandoned);
            break;
    }
}

namespace {

// Sends "ho:" and the house number and waits for the prompt, showing the waiting dialog while the
// interface holds the change back. Changed, Failed (no prompt in time, or the link lost its device) or
// Abandoned.
HouseChangeOutcome sendHouseAndWait(const QString& houseText, const std::function<bool()>& abandoned) {
    gReplyReceived = false;
    const quint64 prompts = interfacePromptCount();
    sendCommandLine(houseCommand(u"ho:", houseText));
    qint64 deadline = clock().nowMs() + kHouseChangeReplyTimeoutMs;
    bool held = false;
    QPointer<WaitingDialog> dialog;
    const auto dialogShowing = [&dialog] { return dialog && dialog->isVisible(); };
    HouseChangeOutcome outcome = HouseChangeOutcome::Changed;
    for (;;) {
        const bool woken = waitForReply(
            [&] { return interfacePromptSince(prompts) || (houseChangeHeldBack() && !dialogShowing()); },
            deadline);
        if (abandoned()) {
            outcome = HouseChangeOutcome::Abandoned;
            break;
        }
        if (!woken) {
            outcome = HouseChangeOutcome::Failed;
            break;
        }
        if (interfacePromptSince(prompts))
            break;
        // The interface holds the change back: its prompt comes once the period is over.
        if (!held) {
            held = true;
            deadline = std::max(deadline, clock().nowMs() + kHouseChangeHoldMs + kHouseChangeReplyTimeoutMs);
        }
        dialog = WindowRegistry::instance<WaitingDialog>();
        showModal(dialog);
    }
    if (dialog)
        dialog->hide();
    if (outcome == HouseChangeOutcome::Changed && gWaitTicks >= 1)
        gWaitTicks -= kTicksPerHouseChange;
    return outcome;
}

// The interface may have taken the change whose answer never came: it is given the program's house
// again at once, or, when the link cannot carry it now, by the link's comeback.
void putHouseBack(const QString& previousHouseText, const std::function<bool()>& abandoned) {
    const QString line = houseCommand(u"ho:", previousHouseText);
    oweHouseLine(line);
    if (abandoned() || activeLinkLostItsDevice() || !activeLink())
        return;
    if (sendHouseAndWait(previousHouseText, abandoned) == HouseChangeOutcome::Changed)
        settleHouseLine(line);
}

}  // namespace

HouseChangeOutcome changeInterfaceHouse(const QString& houseText, const QString& previousHouseText,
                                        const std::function<bool()>& abandoned) {
    if (!isValidHouseText(houseText)) {
        showHouseRangeMessage();
        return HouseChangeOutcome::Refused;
    }
    if (showMessage(QStringLiteral("Do you really want to change the house code?"), MessageButtons::OkCancel,
                    MessageIcon::Question, QStringLiteral("Change House ID")) != MessageAnswer::Ok)
        return HouseChangeOutcome::Cancelled;
    if (abandoned())
        return HouseChangeOutcome::Abandoned;

    // The change and its prompt are one exchange: a periodic read's prompt meanwhile is no answer to it.
    const DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return HouseChangeOutcome::Abandoned;
    const HouseChangeOutcome outcome = sendHouseAndWait(houseText, abandoned);
    if (outcome == HouseChangeOutcome::Changed) {
        // The interface holds the new house: a put-back still owed from before would undo it.
        settleHouseLine(owedHouseLine());
    } else if (outcome == HouseChangeOutcome::Failed) {
        showCommunicationFailure();
        if (isValidHouseText(previousHouseText))
            putHouseBack(previousHouseText, abandoned);
    }
    return outcome;
}

}  // namespace kestal

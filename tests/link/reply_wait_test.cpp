/*
 * Checks the blocking exchange that writes one module byte, an "add:" line and then a "dat:" line,
 * against a simulated installation on a pty pair. The tests compare the lines received, the
 * virtual time spent and the message boxes shown. gTransferOk carries the outcome from call to
 * call: a time-out or a confirmed cancel clears it, and writeEepromByte then sends nothing until
 * it is set again. gReplyReceived stands for the prompt and also hides the waiting dialog, which
 * is tested last and without a link.
 */
#include "link/reply_wait.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/uploading_dialog.h"
#include "link/waiting_dialog.h"
#include "sim_over_pty.h"
#include "support/clipped_text.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestal;

namespace {

const MessageRequest kCommunicationFailure{
    QStringLiteral("Communication Failure.  Check COMM port and try again."),
    QStringLiteral("Communication Failure"), MessageIcon::Critical, MessageButtons::Ok};

bool sameBox(const MessageRequest& a, const MessageRequest& b) {
    return a.text == b.text && a.title == b.title && a.icon == b.icon && a.buttons == b.buttons;
}

}  // namespace

class ReplyWaitTest : public test::SimOverPty {
  protected:
    // gTransferOk is global and writeEepromByte sends nothing while it is false, so a test must
    // not start with what an earlier time-out left in it.
    void SetUp() override {
        SimOverPty::SetUp();
        ASSERT_TRUE(openLink());
        gTransferOk = true;
    }
    void TearDown() override {
        if (auto* dialog = WindowRegistry::loaded<UploadingDialog>()) {
            // Closing asks first and a No keeps the dialog open, so the Yes has to be queued
            // before the unload.
            env.messages.answers = {MessageAnswer::Yes};
            WindowRegistry::unload(dialog);
        }
    }
    qint64 elapsedSince(qint64 start) const { return env.clock.nowMs() - start; }
};

TEST_F(ReplyWaitTest, WritesAModuleByteWithAddressAndDataLines) {
    sim.clearReceived();
    writeEepromByte(34, 20);
    EXPECT_EQ(sim.received(), QByteArray("add: 34\rdat: 20\r"));
    EXPECT_EQ(sim.moduleMemory(0, 0, 34), 20);
    EXPECT_TRUE(gTransferOk);
    EXPECT_FALSE(gReplyReceived);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(ReplyWaitTest, SilentInstallationTimesOutOnceAndSendsNoDataLine) {
    sim.clearReceived();
    sim.setFault(sim::Fault::Silence);
    const qint64 start = env.clock.nowMs();
    writeEepromByte(34, 20);
    EXPECT_EQ(elapsedSince(start), kCommandReplyTimeoutMs);
    EXPECT_EQ(sim.received(), QByteArray("add: 34\r"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(sameBox(env.messages.shown().front(), kCommunicationFailure));
    EXPECT_FALSE(gTransferOk);
    // The rest of an editor's series returns at once, without a message.
    writeEepromByte(35, 1);
    EXPECT_EQ(sim.received(), QByteArray("add: 34\r"));
    EXPECT_EQ(env.messages.shown().size(), 1);
}

TEST_F(ReplyWaitTest, LatePromptToTheAddressStillLeavesTheDataLineItsOwnDeadline) {
    // The address prompt comes after 6000 ms, later than the five seconds the data line is given.
    // The write succeeds only because the second deadline starts when the data line is sent.
    sim.setFault(sim::Fault::LatePrompt, 6000, 1, QStringLiteral("add:"));
    writeEepromByte(34, 20);
    EXPECT_TRUE(gTransferOk);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(sim.moduleMemory(0, 0, 34), 20);
}

TEST_F(ReplyWaitTest, DataLineDeadlineIsFiveSecondsFromItsSend) {
    sim.setFault(sim::Fault::LatePrompt, 6000, 1, QStringLiteral("dat:"));
    const qint64 start = env.clock.nowMs();
    writeEepromByte(34, 20);
    // The start was taken before the address line, so the exact match also shows that the prompt
    // to that line cost no virtual time.
    EXPECT_EQ(elapsedSince(start), kDataReplyTimeoutMs);
    EXPECT_FALSE(gTransferOk);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(sameBox(env.messages.shown().front(), kCommunicationFailure));
}

TEST_F(ReplyWaitTest, CancelDuringTheAddressWaitEndsItWithoutDataLineOrFailure) {
    sim.clearReceived();
    sim.setFault(sim::Fault::Silence);
    auto* dialog = WindowRegistry::instance<UploadingDialog>();
    dialog->show();
    const qint64 start = env.clock.nowMs();
    // The click is booked on the virtual clock and arrives while writeEepromByte is waiting below,
    // so the answer to its question must also be queued before that call.
    env.clock.callAt(start + 3000, dialog, [dialog] {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    env.messages.answers = {MessageAnswer::Yes};
    writeEepromByte(34, 20);
    EXPECT_EQ(elapsedSince(start), 3000);
    EXPECT_EQ(sim.received(), QByteArray("add: 34\r"));
    EXPECT_FALSE(gTransferOk);
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Cancel Incomplete Upload - Are you sure?")});
}

TEST_F(ReplyWaitTest, NothingIsWrittenWhileTheTransferIsStopped) {
    sim.clearReceived();
    gTransferOk = false;
    writeEepromByte(34, 20);
    // Bytes sent through the pty reach the simulation only as events, so they get a chance to show
    // up before the emptiness is checked.
    processPendingEvents();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(ReplyWaitTest, SendLineAndWaitAlwaysSendsAndReportsEachTimeOut) {
    sim.clearReceived();
    sendLineAndWait(u"ro:4");
    EXPECT_EQ(sim.received(), QByteArray("ro:4\r"));
    EXPECT_TRUE(env.messages.shown().isEmpty());

    sim.setFault(sim::Fault::Silence);
    // Unlike writeEepromByte, sendLineAndWait goes ahead with gTransferOk already false: both
    // lines are sent, and each one times out with a box of its own.
    gTransferOk = false;
    sendLineAndWait(u"ch:1");
    sendLineAndWait(u"ch:2");
    EXPECT_EQ(sim.received(), QByteArray("ro:4\rch:1\rch:2\r"));
    EXPECT_EQ(env.messages.shown().size(), 2);
    EXPECT_FALSE(gTransferOk);
}

TEST_F(ReplyWaitTest, GarbageBeforeThePromptIsHarmless) {
    sim.setFault(sim::Fault::Garbage);
    writeEepromByte(40, 255);
    EXPECT_TRUE(gTransferOk);
    EXPECT_EQ(sim.moduleMemory(0, 0, 40), 255);
}

TEST_F(ReplyWaitTest, ClosingTheProgressDialogAsksAndStopsTheTransferOnYes) {
    bool enabledAgain = false;
    linkHooks().setMainWindowEnabled = [&](bool enabled) { enabledAgain = enabled; };
    auto* dialog = WindowRegistry::instance<UploadingDialog>();
    EXPECT_TRUE(dialog->label()->text().isEmpty());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(test::clippedTexts(dialog), QStringList());
    env.messages.answers = {MessageAnswer::No};
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(gTransferOk);

    env.messages.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(WindowRegistry::unload(dialog));
    EXPECT_FALSE(gTransferOk);
    // The flag is set although no prompt came, so that a wait on it ends; the cleared gTransferOk
    // marks that end as no success.
    EXPECT_TRUE(gReplyReceived);
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown().back().title, "Uploading");
    EXPECT_EQ(env.messages.shown().back().buttons, MessageButtons::YesNoCancel);
}

TEST(WaitingDialog, CountsSecondsAndHidesOnThePrompt) {
    test::LinkTestEnvironment env;
    WaitingDialog dialog;
    EXPECT_EQ(dialog.objectName(), "Waiting");
    EXPECT_EQ(dialog.windowTitle(), "Waiting...");
    EXPECT_EQ(dialog.timer()->interval(), 1000);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(test::clippedTexts(&dialog), QStringList());
    // Plain counting from -5 would give -4; the tick brings the count to 1 instead.
    gWaitTicks = -5;
    dialog.tick();
    EXPECT_EQ(gWaitTicks, 1);
    for (int i = 0; i < 130; ++i)
        dialog.tick();
    // From 1, 130 more ticks would make 131, but the count stops at 120. Reaching that limit
    // leaves the dialog open; only the reply hides it.
    EXPECT_EQ(gWaitTicks, 120);
    EXPECT_EQ(dialog.progressBar()->value(), 60);
    EXPECT_TRUE(dialog.isVisible());
    gReplyReceived = true;
    dialog.tick();
    EXPECT_FALSE(dialog.isVisible());
}

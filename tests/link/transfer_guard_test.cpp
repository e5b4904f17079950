// The guard of a running transfer, as the window system and the user meet it: the close box of a
// guarded window (a close event from the window system, also while the window is disabled), the
// answers to its question, a second request after a Yes, a transfer that ends while the question is up,
// and the program's end held until the transfer is over.
#include "link/transfer_guard.h"
#include "common/wait.h"
#include "link/interface_address.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "support/captured_messages.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>

using namespace kestal;

namespace {

const QString kQuestion = QStringLiteral("Cancel Incomplete Upload - Are you sure?");
const QString kNotice =
    QStringLiteral("The module holds a partial upload of the test data.  Please repeat the upload.");

class TransferGuardTest : public ::testing::Test {
  protected:
    TransferGuardTest() {
        window.show();
        // Disabled as a running transfer leaves its window.
        window.setEnabled(false);
        gTransferOk = true;
    }
    ~TransferGuardTest() override { forgetTransferCancel(); }

    // The window system's close request, as the close box sends it.
    bool closeBox() { return window.windowHandle()->close(); }

    test::LinkTestEnvironment env;
    QWidget window;
};

TEST_F(TransferGuardTest, TheCloseBoxAsksAndNoKeepsTheWindowAndTheTransfer) {
    auto guard = std::make_unique<TransferGuard>(QList<QWidget*>{&window});
    guard->setCutNotice(kNotice);
    env.messages.answers = {MessageAnswer::No};
    EXPECT_FALSE(closeBox());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(gTransferOk);
    EXPECT_FALSE(isTransferCancelled());
    EXPECT_EQ(env.messages.texts(), QStringList{kQuestion});
    guard->end();
    guard.reset();
    processPendingEvents();
    EXPECT_TRUE(window.isVisible()) << "a complete transfer says nothing and closes nothing";
    EXPECT_EQ(env.messages.texts(), QStringList{kQuestion});
    // Once the transfer is over, the close box closes without a question.
    EXPECT_TRUE(closeBox());
    EXPECT_EQ(env.messages.texts(), QStringList{kQuestion});
}

TEST_F(TransferGuardTest, YesCancelsTheTransferAndTheWindowClosesOnceItHasEnded) {
    auto guard = std::make_unique<TransferGuard>(QList<QWidget*>{&window});
    guard->setCutNotice(kNotice);
    // Part of it went out.
    noteRawBytesWritten();
    env.messages.answers = {MessageAnswer::Yes};
    EXPECT_FALSE(closeBox());
    EXPECT_TRUE(window.isVisible()) << "the transfer still runs";
    EXPECT_FALSE(gTransferOk);
    EXPECT_TRUE(isTransferCancelled());
    // A second request while the transfer stops asks nothing more.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(env.messages.texts(), QStringList{kQuestion});
    guard->end();
    EXPECT_EQ(env.messages.texts(), (QStringList{kQuestion, kNotice}));
    guard.reset();
    EXPECT_EQ(env.messages.shown().value(1).title, QStringLiteral("Incomplete Upload"));
    EXPECT_FALSE(isTransferCancelled()) << "the Cancel ends with its transfer";
    processPendingEvents();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TransferGuardTest, ATransferThatEndsWhileTheQuestionIsUpLetsTheWindowCloseAtOnce) {
    auto guard = std::make_unique<TransferGuard>(QList<QWidget*>{&window});
    guard->setCutNotice(kNotice);
    env.messages.answers = {MessageAnswer::Yes};
    env.messages.onShow = [&](const MessageRequest&) {
        guard->end();
        guard.reset();
    };
    EXPECT_TRUE(closeBox());
    env.messages.onShow = nullptr;
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(gTransferOk) << "nothing was left to cancel";
    EXPECT_EQ(env.messages.texts(), QStringList{kQuestion});
}

TEST_F(TransferGuardTest, TheProgramsEndWaitsForTheTransfer) {
    int quits = 0;
    const auto quit = [&quits] { ++quits; };
    EXPECT_FALSE(TransferGuard::holdQuit(quit)) << "no transfer: the program may end at once";
    auto guard = std::make_unique<TransferGuard>(QList<QWidget*>{});
    env.messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
    EXPECT_TRUE(TransferGuard::holdQuit(quit));
    EXPECT_TRUE(gTransferOk);
    EXPECT_TRUE(TransferGuard::holdQuit(quit));
    EXPECT_FALSE(gTransferOk);
    processPendingEvents();
    EXPECT_EQ(quits, 0) << "not before the transfer has ended";
    guard->end();
    guard.reset();
    EXPECT_EQ(quits, 0) << "not while the transfer's handler still runs";
    processPendingEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(env.messages.texts(), (QStringList{kQuestion, kQuestion}));
}

TEST_F(TransferGuardTest, AnOwnCancelStopsATransferThatTheDialogsCancelDoesNot) {
    bool stopRequested = false;
    auto guard = std::make_unique<TransferGuard>(QList<QWidget*>{&window}, [&] { stopRequested = true; });
    guard->setCutNotice(kNotice);
    noteRawBytesWritten();
    env.messages.answers = {MessageAnswer::Yes};
    EXPECT_FALSE(closeBox());
    EXPECT_TRUE(stopRequested);
    EXPECT_TRUE(gTransferOk) << "the dialog's Cancel is not the one this transfer obeys";
    guard->end();
    guard.reset();
    EXPECT_EQ(env.messages.texts(), (QStringList{kQuestion, kNotice}));
    processPendingEvents();
    EXPECT_FALSE(window.isVisible());
}

// The notice comes from end() alone: a guard destroyed without it (on a way out that forgot it, or while
// the stack unwinds) runs no message box, still ends the transfer, and says so in a debug message.
TEST_F(TransferGuardTest, AGuardLeftWithoutEndShowsNoNoticeAndSaysSo) {
    auto guard = std::make_unique<TransferGuard>(QList<QWidget*>{&window});
    guard->setCutNotice(kNotice);
    guard->markCut();
    const test::CapturedMessages debug(QtDebugMsg);
    guard.reset();
    const QStringList debugLines = debug.lines();
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_FALSE(TransferGuard::isRunning());
    EXPECT_TRUE(closeBox()) << "its window closes without a question again";
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(debugLines[0].contains(QStringLiteral("left without end()"))) << debugLines[0].toStdString();
    EXPECT_TRUE(debugLines[0].contains(kNotice)) << "the notice it did not show";
}

}  // namespace

// Cut short before anything of it went out (the link refused every text): the device holds what it
// held, so the failure the transfer said is all; once a text has gone out, the notice follows.
TEST_F(TransferGuardTest, ATransferCutShortBeforeAnythingWentOutGivesNoNotice) {
    for (const bool wrote : {false, true}) {
        env.messages.clear();
        gTransferOk = true;
        TransferGuard guard({&window});
        guard.setCutNotice(kNotice);
        if (wrote)
            noteTextWritten("dat: 7\r");
        gTransferOk = false;
        guard.end();
        EXPECT_EQ(env.messages.texts(), wrote ? QStringList{kNotice} : QStringList()) << wrote;
    }
}

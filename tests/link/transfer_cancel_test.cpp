// The user's Cancel in every kind of exchange with a device: a device that falls silent, and Cancel
// pressed in the progress dialog while the exchange waits for it. The wait ends at once, without a
// failure message; nothing more goes out but the line of a command that makes the device wait for one
// (the data after "tcan" or after a block write); no exchange starts after it until the transfer ends;
// then the link works as before.
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/block_transfer.h"
#include "link/reply_wait.h"
#include "link/uploading_dialog.h"
#include "link/uploading_session.h"
#include "link/wired_bus.h"
#include "sim_device_memory.h"
#include "sim_in_process.h"
#include "sim_wired_bus.h"
#include "support/silence_then_cancel.h"

#include <QPushButton>
#include <QTest>
#include <functional>

using namespace kestal;

namespace {

const QString kCancelQuestion = QStringLiteral("Cancel Incomplete Upload - Are you sure?");

// The wired exchanges' device. The interface was given no address yet, so none goes out ahead.
const WiredDevice kWired{0, 0};

bool isBlockData(const QString& line) {
    return line.size() == 128;
}

struct ExchangeCase {
    const char* name;
    std::function<bool()> exchange;  // false when it did not complete
    std::function<bool(const QString&)> silentAt;
    qint64 cancelAfterMs;
    int linesAfter;  // the data line a command already sent makes the device wait for
};

void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << c.name;
}

bool writeModuleByte() {
    writeEepromByte(34, 20);
    return gTransferOk;
}

bool sendLine() {
    sendLineAndWait(u"ro:4");
    return gTransferOk;
}

class TransferCancelFixture : public test::SimInProcess {
  protected:
    TransferCancelFixture() {
        waitFor([] { return gReplyReceived; }, 1000);
        std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0x5A);
        std::fill(std::begin(gWiredMemoryImage), std::end(gWiredMemoryImage), 0x5A);
        sim.clearReceived();
    }
    ~TransferCancelFixture() override {
        if (auto* dialog = WindowRegistry::loaded<UploadingDialog>())
            dialog->hide();
    }

    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
    sim::SimWiredBus bus{sim};
};

class TransferCancelTest : public TransferCancelFixture,
                           public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(TransferCancelTest, EndsAtOnceAndStartsNothingUntilTheTransferEnds) {
    const ExchangeCase& c = GetParam();
    {
        UploadingSession session(nullptr);
        session.begin(QStringLiteral("Uploading.."), 10);
        gTransferOk = true;
        test::SilenceThenCancel cancel(sim, c.silentAt, c.cancelAfterMs);
        EXPECT_FALSE(c.exchange());
        ASSERT_TRUE(cancel.pressed());
        EXPECT_EQ(cancel.msSincePress(), 0);
        EXPECT_EQ(cancel.linesSincePress().size(), c.linesAfter)
            << cancel.linesSincePress().join(u' ').toStdString();
        EXPECT_EQ(env.messages.texts(), QStringList{kCancelQuestion});
        EXPECT_FALSE(gTransferOk);
        EXPECT_TRUE(isTransferCancelled());

        // Until the transfer ends, another exchange sends nothing and waits for nothing.
        sim.clearFaults();
        sim.clearReceived();
        gTransferOk = true;
        const qint64 before = env.clock.nowMs();
        c.exchange();
        EXPECT_EQ(env.clock.nowMs(), before);
        EXPECT_EQ(sim.receivedLines(), QStringList());
        EXPECT_EQ(env.messages.texts(), QStringList{kCancelQuestion});
        session.end();
    }
    // Once it ended, the Cancel no longer counts.
    EXPECT_FALSE(isTransferCancelled());
    gTransferOk = true;
    EXPECT_TRUE(c.exchange());
    EXPECT_FALSE(sim.receivedLines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryExchange, TransferCancelTest,
    ::testing::Values(ExchangeCase{"ModuleByte", writeModuleByte,
                                   [](const QString& line) { return line.startsWith("add:"); }, 3000, 0},
                      ExchangeCase{"LineAndPrompt", sendLine, [](const QString&) { return true; }, 3000, 0},
                      ExchangeCase{"BlockWriteEcho", [] { return putBlock(5, 0, 64); }, isBlockData, 1000, 0},
                      // The device that took the write command waits for its data line.
                      ExchangeCase{"BlockWriteCommand", [] { return putBlock(5, 0, 64); },
                                   [](const QString& line) { return line.startsWith("BWRI"); }, 1000, 1},
                      ExchangeCase{"BlockPageSelect", [] { return putBlock(5, 0, 64); },
                                   [](const QString& line) { return line.startsWith("eadd"); }, 1000, 0},
                      ExchangeCase{"BlockRead", [] { return getBlock64(5, 0, 64); },
                                   [](const QString& line) { return line.startsWith("bre"); }, 1000, 0},
                      ExchangeCase{"PageRead", [] { return getWholePage(2); },
                                   [](const QString& line) { return line.startsWith("bre"); }, 1000, 0},
                      // The interface that asked "Data?" takes the next line as the message.
                      ExchangeCase{"WiredWriteDataPrompt", [] { return canWriteMemory(kWired, 1, 300, 2); },
                                   [](const QString& line) { return line == "tcan"; }, 1000, 1},
                      ExchangeCase{"WiredUploadAcknowledge", [] { return canUploadBlock(kWired, 0, 20); },
                                   [](const QString& line) { return line.startsWith("22"); }, 3000, 0},
                      ExchangeCase{"WiredUploadDataPrompt", [] { return canUploadBlock(kWired, 0, 20); },
                                   [](const QString& line) { return line == "tcan"; }, 3000, 1},
                      ExchangeCase{"WiredReadDataReply",
                                   [] { return canReadMemory(kWired, 0, 0, 20, false, false); },
                                   [](const QString& line) { return line.startsWith("24"); }, 5000, 0},
                      ExchangeCase{"WiredRawDataPrompt", [] { return canSendRaw(1); },
                                   [](const QString& line) { return line == "tcan"; }, 1000, 1}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

// The progress dialog's Cancel asks first: No lets the wait go on, Yes ends it at once.
TEST_F(TransferCancelFixture, TheDialogsCancelEndsTheWaitOnlyOnYes) {
    UploadingSession session(nullptr);
    session.begin(QStringLiteral("Uploading.."), 10);
    gTransferOk = true;
    auto* dialog = WindowRegistry::loaded<UploadingDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    ASSERT_NE(cancel, nullptr);
    // The block's data line goes unanswered: its echo is awaited for 4 s.
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("5A5A"));
    const qint64 start = env.clock.nowMs();
    const auto pressCancelAnswering = [&](MessageAnswer answer) {
        env.messages.answers = {answer};
        QTest::mouseClick(cancel, Qt::LeftButton);
    };
    env.clock.callAt(start + 1000, dialog, [&] { pressCancelAnswering(MessageAnswer::No); });
    env.clock.callAt(start + 2000, dialog, [&] { pressCancelAnswering(MessageAnswer::Yes); });
    EXPECT_FALSE(putBlock(5, 0, 64));
    EXPECT_EQ(env.clock.nowMs() - start, 2000) << "not at the No, at once at the Yes";
    EXPECT_EQ(env.messages.texts(), QStringList(2, kCancelQuestion));
    EXPECT_TRUE(isTransferCancelled());
    session.end();
}

}  // namespace

// A handler that runs inside a transfer's wait (another window's button, a console line) is no part of
// the transfer: whatever it tries of the link (a line, an exchange with its own wait, a module byte, a
// block read, a pause, closing the port, a transfer of its own), the transfer's bytes, answers, time and
// outcome are those of a run nobody touched, the link stays open, and the user is told once.
#include "input_while_busy/input_while_busy.h"
#include "link/block_transfer.h"
#include "link/command_channel.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "link/wired_bus.h"
#include "module_bytes_upload.h"
#include "sim_over_pty.h"

#include <QSerialPort>
#include <QTimer>
#include <functional>
#include <optional>

using namespace kestal;

namespace {

constexpr int kBytes = 6;
const QString kWaitForTheTransfer = QStringLiteral("Please wait until the transfer in progress has ended.");

struct StrayCase {
    const char* name;
    std::function<void()> act;
};

void PrintTo(const StrayCase& c, std::ostream* os) {
    *os << c.name;
}

class StrayHandlerTest : public test::SimOverPty, public ::testing::WithParamInterface<StrayCase> {
  protected:
    // The module upload under its guard (as one exchange with the devices when `asExchange`); how long
    // it took.
    qint64 upload(bool asExchange = false) {
        const qint64 start = env.clock.nowMs();
        TransferGuard guard({});
        {
            std::optional<DeviceExchangeScope> exchange;
            if (asExchange)
                exchange.emplace();
            test::uploadModuleBytes(kBytes);
        }
        guard.end();
        const qint64 took = env.clock.nowMs() - start;
        waitFor([this] { return sim.received().size() >= test::moduleUploadBytes(kBytes).size(); }, 2000);
        return took;
    }

    // The upload alone, then again with `act` run right after the installation took the third byte's
    // address line, while the upload waits for its prompt: the same bytes, time, outcome and memory, the
    // link open, the user told once.
    void checkTheTransferRunsUntouched(const std::function<void()>& act, bool asExchange = false) {
        ASSERT_TRUE(openLinkWithPrompt());
        sim.clearReceived();
        const qint64 alone = upload(asExchange);
        ASSERT_EQ(sim.received(), test::moduleUploadBytes(kBytes));
        ASSERT_TRUE(gTransferOk);

        bool acted = false;
        sim.addCommandHandler([&acted, act](const QString& line) -> std::optional<QString> {
            if (line == QLatin1String("add: 2") && !std::exchange(acted, true))
                QTimer::singleShot(0, act);
            return std::nullopt;
        });
        sim.clearReceived();
        env.messages.clear();
        const qint64 touched = upload(asExchange);
        EXPECT_TRUE(acted);
        EXPECT_EQ(sim.received(), test::moduleUploadBytes(kBytes));
        EXPECT_TRUE(gTransferOk);
        EXPECT_EQ(touched, alone) << "not held up";
        EXPECT_TRUE(comPortLink().port().isOpen());
        EXPECT_EQ(env.messages.texts(), QStringList{kWaitForTheTransfer});
        for (int address = 0; address < kBytes; ++address)
            EXPECT_EQ(sim.moduleMemory(test::kUploadRoom, test::kUploadChannel, address),
                      test::uploadedValue(address));
    }
};

TEST_P(StrayHandlerTest, TheTransferRunsAsIfNobodyHadTouchedAnything) {
    checkTheTransferRunsUntouched(GetParam().act);
}

// The transfer is itself an exchange with the wired devices, and the stray asks for one of its own (a
// wired window's message to its unit): it is turned away as any stray is, and the user is told.
TEST_F(StrayHandlerTest, AnExchangeAskedForDuringAnExchangeIsTurnedAwayAndTheUserTold) {
    checkTheTransferRunsUntouched([] { (void)sendCan(); }, true);
}

INSTANTIATE_TEST_SUITE_P(
    Strays, StrayHandlerTest,
    ::testing::Values(StrayCase{"ACommandLine", [] { send(QStringLiteral("sc 1\r")); }},
                      StrayCase{"ALineAndItsPrompt", [] { sendLineAndWait(u"ro:9"); }},
                      StrayCase{"AModuleByte", [] { writeEepromByte(40, 1); }},
                      StrayCase{"ABlockRead", [] { (void)getBlock64(8, 0, 64); }},
                      StrayCase{"APauseOfItsOwn", [] { pauseFor(3000); }},
                      StrayCase{"ClosingThePort", [] { closeCommPort(); }},
                      // As a window's own exchange does it: the prompt flag cleared before its line, and
                      // gTransferOk cleared when no prompt came.
                      StrayCase{"AWindowsOwnExchange",
                                [] {
                                    gReplyReceived = false;
                                    send(QStringLiteral("com 15\r"));
                                    if (!waitFor([] { return gReplyReceived; }, kCommandReplyTimeoutMs)) {
                                        showCommunicationFailure();
                                        gTransferOk = false;
                                    }
                                }},
                      StrayCase{"ATransferOfItsOwn",
                                [] {
                                    TransferGuard guard({});
                                    forgetTransferCancel();
                                    gTransferOk = true;
                                    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0xA5);
                                    (void)putBlock(8, 0, 64);
                                    guard.end();
                                }}),
    [](const ::testing::TestParamInfo<StrayCase>& info) { return std::string(info.param.name); });

// A background read that has ended leaves the exchanges after it to the user: a line another window sends
// while one of them waits is turned away with the notice, as in any transfer the user started.
TEST_F(StrayHandlerTest, AnExchangeAfterABackgroundReadTurnsTheOtherWindowsAwayAgain) {
    ASSERT_TRUE(openLinkWithPrompt());
    {
        const BackgroundReadScope background(kWiredDataReplyTimeoutMs);
        const DeviceExchangeScope read;
        ASSERT_TRUE(read.acquired());
    }
    sim.clearReceived();
    const DeviceExchangeScope exchange;
    ASSERT_TRUE(exchange.acquired());
    QTimer::singleShot(0, [] { sendCommandLine(QStringLiteral("off")); });
    waitFor([] { return false; }, 100);
    EXPECT_EQ(sim.receivedLines(), QStringList());
    EXPECT_EQ(env.messages.texts(), QStringList{kWaitForTheTransfer});
}

}  // namespace

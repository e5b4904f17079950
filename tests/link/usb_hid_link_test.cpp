/*
 * Drives the USB-HID link against a fake transport: what the link sends is read back from the
 * fake's written reports, and what it receives is queued there as input reports. The link is
 * shared by the whole process, so each test connects it anew and the fixture disconnects it
 * afterwards. Clock and message boxes come from the test environment, so pauses and warnings can
 * be checked. The last test puts a simulated installation behind the fake and runs a whole upload
 * through a disconnection.
 */
#include "link/usb_hid_link.h"

#include "common/wait.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "module_bytes_upload.h"
#include "platform/hid_control.h"
#include "sim_installation.h"
#include "support/fake_hid_transport.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QTimer>

using namespace kestal;

namespace {

const QString kDisconnectWarning = QStringLiteral(
    "WARNING : The KIVO USB interface has been disconnected.\r\nPlease check connections and restart "
    "application.");

class UsbHidLinkTest : public ::testing::Test {
  protected:
    UsbHidLinkTest() { hid.devices.push_back(test::FakeHidTransport::kivoInterface()); }
    // The body of the destructor runs before the members are destroyed, so the link lets go of the
    // device while the fake still exists.
    ~UsbHidLinkTest() override { usbHidLink().control().disconnect(); }

    QList<QByteArray> writtenReports() const {
        QList<QByteArray> reports;
        for (const auto& w : hid.written)
            reports.append(w.report);
        return reports;
    }

    test::LinkTestEnvironment env;
    test::FakeHidTransport hid;
};

}  // namespace

TEST_F(UsbHidLinkTest, ConnectsToTheInterfaceAndSendsTheStartReport) {
    EXPECT_TRUE(connectUsbHid());
    EXPECT_TRUE(gUsbHidConnected);
    EXPECT_FALSE(gUsbHidConnectPending);
    EXPECT_EQ(activeLink(), &usbHidLink());
    // Connecting sends nothing by itself: the single report expected below comes from this call.
    sendUsbHidStartReport();
    EXPECT_EQ(writtenReports(), QList<QByteArray>{test::kStartReportBytes});
}

TEST_F(UsbHidLinkTest, OnlyADeviceThatAgreesInEveryIdentifierIsTaken) {
    auto with = [](auto change) {
        HidDeviceInfo device = test::FakeHidTransport::kivoInterface("/dev/other");
        change(device);
        return device;
    };
    // Each stranger differs in one field only, the last by no more than the missing full stop, so
    // a check that skipped a field would let one through.
    const HidDeviceInfo strangers[] = {
        with([](HidDeviceInfo& d) { d.vendorId = 0x04D9; }),
        with([](HidDeviceInfo& d) { d.productId = 0x1111; }),
        with([](HidDeviceInfo& d) { d.manufacturer = QStringLiteral("KIVO Ltd"); }),
        with([](HidDeviceInfo& d) { d.product = QStringLiteral("KVCOM USB Interface"); }),
    };
    for (const HidDeviceInfo& stranger : strangers) {
        hid.devices = {stranger};
        EXPECT_FALSE(connectUsbHid()) << stranger.manufacturer.toStdString() << stranger.productId;
        EXPECT_FALSE(gUsbHidConnected);
        EXPECT_FALSE(gUsbHidConnectPending);
        // A stranger is turned down from its listed details, without being opened.
        EXPECT_TRUE(hid.opened.isEmpty());
    }
    // Listed behind a stranger with the same identifiers, the interface is still found.
    hid.devices = {strangers[2], test::FakeHidTransport::kivoInterface("/dev/kivo")};
    EXPECT_TRUE(connectUsbHid());
    EXPECT_EQ(hid.opened, QList<std::string>{"/dev/kivo"});
}

TEST_F(UsbHidLinkTest, AnInterfacePluggedInAfterTheConnectChangesNothing) {
    hid.devices.clear();
    EXPECT_FALSE(connectUsbHid());
    hid.devices.push_back(test::FakeHidTransport::kivoInterface());
    // Twice the connect wait goes by and the events are run, so a delayed or repeated attempt to
    // connect would show up here.
    env.clock.advance(2 * kUsbHidConnectWaitMs);
    processPendingEvents();
    EXPECT_FALSE(gUsbHidConnected);
    EXPECT_EQ(activeLink(), nullptr);
}

TEST_F(UsbHidLinkTest, TextGoesOutInReportsExactlyAsFramed) {
    ASSERT_TRUE(connectUsbHid());
    send(QStringLiteral("VER\r"));
    // Nine characters split into seven and two, hence 0x74 and 0x24. The second report overwrites
    // only places 1 and 2, so 'c' to 'g' remain from the first.
    send(QStringLiteral("abcdefghi"));
    // 16n + 4 in byte 0; bytes past n keep what the previous report of the same text left there.
    EXPECT_EQ(writtenReports(), (QList<QByteArray>{
                                    test::reportBytes({0x44, 'V', 'E', 'R', '\r', 0, 0, 0}),
                                    test::reportBytes({0x74, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}),
                                    test::reportBytes({0x24, 'h', 'i', 'c', 'd', 'e', 'f', 'g'}),
                                }));
}

TEST_F(UsbHidLinkTest, InputReportsAreDecodedByTheirFirstByte) {
    struct Case {
        QByteArray report;
        QByteArray text;
        double volts;
    };
    // A first byte of 0 to 7 is the number of text characters, and bytes beyond it are ignored, as
    // the 'd' after a 3. An 8 marks an analog value of byte * 5 / 256 volts: 128 gives 2.5 and 255
    // gives 4.98046875. Other first bytes yield neither text nor voltage.
    const Case cases[] = {
        {test::reportBytes({0, 'x', 'y', 0, 0, 0, 0, 0}), "", 0.0},
        {test::reportBytes({3, 'a', 'b', 'c', 'd', 0, 0, 0}), "abc", 0.0},
        {test::reportBytes({7, '\r', '\n', 'O', 'K', '\r', '\n', '>'}), "\r\nOK\r\n>", 0.0},
        {test::reportBytes({8, 128, 0, 0, 0, 0, 0, 0}), "", 2.5},
        {test::reportBytes({8, 255, 0, 0, 0, 0, 0, 0}), "", 4.98046875},
        {test::reportBytes({9, 'a', 'b', 0, 0, 0, 0, 0}), "", 0.0},
        {test::reportBytes({255, 1, 2, 3, 4, 5, 6, 7}), "", 0.0},
    };
    ASSERT_TRUE(connectUsbHid());
    for (const Case& c : cases) {
        gAnalogVolts = 0;
        hid.inputReports = {c.report};
        QByteArray received;
        // True means that a report was taken, even one that yields no text.
        EXPECT_TRUE(usbHidLink().collectReceived(received));
        EXPECT_EQ(received, c.text) << int(uchar(c.report[0]));
        EXPECT_DOUBLE_EQ(gAnalogVolts, c.volts) << int(uchar(c.report[0]));
    }
}

TEST_F(UsbHidLinkTest, AShortReadEndsTheDecoderRunWithNothingTaken) {
    ASSERT_TRUE(connectUsbHid());
    // The second report holds all three characters its count promises, but is shorter than eight
    // bytes and is dropped whole. The text already in the buffer must survive.
    for (const QByteArray& shortReport : {QByteArray(), test::reportBytes({3, 'a', 'b', 'c'})}) {
        hid.inputReports = {shortReport};
        QByteArray received = "kept";
        EXPECT_FALSE(usbHidLink().collectReceived(received));
        EXPECT_EQ(received, "kept");
    }
}

TEST_F(UsbHidLinkTest, TheDecoderReadsOneReportPerRun) {
    ASSERT_TRUE(connectUsbHid());
    // A line opens at the line feed after a prompt.
    hid.inputReports = {test::reportBytes({6, '>', '\r', '\n', 'O', 'K', '\r', 0}),
                        test::reportBytes({2, '\r', '\n', 0, 0, 0, 0, 0})};
    receiveEvent();
    // The second report stays queued for the next run; the first already completes the line "OK"
    // with its carriage return.
    EXPECT_EQ(hid.inputReports.size(), 1);
    EXPECT_TRUE(gReplyReceived);
    EXPECT_EQ(gLastLine, "OK");
}

TEST_F(UsbHidLinkTest, ARemovedInterfaceIsReportedOnceAndTheFlagsStay) {
    // The loss is found once by the read in receiveEvent() and once by the write in send().
    // Whichever comes first gives the warning, and the calls after it must add none.
    for (const bool noticedByWrite : {false, true}) {
        env.messages.clear();
        ASSERT_TRUE(connectUsbHid());
        hid.removed = true;
        if (noticedByWrite)
            send(QStringLiteral("ro:1\r"));
        receiveEvent();
        receiveEvent();
        send(QStringLiteral("ch:2\r"));
        ASSERT_EQ(env.messages.texts(), QStringList{kDisconnectWarning});
        EXPECT_EQ(env.messages.shown()[0].title, "USB Trouble");
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(gUsbHidConnected);
        // The device itself is closed although gUsbHidConnected stays true, so that flag does not
        // tell whether the interface is still there.
        EXPECT_EQ(hid.openDevices, 0);
        // The next round has to connect again, which also makes a new warning possible.
        hid.removed = false;
    }
}

TEST_F(UsbHidLinkTest, CloseSendsTheStopReportAndWaitsBeforeDisconnecting) {
    ASSERT_TRUE(connectUsbHid());
    closeKVUSB();
    ASSERT_EQ(writtenReports(), QList<QByteArray>{test::kStopReportBytes});
    EXPECT_EQ(hid.openDevices, 0);
    // The stop report goes out first and the device is closed only after the pause. The comparison
    // is strict: closing exactly at the end of the pause would fail.
    EXPECT_GT(hid.closedAtMs - hid.written[0].atMs, kUsbHidStopPauseMs);
    EXPECT_TRUE(gUsbHidConnected) << "left to the caller";
}

// What the interface never got is refused, so that a window keeps no change as done that did not go
// out: the text whose write found it gone and the texts sent while it is away; once it is back, nothing.
TEST_F(UsbHidLinkTest, TextsTheInterfaceNeverGotAreRefused) {
    ASSERT_TRUE(connectUsbHid());
    // The counter runs on through the whole process, so only its growth from here is compared.
    const quint64 refused = textsRefused();
    hid.removed = true;
    send(QStringLiteral("ro:4\r"));
    EXPECT_TRUE(usbHidLink().isLost());
    EXPECT_EQ(textsRefused(), refused + 1);
    send(QStringLiteral("ch:2\r"));
    EXPECT_EQ(textsRefused(), refused + 2);
    EXPECT_EQ(env.messages.texts(), QStringList{kDisconnectWarning});
    hid.removed = false;
    // No connect call is needed: sending this text finds the interface again, clears the loss and
    // is not counted as refused.
    send(QStringLiteral("sc 1\r"));
    EXPECT_FALSE(usbHidLink().isLost());
    EXPECT_EQ(textsRefused(), refused + 2);
}

TEST_F(UsbHidLinkTest, APulledInterfaceIsConnectedAgainByTheNextTransfer) {
    // The simulated installation behind the interface: text reports in, input reports of up to seven
    // characters out, one taken per decoder run.
    sim::SimInstallation sim;
    hid.onWrite = [&sim](const QByteArray& report) {
        // A low half of 4 in byte 0 marks a text report and the high half is its length, so 0x44
        // passes on four characters. Other reports, such as start and stop, do not reach the
        // simulation.
        if ((report[0] & 0x0F) == 4)
            sim.receive(report.mid(1, (uchar(report[0]) >> 4)));
    };
    QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [this, &sim](const QByteArray& bytes) {
        for (qsizetype at = 0; at < bytes.size(); at += 7) {
            const QByteArray part = bytes.mid(at, 7);
            hid.inputReports.append(char(part.size()) + part + QByteArray(7 - part.size(), '\0'));
            // The simulation may answer from within a write, so the decoder is run from the event
            // loop and not inside that write. Each report gets its own run because a run reads
            // only one.
            QTimer::singleShot(0, &sim, [] { receiveEvent(); });
        }
    });
    ASSERT_TRUE(connectUsbHid());
    sim.emitRaw(">");
    constexpr int kBytes = 16;
    int written = 0;
    QObject::connect(&sim, &sim::SimInstallation::moduleMemoryWritten, &sim, [&] {
        // The interface vanishes once the sixth of the sixteen bytes is stored, so the upload is
        // cut with part of it already in the module.
        if (++written == 6)
            hid.removed = true;
    });
    test::uploadModuleBytes(kBytes);
    EXPECT_FALSE(gTransferOk);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kDisconnectWarning, "Communication Failure.  Check COMM port and try again."}));
    EXPECT_TRUE(usbHidLink().isLost());

    hid.removed = false;
    // Emptied so that the first report found below belongs to the second upload.
    hid.written.clear();
    sim.clearReceived();
    env.messages.clear();
    test::uploadModuleBytes(kBytes);
    EXPECT_TRUE(gTransferOk);
    EXPECT_EQ(env.messages.texts(), QStringList());
    ASSERT_FALSE(hid.written.isEmpty());
    EXPECT_EQ(hid.written[0].report, test::kStartReportBytes) << "the interface is started again";
    // The interface starts afresh: it is addressed as the cut upload left it, then gets the upload whole.
    EXPECT_EQ(sim.received(), "\rro:5\rch:3\r" + test::moduleUploadBytes(kBytes));
    // All sixteen addresses are compared, including those the cut upload had already written.
    for (int address = 0; address < kBytes; ++address) {
        EXPECT_EQ(sim.moduleMemory(test::kUploadRoom, test::kUploadChannel, address),
                  test::uploadedValue(address));
    }
    EXPECT_FALSE(usbHidLink().isLost());
}

#pragma once
// The self-upgrade's tests: an upgrade "program" that is a small script writing its arguments to a
// marker file beside it, served (signed or not) from the loopback server, a key pair of the test's
// own, the fake USB-HID interface as the open link, and the orderly quit recorded.
#include "common/pending_edits.h"
#include "download_client.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/usb_hid_link.h"
#include "maintenance_registration.h"
#include "platform/hid_control.h"
#include "support/fake_hid_transport.h"
#include "support/stub_windows.h"
#include "support/test_signing_key.h"
#include "tools_downloads.h"
#include "upgrade_launch.h"
#include "web_fixture.h"

#include <QTest>

namespace kestal::test {

inline const QByteArray kUpgradeScript = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/marker\"\n";
inline const QString kUpgradeServerPath = QStringLiteral("/software/webupgd/kivoUpgrade.exe");

// A window holding a row the user is editing.
class EditingWindow : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    EditingWindow() { setObjectName(QStringLiteral("Editing")); }
    void submitPendingEdits() override { ++submitted; }
    int submitted = 0;
};

class UpgradeFixture : public WebFixture {
  protected:
    UpgradeFixture() {
        hid.devices.push_back(FakeHidTransport::kivoInterface());
        EXPECT_TRUE(connectUsbHid());
        registerMaintenanceSubsystem();
        linkHooks().quitProgram = [this] { ++quitRequests; };
        // The stop report is the link's last word and the download is in by then: the pause after it has
        // nothing under way to wait for.
        hid.onWrite = [this](const QByteArray& report) {
            if (report == kStopReportBytes)
                env.clock.setGraceMs(kNothingUnderWayGraceMs);
        };
    }
    ~UpgradeFixture() override {
        toolsDownloadClient().wGetAbort();
        unloadAllWindows();
        // The interface's device belongs to this test's transport.
        usbHidLink().control().disconnect();
    }

    // Serves the script with a signature by `signer` (none when null).
    void serveUpgrade(const TestSigningKey* signer, const QByteArray& program = kUpgradeScript) {
        server.serve(kUpgradeServerPath, program);
        if (signer)
            server.serve(kUpgradeServerPath + QStringLiteral(".sig"), signer->sign(program));
    }

    // Keeps the link window's download client busy with a download the server never answers.
    void keepToolsClientBusy() {
        HttpResponse silent;
        silent.silent = true;
        server.serve(QStringLiteral("/software/webupgd/busy.bin"), silent);
        toolsDownloadClient().wGet(server.baseUrl() + QStringLiteral("/software/webupgd"),
                                   QStringLiteral("busy.bin"), env.programFolder.path(), kRequestGet);
    }

    QString marker() const { return folderPath(QStringLiteral("marker")); }
    // The started script has written its arguments.
    bool waitForMarker() {
        return QTest::qWaitFor([this] { return QFile::exists(marker()); }, 10000);
    }

    bool linkStillUp() const {
        return hid.openDevices == 1 &&
               (hid.written.isEmpty() || hid.written.last().report != kStopReportBytes);
    }
    // The interface got its stop report and was disconnected.
    bool linkClosedTheOrderlyWay() const {
        return hid.openDevices == 0 && !hid.written.isEmpty() &&
               hid.written.last().report == kStopReportBytes;
    }

    FakeHidTransport hid;
    TestSigningKey key;
    int quitRequests = 0;
};

}  // namespace kestal::test

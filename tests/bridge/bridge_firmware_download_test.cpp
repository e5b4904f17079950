// "Firmware" of the bridge setup window against a loopback web server: the family's file fetched with
// its signature into the firmware folder and handed to the firmware window for the bridge upgrade, and
// nothing kept or opened when the download fails.
#include "bridge_firmware_download.h"
#include "bridge_seams.h"
#include "bridge_window.h"
#include "bridge_window_fixture.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "maintenance/bootloader_window.h"
#include "maintenance/web_settings.h"
#include "shell/device_identity.h"
#include "support/stub_windows.h"
#include "support/test_signing_key.h"

#include <QDir>
#include <QFile>

namespace kestal::test {
namespace {

const QString kNovFile = QStringLiteral("NOVBridge_V140e.hex");
const QString kNovPath = QStringLiteral("/software/bridge/NOVBridge_V140e.hex");
const QString kPltPath = QStringLiteral("/software/bridge/PLTBridge_V215e.hex");

// Each test prepares the loopback server, sets the bridge type and starts the download through the
// bridge seam, then looks at four traces: the requests the server received, the files in the
// firmware folder, the firmware window and the messages. The constructor installs the test signing
// key first, so files served through serveSigned can be verified.
class BridgeFirmwareDownloadTest : public BridgeWindowFixture {
  protected:
    BridgeFirmwareDownloadTest() { key.install(); }

    QString firmwareFolder() const {
        return QDir(env.programFolder.path()).filePath(QStringLiteral("firmware"));
    }
    // Hidden files are listed too, so a leftover under a dotted name would show up. A folder that
    // does not exist gives an empty list.
    QStringList firmwareFiles() const {
        return QDir(firmwareFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The signature is served under the file's own path with .sig added, made over exactly the
    // bytes served.
    void serveSigned(const QString& path, const QByteArray& file) {
        server.serve(path, file);
        server.serve(path + QStringLiteral(".sig"), key.sign(file));
    }
    BootloaderWindow* firmwareWindow() const { return WindowRegistry::loaded<BootloaderWindow>(); }
    bool firmwareWindowShown() const { return firmwareWindow() && firmwareWindow()->isVisible(); }
    // A click of "Firmware" for a bridge of this type, waiting until the download has ended either way.
    void download(const QString& bridgeType) {
        gBridgeType = bridgeType;
        const qsizetype messagesBefore = env.messages.shown().size();
        bridgeSeams().downloadFirmware();
        waitFor([&] { return firmwareWindowShown() || env.messages.shown().size() > messagesBefore; }, 60000);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestSigningKey key;
};

TEST_F(BridgeFirmwareDownloadTest, TheFamilyFollowsTheTypeWord) {
    // The case of the letters matters in one family and not in the other: "gmb-bridge" is still
    // Nov, while "qsc-bridge" is no longer Plt.
    const std::pair<const char*, BridgeFirmwareFamily> cases[] = {
        {"NOV-BRIDGE", BridgeFirmwareFamily::Nov},  {"gmb-bridge", BridgeFirmwareFamily::Nov},
        {"PLT-BRIDGE", BridgeFirmwareFamily::Plt},  {"QSC-BRIDGE", BridgeFirmwareFamily::Plt},
        {"KV-BRIDGE", BridgeFirmwareFamily::Plt},   {"ZE-BRIDGE", BridgeFirmwareFamily::Plt},
        {"qsc-bridge", BridgeFirmwareFamily::None}, {"SER-BRIDGE", BridgeFirmwareFamily::None},
        {"Unknown", BridgeFirmwareFamily::None},    {"", BridgeFirmwareFamily::None},
    };
    for (const auto& [type, family] : cases)
        EXPECT_EQ(bridgeDownloadFamily(QString::fromLatin1(type)), family) << type;
}

TEST_F(BridgeFirmwareDownloadTest, ASignedFileGoesToTheFirmwareWindowForTheBridgeUpgrade) {
    // An earlier, longer file of the same name is replaced.
    QDir().mkpath(firmwareFolder());
    {
        QFile old(QDir(firmwareFolder()).filePath(kNovFile));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The new file has 13 bytes. If the old one were written over without being cut, the rest
        // of the 100000 would remain and the comparison of contents would fail.
        old.write(QByteArray(100000, 'x'));
    }
    // This is the end-of-file record of the Intel HEX format, which makes a complete file with no
    // data in it.
    const QByteArray firmware = QByteArray(":00000001FF\r\n");
    for (const char* type : {"NOV-BRIDGE", "GMB-BRIDGE"}) {
        SCOPED_TRACE(type);
        // The window of the previous round has to go, or download would take it for the result of
        // this one.
        unloadAllWindows();
        // The server keeps its log over both rounds and both types fetch the same file, so the
        // check is for one request more than before.
        const qsizetype requestsBefore = server.requestsFor(kNovPath).size();
        serveSigned(kNovPath, firmware);
        download(QString::fromLatin1(type));
        ASSERT_TRUE(firmwareWindowShown()) << env.messages.texts().join(QLatin1Char('|')).toStdString();
        const QString local = QDir(firmwareFolder()).filePath(kNovFile);
        EXPECT_EQ(readAll(local), firmware);
        // The signature stays beside the file, and no other file may be left in the folder.
        EXPECT_EQ(firmwareFiles(), (QStringList{kNovFile, kNovFile + ".sig"}));
        const QList<HttpRequest> requests = server.requestsFor(kNovPath);
        ASSERT_EQ(requests.size(), requestsBefore + 1);
        EXPECT_EQ(requests.last().method, "GET");
        EXPECT_EQ(requests.last().header("User-Agent"), "KESTAL Firmware Downloader");
        EXPECT_EQ(requests.last().header("Accept"), "*.*, */*");
        EXPECT_TRUE(server.requestsFor(kPltPath).isEmpty());
        BootloaderWindow* bootloader = firmwareWindow();
        EXPECT_EQ(bootloader->filePath(), local);
        EXPECT_TRUE(control<QWidget>(bootloader, QStringLiteral("cmdUpgradeBridge"))->isVisible());
        EXPECT_FALSE(control<QWidget>(bootloader, QStringLiteral("Command2"))->isVisible());
        EXPECT_FALSE(control<QWidget>(bootloader, QStringLiteral("chkUpgradeAll"))->isVisible());
        EXPECT_FALSE(control<QWidget>(bootloader, QStringLiteral("cmdUpgradeCan"))->isVisible());
        env.messages.clear();
    }
}

TEST_F(BridgeFirmwareDownloadTest, AFailedDownloadKeepsNothingAndOpensNothing) {
    // `arrange` sets up one kind of failure on top of the state that the loop restores at the
    // start of each round.
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const QByteArray firmware = QByteArray(":00000001FF\r\n");
    const Case cases[] = {
        {"error page",
         [&] {
             server.serve(kNovPath, HttpResponse{404, "Not Found", "<html>gone</html>"});
         }},
        {"no signature", [&] { server.serve(kNovPath, firmware); }},
        {"wrong signature",
         [&] {
             server.serve(kNovPath, firmware);
             // The signature comes from the right key but covers one byte more than the file, so
             // only a check of the contents can find the mismatch.
             server.serve(kNovPath + ".sig", key.sign(firmware + "x"));
         }},
        {"stalled server",
         [&] {
             HttpResponse silent;
             silent.silent = true;
             server.serve(kNovPath, silent);
             // Once the server has the request only the download's deadline is awaited.
             server.onRequest = [this](const HttpRequest& request) {
                 // The other requests of the download, such as the one for the version list, are
                 // let through. Only the request for the file itself gets no reply.
                 if (request.target == kNovPath.toLatin1())
                     onlyDeadlinesRemain();
             };
         }},
        {"no key",
         [&] {
             serveSigned(kNovPath, firmware);
             // File and signature match here and only the key to check them is taken away. The
             // download has to fail then and may not keep the file unchecked.
             setSetting(QString::fromLatin1(kWebPublicKeyKey), QString());
         }},
        {"endless body",
         [&] {
             // The body never ends, so the download must break off by itself. The signature is in
             // place, which leaves the body as the only cause.
             server.serve(kNovPath, HttpResponse::endless());
             server.serve(kNovPath + ".sig", key.sign(firmware));
         }},
        {"endless signature",
         [&] {
             server.serve(kNovPath, firmware);
             server.serve(kNovPath + ".sig", HttpResponse::endless());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both paths go back to 404 before each case. The case without a signature relies on this,
        // as it serves the file alone.
        server.serve(kNovPath, HttpResponse{404, "Not Found"});
        server.serve(kNovPath + ".sig", HttpResponse{404, "Not Found"});
        // Undoes the case that removes the key, and the lines below undo the stalled server, so
        // the order of the cases does not matter. `arrange` has to run after all of them.
        key.install();
        env.messages.clear();
        repliesExpected();
        server.onRequest = {};
        c.arrange();
        download(QStringLiteral("NOV-BRIDGE"));
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_TRUE(env.messages.shown()[0].text.startsWith("Error Connecting\r\n\r\n"))
            << env.messages.shown()[0].text.toStdString();
        // The fixed start is 16 letters and blanks plus 4 line-end characters, 20 in all. A longer
        // text means that a reason follows it.
        EXPECT_GT(env.messages.shown()[0].text.size(), 20);
        EXPECT_EQ(env.messages.shown()[0].title, "Connection Aborted!");
        // Neither a part of the file nor a file that failed its check may stay in the folder.
        EXPECT_EQ(firmwareFiles(), QStringList());
        EXPECT_EQ(firmwareWindow(), nullptr);
    }
}

TEST_F(BridgeFirmwareDownloadTest, WithoutAReleaseOnlyThePltFamilyOpensTheWindowForAPickedFile) {
    server.serve(kVersionListPath, QByteArray("NOVBRIDGE,1,0,0\r\nPLTBRIDGE,1,0,0\r\n"));
    gBridgeType = QStringLiteral("NOV-BRIDGE");
    // Called directly and not through download(), since this case brings neither a window nor a
    // message and the wait would run its full minute.
    bridgeSeams().downloadFirmware();
    EXPECT_EQ(firmwareWindow(), nullptr);

    download(QStringLiteral("PLT-BRIDGE"));
    ASSERT_TRUE(firmwareWindowShown());
    // The window opens with no file chosen, ready for the user to pick one.
    EXPECT_EQ(firmwareWindow()->filePath(), QString());
    EXPECT_TRUE(control<QWidget>(firmwareWindow(), QStringLiteral("cmdUpgradeBridge"))->isVisible());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(server.requestsFor(kNovPath).isEmpty());
    EXPECT_TRUE(server.requestsFor(kPltPath).isEmpty());
}

TEST_F(BridgeFirmwareDownloadTest, ABridgeOfNoFamilyRefreshesTheVersionsAndFetchesNothing) {
    // The file is there to be fetched, so the missing request further down comes from the bridge
    // type and not from an empty server.
    serveSigned(kNovPath, "x");
    gBridgeType = QStringLiteral("SER-BRIDGE");
    bridgeSeams().downloadFirmware();
    // The folder is made and the version list is asked for once, even though no file follows.
    EXPECT_TRUE(QDir(firmwareFolder()).exists());
    EXPECT_EQ(server.requestsFor(kVersionListPath).size(), 1);
    EXPECT_TRUE(server.requestsFor(kNovPath).isEmpty());
    EXPECT_EQ(firmwareWindow(), nullptr);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(BridgeFirmwareDownloadTest, AFolderThatCannotBeMadeIsToldAndNothingIsFetched) {
    serveSigned(kNovPath, "x");
    {
        // A plain file now has the folder's name, so the folder cannot be created. The inner block
        // closes it before the download starts.
        QFile blocker(firmwareFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    download(QStringLiteral("NOV-BRIDGE"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Unable to creat path '" +
                                                QDir::toNativeSeparators(firmwareFolder()) +
                                                "'.  Try running as administrator.");
    EXPECT_EQ(env.messages.shown()[0].title, "Path Access error");
    // The server had the file ready, so the missing request shows that the folder is dealt with
    // before anything is fetched.
    EXPECT_TRUE(server.requestsFor(kNovPath).isEmpty());
    EXPECT_EQ(firmwareWindow(), nullptr);
}

}  // namespace
}  // namespace kestal::test

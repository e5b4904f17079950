// "upgrade" of the remote configuration window against a loopback web server: the request, the file
// kept only when whole and signed, and the firmware window prepared for the serial upgrade with the
// outcome of its file check.
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "hex_fixture.h"
#include "kvhh_window.h"
#include "maintenance/bootloader_window.h"
#include "maintenance/latest_versions.h"
#include "maintenance/web_settings.h"
#include "remote_firmware_download.h"
#include "remote_upload_fixture.h"
#include "remote_window_support.h"
#include "support/clipped_text.h"
#include "support/loopback_http_server.h"
#include "support/test_signing_key.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace kestal::test {
namespace {

// The tests click the upgrade button of a window opened by the fixture, while a local HTTP server
// answers and a test key signs what it serves. A test first sets the server's answers, then calls
// upgrade(), then checks the messages, the firmware folder, the server's request log and the
// firmware window. The answers must be in place before the click, and the version list even before
// the window opens, because opening already fetches it once. A version line of 1,2,3 leads to a
// request for KVHS_V123e.hex, which is why these paths are fixed.
const QString kVersionsPath = QStringLiteral("/software/Versions.csv");
const QString kFileName = QStringLiteral("KVHS_V123e.hex");
const QString kFilePath = QStringLiteral("/software/KVHS/KVHS_V123e.hex");
const QString kSignaturePath = kFilePath + QStringLiteral(".sig");

// A scrambled firmware file with its checksum trailer, as the maker publishes them.
QByteArray scrambledFirmware() {
    return scrambledProgram(64);
}

// The same file with a trailer that does not match it.
QByteArray firmwareWithWrongTrailer() {
    QByteArray file = scrambledFirmware();
    // Points at the first character after the last "#CS=", which is four characters long. A 0
    // there becomes 1 and anything else becomes 0, so the trailer differs whatever the checksum
    // was.
    const qsizetype digit = file.lastIndexOf("#CS=") + 4;
    file[digit] = file[digit] == '0' ? '1' : '0';
    return file;
}

class RemoteFirmwareTest : public RemoteWindowFixture {
  protected:
    RemoteFirmwareTest() {
        // A loopback answer may take a while on a busy machine.
        env.clock.setGraceMs(1000);
        // The address, the key and the version list are set before openWindow, which fetches the
        // list at once. The request counts in the tests include that first fetch.
        setSetting(QString::fromLatin1(kWebServerUrlKey), server.baseUrl());
        key.install();
        server.serve(kVersionsPath, QByteArray("KVHS,1,2,3\r\n"));
        openWindow(true);
    }

    QString firmwareFolder() const {
        return QDir(env.programFolder.path()).filePath(QStringLiteral("firmware"));
    }
    QString firmwareFile() const { return QDir(firmwareFolder()).filePath(kFileName); }
    // The files of the firmware folder, hidden ones too.
    QStringList firmwareFiles() const {
        // A missing folder gives an empty list, the same as an empty folder. Hidden files are
        // listed so that a leftover partial download would be noticed, and sorting by name keeps
        // comparisons with a fixed list stable.
        return QDir(firmwareFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Signs exactly the bytes served, so even a file with a bad checksum trailer passes the
    // signature check.
    void serveSigned(const QByteArray& file) {
        server.serve(kFilePath, file);
        server.serve(kSignaturePath, key.sign(file));
    }
    BootloaderWindow* firmwareWindow() const { return WindowRegistry::loaded<BootloaderWindow>(); }
    bool firmwareWindowShown() const { return firmwareWindow() && firmwareWindow()->isVisible(); }
    // Clicks "upgrade" and waits until the download has ended one way or the other.
    void upgrade() {
        // Counted before the click, because a message may already appear while the click is
        // handled.
        const qsizetype messagesBefore = env.messages.shown().size();
        click(window, QStringLiteral("Command7"));
        // The result of the wait is dropped, so callers must check the outcome themselves. A
        // firmware window still open from an earlier upgrade would end the wait at once.
        waitFor([&] { return firmwareWindowShown() || env.messages.shown().size() > messagesBefore; }, 20000);
    }

    LoopbackHttpServer server;
    TestSigningKey key;
};

TEST_F(RemoteFirmwareTest, ASignedFileGoesToTheFirmwareWindowForTheSerialUpgrade) {
    ASSERT_TRUE(control<QPushButton>(window, QStringLiteral("Command7"))->isEnabled());
    // An earlier, longer file of the same name leaves nothing behind.
    QDir().mkpath(firmwareFolder());
    writeFile(firmwareFile(), QByteArray(100000, 'x'));
    const QByteArray firmware = scrambledFirmware();
    serveSigned(firmware);

    upgrade();
    ASSERT_TRUE(firmwareWindowShown());
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(firmwareFile()), firmware);
    // The exact list shows that the signature stays beside the file and that no temporary file is
    // left.
    EXPECT_EQ(firmwareFiles(), (QStringList{kFileName, kFileName + ".sig"}));

    const QList<HttpRequest> requests = server.requestsFor(kFilePath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("User-Agent"), "KESTAL Firmware Downloader");
    EXPECT_EQ(requests[0].header("Accept"), "*.*, */*");
    EXPECT_EQ(server.requestsFor(kSignaturePath).size(), 1);
    // The version list was fetched again for the click.
    EXPECT_EQ(server.requestsFor(kVersionsPath).size(), 2);

    BootloaderWindow* bootloader = firmwareWindow();
    EXPECT_FALSE(control<QWidget>(bootloader, QStringLiteral("chkUpgradeAll"))->isVisible());
    EXPECT_FALSE(control<QWidget>(bootloader, QStringLiteral("cmdUpgradeBridge"))->isVisible());
    EXPECT_FALSE(control<QWidget>(bootloader, QStringLiteral("cmdUpgradeCan"))->isVisible());
    EXPECT_TRUE(control<QWidget>(bootloader, QStringLiteral("Command2"))->isVisible());
    EXPECT_EQ(bootloader->filePath(), firmwareFile());
    EXPECT_EQ(bootloader->statusText(), "Data Loaded (Checksum OK)");
    EXPECT_EQ(clippedTexts(bootloader), QStringList());
    EXPECT_EQ(clippedTexts(window), QStringList());
}

TEST_F(RemoteFirmwareTest, ASignedFileThatFailsItsCheckIsShownSo) {
    serveSigned(firmwareWithWrongTrailer());
    upgrade();
    // upgrade() may return as soon as the firmware window shows, and the checksum message can come
    // after that, so it is waited for separately.
    ASSERT_TRUE(waitFor([&] { return !env.messages.shown().isEmpty(); }, 5000));
    EXPECT_TRUE(firmwareWindowShown());
    EXPECT_EQ(env.messages.texts(), QStringList{"Checksum failed.  Please download again."});
}

TEST_F(RemoteFirmwareTest, NothingIsKeptOrHandedOverWhenTheDownloadFails) {
    // arrange changes the server or the settings on top of the loop's defaults. text is only the
    // start of the expected message, while title must match in full.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
        QString title;
    };
    const QByteArray firmware = scrambledFirmware();
    const QString notDownloaded = QStringLiteral("The firmware file KVHS_V123e.hex was not downloaded: ");
    const Case cases[] = {
        {"error page",
         [&] {
             server.serve(kFilePath, HttpResponse{404, "Not Found", "<html>gone</html>"});
         },
         notDownloaded + "the server answered 404 Not Found.", "Trouble"},
        {"another success status",
         [&] {
             // The body is whole and correctly signed, so the status alone must cause the refusal.
             server.serve(kFilePath, HttpResponse{203, "Non-Authoritative Information", firmware});
             server.serve(kSignaturePath, key.sign(firmware));
         },
         notDownloaded + "the server answered with status 203.", "Trouble"},
        {"dropped connection",
         [&] {
             // The connection is reset after 100 bytes of the body. The signature fits the whole
             // file, so only the cut can be the reason.
             HttpResponse cut{200, "OK", firmware};
             cut.closeAfterBodyBytes = 100;
             cut.resetAtCut = true;
             server.serve(kFilePath, cut);
             server.serve(kSignaturePath, key.sign(firmware));
         },
         "Error Connecting\r\n\r\n", "Connection Aborted!"},
        {"wrong signature",
         [&] {
             server.serve(kFilePath, firmware);
             // A genuine signature by the right key, but over two more bytes than the file has.
             server.serve(kSignaturePath, key.sign(firmware + "\r\n"));
         },
         notDownloaded + "the signature does not match the configured key.", "Trouble"},
        {"no signature", [&] { server.serve(kFilePath, firmware); },
         notDownloaded + "the signature file could not be downloaded: the server answered 404 Not Found.",
         "Trouble"},
        {"no key",
         [&] {
             serveSigned(firmware);
             // Takes the key away only after signing; the loop installs it again for the next
             // case.
             setSetting(QString::fromLatin1(kWebPublicKeyKey), QString());
         },
         notDownloaded + "no key for checking downloaded files is set.", "Trouble"},
        {"too large",
         [&] {
             HttpResponse large{200, "OK", firmware};
             // Announces one byte more than the limit while the body stays small, so the refusal
             // must come from the header and not from counting bytes.
             large.headers = {{"Content-Length", QByteArray::number(kMaxRemoteFirmwareBytes + 1)}};
             server.serve(kFilePath, large);
             server.serve(kSignaturePath, key.sign(firmware));
         },
         notDownloaded + "the file is too large (more than 4194304 bytes).", "Trouble"},
        {"endless body",
         [&] {
             // This body never finishes, so the download has to be stopped while data is still
             // arriving.
             server.serve(kFilePath, HttpResponse::endless());
             server.serve(kSignaturePath, key.sign(firmware));
         },
         notDownloaded + "the file is too large (more than 4194304 bytes).", "Trouble"},
        {"endless signature",
         [&] {
             server.serve(kFilePath, firmware);
             // The signature has its own, much smaller limit of 64 bytes, and the message names
             // both the signature and the reason.
             server.serve(kSignaturePath, HttpResponse::endless());
         },
         notDownloaded +
             "the signature file could not be downloaded: the file is too large (more than 64 bytes).",
         "Trouble"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window and one server, so each starts from 404 answers, an installed
        // key and no messages. The "no signature" case relies on the 404 left here for the
        // signature path.
        server.serve(kFilePath, HttpResponse{404, "Not Found"});
        server.serve(kSignaturePath, HttpResponse{404, "Not Found"});
        key.install();
        env.messages.clear();
        c.arrange();
        upgrade();
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_TRUE(env.messages.shown()[0].text.startsWith(c.text))
            << env.messages.shown()[0].text.toStdString();
        EXPECT_EQ(env.messages.shown()[0].title, c.title);
        EXPECT_EQ(firmwareFiles(), QStringList());
        // Null means the firmware window was never loaded, which is stricter than being hidden.
        EXPECT_EQ(firmwareWindow(), nullptr);
    }
}

TEST_F(RemoteFirmwareTest, TheFolderAndTheLatestVersionComeFirst) {
    serveSigned(scrambledFirmware());
    // A file where the folder belongs: its description with the path, and nothing fetched.
    writeFile(firmwareFolder(), "not a folder");
    upgrade();
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Not a directory: " + QDir::toNativeSeparators(firmwareFolder())});
    // The one request is from opening the window, so the folder is checked before the list is
    // fetched again.
    EXPECT_EQ(server.requestsFor(kVersionsPath).size(), 1);
    QFile::remove(firmwareFolder());

    // No newer version than 1.00.00: nothing more is sent.
    env.messages.clear();
    server.serve(kVersionsPath, QByteArray("KVHS,1,0,0\r\n"));
    // A plain click, since neither a message nor a window is expected and upgrade() would wait out
    // its full 20 seconds.
    click(window, QStringLiteral("Command7"));
    processPendingEvents();
    EXPECT_EQ(gLatestRemoteVersion, 10000);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(server.requestsFor(kFilePath).isEmpty());
    // The folder is created even though no download followed, so that step comes before the
    // version comparison.
    EXPECT_TRUE(QFileInfo(firmwareFolder()).isDir());

    // The folder exists now: no message, and the download runs.
    server.serve(kVersionsPath, QByteArray("KVHS,1,2,3\r\n"));
    upgrade();
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(firmwareWindowShown());
    // One request in total confirms that the two earlier clicks never asked for the file.
    EXPECT_EQ(server.requestsFor(kFilePath).size(), 1);
}

}  // namespace
}  // namespace kestal::test

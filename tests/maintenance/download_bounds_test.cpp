// What every download from the maker's web server holds to, whichever window starts it: a body stops
// at its bound as its bytes arrive and leaves no file, a redirect leaves the configured server only as
// a failure, and a file that no key could verify is not fetched at all.
#include "common/window_registry.h"
#include "download_client.h"
#include "firmware_download.h"
#include "link/tools_window.h"
#include "signature_check.h"
#include "tools_downloads.h"
#include "upgrade_fixture.h"
#include "version_check.h"
#include "web_upgrade_window.h"

#include <QPushButton>
#include <QTcpServer>

namespace kestal::test {
#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, while Clang answers through __has_feature, so
// both spellings are asked for.
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
constexpr bool kSanitizedBuild = __has_feature(address_sanitizer);
#else
constexpr bool kSanitizedBuild = false;
#endif

namespace {

// The digits 153 go with the row TZ4,1,5,3 that the fixture's version list serves. Change one and
// the other has to follow, or the firmware download asks for a file that the tests do not serve.
const QString kFirmwarePath = QStringLiteral("/software/TZ4/TZ4_V153e.hex");
const QString kListPath = QStringLiteral("/software/Versions.csv");
// The program's bound in these tests: small, so that passing it takes little time.
constexpr qint64 kProgramBound = 1024 * 1024;
// Differs from the program's bound on purpose of telling them apart: a refusal quotes 4194304
// bytes here and 1048576 there, so a path that used the wrong bound would fail its text
// comparison.
constexpr qint64 kFirmwareBound = 4 * 1024 * 1024;
// What may be on its way (socket buffers of both ends, the network layer's) when the client stops.
constexpr qint64 kInFlight = 32 * 1024 * 1024;

// The ways a file comes from the server.
enum class Path { WebUpgrade, DeveloperUpgrade, GetUpdate, Firmware };

// Runs a download by whichever path a case names and offers the checks that the paths have in
// common. The parameterized suites below derive from it and add only their case type.
class DownloadBoundsTest : public UpgradeFixture {
  protected:
    // Runs anew for each test, before a window is opened, so the small bound and the version list
    // are in place when a download starts. A test that needs other values overwrites them
    // afterwards.
    DownloadBoundsTest() {
        setSetting(QString::fromLatin1(kWebMaxProgramBytesKey), kProgramBound);
        server.serve(kListPath, QByteArray("TZ4,1,5,3\r\n"));
    }
    // A wait that ran out of time can leave the firmware download going. It is aborted here, while
    // the base fixture and its server still exist.
    ~DownloadBoundsTest() override { firmware.abort(); }

    // The three program paths fetch the same server file and share one bound; the firmware alone
    // has its own of both.
    static QString serverPathOf(Path path) {
        return path == Path::Firmware ? kFirmwarePath : kUpgradeServerPath;
    }
    static qint64 boundOf(Path path) { return path == Path::Firmware ? kFirmwareBound : kProgramBound; }

    // Starts a download the way its window does and waits until the user has been told its end.
    void download(Path path) {
        // The web upgrade's window has to be shown before its button can be looked up. The
        // developer upgrade and the update share the tools window and differ only in the button
        // pressed, and the firmware is started without a window.
        switch (path) {
            case Path::WebUpgrade:
                showWebUpgradeWindow();
                click(WindowRegistry::loaded<WebUpgradeWindow>(), "cmdUpgrade");
                break;
            case Path::DeveloperUpgrade:
                click(WindowRegistry::instance<ToolsWindow>(), "cmdUpgrade");
                break;
            case Path::GetUpdate:
                click(WindowRegistry::instance<ToolsWindow>(), "cmdGetUpdate");
                break;
            case Path::Firmware:
                firmware.start();
                break;
        }
        // The first message box ends the wait. A test that downloads more than once must therefore
        // clear the messages in between, or the next call would return at once on the old box.
        waitFor([this] { return !env.messages.shown().isEmpty(); }, 10 * kDownloadStallMs);
    }
    static void click(const QWidget* window, const char* name) {
        // The button is found by its object name, so renaming it in the window breaks these tests
        // at run time, not at compile time. The assertion leaves click() alone: the caller still
        // goes on to its wait.
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Every file of the program folder and of the firmware folder, hidden ones too.
    QStringList filesLeft() const {
        // Firmware files are listed with their folder in front, so a failed comparison shows where
        // a file was left. A firmware folder that does not exist adds nothing to the list.
        QStringList files = folderFiles();
        for (const QString& name : QDir(folderPath(kFirmwareFolderName))
                                       .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            files.append(kFirmwareFolderName + u'/' + name);
        return files;
    }

    // Builds the description that the firmware member is initialized with, which happens before
    // the body of the fixture's constructor runs.
    static FirmwareSource firmwareSource() {
        FirmwareSource source;
        source.serverFolder = QStringLiteral("/software/TZ4");
        source.filePrefix = QStringLiteral("TZ4_V");
        // The address is handed over and not a number, because the fixture builds this before its
        // test has read a version list.
        source.latestVersion = &gLatestTz4Version;
        source.maxBytes = kFirmwareBound;
        source.checkShowsErrors = false;
        source.failureTitle = QStringLiteral("Trouble");
        return source;
    }

    FirmwareDownload firmware{firmwareSource()};
};

// One path together with which of its two files never ends. The message is compared whole, so it
// has to match to the last character.
struct EndlessCase {
    const char* name;
    Path path;
    bool endlessSignature;  // otherwise the file itself never ends
    QString message;        // how the window tells it
};

class EndlessBodyTest : public DownloadBoundsTest, public ::testing::WithParamInterface<EndlessCase> {};

// Serves one endless body and one ordinary one, then checks the three things a stopped download
// owes: one message, little traffic and no file.
TEST_P(EndlessBodyTest, StopsAtItsBoundAndLeavesNoFile) {
    const EndlessCase& c = GetParam();
    // Without a usable key the download would be refused before its first request, and the bound
    // would not be reached.
    key.install();
    const HttpResponse endless = HttpResponse::endless();
    const QString path = serverPathOf(c.path);
    // The file that is not endless is an ordinary one: the script itself, or a signature made for
    // it. That leaves the endless body as the reason for the refusal.
    if (c.endlessSignature) {
        server.serve(path, kUpgradeScript);
        server.serve(path + QStringLiteral(".sig"), endless);
    } else {
        server.serve(path, endless);
        server.serve(path + QStringLiteral(".sig"), key.sign(kUpgradeScript));
    }

    download(c.path);

    EXPECT_EQ(env.messages.texts(), QStringList{c.message});
    // The server may have generated the bound plus what was in flight: 1 MiB + 32 MiB = 33 MiB for
    // a program, 4 + 32 = 36 MiB for the firmware. The signature's 64 bytes are too few to matter,
    // so 0 stands for them.
    EXPECT_LT(server.generatedBytesSent(), (c.endlessSignature ? 0 : boundOf(c.path)) + kInFlight);
    // Lets events that are still queued run first, so that the listing shows what finally remains.
    processPendingEvents();
    EXPECT_EQ(filesLeft(), QStringList());
    // A refused download must not disturb the rest of the program: the link stays up and nobody
    // asks the program to quit.
    EXPECT_TRUE(linkStillUp());
    EXPECT_EQ(quitRequests, 0);
}

const QString kFirmwareRefused = QStringLiteral("The firmware file TZ4_V153e.hex was not downloaded: ");
const QString kProgramTooLarge =
    QStringLiteral("Upgrade failed: the file is too large (more than 1048576 bytes).");
// The signature has a bound of its own, 64 bytes, which does not move with the program's setting.
const QString kSignatureTooLarge = QStringLiteral(
    "Upgrade failed: the signature file could not be downloaded: the file is too large (more than 64 "
    "bytes).");

// The get_update row expects a completion text where the others expect a failure, so for it the
// byte count and the empty folders carry the proof. Case names become part of the test names,
// where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Downloads, EndlessBodyTest,
    ::testing::Values(
        EndlessCase{"web_upgrade", Path::WebUpgrade, false, kProgramTooLarge},
        EndlessCase{"web_upgrade_signature", Path::WebUpgrade, true, kSignatureTooLarge},
        EndlessCase{"developer_upgrade", Path::DeveloperUpgrade, false, kProgramTooLarge},
        EndlessCase{"developer_upgrade_signature", Path::DeveloperUpgrade, true, kSignatureTooLarge},
        // A read that brought no file completes without a name.
        EndlessCase{"get_update", Path::GetUpdate, false, QStringLiteral("Download Complete")},
        EndlessCase{"firmware", Path::Firmware, false,
                    kFirmwareRefused + QStringLiteral("the file is too large (more than 4194304 bytes).")},
        EndlessCase{"firmware_signature", Path::Firmware, true,
                    kFirmwareRefused + QStringLiteral("the signature file could not be downloaded: the file "
                                                      "is too large (more than 64 bytes).")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadBoundsTest, TheProgramsBoundIsASettingWithADefaultWellAboveIt) {
    // An unset value, zero, a negative number and a number with a unit all give the default: "64M"
    // is read neither as 64 nor as 64 MiB. Blanks around a number are ignored, so " 2048 " gives
    // 2048.
    const std::pair<QVariant, qint64> cases[] = {
        {QVariant(), kDefaultMaxProgramBytes},
        {QStringLiteral("500000000"), 500000000},
        {QStringLiteral(" 2048 "), 2048},
        {QStringLiteral("0"), kDefaultMaxProgramBytes},
        {QStringLiteral("-5"), kDefaultMaxProgramBytes},
        {QStringLiteral("64M"), kDefaultMaxProgramBytes},
    };
    for (const auto& [value, bound] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        setSetting(QString::fromLatin1(kWebMaxProgramBytesKey), value);
        EXPECT_EQ(webMaxProgramBytes(), bound);
    }
    // Only a program as users get it says how large one is: without debug information (which makes it
    // many times larger), and not sanitized (which does too).
    if (!kSanitizedBuild)
        EXPECT_GT(kDefaultMaxProgramBytes, 8 * QFileInfo(QStringLiteral(KESTAL_SHIPPED_PROGRAM)).size());
}

// A program of exactly the bound is taken; one byte more is not.
TEST_F(DownloadBoundsTest, TheBoundItselfIsAllowed) {
    key.install();
    // Replaces the fixture's 1 MiB, so that programs right at the edge stay small.
    setSetting(QString::fromLatin1(kWebMaxProgramBytesKey), 4096);
    for (const qint64 size : {4096, 4097}) {
        SCOPED_TRACE(size);
        // Fills the script up with '#' to exactly the wanted size, which needs a script shorter
        // than 4096 bytes. Both sizes get a valid signature, so the one extra byte is all that can
        // tell them apart.
        const QByteArray program = kUpgradeScript + QByteArray(size - kUpgradeScript.size(), '#');
        HttpResponse withoutLength;
        withoutLength.body = program;
        // With no length announced, the client can find the 4097th byte only by counting what
        // arrives.
        withoutLength.sendContentLength = false;
        server.serve(kUpgradeServerPath, withoutLength);
        server.serve(kUpgradeServerPath + QStringLiteral(".sig"), key.sign(program));
        env.messages.clear();
        // The accepted program ends in a question, and Cancel keeps the test from going on to the
        // upgrade itself.
        env.messages.answers = {MessageAnswer::Cancel};
        download(Path::WebUpgrade);
        EXPECT_EQ(env.messages.texts(),
                  QStringList{size == 4096 ? QStringLiteral("Download Complete. Press OK to upgrade.")
                                           : QStringLiteral("Upgrade failed: the file is too large (more "
                                                            "than 4096 bytes).")});
    }
}

// Holds only the beginning of the message, because the reason that follows is not pinned down
// here.
struct RedirectCase {
    const char* name;
    Path path;
    QString message;  // the start of what the user is told
};

class CrossOriginRedirectTest : public DownloadBoundsTest,
                                public ::testing::WithParamInterface<RedirectCase> {
  protected:
    // Sends the file and its signature to `elsewhere`, which has them both, signed.
    void redirectTo(LoopbackHttpServer& elsewhere, const QString& path) {
        // Both files are redirected, and the other server holds a pair that would verify. A client
        // that followed would thus succeed and be noticed, instead of failing for some other
        // reason.
        for (const QString& file : {path, path + QStringLiteral(".sig")})
            server.serve(file, HttpResponse::redirectTo(elsewhere.baseUrl() + file));
        elsewhere.serve(path, kUpgradeScript);
        elsewhere.serve(path + QStringLiteral(".sig"), key.sign(kUpgradeScript));
    }
};

// The message alone would not show that the redirect was refused in time, so the other server's
// own list of requests is checked as well.
TEST_P(CrossOriginRedirectTest, IsAFailureAndTheOtherServerIsNeverAsked) {
    const RedirectCase& c = GetParam();
    key.install();
    // Another port on the same host, and another host.
    LoopbackHttpServer otherPort;
    // The IPv6 loopback address gives the URL a different host without leaving the machine.
    LoopbackHttpServer otherHost{QHostAddress(QHostAddress::LocalHostIPv6)};
    ASSERT_NE(otherHost.port(), 0) << "no IPv6 loopback";
    for (LoopbackHttpServer* elsewhere : {&otherPort, &otherHost}) {
        SCOPED_TRACE(elsewhere->baseUrl().toStdString());
        env.messages.clear();
        redirectTo(*elsewhere, serverPathOf(c.path));
        download(c.path);
        // Ends the test here if the count is wrong, since the next line reads the first text.
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_TRUE(env.messages.texts()[0].startsWith(c.message)) << env.messages.texts()[0].toStdString();
        // The refusal has to come before a request goes out: fetching the file and then discarding
        // it would fail here.
        EXPECT_TRUE(elsewhere->requests().isEmpty());
        processPendingEvents();
        EXPECT_EQ(filesLeft(), QStringList());
    }
    EXPECT_EQ(quitRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(Downloads, CrossOriginRedirectTest,
                         ::testing::Values(RedirectCase{"web_upgrade", Path::WebUpgrade,
                                                        QStringLiteral("Upgrade failed")},
                                           RedirectCase{"developer_upgrade", Path::DeveloperUpgrade,
                                                        QStringLiteral("Upgrade failed")},
                                           RedirectCase{"firmware", Path::Firmware, kFirmwareRefused}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadBoundsTest, TheVersionListComesOnlyFromTheConfiguredServer) {
    LoopbackHttpServer otherPort;
    LoopbackHttpServer otherHost{QHostAddress(QHostAddress::LocalHostIPv6)};
    for (LoopbackHttpServer* elsewhere : {&otherPort, &otherHost}) {
        SCOPED_TRACE(elsewhere->baseUrl().toStdString());
        // These versions are higher than the configured server's, so a followed redirect would
        // show in the globals: 9,9,9 would be stored as 90909.
        elsewhere->serve(kListPath, QByteArray("KESTAL,99,0,0\r\nTZ4,9,9,9\r\n"));
        // Takes the place of the list that the fixture's constructor put at this path.
        server.serve(kListPath, HttpResponse::redirectTo(elsewhere->baseUrl() + kListPath));
        env.messages.clear();
        checkLatest(true, false);
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_TRUE(env.messages.texts()[0].startsWith(QStringLiteral("Cannot connect to the Kivo Server (")))
            << env.messages.texts()[0].toStdString();
        EXPECT_TRUE(elsewhere->requests().isEmpty());
        // Both versions still being 0 shows that no row of the other server's list was taken over.
        EXPECT_EQ(gLatestProgramVersion, 0);
        EXPECT_EQ(gLatestTz4Version, 0);
    }

    // Within the server a redirect is followed.
    server.serve(QStringLiteral("/software/moved.csv"), QByteArray("TZ4,1,5,3\r\n"));
    // The target is a bare path, which is resolved against the server that sent the redirect and
    // so stays on it.
    server.serve(kListPath, HttpResponse::redirectTo(QStringLiteral("/software/moved.csv")));
    env.messages.clear();
    checkLatest(false, true);
    // The three parts of the row are packed two decimal digits each: 1 * 10000 + 5 * 100 + 3 =
    // 10503.
    EXPECT_EQ(gLatestTz4Version, 10503);
}

// A refusal has one of two causes here: a server that cannot be reached, or a signature made with
// a key other than the configured one.
struct RefusalCase {
    const char* name;
    Path path;
    bool serverGone;  // otherwise the file is signed with another key
    QString message;  // the last box the user is told
};

class RefusalReasonTest : public DownloadBoundsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalReasonTest, TheBoxNamesWhyTheDownloadWasRefused) {
    const RefusalCase& c = GetParam();
    key.install();
    const QString path = serverPathOf(c.path);
    // This key signs the file but is not installed, so the signature is well formed and still does
    // not match.
    TestSigningKey other;
    server.serve(path, kUpgradeScript);
    server.serve(path + QStringLiteral(".sig"), other.sign(kUpgradeScript));
    if (c.serverGone) {
        // A loopback port that nothing listens on any more.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        // The port has to be read before close(), because a closed QTcpServer reports 0.
        const quint16 port = closed.serverPort();
        closed.close();
        setSetting(QString::fromLatin1(kWebServerUrlKey), QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    download(c.path);
    // download() returns at the first box. Running the queued events lets a later one arrive
    // before the last box is read.
    processPendingEvents();
    ASSERT_FALSE(env.messages.shown().isEmpty());
    EXPECT_EQ(env.messages.texts().last(), c.message);
    EXPECT_EQ(filesLeft(), QStringList());
    EXPECT_EQ(quitRequests, 0);
}

// The words in parentheses come from the network layer's description of the error, not from the
// window.
const QString kNotReached =
    QStringLiteral("Upgrade failed: the server could not be reached (Connection refused).");
// The bare reason, without a full stop. The rows below put each window's own opening before it and
// the stop after it.
const QString kOtherKey = QStringLiteral("the signature does not match the configured key");

INSTANTIATE_TEST_SUITE_P(
    Downloads, RefusalReasonTest,
    ::testing::Values(RefusalCase{"web_upgrade_unreachable", Path::WebUpgrade, true, kNotReached},
                      RefusalCase{"developer_upgrade_unreachable", Path::DeveloperUpgrade, true, kNotReached},
                      RefusalCase{"web_upgrade_other_key", Path::WebUpgrade, false,
                                  QStringLiteral("Upgrade failed: ") + kOtherKey + u'.'},
                      RefusalCase{"developer_upgrade_other_key", Path::DeveloperUpgrade, false,
                                  QStringLiteral("Upgrade failed: ") + kOtherKey + u'.'},
                      RefusalCase{"firmware_other_key", Path::Firmware, false,
                                  kFirmwareRefused + kOtherKey + u'.'}),
    [](const auto& info) { return std::string(info.param.name); });

// The message holds a %1, which the test fills with the reason that belongs to each unusable key.
struct NoKeyCase {
    const char* name;
    Path path;
    QString message;
};

class NoUsableKeyTest : public DownloadBoundsTest, public ::testing::WithParamInterface<NoKeyCase> {};

TEST_P(NoUsableKeyTest, NothingThatWouldBeRefusedIsDownloaded) {
    const NoKeyCase& c = GetParam();
    const QString path = serverPathOf(c.path);
    server.serve(path, kUpgradeScript);
    server.serve(path + QStringLiteral(".sig"), key.sign(kUpgradeScript));
    // An unset key has a reason of its own, and the two malformed ones share another. The last is
    // a real key cut to its first 62 hex digits, 31 bytes: still valid hex, but too short.
    const std::pair<QString, QString> keys[] = {
        {QString(), QStringLiteral("no key for checking downloaded files is set")},
        {QStringLiteral("not a key"), QStringLiteral("the key for checking downloaded files is not valid")},
        {key.publicKeyHex().left(62), QStringLiteral("the key for checking downloaded files is not valid")},
    };
    for (const auto& [configured, reason] : keys) {
        SCOPED_TRACE(configured.toStdString());
        // Sets the key directly and leaves out key.install(), which would configure a usable one.
        setSetting(QString::fromLatin1(kWebPublicKeyKey), configured);
        env.messages.clear();
        download(c.path);
        EXPECT_EQ(env.messages.texts(), QStringList{c.message.arg(reason)});
        // The server's record is not cleared between rounds, so an empty one covers this key and
        // those before it. Neither the file nor its signature may be asked for.
        EXPECT_TRUE(server.requestsFor(path).isEmpty());
        EXPECT_TRUE(server.requestsFor(path + QStringLiteral(".sig")).isEmpty());
        EXPECT_EQ(filesLeft(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, NoUsableKeyTest,
    ::testing::Values(NoKeyCase{"web_upgrade", Path::WebUpgrade, QStringLiteral("Upgrade failed: %1.")},
                      NoKeyCase{"developer_upgrade", Path::DeveloperUpgrade,
                                QStringLiteral("Upgrade failed: %1.")},
                      NoKeyCase{"firmware", Path::Firmware, kFirmwareRefused + QStringLiteral("%1.")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestal::test

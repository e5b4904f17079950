/*
 * Drives the web upgrade window by mouse clicks against a loopback HTTP server and checks what the
 * user is told, which files stay in the program folder, and whether the link and the program go
 * on. A click on "Upgrade" leads through the rights and busy checks, the download and the
 * signature check to the placed file and the question whether to start it. The tests end that path
 * at different points. Message boxes are recorded and answered from env.messages, so queued
 * answers must be set before the click.
 */
#include "web_upgrade_window.h"
#include "common/window_registry.h"
#include "download_client.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "tools_downloads.h"
#include "upgrade_fixture.h"
#include "web_upgrade.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kestal::test {
namespace {

class WebUpgradeWindowTest : public UpgradeFixture {
  protected:
    // The window is opened anew for each test, and the pointer is fetched from the registry rather
    // than created here.
    WebUpgradeWindowTest() {
        showWebUpgradeWindow();
        window = WindowRegistry::loaded<WebUpgradeWindow>();
    }

    template <class W>
    W* control(const char* name) {
        // A name that is not found fails the test with that name, and the caller then gets null.
        auto* found = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clicks "Upgrade" and waits until the window has shown its outcome.
    void upgrade() {
        QTest::mouseClick(control<QPushButton>("cmdUpgrade"), Qt::LeftButton);
        // The wait ends as soon as one message has been recorded. A test that upgrades a second
        // time must therefore clear the messages first, or this returns at once on the old one.
        waitFor([this] { return !env.messages.shown().isEmpty(); }, 10 * kDownloadStallMs);
    }

    WebUpgradeWindow* window = nullptr;
};

TEST_F(WebUpgradeWindowTest, ShowsItsControlsByName) {
    EXPECT_EQ(window->objectName(), QStringLiteral("frmWebUpgrade"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Web Upgrade"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(control<QLabel>("lblMessage")->text(),
              QStringLiteral(
                  "NOTE: For Vista/Windows 7 Kestal must be run as Administrator for Web Upgrade to work."));
    EXPECT_EQ(control<QLabel>("lblStatus")->text(), QString());
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_EQ(control<QPushButton>("cmdUpgrade")->text(), QStringLiteral("Upgrade"));
    EXPECT_EQ(control<QPushButton>("cmdCancel")->text(), QStringLiteral("cancel"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
}

TEST_F(WebUpgradeWindowTest, ASignedUpgradeIsPlacedStartedAndTheProgramEndsInOrder) {
    key.install();
    serveUpgrade(&key);
    // Taken before the upgrade so that its counter can show that open editing was submitted once
    // on the way to the program's end.
    auto* editing = WindowRegistry::instance<EditingWindow>();

    upgrade();

    EXPECT_EQ(editing->submitted, 1);
    // Asserted rather than expected, because the next line takes the first element.
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& question = env.messages.shown()[0];
    EXPECT_EQ(question.text, QStringLiteral("Download Complete. Press OK to upgrade."));
    EXPECT_EQ(question.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.title, programTitle());
    // The placed script runs as a process of its own, so its marker has to be waited for before it
    // is read.
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(readFile(marker()), "/UPGRADE\n");
    const QFileInfo placed(folderPath(QStringLiteral("kivoUpdate")));
    EXPECT_TRUE(placed.isExecutable());
    EXPECT_EQ(readFile(placed.filePath()), kUpgradeScript);
    EXPECT_TRUE(linkClosedTheOrderlyWay());
    EXPECT_EQ(quitRequests, 1);
    // One arg() call fills both %1 places, so received and total must be the same size.
    EXPECT_EQ(control<QLabel>("lblStatus")->text(),
              QStringLiteral("%1 of %1 bytes.").arg(kUpgradeScript.size()));
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 100);
    const QList<HttpRequest> requests = server.requests();
    // One request is for the upgrade and one for its signature.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("User-Agent"), "KESTAL Upgrade Downloader");
}

struct RefusedCase {
    const char* name;
    // Together the three flags choose the signature: signatureServed decides whether there is one
    // at all, and signedByOther counts only when there is.
    bool keyInstalled;
    bool signedByOther;
    bool signatureServed;
    QString reason;  // what the box says after "Upgrade failed: "
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one the window fixture already has.
class RefusedUpgradeTest : public WebUpgradeWindowTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedUpgradeTest, NothingIsPlacedOrStartedAndTheProgramGoesOn) {
    const RefusedCase& c = GetParam();
    if (c.keyInstalled)
        key.install();
    // This key is never installed, so a signature made with it cannot match the configured one.
    TestSigningKey other;
    serveUpgrade(!c.signatureServed ? nullptr : c.signedByOther ? &other : &key);

    upgrade();

    ASSERT_EQ(env.messages.texts(), QStringList{upgradeFailedText(c.reason)});
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(env.messages.shown()[0].title, programTitle());
    // Neither the upgrade nor its signature may be left behind by a refused download.
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    EXPECT_TRUE(linkStillUp());
    EXPECT_EQ(quitRequests, 0);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, RefusedUpgradeTest,
    ::testing::Values(RefusedCase{"unsigned", true, false, false,
                                  QStringLiteral("the signature file could not be "
                                                 "downloaded: the server answered 404 Not Found")},
                      RefusedCase{"wrongly_signed", true, true, true,
                                  QStringLiteral("the signature does not match the configured key")}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the folder's sync refused, after the signature (the first placed) or the program took its name:
// the upgrade is placed, whole, and the words say only that the one file's lasting through a power
// loss is not assured; then the upgrade is offered as ever.
TEST_F(WebUpgradeWindowTest, AnUpgradeWhoseFolderSyncIsRefusedIsPlacedAndSaidToBeNotAssured) {
    key.install();
    serveUpgrade(&key);
    // The number tells which sync of the folder is refused: the first follows the signature's
    // placing, the second the program's.
    for (const auto& [nth, name] : {std::pair(1, "kivoUpdate.sig"), std::pair(2, "kivoUpdate")}) {
        SCOPED_TRACE(name);
        env.messages.clear();
        // Answers are used in order: Ok for the warning, Cancel for the offer. Cancelling keeps
        // the program from quitting, so the second pass can run in the same window.
        env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Cancel};
        {
            const FailingSync disk({RefusedCall::Sync, nth, EIO}, env.programFolder.path(), kTheFolderItself);
            upgrade();
            // upgrade() returns at the first message, which is the warning here; the offer that
            // follows needs its own wait.
            waitFor([this] { return env.messages.shown().size() >= 2; }, kDownloadStallMs);
            EXPECT_TRUE(disk.refused());
        }
        EXPECT_EQ(env.messages.texts(),
                  (QStringList{test::unassuredWords(folderPath(QString::fromLatin1(name))),
                               QStringLiteral("Download Complete. Press OK to upgrade.")}));
        ASSERT_EQ(env.messages.shown().size(), 2);
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(readFile(folderPath(QStringLiteral("kivoUpdate"))), kUpgradeScript);
        EXPECT_EQ(folderFiles(),
                  (QStringList{QStringLiteral("kivoUpdate"), QStringLiteral("kivoUpdate.sig")}));
        EXPECT_EQ(quitRequests, 0);
    }
}

TEST_F(WebUpgradeWindowTest, CancelKeepsTheVerifiedFileAndTheNextUpgradeDeletesIt) {
    key.install();
    serveUpgrade(&key);
    env.messages.answers = {MessageAnswer::Cancel};
    upgrade();
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Download Complete. Press OK to upgrade.")});
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("kivoUpdate"), QStringLiteral("kivoUpdate.sig")}));
    EXPECT_TRUE(linkStillUp());
    EXPECT_EQ(quitRequests, 0);

    // The server has nothing now: the old download is gone all the same.
    server.serve(kUpgradeServerPath, HttpResponse{404, "Not Found"});
    // Without this the next upgrade() would see the first run's question and return before the new
    // outcome.
    env.messages.clear();
    upgrade();
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral("Upgrade failed: the server answered 404 Not Found.")});
    // The download failed, yet the earlier files are gone, so their deletion does not depend on a
    // new file arriving.
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(WebUpgradeWindowTest, RequiresTheRightsTheSwapNeedsBeforeDownloading) {
    serveUpgrade(&key);
    // Stands in for the real check of the folder's rights and denies them, whatever account runs
    // the test.
    window->upgrade().accessCheck = [](const QString&, const QString&) { return false; };
    upgrade();
    EXPECT_EQ(env.messages.texts(),
              QStringList{
                  QStringLiteral("Must be run as Administrator to upgrade version.  Right hand click on the "
                                 "icon and choose 'Run as administrator'")});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Require Admin"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WebUpgradeWindowTest, RefusesWhileTheLinkWindowDownloads) {
    keepToolsClientBusy();
    upgrade();
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Process busy")});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Information"));
    // Counts the upgrade's own path, so requests the busy client makes for other paths do not
    // matter.
    EXPECT_EQ(server.requestsFor(kUpgradeServerPath).size(), 0);
}

TEST_F(WebUpgradeWindowTest, CancelStopsTheDownloadAndKeepsTheTexts) {
    key.install();
    HttpResponse slow;
    slow.body = QByteArray(100000, 'p');
    // Ten chunks of 10000 bytes give the bar values between 0 and 100, which leaves time to cancel
    // partway.
    slow.chunkBytes = 10000;
    server.serve(kUpgradeServerPath, slow);
    // The signature is valid, so Cancel alone can be the reason that nothing gets placed.
    server.serve(kUpgradeServerPath + QStringLiteral(".sig"), key.sign(slow.body));
    QTest::mouseClick(control<QPushButton>("cmdUpgrade"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>("lblStatus")->text(), QStringLiteral("Requesting data"));
    waitFor([this] { return control<QProgressBar>("ProgressBar1")->value() > 0; }, kDownloadStallMs);
    QTest::mouseClick(control<QPushButton>("cmdCancel"), Qt::LeftButton);
    const QString status = control<QLabel>("lblStatus")->text();
    EXPECT_TRUE(status.endsWith(QStringLiteral(" of 100000 bytes."))) << status.toStdString();
    // Lets events already queued by the download run; a late one must not overwrite the status
    // text left by Cancel.
    processPendingEvents();
    EXPECT_EQ(control<QLabel>("lblStatus")->text(), status);
    EXPECT_EQ(clippedTexts(window), QStringList());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST(ProgressPercentTest, RoundsHalvesToEvenWithinTheBar) {
    EXPECT_EQ(progressPercent(1, 8), 12);  // 12.5
    EXPECT_EQ(progressPercent(3, 8), 38);  // 37.5
    // Byte counts beyond 32 bits must work: 5,000,000,000 of 10,000,000,000 is 50.
    EXPECT_EQ(progressPercent(5'000'000'000LL, 10'000'000'000LL), 50);
    // An unknown total of 0, or more bytes received than the total, gives no percentage instead of
    // a value outside the bar.
    EXPECT_EQ(progressPercent(10, 0), std::nullopt);
    EXPECT_EQ(progressPercent(11, 10), std::nullopt);
}

}  // namespace
}  // namespace kestal::test

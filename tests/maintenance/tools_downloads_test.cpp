/*
 * Clicks the download buttons of the link tools window against a loopback server and checks what
 * is stored, shown and started. A signed upgrade is downloaded, started as a separate script, and
 * followed by an orderly link close and one quit request. A refused upgrade must leave the folder
 * empty, the link up and the program running. The other buttons fetch a file or the version list
 * and go no further. The tests share one download client, whose busy state blocks a new upgrade.
 */
#include "tools_downloads.h"
#include "common/window_registry.h"
#include "download_client.h"
#include "link/tools_window.h"
#include "main_window_seams.h"
#include "support/failing_sync.h"
#include "upgrade_fixture.h"
#include "web_upgrade_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kestal::test {
namespace {

class ToolsDownloadsTest : public UpgradeFixture {
  protected:
    ToolsDownloadsTest() { tools = WindowRegistry::instance<ToolsWindow>(); }

    // A failed assertion leaves this helper but not the calling test, which runs on to its own
    // checks.
    void click(const char* name) {
        auto* button = tools->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString progressLabel() const { return tools->findChild<QLabel*>(QStringLiteral("lblProgress"))->text(); }

    ToolsWindow* tools = nullptr;
};

TEST_F(ToolsDownloadsTest, UpgradeStartsASignedDownloadAndShowsProgressInTheUpgradeWindow) {
    key.install();
    serveUpgrade(&key);
    showWebUpgradeWindow();

    click("cmdUpgrade");

    // The script runs in its own process, so its marker file can appear some time after the click
    // has returned.
    ASSERT_TRUE(waitForMarker());
    // The script prints each argument on a line of its own, so this one line proves that it got
    // exactly one argument.
    EXPECT_EQ(readFile(marker()), "/UPGRADE\n");
    EXPECT_TRUE(QFileInfo(folderPath(QStringLiteral("kivoUpgrade"))).isExecutable());
    EXPECT_TRUE(linkClosedTheOrderlyWay());
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(toolsDownloadClient().downloadBusy(), kDownloadStored);
    auto* window = WindowRegistry::loaded<WebUpgradeWindow>();
    // The status counts the 56 bytes of the script; the signature fetched with it does not show in
    // the number.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(),
              QStringLiteral("Received %1 bytes.").arg(kUpgradeScript.size()));
    EXPECT_EQ(window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 100);
    // The program is requested before its signature, and is stored here without the ending that
    // its name has on the server.
    EXPECT_EQ(server.requests()[0].target, "/software/webupgd/kivoUpgrade.exe");
}

struct RefusedCase {
    const char* name;
    QByteArray program;
    // When false, the server has nothing under the signature's name and answers 404, which becomes
    // part of the reason shown.
    bool signatureServed;
    QString reason;  // what the box says after "Upgrade failed: "
};

class ToolsUpgradeRefusedTest : public ToolsDownloadsTest,
                                public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ToolsUpgradeRefusedTest, FailsAsTroubleAndLeavesNoProgramToSwapIn) {
    key.install();
    serveUpgrade(GetParam().signatureServed ? &key : nullptr, GetParam().program);
    click("cmdUpgrade");
    // There is no wait after the click: the refusal must already be on screen when the click
    // returns.
    EXPECT_EQ(env.messages.texts(), QStringList{upgradeFailedText(GetParam().reason)});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    // Neither the program, its signature nor a partly written file may stay behind.
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    EXPECT_TRUE(linkStillUp());
    EXPECT_EQ(quitRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, ToolsUpgradeRefusedTest,
    ::testing::Values(RefusedCase{"unsigned", kUpgradeScript, false,
                                  QStringLiteral("the signature file could not be downloaded: the server "
                                                 "answered 404 Not Found")},
                      // A page the server sends with success, signed or not, is never started.
                      RefusedCase{"error_page", "<!DOCTYPE HTML PUBLIC>\r\n<html>Moved</html>\r\n", true,
                                  QStringLiteral("the server sent an error page in place of the program")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolsDownloadsTest, UpgradeRefusesWhileBusy) {
    keepToolsClientBusy();
    click("cmdUpgrade");
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Process busy")});
    // The click is turned away before anything is sent, so the server sees no request for the
    // upgrade.
    EXPECT_EQ(server.requestsFor(kUpgradeServerPath).size(), 0);
}

TEST_F(ToolsDownloadsTest, GetUpdateShowsProgressAndCompletionOnly) {
    // No signature is served, and the download still completes: this button does not ask for one,
    // unlike the upgrade.
    serveUpgrade(nullptr);
    click("cmdGetUpdate");
    waitFor([this] { return !env.messages.shown().isEmpty(); }, kDownloadStallMs);
    const int size = kUpgradeScript.size();
    // Both places are marked %1, so one arg call fills them with the same number: 56 bytes
    // received of 56 gives "DERUZIRA56 : 56".
    EXPECT_EQ(progressLabel(), QStringLiteral("DERUZIRA%1 : %1").arg(size));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(
        env.messages.texts()[0].startsWith(QStringLiteral("Download Complete") + env.programFolder.path()));
    EXPECT_EQ(quitRequests, 0);
    EXPECT_TRUE(linkStillUp());
}

// Only the folder's sync refused, after the download took its name (its signature first, then the
// program): it is stored, whole, the words say only that that file's lasting through a power loss is not
// assured, and the upgrade goes on as ever.
TEST_F(ToolsDownloadsTest, AnUpgradeWhoseFolderSyncIsRefusedIsStoredSaidToBeNotAssuredAndStarted) {
    key.install();
    serveUpgrade(&key);
    {
        // The first sync of the folder fails with EIO. The signature takes its name before the
        // program does, so the message expected below names the .sig file.
        const FailingSync disk({RefusedCall::Sync, 1, EIO}, env.programFolder.path(), kTheFolderItself);
        click("cmdUpgrade");
        // Shows that the refusal was really met.
        EXPECT_TRUE(disk.refused());
    }
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(env.messages.texts(),
              QStringList{test::unassuredWords(folderPath(QStringLiteral("kivoUpgrade.sig")))});
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
    EXPECT_EQ(toolsDownloadClient().downloadBusy(), kDownloadStored);
    EXPECT_EQ(readFile(marker()), "/UPGRADE\n");
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(ToolsDownloadsTest, GetLatestVersionStoresVersionsAndShowsErrors) {
    server.serve(QStringLiteral("/software/Versions.csv"), QByteArray("KESTAL,99,0,0\r\nKVHS,1,2,3\r\n"));
    click("cmdGetWeb");
    // The version is packed as major * 10000 + minor * 100 + revision, so 1,2,3 gives 10203. The
    // KESTAL line with version 99 brings no offer, because this button just fetches.
    EXPECT_EQ(gLatestRemoteVersion, 10203);
    EXPECT_TRUE(env.messages.shown().isEmpty());

    server.serve(QStringLiteral("/software/Versions.csv"), HttpResponse{500, "Internal Server Error"});
    click("cmdGetWeb");
    EXPECT_EQ(env.messages.texts().size(), 1);
}

TEST_F(ToolsDownloadsTest, CheckForUpdatesIsTheMainWindowsMenuItem) {
    server.serve(QStringLiteral("/software/Versions.csv"), QByteArray("KESTAL,0,0,0\r\n"));
    const auto item = mainWindowSeams().menuWindows.value(QStringLiteral("mnuCheckUpdate"));
    // Calling an empty function would throw, so the test stops here if the menu item was not
    // registered.
    ASSERT_TRUE(item);
    item();
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("You are running the latest version.")});
}

}  // namespace
}  // namespace kestal::test

// The audio-player finder: the list of the search, "Update all maps" only for the wall plate, and a pick
// delivered to the editor that opened it.
#include "common/audio_player_finder.h"
#include "audio_player_finder_window.h"
#include "bridge_seams.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "support/clipped_text.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QTest>
#include <QWindow>

namespace kestal::test {
namespace {

struct Delivered {
    QString originator;
    QString address;
    bool linnDs = false;
    bool updateAll = false;
};

class AudioPlayerFinderTest : public ::testing::Test {
  protected:
    AudioPlayerFinderTest() {
        for (const QString& tag : {QStringLiteral("CANPLATE"), QStringLiteral("CANVFR")})
            registerAudioPickHandler(tag, [this, tag](const AudioPlayerPick& pick, bool updateAll) {
                delivered.append({tag, pick.address, pick.linnDs, updateAll});
            });
    }
    ~AudioPlayerFinderTest() override {
        for (const QString& tag : {QStringLiteral("CANPLATE"), QStringLiteral("CANVFR")})
            registerAudioPickHandler(tag, {});
        bridgeSeams().findAudioPlayers = {};
        gLinnSupportEnabled = true;
        if (QWidget* finder = WindowRegistry::loaded<AudioPlayerFinderWindow>())
            WindowRegistry::unload(finder);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static AudioPlayerFinderWindow* open(const QString& originator) {
        showAudioPlayerFinder(originator);
        auto* finder = WindowRegistry::loaded<AudioPlayerFinderWindow>();
        waitFor([finder] { return QGuiApplication::focusWindow() == finder->windowHandle(); }, 1000);
        processPendingEvents();
        return finder;
    }

    static void doubleClick(QWidget* finder, int row) {
        auto* list = finder->findChild<QListWidget*>(QStringLiteral("lstSonos"));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // A double click as the system delivers it: press, release, then the second press.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    QList<Delivered> delivered;
};

TEST_F(AudioPlayerFinderTest, APickGoesToTheEditorThatOpenedTheFinder) {
    int searches = 0;
    bridgeSeams().findAudioPlayers = [&searches] {
        ++searches;
        return QStringList{QStringLiteral("10.0.0.7: Kitchen (Linn Klimax DS)"),
                           QStringLiteral("10.0.0.8: Hall (Play:5)")};
    };
    AudioPlayerFinderWindow* finder = open(QStringLiteral("CANPLATE"));
    EXPECT_EQ(finder->windowTitle(), QStringLiteral("Audio Player Finder"));
    auto* updateAll = finder->findChild<QCheckBox*>(QStringLiteral("chkUpdateAll"));
    EXPECT_TRUE(updateAll->isVisible());
    EXPECT_TRUE(clippedTexts(finder).isEmpty()) << clippedTexts(finder).join(u'\n').toStdString();
    finder->grab().save(QDir::temp().filePath(QStringLiteral("audio_player_finder.png")));
    updateAll->setChecked(true);
    doubleClick(finder, 0);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].originator, QStringLiteral("CANPLATE"));
    EXPECT_EQ(delivered[0].address, QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(delivered[0].linnDs);
    EXPECT_TRUE(delivered[0].updateAll);
    EXPECT_FALSE(finder->isVisible());

    // Opened again from the module editor: the same list without a new search, and no "Update all".
    QWidget editor;
    editor.show();
    editor.activateWindow();
    waitFor([&editor] { return QGuiApplication::focusWindow() == editor.windowHandle(); }, 1000);
    finder = open(QStringLiteral("CANVFR"));
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(updateAll->isVisible());
    EXPECT_FALSE(updateAll->isChecked());
    doubleClick(finder, 1);
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[1].originator, QStringLiteral("CANVFR"));
    EXPECT_EQ(delivered[1].address, QStringLiteral("10.0.0.8"));
    EXPECT_FALSE(delivered[1].linnDs);
    EXPECT_FALSE(delivered[1].updateAll);
}

TEST_F(AudioPlayerFinderTest, NothingFoundClosesTheFinderAndWritesNothing) {
    gLinnSupportEnabled = false;
    AudioPlayerFinderWindow* finder = open(QStringLiteral("CANPLATE"));
    EXPECT_EQ(finder->windowTitle(), QStringLiteral("Sonos® Finder"));
    auto* list = finder->findChild<QListWidget*>(QStringLiteral("lstSonos"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Nothing Found."));
    doubleClick(finder, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(WindowRegistry::loaded<AudioPlayerFinderWindow>(), nullptr);
}

}  // namespace
}  // namespace kestal::test

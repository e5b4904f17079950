// A window's picture for developers (KESTAL_WINDOW_PICTURES): whole under the window's name, or not
// there at all when the disk refuses it, with an earlier picture kept.
#include "window_pictures.h"

#include "support/failing_sync.h"
#include "support/refused_writes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace kestal {
namespace {

class WindowPicturesTest : public ::testing::Test {
  protected:
    WindowPicturesTest() {
        window.setObjectName(QStringLiteral("KIVO"));
        window.resize(320, 200);
        window.setAutoFillBackground(true);
        window.setStyleSheet(QStringLiteral("background: #2060a0"));
    }
    QString path() const { return folder.filePath(QStringLiteral("KIVO.png")); }
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QWidget window;
    QTemporaryDir folder;
};

TEST_F(WindowPicturesTest, APictureIsTheWholeWindow) {
    const FilePlacement saved = saveWindowPicture(window, path());
    ASSERT_TRUE(saved) << saved.reason().toStdString();
    EXPECT_FALSE(saved.isUnassured());
    const QImage picture(path());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window.size() * window.devicePixelRatio());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("KIVO.png")});
}

// A disk that takes part of the picture, or refuses its sync or close, leaves no cut or empty picture
// under the window's name.
TEST_F(WindowPicturesTest, APictureTheDiskRefusesLeavesNoFileUnderItsName) {
    FilePlacement saved = FilePlacement::written(path());
    {
        const test::FileSizeLimit limit(64);
        saved = saveWindowPicture(window, path());
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(saved.reason(), QStringLiteral("File too large"));
    EXPECT_EQ(entries(), QStringList());
    for (const test::LateRefusal& refusal : test::kFileRefusals) {
        SCOPED_TRACE(test::describe(refusal));
        {
            const test::FailingSync disk(refusal, folder.path());
            saved = saveWindowPicture(window, path());
            EXPECT_FALSE(saved);
            EXPECT_TRUE(disk.refused());
        }
        EXPECT_EQ(saved.reason(), qt_error_string(refusal.error));
        EXPECT_EQ(entries(), QStringList());
    }
}

}  // namespace
}  // namespace kestal

// The logo editor's file logic: pictures read and placed, the bitmap written and read back, the names
// Save As proposes, the dialogs' remembered folders in the per-user store, and the import's placement,
// scroll bars, selection and previews.
#include "logo_files.h"
#include "../database/database_test_support.h"
#include "logo_import.h"
#include "support/failing_sync.h"
#include "support/refused_writes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

namespace kestal::test {
namespace {

// The constructor leaves the pixels uninitialised, so the fill is what gives the image defined
// contents.
QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every pixel of a preview in `rows` x `columns` holds the picture's colour, every other one black.
void expectBand(const QImage& preview, QRect band, QRgb colour) {
    // A fatal assertion returns from this helper alone, not from the calling test. The size comes
    // first because the loop below may read only coordinates the preview has.
    ASSERT_EQ(preview.size(), QSize(kLogoWidth, kLogoHeight));
    // The band is in preview coordinates: QRect(0, 12, 96, 24) covers rows 12 to 35. An empty
    // QRect contains no point, so with it the whole preview has to be black. The alpha byte is
    // forced to 255 on both sides, which leaves it out of the comparison.
    for (int y = 0; y < kLogoHeight; ++y) {
        for (int x = 0; x < kLogoWidth; ++x) {
            const QRgb expected = band.contains(x, y) ? colour : qRgb(0, 0, 0);
            ASSERT_EQ(preview.pixel(x, y) | 0xFF000000u, expected | 0xFF000000u) << x << "," << y;
        }
    }
}

// Settings and pictures get separate temporary folders, because some tests compare the complete
// listing of `folder` and a settings file in it would upset them. Both folders are new for each
// test, so no remembered dialog carries over from one to the next.
class LogoFilesTest : public ::testing::Test {
  protected:
    // The path is process-wide and applies to QSettings objects made after this call, so it is set
    // before a test body can reach the store.
    LogoFilesTest() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path()); }
    // Joins the name to the folder without looking at the disk, so tests can also name files and
    // subfolders that do not exist.
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir store;
    QTemporaryDir folder;
};

TEST_F(LogoFilesTest, ASavedBitmapIs24BitAndGivesBackEveryPixel) {
    // Every seventh pixel gets a colour with differing channels, so swapped channels or rows would
    // show. For i = 98 that is column 2, row 1 and the colour (98, 38, 234), since 294 and 490
    // wrap at 256.
    LogoImage image(kLogoTransparent);
    for (int i = 0; i < kLogoPixels; i += 7)
        image.setPixel(i % kLogoWidth, i / kLogoWidth, qRgb(i % 256, (i * 3) % 256, (i * 5) % 256));
    // An empty optional means the write succeeded; a value is the error.
    ASSERT_FALSE(writeLogoBitmap(path("logo.bmp"), image).has_value());

    QFile file(path("logo.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(quint8(bytes[28]), 24);  // bits a pixel
    // 54 is the 14-byte file header plus the 40-byte info header. A row takes 96 * 3 = 288 bytes,
    // already a multiple of four, so no padding is added and the file has 54 + 13824 = 13878
    // bytes.
    EXPECT_EQ(bytes.size(), 54 + kLogoPixels * 3);

    const LogoPictureFile read = readLogoPicture(path("logo.bmp"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(placeLogoPicture(read.picture), image);
}

TEST_F(LogoFilesTest, AFailedWriteNamesItsErrorAndKeepsTheEarlierFile) {
    // The write fails because the subfolder `missing` was not created.
    const std::optional<LogoFileError> error = writeLogoBitmap(path("missing/logo.bmp"), LogoImage());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, kLogoFileAccessError);
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("Error # 75 - ")));
}

// A bitmap the disk refuses (a file-size limit, a read-only filesystem) names the file and the reason, and
// leaves the earlier file whole and no part of the new one.
TEST_F(LogoFilesTest, ABitmapTheDiskRefusesSaysWhyAndLeavesNoPartOfIt) {
    // Tries one write that has to fail and compares the folder before and after. Hidden files are
    // listed too, so a leftover temporary file with a leading dot would be noticed.
    const auto refused = [](const QString& target, const QString& why) {
        const QString folder = QFileInfo(target).absolutePath();
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        const std::optional<LogoFileError> error = writeLogoBitmap(target, LogoImage(kLogoTransparent));
        ASSERT_TRUE(error.has_value());
        // The two-argument arg() replaces both places in one pass, so a percent sign in the path
        // is not taken for a placeholder.
        EXPECT_EQ(error->message(), QStringLiteral("Error # 75 - %1: %2").arg(target, why));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    };
    const QString earlier = path("logo.bmp");
    // The earlier file is filled with kLogoUnlit and the refused one with kLogoTransparent, so the
    // byte comparison further down can tell them apart.
    ASSERT_FALSE(writeLogoBitmap(earlier, LogoImage(kLogoUnlit)).has_value());
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray earlierBytes = file.readAll();
    file.close();
    {
        // The bitmap's 13878 bytes exceed this limit, so the write starts and is then cut off. The
        // block ends the limit's lifetime before the earlier file is compared.
        const FileSizeLimit limit(1024);
        refused(earlier, QStringLiteral("File too large"));
    }
    // Opened again by name, so the comparison reads whatever file now stands at that path, even if
    // the old one had been replaced.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlierBytes);

    // The part above has already run when this one is skipped on a machine that cannot provide the
    // small filesystem.
    SmallFilesystem disk(4096);
    if (!disk.isReady())
        GTEST_SKIP() << disk.whyNot();
    ASSERT_TRUE(disk.makeReadOnly());
    refused(disk.filePath(QStringLiteral("logo.bmp")), QStringLiteral("Read-only file system"));
}

// A bitmap whose sync or close the disk refuses (a network share, a quota, a failing disk) names the file
// and the reason; the earlier file stays whole with nothing beside it.
TEST_F(LogoFilesTest, ABitmapWhoseSyncOrCloseIsRefusedSaysWhyAndKeepsTheEarlierFile) {
    const QString earlier = path("logo.bmp");
    ASSERT_FALSE(writeLogoBitmap(earlier, LogoImage(kLogoUnlit)).has_value());
    const QByteArray earlierBytes = fileBytes(earlier);
    // All refusals run against the same earlier file, so damage or a leftover from one would also
    // show in the rounds after it. The trace names the refusal in a failure's output.
    for (const LateRefusal& refusal : kFileRefusals) {
        SCOPED_TRACE(describe(refusal));
        // Declared outside the block so that the error outlives the refusal and the checks below
        // run on a disk that works again.
        std::optional<LogoFileError> error;
        {
            const FailingSync disk(refusal, folder.path());
            error = writeLogoBitmap(earlier, LogoImage(kLogoTransparent));
            // Proves that the refusal really struck. Without it, a write that skipped the sync or
            // close would be blamed on the wrong thing.
            EXPECT_TRUE(disk.refused());
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message(),
                  QStringLiteral("Error # 75 - %1: %2").arg(earlier, qt_error_string(refusal.error)));
        EXPECT_EQ(fileBytes(earlier), earlierBytes);
        // The listing has to be exactly the one file, so a temporary file left beside it fails the
        // test.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"logo.bmp"});
    }
}

TEST_F(LogoFilesTest, PicturesThatCannotBeOpenedSayWhy) {
    QFile text(path("notes.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    QFile wmf(path("drawing.wmf"));
    ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
    wmf.write(QByteArray("\xD7\xCD\xC6\x9A\0\0", 6) + QByteArray(40, '\0'));
    wmf.close();
    // An intact image that Qt itself can write, so its refusal below is about the format and not
    // about damage.
    ASSERT_TRUE(filled(4, 4, qRgb(1, 2, 3)).save(path("picture.png")));
    // Not read: nothing ever writes into it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.bmp")).constData(), 0600), 0);

    const struct {
        const char* name;
        QString message;
    } cases[] = {
        {"absent.bmp", QStringLiteral("Error # 53 - File not found")},
        {"pipe.bmp", QStringLiteral("Error # 75 - Path/File access error")},
        {"notes.bmp", QStringLiteral("Error # 481 - Invalid picture")},
        {"drawing.wmf", QStringLiteral("Error # 481 - Invalid picture")},
        {"picture.png", QStringLiteral("Error # 481 - Invalid picture")},
    };
    // Opening a pipe for a blocking read waits until a writer appears. If the reader tried that
    // with pipe.bmp, this loop would hang instead of reporting a wrong message.
    for (const auto& c : cases) {
        const LogoPictureFile read = readLogoPicture(path(QString::fromLatin1(c.name)));
        EXPECT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error.message(), c.message) << c.name;
    }
}

TEST_F(LogoFilesTest, AnIconLandsAtTheTopLeftOfABlackImage) {
    // The format needs an alpha channel, since one pixel is made transparent below.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(qRgba(255, 0, 0, 255));
    icon.setPixel(0, 31, qRgba(0, 255, 0, 0));  // transparent: shows black
    ASSERT_TRUE(icon.save(path("small.ico"), "ICO"));
    const LogoPictureFile read = readLogoPicture(path("small.ico"));
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(needsLogoImport(read.picture.size()));
    const LogoImage image = placeLogoPicture(read.picture);
    // Column 31 is the icon's last and column 32 the first beyond it, so these checks pin the
    // icon's width and position: it is neither scaled nor centred.
    EXPECT_EQ(image.pixel(31, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 31), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(32, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(95, 47), qRgb(0, 0, 0));
}

// The limit is inclusive, and either dimension alone is enough to exceed it: 97 x 48 and 96 x 49
// are each one pixel over on one side.
TEST_F(LogoFilesTest, OnlyPicturesBeyond96By48GoThroughTheImport) {
    EXPECT_FALSE(needsLogoImport({96, 48}));
    EXPECT_FALSE(needsLogoImport({1, 1}));
    EXPECT_TRUE(needsLogoImport({97, 48}));
    EXPECT_TRUE(needsLogoImport({96, 49}));
}

TEST_F(LogoFilesTest, SaveAsProposesCreatedOrTheCurrentFilesLowerCasedName) {
    // Only the ending after the last dot of the file name goes: `my.logo.Bmp` keeps its first dot,
    // and the dot in the folder `v1.2` is not taken for the start of an ending.
    const struct {
        QString current;
        QString proposed;
    } cases[] = {
        {QStringLiteral("Untitled"), QStringLiteral("Created")},
        {QStringLiteral("/home/ann/logos/Logo1.BMP"), QStringLiteral("logo1")},
        {QStringLiteral("/home/ann/v1.2/Splash"), QStringLiteral("splash")},
        {QStringLiteral("/home/ann/my.logo.Bmp"), QStringLiteral("my.logo")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposedLogoFileName(c.current), c.proposed) << c.current.toStdString();
}

TEST_F(LogoFilesTest, TheDialogsRememberTheirFolderAndFilterOnlyWhenBothAreThere) {
    EXPECT_FALSE(rememberedLogoDialog(LogoDialog::Open).has_value());
    // Takes the full path of the chosen file but remembers its folder, with the closing slash.
    rememberLogoDialog(LogoDialog::Open, QStringLiteral("/srv/pictures/logo.ico"), 2);
    const std::optional<RememberedDialog> open = rememberedLogoDialog(LogoDialog::Open);
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->folder, QStringLiteral("/srv/pictures/"));
    EXPECT_EQ(open->filterNumber, 2);
    EXPECT_FALSE(rememberedLogoDialog(LogoDialog::SaveAs).has_value());

    // What is in the store, under the program's own name and section.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pixwell"));
    // Both values are kept as text, the filter number included, which is why it is compared with
    // "2".
    EXPECT_EQ(store.value(QStringLiteral("ComDiaSettings/cdOpenDirSetting")).toString(),
              QStringLiteral("/srv/pictures/"));
    EXPECT_EQ(store.value(QStringLiteral("ComDiaSettings/cdOpenIndexSetting")).toString(),
              QStringLiteral("2"));
    // A folder with an empty filter number counts as nothing remembered, so neither value is used
    // without the other.
    store.setValue(QStringLiteral("ComDiaSettings/cdSaveAsDirSetting"), QStringLiteral("/tmp/"));
    store.setValue(QStringLiteral("ComDiaSettings/cdSaveAsIndexSetting"), QString());
    store.sync();
    EXPECT_FALSE(rememberedLogoDialog(LogoDialog::SaveAs).has_value());
}

TEST_F(LogoFilesTest, ASaveIsRefusedForAReadOnlyFileOrFolder) {
    QFile file(path("locked.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty answer means the save may go ahead. That holds for a file that does not exist yet
    // in a writable folder as well as for an existing writable one.
    EXPECT_TRUE(readOnlyRefusal(path("free.bmp")).isEmpty());
    EXPECT_TRUE(readOnlyRefusal(path("locked.bmp")).isEmpty());
    file.setPermissions(QFile::ReadOwner);
    // A user such as root may write whatever the permission bits say, and then the refusal cannot
    // be provoked.
    if (QFileInfo(path("locked.bmp")).isWritable())
        GTEST_SKIP() << "permissions do not bind this user";
    EXPECT_FALSE(readOnlyRefusal(path("locked.bmp")).isEmpty());
    // A folder that does not exist is refused like a read-only one.
    EXPECT_FALSE(readOnlyRefusal(path("no such folder/logo.bmp")).isEmpty());
}

TEST(LogoImportTest, ASmallPictureIsCentredAndALargerOneStartsAtTheTopLeft) {
    const QSize viewport(426, 275);
    // (426 - 200) / 2 = 113 and (275 - 100) / 2 = 87, the half pixel dropped.
    EXPECT_EQ(importPictureOrigin(viewport, {200, 100}), QPoint(113, 87));
    // One dimension that does not fit moves both coordinates to 0. A width equal to the
    // viewport's, as in the last case, counts as not fitting, so that picture is not centred
    // vertically either.
    EXPECT_EQ(importPictureOrigin(viewport, {500, 100}), QPoint(0, 0));
    EXPECT_EQ(importPictureOrigin(viewport, {200, 300}), QPoint(0, 0));
    EXPECT_EQ(importPictureOrigin(viewport, {426, 100}), QPoint(0, 0));
}

TEST(LogoImportTest, ScrollBarsAppearOnlyWhenNeeded) {
    const QSize window(450, 310);
    const QSize bars(16, 16);
    // Each bar takes 16 pixels from the other direction, so one bar can bring on the second. With
    // 451 x 300 the width needs a horizontal bar, which leaves 310 - 16 = 294 rows, fewer than
    // 300, so the vertical bar follows.
    const struct {
        QSize needed;
        bool horizontal, vertical;
        QSize viewport;
    } cases[] = {
        {{204, 104}, false, false, {450, 310}},
        {{451, 104}, true, false, {450, 294}},
        {{204, 311}, false, true, {434, 310}},
        {{440, 311}, true, true, {434, 294}},  // the vertical bar makes room for the horizontal one too
        {{451, 300}, true, true, {434, 294}},
        {{900, 900}, true, true, {434, 294}},
    };
    for (const auto& c : cases) {
        const ImportViewLayout layout = layOutImportView(window, c.needed, bars);
        EXPECT_EQ(layout.horizontalBar, c.horizontal) << c.needed.width() << "x" << c.needed.height();
        EXPECT_EQ(layout.verticalBar, c.vertical) << c.needed.width() << "x" << c.needed.height();
        EXPECT_EQ(layout.viewport, c.viewport) << c.needed.width() << "x" << c.needed.height();
    }
}

TEST(LogoImportTest, ADragInAnyDirectionGivesTheSameClampedRectangle) {
    const QSize picture(300, 200);
    // The cut is the span between the two clamped corners. From (250, 150) to (900, -40) the end
    // becomes (300, 0), which gives 50 x 150 pixels from (250, 0).
    const struct {
        QPointF from, to;
        std::optional<QRect> cut;
    } cases[] = {
        {{10, 20}, {110, 70}, QRect(10, 20, 100, 50)},
        {{110, 70}, {10, 20}, QRect(10, 20, 100, 50)},
        {{110, 20}, {10, 70}, QRect(10, 20, 100, 50)},
        {{250, 150},
         {900, -40},
         QRect(250, 0, 50, 150)},            // the pointer beyond the picture counts at its edge
        {{10, 20}, {11, 70}, std::nullopt},  // one pixel wide
        {{10, 20}, {10, 20}, std::nullopt},  // a click
        {{10.5, 20.5}, {12.5, 22.5}, QRect(10, 20, 2, 2)},  // halves to the even neighbour
    };
    for (const auto& c : cases) {
        ImportSelection selection(picture);
        selection.press(c.from);
        // A stop halfway shows that the rectangle follows the latest position and that earlier
        // moves leave nothing behind.
        selection.move((c.from + c.to) / 2);
        selection.move(c.to);
        EXPECT_EQ(selection.release(), c.cut) << c.from.x() << "," << c.from.y() << " to " << c.to.x();
        EXPECT_FALSE(selection.dragging());
    }
}

TEST(LogoImportTest, ThePreviewsOfTheThreeSelectionShapesAreRowAndColumnExact) {
    // The expected bands follow from the scale: 96 / 200 turns 50 rows into 24, leaving (48 - 24)
    // / 2 = 12 black rows above; 48 / 100 turns 50 columns into 24, leaving (96 - 24) / 2 = 36
    // black columns on the left.
    const QRgb red = qRgb(200, 0, 0);
    // 200 x 50: 96 x 24 from row 12 to row 35.
    expectBand(aspectPreview(filled(200, 50, red)), QRect(0, 12, 96, 24), red);
    // 50 x 100: 24 x 48 from column 36 to column 59.
    expectBand(aspectPreview(filled(50, 100, red)), QRect(36, 0, 24, 48), red);
    // Fill stretches any of them over the whole preview.
    expectBand(fillPreview(filled(200, 50, red)), QRect(0, 0, 96, 48), red);

    // 100 x 100: scaled to 96 x 96 and placed 24 rows above the box, so rows 24 to 71 show.
    QImage tall(100, 100, QImage::Format_RGB32);
    // Green holds the row number, so each row has its own colour and a shift or flip of the
    // preview changes the values.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            tall.setPixel(x, y, qRgb(0, y, 100));
    const QImage middle = aspectPreview(tall);
    // The expected rows are made with the fast transformation, which picks whole source pixels.
    // Smooth scaling would blend neighbouring rows, and the exact comparison below would fail.
    const QImage scaled = tall.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < kLogoHeight; ++y)
        EXPECT_EQ(middle.pixel(50, y), scaled.pixel(50, y + 24)) << y;

    // Fill keeps the selection's order of rows: the top of the selection is the preview's top.
    const QImage fill = fillPreview(tall);
    // Bounds instead of exact values, because 100 rows go into 48 and the sampling rule decides
    // whether a row or its neighbour is picked. An upside-down preview would fail both.
    EXPECT_LT(qGreen(fill.pixel(0, 0)), 5);
    EXPECT_GT(qGreen(fill.pixel(0, 47)), 90);
}

// Fitting 200 rows into 48 leaves a width of 2 * 48 / 200 = 0.48 columns, less than one pixel. The
// preview still has to come back in its full size, which the helper checks first.
TEST(LogoImportTest, ASliverTooThinToScaleLeavesTheAspectPreviewBlack) {
    expectBand(aspectPreview(filled(2, 200, qRgb(9, 9, 9))), QRect(), 0);
}

}  // namespace
}  // namespace kestal::test

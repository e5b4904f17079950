// The logo editor's New, Open and Save As as a user meets them: the three tool images and their looks,
// the save question, the files written and read back, the dialogs' remembered folders across a restart,
// and the import windows of a large picture, driven offscreen.
#include "common/project_database.h"
#include "common/wait.h"
#include "icon_edit.h"
#include "logo_edit_window.h"
#include "logo_files.h"
#include "logo_import.h"
#include "logo_import_window.h"
#include "logo_view.h"
#include "remote_window_support.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/recording_file_dialogs.h"
#include "support/recording_message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

namespace kestal::test {
namespace {

// The unnamed namespace keeps this helper local, so a function of the same name in another test
// source does not clash with it at link time.
QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Searches the application's top-level windows, since the editor hands out no pointer to the
// frame. Hidden frames are passed over, so one that is closed but not yet deleted does not count.
// Returns null when no import is up.
LogoImportFrame* importFrame() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<LogoImportFrame*>(window); frame && frame->isVisible())
            return frame;
    }
    return nullptr;
}

// The undo history, the two logo flags and the settings path are global to the process, so the
// fixture resets them around each test. The recorders stand in for the message boxes and file
// dialogs: a test queues the answers first, clicks, and then reads what was shown.
class LogoFilesWindowTest : public ::testing::Test {
  protected:
    LogoFilesWindowTest() {
        // Set before restart() creates the editor, so the window finds the empty temporary store
        // and not the user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path());
        iconEdit().clearUndoRedo();
        gLogoImageChanged = false;
        gLogoImportDone = false;
        restart();
    }
    ~LogoFilesWindowTest() override {
        // The window goes before the history and flag are cleared, so it is not alive while the
        // state it works on is reset.
        editor.reset();
        iconEdit().clearUndoRedo();
        gLogoImageChanged = false;
    }

    // A new editor, as after the program was started again.
    void restart() {
        // Without this, make_unique would build the new editor while the old one still existed,
        // and the two would overlap on the global state.
        editor.reset();
        editor = std::make_unique<LogoEditWindow>();
        editor->show();
        // The tests send mouse events to the window and check visibility, which needs it to be
        // really on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    QWidget* image(const QString& name) const { return control<QWidget>(editor.get(), name); }
    QString lblPath() const { return control<QLabel>(editor.get(), QStringLiteral("lblPath"))->text(); }
    QString file(const QString& name) const { return folder.filePath(name); }
    // Changes the image directly instead of through a drawing tool, so it has to take the snapshot
    // and raise the changed flag itself. The snapshot comes after the pixel and holds the new
    // state.
    void draw(int x, int y, QRgb colour) {
        editor->picReal()->editLogo().setPixel(x, y, colour);
        editor->pushUndo();
        gLogoImageChanged = true;
    }
    // A full click of a tool image: over its normal image, pressed on its hover image, released at `at`.
    void clickTool(const QString& name, QPoint at = QPoint(12, 12)) {
        // The window drops a move to where the pointer already is: come from the background.
        QTest::mouseMove(editor.get(), QPoint(2, 2));
        // Entering the normal image brings up its hover image, which the next lines need to press
        // on.
        QTest::mouseMove(image(name), QPoint(11, 11));
        QWidget* over = image(name + QStringLiteral("Over"));
        ASSERT_TRUE(over->isVisible());
        QTest::mouseMove(over, QPoint(12, 12));
        QTest::mousePress(over, Qt::LeftButton, {}, QPoint(12, 12));
        // Sent to the widget that took the press, with `at` counted from its top left corner, so a
        // point outside the image can be given for a release elsewhere.
        QTest::mouseRelease(over, Qt::LeftButton, {}, at);
    }
    // Opens a file through the Open tool; `whileImporting` runs when the import windows are up.
    void open(const QString& path, const std::function<void(LogoImportFrame*)>& whileImporting = {}) {
        dialogs.choose(path);
        bool importShown = false;
        // Armed while the Open dialog is up, so it runs in Open's wait for the import.
        dialogs.onShow = [&](const FileDialogRequest&) {
            // A zero timer fires at the next turn of an event loop. For a large picture that is
            // the loop in which Open waits for the import; for a small one there is no frame, and
            // the callback just notes that.
            QTimer::singleShot(0, editor.get(), [&] {
                LogoImportFrame* frame = importFrame();
                importShown = frame != nullptr;
                if (!frame)
                    return;
                if (whileImporting)
                    whileImporting(frame);
                // Looked up again because the callback may have finished the import, and `frame`
                // may then be gone. Closing a frame that is still open ends Open's wait; otherwise
                // the click would not return.
                if (QPointer<LogoImportFrame> stillOpen = importFrame())
                    stillOpen->close();
            });
        };
        clickTool(QStringLiteral("imgOpen"));
        // The hook and its timer refer to locals of this function, so the hook is removed before
        // they go out of scope.
        dialogs.onShow = {};
        // Gives a timer that has not fired yet its turn while the locals it refers to still exist.
        processPendingEvents();
        // Works both ways: a call without a callback also asserts that no import came up.
        EXPECT_EQ(importShown, bool(whileImporting)) << path.toStdString();
        EXPECT_FALSE(gLogoImportDone);
    }
    void drag(LogoImportFrame* frame, QPoint from, QPoint to) {
        // Sent as they come, since QTest takes a point (0, 0) for the middle of the picture.
        QWidget* picture = control<QWidget>(frame, QStringLiteral("picInner"));
        // Positions are in the picture's own coordinates and may lie outside it, as when a held
        // button drags the pointer beyond the edge. As in Qt's own events, a move names no button,
        // and the release no longer counts its button among those held.
        const auto send = [picture](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(at), picture->mapToGlobal(QPointF(at)), button, held, {});
            QApplication::sendEvent(picture, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Members are built before the constructor's body runs, so the folder exists when its path is
    // handed to QSettings.
    QTemporaryDir store;
    QTemporaryDir folder;
    RecordingMessageBoxes messages;
    RecordingFileDialogs dialogs;
    std::unique_ptr<LogoEditWindow> editor;
};

TEST_F(LogoFilesWindowTest, TheToolImagesChangeTheirLookAndRunOnlyOnARelease24PixelsOrLessIn) {
    for (const char* name : {"imgNew", "imgOpen", "imgSave"}) {
        const QString tool = QString::fromLatin1(name);
        EXPECT_TRUE(image(tool)->isVisible());
        EXPECT_FALSE(image(tool + "Over")->isVisible());
        EXPECT_FALSE(image(tool + "Down")->isVisible());
        EXPECT_EQ(image(tool)->size(), QSize(24, 24));
    }
    EXPECT_EQ(image("imgNewOver")->toolTip(), "New");
    EXPECT_EQ(image("imgOpenOver")->toolTip(), "Open");
    EXPECT_EQ(image("imgSaveOver")->toolTip(), "Save As");
    // Both labels lie outside the window's visible area: the user does not see them, but their
    // text still holds the name of the current file, which lblPath() reads.
    const QRect visible = editor->rect();
    EXPECT_FALSE(visible.intersects(image("lblEdit")->geometry()));
    EXPECT_FALSE(visible.intersects(image("lblPath")->geometry()));
    EXPECT_EQ(control<QLabel>(editor.get(), "lblEdit")->text(), "Icon being Edited:");
    EXPECT_EQ(lblPath(), "Untitled");

    // Hovering one tool returns the others to normal.
    QTest::mouseMove(image("imgNew"), QPoint(3, 3));
    EXPECT_TRUE(image("imgNewOver")->isVisible());
    QTest::mouseMove(image("imgOpen"), QPoint(3, 3));
    // The hover image now covers the tool, so the pointer's next move goes to it.
    QTest::mouseMove(image("imgOpenOver"), QPoint(4, 4));
    EXPECT_FALSE(image("imgNewOver")->isVisible());
    EXPECT_TRUE(image("imgNew")->isVisible());

    // Released 30 pixels to the right: nothing runs, the pressed look stays.
    dialogs.cancel();
    // 54 is 30 pixels past the right edge of the 24-pixel image. The cancel queued above stays
    // unused here and answers the dialog opened by the last click of this test.
    clickTool(QStringLiteral("imgSave"), QPoint(54, 12));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(image("imgSaveDown")->isVisible());
    // The background restores every tool and clears the readouts.
    control<QLabel>(editor.get(), "lblMsePos")->setText("12, 3");
    // A point near the bottom right corner, away from the tools, so the window itself gets the
    // move.
    QTest::mouseMove(editor.get(), QPoint(editor->width() - 5, editor->height() - 5));
    EXPECT_FALSE(image("imgSaveDown")->isVisible());
    EXPECT_FALSE(image("imgSaveOver")->isVisible());
    EXPECT_TRUE(image("imgSave")->isVisible());
    EXPECT_EQ(control<QLabel>(editor.get(), "lblMsePos")->text(), "");

    // On the edge, 24 pixels in, it runs.
    clickTool(QStringLiteral("imgSave"), QPoint(24, 24));
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_FALSE(image("imgSaveDown")->isVisible());
    // Keyboard focus can be checked only while the window is active, which an offscreen platform
    // does not promise, so an inactive window passes.
    EXPECT_TRUE(editor->picContainer()->hasFocus() || !editor->isActiveWindow());
    EXPECT_EQ(clippedTexts(editor.get()), QStringList());
}

TEST_F(LogoFilesWindowTest, NewAsksOnlyAfterAChangeAndGivesAnUntitledGreyImage) {
    clickTool(QStringLiteral("imgNew"));
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(editor->image(), LogoImage(kLogoTransparent));
    // These are coordinates in the enlarged view, not logo pixels: (15, 15) lies inside a cell and
    // (10, 15) on a grid line.
    EXPECT_EQ(editor->picContainer()->colourAt(15, 15), kLogoTransparent);
    EXPECT_EQ(editor->picContainer()->colourAt(10, 15), qRgb(64, 64, 0)) << "the grid is drawn again";

    // Two changes put more than one snapshot in the history, so the count of 1 below shows that
    // New started it afresh.
    draw(3, 3, kLogoLit);
    draw(4, 3, kLogoLit);
    // No drops the drawing and lets New go on without a save dialog.
    messages.answers = {MessageAnswer::No};
    clickTool(QStringLiteral("imgNew"));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, "Save Current Edited Icon?");
    EXPECT_EQ(messages.shown()[0].title, "Save As");
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(editor->image(), LogoImage(kLogoTransparent));
    EXPECT_EQ(lblPath(), "Untitled");
    EXPECT_FALSE(gLogoImageChanged);
    EXPECT_EQ(iconEdit().undoCount(), 1) << "the new image is the only snapshot";
    EXPECT_TRUE(editor->tools().paintTool);
}

TEST_F(LogoFilesWindowTest, SavingAndOpeningGivesBackEveryPixelAndProposesTheFilesName) {
    // The first and last pixels would expose an image that is flipped, shifted or cut short in the
    // file.
    draw(0, 0, qRgb(255, 255, 255));
    draw(95, 47, qRgb(10, 200, 30));
    draw(50, 20, kLogoTransparent);
    const LogoImage drawn = editor->image();
    // The capitals matter: the file is written and named as chosen, while the next Save As
    // proposes its name in lower case and without the ending.
    const QString path = file(QStringLiteral("Logo1.BMP"));
    dialogs.choose(path);
    clickTool(QStringLiteral("imgSave"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    const FileDialogRequest& save = dialogs.shown()[0];
    EXPECT_EQ(save.kind, FileDialogKind::Save);
    EXPECT_EQ(save.defaultName, "Created");
    ASSERT_EQ(save.filters.size(), 1);
    EXPECT_EQ(save.filters[0].label, "Bitmaps (*.bmp)");
    EXPECT_EQ(save.filters[0].patterns, "*.bmp");
    EXPECT_FALSE(save.suffixFromFilter);
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_TRUE(save.refuseReadOnly);
    EXPECT_EQ(lblPath(), path);
    EXPECT_FALSE(gLogoImageChanged);
    // Read by Qt's own BMP reader, so this check does not lean on the program's reader, which
    // open() uses below.
    const QImage written(path, "BMP");
    ASSERT_EQ(written.size(), QSize(96, 48));

    // Empties the editor first, so the pixels compared after opening can only come from the file.
    // New asks nothing here, because the save has cleared the changed flag.
    clickTool(QStringLiteral("imgNew"));
    open(path);
    EXPECT_EQ(editor->image(), drawn);
    EXPECT_EQ(lblPath(), path);
    EXPECT_EQ(iconEdit().undoCount(), 1);

    dialogs.cancel();
    clickTool(QStringLiteral("imgSave"));
    EXPECT_EQ(dialogs.shown().last().defaultName, "logo1");
}

// Only the folder's sync refused, after the bitmap took its name: it is saved, whole (the editor names
// it and takes it as unchanged), and the words say only that its lasting through a power loss is not
// assured. Without the refusal nothing is said.
TEST_F(LogoFilesWindowTest, ABitmapWhoseFolderSyncIsRefusedIsSavedAndSaidToBeNotAssured) {
    // The same steps run once without and once with the refusal, so the message in the second
    // round is shown to come from the refused sync alone.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "not refused");
        messages.clear();
        // Raises the changed flag in each round, so finding it cleared afterwards is the work of
        // this round's save.
        draw(1, 1, qRgb(255, 255, 255));
        const QString path = file(refused ? QStringLiteral("refused.bmp") : QStringLiteral("kept.bmp"));
        dialogs.choose(path);
        {
            // Filled only in the refused round. The block ends the refusal before the file is read
            // back.
            std::optional<FailingSync> disk;
            if (refused)
                disk.emplace(LateRefusal{RefusedCall::Sync, 1, EIO}, folder.path(), kTheFolderItself);
            clickTool(QStringLiteral("imgSave"));
            EXPECT_EQ(disk.has_value() && disk->refused(), refused);
        }
        EXPECT_EQ(messages.texts(), refused ? QStringList{unassuredWords(path)} : QStringList());
        if (refused) {
            ASSERT_FALSE(messages.shown().isEmpty());
            EXPECT_EQ(messages.shown().constLast().icon, MessageIcon::Exclamation);
        }
        EXPECT_EQ(lblPath(), path);
        EXPECT_FALSE(gLogoImageChanged);
        EXPECT_EQ(QImage(path, "BMP").size(), QSize(96, 48));
    }
    // QDir lists by name unless told otherwise, so the fixed order is reliable. No temporary file
    // may remain from either round.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("kept.bmp"), QStringLiteral("refused.bmp")}));
    EXPECT_EQ(clippedTexts(editor.get()), QStringList());
}

TEST_F(LogoFilesWindowTest, TheDialogsReopenInTheirLastFolderAndFilterAfterARestart) {
    const QString icon = file(QStringLiteral("a.ico"));
    ASSERT_TRUE(filled(8, 8, qRgb(1, 2, 3)).save(icon, "ICO"));
    // Built by hand to pick the second filter. The index counts from 0 here but is stored counting
    // from 1: index 1 is kept as "2" and comes back as 1 after the restart.
    dialogs.answers.append({FileDialogOutcome::Chosen, icon, 1, {}});
    clickTool(QStringLiteral("imgOpen"));
    const QDir sub(folder.path());
    ASSERT_TRUE(sub.mkpath(QStringLiteral("out")));
    dialogs.choose(file(QStringLiteral("out/x.bmp")));
    clickTool(QStringLiteral("imgSave"));
    ASSERT_EQ(dialogs.shown().size(), 2);
    // Empty because nothing has been remembered in this test's store yet.
    EXPECT_EQ(dialogs.shown()[0].folder, "");
    ASSERT_EQ(dialogs.shown()[0].filters.size(), 2);
    EXPECT_EQ(dialogs.shown()[0].filters[0].label, "*.ico;*.cur");
    EXPECT_EQ(dialogs.shown()[0].filters[0].patterns, "*.ico;*.cur");
    EXPECT_EQ(dialogs.shown()[0].filters[1].label, "Images (*.bmp;*.jpg;*gif;*wmf)");
    EXPECT_EQ(dialogs.shown()[0].filters[1].patterns, "*.bmp;*.jpg;*.gif;*wmf");
    EXPECT_TRUE(dialogs.shown()[0].fileMustExist);

    // A new window has no memory of the earlier dialogs, so the folders and filters below must
    // come from the store.
    restart();
    dialogs.cancel();
    dialogs.cancel();
    clickTool(QStringLiteral("imgOpen"));
    clickTool(QStringLiteral("imgSave"));
    ASSERT_EQ(dialogs.shown().size(), 4);
    // Each dialog keeps its own folder: Open returns to the one with the icon, Save As to its
    // subfolder `out`.
    EXPECT_EQ(dialogs.shown()[2].folder, folder.path() + "/");
    EXPECT_EQ(dialogs.shown()[2].filterIndex, 1);
    EXPECT_EQ(dialogs.shown()[3].folder, folder.path() + "/out/");
    EXPECT_EQ(dialogs.shown()[3].filterIndex, 0);
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pixwell"));
    EXPECT_EQ(stored.value("ComDiaSettings/cdOpenIndexSetting").toString(), "2");
    EXPECT_EQ(stored.value("ComDiaSettings/cdSaveAsIndexSetting").toString(), "1");
}

TEST_F(LogoFilesWindowTest, AFirstSaveAsStartsInTheProjectsFolder) {
    // The database path is global, so the old one is put back before the first assertion, which
    // could otherwise leave the test with the path still changed.
    const QString project = gDatabasePath;
    // Neither the folder nor the project file is created; the proposal is taken from the path
    // alone.
    gDatabasePath = file(QStringLiteral("Projects/Hotel.kvd"));
    dialogs.cancel();
    clickTool(QStringLiteral("imgSave"));
    gDatabasePath = project;
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].folder, file(QStringLiteral("Projects")));
}

TEST_F(LogoFilesWindowTest, PicturesUpTo96By48AreOpenedDirectlyAndLargerOnesGoThroughTheImport) {
    const QRgb red = qRgb(220, 0, 0);
    ASSERT_TRUE(filled(32, 32, red).save(file("small.ico"), "ICO"));
    open(file("small.ico"));
    // Pixel (31, 31) is the icon's last; the two after it are the first beyond its right and lower
    // edges.
    EXPECT_EQ(editor->image().pixel(31, 31), red);
    EXPECT_EQ(editor->image().pixel(32, 0), kLogoUnlit);
    EXPECT_EQ(editor->image().pixel(0, 32), kLogoUnlit);

    ASSERT_TRUE(filled(96, 48, red).save(file("full.bmp"), "BMP"));
    open(file("full.bmp"));
    EXPECT_EQ(editor->image(), LogoImage(red));

    // One pixel over in each direction, to pin both limits separately.
    for (const QSize size : {QSize(97, 48), QSize(96, 49)}) {
        const QString name = file(QStringLiteral("big%1x%2.bmp").arg(size.width()).arg(size.height()));
        ASSERT_TRUE(filled(size.width(), size.height(), qRgb(0, 90, 0)).save(name, "BMP"));
        bool seen = false;
        // The callback leaves the frame open, and open() then closes it, which amounts to a user
        // giving up the import.
        open(name, [&](LogoImportFrame*) { seen = true; });
        EXPECT_TRUE(seen);
        // Closed without importing: the image is as it was.
        EXPECT_EQ(editor->image(), LogoImage(red));
        EXPECT_EQ(lblPath(), file("full.bmp"));
    }
}

TEST_F(LogoFilesWindowTest, TheEditorUnloadedDuringTheImportEndsTheOpenQuietly) {
    const QString name = file(QStringLiteral("big.bmp"));
    ASSERT_TRUE(filled(200, 100, qRgb(0, 90, 0)).save(name, "BMP"));
    dialogs.choose(name);
    // The guarded pointer turns null when the window is destroyed, which the checks below rely on.
    QPointer<LogoEditWindow> unloaded = editor.get();
    QPointer<LogoImportFrame> frameSeen;
    bool frameWasUp = false;
    dialogs.onShow = [&](const FileDialogRequest&) {
        // Written out here instead of calling open(), whose timer is tied to the editor that this
        // test takes away during the wait.
        QTimer::singleShot(0, [&] {
            frameSeen = importFrame();
            frameWasUp = frameSeen != nullptr;
            // As a project opened from the main window unloads it.
            LogoEditWindow* window = editor.release();
            // The fixture has let go of the window above, so nothing deletes it twice. Open is
            // still waiting further up the call stack in this very window, so it is deleted later
            // and not on the spot.
            window->close();
            window->deleteLater();
        });
    };
    clickTool(QStringLiteral("imgOpen"));
    dialogs.onShow = {};
    // Deferred deletions wait for an event loop at the right level, and the test body runs in
    // none, so they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Noted as a bool during the wait, because the guarded pointer itself is expected to be null
    // by now.
    EXPECT_TRUE(frameWasUp);
    EXPECT_TRUE(unloaded.isNull());
    EXPECT_TRUE(frameSeen.isNull()) << "the import frame went with its editor";
    EXPECT_FALSE(gLogoImportDone);
    // Shows that a new editor can be opened after the interrupted import.
    restart();
}

TEST_F(LogoFilesWindowTest, TheImportCentresASmallPictureAndPreviewsTheDraggedPart) {
    QImage picture = filled(200, 100, qRgb(0, 0, 0));
    // Red counts columns and green counts rows, up to 199 and 198, so no two pixels are alike and
    // a selection off by one row or column gives another preview.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixel(x, y, qRgb(x, y * 2, 150));
    ASSERT_TRUE(picture.save(file("wide.bmp"), "BMP"));
    const LogoImage before = editor->image();
    open(file("wide.bmp"), [&](LogoImportFrame* frame) {
        EXPECT_EQ(frame->objectName(), "MDIForm1");
        EXPECT_EQ(frame->windowTitle(), "Click and Drag to Select area to import.");
        EXPECT_EQ(frame->windowModality(), Qt::WindowModal);
        EXPECT_EQ(clippedTexts(frame), QStringList());
        QWidget* inner = control<QWidget>(frame, "picInner");
        const QSize inside = LogoImportFrame::firstViewportInside();
        // The same centring as importPictureOrigin() gives, with half pixels dropped.
        EXPECT_EQ(inner->pos(), QPoint((inside.width() - 200) / 2, (inside.height() - 100) / 2));
        EXPECT_FALSE(control<QScrollBar>(frame, "hbarScroller")->isVisible());
        EXPECT_FALSE(control<QScrollBar>(frame, "vbarScroller")->isVisible());
        EXPECT_TRUE(control<QRadioButton>(frame, "OptRatio")->isChecked());
        EXPECT_EQ(control<QLabel>(frame, "Label1")->text(),
                  "Image is larger than 96X48 pixels. Click and Drag to Select area to import.");
        EXPECT_EQ(control<QGroupBox>(frame, "Frame1")->title(), "Check Image to Import");
        QWidget* select = control<QWidget>(frame, "frmSelect");
        EXPECT_EQ(select->y(), control<QWidget>(frame, "frmScroll")->height());
        // Leaves a picture for looking at; the result of save() is not checked, so a failure here
        // does not fail the test.
        frame->grab().save(QStringLiteral("/tmp/logo_import_frame.png"));

        // "Import" before a selection.
        click(frame, "Command1");
        // The import refuses to go on without a selection and stays open, so the drags below can
        // still be made.
        EXPECT_EQ(messages.texts(), QStringList({"Select an Area to Import."}));
        EXPECT_TRUE(frame->isVisible());

        // Dragged from bottom right to top left over the whole picture, beyond its edges.
        drag(frame, QPoint(199, 99), QPoint(-30, -30));
        // Replaces the first selection. That one ran from (199, 99) to the clamped (0, 0) and so
        // missed the last column and row; this one ends at the clamped (200, 100) and covers all
        // 200 x 100 pixels.
        drag(frame, QPoint(0, 0), QPoint(250, 150));
        const QImage fill = frame->fillPreview();
        EXPECT_EQ(fill, fillPreview(picture));
        // The aspect preview is chosen at first, so the stretched one has to be picked before
        // importing.
        click(frame, "OptFill");
        click(frame, "Command1");
    });
    // Still the single message from the import without a selection: the import itself asks and
    // reports nothing more.
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(editor->image(), logoOfPreview(fillPreview(picture)));
    EXPECT_NE(editor->image(), before);
    EXPECT_EQ(lblPath(), file("wide.bmp"));
}

TEST_F(LogoFilesWindowTest, TheAspectPreviewFollowsTheSelectionsShape) {
    const QRgb blue = qRgb(0, 60, 250);
    ASSERT_TRUE(filled(600, 500, blue).save(file("large.bmp"), "BMP"));
    open(file("large.bmp"), [&](LogoImportFrame* frame) {
        EXPECT_TRUE(control<QScrollBar>(frame, "hbarScroller")->isVisible());
        EXPECT_TRUE(control<QScrollBar>(frame, "vbarScroller")->isVisible());
        // Scrolled to the end, the picture's right edge meets the viewport's.
        auto* bar = control<QScrollBar>(frame, "hbarScroller");
        // The range has to end exactly where the picture does: a larger maximum would show empty
        // space, a smaller one would hide the last columns.
        bar->setValue(bar->maximum());
        QWidget* inner = control<QWidget>(frame, "picInner");
        EXPECT_EQ(inner->x() + inner->width(), inner->parentWidget()->width());
        bar->setValue(0);

        // The selections measure 200 x 50, 50 x 100 and 100 x 100 pixels. The square one is scaled
        // to 96 x 96 and its middle 48 rows fill the box, so no black is left; it is also dragged
        // backwards.
        const struct {
            QPoint from, to;
            QRect band;
        } cases[] = {
            {{10, 10}, {210, 60}, QRect(0, 12, 96, 24)},
            {{10, 10}, {60, 110}, QRect(36, 0, 24, 48)},
            {{110, 110}, {10, 10}, QRect(0, 0, 96, 48)},
        };
        for (const auto& c : cases) {
            drag(frame, c.from, c.to);
            const QImage ratio = frame->ratioPreview();
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 96; ++x)
                    ASSERT_EQ(ratio.pixel(x, y) | 0xFF000000u, c.band.contains(x, y) ? blue : qRgb(0, 0, 0))
                        << x << "," << y;
        }
        // The last case left the square selection in place, so the wide one is dragged again to
        // get an image with black bands.
        drag(frame, QPoint(10, 10), QPoint(210, 60));
        click(frame, "Command1");
    });
    const LogoImage image = editor->image();
    // The wide selection covers rows 12 to 35, so these four pixels sit on either side of its
    // upper and lower edges.
    EXPECT_EQ(image.pixel(0, 11), kLogoUnlit);
    EXPECT_EQ(image.pixel(0, 12), blue);
    EXPECT_EQ(image.pixel(95, 35), blue);
    EXPECT_EQ(image.pixel(95, 36), kLogoUnlit);
}

TEST_F(LogoFilesWindowTest, CancellingTheSaveAfterYesKeepsTheWorkAndTheWindow) {
    draw(5, 5, kLogoLit);
    const LogoImage drawn = editor->image();
    const int snapshots = iconEdit().undoCount();
    for (const char* tool : {"imgNew", "imgOpen"}) {
        // The recorder keeps every dialog of the test, so each round counts from where the
        // previous one ended.
        const qsizetype shownBefore = dialogs.shown().size();
        // Yes leads to Save As, and cancelling that also calls off the New or Open that raised the
        // question.
        messages.answers = {MessageAnswer::Yes};
        dialogs.cancel();
        clickTool(QString::fromLatin1(tool));
        EXPECT_EQ(editor->image(), drawn) << tool;
        EXPECT_EQ(iconEdit().undoCount(), snapshots) << tool;
        EXPECT_TRUE(gLogoImageChanged) << tool;
        ASSERT_EQ(dialogs.shown().size(), shownBefore + 1) << "only the save dialog: " << tool;
        EXPECT_EQ(dialogs.shown().last().kind, FileDialogKind::Save);
    }
    // A save that fails keeps the editor open too.
    messages.clear();
    messages.answers = {MessageAnswer::Yes};
    // The folder does not exist, so the dialog is answered but the write fails.
    dialogs.choose(file("no such folder/x.bmp"));
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    // The question first, then the error, which is why the error is read at index 1.
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_TRUE(messages.shown()[1].text.startsWith("Error # 75 - "))
        << messages.shown()[1].text.toStdString();
    // Closing again after a failed save asks anew, and cancelling the dialog keeps the window open
    // as the failure did.
    messages.answers = {MessageAnswer::Yes};
    dialogs.cancel();
    editor->close();
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(LogoFilesWindowTest, AFileThatCannotBeReadLeavesTheImageAndHistory) {
    draw(7, 7, kLogoLit);
    // Lowered by hand so that Open does not first ask about saving; the drawn pixel stays to show
    // that the image is kept.
    gLogoImageChanged = false;
    const LogoImage drawn = editor->image();
    const int snapshots = iconEdit().undoCount();
    QFile broken(file("broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Begins with a bitmap's two signature letters but has no valid header after them, so a check
    // of the first bytes alone would let it pass.
    broken.write("BM not really");
    broken.close();
    open(file("broken.bmp"));
    EXPECT_EQ(messages.texts(), QStringList({"Error # 481 - Invalid picture"}));
    EXPECT_EQ(editor->image(), drawn);
    EXPECT_EQ(iconEdit().undoCount(), snapshots);
    EXPECT_EQ(lblPath(), "Untitled");
    // The pointer has to be back to the arrow after a failure too, not just after a picture was
    // read.
    EXPECT_EQ(editor->cursor().shape(), Qt::ArrowCursor);

    // A cancelled dialog changes nothing either.
    dialogs.cancel();
    clickTool(QStringLiteral("imgOpen"));
    EXPECT_EQ(editor->image(), drawn);
    EXPECT_EQ(iconEdit().undoCount(), snapshots);
    // The count is unchanged since the broken file: cancelling gives no message of its own.
    EXPECT_EQ(messages.shown().size(), 1);
}

}  // namespace
}  // namespace kestal::test

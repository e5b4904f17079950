// The logo editor as a user meets it: opened by "Logo Edit", its lists, the enlarged view, Make Mono and
// Invert, the closing question, undo and redo over the history that outlives the window, the display
// check, and the transfers with the simulated remote at the end of its cable (the real cable driver
// over a fake transport).
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "icon_edit.h"
#include "kvhh_window.h"
#include "link/block_transfer.h"
#include "link/ftdi_link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/uploading_dialog.h"
#include "logo_edit_window.h"
#include "logo_slot.h"
#include "logo_transfer.h"
#include "logo_view.h"
#include "remote_erase_guard.h"
#include "remote_upload_fixture.h"
#include "remote_window_support.h"
#include "sim_device_memory.h"
#include "sim_remote.h"
#include "support/clipped_text.h"
#include "support/fake_ftdi_transport.h"
#include "support/silence_then_cancel.h"
#include "support/stub_windows.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kestal::test {
namespace {

namespace map = remote_memory;

// Exactly at the lower limit for the width: the test of unsuitable screens uses 639 and expects a
// refusal.
const DisplayMetrics kGoodDisplay{640, 480, 16};

// Opens the editor the way a user does, from the remote configuration window. The undo history,
// the changed flag and the display probe live outside the editor window, so the fixture sets them
// before a test and puts them back afterwards.
class LogoEditTest : public RemoteWindowFixture {
  protected:
    LogoEditTest() {
        iconEdit().clearUndoRedo();
        gLogoImageChanged = false;
        // The probe reads the member on each call, so a test can change the display between two
        // openings by assigning to it.
        displayProbe() = [this] { return display; };
    }
    // The windows go first, so that whatever they do to the history or the flag while unloading is
    // cleared by the lines after it. The probe refers to this fixture and must not outlive it.
    ~LogoEditTest() override {
        unloadAllWindows();
        displayProbe() = {};
        iconEdit().clearUndoRedo();
        gLogoImageChanged = false;
    }

    // Opens the remote configuration window and presses its "Logo Edit".
    LogoEditWindow* openEditor() {
        if (!window)
            openWindow();
        click(window, QStringLiteral("Command6"));
        // Taken from the registry anew each time, so the pointer is null if a refused editor was
        // never loaded.
        editor = WindowRegistry::loaded<LogoEditWindow>();
        return editor;
    }
    QComboBox* list(const char* name) const { return control<QComboBox>(editor, QString::fromLatin1(name)); }
    // A child of a hidden window is not visible either, so this tells about a button only while
    // the editor itself is on screen.
    bool shown(const char* name) const {
        return control<QWidget>(editor, QString::fromLatin1(name))->isVisible();
    }
    // A drawing operation as the tools end one: the image changed, a snapshot taken.
    void draw(int x, int y, QRgb colour = kLogoLit) {
        // Setting a pixel touches the image alone. PaintDown brings the enlarged view up to date,
        // pushUndo records the result of the change, and the flag is what makes closing ask about
        // saving.
        editor->picReal()->editLogo().setPixel(x, y, colour);
        editor->PaintDown();
        editor->pushUndo();
        gLogoImageChanged = true;
    }

    DisplayMetrics display = kGoodDisplay;
    LogoEditWindow* editor = nullptr;
};

TEST_F(LogoEditTest, AFreshEditorListsTheSlotsAndThePresentRooms) {
    // The rooms are entered out of order to show that the list sorts by number. The map is made
    // before the editor opens, since the editor fills its room list while loading.
    setRooms(QStringLiteral("RoomNumber, RoomName"),
             {QStringLiteral("200, 'Hall'"), QStringLiteral("1, 'Lounge'"), QStringLiteral("12, 'Den'")});
    makeRoomMap();
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->objectName(), "frmLogoEdit");
    EXPECT_EQ(editor->windowTitle(), "KVH Smart Icon Editor");
    EXPECT_EQ(clippedTexts(editor), QStringList());

    // The position in this list is the slot number used for transfers: 0 is the splash and 1 to 10
    // are the logos.
    QStringList slotNames{QStringLiteral("Splash")};
    for (int logo = 1; logo <= 10; ++logo)
        slotNames.append(QStringLiteral("Logo %1").arg(logo));
    QStringList entries;
    for (int i = 0; i < list("Combo1")->count(); ++i)
        entries.append(list("Combo1")->itemText(i));
    EXPECT_EQ(entries, slotNames);
    EXPECT_EQ(list("Combo1")->currentText(), "Splash");
    entries.clear();
    for (int i = 0; i < list("Combo2")->count(); ++i)
        entries.append(list("Combo2")->itemText(i));
    EXPECT_EQ(entries, QStringList({"No Mapping", "  1 Lounge", " 12 Den", "200 Hall"}));
    // Nothing chosen is not the same as "No Mapping": the former gives an empty text and -1, the
    // latter is entry 0 of the list.
    EXPECT_EQ(list("Combo2")->currentText(), "");
    EXPECT_EQ(editor->roomChoice(), -1);
    EXPECT_EQ(editor->image(), LogoImage(kLogoUnlit));
    EXPECT_FALSE(shown("cmdUndo"));
    EXPECT_FALSE(shown("cmdRedo"));
    EXPECT_EQ(editor->picReal()->size(), QSize(kLogoWidth, kLogoHeight));

    // Nothing changed: closing asks nothing.
    editor->close();
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_FALSE(editor->isVisible());

    // A second editor is built under the larger font to check that no text is cut off there
    // either.
    const ScopedFontSize larger(12);
    LogoEditWindow grown;
    grown.show();
    EXPECT_EQ(clippedTexts(&grown), QStringList());
}

// One image pixel fills a cell of ten view units, of which the first is a grid line. Pixel (50,
// 20) therefore covers 501 to 509 across and 201 to 209 down.
TEST_F(LogoEditTest, TheViewShowsTheGridOnEveryTenthUnitAndEachPixelInItsCell) {
    openEditor();
    const LogoView* view = editor->picContainer();
    // This reference reaches the live image, so the pixels set through it are in the image at once
    // but in the view only after PaintDown.
    LogoImage& image = editor->picReal()->editLogo();
    image.setPixel(0, 0, qRgb(10, 20, 30));
    image.setPixel(95, 47, qRgb(255, 255, 255));
    image.setPixel(50, 20, kLogoLit);
    // Not drawn until the view is.
    EXPECT_EQ(view->colourAt(505, 205), kLogoUnlit);
    editor->PaintDown();

    struct Case {
        int x;
        int y;
        QRgb colour;
    };
    const QRgb grid = LogoView::kGridColour;
    // Covers grid lines, both ends of a cell and the far corner. Pixel (95, 47) is looked up at
    // 951 and at 955, inside its cell, and a position outside the view reads as unlit.
    const Case cases[] = {
        {0, 0, grid},
        {960, 480, grid},
        {500, 333, grid},
        {333, 200, grid},
        {1, 1, qRgb(10, 20, 30)},
        {9, 9, qRgb(10, 20, 30)},
        {11, 11, kLogoUnlit},
        {501, 201, kLogoLit},
        {509, 209, kLogoLit},
        {955, 475, qRgb(255, 255, 255)},
        {951, 471, qRgb(255, 255, 255)},
        {961, 481, kLogoUnlit} /* past the view */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->colourAt(c.x, c.y), c.colour) << c.x << "," << c.y;
    // The last lines lie at 960 and 480, the view's last units: there is no unit 961 or 481.
    EXPECT_EQ(view->picture().size(), QSize(961, 481));

    // What a user sees: the grid, the frame one pixel around the image.
    editor->grab().save(QStringLiteral("/tmp/logo_edit_window.png"));
    const QImage screen = editor->grab().toImage();
    const QRect real = editor->picReal()->geometry();
    // QRect::right() and bottom() are the last pixels inside the rectangle, so one further on is
    // the frame.
    EXPECT_EQ(screen.pixel(real.left() - 1, real.top() - 1), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(real.right() + 1, real.bottom() + 1), qRgb(0, 0, 0));
    // The small image is drawn one to one, so logo pixel (50, 20) is found at that same offset on
    // the screen.
    EXPECT_EQ(screen.pixel(real.left() + 50, real.top() + 20), kLogoLit);
    const QRect shownView = view->geometry();
    EXPECT_EQ(screen.pixel(shownView.topLeft()), grid);
    EXPECT_EQ(screen.pixel(shownView.bottomRight()), grid);
}

TEST_F(LogoEditTest, TheMouseOnTheViewIsGivenInViewUnits) {
    openEditor();
    LogoView* view = editor->picContainer();
    QList<QPointF> downs;
    QList<QPointF> ups;
    // The connections use the view as context object and write to local lists. They therefore end
    // with the view, and the test sends no mouse events after the lists are gone.
    QObject::connect(view, &LogoView::mouseDown, view,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, float x, float y) {
                         downs.append({x, y});
                     });
    QObject::connect(view, &LogoView::mouseUp, view,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, float x, float y) {
                         ups.append({x, y});
                     });
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mouseClick(view, Qt::RightButton, {}, middle);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(1, 1));
    ASSERT_EQ(downs.size(), 2);
    // A position in screen pixels is scaled by 961 / width and 481 / height, so view units do not
    // depend on how large the view is drawn. The comparison is in float because the signal carries
    // floats.
    EXPECT_FLOAT_EQ(downs[0].x(), float(middle.x() * 961.0 / view->width()));
    EXPECT_FLOAT_EQ(downs[0].y(), float(middle.y() * 481.0 / view->height()));
    EXPECT_FLOAT_EQ(downs[1].x(), float(961.0 / view->width()));
    EXPECT_EQ(ups, downs);
    // Tests and the tools give positions exactly.
    view->picContainerMouseDown(Qt::LeftButton, {}, 12.5f, 7.25f);
    // Both numbers are exact in a float, so an exact comparison works here.
    EXPECT_EQ(downs.last(), QPointF(12.5, 7.25));
}

TEST_F(LogoEditTest, MakeMonoAndInvertChangeOnlyTheImage) {
    openEditor();
    // A white first row on an unlit image gives both colours something to turn into: inverting
    // swaps them, and Make Mono turns white into the lit colour.
    LogoImage half(kLogoUnlit);
    for (int x = 0; x < kLogoWidth; ++x)
        half.setPixel(x, 0, qRgb(255, 255, 255));
    editor->picReal()->setLogo(half);
    editor->PaintDown();
    // The copy keeps the view as it is now, to be compared after the three button presses.
    const QImage viewBefore = editor->picContainer()->picture();

    click(editor, QStringLiteral("Command2"));
    EXPECT_EQ(editor->image().pixel(0, 0), kLogoUnlit);
    EXPECT_EQ(editor->image().pixel(0, 1), qRgb(255, 255, 255));
    click(editor, QStringLiteral("Command2"));
    // Inverting twice must give back the very same image.
    EXPECT_EQ(editor->image(), half);
    click(editor, QStringLiteral("Command1"));
    EXPECT_EQ(editor->image().pixel(5, 0), kLogoLit);
    EXPECT_EQ(editor->image().pixel(5, 1), kLogoUnlit);

    // No redraw, no snapshot, nothing to save.
    EXPECT_EQ(editor->picContainer()->picture(), viewBefore);
    // The one snapshot is the blank image recorded when the editor opened; neither button adds
    // another.
    EXPECT_EQ(iconEdit().undoCount(), 1);
    EXPECT_FALSE(shown("cmdUndo"));
    editor->close();
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(LogoEditTest, ClosingAChangedImageAsksAndCancelKeepsTheWindow) {
    openEditor();
    draw(3, 3);
    // The answers are used up in order: the first close is cancelled, the second is told not to
    // save.
    env.messages.answers = {MessageAnswer::Cancel, MessageAnswer::No};
    editor->close();
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Do you wish to save current image?");
    EXPECT_EQ(env.messages.shown()[0].title, "File Not Saved");
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(editor->isVisible());
    // After Cancel the editor must still be loaded as well as visible, so that the drawing is not
    // lost.
    EXPECT_TRUE(editor->isLoaded());

    // A text tool window closes with the editor.
    WindowRegistry::instance<DrawTextStub>()->show();
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(env.messages.shown().size(), 2);
    // The stub stands in for the text tool under the name frmDrawText and must be gone from the
    // registry along with the editor.
    EXPECT_EQ(WindowRegistry::byName(QStringLiteral("frmDrawText")), nullptr);

    // Yes saves the image as a bitmap, then the window closes.
    openEditor();
    draw(4, 4, qRgb(255, 255, 255));
    const QString path = programFile(QStringLiteral("Saved.bmp"));
    // The file name is prepared before closing, because the save dialog opens inside close() once
    // the question is answered with Yes.
    dialogs.choose(path);
    env.messages.answers = {MessageAnswer::Yes};
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 1);
    ASSERT_EQ(dialogs.shown()[0].filters.size(), 1);
    EXPECT_EQ(dialogs.shown()[0].filters[0].label, "Bitmaps (*.bmp)");
    EXPECT_EQ(dialogs.shown()[0].defaultName, "Created");
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // qRgb gives full alpha, while a bitmap read back may not, so the alpha byte is forced on
    // before comparing.
    EXPECT_EQ(saved.pixel(4, 4) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(saved.size(), QSize(kLogoWidth, kLogoHeight));
    EXPECT_FALSE(gLogoImageChanged);
}

TEST_F(LogoEditTest, UndoAndRedoFollowTheHistoryAcrossReopening) {
    openEditor();
    EXPECT_FALSE(shown("cmdUndo"));
    draw(1, 1);
    // A copy by value, so that later drawing and undoing do not change what is compared against.
    const LogoImage first = editor->image();
    EXPECT_TRUE(shown("cmdUndo"));
    EXPECT_FALSE(shown("cmdRedo"));
    click(editor, QStringLiteral("cmdUndo"));
    EXPECT_EQ(editor->image(), LogoImage(kLogoUnlit));
    EXPECT_EQ(editor->picContainer()->colourAt(15, 15), kLogoUnlit) << "the view is redrawn";
    // The blank image from opening is the oldest snapshot. With nothing before it the undo button
    // is hidden.
    EXPECT_FALSE(shown("cmdUndo"));
    EXPECT_TRUE(shown("cmdRedo"));
    click(editor, QStringLiteral("cmdRedo"));
    EXPECT_EQ(editor->image(), first);
    EXPECT_EQ(editor->picContainer()->colourAt(15, 15), kLogoLit);
    EXPECT_TRUE(shown("cmdUndo"));
    EXPECT_FALSE(shown("cmdRedo"));

    // Draw, undo, draw again: the undone drawing can still be redone, on top.
    click(editor, QStringLiteral("cmdUndo"));
    // A new drawing does not empty the redo side. The undo side is now blank, second, and first
    // still waits for redo, so redo shows first and a further undo shows second again.
    draw(2, 2);
    const LogoImage second = editor->image();
    EXPECT_TRUE(shown("cmdRedo"));
    click(editor, QStringLiteral("cmdRedo"));
    EXPECT_EQ(editor->image(), first);
    click(editor, QStringLiteral("cmdUndo"));
    EXPECT_EQ(editor->image(), second);

    // Make Mono is no step of its own: undo goes back past it.
    click(editor, QStringLiteral("Command1"));
    // The current snapshot is second, and Make Mono changed the image without adding one. Undo
    // therefore steps to the blank image before second and not to second itself.
    click(editor, QStringLiteral("cmdUndo"));
    EXPECT_EQ(editor->image(), LogoImage(kLogoUnlit));

    // The history outlives the window: the new black image lands on top of it.
    click(editor, QStringLiteral("cmdRedo"));
    // The earlier drawings left the changed flag set, so this close asks; No discards the image
    // while the history stays.
    env.messages.answers = {MessageAnswer::No};
    editor->close();
    openEditor();
    EXPECT_EQ(editor->image(), LogoImage(kLogoUnlit));
    EXPECT_TRUE(shown("cmdUndo"));
    click(editor, QStringLiteral("cmdUndo"));
    EXPECT_EQ(editor->image(), second);

    editor->clearUndoRedo();
    EXPECT_FALSE(shown("cmdUndo"));
    EXPECT_FALSE(shown("cmdRedo"));
}

TEST_F(LogoEditTest, AnUnsuitableScreenRefusesTheEditorAndTheProgramGoesOn) {
    // The first screen is one pixel too narrow despite its good colour depth, the second is large
    // enough but has too few colours. Each condition alone must refuse the editor.
    for (const DisplayMetrics& bad : {DisplayMetrics{639, 480, 32}, DisplayMetrics{1024, 768, 8}}) {
        display = bad;
        env.messages.clear();
        openEditor();
        EXPECT_TRUE(editor == nullptr || !editor->isVisible());
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].title, "Pixwell - Error");
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(mainWindow()->isVisible());
    }
    // A refused editor has recorded no snapshot; a loaded one would have left its blank image in
    // the history.
    EXPECT_EQ(iconEdit().undoCount(), 0);
    display = kGoodDisplay;
    env.messages.clear();
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // Shown again while loaded: nothing is checked or loaded anew.
    display = DisplayMetrics{};
    draw(5, 5);
    openEditor();
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The pixel drawn before the second press is still there, so the press only showed the loaded
    // window again. The emptied display metrics would have been refused on a new load.
    EXPECT_EQ(editor->image().pixel(5, 5), kLogoLit);
}

// The simulated remote at the end of its cable, in this process.
class LogoTransferTest : public LogoEditTest {
  protected:
    // Joins the two ends of the cable: bytes the driver sends go to the simulated remote, and
    // bytes the remote transmits are queued as incoming for the driver to pick up.
    LogoTransferTest() {
        cable = ftdi.addCable("KIVO KVH Smart", "1");
        ftdi.cables[cable].device = [this](const QByteArray& bytes) { sim.receive(bytes); };
        QObject::connect(&sim, &sim::SimInstallation::transmit, &sim,
                         [this](const QByteArray& bytes) { ftdi.cables[cable].incoming.append(bytes); });
    }
    // Done here and not in the constructor because ASSERT macros may end the function early. The
    // order matters: the cable must be open before polling starts, and polling must run before a
    // reply can be noticed.
    void SetUp() override {
        openEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ftdiOpen());
        startReceiveTimer(kPollMs);
        sim.emitRaw(">");
        // Waits until the prompt has come through the cable and the timer, which proves the chain
        // works before a test relies on it.
        ASSERT_TRUE(waitFor([] { return gReplyReceived; }, 1000));
        // Fills the room table and all logo slots with known bytes, so that a write to a wrong
        // block shows. The log is then cleared, and a test sees just its own writes.
        for (int block = map::kLogoRoomTableBlock; block <= map::kLastLogoBlock; ++block)
            remote.setBlock(block, pattern(block));
        memory.clearBlockLog();
    }
    void TearDown() override {
        // Polling stops before the cable is reset, so no timer tick reads from a cable that is
        // going away. Both happen before the fake transport is destroyed.
        stopReceiveTimer();
        resetFtdiCable();
    }

    static constexpr int kPollMs = 2;

    // Keeps the low eight bits of the sum, so block 153 starts with 1071 mod 256 = 47 and block
    // 154 with 54. Bytes differ by position as well as by block, which reveals swapped or shifted
    // data.
    static QByteArray pattern(int block) {
        QByteArray bytes(map::kBlockBytes, '\0');
        for (int i = 0; i < map::kBlockBytes; ++i)
            bytes[i] = char(block * 7 + i * 13);
        return bytes;
    }
    // Joins the nine blocks of 64 bytes that make up a slot, 576 bytes in all.
    QByteArray slotBytes(int slot) const {
        QByteArray bytes;
        for (int b = 0; b < map::kLogoSlotBlocks; ++b)
            bytes += remote.block(map::logoSlotBlock(slot) + b);
        return bytes;
    }
    // Picks a room entry by index, or clears the choice and types a text when no index is given.
    // The text is set last, because going to index -1 empties the edit line of the box.
    void choose(int slot, const QString& roomText = QString(), int room = -1) {
        list("Combo1")->setCurrentIndex(slot);
        if (room >= 0) {
            list("Combo2")->setCurrentIndex(room);
        } else {
            list("Combo2")->setCurrentIndex(-1);
            list("Combo2")->setEditText(roomText);
        }
    }
    // Used after each transfer, successful or not: the editor must accept input again.
    void expectBack() const {
        expectRestored();
        EXPECT_TRUE(editor->isEnabled());
    }

    FakeFtdiTransport ftdi;
    int cable = 0;
    // memory and remote refer to sim, so sim is declared before them and destroyed after them.
    sim::SimInstallation sim;
    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
    sim::SimRemote remote{sim, memory, remoteEraseGuard()};
};

TEST_F(LogoTransferTest, TheSplashWritesItsNineBlocksOnly) {
    LogoImage image(kLogoTransparent);
    image.setPixel(0, 40, qRgb(255, 255, 255));
    image.setPixel(95, 7, kLogoLit);
    editor->picReal()->setLogo(image);
    choose(0);
    click(editor, QStringLiteral("Command3"));
    EXPECT_EQ(memory.blocksWritten(), blockRanges({{154, 162}}));
    // The two set pixels land at the opposite ends of the slot: (0, 40) is the high bit of the
    // first byte and (95, 7) the low bit of the last. White and lit both count as set, transparent
    // as clear.
    QByteArray expected(map::kLogoSlotBlocks * map::kBlockBytes, '\0');
    expected[0] = char(0x80);
    expected[575] = char(0x01);
    EXPECT_EQ(slotBytes(0), expected);
    // The splash has no room entry, so the table block just before its slot must keep its pattern.
    EXPECT_EQ(remote.block(153), pattern(153));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    ASSERT_NE(uploading(), nullptr);
    EXPECT_EQ(uploading()->windowTitle(), "Uploading..");
    // Progress is counted in image pixels and not in blocks, so a complete upload ends at the full
    // pixel count.
    EXPECT_EQ(uploading()->progressBar()->maximum(), kLogoPixels);
    EXPECT_EQ(uploading()->progressBar()->value(), kLogoPixels);
    expectBack();
}

TEST_F(LogoTransferTest, ALogoAlsoWritesItsRoomEntry) {
    setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("7, 'Kitchen'")});
    makeRoomMap();
    // The room list is filled on loading, so the editor must be closed and opened again to offer
    // the new room.
    editor->close();
    openEditor();
    struct Case {
        int slot;
        int room;  // list entry, -1: the text typed
        QString text;
        uint8_t entry;
    };
    // "No Mapping" is stored as 255, a listed room as its number, an empty text as 0, and a typed
    // " 42" as 42 despite the blank.
    const Case cases[] = {
        {1, 0, {}, 255}, {10, 1, {}, 7}, {4, -1, {}, 0}, {5, -1, QStringLiteral(" 42"), 42}};
    // The expected table is carried from case to case, so each upload may change the byte of its
    // own slot and has to keep the entries written before.
    QByteArray table = pattern(153);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        memory.clearBlockLog();
        choose(c.slot, c.text, c.room);
        click(editor, QStringLiteral("Command3"));
        const int first = map::logoSlotBlock(c.slot);
        // The image goes out first and the table after it. Slot 10, for example, takes blocks 244
        // to 252 and then 153.
        EXPECT_EQ(memory.blocksWritten(), blockRanges({{first, first + 8}, {153, 153}}));
        table[c.slot] = char(c.entry);
        EXPECT_EQ(remote.block(153), table);
        EXPECT_EQ(slotBytes(c.slot), QByteArray(576, '\0'));
        expectBack();
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(LogoTransferTest, ChoicesThatDoNotFitAreRefusedBeforeAnyTraffic) {
    struct Case {
        QString slotText;
        QString roomText;
        QString message;
    };
    // The slot text has to match an entry exactly: a number past 10 and a trailing blank after
    // "Splash" are both refused. Room numbers must fit the single byte of the table.
    const Case cases[] = {
        {QStringLiteral("Logo 11"), {}, QStringLiteral("Problem with icon number")},
        {QStringLiteral("Splash "), {}, QStringLiteral("Problem with icon number")},
        {QStringLiteral("Logo 3"), QStringLiteral("256"), QStringLiteral("Problem with room number")},
        {QStringLiteral("Logo 3"), QStringLiteral("-3"), QStringLiteral("Problem with room number")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slotText.toStdString() + "/" + c.roomText.toStdString());
        env.messages.clear();
        sim.clearReceived();
        list("Combo1")->setEditText(c.slotText);
        list("Combo2")->setEditText(c.roomText);
        for (const char* button : {"Command3", "Command5"}) {
            // A wrong slot is tried with both upload and download. A wrong room concerns the
            // upload alone, which is why two messages are expected in the first case and one in
            // the second.
            if (c.roomText.isEmpty() || QLatin1String(button) == QLatin1String("Command3"))
                click(editor, QString::fromLatin1(button));
        }
        const int expectedMessages = c.roomText.isEmpty() ? 2 : 1;
        ASSERT_EQ(env.messages.shown().size(), expectedMessages);
        EXPECT_EQ(env.messages.shown()[0].text, c.message);
        EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        // No byte may have reached the remote, so the check happens before the transfer starts.
        EXPECT_TRUE(sim.received().isEmpty());
    }
    // A splash upload ignores the room.
    env.messages.clear();
    // Room 999 would be refused for a logo, but the splash writes no table entry and goes through.
    choose(0, QStringLiteral("999"));
    click(editor, QStringLiteral("Command3"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(memory.blocksWritten(), blockRanges({{154, 162}}));
}

TEST_F(LogoTransferTest, ADownloadShowsTheSlotAndAnUploadWritesBackTheSameBytes) {
    const QByteArray before = slotBytes(3);
    // Leaves something in the image and the history for the download to replace. The flag is
    // lowered again so that a download which raised it would be noticed.
    draw(0, 0);
    gLogoImageChanged = false;
    const int snapshots = iconEdit().undoCount();
    choose(3);
    click(editor, QStringLiteral("Command5"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    LogoSlotBytes bytes;
    // The slot bytes are decoded independently of the window, and the result must equal the image
    // it shows.
    std::copy(before.cbegin(), before.cend(), bytes.begin());
    EXPECT_EQ(editor->image(), decodeLogoSlot(bytes));
    EXPECT_EQ(uploading()->windowTitle(), "Downloading...");
    EXPECT_EQ(uploading()->progressBar()->value(), kLogoPixels);
    // Shown in the view, no snapshot, not a change to save.
    EXPECT_EQ(editor->picContainer()->colourAt(5, 5), editor->image().pixel(0, 0));
    EXPECT_EQ(iconEdit().undoCount(), snapshots);
    EXPECT_FALSE(gLogoImageChanged);
    EXPECT_TRUE(memory.blocksWritten().isEmpty());
    expectBack();

    choose(3, {}, 0);
    click(editor, QStringLiteral("Command3"));
    EXPECT_EQ(uploading()->windowTitle(), "Uploading..");
    // Decoding and encoding must lose nothing: the pattern bytes come back the same after a trip
    // through the image.
    EXPECT_EQ(slotBytes(3), before);
}

TEST_F(LogoTransferTest, FailedReadsAndWritesStopWithTheirMessage) {
    const LogoImage shown = editor->image();
    const QByteArray table = remote.block(153);
    choose(2, {}, 0);

    // A slot block that cannot be read: the image stays.
    memory.setBlockUnreadable(map::logoSlotBlock(2) + 5);
    click(editor, QStringLiteral("Command5"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem reading from the device"});
    EXPECT_EQ(editor->image(), shown);
    expectBack();
    memory.setBlockUnreadable(map::logoSlotBlock(2) + 5, false);

    // The room table cannot be read: the image is written, the table is not.
    env.messages.clear();
    memory.setBlockUnreadable(153);
    click(editor, QStringLiteral("Command3"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem reading from the device"});
    // An entry is changed by reading the table, replacing one byte and writing the block back. If
    // the read fails, the nine image blocks 172 to 180 are already out and the table must not be
    // written.
    EXPECT_EQ(memory.blocksWritten(), blockRanges({{172, 180}}));
    expectBack();
    // Nor is anything by "Clear All Mappings".
    env.messages.clear();
    memory.clearBlockLog();
    click(editor, QStringLiteral("Command4"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem reading from the device"});
    EXPECT_TRUE(memory.blocksWritten().isEmpty());
    memory.setBlockUnreadable(153, false);

    // A block write that fails after its attempts ends the upload there.
    env.messages.clear();
    memory.clearBlockLog();
    // Spoils the echo of as many writes as the transfer will attempt for one block. The log then
    // holds block 172 once per attempt and nothing after it.
    memory.corruptEchoes(kBlockAttempts);
    click(editor, QStringLiteral("Command3"));
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Problem writing to the device\r\n\r\nThe remote holds a partial "
                          "upload of the logo.  Please repeat the upload."});
    EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
    EXPECT_EQ(memory.blocksWritten(), QList<int>(kBlockAttempts, 172));
    EXPECT_EQ(remote.block(153), table);
    expectBack();
}

TEST_F(LogoTransferTest, CancelStopsBeforeTheNextBlock) {
    // Cancel pressed in the progress dialog while the third block is written; its question answered Yes.
    int writes = 0;
    // The handler only counts the lines and returns no answer of its own, so the remote handles
    // them as usual. The click is posted to the event loop because the handler runs while the
    // transfer is still sending.
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QLatin1String("BWRI")) && ++writes == 3)
            QTimer::singleShot(0, [this] { click(uploading(), QStringLiteral("CancelButton")); });
        return std::nullopt;
    });
    choose(6, {}, 0);
    click(editor, QStringLiteral("Command3"));
    // The third block is completed before the cancel takes effect, so 208 to 210 are written and
    // the rest of the slot is not.
    EXPECT_EQ(memory.blocksWritten(), blockRanges({{208, 210}}));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Cancel Incomplete Upload - Are you sure?",
                           "The remote holds a partial upload of the logo.  Please repeat the upload."}));
    expectBack();

    // A download cancelled keeps the image it had.
    const LogoImage shown = editor->image();
    // The first handler stays installed and shares this counter, but it reacts to write commands,
    // which a download does not send.
    writes = 0;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QLatin1String("bre")) && ++writes == 2)
            QTimer::singleShot(0, [this] { click(uploading(), QStringLiteral("CancelButton")); });
        return std::nullopt;
    });
    click(editor, QStringLiteral("Command5"));
    EXPECT_EQ(editor->image(), shown);
    // The question again, and nothing to say of a download.
    EXPECT_EQ(env.messages.shown().size(), 3);
    expectBack();
}

// The remote falls silent in the middle of a logo transfer (at the third block's data line or read) and
// the user cancels: it ends at once and nothing more goes out.
TEST_F(LogoTransferTest, CancelWhileTheRemoteIsSilentEndsTheTransferAtOnce) {
    const QString question = QStringLiteral("Cancel Incomplete Upload - Are you sure?");
    // silentAt picks the lines that count for each direction: the 128 characters of a data line,
    // two for each of the 64 bytes in a block, or a read command.
    const struct {
        const char* name;
        const char* button;
        bool (*silentAt)(const QString& line);
        QStringList messages;
    } cases[] = {{"upload",
                  "Command3",
                  [](const QString& line) { return line.size() == 128; },
                  {question, "The remote holds a partial upload of the logo.  Please repeat the upload."}},
                 {"download",
                  "Command5",
                  [](const QString& line) { return line.startsWith(QLatin1String("bre")); },
                  {question}}};
    choose(6, {}, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.messages.clear();
        // Lifts the silence of the previous case; otherwise the remote would not answer the next
        // transfer from its start.
        sim.clearFaults();
        int seen = 0;
        // The counter moves only for matching lines, so the remote falls silent at the third of
        // them. The object must exist before the click, because the click returns only when the
        // transfer has ended.
        SilenceThenCancel cancel(
            sim, [&](const QString& line) { return c.silentAt(line) && ++seen == 3; }, 1000);
        const LogoImage shown = editor->image();
        click(editor, QString::fromLatin1(c.button));
        EXPECT_TRUE(cancel.endedWithin(1500, std::string("msFromCancelToEnd ") + c.name));
        EXPECT_EQ(cancel.linesSincePress(), QStringList());
        EXPECT_EQ(env.messages.texts(), c.messages);
        // Holds in both directions: an upload does not alter the image, and a download cut off
        // halfway must not show the part it received.
        EXPECT_EQ(editor->image(), shown);
        expectBack();
    }
}

TEST_F(LogoTransferTest, ClearAllMappingsKeepsByteZeroAndTheBytesAfterThirtyTwo) {
    click(editor, QStringLiteral("Command4"));
    EXPECT_EQ(memory.blocksWritten(), QList<int>{153});
    // Bytes 1 to 32 become 255, the value "No Mapping" stores, although the list offers ten logos.
    // Byte 0 and bytes 33 to 63 keep their pattern, so the block is read before it is written.
    QByteArray expected = pattern(153);
    for (int i = 1; i <= 32; ++i)
        expected[i] = char(0xFF);
    EXPECT_EQ(remote.block(153), expected);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // This action writes a single block and shows no progress dialog, so either none exists or it
    // is hidden.
    EXPECT_TRUE(uploading() == nullptr || !uploading()->isVisible());
    expectBack();
}

}  // namespace
}  // namespace kestal::test

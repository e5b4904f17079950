/*
 * Builds the logo editor window and ties its two pictures together: picReal_ holds the image, and
 * picContainer_ shows an enlarged copy redrawn from it by PaintDown. The constructor only makes
 * and places the controls, and formLoad then fills the lists, blanks the image and takes the first
 * snapshot. Undo and redo go through the shared iconEdit() history, while gLogoImageChanged
 * decides whether closing asks about saving. Transfers reach the window through a small host
 * object that tolerates the window disappearing. showLogoEditor is the way in, and it checks the
 * display before an editor is loaded.
 */
#include "logo_edit_window.h"

#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "icon_edit.h"
#include "logo_files.h"
#include "logo_raster.h"
#include "logo_transfer.h"
#include "logo_view.h"
#include "uploading_remote_progress.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace kestal {

namespace {

// Sizes and positions are in twips; at 15 twips to a pixel the window is 691 by 337 pixels.
constexpr int kWindowWidth = 10365;
constexpr int kWindowHeight = 5055;
constexpr int kRoomNumberWidth = 3;
// The last room itself is listed too, so gRoomPresent and gRoomNames must hold at least 256
// entries.
constexpr int kLastListedRoom = 255;
const QString kTextWindowName = QStringLiteral("frmDrawText");

// The entry whose text the list shows (chosen or typed), else -1.
int choiceOf(const QComboBox* list) {
    // Looks up the text rather than the current index, because typing does not have to move the
    // index. "Logo 3" gives row 3, while "logo 3" or an empty field gives -1.
    return list->findText(list->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QComboBox* typableList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    // Without this, pressing Enter on typed text would add it as a row, and row numbers would no
    // longer match the filled list.
    list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

DisplayMetrics screenMetrics() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // The size is in Qt's device-independent pixels, so a scaled screen reports fewer than it
    // physically has.
    return {screen->size().width(), screen->size().height(), screen->depth()};
}

// The transfers' view of the editor, which may be unloaded while a transfer waits.
class LogoEditTransferHost final : public LogoTransferHost {
  public:
    explicit LogoEditTransferHost(LogoEditWindow* window) : window_(window), progress_(window) {}

    // Once the window is gone, the answers equal those of lists with nothing chosen: -1, or empty
    // text.
    int slotChoice() const override { return window_ ? window_->slotChoice() : -1; }
    int roomChoice() const override { return window_ ? window_->roomChoice() : -1; }
    QString roomText() const override { return window_ ? window_->roomText() : QString(); }
    LogoImage image() const override { return window_ ? window_->image() : LogoImage(); }
    void showDownloaded(const LogoImage& image) override {
        if (!window_)
            return;
        // The image goes in first because resetting the tools redraws the enlarged view from it.
        window_->picReal()->setLogo(image);
        window_->resetLogoTools();
    }
    RemoteTransferProgress& progress() override { return progress_; }

  private:
    // Becomes null by itself when the window is destroyed, so each access tests it first.
    QPointer<LogoEditWindow> window_;
    UploadingRemoteProgress progress_;
};

}  // namespace

LogoEditWindow::LogoEditWindow(QWidget* parent) : ReloadingWindow(parent) {
    setObjectName(QStringLiteral("frmLogoEdit"));
    setWindowTitle(QStringLiteral("KVH Smart Icon Editor"));
    buildControls();
    setMouseTracking(true);
    // The controls sit at absolute positions with no layout to move them, so the size is fixed.
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

void LogoEditWindow::buildControls() {
    // At 15 twips to a pixel this is 384 by 192 pixels, four times the 96 x 48 logo in each
    // direction.
    picContainer_ = placed(new LogoView(this), QStringLiteral("picContainer"), 1260, 1140, 5760, 2880);
    picReal_ = new LogoPicture(this);
    picReal_->setObjectName(QStringLiteral("picReal"));
    picReal_->move(twipsToPixels(7380), twipsToPixels(1140));

    label2_ = placed(new QLabel(QStringLiteral("Icon Number"), this), QStringLiteral("Label2"), 7380, 2010,
                     1200, 255);
    combo1_ = placed(typableList(this), QStringLiteral("Combo1"), 8640, 1980, 1560, 315);
    label3_ =
        placed(new QLabel(QStringLiteral("Room"), this), QStringLiteral("Label3"), 7380, 2430, 1200, 255);
    combo2_ = placed(typableList(this), QStringLiteral("Combo2"), 8640, 2400, 1560, 315);
    label2_->setBuddy(combo1_);
    label3_->setBuddy(combo2_);
    command3_ = placed(new QPushButton(QStringLiteral("Upload"), this), QStringLiteral("Command3"), 7380,
                       2880, 1380, 375);
    command5_ = placed(new QPushButton(QStringLiteral("Download"), this), QStringLiteral("Command5"), 8820,
                       2880, 1380, 375);
    command4_ = placed(new QPushButton(QStringLiteral("Clear All Mappings"), this),
                       QStringLiteral("Command4"), 7380, 3360, 2820, 375);

    command1_ = placed(new QPushButton(QStringLiteral("Make Mono"), this), QStringLiteral("Command1"), 1260,
                       4260, 1380, 375);
    command2_ = placed(new QPushButton(QStringLiteral("Invert"), this), QStringLiteral("Command2"), 2760,
                       4260, 1380, 375);
    cmdUndo_ = placed(new QPushButton(QStringLiteral("Undo"), this), QStringLiteral("cmdUndo"), 4500, 4260,
                      1200, 375);
    cmdRedo_ = placed(new QPushButton(QStringLiteral("Redo"), this), QStringLiteral("cmdRedo"), 5820, 4260,
                      1200, 375);
    // Both stay hidden until showHistoryButtons finds a step to offer.
    cmdUndo_->hide();
    cmdRedo_->hide();

    buildToolPalette();
    buildColourPanel();
    buildFileTools();
    connect(picContainer_, &LogoView::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, float x, float y) {
                picContainerMouseDown(mouseButtonValue(button), x, y);
            });
    // A move passes the sum of the held buttons, so left and right together arrive as 3; press and
    // release pass a single button.
    connect(picContainer_, &LogoView::mouseMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, float x, float y) {
                picContainerMouseMove(mouseButtonValue(buttons), x, y);
            });
    connect(picContainer_, &LogoView::mouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, float x, float y) {
                picContainerMouseUp(mouseButtonValue(button), x, y);
            });

    connect(command3_, &QPushButton::clicked, this, [this] { command3Click(); });
    connect(command5_, &QPushButton::clicked, this, [this] { command5Click(); });
    connect(command4_, &QPushButton::clicked, this, [this] { command4Click(); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(cmdUndo_, &QPushButton::clicked, this, [this] { cmdUndoClick(); });
    connect(cmdRedo_, &QPushButton::clicked, this, [this] { cmdRedoClick(); });
}

const LogoImage& LogoEditWindow::image() const {
    return picReal_->logo();
}

void LogoEditWindow::formLoad() {
    fillSlotList();
    fillRoomList();
    picReal_->setLogo(LogoImage(kLogoUnlit));
    picContainer_->clear(kLogoUnlit);
    picContainer_->drawGrid();
    PaintDown();
    setPaintColour(1, kLogoLit);
    setPaintColour(2, kLogoUnlit);
    lblRGB_->clear();
    lblPath_->setText(kUntitledLogo);
    showFileToolsNormal();
    cmdPaintClick();
    // Snapshots are taken after a change, so the blank logo must be recorded for the first drawing
    // to be undoable. It joins whatever history earlier windows left.
    pushUndo();
    // Cleared last, so nothing done during loading makes a fresh window ask about saving.
    gLogoImageChanged = false;
}

// Row numbers equal slot numbers, Splash being 0, so slotChoice can return the row as the slot.
// Keep the order when changing the texts.
void LogoEditWindow::fillSlotList() {
    combo1_->clear();
    combo1_->addItem(QStringLiteral("Splash"));
    for (int logo = 1; logo < kLogoSlots; ++logo)
        combo1_->addItem(QStringLiteral("Logo ") + QString::number(logo));
    combo1_->setCurrentIndex(0);
}

// Only present rooms get a row, so a row is not a room number: with rooms 0, 2 and 5 present, room
// 5 is row 3, after "No Mapping" at row 0. The number is padded to three characters at the start
// of the text.
void LogoEditWindow::fillRoomList() {
    combo2_->clear();
    combo2_->addItem(QStringLiteral("No Mapping"));
    for (int room = 0; room <= kLastListedRoom; ++room) {
        if (gRoomPresent[room])
            combo2_->addItem(QString::number(room).rightJustified(kRoomNumberWidth) + QLatin1Char(' ') +
                             gRoomNames[room]);
    }
    // Adding the first row can make it current, so the choice is removed again; roomChoice gives
    // -1 until the user picks or types an entry.
    combo2_->setCurrentIndex(-1);
    combo2_->clearEditText();
}

void LogoEditWindow::PaintDown() {
    picContainer_->stretch(image());
    // The grid goes on after the image, which would otherwise cover it.
    picContainer_->drawGrid();
    update();
}

// Takes no snapshot, since undo and redo use it to move through the history, not to add to it.
void LogoEditWindow::showImage(const LogoImage& image) {
    picReal_->setLogo(image);
    PaintDown();
}

void LogoEditWindow::pushUndo() {
    iconEdit().pushUndo(image());
    showHistoryButtons();
}

void LogoEditWindow::undoPicture() {
    showImage(iconEdit().undoPicture());
    showHistoryButtons();
}

void LogoEditWindow::redoPicture() {
    showImage(iconEdit().redoPicture());
    showHistoryButtons();
}

void LogoEditWindow::clearUndoRedo() {
    iconEdit().clearUndoRedo();
    showHistoryButtons();
}

void LogoEditWindow::showHistoryButtons() {
    cmdUndo_->setVisible(iconEdit().undoOffered());
    cmdRedo_->setVisible(iconEdit().redoOffered());
}

void LogoEditWindow::cmdUndoClick() {
    undoPicture();
    // The clicked button may just have been hidden, so the focus is given to the view explicitly.
    picContainer_->setFocus();
}

void LogoEditWindow::cmdRedoClick() {
    redoPicture();
    picContainer_->setFocus();
}

// Make Mono and Invert change the image alone: the view shows it at its next redraw, and neither takes
// a snapshot nor counts as a change to save.
void LogoEditWindow::command1Click() {
    picReal_->editLogo().makeMono();
}

void LogoEditWindow::command2Click() {
    picReal_->editLogo().invert();
}

void LogoEditWindow::command3Click() {
    // The host lives only for this call. The window may be destroyed before the transfer returns,
    // so no member is touched afterwards.
    LogoEditTransferHost host(this);
    uploadLogo(host);
}

void LogoEditWindow::command5Click() {
    LogoEditTransferHost host(this);
    downloadLogo(host);
}

void LogoEditWindow::command4Click() {
    clearAllLogoMappings();
}

int LogoEditWindow::slotChoice() const {
    return choiceOf(combo1_);
}

// Gives the row, not the room: 0 is "No Mapping" and -1 is no listed entry.
int LogoEditWindow::roomChoice() const {
    return choiceOf(combo2_);
}

QString LogoEditWindow::roomText() const {
    return combo2_->currentText();
}

void LogoEditWindow::closeEvent(QCloseEvent* event) {
    if (isLoaded() && gLogoImageChanged) {
        // Events run while the question is open and may destroy the window; the pointer shows
        // whether members and the base class can still be used.
        QPointer<LogoEditWindow> self(this);
        const MessageAnswer answer = showMessage(kLogoSaveQuestion, MessageButtons::YesNoCancel,
                                                 MessageIcon::None, kLogoSaveQuestionTitle);
        if (!self)
            return;
        if (answer == MessageAnswer::Cancel) {
            event->ignore();
            return;
        }
        // Work the user wanted saved is not lost: a save cancelled or failed keeps the window open.
        if (answer == MessageAnswer::Yes && !saveLogoImageAs()) {
            event->ignore();
            return;
        }
    }
    // Done only once closing is certain, so a cancelled close leaves the text window open.
    if (QWidget* textWindow = WindowRegistry::byName(kTextWindowName))
        WindowRegistry::unload(textWindow);
    ReloadingWindow::closeEvent(event);
}

void LogoEditWindow::paintEvent(QPaintEvent* event) {
    ReloadingWindow::paintEvent(event);
    // The black frame one pixel outside the image.
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    const QRect real = picReal_->geometry();
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so only
    // left and top are shifted. For a 96 x 48 picture at (492, 76) the frame runs from 491 to 588
    // across and 75 to 124 down, just clear of the picture, which as a child would cover it.
    painter.drawRect(real.adjusted(-1, -1, 0, 0));
}

void showLogoEditor() {
    LogoEditWindow* editor = WindowRegistry::loaded<LogoEditWindow>();
    if (!editor || !editor->isLoaded()) {
        // A probe, when set, replaces the real screen's figures. The check comes before instance,
        // so a refused display leaves no editor made here, and an already loaded one is shown
        // without checking again.
        const DisplayMetrics display = displayProbe() ? displayProbe()() : screenMetrics();
        if (!checkStartupDisplay(display))
            return;
        editor = WindowRegistry::instance<LogoEditWindow>();
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
}

}  // namespace kestal

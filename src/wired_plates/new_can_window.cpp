/*
 * Runs the window that commissions one device at a time, driven by the text of the hidden box
 * canInBuff_. A change of that text calls open(), which shows the window, refills the room list
 * and fills the boxes with what openCommissioning() proposes. The commissioning procedures get the
 * boxes as one CommissioningBoxes value, and showBoxes() writes their changes back under a flag
 * that keeps the room box from starting another search. A successful add empties the mailbox, so
 * that the next code counts as a change even when it is the same number.
 */
#include "new_can_window.h"

#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <limits>

namespace kestal {

namespace {

constexpr int kWindowWidth = 5400;
constexpr int kWindowHeight = 3660;
constexpr int kMargin = 120;
constexpr int kLabelWidth = 1500;
constexpr int kBoxLeft = 1740;
constexpr int kBoxWidth = 1800;
constexpr int kRowStep = 420;
constexpr int kBoxHeight = 315;
constexpr int kButtonLeft = 3660;
constexpr int kButtonWidth = 1575;
constexpr int kButtonHeight = 375;
constexpr int kRoomBoxCharacters = 4;

}  // namespace

NewCanWindow::NewCanWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmNewCan"));
    setWindowTitle(QStringLiteral("New Device"));
    buildControls();
    connectControls();
    // A QCheckBox starts unticked and sends `clicked` only when it is clicked, so the matching
    // hidden state has to be set here.
    showAdvancedFields(false);
}

void NewCanWindow::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    // Never shown to the user; it serves as a mailbox because its textChanged signal starts
    // open().
    canInBuff_ = new QLineEdit(this);
    canInBuff_->setObjectName(QStringLiteral("canInBuff"));
    canInBuff_->hide();
    int top = kMargin;
    // The width 1740 + 1800 - 120 = 3420 from the left margin puts the list's right edge at 3540,
    // level with the boxes below.
    cmboRooms_ = placed(new QComboBox(this), QStringLiteral("cmboRooms"), kMargin, top,
                        kBoxLeft + kBoxWidth - kMargin, kBoxHeight);
    cmboRooms_->setEditable(true);
    top += kRowStep;
    label1_ = placed(new QLabel(QStringLiteral("Unique ID"), this), QStringLiteral("Label1"), kMargin, top,
                     kLabelWidth, kBoxHeight);
    txtUid_ = placed(new QLineEdit(this), QStringLiteral("txtUid"), kBoxLeft, top, kBoxWidth, kBoxHeight);
    top += kRowStep;
    placed(new QLabel(QStringLiteral("Room Number"), this), QStringLiteral("Label2"), kMargin, top,
           kLabelWidth, kBoxHeight);
    txtRoom_ = placed(new QLineEdit(this), QStringLiteral("txtRoom"), kBoxLeft, top, kBoxWidth, kBoxHeight);
    top += kRowStep;
    placed(new QLabel(QStringLiteral("Name"), this), QStringLiteral("Label3"), kMargin, top, kLabelWidth,
           kBoxHeight);
    txtName_ = placed(new QLineEdit(this), QStringLiteral("txtName"), kBoxLeft, top, kBoxWidth, kBoxHeight);
    txtName_->setMaxLength(kMaxStoredNameLength);
    top += kRowStep;
    label6_ = placed(new QLabel(QStringLiteral("Device Number"), this), QStringLiteral("Label6"), kMargin,
                     top, kLabelWidth, kBoxHeight);
    txtDevice_ =
        placed(new QLineEdit(this), QStringLiteral("txtDevice"), kBoxLeft, top, kBoxWidth, kBoxHeight);
    top += kRowStep;
    chkAdvanced_ = placed(new QCheckBox(QStringLiteral("Advanced Options"), this),
                          QStringLiteral("chkAdvanced"), kMargin, top, 2400, kBoxHeight);

    // The buttons stand beside the boxes they fill: 120 + 420 = 540 is the row of the unique ID,
    // and three steps further, 1800, is the row of the device number. Inserting a row above means
    // changing these sums too.
    int buttonTop = kMargin + kRowStep;
    command3_ = placed(new QPushButton(QStringLiteral("Next Free UID"), this), QStringLiteral("Command3"),
                       kButtonLeft, buttonTop, kButtonWidth, kButtonHeight);
    buttonTop += 3 * kRowStep;
    cmdNextFreeDev_ =
        placed(new QPushButton(QStringLiteral("Next Free Device"), this), QStringLiteral("cmdNextFreeDev"),
               kButtonLeft, buttonTop, kButtonWidth, kButtonHeight);
    const int bottom = kWindowHeight - kMargin - kButtonHeight;
    command1_ = placed(new QPushButton(QStringLiteral("&Add"), this), QStringLiteral("Command1"), kMargin,
                       bottom, kButtonWidth, kButtonHeight);
    command2_ = placed(new QPushButton(QStringLiteral("Quit"), this), QStringLiteral("Command2"), kButtonLeft,
                       bottom, kButtonWidth, kButtonHeight);
}

void NewCanWindow::connectControls() {
    connect(canInBuff_, &QLineEdit::textChanged, this, [this] { open(); });
    // `activated` is sent for a choice by the user and not for changes made by code, so clearing
    // and refilling the list in open() does not touch the room box.
    connect(cmboRooms_, &QComboBox::activated, this, [this](int index) { roomChosen(index); });
    connect(txtRoom_, &QLineEdit::textChanged, this, [this] { roomChanged(); });
    connect(chkAdvanced_, &QCheckBox::clicked, this, [this](bool ticked) { showAdvancedFields(ticked); });
    connect(command3_, &QPushButton::clicked, this, [this] {
        CommissioningBoxes current = boxes();
        proposeFreeUid(current);
        showBoxes(current);
    });
    connect(cmdNextFreeDev_, &QPushButton::clicked, this, [this] {
        CommissioningBoxes current = boxes();
        proposeFreeDevice(current);
        showBoxes(current);
    });
    connect(command1_, &QPushButton::clicked, this, [this] { addClicked(); });
    connect(command2_, &QPushButton::clicked, this, [this] { quitClicked(); });
}

// setText() sends textChanged before it returns, so open() has already run when this ends. Setting
// the text that is already there sends nothing and opens nothing.
void NewCanWindow::setSetupMailbox(const QString& text) {
    canInBuff_->setText(text);
}

QString NewCanWindow::setupMailbox() const {
    return canInBuff_->text();
}

// Hiding changes only what is seen: boxes() still reads the hidden identifier and device number,
// and the procedures still fill them.
void NewCanWindow::showAdvancedFields(bool shown) {
    for (QWidget* field : {static_cast<QWidget*>(command3_), static_cast<QWidget*>(cmdNextFreeDev_),
                           static_cast<QWidget*>(label1_), static_cast<QWidget*>(txtUid_),
                           static_cast<QWidget*>(label6_), static_cast<QWidget*>(txtDevice_)})
        field->setVisible(shown);
}

CommissioningBoxes NewCanWindow::boxes() const {
    return {txtUid_->text(), txtRoom_->text(), txtDevice_->text(), txtName_->text(),
            chkAdvanced_->isChecked()};
}

void NewCanWindow::showBoxes(const CommissioningBoxes& boxes) {
    // What the procedures wrote needs no second search of its own.
    showingBoxes_ = true;
    txtUid_->setText(boxes.uid);
    txtRoom_->setText(boxes.room);
    txtDevice_->setText(boxes.device);
    txtName_->setText(boxes.name);
    showingBoxes_ = false;
}

// Text that yields no whole number from 1 to the largest int counts as 0, and open() does nothing
// for 0. Emptying the mailbox is therefore harmless to an open window.
int NewCanWindow::mailboxCode() const {
    return int(
        wholeNumberIn(canInBuff_->text(), 1, std::numeric_limits<int>::max(), WholeRounding::TowardZero)
            .value_or(0));
}

void NewCanWindow::open() {
    const int typeCode = mailboxCode();
    if (typeCode <= 0)
        return;
    show();
    raise();
    cmboRooms_->clear();
    // Fills roomListNumbers_ along with the entries; roomChosen() uses the entry's index to look
    // up the room number there.
    cmboRooms_->addItems(roomEntries(&roomListNumbers_));
    // The prompt is set after the index, because changing the current index also replaces the text
    // in the edit field.
    cmboRooms_->setCurrentIndex(-1);
    cmboRooms_->setEditText(QStringLiteral("Select a room..."));
    CommissioningBoxes current = boxes();
    openCommissioning(typeCode, current);
    // The identifier and name go in before the room, since the search started by the room box
    // reads all boxes and writes all of them back.
    txtUid_->setText(current.uid);
    txtName_->setText(current.name);
    // The room box first: its own search runs as it would when typed.
    txtRoom_->setText(current.room);
    // The room's search may just have filled in a device number, so the box is read afresh and the
    // proposal goes in only where takesDefault() accepts what is there.
    if (takesDefault(txtDevice_->text()))
        txtDevice_->setText(current.device);
}

void NewCanWindow::roomChosen(int index) {
    // An editable QComboBox by default adds text entered by the user as a new entry, whose index
    // can lie past the end of roomListNumbers_.
    if (index < 0 || index >= roomListNumbers_.size())
        return;
    const int room = roomListNumbers_[index];
    // A number outside 1 to 1023 leaves the room box as it is.
    if (room >= 1 && room <= 1023)
        txtRoom_->setText(spacedNumber(qint64(room)));
}

void NewCanWindow::roomChanged() {
    if (showingBoxes_)
        return;
    const QString text = txtRoom_->text();
    // Keeps the last four characters: "12345" becomes "2345". The setText() calls this method
    // again with the shorter text, and that inner call does the search.
    if (text.size() > kRoomBoxCharacters) {
        txtRoom_->setText(text.right(kRoomBoxCharacters));
        txtRoom_->setCursorPosition(kRoomBoxCharacters);
        return;  // the change just made runs the search
    }
    CommissioningBoxes current = boxes();
    // With any other result the boxes keep what the user typed.
    if (proposeFreeDevice(current) == FreeSearch::Found)
        showBoxes(current);
}

void NewCanWindow::addClicked() {
    const int typeCode = mailboxCode();
    CommissioningBoxes current = boxes();
    // Turns null if the window is destroyed while commissionDevice() runs; after that no member
    // may be touched.
    QPointer<NewCanWindow> self(this);
    const bool added = commissionDevice(typeCode, current);
    if (!self)
        return;
    showBoxes(current);
    // Only success empties the mailbox. After a failed add the type code stays, so Add can be
    // pressed again for the same device.
    if (added)
        canInBuff_->clear();
}

void NewCanWindow::quitClicked() {
    // Sent first, so that nothing here uses the window after unload().
    sendLeaveSetup();
    WindowRegistry::unload(this);
}

}  // namespace kestal

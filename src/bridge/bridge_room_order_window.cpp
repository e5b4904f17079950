/*
 * Lets the user pick one of four sort types and, in the custom one, shift rooms. The sort type
 * passes through a hidden text box: loading puts the stored text there, and its change handler
 * checks the matching option. A restored choice and a user's click meet in chooseSortType, which
 * sets what may be edited, refills the list and stores the choice where needed. Moves bypass all
 * this: they write to table Rooms, after which the list is read again.
 */
#include "bridge_room_order_window.h"

#include "bridge_window.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kestal {

namespace {

constexpr int kWindowWidth = 5100;
constexpr int kWindowHeight = 5880;
constexpr int kButtonHeight = 375;
// 240 twips beyond the right edge, so the box lies outside the window's fixed width.
constexpr int kHiddenLeft = kWindowWidth + 240;
constexpr int kCustom = static_cast<int>(BridgeSortType::Custom);

const QString kConfigTable = QStringLiteral("Config");

}  // namespace

BridgeRoomOrderWindow::BridgeRoomOrderWindow(QWidget* parent)
    : ReloadingWindow(parent), configData_(kConfigTable, {kSortTypeField}) {
    setObjectName(QStringLiteral("frmbridgeroomorder"));
    setWindowTitle(QStringLiteral("Bridge Room Order"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

BridgeRoomOrderWindow::~BridgeRoomOrderWindow() = default;

void BridgeRoomOrderWindow::buildControls() {
    label1_ = placed(
        new QLabel(QStringLiteral("This menu is used to adjust the room order on mobile devices"), this),
        QStringLiteral("Label1"), 120, 120, 4860, 435);
    label1_->setWordWrap(true);
    sortorder_ = placed(new QGroupBox(QStringLiteral("Sort By"), this), QStringLiteral("sortorder"), 120, 660,
                        4860, 1020);
    options_ = new QButtonGroup(this);
    const char* const captions[] = {"Length", "Alphabetical", "Room Number", "Custom"};
    for (int i = 0; i < 4; ++i) {
        // Two columns by two rows: option 3 lands at left 120 + 2400 = 2520 and top 300 + 330 =
        // 630.
        optsort_[i] =
            placed(new QRadioButton(QString::fromLatin1(captions[i]), sortorder_),
                   QStringLiteral("optsort_%1").arg(i), 120 + 2400 * (i % 2), 300 + 330 * (i / 2), 2160, 285);
        // The id is the index and is later cast to BridgeSortType, so the captions must stay in
        // the order of that enum.
        options_->addButton(optsort_[i], i);
    }
    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), 120, 1800, 3240, 3960);
    cmdUp_ = placed(new QPushButton(QStringLiteral("Move Up"), this), QStringLiteral("cmdUp"), 3480, 1800,
                    1500, kButtonHeight);
    cmdDown_ = placed(new QPushButton(QStringLiteral("Move Down"), this), QStringLiteral("cmdDown"), 3480,
                      2280, 1500, kButtonHeight);
    cmdUpdateList_ = placed(new QPushButton(QStringLiteral("Update List"), this),
                            QStringLiteral("cmdUpdateList"), 3480, 5385, 1500, kButtonHeight);
    txtSort_ = placed(new QLineEdit(this), QStringLiteral("txtSort"), kHiddenLeft, 120, 600, 315);
    txtSort_->hide();
    // idClicked comes from clicks and not from setChecked, so an option checked while restoring is
    // not taken for a choice of the user.
    connect(options_, &QButtonGroup::idClicked, this, [this](int index) { optsortClick(index); });
    connect(cmdUp_, &QPushButton::clicked, this, [this] { cmdUpClick(); });
    connect(cmdDown_, &QPushButton::clicked, this, [this] { cmdDownClick(); });
    connect(cmdUpdateList_, &QPushButton::clicked, this, [this] { cmdUpdateListClick(); });
    connect(txtSort_, &QLineEdit::textChanged, this, [this] { txtSortChange(); });
}

void BridgeRoomOrderWindow::formLoad() {
    initialSortDone_ = false;
    enableOrderEditing(false);
    // No option chosen until the stored one is restored or the user chooses.
    options_->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is off
    // around this loop.
    for (QRadioButton* option : optsort_)
        option->setChecked(false);
    options_->setExclusive(true);
    list1_->clear();
    configData_.load(gDatabasePath);
    const QString stored = configData_.value(kSortTypeField).toString();
    // setText emits no textChanged when the text stays the same, as on a second load, so the
    // handler is called directly in that case.
    if (txtSort_->text() == stored)
        txtSortChange();
    else
        txtSort_->setText(stored);
}

void BridgeRoomOrderWindow::txtSortChange() {
    // Set while chooseSortType writes the box itself; without this test that write would come back
    // here as a change.
    if (choosing_)
        return;
    const std::optional<BridgeSortType> restored = restoredSortType(txtSort_->text());
    if (!restored)
        return;
    const int index = static_cast<int>(*restored);
    // An option that is already checked needs no second pass, which would read the list again.
    if (optsort_[index]->isChecked())
        return;
    optsort_[index]->setChecked(true);
    chooseSortType(index, false);
}

void BridgeRoomOrderWindow::optsortClick(int index) {
    if (index < 0 || index >= static_cast<int>(optsort_.size()))
        return;
    optsort_[index]->setChecked(true);
    chooseSortType(index, true);
}

// The option must be checked before this is called: the refill of the list asks the button group
// for the sort type and not this index.
void BridgeRoomOrderWindow::chooseSortType(int index, bool byUser) {
    enableOrderEditing(index == kCustom);
    const QString text = sortTypeText(static_cast<BridgeSortType>(index));
    choosing_ = true;
    txtSort_->setText(text);
    choosing_ = false;
    resetBridgeRoomCount();
    cmdUpdateListClick();
    // The choice restored as the window opens is already stored; any choice of the user is stored at
    // once (a failed write leaves the choice in effect for the window).
    if (byUser || initialSortDone_)
        configData_.setValue(kSortTypeField, text);
    initialSortDone_ = true;
}

void BridgeRoomOrderWindow::enableOrderEditing(bool enable) {
    list1_->setEnabled(enable);
    cmdUp_->setEnabled(enable);
    cmdDown_->setEnabled(enable);
}

std::optional<BridgeSortType> BridgeRoomOrderWindow::selectedSortType() const {
    const int checked = options_->checkedId();
    // The group reports -1 when no option is checked, as after loading a stored 0 or an empty
    // text; the list then falls back to the custom order.
    if (checked < 0)
        return std::nullopt;
    return static_cast<BridgeSortType>(checked);
}

void BridgeRoomOrderWindow::cmdUpdateListClick() {
    // Cleared before reading, so a failed read leaves an empty list and not an outdated one.
    list1_->clear();
    if (const std::optional<QStringList> lines = roomOrderList(gDatabasePath, selectedSortType()))
        list1_->addItems(*lines);
}

void BridgeRoomOrderWindow::cmdUpClick() {
    move(false);
}

void BridgeRoomOrderWindow::cmdDownClick() {
    move(true);
}

void BridgeRoomOrderWindow::move(bool down) {
    const QListWidgetItem* item = list1_->currentItem();
    // A list can have a current item that is not selected; that counts as no line, -1, which the
    // test below refuses in both directions.
    const int line = item && item->isSelected() ? list1_->currentRow() : -1;
    const int lines = list1_->count();
    if (down ? (line < 0 || line >= lines - 1) : line <= 0)
        return;
    saveRoomOrder(gDatabasePath, lines - line, down);
    cmdUpdateListClick();
    const int moved = down ? line + 1 : line - 1;
    // Refilling the list dropped the selection; setting it on the new line lets the user press the
    // same button repeatedly to carry a room further.
    list1_->setCurrentRow(moved);
}

void showBridgeRoomOrderWindow() {
    auto* window = WindowRegistry::instance<BridgeRoomOrderWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

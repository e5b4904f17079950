/*
 * Shows the pages of the holiday recording and reads one from the clock when its line is chosen by
 * key or click. viewPage fetches the bytes, lists their entries and takes a label from the first
 * one, which updateBlockList then adds to the page list. The labels live outside the window, so
 * they outlast it, and blockListReady_ keeps a second read from starting during the first.
 */
#include "holiday_view_window.h"

#include "clock_memory_map.h"
#include "clock_transfer.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "holiday_record.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <array>

namespace kestal {

namespace {

constexpr int kWindowWidth = 7260;
constexpr int kWindowHeight = 6360;
constexpr int kMargin = 120;
constexpr int kLabelHeight = 255;
constexpr int kListTop = 420;
constexpr int kListHeight = 5040;
constexpr int kPageListWidth = 2400;
constexpr int kEntryListLeft = 2640;
constexpr int kEntryListWidth = 4500;
// The line selected when the window opens.
constexpr int kFirstSelectedLine = 1;

// One shared list, created on first use with an empty label for each page. Its size must stay
// kHolidayPages, because lines index it directly.
QStringList& blockLabels() {
    static QStringList labels(clock_memory::kHolidayPages);
    return labels;
}

QString pageLine(int line) {
    return QStringLiteral("Block  ") + QString::number(line);
}

}  // namespace

const QStringList& holidayBlockLabels() {
    return blockLabels();
}

// Blanks the labels but leaves the lines of an open window as they are until its next
// updateBlockList.
void forgetHolidayBlockLabels() {
    blockLabels() = QStringList(clock_memory::kHolidayPages);
}

HolidayViewWindow::HolidayViewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HolidayView"));
    setWindowTitle(QStringLiteral("Holiday Viewer"));
    buildControls();
    for (int line = 0; line < clock_memory::kHolidayPages; ++line)
        list1_->addItem(pageLine(line));
    // The line is selected before the signals are connected, so opening the window does not read
    // the clock.
    list1_->setCurrentRow(kFirstSelectedLine);
    list2_->clear();
    blockListReady_ = true;
    connect(list1_, &QListWidget::currentRowChanged, this, &HolidayViewWindow::lineChanged);
    connect(list1_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { viewPage(list1_->row(item)); });
}

HolidayViewWindow::~HolidayViewWindow() = default;

void HolidayViewWindow::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    label1_ = placed(new QLabel(QStringLiteral("Data Range"), this), QStringLiteral("Label1"), kMargin,
                     kMargin, kPageListWidth, kLabelHeight);
    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), kMargin, kListTop, kPageListWidth,
                    kListHeight);
    label2_ = placed(new QLabel(QStringLiteral("Recorded Data"), this), QStringLiteral("Label2"),
                     kEntryListLeft, kMargin, kEntryListWidth, kLabelHeight);
    list2_ = placed(new QListWidget(this), QStringLiteral("List2"), kEntryListLeft, kListTop, kEntryListWidth,
                    kListHeight);
    label3_ = placed(new QLabel(QStringLiteral("NOTE: Data is replayed to the first empty record.  Records "
                                               "beyond the first empty record are historical."),
                                this),
                     QStringLiteral("Label3"), kMargin, kListTop + kListHeight + 90,
                     kWindowWidth - 2 * kMargin, 2 * kLabelHeight + 30);
    label3_->setWordWrap(true);
}

void HolidayViewWindow::lineChanged(int line) {
    // A mouse press selects the line and its click reads it; a key reads it at once.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        viewPage(line);
}

void HolidayViewWindow::viewPage(int line) {
    if (!blockListReady_ || line < 0 || line >= clock_memory::kHolidayPages)
        return;
    // The read waits on the interface: the page list takes nothing until it is done.
    blockListReady_ = false;
    list1_->setEnabled(false);
    list2_->clear();
    // Lets the code after the read notice that the window was destroyed meanwhile; its members are
    // then off limits.
    QPointer<HolidayViewWindow> self(this);
    std::array<uint8_t, clock_memory::kPageBytes> page{};
    const bool read = readClockPage(clock_memory::holidayPage(line), page.data());
    if (!self)
        return;
    if (read) {
        // A page whose first entry is empty gives no label, and the one from an earlier read
        // stays. If the read fails, the entry list remains empty.
        if (const std::optional<QString> label = holidayEntryLabel(page.data()))
            blockLabels()[line] = *label;
        list2_->addItems(holidayPageLines(page.data()));
        updateBlockList();
    }
    list1_->setEnabled(true);
    blockListReady_ = true;
}

void HolidayViewWindow::updateBlockList() {
    // The former state is restored rather than set to true, since viewPage calls this while its
    // own read still holds the flag down.
    const bool wasReady = blockListReady_;
    blockListReady_ = false;
    // Clearing and refilling changes the current row, and without the blocker lineChanged could
    // start another read. Clearing also loses the selection, so it is saved and set again.
    const QSignalBlocker blocker(list1_);
    const int selected = list1_->currentRow();
    list1_->clear();
    for (int line = 0; line < clock_memory::kHolidayPages; ++line)
        list1_->addItem(pageLine(line) + u' ' + blockLabels()[line]);
    list1_->setCurrentRow(selected);
    blockListReady_ = wasReady;
}

void showHolidayViewWindow() {
    // raise and activateWindow bring a window that is already open to the front, where show alone
    // would change nothing.
    auto* window = WindowRegistry::instance<HolidayViewWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

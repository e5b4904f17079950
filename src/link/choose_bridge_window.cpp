/*
 * Lets the user pick one of several bridges in a window that chooseBridge() fills, shows and waits
 * on. Preselection and clicks both go through lineClicked(), which stores the 1-based position,
 * signals it and hides the window. chooseBridge() hears that signal through a connection of its
 * own and takes the hidden window as the end of the wait.
 */
#include "choose_bridge_window.h"

#include "choose_bridge.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/window_registry.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <limits>

namespace kestal {

namespace {

// The user takes as long as they like to choose.
constexpr qint64 kNoDeadline = std::numeric_limits<qint64>::max();
constexpr int kWidthTwips = 6300;
constexpr int kHeightTwips = 3300;

}  // namespace

ChooseBridgeWindow::ChooseBridgeWindow(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmChooseBridge"));
    setWindowTitle(QStringLiteral("Choose Bridge"));
    auto* label = new QLabel(QStringLiteral("Multiple Bridges detected.  Please choose from list:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    list_->setObjectName(QStringLiteral("lstBridges"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_);
    resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lineClicked(list_->row(item)); });
}

void ChooseBridgeWindow::setLines(const QStringList& lines) {
    list_->clear();
    // List items show their text as it is, never as markup: the lines come from the network.
    list_->addItems(lines);
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
        // This already signals position 1 and hides the window, so the lines have to be set before
        // the window is shown.
        lineClicked(0);
    }
}

void ChooseBridgeWindow::lineClicked(int row) {
    if (row < 0)
        return;
    chosenBridge_ = row + 1;
    Q_EMIT bridgeChosen(chosenBridge_);
    hide();
}

int chooseBridge(const QStringList& lines) {
    // Handlers run during the wait and may destroy the window; the guarded pointer then turns
    // null, which ends the wait and the loop.
    QPointer<ChooseBridgeWindow> window = WindowRegistry::instance<ChooseBridgeWindow>();
    int chosen = 0;
    const QMetaObject::Connection recording = QObject::connect(
        window, &ChooseBridgeWindow::bridgeChosen, window, [&chosen](int position) { chosen = position; });
    do {
        // With lines to show, this records 1 in `chosen` through the signal, so closing the window
        // without a click gives 1, while a click on the third line gives 3.
        window->setLines(lines);
        window->show();
        waitUntil([&window] { return !window || !window->isVisible(); }, kNoDeadline);
    } while (chosen == 0 && window && !lines.isEmpty());
    // The recorder writes to a local variable of this call, so it must be gone before the call
    // returns.
    QObject::disconnect(recording);
    // An empty list signals nothing and leaves 0, which becomes 1 here.
    return std::max(chosen, 1);
}

}  // namespace kestal

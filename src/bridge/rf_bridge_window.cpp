/*
 * Lays out a fixed-size window in twips and runs one bus query for each press of its AYT button.
 * The press clears the old result and asks the wired bus; on an answer it passes the global reply
 * count and bytes to radioBridgeAnswer, whose text goes to the label and whose flag goes to
 * rfBridgeAyt_.
 */
#include "rf_bridge_window.h"

#include "common/twips_placement.h"
#include "link/link_state.h"
#include "link/wired_bus.h"
#include "rf_bridge_status.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

constexpr int kWindowWidth = 4440;
constexpr int kWindowHeight = 3360;
const QColor kAnswerColour(255, 0, 0);

}  // namespace

RFBridgeWindow::RFBridgeWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRFBridge"));
    setWindowTitle(QStringLiteral("RF Bridge"));
    cmdAYT_ =
        placed(new QPushButton(QStringLiteral("AYT"), this), QStringLiteral("cmdAYT"), 120, 120, 1215, 375);
    txtStatus_ =
        placed(new QLabel(QStringLiteral("Status"), this), QStringLiteral("txtStatus"), 1455, 180, 2865, 255);
    lstDevices_ = placed(new QListWidget(this), QStringLiteral("lstDevices"), 120, 615, 4200, 2040);
    cmdUpgrade_ = placed(new QPushButton(QStringLiteral("Upgrade"), this), QStringLiteral("cmdUpgrade"), 120,
                         2835, 1215, 375);
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    connect(cmdAYT_, &QPushButton::clicked, this, [this] { cmdAYTClick(); });
}

RFBridgeWindow::~RFBridgeWindow() = default;

void RFBridgeWindow::cmdAYTClick() {
    txtStatus_->clear();
    // Reset before the query, so a press that gets no answer leaves the flag false and the label
    // empty.
    rfBridgeAyt_ = false;
    // The window may be destroyed while the query runs. The pointer is then null, and no member
    // may be touched after that.
    QPointer<RFBridgeWindow> self(this);
    // The radio bridge answers whatever device the interface addresses: the window names none.
    const bool answered = canAreYouThere();
    if (!self || !answered)
        return;
    const RadioBridgeAnswer answer = radioBridgeAnswer(gDataReplyCount, gDataReplyBytes);
    txtStatus_->setText(answer.status);
    QPalette palette = txtStatus_->palette();
    palette.setColor(QPalette::WindowText, kAnswerColour);
    txtStatus_->setPalette(palette);
    rfBridgeAyt_ = answer.usable;
}

}  // namespace kestal

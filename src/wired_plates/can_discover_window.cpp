/*
 * Lets the user start and stop a search of the wired bus and follow it on screen. The buttons and
 * a close request act on the window's one BusDiscovery; status, found address and running state
 * come back as signals. BusDiscovery::run() is called from the click handler and returns only when
 * the run is over, so Stop, the label updates and a close request are all handled inside that
 * call.
 */
#include "can_discover_window.h"

#include "bus_discovery.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestal {

namespace {

constexpr int kWindowWidth = 5160;
constexpr int kWindowHeight = 2040;
constexpr int kMargin = 120;
constexpr int kLabelWidth = 1500;
constexpr int kBoxLeft = 1740;
constexpr int kBoxWidth = 1500;
constexpr int kRowStep = 420;
constexpr int kBoxHeight = 315;
constexpr int kButtonLeft = 3480;
constexpr int kButtonWidth = 1560;
constexpr int kButtonHeight = 375;
constexpr int kInfoWidth = kWindowWidth - 2 * kMargin;

}  // namespace

frmCanDiscover::frmCanDiscover(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmCanDiscover"));
    setWindowTitle(QStringLiteral("Discover"));
    discovery_ = new BusDiscovery(this);
    buildControls();
    connectControls();
}

void frmCanDiscover::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    int top = kMargin;
    // Places a caption and its box, then moves `top` down one step, so the order of the calls is
    // the order on screen: 120, 540 and 960 for the address rows, which leaves 1380 for the
    // status.
    const auto row = [this, &top](const QString& caption, const QString& labelName, const QString& boxName) {
        auto* label = placed(new QLabel(caption, this), labelName, kMargin, top, kLabelWidth, kBoxHeight);
        auto* box = placed(new QLineEdit(this), boxName, kBoxLeft, top, kBoxWidth, kBoxHeight);
        top += kRowStep;
        return std::pair{label, box};
    };
    txtUid_ = row(QStringLiteral("Unique ID"), QStringLiteral("Label1"), QStringLiteral("txtUid")).second;
    txtRoom_ = row(QStringLiteral("Room Number"), QStringLiteral("Label2"), QStringLiteral("txtRoom")).second;
    txtDevice_ =
        row(QStringLiteral("Device Number"), QStringLiteral("Label6"), QStringLiteral("txtDevice")).second;
    lblInfo_ = placed(new QLabel(this), QStringLiteral("lblInfo"), kMargin, top, kInfoWidth, kBoxHeight);
    // Never shown: they stand where the status is.
    chkIdent_ = placed(new QCheckBox(QStringLiteral("Send Ident to device on discovery"), this),
                       QStringLiteral("chkIdent"), kMargin, top, kInfoWidth, kBoxHeight);
    // Being hidden, the box keeps this tick, and discoverClicked() hands it to the run.
    chkIdent_->setChecked(true);
    chkIdent_->hide();
    std::tie(label3_, txtName_) =
        row(QStringLiteral("Name"), QStringLiteral("Label3"), QStringLiteral("txtName"));
    label3_->hide();
    txtName_->hide();

    cmdDiscover_ = placed(new QPushButton(QStringLiteral("Discover"), this), QStringLiteral("cmdDiscover"),
                          kButtonLeft, kMargin, kButtonWidth, kButtonHeight);
    cmdStop_ = placed(new QPushButton(QStringLiteral("Stop"), this), QStringLiteral("cmdStop"), kButtonLeft,
                      kMargin + kRowStep, kButtonWidth, kButtonHeight);
    cmdStop_->hide();
}

void frmCanDiscover::connectControls() {
    connect(cmdDiscover_, &QPushButton::clicked, this, [this] { discoverClicked(); });
    connect(cmdStop_, &QPushButton::clicked, discovery_, &BusDiscovery::requestStop);
    connect(discovery_, &BusDiscovery::statusChanged, lblInfo_, &QLabel::setText);
    connect(discovery_, &BusDiscovery::runningChanged, this, [this](bool running) { showRunning(running); });
    connect(discovery_, &BusDiscovery::deviceFound, this,
            [this](int uid, int room, int device) { showFound(uid, room, device); });
}

void frmCanDiscover::discoverClicked() {
    // Set before run(), which does not return until the whole run has ended.
    discovery_->setIdentify(chkIdent_->isChecked());
    discovery_->run();
}

// A second run would share the link's reply state and the counts with the first.
void frmCanDiscover::showRunning(bool running) {
    // Driven by runningChanged, which run() emits on starting and on ending, so a refused run
    // leaves both buttons as they were.
    cmdDiscover_->setEnabled(!running);
    cmdStop_->setVisible(running);
}

void frmCanDiscover::showFound(int uid, int room, int device) {
    txtUid_->setText(spacedNumber(qint64(uid)));
    txtRoom_->setText(spacedNumber(qint64(room)));
    txtDevice_->setText(spacedNumber(qint64(device)));
    // The signal carries no name, so one from an earlier device must not stay beside the new
    // address.
    txtName_->clear();
}

// The run waits inside this window's handler: the window stays until the run has ended, which closing
// asks for.
void frmCanDiscover::closeEvent(QCloseEvent* event) {
    if (discovery_->isRunning()) {
        discovery_->requestStop();
        // Nothing here closes the window later: it takes another close once the run is over.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void showCanDiscover() {
    // A window already open is reused, so it is also raised and activated in case it lies behind
    // others.
    auto* window = WindowRegistry::instance<frmCanDiscover>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

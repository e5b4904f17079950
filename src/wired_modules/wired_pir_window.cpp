/*
 * Adds a PIR sensor's own settings and live status to the wired setup window. The auto-off time
 * lives in a hidden line edit as total seconds; the three visible boxes are derived from it, and
 * leaving a box recomputes it. The base class drives the checking, reading, comparing and writing
 * through the overridden methods. Live status comes from a button or from a timer chain that
 * rearms itself while "AutoUpdate" is ticked. Because messages and bus reads can outlast the
 * window, code after them checks a QPointer before touching members.
 */
#include "wired_pir_window.h"

#include "common/clock.h"
#include "common/focus_validation.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/wired_bus.h"
#include "map_template_panel.h"
#include "pir_auto_off.h"
#include "pir_entry_head.h"
#include "pir_live_status.h"
#include "pir_map_entry_codec.h"
#include "pir_status_widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

constexpr int kWindowWidth = 16305;
constexpr int kWindowHeight = 9150;
constexpr int kAutoOffLeft = 3900;
constexpr int kAutoOffTop = 3750;
constexpr int kAutoOffWidth = 4980;
constexpr int kAutoOffHeight = 1500;
constexpr int kStatusLeft = 120;
constexpr int kStatusTop = 8100;
constexpr int kStatusWidth = 8460;
constexpr int kStatusHeight = 900;
constexpr int kRow = 315;
constexpr qint64 kRefreshMs = 500;

const QString kAutoOffColumn = QStringLiteral("autoOffTime");
const QColor kMovementColour(0, 255, 0);
const QColor kStillColour(224, 224, 224);

}  // namespace

WiredPirWindow::WiredPirWindow(QWidget* parent)
    : WiredSetupWindow(*findWiredDeviceProfile(kPirTypeCode), QStringLiteral("Wired PIR"), parent),
      focusKeeper_(new FocusKeeper(this)) {
    const WiredDeviceProfile& pir = profile();
    // Creates txtAutoOffVal_, which the entry head's callback below reads, so it comes before the
    // map controls.
    buildAutoOff();
    EditorVariant variant;
    variant.entryCount = pir.mapEntryCount;
    variant.encodeOnChange = false;
    variant.finderOriginator.clear();
    variant.roomFrameCaption = QStringLiteral("Room");
    variant.typedRoom = true;
    variant.roomBoxesFollowChecks = false;
    variant.controlHints = false;
    variant.buildHead = [this](QGroupBox* frame) {
        auto* head = new PirEntryHead(frame, [this] { return numericValue(txtAutoOffVal_->text()); });
        // The light slider belongs to the entry head; this pointer stays null until the head has
        // been built.
        sldrLight_ = head->lightSlider();
        return head;
    };
    addMapControls(std::make_unique<PirMapEntryCodec>(), variant,
                   {pir.templateKind, pir.mapHexLength(), pir.templateHeader, pir.templateKind});
    buildStatus();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    // The window's own Refresh has no part here.
    if (auto* refresh = findChild<QPushButton*>(QStringLiteral("cmdRefresh")))
        refresh->hide();
    // A virtual call from the base constructor could not have reached this class's showSettings,
    // so the auto-off time is filled in here, once its boxes exist.
    showSettings(currentRow());
}

WiredPirWindow::~WiredPirWindow() = default;

void WiredPirWindow::buildAutoOff() {
    auto* frame = placed(new QGroupBox(QStringLiteral("Auto Off"), this), QStringLiteral("fraAutoOff"),
                         kAutoOffLeft, kAutoOffTop, kAutoOffWidth, kAutoOffHeight);
    // Hours, minutes and seconds from left to right; the array is indexed seconds first.
    const struct {
        int box;
        const char* caption;
        const char* tip;
    } boxes[] = {{PirAutoOff::Hours, "HH", "Turn Off time in hours"},
                 {PirAutoOff::Minutes, "MM", "Turn off time in minutes"},
                 {PirAutoOff::Seconds, "SS", "Turn off time in seconds"}};
    int left = 240;
    for (const auto& box : boxes) {
        const QString index = QString::number(box.box);
        placed(new QLabel(QString::fromLatin1(box.caption), frame), QStringLiteral("lblAutoOff_") + index,
               left, 330, 700, kRow);
        QLineEdit* edit =
            placed(new QLineEdit(frame), QStringLiteral("txtAutoOff_") + index, left, 700, 700, kRow);
        edit->setToolTip(QString::fromLatin1(box.tip));
        // Leaving a box is noticed in eventFilter, which compares the watched object with the
        // pointers kept in txtAutoOff_.
        edit->installEventFilter(this);
        txtAutoOff_[box.box] = edit;
        left += 900;
    }
    txtAutoOffVal_ = new QLineEdit(this);
    txtAutoOffVal_->setObjectName(QStringLiteral("txtAutoOffVal"));
    txtAutoOffVal_->hide();
    connect(txtAutoOffVal_, &QLineEdit::textChanged, this,
            [this](const QString& text) { autoOffValueChanged(text); });
}

void WiredPirWindow::buildStatus() {
    auto* frame = placed(new QGroupBox(QStringLiteral("Status"), this), QStringLiteral("fraStatus"),
                         kStatusLeft, kStatusTop, kStatusWidth, kStatusHeight);
    auto* status = placed(new QPushButton(QStringLiteral("Status"), frame), QStringLiteral("cmdStatus"), 240,
                          420, 1215, 375);
    chkRefresh_ = placed(new QCheckBox(QStringLiteral("AutoUpdate"), frame), QStringLiteral("chkRefresh"),
                         1700, 450, 1600, kRow);
    pirLed_ = placed(new PirLamp(frame), QStringLiteral("PIRLED"), 3500, 380, 420, 420);
    lblTimeOut_ = placed(new QLabel(frame), QStringLiteral("lblTimeOut"), 4200, 450, 4000, kRow);
    connect(status, &QPushButton::clicked, this, [this] { showLiveStatus(); });
    // Unticking needs no action here: a pending tick finds the box clear and does not rearm.
    connect(chkRefresh_, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked)
            scheduleTick();
    });
    // Lets eventFilter end the periodic reads when the focus moves from this box to another
    // control.
    chkRefresh_->installEventFilter(this);
}

QString WiredPirWindow::shownText(const QString& column) const {
    return column == kAutoOffColumn ? txtAutoOffVal_->text() : WiredSetupWindow::shownText(column);
}

std::array<QString, 3> WiredPirWindow::autoOffBoxTexts() const {
    return {txtAutoOff_[0]->text(), txtAutoOff_[1]->text(), txtAutoOff_[2]->text()};
}

void WiredPirWindow::showSettings(int row) {
    // While this is set, autoOffValueChanged fills the boxes without writing the value back to the
    // record it came from.
    showingRecord_ = true;
    const QString stored = row >= 0 ? table().text(row, kAutoOffColumn) : QString();
    // Setting an equal text emits no textChanged, so the boxes are refilled directly; otherwise
    // text typed into them for another row could stay. With no row (a negative index) the stored
    // text is empty.
    if (txtAutoOffVal_->text() == stored)
        autoOffValueChanged(stored);
    else
        txtAutoOffVal_->setText(stored);
    showingRecord_ = false;
}

// Every change of the total passes through here, from a left box, a device read or a newly shown
// record. The boxes have no textChanged connection in this class, so filling them does not lead
// back here.
void WiredPirWindow::autoOffValueChanged(const QString& text) {
    const PirAutoOff::BoxTexts boxes = PirAutoOff::boxesOf(text);
    for (int box = 0; box < 3; ++box)
        txtAutoOff_[box]->setText(boxes[box]);
    if (!showingRecord_)
        writeField(kAutoOffColumn, text);
}

// Runs when the focus leaves one box. The corrected text goes into the box before the total is
// formed, since the total is computed from all three boxes: 1 hour, 2 minutes and 3 seconds make
// 3723.
void WiredPirWindow::autoOffBoxLeft(int box) {
    const PirAutoOff::BoxCheck check = PirAutoOff::checkBox(box, txtAutoOff_[box]->text());
    if (check.text != txtAutoOff_[box]->text())
        txtAutoOff_[box]->setText(check.text);
    // The total is rewritten whether or not the box was refused, so the boxes show what is stored.
    txtAutoOffVal_->setText(spacedNumber(PirAutoOff::totalSeconds(autoOffBoxTexts())));
    if (!check.refusal)
        return;
    // The window may be gone by the time the message is closed, so the focus is handed back only
    // if it still exists.
    QPointer<WiredPirWindow> self(this);
    showMessage(*check.refusal, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Input Error"));
    if (self)
        focusKeeper_->keep(txtAutoOff_[box]);
}

bool WiredPirWindow::checkSettings() {
    // Checks in the order the boxes appear and stops at the first refusal, so the user gets one
    // message and the focus lands in the box it concerns.
    for (const int box : {PirAutoOff::Hours, PirAutoOff::Minutes, PirAutoOff::Seconds}) {
        const PirAutoOff::BoxCheck check = PirAutoOff::checkBox(box, txtAutoOff_[box]->text());
        if (!check.refusal)
            continue;
        QPointer<WiredPirWindow> self(this);
        showMessage(*check.refusal, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Input Error"));
        if (self)
            txtAutoOff_[box]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

QList<WiredWrite> WiredPirWindow::settingWrites() const {
    // The time goes out as one two-byte value, computed from the boxes rather than from the hidden
    // total.
    return {{kPirAutoOffAddress, qint32(PirAutoOff::totalSeconds(autoOffBoxTexts())), 2, {}, {}, 0}};
}

bool WiredPirWindow::readSettings() {
    // The value is only parked in deviceAutoOff_, for takeReadSettings to show or
    // readSettingsMatch to compare. A failed read leaves the former value in place.
    const std::optional<QByteArray> bytes = access().read(kPirAutoOffAddress, 2, false);
    if (!bytes)
        return false;
    // Low byte first: 0x8B followed by 0x0E gives 0x0E8B, which is 3723 seconds. The casts keep
    // bytes from 0x80 upwards from being sign-extended.
    deviceAutoOff_ = uint8_t(bytes->at(0)) | uint8_t(bytes->at(1)) << 8;
    return true;
}

void WiredPirWindow::takeReadSettings() {
    // showingRecord_ is normally clear here, so a differing value also reaches the record through
    // autoOffValueChanged.
    txtAutoOffVal_->setText(spacedNumber(deviceAutoOff_));
}

bool WiredPirWindow::readSettingsMatch() const {
    return double(deviceAutoOff_) == PirAutoOff::typedSeconds(autoOffBoxTexts());
}

bool WiredPirWindow::liveReadBlocked() const {
    // Status bytes must never mix into another exchange, nor an exchange into a transfer's steps (of any
    // window: a module upload's address and data lines as much as this window's own). Every exchange and
    // upload marks itself as a transfer.
    return TransferActivity::isRunning() || transferRunning();
}

void WiredPirWindow::showLiveStatus() {
    if (liveReadBlocked())
        return;
    QPointer<WiredPirWindow> self(this);
    // The sensor shown, whatever the main window or another window addressed since the last read.
    const std::optional<QByteArray> bytes = access().read(0, kPirStatusBytes, false, kPirStatusSource);
    // The window is tested before the reply, as it may have been closed during the read.
    if (!self || !bytes)
        return;
    const PirLiveStatus status = decodePirLiveStatus(*bytes);
    pirLed_->setColour(status.movement ? kMovementColour : kStillColour);
    lblTimeOut_->setText(status.timeOutText);
    // The band is anchored at the maximum, the lower end of this slider, and grows upwards with
    // the light. Were kPirLightMaximum 100, a level of 30 would select 70 to 100. Level 0 draws no
    // band, and a status without a light level leaves the former band standing.
    if (status.lightLevel)
        sldrLight_->setSelection(kPirLightMaximum - *status.lightLevel, *status.lightLevel);
}

void WiredPirWindow::untickAutoUpdate() {
    chkRefresh_->setChecked(false);
}

void WiredPirWindow::scheduleTick() {
    // Each call makes earlier pending callbacks stale, so unticking and ticking again cannot leave
    // two chains running. Ticked at 0 ms and again at 200 ms, the callback due at 500 ms finds a
    // newer generation and does nothing; the one due at 700 ms reads.
    const quint64 generation = ++tickGeneration_;
    clock().callAt(clock().nowMs() + kRefreshMs, this, [this, generation] {
        if (generation == tickGeneration_)
            tick();
    });
}

void WiredPirWindow::tick() {
    if (!chkRefresh_->isChecked())
        return;
    QPointer<WiredPirWindow> self(this);
    {
        // Nobody asked for this read just now: it gives way to a click in any window meanwhile.
        const BackgroundReadScope background(kWiredDataReplyTimeoutMs);
        // The inner block ends the background scope as soon as the read is over, before the next
        // tick is arranged.
        showLiveStatus();
    }
    // Rearmed after the read has returned, so the pause of 500 ms follows each read and a slow
    // reply cannot make ticks pile up. A read that was blocked or failed is simply tried again
    // next time. The box is tested anew because it may have been unticked during the read.
    if (self && chkRefresh_->isChecked())
        scheduleTick();
}

bool WiredPirWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && isFocusMoveWithinWindow(event)) {
        if (watched == chkRefresh_) {
            chkRefresh_->setChecked(false);
        } else if (!focusKeeper_->isRefocusing()) {
            for (int box = 0; box < 3; ++box)
                if (watched == txtAutoOff_[box])
                    autoOffBoxLeft(box);
        }
    }
    // The event is passed on in every case: the filter watches the focus but does not consume it.
    return WiredSetupWindow::eventFilter(watched, event);
}

void showWiredPir() {
    showInFront(WindowRegistry::instance<WiredPirWindow>());
}

}  // namespace kestal

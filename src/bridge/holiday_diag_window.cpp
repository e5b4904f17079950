/*
 * Builds a small fixed-size window whose boxes describe a run of generated log records and whose
 * button writes them to the bridge. The click handler calls generateHolidayLog, which reads the
 * boxes through BoxInputs, hands each filled block to a lambda for the transfer and reports its
 * record count to a label. The window can be destroyed while a run is still on the stack, so the
 * inputs and the write lambda hold a QPointer, and members are touched after a write only once
 * that pointer has been checked. Apart from runs, a mouse release in two of the boxes refreshes
 * the days estimate.
 */
#include "holiday_diag_window.h"

#include "bridge_memory_map.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "common/wall_clock.h"
#include "common/window_registry.h"
#include "holiday_log_generator.h"
#include "link/block_transfer.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <optional>

namespace kestal {

namespace {

// Sizes and positions are in twips, 1440 to the inch, so the window is 3.75 inches wide; they
// become pixels only when a control is placed or the window is sized.
constexpr int kWindowWidth = 5400;
constexpr int kWindowHeight = 3600;
constexpr int kRowTop = 360;
constexpr int kRowTwips = 420;
constexpr int kBoxLeft = 2160;
constexpr int kBoxWidth = 1215;
constexpr int kBoxHeight = 315;
constexpr int kLabelHeight = 255;
constexpr int kRightLeft = 3600;
constexpr int kRightWidth = 1455;

// A box's whole number: its whole text is the number. "abc" is no room 0, "12abc" no room 12.
std::optional<qint64> boxNumber(const QLineEdit* box) {
    if (!box)
        return std::nullopt;
    const WholeNumberReading number = readWholeNumberText(box->text());
    return number.isNumber() ? std::optional<qint64>(number.value) : std::nullopt;
}

// The days estimate's reading, which refuses nothing: the number a box begins with, made whole.
qint64 boxValue(const QLineEdit* box) {
    // Unlike boxNumber, this accepts a number followed by other text, so the estimate can be shown
    // while a box holds something a run would refuse.
    return box ? roundHalfEven(numericValue(box->text())) : 0;
}

}  // namespace

// The boxes as the generator reads them while it runs.
class HolidayDiagWindow::BoxInputs : public HolidayLogInputs {
  public:
    explicit BoxInputs(HolidayDiagWindow* window) : window_(window) {}

    std::optional<qint64> recordCount() const override {
        return window_ ? boxNumber(window_->txtNumber_) : std::nullopt;
    }
    void capRecordCount() override {
        if (window_)
            window_->txtNumber_->setText(plainNumber(qint64(kHolidayLogMaxRecords)));
    }
    std::optional<qint64> interval() const override {
        return window_ ? boxNumber(window_->txtInterval_) : std::nullopt;
    }
    std::optional<qint64> eventsPerInterval() const override {
        return window_ ? boxNumber(window_->txtEvents_) : std::nullopt;
    }
    std::optional<qint64> room() const override {
        return window_ ? boxNumber(window_->txtRoom_) : std::nullopt;
    }
    bool macroEvents() const override { return window_ && window_->chkMacro_->isChecked(); }

  private:
    // Becomes null when the window is destroyed. From then on the number reads give nothing,
    // macroEvents gives false and capRecordCount does nothing, so a generator still running never
    // reaches a deleted box.
    QPointer<HolidayDiagWindow> window_;
};

HolidayDiagWindow::HolidayDiagWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHolidayDiag"));
    setWindowTitle(QStringLiteral("Holiday Diagnostic"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

HolidayDiagWindow::~HolidayDiagWindow() = default;

QLineEdit* HolidayDiagWindow::addBox(const QString& name, const QString& labelName, const QString& caption,
                                     const QString& text, int row) {
    // Row 3 starts at 360 + 420 * 3 = 1620. The label sits 30 lower because it is 60 shorter than
    // the box, which centres the two on each other.
    const int top = kRowTop + kRowTwips * row;
    placed(new QLabel(caption, frame1_), labelName, 240, top + 30, kBoxLeft - 360, kLabelHeight);
    return placed(new QLineEdit(text, frame1_), name, kBoxLeft, top, kBoxWidth, kBoxHeight);
}

void HolidayDiagWindow::buildControls() {
    frame1_ = placed(new QGroupBox(QStringLiteral("Generate events"), this), QStringLiteral("Frame1"), 120,
                     120, kWindowWidth - 240, kWindowHeight - 240);
    txtNumber_ = addBox(QStringLiteral("txtNumber"), QStringLiteral("Label2"),
                        QStringLiteral("Records (max 7168)"), QStringLiteral("100"), 0);
    txtInterval_ = addBox(QStringLiteral("txtInterval"), QStringLiteral("Label1"),
                          QStringLiteral("Interval (Seconds)"), QStringLiteral("30"), 1);
    txtEvents_ = addBox(QStringLiteral("txtEvents"), QStringLiteral("Label5"),
                        QStringLiteral("Events per interval"), QStringLiteral("1"), 2);
    txtRoom_ = addBox(QStringLiteral("txtRoom"), QStringLiteral("Label4"), QStringLiteral("Room"),
                      QStringLiteral("4"), 3);
    // Output only: BoxInputs never reads this box, so typing here does not affect a run. It shows
    // the word "Days" until the first estimate replaces it.
    txtDays_ = addBox(QStringLiteral("txtDays"), QStringLiteral("Label3"), QStringLiteral("Days"),
                      QStringLiteral("Days"), 4);
    const int checkTop = kRowTop + kRowTwips * 5 + 60;
    chkStartTime_ = placed(new QCheckBox(QStringLiteral("Start from current time"), frame1_),
                           QStringLiteral("chkStartTime"), 240, checkTop, 2880, kLabelHeight);
    chkMacro_ = placed(new QCheckBox(QStringLiteral("Macro Events"), frame1_), QStringLiteral("chkMacro"),
                       240, checkTop + 330, 2880, kLabelHeight);
    cmdGenerate_ = placed(new QPushButton(QStringLiteral("Generate"), frame1_), QStringLiteral("cmdGenerate"),
                          kRightLeft, kRowTop, kRightWidth, 375);
    lblBlock_ = placed(new QLabel(QStringLiteral("0"), frame1_), QStringLiteral("lblBlock"), kRightLeft,
                       kRowTop + 540, kRightWidth, kLabelHeight);
    connect(cmdGenerate_, &QPushButton::clicked, this, [this] { cmdGenerateClick(); });
    // QLineEdit has no clicked signal, so the window watches the mouse events of these two boxes
    // itself.
    txtInterval_->installEventFilter(this);
    txtNumber_->installEventFilter(this);
}

bool HolidayDiagWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == txtInterval_)
            txtIntervalClick();
        else if (watched == txtNumber_)
            txtNumberClick();
    }
    // The event is passed on, not consumed, so the box still handles the release for its cursor
    // and selection.
    return QWidget::eventFilter(watched, event);
}

void HolidayDiagWindow::txtIntervalClick() {
    showDays();
}

void HolidayDiagWindow::txtNumberClick() {
    showDays();
}

void HolidayDiagWindow::showDays() {
    // With an interval of 30 and 7168 records, 215040 seconds / 86400 is about 2.49, shown as 2.
    // The default 100 records come to 3000 seconds and show as 0. Only a click recomputes this, so
    // typing, or the cap set during a run, leaves the old figure standing.
    txtDays_->setText(spacedNumber(holidayDaysEstimate(boxValue(txtInterval_), boxValue(txtNumber_))));
}

void HolidayDiagWindow::cmdGenerateClick() {
    // The method is public and can be called without the button, so the disabled state also serves
    // as the mark that a run is in progress.
    if (!cmdGenerate_->isEnabled())
        return;
    QPointer<HolidayDiagWindow> self(this);
    BoxInputs inputs(this);
    HolidayLogRun run;
    if (chkStartTime_->isChecked()) {
        const QTime now = localDateTime().time();
        // At 14:05 this gives 14 * 3600 + 5 * 60 + 8 = 50708, always within day 0 whatever today's
        // weekday is. Unchecked, the run starts at 0, midnight of day 0.
        run.startTime = holidayStartTime(now.hour(), now.minute());
    }
    // A block the bridge did not take (after the transfer's own attempts) ends the run: every later
    // block would wait out the same failing link, and the log would end in a gap nobody was told of.
    std::optional<qint32> notTaken;
    run.writeBlock = [self, &notTaken](qint32 block, const QByteArray& bytes) {
        // putBlock is given no data pointer, only the block, bank and length, so the bytes must be
        // in the shared buffer before the call.
        std::copy_n(bytes.constData(), bytes.size(), gBlockBuffer);
        if (!putBlock(block, bridge_memory::kHolidayLog.bank, static_cast<qint16>(bytes.size()))) {
            // Returning false makes the generator end with no problem text, just as it does for a
            // closed window. The block number kept here is what lets the code after the run tell
            // the two apart.
            notTaken = block;
            return false;
        }
        // The window may have gone during the transfer; false then stops the generator before it
        // reads a box or reports progress again.
        return !self.isNull();
    };
    // The figure is records, not blocks: a run of 10 shows 0, 4, 8, 10. Plain `this` is enough
    // here because the generator reports only before the first write and after a write that
    // returned true, which requires a living window.
    run.progress = [this](int count) { lblBlock_->setText(spacedNumber(qint64(count))); };
    // A second run would share the block buffer with this one.
    cmdGenerate_->setEnabled(false);
    const std::optional<QString> problem = generateHolidayLog(inputs, run);
    // Only locals may be used until this check has passed, since the button and the other members
    // went with the window.
    if (!self)
        return;
    cmdGenerate_->setEnabled(true);
    if (problem)
        showMessage(*problem, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
    else if (notTaken)
        showMessage(QStringLiteral("The bridge did not take block %1 of the holiday log, so the log holds "
                                   "only the records before it.")
                        .arg(*notTaken),
                    MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

void showHolidayDiagWindow() {
    auto* window = WindowRegistry::instance<HolidayDiagWindow>();
    window->show();
    // A window that is already open may lie behind others; show alone would not bring it forward.
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

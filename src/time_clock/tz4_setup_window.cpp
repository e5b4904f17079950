#include "tz4_setup_window.h"

#include "clock_setup.h"
#include "common/focus_validation.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/wall_clock.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "maintenance/bootloader_callers.h"
#include "maintenance/firmware_download.h"
#include "maintenance/latest_versions.h"
#include "maintenance/version_check.h"
#include "shell/device_identity.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace kestal {

namespace {

constexpr int kWindowWidth = 6600;
constexpr int kWindowHeight = 6300;
constexpr int kMargin = 120;
constexpr int kLabelHeight = 255;
constexpr int kBoxHeight = 315;
constexpr int kCheckHeight = 300;
constexpr int kButtonHeight = 375;

const QString kTimeZoneColumn = QStringLiteral("TimeZone");
const QString kTz4FirmwarePrefix = QStringLiteral("TZ4_V");
const QString kNotDetectedText = QStringLiteral("Not detected");
// The zone the list shows until the project's is read.
constexpr int kInitialZoneEntry = 13;

QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width) {
    return placed(new QLabel(text, parent), name, left, top, width, kLabelHeight);
}

QLineEdit* box(QWidget* parent, const QString& name, int left, int top, int width) {
    return placed(new QLineEdit(parent), name, left, top, width, kBoxHeight);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width) {
    return placed(new QPushButton(caption, parent), name, left, top, width, kButtonHeight);
}

// The clock's firmware; the version check before it is a quiet one.
FirmwareSource tz4FirmwareSource() {
    return {.serverFolder = kTz4FirmwareServerFolder,
            .filePrefix = kTz4FirmwarePrefix,
            .latestVersion = &gLatestTz4Version,
            .maxBytes = kMaxTz4FirmwareBytes,
            .checkShowsErrors = false,
            .failureTitle = QStringLiteral("Connection Aborted!"),
            .failureIcon = MessageIcon::Information};
}

// Marks the window busy for one sequence, and free again however it ends (unless the window went).
class SequenceScope {
  public:
    SequenceScope(QWidget* window, std::function<void(bool)> setBusy)
        : window_(window), setBusy_(std::move(setBusy)) {
        setBusy_(true);
    }
    ~SequenceScope() {
        if (window_)
            setBusy_(false);
    }
    SequenceScope(const SequenceScope&) = delete;
    SequenceScope& operator=(const SequenceScope&) = delete;

  private:
    QPointer<QWidget> window_;
    std::function<void(bool)> setBusy_;
};

}  // namespace

QString tz4FirmwareFileName(qint32 version) {
    return firmwareFileName(kTz4FirmwarePrefix, version);
}

Tz4SetupWindow::Tz4SetupWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      config_(QStringLiteral("Config"), {kTimeZoneColumn}),
      firmware_(new FirmwareDownload(tz4FirmwareSource(), this)),
      focusKeeper_(new FocusKeeper(this)) {
    setObjectName(QStringLiteral("TZ4Setup"));
    setWindowTitle(QStringLiteral("TZ4 Setup"));
    buildControls();
    connectControls();
    loadTimeZone();
    new FormActivation(this, [this] { refresh(); });
}

Tz4SetupWindow::~Tz4SetupWindow() = default;

void Tz4SetupWindow::buildControls() {
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    label1_ = label(this, QStringLiteral("Label1"), QStringLiteral("TZ4 Version"), kMargin, 150, 1200);
    text1_ = box(this, QStringLiteral("Text1"), 1400, 120, 1500);
    text1_->setText(QStringLiteral("Not Connected"));
    text1_->setReadOnly(true);
    label7_ = label(this, QStringLiteral("Label7"), QString(), 3100, 150, 3300);

    frame1_ = placed(new QGroupBox(QStringLiteral("Time and  Date"), this), QStringLiteral("Frame1"), kMargin,
                     600, 6360, 2000);
    label(frame1_, QStringLiteral("Label2"), QStringLiteral("Time"), kMargin, 390, 600);
    for (int i = 0; i < 2; ++i)
        text2_[i] = box(frame1_, arrayName("Text2", i), 800 + 500 * i, 360, 450);
    label(frame1_, QStringLiteral("Label3"), QStringLiteral("Date"), 2100, 390, 600);
    for (int i = 0; i < 3; ++i)
        text3_[i] = box(frame1_, arrayName("Text3", i), 2700 + 500 * i, 360, i == 2 ? 700 : 450);
    check2_ = placed(new QCheckBox(QStringLiteral("Daylight Saving Time DST (Summer Time)"), frame1_),
                     QStringLiteral("Check2"), kMargin, 800, 5800, kCheckHeight);
    check1_ = placed(
        new QCheckBox(QStringLiteral("Automatically adjust daylight saving time (EU Countries)"), frame1_),
        QStringLiteral("Check1"), kMargin, 1130, 5800, kCheckHeight);
    command1_ = button(frame1_, QStringLiteral("Command1"), QStringLiteral("Set  TZ4 to PC Time and Date"),
                       kMargin, 1500, 3200);

    frame2_ = placed(new QGroupBox(QStringLiteral("Location"), this), QStringLiteral("Frame2"), kMargin, 2700,
                     6360, 2500);
    label(frame2_, QStringLiteral("Label4"), QStringLiteral("Latitude"), kMargin, 390, 1000);
    text4_ = box(frame2_, QStringLiteral("Text4"), 1200, 360, 1000);
    text4_->setToolTip(QStringLiteral("North Positive"));
    label(frame2_, QStringLiteral("Label5"), QStringLiteral("Longitude"), kMargin, 790, 1000);
    text5_ = box(frame2_, QStringLiteral("Text5"), 1200, 760, 1000);
    text5_->setToolTip(QStringLiteral("East Positive"));
    label(frame2_, QStringLiteral("Label6"), QStringLiteral("Longitude Compensation"), kMargin, 1190, 2100);
    text6_ = box(frame2_, QStringLiteral("Text6"), 2300, 1160, 800);
    text6_->setToolTip(QStringLiteral("Enter Lat/Lon and Time Zone and this is automatically calculated"));
    label(frame2_, QStringLiteral("Label10"), QStringLiteral("Minutes"), 3200, 1190, 900);
    label(frame2_, QStringLiteral("Label11"), QStringLiteral("Time Zone"), 3500, 390, 1200);
    combo1_ = placed(new QComboBox(frame2_), QStringLiteral("Combo1"), 3500, 700, 1400, kBoxHeight);
    combo1_->addItems(timeZoneEntries());
    text7_ = box(frame2_, QStringLiteral("Text7"), 5000, 700, 700);
    command2_ = button(frame2_, QStringLiteral("Command2"), QStringLiteral("Update Location Data"), kMargin,
                       1900, 3200);

    label8_ = label(this, QStringLiteral("Label8"), QString(), kMargin, 5330, 3000);
    label9_ = label(this, QStringLiteral("Label9"), QString(), 3300, 5330, 3000);
    hideSunTimes();
    cmdRefresh_ = button(this, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"), kMargin, 5760, 1500);
    cmdGetCode_ = button(this, QStringLiteral("cmdGetCode"), QStringLiteral("Upgrade"), 4980, 5760, 1500);
    cmdGetCode_->setToolTip(QStringLiteral("Downloads the latest code from the Internet"));
}

void Tz4SetupWindow::connectControls() {
    connect(cmdRefresh_, &QPushButton::clicked, this, &Tz4SetupWindow::refresh);
    connect(command1_, &QPushButton::clicked, this, &Tz4SetupWindow::command1Click);
    connect(command2_, &QPushButton::clicked, this, &Tz4SetupWindow::command2Click);
    connect(cmdGetCode_, &QPushButton::clicked, this, &Tz4SetupWindow::cmdGetCodeClick);
    connect(text5_, &QLineEdit::returnPressed, this, [this] { compensateLongitude(); });
    connect(text6_, &QLineEdit::textChanged, this, &Tz4SetupWindow::compensationChanged);
    connect(text6_, &QLineEdit::editingFinished, this, &Tz4SetupWindow::compensationLeft);
    connect(text7_, &QLineEdit::textEdited, this, &Tz4SetupWindow::zoneTextChanged);
    connect(text7_, &QLineEdit::editingFinished, this, &Tz4SetupWindow::zoneTextLeft);
    connect(combo1_, &QComboBox::activated, this, &Tz4SetupWindow::zoneChosen);
    connect(firmware_, &FirmwareDownload::downloaded, this,
            [](const QString& path) { showFirmwareForSerialUpgrade(path); });
}

// The time zone.

void Tz4SetupWindow::loadTimeZone() {
    if (!config_.load(gDatabasePath)) {
        zoneEntry_ = kInitialZoneEntry;
        combo1_->setCurrentIndex(kInitialZoneEntry);
        text7_->setText(timeZoneTextOf(kInitialZoneEntry));
        return;
    }
    text7_->setText(config_.value(kTimeZoneColumn).toString());
    zoneTextSettled();
}

void Tz4SetupWindow::zoneTextChanged() {
    // The list follows a zone of its own as it is typed; the project keeps its zone until the box is
    // left holding one, and any other text is refused then.
    if (const std::optional<int> zone = timeZoneOf(text7_->text()))
        combo1_->setCurrentIndex(*zone + kUtcEntry);
}

void Tz4SetupWindow::zoneTextLeft() {
    // Leaving the box stores only what the user typed in it.
    if (!text7_->isModified())
        return;
    if (const std::optional<int> zone = timeZoneOf(text7_->text())) {
        zoneChosen(*zone + kUtcEntry);
        return;
    }
    QPointer<Tz4SetupWindow> self(this);
    refuse(timeZoneRefusal());
    if (!self)
        return;
    // Box and list show the zone in force again.
    zoneChosen(zoneEntry_);
    focusKeeper_->keep(text7_);
}

void Tz4SetupWindow::zoneTextSettled() {
    const int entry = timeZoneEntryOf(text7_->text());
    zoneEntry_ = entry;
    combo1_->setCurrentIndex(entry);
    // The list's choice is what the box shows: a stored zone outside it, or none, is shown as "UTC". It
    // is stored only when the user chooses or types a zone: showing the window writes nothing.
    if (text7_->text() != timeZoneTextOf(entry))
        text7_->setText(timeZoneTextOf(entry));
}

void Tz4SetupWindow::zoneChosen(int entry) {
    zoneEntry_ = entry;
    combo1_->setCurrentIndex(entry);
    text7_->setText(timeZoneTextOf(entry));
    storeZone(text7_->text());
}

void Tz4SetupWindow::storeZone(const QString& text) {
    if (config_.isLoaded() && config_.value(kTimeZoneColumn).toString() != text &&
        !config_.setValue(kTimeZoneColumn, text))
        showMessage(config_.lastError());
}

double Tz4SetupWindow::timeZone() const {
    return timeZoneOf(text7_->text()).value_or(zoneEntry_ - kUtcEntry);
}

// The longitude and its compensation.

std::optional<double> Tz4SetupWindow::locationNumber(const QLineEdit* box, const LocationBox& rule) {
    const std::optional<double> value = locationValue(box->text(), rule);
    if (!value)
        refuse(locationRefusal(rule));
    return value;
}

void Tz4SetupWindow::refuse(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Location"));
}

bool Tz4SetupWindow::compensateLongitude() {
    const std::optional<double> longitude = locationNumber(text5_, kLongitudeBox);
    if (!longitude)
        return false;
    const std::optional<int> zone = timeZoneOf(text7_->text());
    if (!zone) {
        refuse(timeZoneRefusal());
        return false;
    }
    text6_->setText(plainNumber(longitudeCompensation(*longitude, *zone)));
    return true;
}

void Tz4SetupWindow::compensationChanged() {
    // Only a compensation the box takes moves the longitude.
    const std::optional<double> compensation = locationValue(text6_->text(), kCompensationBox);
    if (!compensation)
        return;
    compensationShown_ = text6_->text();
    text5_->setText(plainNumber(longitudeOfCompensation(*compensation, timeZone())));
}

void Tz4SetupWindow::compensationLeft() {
    if (text6_->text().isEmpty() || locationValue(text6_->text(), kCompensationBox))
        return;
    QPointer<Tz4SetupWindow> self(this);
    refuse(locationRefusal(kCompensationBox));
    if (!self)
        return;
    text6_->setText(compensationShown_);
    focusKeeper_->keep(text6_);
}

// The exchanges.

bool Tz4SetupWindow::exchange(const QString& line) {
    QPointer<Tz4SetupWindow> self(this);
    // A line that gets no answer reads as an empty reply, never as the answer to an earlier line. Nor do
    // the lines after it in the sequence: the clock answers in order, so the answer that comes in time
    // for one of them may be the one to the line before it.
    gLastLine.clear();
    if (!sendLineAndWait(line))
        sequenceAnswered_ = false;
    if (!sequenceAnswered_)
        gLastLine.clear();
    return self;
}

void Tz4SetupWindow::setBusy(bool busy) {
    busy_ = busy;
    if (busy)
        sequenceAnswered_ = true;
    for (QPushButton* exchangeButton : {cmdRefresh_, command1_, command2_, cmdGetCode_})
        exchangeButton->setEnabled(!busy);
}

void Tz4SetupWindow::hideSunTimes() {
    label8_->hide();
    label9_->hide();
}

void Tz4SetupWindow::showSunTimes(const QString& dawn, const QString& dusk) {
    label8_->setText(QStringLiteral("Dawn time ") + dawn);
    label9_->setText(QStringLiteral("Dusk time ") + dusk);
    label8_->show();
    label9_->show();
}

void Tz4SetupWindow::refresh() {
    // A refresh clicked while another transfer runs reads nothing and changes nothing.
    if (busy_ || TransferActivity::turnAwayStray())
        return;
    QPointer<Tz4SetupWindow> self(this);
    SequenceScope scope(this, [this](bool busy) { setBusy(busy); });
    hideSunTimes();
    checkLatest(false, true);
    if (!self)
        return;
    label7_->setText(latestVersionLabel(gLatestTz4Version));
    if (!gTimeClockPresent) {
        text1_->setText(kNotDetectedText);
        return;
    }
    // Each answer is read where it stands in the sequence: nothing else may send between the queries. The
    // version check before them talks to the web only, and holds up no other window's lines.
    const DeviceExchangeScope sequence;
    if (!sequence.acquired())
        return;
    if (!exchange(kClockVersionQuery))
        return;
    text1_->setText(clockVersionText(gLastLine, gTimeClockVersion));
    if (!exchange(kClockTimeQuery))
        return;
    if (const auto time = clockTimeFields(gLastLine)) {
        for (int i = 0; i < 2; ++i)
            text2_[i]->setText((*time)[i]);
    }
    if (!exchange(kClockDateQuery))
        return;
    if (const auto date = clockDateFields(gLastLine)) {
        for (int i = 0; i < 3; ++i)
            text3_[i]->setText((*date)[i]);
    }
    if (!exchange(kClockLatitudeQuery))
        return;
    text4_->setText(leadingNumberText(gLastLine));
    if (!exchange(kClockCompensationQuery))
        return;
    text6_->setText(leadingNumberText(gLastLine));
    if (!exchange(kClockDstQuery))
        return;
    const DstBits dst = clockDstBits(gLastLine);
    check1_->setChecked(dst.automaticEu);
    check2_->setChecked(dst.dstNow);
    if (!exchange(kClockSunQuery))
        return;
    if (const auto sun = dawnDuskTimes(gLastLine)) {
        showSunTimes((*sun)[0], (*sun)[1]);
    } else {
        label8_->clear();
        label9_->clear();
        hideSunTimes();
    }
}

void Tz4SetupWindow::command1Click() {
    if (busy_)
        return;
    const DeviceExchangeScope sequence;
    if (!sequence.acquired())
        return;
    SequenceScope scope(this, [this](bool busy) { setBusy(busy); });
    hideSunTimes();
    const QStringList lines = setTimeLines(localDateTime(), check1_->isChecked(), check2_->isChecked());
    for (const QString& line : lines) {
        if (!exchange(line))
            return;
    }
}

void Tz4SetupWindow::command2Click() {
    // Clicked while another transfer runs, it sends nothing and refuses nothing.
    if (busy_ || TransferActivity::turnAwayStray())
        return;
    SequenceScope scope(this, [this](bool busy) { setBusy(busy); });
    // A box whose whole text is no number of its range is refused before anything is sent: the clock
    // would get 0, the number the text starts with, or no latitude at all. No exchange runs while the
    // refusal is up.
    const std::optional<double> latitude = locationNumber(text4_, kLatitudeBox);
    if (!latitude)
        return;
    if (!compensateLongitude())
        return;
    const DeviceExchangeScope sequence;
    if (!sequence.acquired())
        return;
    hideSunTimes();
    const QStringList lines = locationLines(*latitude, numericValue(text6_->text()));
    for (const QString& line : lines) {
        if (!exchange(line))
            return;
    }
}

// The firmware download.

void Tz4SetupWindow::cmdGetCodeClick() {
    if (busy_)
        return;
    SequenceScope scope(this, [this](bool busy) { setBusy(busy); });
    hideSunTimes();
    firmware_->start();
}

bool Tz4SetupWindow::isDownloading() const {
    return firmware_->isRunning();
}

void Tz4SetupWindow::CloseSocket() {
    firmware_->abort();
}

void Tz4SetupWindow::closeEvent(QCloseEvent* event) {
    CloseSocket();
    QWidget::closeEvent(event);
}

void showTz4SetupWindow() {
    auto* window = WindowRegistry::instance<Tz4SetupWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

/*
 * Builds the firmware window and runs its jobs: checking a hex file, writing a scrambled copy and
 * starting an upgrade. checkFile takes the path from the file box and leaves the image, line count
 * and verdict in bootloader_state.h, outside the window. An upgrade is a function held in
 * firmwareUpgradePaths() that sees the window through a BootloaderUpgradeView. Events can run
 * during these jobs, so the window may be gone midway; QPointer tests guard the access afterwards.
 * Cancel sets bootloader::cancelRequested, and gFileToolRunning keeps a check and a scrambled copy
 * from overlapping.
 */
#include "bootloader_window.h"

#include "bootloader_state.h"
#include "common/file_dialog.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "firmware_scrambler.h"
#include "firmware_upgrade_paths.h"
#include "link/transfer_guard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <utility>

namespace kestal {

namespace {

const QString kTroubleTitle = QStringLiteral("Trouble");
const QString kCheckingData = QStringLiteral("Checking Data");
const QString kChecksumPassed = QStringLiteral("Checksum passed");
const QString kDataLoaded = QStringLiteral("Data Loaded");
const QString kChecksumOkRemark = QStringLiteral(" (Checksum OK)");
const QString kEncryptingData = QStringLiteral("Encrypting Data...");
const QString kDataEncrypted = QStringLiteral("Data Encrypted.");
const QString kDataNotEncrypted = QStringLiteral("Data Not Encrypted.");

// The writer lets events run this often, so its Cancel can be pressed.
constexpr int kLinesPerEventRun = 256;

// The design, in twips.
constexpr int kMargin = 120;
constexpr int kRowHeight = 315;
constexpr int kRowPitch = 375;
constexpr int kFileBoxWidth = 5895;
constexpr int kFileButtonLeft = 6120;
constexpr int kFileButtonWidth = 600;
constexpr int kCountersTop = 570;
constexpr int kLabelWidth = 1455;
constexpr int kBoxWidth = 1335;
constexpr int kLeftBoxLeft = kMargin + kLabelWidth + 105;
constexpr int kRightLabelLeft = 3360;
constexpr int kRightBoxLeft = kRightLabelLeft + kLabelWidth + 105;
// The options start below the two upgrade counters on the right: 570 + 2 * 375 + 60 = 1380. They
// share the height of the file counters on the left, so a further upgrade counter would push them
// down.
constexpr int kOptionsTop = kCountersTop + 2 * kRowPitch + 60;
constexpr int kStatusTop = kCountersTop + BootloaderWindow::kCounterCount * kRowPitch + 120;
constexpr int kProgressTop = kStatusTop + kRowHeight + 90;
constexpr int kProgressHeight = 255;
constexpr int kButtonsTop = kProgressTop + kProgressHeight + 180;
constexpr int kButtonHeight = 435;
constexpr int kButtonGap = 75;
// The file button sets the right edge: 6120 + 600 + 120 = 6840 twips.
constexpr int kClientWidth = kFileButtonLeft + kFileButtonWidth + kMargin;
constexpr int kClientHeight = kButtonsTop + kButtonHeight + kMargin;

void placeTwips(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(twipsRect(left, top, width, height));
}

QString indexedName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

QLineEdit* counterBox(QWidget* parent, const QString& name, int left, int top) {
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(name);
    box->setEnabled(false);
    placeTwips(box, left, top, kBoxWidth, kRowHeight);
    return box;
}

QLabel* counterLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    // The caption starts 30 twips below its box's top and is 30 shorter, so both end at the same
    // height.
    placeTwips(label, left, top + 30, kLabelWidth, kRowHeight - 30);
    return label;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* control = new QPushButton(caption, parent);
    control->setObjectName(QLatin1String(name));
    control->setAutoDefault(false);
    return control;
}

// Only one check or scrambled copy runs at a time, even across a window closed and loaded again.
bool gFileToolRunning = false;

// The guard of the upgrade run under way, for the Cancel button: a run it stops is cut short, as one a
// close stops is.
TransferGuard* gRunningUpgrade = nullptr;

// While a check or the writer runs, the file choice and "Encrypt" cannot start another.
class FileToolScope {
  public:
    // Marks a file tool as running and disables the widgets that could start another. Callers test
    // gFileToolRunning before they construct this, because the destructor clears the flag
    // unconditionally and a nested scope would end the outer one's protection.
    explicit FileToolScope(std::initializer_list<QWidget*> starters) {
        gFileToolRunning = true;
        for (QWidget* starter : starters) {
            starters_.append(starter);
            starter->setEnabled(false);
        }
    }
    ~FileToolScope() {
        gFileToolRunning = false;
        for (const QPointer<QWidget>& starter : starters_) {
            // The window and its buttons may have been destroyed while the tool let events run.
            if (starter)
                starter->setEnabled(true);
        }
    }
    FileToolScope(const FileToolScope&) = delete;
    FileToolScope& operator=(const FileToolScope&) = delete;

  private:
    // QPointer turns null when its widget is destroyed, which a plain pointer would not.
    QList<QPointer<QWidget>> starters_;
};

}  // namespace

// What an upgrade run sees of the window; it outlives a window closed during the run. It tells the run's
// guard what the unit holds, as the run says: nothing new, part of the new firmware, or all of it.
class BootloaderUpgradeView final : public FirmwareUpgradeView {
  public:
    // Holds the guard by reference, so the guard must outlive the view; startUpgrade declares it
    // first for that reason.
    BootloaderUpgradeView(BootloaderWindow* window, TransferGuard& guard) : window_(window), guard_(guard) {}

    QString filePath() const override { return window_ ? window_->text1_->text() : QString(); }
    qint64 counterShown(int index) const override {
        // A closed window or an index out of range reads as 0, so a run needs no test of its own.
        if (!window_ || index < 0 || index >= BootloaderWindow::kCounterCount)
            return 0;
        // Reads the number back from the displayed text, so it is what the box shows and not a
        // separately kept count.
        return static_cast<qint64>(numericValue(window_->text2_[static_cast<size_t>(index)]->text()));
    }
    bool upgradeAllTicked() const override { return window_ && window_->chkUpgradeAll_->isChecked(); }
    bool verifyTicked() const override { return window_ && window_->chkVerify_->isChecked(); }
    void setStatus(const QString& text) override {
        if (window_)
            window_->text3_->setText(text);
    }
    // The indexes follow the captions in buildControls: 0 is "Packets Sent", 1 is "Errors".
    void setPacketsSent(int count) override { setCounter(0, count); }
    void setErrors(int count) override { setCounter(1, count); }
    void showProgress(int maximum) override {
        if (!window_)
            return;
        // The range is set before the value, so that the 0 is applied within the new run's range
        // and the bar does not appear with an old position.
        window_->progressBar1_->setRange(0, maximum);
        window_->progressBar1_->setValue(0);
        window_->progressBar1_->setVisible(true);
    }
    void setProgress(int value) override {
        if (window_)
            window_->progressBar1_->setValue(value);
    }
    void hideProgress() override {
        if (window_)
            window_->progressBar1_->setVisible(false);
    }
    void firmwareSent() override {
        // The notice is set at the first call only, since exchange returns the old value of sent_.
        // After firmwareWhole it is not set again, so bytes sent later cannot bring back the
        // warning of a partial upload.
        if (!whole_ && !std::exchange(sent_, true))
            guard_.setCutNotice(partialUploadNotice(u"unit", u"its firmware"));
    }
    void firmwareWhole() override {
        // Set for the rest of the run: from here on a cut has no partial firmware to report, so
        // the notice is emptied.
        whole_ = true;
        guard_.setCutNotice({});
    }

  private:
    void setCounter(int index, int count) {
        if (window_)
            window_->text4_[static_cast<size_t>(index)]->setText(plainNumber(qint64(count)));
    }

    QPointer<BootloaderWindow> window_;
    TransferGuard& guard_;
    // Whether the guard already has its notice of a partial upload.
    bool sent_ = false;
    bool whole_ = false;
};

FirmwareUpgradePaths& firmwareUpgradePaths() {
    // One instance for the whole program, built at the first call. A path that holds no function
    // makes startUpgrade return without doing anything.
    static FirmwareUpgradePaths paths;
    return paths;
}

BootloaderWindow::BootloaderWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Bootloader"));
    setWindowTitle(QStringLiteral("Firmware Upgrade"));
    buildControls();
    setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
}

BootloaderWindow::~BootloaderWindow() = default;

void BootloaderWindow::buildControls() {
    text1_ = new QLineEdit(QStringLiteral("Select File"), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setEnabled(false);
    placeTwips(text1_, kMargin, kMargin, kFileBoxWidth, kRowHeight);
    command1_ = button(this, "Command1", QStringLiteral("...."));
    command1_->setToolTip(QStringLiteral("Select File"));
    placeTwips(command1_, kFileButtonLeft, kMargin, kFileButtonWidth, kRowHeight);
    connect(command1_, &QPushButton::clicked, this, &BootloaderWindow::chooseFile);

    static const char* const kCounterCaptions[kCounterCount] = {"Lines",         "Valid Lines",  "CRC Errors",
                                                                "Program Bytes", "EEPROM Bytes", "Encrypted"};
    for (int i = 0; i < kCounterCount; ++i) {
        const int top = kCountersTop + i * kRowPitch;
        label1_[i] =
            counterLabel(this, indexedName("Label1", i), QLatin1String(kCounterCaptions[i]), kMargin, top);
        text2_[i] = counterBox(this, indexedName("Text2", i), kLeftBoxLeft, top);
    }
    // The check box takes the hidden Encrypted box's place and carries its caption.
    const int encryptedTop = kCountersTop + 5 * kRowPitch;
    // The sixth counter stays in the array though hidden, so the indexes used by showCounters and
    // counterShown remain valid.
    text2_[5]->setVisible(false);
    label1_[5]->setVisible(false);
    chkEncrypted_ = checkBox(this, "chkEncrypted", QStringLiteral("Encrypted"));
    chkEncrypted_->setEnabled(false);
    placeTwips(chkEncrypted_, kMargin, encryptedTop, kLabelWidth + 105 + kBoxWidth, kRowHeight);

    static const char* const kUpgradeCaptions[kUpgradeCounterCount] = {"Packets Sent", "Errors"};
    for (int i = 0; i < kUpgradeCounterCount; ++i) {
        const int top = kCountersTop + i * kRowPitch;
        label2_[i] = counterLabel(this, indexedName("Label2", i), QLatin1String(kUpgradeCaptions[i]),
                                  kRightLabelLeft, top);
        text4_[i] = counterBox(this, indexedName("Text4", i), kRightBoxLeft, top);
    }

    const int optionsWidth = kClientWidth - kMargin - kRightLabelLeft;
    chkUpgradeAll_ = checkBox(this, "chkUpgradeAll", QStringLiteral("Upgrade All Similar Devices"));
    chkUpgradeAll_->setToolTip(
        QStringLiteral("All Wired items of the same type will be upgraded at the same time."));
    // Ticked from the start; callers of the window show or hide this box but do not change its
    // tick through setControlShown.
    chkUpgradeAll_->setChecked(true);
    placeTwips(chkUpgradeAll_, kRightLabelLeft, kOptionsTop, optionsWidth, kRowHeight);
    chkVerify_ = checkBox(this, "chkVerify", QStringLiteral("Verify"));
    placeTwips(chkVerify_, kRightLabelLeft, kOptionsTop + kRowPitch, optionsWidth, kRowHeight);
    chkBlk2K_ = checkBox(this, "chkBlk2K", QStringLiteral("2K Boot Block"));
    placeTwips(chkBlk2K_, kRightLabelLeft, kOptionsTop + 2 * kRowPitch, optionsWidth, kRowHeight);
    chkBBsize_ = checkBox(this, "chkBBsize", QStringLiteral("1K Boot Block"));
    placeTwips(chkBBsize_, kRightLabelLeft, kOptionsTop + 3 * kRowPitch, optionsWidth, kRowHeight);
    // setControlShown can bring back the two boot-block boxes; control() has no case for the
    // Verify box.
    for (QCheckBox* hidden : {chkVerify_, chkBlk2K_, chkBBsize_})
        hidden->setVisible(false);

    text3_ = new QLineEdit(QStringLiteral("Diagnostic"), this);
    text3_->setObjectName(QStringLiteral("Text3"));
    text3_->setEnabled(false);
    placeTwips(text3_, kMargin, kStatusTop, kClientWidth - 2 * kMargin, kRowHeight);
    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setTextVisible(false);
    placeTwips(progressBar1_, kMargin, kProgressTop, kClientWidth - 2 * kMargin, kProgressHeight);
    progressBar1_->setVisible(false);

    cmdUpgradeBridge_ = button(this, "cmdUpgradeBridge", QStringLiteral("Upgrade Bridge"));
    command2_ = button(this, "Command2", QStringLiteral("Upgrade"));
    cmdUpgradeCan_ = button(this, "cmdUpgradeCan", QStringLiteral("Start Upgrade"));
    command4_ = button(this, "Command4", QStringLiteral("Encrypt"));
    command3_ = button(this, "Command3", QStringLiteral("Cancel"));
    struct Placed {
        QPushButton* button;
        int width;
    };
    // The buttons are laid out from left to right with a gap of 75: they start at 120, 1770, 3060,
    // 4590 and 5700. Cancel takes what remains, 6840 - 120 - 5700 = 1020, and so ends at the right
    // margin. A changed width of an earlier button needs the 5700 changed with it.
    int left = kMargin;
    for (const Placed& placed :
         {Placed{cmdUpgradeBridge_, 1575}, Placed{command2_, 1215}, Placed{cmdUpgradeCan_, 1455},
          Placed{command4_, 1035}, Placed{command3_, kClientWidth - kMargin - 5700}}) {
        placeTwips(placed.button, left, kButtonsTop, placed.width, kButtonHeight);
        left += placed.width + kButtonGap;
    }
    // Hidden until a caller asks for it through BootloaderControl::Encrypt.
    command4_->setVisible(false);
    connect(command4_, &QPushButton::clicked, this, [this] { encryptFile(); });
    connect(command3_, &QPushButton::clicked, this, &BootloaderWindow::cancel);
    // The button passes a pointer to the member that holds its path, so startUpgrade looks the
    // function up at the click and not when the window is built.
    connect(cmdUpgradeBridge_, &QPushButton::clicked, this,
            [this] { startUpgrade(&FirmwareUpgradePaths::bridge); });
    connect(command2_, &QPushButton::clicked, this,
            [this] { startUpgrade(&FirmwareUpgradePaths::serialBootLoader); });
    connect(cmdUpgradeCan_, &QPushButton::clicked, this,
            [this] { startUpgrade(&FirmwareUpgradePaths::wired); });
}

// Maps the public control names to the widgets, so callers need not know them. A new enumerator
// needs its own case here before setControlShown may be called with it, since that uses the result
// without a null test.
QWidget* BootloaderWindow::control(BootloaderControl which) const {
    switch (which) {
        case BootloaderControl::UpgradeAll:
            return chkUpgradeAll_;
        case BootloaderControl::SerialUpgrade:
            return command2_;
        case BootloaderControl::BridgeUpgrade:
            return cmdUpgradeBridge_;
        case BootloaderControl::WiredUpgrade:
            return cmdUpgradeCan_;
        case BootloaderControl::Encrypt:
            return command4_;
        case BootloaderControl::BootBlock2K:
            return chkBlk2K_;
        case BootloaderControl::BootBlock1K:
            return chkBBsize_;
    }
    return nullptr;
}

void BootloaderWindow::setControlShown(BootloaderControl which, bool shown) {
    control(which)->setVisible(shown);
}

void BootloaderWindow::setBootBlockTicked(BootloaderControl box, bool ticked) {
    // The cast gives null for a control that is no check box, and the call then does nothing.
    if (auto* check = qobject_cast<QCheckBox*>(control(box)))
        check->setChecked(ticked);
}

void BootloaderWindow::setFilePath(const QString& path) {
    text1_->setText(path);
}

QString BootloaderWindow::filePath() const {
    return text1_->text();
}

QString BootloaderWindow::statusText() const {
    return text3_->text();
}

int BootloaderWindow::counterValue(int index) const {
    return static_cast<int>(numericValue(text2_.at(static_cast<size_t>(index))->text()));
}

// Shows one state of the counters. The flag `reading` chooses how the program bytes are formatted:
// spaced while the check runs or when it ended early, plain once it completed.
void BootloaderWindow::showCounters(const FirmwareCounters& counters, bool reading) {
    const qint64 programBytes = counters.programBytes;
    text2_[0]->setText(spacedNumber(qint64(counters.lines)));
    text2_[1]->setText(plainNumber(qint64(counters.validLines)));
    text2_[2]->setText(plainNumber(qint64(counters.crcErrors)));
    text2_[3]->setText(reading ? spacedNumber(programBytes) : plainNumber(programBytes));
    text2_[4]->setText(plainNumber(qint64(counters.eepromBytes)));
    text2_[5]->setText(QStringLiteral("0"));
    chkEncrypted_->setChecked(counters.encrypted);
}

// Checks the file named in the file box and replaces the program-wide result of the last check.
// Returns at once when a check or a scrambled copy is already running, which can happen because
// both let events run.
void BootloaderWindow::checkFile() {
    if (gFileToolRunning)
        return;
    FileToolScope running{command1_, command4_};
    QPointer<BootloaderWindow> self(this);
    text3_->setText(kCheckingData);
    const QString path = text1_->text();
    // Taken before the file is read, so the verdict is filed under the file as it was when the
    // check began.
    const FirmwareFileIdentity identity = FirmwareFileIdentity::of(path);
    // Recorded as not passed, with no records, before anything can fail or events can run;
    // otherwise the verdict of the previous file would stand during this check.
    bootloader::lastCheck = {identity, false, {}};
    QFile file(path);
    // A folder, pipe or device is no firmware file; reading a pipe would wait for ever.
    if (!QFileInfo(path).isFile()) {
        // Every path without an image leaves it erased (0xFF) and not with the bytes of an earlier
        // file.
        bootloader::firmwareImage.fill(0xFF);
        bootloader::imageLength = 0;
        bootloader::fileLineCount = 0;
        showMessage(QStringLiteral("File Not Found!"), MessageButtons::Ok, MessageIcon::Critical,
                    kTroubleTitle);
        return;
    }
    chkEncrypted_->setChecked(false);
    FirmwareCheckResult result;
    if (file.open(QIODevice::ReadOnly)) {
        FirmwareFileCheck::Observer observer;
        observer.counted = [&self](const FirmwareCounters& counters) {
            if (self)
                self->showCounters(counters, true);
            // Keeps the window responsive during a long file. The window can be closed in here,
            // which is why the callbacks go through `self` and the result is built in locals and
            // program-wide state.
            processPendingEvents();
        };
        observer.trailerPassed = [&self] {
            if (self)
                self->text3_->setText(kChecksumPassed);
        };
        result = FirmwareFileCheck::run(file, bootloader::firmwareImage, observer);
        file.close();
    } else {
        bootloader::firmwareImage.fill(0xFF);
        result.errorText = file.errorString();
    }
    bootloader::imageLength = result.imageLength;
    bootloader::fileLineCount = result.counters.lines;
    // Braced values are evaluated from left to right, so passed() is asked before the records are
    // moved out. result.records must not be read after this line.
    bootloader::lastCheck = {identity, result.passed(), std::move(result.records)};
    // The program-wide results are stored by now, so they are complete even if the window is gone
    // or a message box below holds up the return.
    if (self)
        self->showCounters(result.counters, result.end != FirmwareCheckEnd::Completed);
    switch (result.end) {
        case FirmwareCheckEnd::Completed:
            if (self)
                self->text3_->setText(result.checksumOk() ? kDataLoaded + kChecksumOkRemark : kDataLoaded);
            break;
        case FirmwareCheckEnd::TrailerMismatch:
            showMessage(QStringLiteral("Checksum failed.  Please download again."), MessageButtons::Ok,
                        MessageIcon::Critical, kTroubleTitle);
            break;
        case FirmwareCheckEnd::Failed:
            showMessage(result.errorText, MessageButtons::Ok, MessageIcon::Critical, kTroubleTitle);
            break;
    }
}

// Writes the scrambled copy of the file in the file box and returns true only when it was written.
// A refusal because another file tool is running also gives false, without a message.
bool BootloaderWindow::encryptFile() {
    if (gFileToolRunning)
        return false;
    FileToolScope running{command1_, command4_};
    QPointer<BootloaderWindow> self(this);
    // The flag is shared with the upgrades, so a Cancel left over from an earlier run would stop
    // the writer at its first callback.
    bootloader::cancelRequested = false;
    // The ticks are read once, before events can run, so a later click cannot change the size
    // midway.
    const int bootBlock = bootBlockBytes(chkBlk2K_->isChecked(), chkBBsize_->isChecked());
    text3_->setText(kEncryptingData);
    int lines = 0;
    const ScrambleResult result = writeScrambledCopy(text1_->text(), bootBlock, [&lines] {
        // Events run at callbacks 256, 512 and so on. The flag is tested at each callback, but a
        // click on Cancel can arrive only while events run, so it takes effect at the next
        // multiple of 256.
        if (++lines % kLinesPerEventRun == 0)
            processPendingEvents();
        return !bootloader::cancelRequested;
    });
    const bool written = result.end == ScrambleEnd::Written;
    if (self)
        self->text3_->setText(written ? kDataEncrypted : kDataNotEncrypted);
    // Refusals and failures carry an error text. Any other end, a written copy included, gives a
    // message only when there is a warning.
    if (result.end == ScrambleEnd::Refused || result.end == ScrambleEnd::Failed)
        showMessage(result.errorText, MessageButtons::Ok, MessageIcon::Critical, kTroubleTitle);
    else if (!result.warning.isEmpty())
        showMessage(result.warning, MessageButtons::Ok, MessageIcon::Exclamation, kTroubleTitle);
    return written;
}

void BootloaderWindow::chooseFile() {
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("Hex Files (*.hex)");
    request.fileMustExist = true;
    const QFileInfo current(text1_->text());
    // The box may hold its initial "Select File" or a path that no longer exists; the dialog then
    // gets no starting folder.
    if (current.isFile())
        request.folder = current.absolutePath();
    QPointer<BootloaderWindow> self(this);
    const FileDialogAnswer answer = showFileDialog(request);
    // The window may have been destroyed while the dialog was open, so `self` is tested before any
    // member is used.
    if (!self || answer.outcome != FileDialogOutcome::Chosen)
        return;
    show();
    raise();
    text1_->setText(answer.path);
    if (!answer.path.isEmpty())
        checkFile();
}

void BootloaderWindow::cancel() {
    // Only asks for the stop: the running loop ends when it next tests the flag. With an upgrade
    // under way, its guard is also told that the run was cut.
    bootloader::cancelRequested = true;
    if (gRunningUpgrade)
        gRunningUpgrade->markCut();
}

// Runs one upgrade path under a transfer guard and returns when it has ended. The window may be
// destroyed during the run, so nothing after the call to `upgrade` uses a member.
void BootloaderWindow::startUpgrade(UpgradeRun FirmwareUpgradePaths::*run) {
    const UpgradeRun& upgrade = firmwareUpgradePaths().*run;
    if (!upgrade)
        return;
    // The window stays in the user's hands for its Cancel; closing it asks first, and Yes cancels. Either
    // way the run ends by saying what the unit holds.
    TransferGuard guard({this}, [] { bootloader::cancelRequested = true; });
    // The pointer refers to a local of this call, so the previous value is kept and put back
    // before the guard goes out of scope. A run started inside another thus hands Cancel back to
    // the outer one.
    TransferGuard* const outer = std::exchange(gRunningUpgrade, &guard);
    BootloaderUpgradeView view(this, guard);
    upgrade(view);
    gRunningUpgrade = outer;
    guard.end();
}

void BootloaderWindow::closeEvent(QCloseEvent* event) {
    // Closing unloads the window: the next use loads it afresh, while the image and the public values
    // in bootloader_state.h stay.
    event->accept();
    // Lets the window be unloaded once: a further close event, such as one that arrives during the
    // unloading, is merely accepted.
    if (!unloading_) {
        unloading_ = true;
        WindowRegistry::unload(this);
    }
}

}  // namespace kestal

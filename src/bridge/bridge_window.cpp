/*
 * Runs the bridge setup window: it shows what the connected bridge is, builds name tables from the
 * project and uploads them, and reads names or scene levels back into the project. Hooks, message
 * boxes and transfers can let other events in, so the window may be closed, or its tables changed,
 * before such a call returns. The methods therefore hold a QPointer to the window and test it
 * before using members again. transferRunning_ keeps a second transfer and the status query out
 * while blocks are exchanged, and tablesGeneration_ tells a finished upload whether its copy of
 * the tables is still current.
 */
#include "bridge_window.h"

#include "bridge_memory_map.h"
#include "bridge_read_back.h"
#include "bridge_room_order.h"
#include "bridge_room_order_window.h"
#include "bridge_seams.h"
#include "bridge_table_builder.h"
#include "bridge_types.h"
#include "bridge_upload_progress.h"
#include "common/message_box.h"
#include "common/pending_edits.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/link_hooks.h"
#include "link/transfer_guard.h"
#include "maintenance/version_check.h"
#include "shell/device_identity.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

namespace map = bridge_memory;

// In twips: at 96 dpi, with 15 twips to the pixel, the window is 432 by 360 pixels.
constexpr int kWindowWidth = 6480;
constexpr int kWindowHeight = 5400;
constexpr int kButtonHeight = 375;
constexpr int kLabelHeight = 255;
// Beyond the right edge, out of sight.
constexpr int kHiddenLeft = kWindowWidth + 240;

const QString kConfigTable = QStringLiteral("Config");
const QString kOverwriteTitle = QStringLiteral("Overwrite Warning");
const QString kAborted = QStringLiteral("Operation Aborted");
const QString kTroubleTitle = QStringLiteral("Trouble");
// The levels lie where older firmware keeps its macros.
const QString kNoLevelTableText =
    QStringLiteral("Scene levels can only be read from a bridge with firmware 1.02.03 or later.");
const QString kNotCapableTitle = QStringLiteral("Not capable");

// Indexed like label8_, so the unused fifth entry has to stay to keep the sixth in its place. The
// texts serve both for building the labels and for resetting them.
const char* const kCountDesignTexts[BridgeWindow::kCountLabels] = {
    "Rooms = 0", "Channels = 0", "Scenes = 0", "", "", ""};

// Gives the members of a control array distinct object names: "Check1" with index 1 becomes
// "Check1_1".
QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// The closing words hold because both read-backs write to the project only after their reading is
// complete.
QString readProblemText(const map::Area& area, qint32 block) {
    return QStringLiteral("Unable to read block %1 of bank %2 from the bridge.  Nothing was changed.")
        .arg(block)
        .arg(area.bank);
}

}  // namespace

BridgeWindow::BridgeWindow(QWidget* parent)
    : ReloadingWindow(parent), configData_(kConfigTable, {kSortTypeField}) {
    setObjectName(QStringLiteral("frmBridge"));
    setWindowTitle(QStringLiteral("KVBRIDGE Setup"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    // Comes after buildControls, because formActivate writes to the labels.
    new FormActivation(this, [this] { formActivate(); });
}

BridgeWindow::~BridgeWindow() = default;

void BridgeWindow::buildControls() {
    buildStatusFrame();
    buildUpgradeFrame();
    buildUpdateBridgeFrame();
    buildUpdateKestalFrame();
    // This hidden box is where the window keeps the sort type: readConfig fills it,
    // cmdGetRoomClick takes the table order from it, and each change of its text renews the
    // visible sort label.
    txtSort_ = placed(new QLineEdit(this), QStringLiteral("txtSort"), kHiddenLeft, 120, 600, 315);
    txtSort_->hide();
    connect(txtSort_, &QLineEdit::textChanged, this, [this] { txtSortChange(); });
}

void BridgeWindow::buildStatusFrame() {
    frmStatus_ = placed(new QGroupBox(QStringLiteral("Status"), this), QStringLiteral("frmStatus"), 120, 120,
                        3600, 1440);
    lblStatus_ = placed(new QLabel(frmStatus_), QStringLiteral("lblStatus"), 120, 300, 3360, kLabelHeight);
    lblVer_ = placed(new QLabel(frmStatus_), QStringLiteral("lblVer"), 120, 570, 3360, kLabelHeight);
    lblType_ = placed(new QLabel(frmStatus_), QStringLiteral("lblType"), 120, 840, 3360, kLabelHeight);
    lblWebVer_ = placed(new QLabel(frmStatus_), QStringLiteral("lblWebVer"), 120, 1110, 3360, kLabelHeight);
}

void BridgeWindow::buildUpgradeFrame() {
    frame1_ = placed(new QGroupBox(QStringLiteral("Upgrade"), this), QStringLiteral("Frame1"), 3840, 120,
                     2520, 1440);
    command2_ = placed(new QPushButton(QStringLiteral("Web Pages"), frame1_), QStringLiteral("Command2"), 240,
                       360, 2040, kButtonHeight);
    command2_->setToolTip(QStringLiteral("Upgrades the Bridges Web Pages."));
    command7_ = placed(new QPushButton(QStringLiteral("Firmware"), frame1_), QStringLiteral("Command7"), 240,
                       840, 2040, kButtonHeight);
    command7_->setToolTip(QStringLiteral("Upgrades the bridge to the latest firmware."));
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(command7_, &QPushButton::clicked, this, [this] { command7Click(); });
}

void BridgeWindow::buildUpdateBridgeFrame() {
    frame3_ = placed(new QGroupBox(QStringLiteral("Update Bridge"), this), QStringLiteral("Frame3"), 120,
                     1680, 6240, 1860);
    cmdGetRoom_ = placed(new QPushButton(QStringLiteral("Get Room Data"), frame3_),
                         QStringLiteral("cmdGetRoom"), 120, 300, 1800, kButtonHeight);
    cmdUpload_ = placed(new QPushButton(QStringLiteral("Upload"), frame3_), QStringLiteral("cmdUpload"), 120,
                        780, 1800, kButtonHeight);
    command1_ = placed(new QPushButton(QStringLiteral("Set Room Order"), frame3_), QStringLiteral("Command1"),
                       120, 1260, 1800, kButtonHeight);
    // The order fixes the meaning of the indexes: check1_[0] becomes onlyEnabledChannels and
    // check1_[1] becomes ignoreBlankChannels in cmdGetRoomClick.
    const char* const boxCaptions[] = {"Only Enabled Channels", "Ignore Blank Channels"};
    for (int i = 0; i < 2; ++i) {
        check1_[i] = placed(new QCheckBox(QString::fromLatin1(boxCaptions[i]), frame3_),
                            arrayName("Check1", i), 2040, 300 + 330 * i, 2160, 285);
    }
    lblSort_ = placed(new QLabel(QStringLiteral("Sort:"), frame3_), QStringLiteral("lblSort"), 2040, 1020,
                      2160, kLabelHeight);
    for (int i = 0; i < kCountLabels; ++i) {
        // Label8(4) is not part of the design.
        if (i == 4)
            continue;
        // Label 5 moves up into the row left free by 4. Labels 0 to 3 sit at 300, 600, 900 and
        // 1200, and label 5 at 300 + 300 * 4 = 1500. label8_[4] stays null, so loops over the
        // array must test for it.
        const int row = i == 5 ? 4 : i;
        label8_[i] = placed(new QLabel(QString::fromLatin1(kCountDesignTexts[i]), frame3_),
                            arrayName("Label8", i), 4320, 300 + 300 * row, 1800, kLabelHeight);
    }
    mkData_ = placed(new QPushButton(QStringLiteral("MK Data"), frame3_), QStringLiteral("mkData"), 4320,
                     1680, 1200, kButtonHeight);
    mkData_->hide();
    connect(cmdGetRoom_, &QPushButton::clicked, this, [this] { cmdGetRoomClick(); });
    connect(cmdUpload_, &QPushButton::clicked, this, [this] { cmdUploadClick(); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(mkData_, &QPushButton::clicked, this, [this] { mkDataClick(); });
}

void BridgeWindow::buildUpdateKestalFrame() {
    frame2_ = placed(new QGroupBox(QStringLiteral("Update Kestal Settings"), this), QStringLiteral("Frame2"),
                     120, 3660, 6240, 1560);
    label1_ =
        placed(new QLabel(QStringLiteral("These buttons download data FROM the bridge to Kestal"), frame2_),
               QStringLiteral("Label1"), 120, 300, 6000, kLabelHeight);
    cmdGetRoomData_ = placed(new QPushButton(QStringLiteral("Read Room Data"), frame2_),
                             QStringLiteral("cmdGetRoomData"), 120, 660, 2040, kButtonHeight);
    cmdGetBridgeData_ = placed(new QPushButton(QStringLiteral("Read Scene Levels"), frame2_),
                               QStringLiteral("cmdGetBridgeData"), 2280, 660, 2040, kButtonHeight);
    cmdGetBridgeData_->setToolTip(QStringLiteral("Reads the scene levels back from the bridge"));
    lblUpdate_ = placed(new QLabel(frame2_), QStringLiteral("lblUpdate"), 120, 1140, 6000, kLabelHeight);
    connect(cmdGetRoomData_, &QPushButton::clicked, this, [this] { cmdGetRoomDataClick(); });
    connect(cmdGetBridgeData_, &QPushButton::clicked, this, [this] { cmdGetBridgeDataClick(); });
}

// Puts the window back to its starting state: empty tables, design texts and default check boxes.
// The generation goes up with the emptying, so an upload still under way cannot bring the old
// tables back.
void BridgeWindow::formLoad() {
    tables_.clear();
    ++tablesGeneration_;
    resetCountLabels();
    lblUpdate_->clear();
    lblVer_->clear();
    lblWebVer_->clear();
    check1_[0]->setChecked(false);
    check1_[1]->setChecked(true);
    // Tests whether a handler is set, without calling it; with none the button would do nothing.
    command2_->setEnabled(bool(bridgeSeams().showWebSiteUpload));
    readConfig();
    // Stays last because the window may be gone when it returns.
    refreshStatus();
}

void BridgeWindow::formActivate() {
    // A query sent in the middle of a block exchange would break it (while one runs, the activation is
    // held until it has ended).
    if (transferRunning_)
        return;
    QPointer<BridgeWindow> self(this);
    refreshStatus();
    if (self)
        readConfig();
}

// The version query can let an activation through, which would start a second query inside the
// first; statusRunning_ stops that. If the window is destroyed on the way, the flag goes with it
// and must not be written.
void BridgeWindow::refreshStatus() {
    if (statusRunning_)
        return;
    statusRunning_ = true;
    QPointer<BridgeWindow> self(this);
    callHook(linkHooks().updateVersionInfo);
    if (!self)
        return;
    showBridgeStatus();
    if (self)
        statusRunning_ = false;
}

void BridgeWindow::showBridgeStatus() {
    // The version list is fetched only for a bridge that is there; a failed fetch keeps what was known.
    if (gBridgePresent) {
        // Guards the labels below: the window may not outlive the version check.
        QPointer<BridgeWindow> self(this);
        checkLatest(false, true);
        if (!self)
            return;
    }
    // Built from the globals after the query has renewed them, so the labels describe the bridge
    // as last reported.
    const BridgeStatusTexts texts = bridgeStatusTexts(gBridgePresent, gBridgeVersion, gBridgeType);
    lblStatus_->setText(texts.status);
    lblVer_->setText(texts.version);
    lblWebVer_->setText(texts.latest);
    lblType_->setText(texts.type);
    // Needs both newer firmware on offer and a handler to fetch it.
    command7_->setEnabled(texts.firmwareOffered && bool(bridgeSeams().downloadFirmware));
}

void BridgeWindow::readConfig() {
    configData_.load(gDatabasePath);
    txtSort_->setText(configData_.value(kSortTypeField).toString());
    // Called directly because setText emits textChanged only when the text differs. With an empty
    // sort type on the first load the box is already empty, no signal comes, and the label would
    // stay at its design text.
    txtSortChange();
}

void BridgeWindow::txtSortChange() {
    lblSort_->setText(sortTypeLabel(txtSort_->text()));
}

void BridgeWindow::resetCountLabels() {
    for (int i = 0; i < kCountLabels; ++i) {
        if (!label8_[i])
            continue;
        label8_[i]->setText(QString::fromLatin1(kCountDesignTexts[i]));
        // Rooms, channels and scenes stay visible; the two audio labels are hidden until
        // showCounts has something for them.
        label8_[i]->setVisible(i < 3);
    }
}

// Fills the labels from tables_, so it has to follow a rebuild. The audio channel count is shown
// from then on, while the audio button count depends on the tables.
void BridgeWindow::showCounts() {
    const BridgeCountLabels labels = bridgeCountLabels(tables_);
    label8_[0]->setText(labels.rooms);
    label8_[1]->setText(labels.channels);
    label8_[2]->setText(labels.scenes);
    label8_[3]->setText(labels.audioChannels);
    label8_[3]->show();
    label8_[5]->setText(labels.audioButtons);
    label8_[5]->setVisible(labels.showAudioButtons);
}

// May be called in the middle of an upload. The upload works on its own copy, and the raised
// generation makes it drop that copy at the end.
void BridgeWindow::resetRoomCount() {
    tables_.clear();
    ++tablesGeneration_;
}

int BridgeWindow::updateDimvals(int room, int channel, const std::array<quint8, 17>& levels) {
    // The namespace has to be named: inside the class the plain name finds this member, which
    // hides the free function.
    return kestal::updateDimvals(gDatabasePath, room, channel, levels);
}

void BridgeWindow::cmdGetRoomClick() {
    // The names go as the room editor shows them, a rename not yet left included.
    QPointer<BridgeWindow> self(this);
    // Comes before the build, which reads the names from the database and would otherwise miss an
    // edit still held in another window.
    submitOtherPendingEdits(this);
    if (!self)
        return;
    BridgeTableOptions options;
    options.sortType = bridgeSortTypeOf(txtSort_->text());
    options.onlyEnabledChannels = check1_[0]->isChecked();
    options.ignoreBlankChannels = check1_[1]->isChecked();
    tables_ = buildBridgeNameTables(gDatabasePath, options);
    ++tablesGeneration_;
    showCounts();
}

// Sends the tables as last built. They are built here only when they hold no rooms, so a check box
// changed since then takes effect with the next Get Room Data.
void BridgeWindow::cmdUploadClick() {
    if (transferRunning_)
        return;
    QPointer<BridgeWindow> self(this);
    if (tables_.rooms.isEmpty())
        cmdGetRoomClick();
    if (!self)
        return;
    transferRunning_ = true;
    // Get Room Data is not blocked during an upload, so the tables can change under it. If the
    // generation is 4 here and a rebuild makes it 5, the comparison at the end fails and the newer
    // tables stay.
    const quint64 generation = tablesGeneration_;
    // The upload gets a copy, so emptying or rebuilding tables_ meanwhile does not disturb the
    // data being sent.
    BridgeNameTables tables = tables_;
    UploadingDialogProgress progress(this, partialUploadNotice(u"bridge", u"the names"));
    uploadBridgeNames(tables, gBridgeVersion, progress);
    // If the window is gone its members are too, so neither the flag nor the tables may be
    // touched.
    if (!self)
        return;
    transferRunning_ = false;
    if (generation == tablesGeneration_)
        tables_ = tables;
}

bool BridgeWindow::unloadRoomEditor() {
    if (QWidget* editor = WindowRegistry::byName(QStringLiteral("Channel")))
        WindowRegistry::unload(editor);
    // Looks the editor up again instead of assuming success, since it may still be open after the
    // unload call.
    return WindowRegistry::byName(QStringLiteral("Channel")) == nullptr;
}

bool BridgeWindow::confirmReadBack(const QString& question) {
    QPointer<BridgeWindow> self(this);
    const MessageAnswer answer =
        showMessage(question, MessageButtons::OkCancel, MessageIcon::Question, kOverwriteTitle);
    if (!self)
        return false;
    // The editor is unloaded only after Ok, because the right side of && is not evaluated
    // otherwise. Unloading can let events in as well, hence the second test of the guard.
    const bool confirmed = answer == MessageAnswer::Ok && unloadRoomEditor();
    if (!self)
        return false;
    if (!confirmed)
        lblUpdate_->setText(kAborted);
    return confirmed;
}

// Holds transferRunning_ for the length of one area. An empty result can also mean that the window
// is gone, so callers test their own guard before using a member.
std::optional<QByteArray> BridgeWindow::readArea(const bridge_memory::Area& area,
                                                 const std::function<QString(int)>& progressText) {
    QPointer<BridgeWindow> self(this);
    // The progress callback runs during the transfer, when the window and its label may already
    // have been destroyed. It therefore goes through this guard and not through the member.
    QPointer<QLabel> label(lblUpdate_);
    qint32 failedBlock = 0;
    transferRunning_ = true;
    std::optional<QByteArray> image = readBridgeArea(
        area,
        [label, &progressText](int k) {
            if (label)
                label->setText(progressText(k));
        },
        &failedBlock);
    if (!self)
        return std::nullopt;
    // Cleared before the message box opens, so that activating the window afterwards refreshes the
    // status again.
    transferRunning_ = false;
    if (!image) {
        lblUpdate_->setText(kAborted);
        showMessage(readProblemText(area, failedBlock), MessageButtons::Ok, MessageIcon::Critical,
                    kTroubleTitle);
    }
    return image;
}

void BridgeWindow::cmdGetRoomDataClick() {
    // The running transfer is tested first, so no question appears when the answer could not be
    // acted on.
    if (transferRunning_ || !confirmReadBack(QStringLiteral(
                                "Room data will be overwritten with data from the bridge.  Are you sure?")))
        return;
    QPointer<BridgeWindow> self(this);
    // The order matters: position t here becomes read[t], and the merge below expects rooms,
    // channels and scenes in that order.
    const struct {
        BridgeNameKind kind;
        map::Area area;
    } tables[] = {{BridgeNameKind::Room, map::kRoomNames},
                  {BridgeNameKind::Channel, map::kChannelNames},
                  {BridgeNameKind::Scene, map::kSceneNames}};
    std::array<QList<BridgeReadName>, 3> read;
    for (int t = 0; t < 3; ++t) {
        const BridgeNameKind kind = tables[t].kind;
        const std::optional<QByteArray> image =
            readArea(tables[t].area, [kind](int k) { return nameReadingText(kind, k); });
        // A failed area ends the whole read-back. If rooms and channels arrive but scenes fail,
        // the first two lists are dropped and the project stays as it was. readArea has already
        // told the user.
        if (!self || !image)
            return;
        read[t] = decodeNameRecords(*image, kind);
    }
    QString error;
    // The one write to the project, made after all three areas are in memory. No counts means that
    // the merge failed, with the reason in error.
    const std::optional<NameMergeCounts> counts =
        mergeBridgeNames(gDatabasePath, read[0], read[1], read[2], &error);
    if (!counts) {
        lblUpdate_->setText(kAborted);
        showMessage(error, MessageButtons::Ok, MessageIcon::Critical, kTroubleTitle);
        return;
    }
    lblUpdate_->setText(nameMergeResultText(*counts));
}

void BridgeWindow::cmdGetBridgeDataClick() {
    if (transferRunning_)
        return;
    // Checked before the question, so the user is not asked to confirm something the bridge cannot
    // do, and the room editor stays open.
    if (!map::hasLevelTable(gBridgeVersion)) {
        lblUpdate_->setText(kAborted);
        showMessage(kNoLevelTableText, MessageButtons::Ok, MessageIcon::Information, kNotCapableTitle);
        return;
    }
    if (!confirmReadBack(
            QStringLiteral("Scene levels will be overwritten with levels from the bridge.  Are you sure?")))
        return;
    QPointer<BridgeWindow> self(this);
    const std::optional<QByteArray> image = readArea(map::kLevels, levelReadingText);
    if (!self || !image)
        return;
    lblUpdate_->setText(QStringLiteral("Processing data.."));
    // Counts changed fields, not records: three records that change 5, 0 and 3 fields give 8.
    int total = 0;
    for (const BridgeLevelRecord& record : decodeLevelRecords(*image))
        total += updateDimvals(record.room, record.channel, record.levels);
    lblUpdate_->setText(levelUpdateResultText(total));
}

void BridgeWindow::command1Click() {
    showBridgeRoomOrderWindow();
}

void BridgeWindow::command2Click() {
    callHook(bridgeSeams().showWebSiteUpload);
}

void BridgeWindow::command7Click() {
    callHook(bridgeSeams().downloadFirmware);
}

// Replaces the contents of tables_ without touching the count labels. The generation goes up as
// with any other change, so a running upload does not overwrite the new contents.
void BridgeWindow::mkDataClick() {
    fillTestTables(tables_);
    ++tablesGeneration_;
}

void showBridgeWindow() {
    auto* window = WindowRegistry::instance<BridgeWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

void resetBridgeRoomCount() {
    // Goes through the registry, so the tables emptied are those of the same window that
    // showBridgeWindow brings up.
    WindowRegistry::instance<BridgeWindow>()->resetRoomCount();
}

}  // namespace kestal

/*
 * Runs the settings page of the hand-held remote and passes what it holds to the gathering, upload
 * and firmware code. Loading opens the group table, fills the start-up lists and reads the
 * remote's status; a group record shown after that has its check box, caption and two member lists
 * worked out from its text boxes. Those boxes are the working copy: Add, Delete and Active change
 * their text, and the lists are rebuilt from it. Upload first checks the shown group's boxes, then
 * reads the groups through a host object that shows record after record. Where a call may outlast
 * the window, a QPointer tells whether to go on.
 */
#include "kvhh_window.h"

#include "common/focus_validation.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "database/bound_records.h"
#include "database/record_navigator.h"
#include "database/room_map.h"
#include "group_rules.h"
#include "kvhh_audio_window.h"
#include "maintenance/bootloader_callers.h"
#include "maintenance/latest_versions.h"
#include "maintenance/version_check.h"
#include "remote_config_lists.h"
#include "remote_config_upload.h"
#include "remote_firmware_download.h"
#include "remote_gathering.h"
#include "remote_seams.h"
#include "remote_status.h"
#include "shell/control_panel.h"
#include "shell/device_identity.h"
#include "shell/main_window.h"
#include "uploading_remote_progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace kestal {

namespace {

// In twips, like the places below. The Groups frame starts at 4260 and is 8000 wide, so it ends at
// 12260 and leaves 120 at the right; the bottom buttons end at 6780 + 375 = 7155.
constexpr int kWindowWidth = 12380;
constexpr int kWindowHeight = 7320;
constexpr int kRooms = 256;
constexpr int kChannels = 15;
// An entry of the room list, not a count. The list starts with room 0, so entry 4 is room 4.
constexpr int kFirstRoomChoice = 4;
// The distance from one member box to the next. The sixteenth stands at 300 + 15 x 375 = 5925 and
// ends at 6240, still inside the 6540 of its frame.
constexpr int kGroupMemberRowTwips = 375;

const QString kGroupsTable = QStringLiteral("Groups");
const QString kNumberColumn = QStringLiteral("groupNumber");
const QString kFlagsColumn = QStringLiteral("groupFlags");
const QString kNameColumn = QStringLiteral("groupName");
const QString kCommentColumn = QStringLiteral("Comment");

// Members count from 1 in the table and from 0 in text3_, so groupMember1 belongs to text3_[0].
QString memberColumn(int member) {
    return QStringLiteral("groupMember%1").arg(member);
}

// A column bound in buildGroups has to be named here too, since this is the list the record set is
// made with.
QStringList groupColumns() {
    QStringList columns{kNumberColumn, kFlagsColumn, kNameColumn, kCommentColumn};
    for (int member = 1; member <= kGroupMembers; ++member)
        columns.append(memberColumn(member));
    return columns;
}

// The selected line of a list, -1 for none.
int selectedRow(const QListWidget* list) {
    // A list can have a current line that is not selected, for instance after it merely got the
    // focus, so both are asked for. Add and Delete must not act on a line the user did not pick.
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->currentRow() : -1;
}

const char* const kCountDesignTexts[KvhhWindow::kCountLabels] = {
    "Rooms = 0", "Channels = 0", "Scenes = 0", "Groups = 0", "Audio Sources = 0", "Audio Buttons = 0"};

// The upload's view of this window and of the main window's house box. Either window may be unloaded
// while the upload waits; what is gone is left alone.
class KvhhUploadHost final : public RemoteUploadHost {
  public:
    // Both pointers are guarded because the two objects can go separately, and each method tests
    // the one it uses.
    KvhhUploadHost(KvhhWindow* window, QLabel* houseLabel)
        : window_(window), houseLabel_(houseLabel), progress_(window) {}

    RemoteStartUp startUpChoices() const override {
        // With the window gone the upload gets a default-made RemoteStartUp in place of the lists'
        // choices.
        return window_ ? window_->startUpChoices() : RemoteStartUp();
    }
    // Reads the groups by showing them: a group's boxes hold its values only while it is the
    // record shown. The smaller of limit and record count wins, so 20 records with a limit of 16
    // give 16 entries. The last group walked is the one left on show.
    QList<RemoteGroupBoxes> walkGroups(int limit) override {
        QList<RemoteGroupBoxes> groups;
        // The window is tested again on every turn because moving to another record stores the
        // edits of the one before, and a failed save puts up a message during which the window may
        // go.
        for (int row = 0; window_ && row < std::min(limit, window_->groupCount()); ++row) {
            window_->showGroup(row);
            groups.append(window_->groupBoxes());
        }
        return groups;
    }
    QString houseText() const override {
        // The panel is looked up at each call and not kept, so one closed in the meantime is
        // simply not found and the text comes back empty.
        const ControlPanel* panel = loadedControlPanel();
        return panel ? panel->houseText() : QString();
    }
    void setHouseText(const QString& text) override {
        // Without a loaded panel the new text is dropped.
        if (ControlPanel* panel = loadedControlPanel())
            panel->addressHouse(text);
    }
    void showHouseWritten(int house) override {
        if (!houseLabel_)
            return;
        houseLabel_->setText(QStringLiteral("House=") + spacedNumber(qint64(house)));
        // formLoad hides this label, so it appears first when an upload has written a house
        // number.
        houseLabel_->show();
    }
    RemoteTransferProgress& progress() override { return progress_; }

  private:
    QPointer<KvhhWindow> window_;
    QPointer<QLabel> houseLabel_;
    UploadingRemoteProgress progress_;
};

}  // namespace

// The record set, focus keeper and downloader have to exist before buildControls, because
// buildGroups binds its boxes to groups_ at once. The table itself is not opened until formLoad.
KvhhWindow::KvhhWindow(QWidget* parent) : ReloadingWindow(parent) {
    setObjectName(QStringLiteral("frmKVHH"));
    setWindowTitle(QStringLiteral("KVH Smart Configuration"));
    groups_ = new BoundRecords(kGroupsTable, groupColumns(), this);
    focusKeeper_ = new FocusKeeper(this);
    firmware_ = new RemoteFirmwareDownload(this);
    // command7Click only starts the download; its file arrives here. Naming this window as the
    // context ends the connection with the window.
    connect(firmware_, &RemoteFirmwareDownload::downloaded, this,
            [](const QString& path) { showFirmwareForSerialUpgrade(path); });
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

KvhhWindow::~KvhhWindow() = default;

void KvhhWindow::buildControls() {
    buildStartUpOptions();
    buildStatus();
    buildGathering();
    buildGroups();
    command6_ = placed(new QPushButton(QStringLiteral("Logo Edit"), this), QStringLiteral("Command6"), 120,
                       6780, 1900, 375);
    command8_ = placed(new QPushButton(QStringLiteral("Audio Setup"), this), QStringLiteral("Command8"), 2220,
                       6780, 1900, 375);
    connect(command6_, &QPushButton::clicked, this, [this] { command6Click(); });
    connect(command8_, &QPushButton::clicked, this, [this] { command8Click(); });
}

// Each row refers to the member pointers themselves, so the assignments in the loop fill label1_,
// combo1_ and the others. The lists stay empty until fillStartUpLists.
void KvhhWindow::buildStartUpOptions() {
    frame1_ = placed(new QGroupBox(QStringLiteral("Start-Up Options"), this), QStringLiteral("Frame1"), 120,
                     120, 4000, 1740);
    struct Row {
        QLabel*& label;
        QComboBox*& list;
        const char* labelName;
        const char* caption;
        const char* listName;
    };
    const Row rows[] = {{label1_, combo1_, "Label1", "Start-Up Mode", "Combo1"},
                        {label2_, combo2_, "Label2", "Start-Up Room", "Combo2"},
                        {label3_, combo3_, "Label3", "Start-Up Channel", "Combo3"},
                        {label7_, combo4_, "Label7", "Splash Scrren", "Combo4"}};
    // The rows start at 330, 690, 1050 and 1410; the last list ends at 1725, just inside the
    // frame's height of 1740.
    int top = 330;
    for (const Row& row : rows) {
        row.label = placed(new QLabel(QString::fromLatin1(row.caption), frame1_),
                           QString::fromLatin1(row.labelName), 120, top + 30, 1560, 255);
        row.list = placed(new QComboBox(frame1_), QString::fromLatin1(row.listName), 1800, top, 2040, 315);
        row.label->setBuddy(row.list);
        top += 360;
    }
}

// The labels are made without text: showRemoteStatus writes three of them, and the house label
// waits for an upload.
void KvhhWindow::buildStatus() {
    frame2_ = placed(new QGroupBox(QStringLiteral("Status"), this), QStringLiteral("Frame2"), 120, 1980, 4000,
                     1320);
    lblStatus_ = placed(new QLabel(frame2_), QStringLiteral("lblStatus"), 120, 300, 2580, 255);
    lblVer_ = placed(new QLabel(frame2_), QStringLiteral("lblVer"), 120, 600, 2580, 255);
    lblWebVer_ = placed(new QLabel(frame2_), QStringLiteral("lblWebVer"), 120, 900, 2580, 255);
    lblHouse_ = placed(new QLabel(frame2_), QStringLiteral("lblHouse"), 2820, 900, 1060, 255);
    command7_ = placed(new QPushButton(QStringLiteral("upgrade"), frame2_), QStringLiteral("Command7"), 2820,
                       260, 1060, 375);
    command7_->setToolTip(QStringLiteral("Upgrades the KVH Smart to the latest firmware."));
    connect(command7_, &QPushButton::clicked, this, [this] { command7Click(); });
}

void KvhhWindow::buildGathering() {
    frame3_ = placed(new QGroupBox(this), QStringLiteral("Frame3"), 120, 3420, 4000, 3240);
    const char* const boxCaptions[kGatheringBoxes] = {"Only Enabled Channels", "Ignore Blank Channels",
                                                      "Ignore Virtual Buttons", "Copy Zone1 to All Zones"};
    for (int i = 0; i < kGatheringBoxes; ++i)
        check1_[i] = placed(new QCheckBox(QString::fromLatin1(boxCaptions[i]), frame3_),
                            QStringLiteral("Check1_%1").arg(i), 120, 300 + 300 * i, 2400, 255);
    // Hidden, and nothing reads them.
    check1_[2]->hide();
    check1_[3]->hide();
    cmdGetRoom_ = placed(new QPushButton(QStringLiteral("Get Room Data"), frame3_),
                         QStringLiteral("cmdGetRoom"), 2520, 260, 1380, 375);
    command1_ = placed(new QPushButton(QStringLiteral("Upload"), frame3_), QStringLiteral("Command1"), 2520,
                       720, 1380, 375);
    for (int i = 0; i < kCountLabels; ++i)
        label8_[i] =
            placed(new QLabel(frame3_), QStringLiteral("Label8_%1").arg(i), 120, 1320 + 300 * i, 2520, 255);
    connect(cmdGetRoom_, &QPushButton::clicked, this, [this] { cmdGetRoomClick(); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
}

// Ties the boxes to their columns, then adds two further layers: the event filter, which checks a
// box as the focus leaves it, and the handlers, which keep the check box, caption and member lists
// in step with the text.
void KvhhWindow::buildGroups() {
    frame4_ = placed(new QGroupBox(QStringLiteral("Groups"), this), QStringLiteral("Frame4"), 4260, 120, 8000,
                     6540);
    data1_ = placed(new RecordNavigator(frame4_), QStringLiteral("Data1"), 120, 300, 3840, 375);
    text5_ = placed(new QLineEdit(frame4_), QStringLiteral("Text5"), 120, 780, 720, 315);
    text5_->setToolTip(QStringLiteral("Group number"));
    text4_ = placed(new QLineEdit(frame4_), QStringLiteral("Text4"), 960, 780, 720, 315);
    text4_->setToolTip(QStringLiteral("Group flags"));
    check2_ = placed(new QCheckBox(QStringLiteral("Active"), frame4_), QStringLiteral("Check2"), 1800, 810,
                     1200, 255);
    text1_ = placed(new QLineEdit(frame4_), QStringLiteral("Text1"), 120, 1200, 3840, 315);
    text1_->setToolTip(QStringLiteral("Group name"));
    label4_ =
        placed(new QLabel(QStringLiteral("Comment"), frame4_), QStringLiteral("Label4"), 120, 1650, 900, 255);
    text2_ = placed(new QLineEdit(frame4_), QStringLiteral("Text2"), 1080, 1620, 2880, 315);
    label4_->setBuddy(text2_);
    label6_ = placed(new QLabel(QStringLiteral("Not in Group"), frame4_), QStringLiteral("Label6"), 120, 2100,
                     2760, 255);
    list1_ = placed(new QListWidget(frame4_), QStringLiteral("List1"), 120, 2400, 2760, 3960);
    label5_ = placed(new QLabel(QStringLiteral("Group Members"), frame4_), QStringLiteral("Label5"), 4320,
                     2100, 2760, 255);
    list2_ = placed(new QListWidget(frame4_), QStringLiteral("List2"), 4320, 2400, 2760, 3960);
    command2_ = placed(new QPushButton(QStringLiteral("Add  -->"), frame4_), QStringLiteral("Command2"), 3000,
                       3000, 1200, 375);
    command4_ = placed(new QPushButton(QStringLiteral("<-- Delete"), frame4_), QStringLiteral("Command4"),
                       3000, 3540, 1200, 375);
    command5_ = placed(new QPushButton(QStringLiteral("Refresh"), frame4_), QStringLiteral("Command5"), 3000,
                       4080, 1200, 375);
    // k is the member number as the column name has it, hence k - 1 wherever the array is used.
    for (int k = 1; k <= kGroupMembers; ++k) {
        text3_[k - 1] = placed(new QLineEdit(frame4_), QStringLiteral("Text3_%1").arg(k), 7200,
                               300 + (k - 1) * kGroupMemberRowTwips, 660, 315);
        groups_->bind(text3_[k - 1], memberColumn(k));
    }
    groups_->bind(text5_, kNumberColumn);
    groups_->bind(text4_, kFlagsColumn);
    groups_->bind(text1_, kNameColumn);
    groups_->bind(text2_, kCommentColumn);
    groups_->setNavigator(data1_);
    // Gives the record set the check that Upload also runs, so that both judge a group's boxes by
    // the same rules.
    groups_->setEditCheck([this] { return groupBoxesAccepted(); });
    // The filter goes on the boxes that columnOf knows. Name and comment are free text and are not
    // checked.
    for (QLineEdit* box : text3_)
        box->installEventFilter(this);
    text5_->installEventFilter(this);
    text4_->installEventFilter(this);

    connect(groups_, &BoundRecords::recordShown, this, [this](int row) { groupShown(row); });
    connect(groups_, &BoundRecords::saveFailed, this, [](const QString& error) { showMessage(error); });
    // The boxes' own handlers run for what the user types; a record shown runs them once it is filled.
    connect(text5_, &QLineEdit::textEdited, this, [this] { text5Change(); });
    connect(text4_, &QLineEdit::textEdited, this, [this] { text4Change(); });
    // clicked and not toggled: text4Change sets this box from code, which must not come back as a
    // click and rewrite the flags.
    connect(check2_, &QCheckBox::clicked, this, [this] { check2Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(command4_, &QPushButton::clicked, this, [this] { command4Click(); });
    connect(command5_, &QPushButton::clicked, this, [this] { command5Click(); });
}

// Also brings the options back to their defaults at each load, since the controls themselves are
// built only once, in the constructor.
void KvhhWindow::formLoad() {
    QPointer<KvhhWindow> self(this);
    // A table that cannot be opened is reported and the load goes on, as start-up options and
    // status do not depend on it. Only a window that vanished during the message ends it.
    if (!groups_->open(gDatabasePath)) {
        showMessage(groups_->lastError());
        if (!self)
            return;
    }
    fillStartUpLists();
    // By default blank channels are left out, while channels that are not enabled are gathered
    // too.
    check1_[0]->setChecked(false);
    check1_[1]->setChecked(true);
    check1_[2]->setChecked(false);
    check1_[3]->setChecked(false);
    resetCountLabels();
    lblHouse_->clear();
    lblHouse_->hide();
    command6_->setEnabled(bool(remoteSeams().showLogoEditor));
    // Comes last because the version check inside it may outlast the window; nothing here touches
    // a member afterwards.
    showRemoteStatus();
}

void KvhhWindow::formUnload() {
    groups_->save();
}

// Other windows reach this before they use the stored data. A window that is not loaded has
// nothing to hand in and is passed over.
void KvhhWindow::submitPendingEdits() {
    if (isLoaded())
        groups_->save();
}

// The upload receives entry positions, not texts, so the order of the entries is part of what is
// sent. Room entry n is room n; channel entry 0 is ALL and entry n is channel n, up to 15.
void KvhhWindow::fillStartUpLists() {
    combo1_->clear();
    combo1_->addItems({QStringLiteral("Last Room"), QStringLiteral("Specific Room")});
    combo1_->setCurrentIndex(0);
    combo2_->clear();
    for (int room = 0; room < kRooms; ++room)
        combo2_->addItem(spacedNumber(qint64(room)));
    combo2_->setCurrentIndex(kFirstRoomChoice);
    combo3_->clear();
    combo3_->addItem(QStringLiteral("ALL"));
    for (int channel = 1; channel <= kChannels; ++channel)
        combo3_->addItem(spacedNumber(qint64(channel)));
    combo3_->setCurrentIndex(0);
    combo4_->clear();
    combo4_->addItems({QStringLiteral("Default"), QStringLiteral("Custom")});
    combo4_->setCurrentIndex(0);
}

void KvhhWindow::resetCountLabels() {
    for (int i = 0; i < kCountLabels; ++i) {
        label8_[i]->setText(QString::fromLatin1(kCountDesignTexts[i]));
        // The first three lines are visible from the start. cmdGetRoomClick shows the fourth, and
        // the sixth when its labels ask for it.
        label8_[i]->setVisible(i < 3);
    }
}

void KvhhWindow::showRemoteStatus() {
    // The version list is fetched only for a remote that is there; a failed fetch says so itself and
    // keeps the versions known before.
    if (gRemotePresent) {
        QPointer<KvhhWindow> self(this);
        checkLatest(true, true);
        if (!self)
            return;
    }
    // The versions are read after checkLatest so that a number it has just fetched is the one
    // compared and shown.
    const RemoteStatusTexts texts = remoteStatusTexts(gRemotePresent, gRemoteVersion, gLatestRemoteVersion);
    lblStatus_->setText(texts.status);
    lblVer_->setText(texts.version);
    lblWebVer_->setText(texts.latest);
    command7_->setEnabled(texts.upgradeOffered);
}

// Positions in the lists, in the order mode, room, channel, splash. With the defaults of
// fillStartUpLists this gives 0, 4, 0, 0.
KvhhWindow::StartUpChoices KvhhWindow::startUpChoices() const {
    return {combo1_->currentIndex(), combo2_->currentIndex(), combo3_->currentIndex(),
            combo4_->currentIndex()};
}

int KvhhWindow::groupCount() const {
    return groups_->count();
}

int KvhhWindow::currentGroup() const {
    return groups_->current();
}

void KvhhWindow::showGroup(int row) {
    groups_->show(row);
}

// Takes the text on screen, so edits not yet stored are included. The comment is not part of the
// result.
KvhhWindow::GroupBoxes KvhhWindow::groupBoxes() const {
    GroupBoxes boxes{text5_->text(), text4_->text(), text1_->text(), {}};
    for (QLineEdit* member : text3_)
        boxes.members.append(member->text());
    return boxes;
}

// The record's boxes are already filled here. Setting text from code does not emit textEdited, so
// the two handlers have to be called by hand.
void KvhhWindow::groupShown(int row) {
    text4Change();
    text5Change();
}

void KvhhWindow::text4Change() {
    check2_->setChecked(isGroupActive(text4_->text()));
}

// Besides the caption this rebuilds both member lists, which is how they follow a change of
// record. Typing in the number box rebuilds them as well.
void KvhhWindow::text5Change() {
    data1_->setCaption(QStringLiteral("Group ") + text5_->text().trimmed());
    command5Click();
}

// The check box owns no data: it rewrites the flags text, and the box is then set again from that
// text, so the flags have the last word.
void KvhhWindow::check2Click() {
    text4_->setText(groupFlagsWithActive(text4_->text(), check2_->isChecked()));
    text4Change();
}

void KvhhWindow::cmdGetRoomClick() {
    // The rooms and audio zones go as their windows show them, a rename not yet left included.
    QPointer<KvhhWindow> self(this);
    // Gathering is given the database path and not the other windows, so their edits must be
    // stored before it starts.
    submitOtherPendingEdits(this);
    if (!self)
        return;
    GatheringFilters filters;
    filters.onlyEnabledChannels = check1_[0]->isChecked();
    filters.ignoreBlankChannels = check1_[1]->isChecked();
    // A reference to the shared lists, which command1Click later uploads. Upload therefore sends
    // what was gathered last, not the tables as they stand at that moment.
    RemoteConfigLists& lists = remoteConfigLists();
    const GatheringLabels labels = gatheringLabels(gatherRemoteConfig(gDatabasePath, filters, lists), lists);
    label8_[0]->setText(labels.rooms);
    label8_[1]->setText(labels.channels);
    label8_[2]->setText(labels.scenes);
    label8_[3]->setText(labels.audioChannels);
    label8_[3]->show();
    label8_[5]->setText(labels.audioButtons);
    label8_[5]->setVisible(labels.showAudioButtons);
}

// Doubles as the test for a checked box: eventFilter leaves a box alone when the answer is empty,
// as it is for name and comment.
QString KvhhWindow::columnOf(const QLineEdit* box) const {
    if (box == text5_)
        return kNumberColumn;
    if (box == text4_)
        return kFlagsColumn;
    for (int k = 1; k <= kGroupMembers; ++k) {
        if (box == text3_[k - 1])
            return memberColumn(k);
    }
    return QString();
}

// An empty answer means the text is accepted. For members the text names the number from 1, so a
// fault in text3_[4] is reported for member 5.
QString KvhhWindow::refusalOf(const QLineEdit* box) const {
    const QString text = box->text();
    if (box == text5_)
        return groupNumberByte(text) ? QString() : groupNumberRefusal();
    if (box == text4_)
        return groupFlagsByte(text) ? QString() : groupFlagsRefusal();
    for (int k = 1; k <= kGroupMembers; ++k) {
        if (box == text3_[k - 1])
            return groupMemberByte(text) ? QString() : groupMemberRefusal(k);
    }
    return QString();
}

bool KvhhWindow::groupBoxAccepted(QLineEdit* box) {
    // Only what was typed is checked: a value the record already holds is the upload's to refuse.
    const int row = groups_->current();
    // The typed text is compared with the stored value. A stored 7 still reading 7 passes without
    // a check; changed to 8, it goes to refusalOf.
    const QString recorded = groups_->value(row, columnOf(box)).toString();
    if (row < 0 || box->text() == recorded)
        return true;
    const QString refusal = refusalOf(box);
    if (refusal.isEmpty())
        return true;
    QPointer<KvhhWindow> self(this);
    showMessage(refusal, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
    // The box keeps what was typed, for the user to mend; the record keeps its value until then.
    if (self)
        focusKeeper_->keep(box);
    return false;
}

// Goes through number, flags and then the members, and stops at the first refusal, so the user
// gets one message and the focus one place to return to.
bool KvhhWindow::groupBoxesAccepted() {
    QList<QLineEdit*> boxes{text5_, text4_};
    for (QLineEdit* member : text3_)
        boxes.append(member);
    for (QLineEdit* box : boxes) {
        if (!focusKeeper_->recheck(box, [this, box] { return groupBoxAccepted(box); }))
            return false;
    }
    return true;
}

bool KvhhWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only focus moves inside this window count, so switching to another program does not raise a
    // message. While the keeper is putting the focus back, its own move must not start the check
    // again.
    if (event->type() == QEvent::FocusOut && isFocusMoveWithinWindow(event) &&
        !focusKeeper_->isRefocusing()) {
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && !columnOf(box).isEmpty())
            groupBoxAccepted(box);
    }
    // The event is passed on whether or not the box was accepted; a refusal works through the
    // focus keeper, not by swallowing the event.
    return ReloadingWindow::eventFilter(watched, event);
}

void KvhhWindow::command1Click() {
    // The shown group's boxes first: the upload stores its edits before it reads the groups.
    if (!groupBoxesAccepted())
        return;
    // The host lives on the stack for this one call, so the upload has to be done with it on
    // returning.
    KvhhUploadHost host(this, lblHouse_);
    uploadRemoteConfig(remoteConfigLists(), host);
}

void KvhhWindow::command7Click() {
    firmware_->start();
}

// Rebuilds both lists from the member boxes, not from the stored record, so an Add or Delete shows
// before it is saved. Clearing the lists also drops their selections.
void KvhhWindow::command5Click() {
    // The room map is made afresh first, because the group rooms are read from it.
    makeRoomMap();
    QStringList members;
    for (QLineEdit* member : text3_)
        members.append(member->text());
    const GroupLists lists = groupLists(groupRoomsFromRoomMap(listedAudioZonePositions()), members);
    list2_->clear();
    list2_->addItems(lists.members);
    list1_->clear();
    list1_->addItems(lists.candidates);
}

// Puts the chosen room into the chosen member slot and replaces what was there. The line in list2_
// is used as the index into text3_: the third line is slot 2, the box of column groupMember3.
void KvhhWindow::command2Click() {
    const int room = selectedRow(list1_);
    const int slot = selectedRow(list2_);
    if (room < 0 || slot < 0) {
        showMessage(QStringLiteral("Please select source and destination."), MessageButtons::Ok,
                    MessageIcon::Information, QStringLiteral("Selection problem"));
        return;
    }
    // The room number is taken from the line's text, since the candidates' line positions need not
    // match room numbers.
    text3_[slot]->setText(plainNumber(qint64(roomOfGroupLine(list1_->item(room)->text()))));
    command5Click();
}

// Marks the slot as empty and leaves the others where they are; the members after it do not move
// up.
void KvhhWindow::command4Click() {
    const int slot = selectedRow(list2_);
    if (slot < 0) {
        showMessage(QStringLiteral("please select an item."), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Selection Problem"));
    } else {
        text3_[slot]->setText(QString::number(kEmptyMemberSlot));
    }
    command5Click();
}

void KvhhWindow::command6Click() {
    // Tested here as well as in formLoad, because this method is public and can be called without
    // the button.
    if (remoteSeams().showLogoEditor)
        remoteSeams().showLogoEditor();
}

void KvhhWindow::command8Click() {
    auto* audio = WindowRegistry::instance<KvhhAudioWindow>();
    // show does nothing for a window already visible, so the two calls after it are needed to
    // bring one lying behind others to the front.
    audio->show();
    audio->raise();
    audio->activateWindow();
}

}  // namespace kestal

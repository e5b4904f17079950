/*
 * Shows and edits the bridge's trigger maps and moves them to and from the bridge. Two hidden text
 * boxes carry the state: txtMapData_ holds the image of all maps and txtBuffer_ the digits of the
 * selected one. Choosing a line copies digits from the image to the buffer and decodes them into
 * the controls; Save goes the other way, and setImage then stores the image, rebuilds the list and
 * reloads the editor. Upload and Verify work on the stored image, not on the controls, so both
 * deal with unsaved changes first. formLoad has to fill the lists before it sets the image,
 * because setting it selects and decodes a map.
 */
#include "bridge_map_window.h"

#include "bridge_day_boxes.h"
#include "bridge_image_dialog.h"
#include "bridge_memory_map.h"
#include "common/audio_player_finder.h"
#include "common/design_font.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/twips_placement.h"
#include "common/unsaved_changes.h"
#include "common/window_registry.h"
#include "link/bridge_state.h"
#include "link/transfer_guard.h"
#include "shell/device_identity.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSignalBlocker>

namespace kestal {

namespace {

namespace maps = bridge_map;

constexpr int kWindowWidth = 14280;
constexpr int kWindowHeight = 8400;
constexpr int kButtonHeight = 375;
constexpr int kBoxHeight = 315;
constexpr int kOptionHeight = 285;
constexpr int kLabelHeight = 255;
// The action editor fixes the right-hand part: it stands 120 twips from the window edge, and the
// list and its buttons get what is left of kRight.
constexpr int kRight = kWindowWidth - BridgeActionEditor::kWidth - 120;
// One frame of 3000 plus a gap of 120.
constexpr int kRightColumn = kRight + 3120;
constexpr int kFrameWidth = 3000;
// Lies beyond the right edge, at 14280 + 240 = 14520. buildButtons also uses this value as the
// mark of a button to hide.
constexpr int kHiddenLeft = kWindowWidth + 240;

const QString kMapsTable = QStringLiteral("BridgeMaps");
const QString kMapDataField = QStringLiteral("MapData");
const QString kVerifyTitle = QStringLiteral("Verify");

QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// An empty result means no warning. The listed types take all maps; every type that is neither
// listed nor SER-BRIDGE gets the audio warning.
QString typeWarning(const QString& type) {
    static const QStringList kMapTypes{QStringLiteral("GMB-BRIDGE"), QStringLiteral("NOV-BRIDGE"),
                                       QStringLiteral("PLT-BRIDGE"), QStringLiteral("QSC-BRIDGE")};
    if (kMapTypes.contains(type))
        return QString();
    if (type == QLatin1String("SER-BRIDGE"))
        return QStringLiteral("Warning: The connected bridge only supports maps to custom strings!");
    return QStringLiteral("Warning: The connected bridge only supports Audio Maps (requires AQM module)!");
}

ActionEditorNames mapEditorNames() {
    return {QStringLiteral("cmboRemRoom"), QStringLiteral("lblRoom"),        QStringLiteral("Room"),
            QStringLiteral("lblchannel"),  QStringLiteral("Channel/Device"), QStringLiteral("lblAction"),
            QStringLiteral("fraAction")};
}

// The maps' bridge area follows the firmware of the bridge connected now.
bridge_memory::Area currentMapsArea() {
    return bridge_memory::mapsArea(gBridgeVersion);
}

// Progress counts blocks, and the step index starts at 0, so step k is shown as k + 1.
ImageDialogSteps readSteps(const QString& caption) {
    return {caption, currentMapsArea().blockCount, [](int k) { return k + 1; }};
}

}  // namespace

BridgeMapWindow::BridgeMapWindow(QWidget* parent)
    : ReloadingWindow(parent), mapData_(kMapsTable, {kMapDataField}) {
    setObjectName(QStringLiteral("frmBridgeMap"));
    setWindowTitle(QStringLiteral("Bridge Mapping"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

// The handler registered in buildControls captures this window, so an empty one takes its place
// before the window goes.
BridgeMapWindow::~BridgeMapWindow() {
    registerAudioPickHandler(QLatin1String(kBridgeMapOriginator), {});
}

void BridgeMapWindow::buildControls() {
    lstMaps_ = placed(new QListWidget(this), QStringLiteral("lstMaps"), 120, 120, kRight - 240, 6600);
    lstMaps_->setFont(designFont(QStringLiteral("Courier")));
    buildSourceFrame();
    buildConditionFrames();
    editor_ = new BridgeActionEditor(bridge_action::Editor::Map, mapEditorNames(), this);
    placeInTwips(editor_, kRight, 3600, BridgeActionEditor::kWidth, BridgeActionEditor::kHeight);
    connect(editor_, &BridgeActionEditor::findDevicesClicked, this,
            [] { openAudioPlayerFinder(QLatin1String(kBridgeMapOriginator)); });
    // The finder is opened with the same originator name, which is how its pick finds the way back
    // to this editor.
    registerAudioPickHandler(QLatin1String(kBridgeMapOriginator), [this](const AudioPlayerPick& pick, bool) {
        editor_->takeAudioPlayer(pick.address, pick.linnDs);
    });
    buildButtons();
    lblInfo_ = placed(new QLabel(this), QStringLiteral("lblInfo"), 120, 7800, kRight - 240, 510);
    lblInfo_->setWordWrap(true);
    lblInfo_->setStyleSheet(QStringLiteral("color: red"));

    txtMapData_ =
        placed(new QLineEdit(this), QStringLiteral("txtMapData"), kHiddenLeft, 120, 1200, kBoxHeight);
    txtBuffer_ = placed(new QLineEdit(this), QStringLiteral("txtBuffer"), kHiddenLeft, 480, 1200, kBoxHeight);
    txtMapData_->hide();
    txtBuffer_->hide();
    // Changes made in code with the signals blocked must call imageChanged or decodeMapBuffer
    // themselves, as setImage and lstMapsClick do.
    connect(txtMapData_, &QLineEdit::textChanged, this, [this] { imageChanged(); });
    connect(txtBuffer_, &QLineEdit::textChanged, this, [this] { decodeMapBuffer(); });
    // Clearing and refilling the list moves the current row several times; rebuilding_ keeps those
    // moves from loading maps halfway through.
    connect(lstMaps_, &QListWidget::currentRowChanged, this, [this] {
        if (!rebuilding_)
            lstMapsClick();
    });
    // currentRowChanged stays silent when the current line is chosen again, yet that choice must
    // also reload the map and drop the edits.
    new LineChosenAgain(lstMaps_, [this](int) { lstMapsClick(); });
}

void BridgeMapWindow::buildSourceFrame() {
    source_ = placed(new QGroupBox(QStringLiteral("Source"), this), QStringLiteral("Source"), kRight, 120,
                     kFrameWidth, 1800);
    const char* const captions[] = {"Room", "Channel", "Command"};
    const char* const names[] = {"lblSRoom", "lblSChannel", "lblCommand"};
    for (int i = 0; i < 3; ++i)
        placed(new QLabel(QString::fromLatin1(captions[i]), source_), QString::fromLatin1(names[i]), 120,
               330 + 420 * i, 780, kLabelHeight);
    cmboSRoom_ = placed(new QComboBox(source_), QStringLiteral("cmboSRoom"), 900, 300, 1980, kBoxHeight);
    cmboSChannel_ =
        placed(new QComboBox(source_), QStringLiteral("CmboSChannel"), 900, 720, 1980, kBoxHeight);
    combo2_ = placed(new QComboBox(source_), QStringLiteral("Combo2"), 900, 1140, 1980, kBoxHeight);
    active_ = placed(new QCheckBox(QStringLiteral("&Enable"), source_), QStringLiteral("Active"), 900, 1470,
                     1500, kLabelHeight);
    // Only the room box is connected: the channel names depend on the room, so a new room needs a
    // new channel list.
    connect(cmboSRoom_, &QComboBox::currentIndexChanged, this, [this] { sourceRoomChosen(); });
}

void BridgeMapWindow::buildConditionFrames() {
    condition_ = placed(new QGroupBox(QStringLiteral("Condition"), this), QStringLiteral("Condition"),
                        kRightColumn, 120, kFrameWidth, 1800);
    // The order is that of the Condition enum, whose value is the index into option1_ in both
    // trigger and decodeMapBuffer. Moving a caption without the enum would store the wrong
    // condition.
    const char* const conditions[] = {"Day of Week Only", "Day", "Night", "Time"};
    for (int i = 0; i < 4; ++i)
        option1_[i] = placed(new QRadioButton(QString::fromLatin1(conditions[i]), condition_),
                             arrayName("Option1", i), 120, 300 + 330 * i, 2760, kOptionHeight);

    // A group box of its own keeps these two radio buttons exclusive among themselves, so choosing
    // a side does not clear the condition.
    time_ = placed(new QGroupBox(QStringLiteral("Time"), this), QStringLiteral("Time"), kRight, 2040,
                   kFrameWidth, 1440);
    // Index 0 is the earlier side; trigger and decodeMapBuffer depend on that.
    const char* const sides[] = {"EarlierThan", "Later Than"};
    for (int i = 0; i < 2; ++i)
        option2_[i] = placed(new QRadioButton(QString::fromLatin1(sides[i]), time_), arrayName("Option2", i),
                             120 + 1380 * i, 300, 1320, kOptionHeight);
    const struct {
        const char* name;
        const char* caption;
        int left;
        int width;
    } labels[] = {{"lblHH", "HH", 120, 360}, {"lblColon", ":", 1140, 120}, {"lblMM", "MM", 1980, 480}};
    for (const auto& label : labels)
        placed(new QLabel(QString::fromLatin1(label.caption), time_), QString::fromLatin1(label.name),
               label.left, 750, label.width, kLabelHeight);
    hours_ =
        placed(new QLineEdit(QStringLiteral("00"), time_), arrayName("Text1", 3), 480, 720, 600, kBoxHeight);
    hours_->setToolTip(QStringLiteral("Turn Off time in hours"));
    minutes_ =
        placed(new QLineEdit(QStringLiteral("00"), time_), arrayName("Text1", 1), 1320, 720, 600, kBoxHeight);
    minutes_->setToolTip(QStringLiteral("Turn off time in minutes"));

    days_ = placed(new QGroupBox(QStringLiteral("Active Days"), this), QStringLiteral("ActiveDays"),
                   kRightColumn, 2040, kFrameWidth, 1440);
    // Days run down in columns of four: day 5 is in column 1, row 1, at 1560, 510. The All button
    // takes the place an eighth day would have.
    dayBoxes_ = new DayBoxes(days_, this, kHiddenLeft, [](int i) {
        return QRect(120 + 1440 * (i / 4), 270 + 240 * (i % 4), 1380, 240);
    });
    auto* all = placed(new QPushButton(QStringLiteral("All"), days_), QStringLiteral("Command5"), 1560, 1005,
                       900, 330);
    // 127 sets the seven day bits that the record keeps in byte 7.
    connect(all, &QPushButton::clicked, this, [this] { dayBoxes_->setMask(127); });
}

void BridgeMapWindow::buildButtons() {
    const struct {
        const char* name;
        const char* caption;
        void (BridgeMapWindow::*handler)();
        int left;
        int top;
    } buttons[] = {
        {"cmdSave", "Save", &BridgeMapWindow::cmdSaveClick, 120, 6840},
        {"cmdCopy", "&Copy", &BridgeMapWindow::cmdCopyClick, 1440, 6840},
        {"cmdPaste", "Paste &v", &BridgeMapWindow::cmdPasteClick, 2760, 6840},
        {"cmdUpdateList", "update List", &BridgeMapWindow::cmdUpdateListClick, 4080, 6840},
        {"cmdUpload", "Upload", &BridgeMapWindow::cmdUploadClick, 120, 7320},
        {"cmdVerify", "Verify", &BridgeMapWindow::cmdVerifyClick, 1440, 7320},
        {"Download", "Download", &BridgeMapWindow::downloadClick, 2760, 7320},
        {"cmdUpdateBuffer", "updateBuffer", &BridgeMapWindow::cmdUpdateBufferClick, kHiddenLeft, 0},
        {"cmdDelete", "Delete", nullptr, kHiddenLeft, 480}};
    for (const auto& button : buttons) {
        auto* control =
            placed(new QPushButton(QString::fromLatin1(button.caption), this),
                   QString::fromLatin1(button.name), button.left, button.top, 1200, kButtonHeight);
        // Hidden buttons still exist under their names, and cmdUpdateBuffer keeps its handler.
        control->setVisible(button.left != kHiddenLeft);
        if (button.handler)
            connect(control, &QPushButton::clicked, this, button.handler);
    }
}

// Lists come first, then the database, then the image. imageChanged writes to mapData_ only once
// it is loaded, and decoding a map sets indexes that need filled lists.
void BridgeMapWindow::formLoad() {
    editor_->load({gMapTogglesEnabled, gAudioControlEnabled, gLinnSupportEnabled});
    editor_->findChild<QLineEdit*>(QStringLiteral("txtIpAddr"))->clear();
    {
        // Without the blocker, clearing and filling would run sourceRoomChosen for passing
        // indexes. The channel list is filled once below, and shownSourceRoom_ is set to match it.
        const QSignalBlocker blocker(cmboSRoom_);
        cmboSRoom_->clear();
        cmboSRoom_->addItems(BridgeActionEditor::roomEntries());
        cmboSRoom_->setCurrentIndex(0);
    }
    fillSourceChannelList();
    shownSourceRoom_ = 0;
    combo2_->clear();
    combo2_->addItems(maps::triggerCommands());
    combo2_->setCurrentIndex(0);
    editor_->showInitialChannelList();
    lblInfo_->setText(typeWarning(gBridgeType));
    mapData_.load(gDatabasePath);
    // Padding happens before the image is set, so an empty field becomes 64 zeroed maps;
    // imageChanged then writes the padded text back to the field.
    setImage(maps::padMapImage(mapData_.value(kMapDataField).toString()));
}

// Always ends on channel 0, so a wanted channel must be set after this has run.
void BridgeMapWindow::fillSourceChannelList() {
    cmboSChannel_->clear();
    cmboSChannel_->addItems(BridgeActionEditor::channelEntries(cmboSRoom_->currentIndex()));
    cmboSChannel_->setCurrentIndex(0);
}

void BridgeMapWindow::sourceRoomChosen() {
    // Refilling for the same room would throw away the chosen channel.
    if (cmboSRoom_->currentIndex() == shownSourceRoom_)
        return;
    shownSourceRoom_ = cmboSRoom_->currentIndex();
    fillSourceChannelList();
}

// The one way code replaces the whole image. The signal is blocked and imageChanged called
// directly, so the update runs exactly once, even when the text is the same and Qt would send no
// signal.
void BridgeMapWindow::setImage(const QString& image) {
    {
        const QSignalBlocker blocker(txtMapData_);
        txtMapData_->setText(image);
    }
    imageChanged();
}

void BridgeMapWindow::imageChanged() {
    // Equal text is not written again, so a mere refresh of the list does not touch the field.
    if (mapData_.isLoaded() && mapData_.value(kMapDataField).toString() != txtMapData_->text())
        mapData_.setValue(kMapDataField, txtMapData_->text());
    cmdUpdateListClick();
}

// When padding changes the text, setImage leads back here through imageChanged and
// cmdUpdateListClick. The second pass finds the text already padded and stops, so the nesting is
// one level deep.
QString BridgeMapWindow::paddedImage() {
    const QString padded = maps::padMapImage(txtMapData_->text());
    if (padded != txtMapData_->text())
        setImage(padded);
    return padded;
}

// Maps count from 1 and rows from 0; 0 means that no line is selected.
int BridgeMapWindow::selectedMap() const {
    const int row = lstMaps_->currentRow();
    return row >= 0 ? row + 1 : 0;
}

void BridgeMapWindow::cmdUpdateListClick() {
    // Read before the list is cleared, since clearing loses the row. With no row before, the first
    // map is selected.
    const int remembered = lstMaps_->currentRow();
    const QString image = paddedImage();
    rebuilding_ = true;
    lstMaps_->clear();
    lstMaps_->addItems(maps::mapListLines(image));
    lstMaps_->setCurrentRow(remembered >= 0 && remembered < maps::kMapCount ? remembered : 0);
    rebuilding_ = false;
    // Called directly because the row signal was ignored during the rebuild; this loads the map
    // once, from the new image.
    lstMapsClick();
}

void BridgeMapWindow::lstMapsClick() {
    const int map = selectedMap();
    if (map == 0)
        return;
    const QString image = paddedImage();
    // Reloaded even when the digits are the same, so unsaved edits never stay on show.
    {
        const QSignalBlocker blocker(txtBuffer_);
        txtBuffer_->setText(maps::mapDigits(image, map));
    }
    decodeMapBuffer();
    // The map as the editor shows it stored: what Save would write while nothing is changed.
    shownAsStored_ = shownEncoding();
}

// Encodes the controls without touching the buffer or showing a message, so it can be called just
// to look for changes.
QString BridgeMapWindow::shownEncoding() const {
    const maps::MapTrigger shown = trigger();
    // A box Save would refuse is a change of its own.
    if (maps::timeBoxRefusal(shown) || editor_->boxRefusal())
        return QString();
    return maps::encodeMap(shown, editor_->encodeAction());
}

// Returns nothing when no map is selected or the controls still encode to shownAsStored_. The verb
// only goes into the note's wording, such as sent or compared with.
std::optional<UnsavedChanges> BridgeMapWindow::unsavedChanges(const QString& verb) const {
    const int map = selectedMap();
    if (map == 0 || shownEncoding() == shownAsStored_)
        return std::nullopt;
    return UnsavedChanges{QStringLiteral("Map ") + QString::number(map),
                          storedTransferNote(QStringLiteral("bridge"), verb, QStringLiteral("the maps"),
                                             QStringLiteral("map ") + QString::number(map))};
}

maps::MapTrigger BridgeMapWindow::trigger() const {
    maps::MapTrigger trigger;
    trigger.active = active_->isChecked();
    trigger.room = cmboSRoom_->currentIndex();
    trigger.channel = cmboSChannel_->currentIndex();
    trigger.command = combo2_->currentIndex();
    // If no button is checked, the default DayOfWeekOnly stays.
    for (int i = 0; i < 4; ++i) {
        if (option1_[i]->isChecked())
            trigger.condition = static_cast<maps::Condition>(i);
    }
    trigger.earlier = option2_[0]->isChecked();
    trigger.hours = hours_->text();
    trigger.minutes = minutes_->text();
    trigger.days = dayBoxes_->mask();
    return trigger;
}

void BridgeMapWindow::decodeMapBuffer() {
    // Filling up to 40 digits gives a full record even from a short buffer, so the slice at
    // kActionOffset below stays inside it. The buffer holds a single map, hence map 1.
    const QByteArray record =
        maps::mapRecord(txtBuffer_->text().leftJustified(maps::kMapDigits, QLatin1Char('0')), 1);
    const maps::MapTrigger shown = maps::decodeTrigger(record, trigger());
    active_->setChecked(shown.active);
    option1_[static_cast<int>(shown.condition)]->setChecked(true);
    // The room must be set before the channel: its signal runs sourceRoomChosen at once, which
    // refills the channel list and resets it to 0.
    cmboSRoom_->setCurrentIndex(shown.room);
    // A stored channel beyond the end of this room's list shows as entry 0.
    cmboSChannel_->setCurrentIndex(shown.channel < cmboSChannel_->count() ? shown.channel : 0);
    combo2_->setCurrentIndex(shown.command);
    minutes_->setText(shown.minutes);
    option2_[shown.earlier ? 0 : 1]->setChecked(true);
    hours_->setText(shown.hours);
    dayBoxes_->setMask(shown.days);
    editor_->decodeAction(QByteArrayView(record).sliced(maps::kActionOffset));
}

void BridgeMapWindow::cmdUpdateBufferClick() {
    encodeEditor();
}

// Returns false, with the buffer untouched, when a box is refused. The time boxes are checked
// before those of the action editor, and one message is shown at a time.
bool BridgeMapWindow::encodeEditor() {
    const maps::MapTrigger shown = trigger();
    const std::optional<QString> boxes = maps::timeBoxRefusal(shown);
    if (const std::optional<QString> refusal = boxes ? boxes : editor_->boxRefusal()) {
        showMessage(*refusal, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Save"));
        return false;
    }
    {
        const QSignalBlocker blocker(txtBuffer_);
        txtBuffer_->setText(maps::encodeMap(shown, editor_->encodeAction()));
    }
    // Decoding the new digits shows what was really encoded: minutes typed as 75 are out of range,
    // are stored as 0 and come back as 00.
    decodeMapBuffer();
    return true;
}

void BridgeMapWindow::cmdSaveClick() {
    saveMap();
}

// Also serves as the save step of an upload, so the result has to tell whether the map was stored.
bool BridgeMapWindow::saveMap() {
    if (!encodeEditor())
        return false;
    const QString image = paddedImage();
    const int map = selectedMap();
    if (map == 0) {
        showMessage(QStringLiteral("Please select an Map."), MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    // Puts the 40 digits in the map's place and stores the whole image. The reload that follows
    // renews shownAsStored_, so the map no longer counts as changed.
    setImage(maps::withMapDigits(image, map, txtBuffer_->text()));
    return true;
}

void BridgeMapWindow::cmdUploadClick() {
    // The dialogs let events through, so a second click can arrive during a transfer.
    if (transferRunning_)
        return;
    // The window can be closed and deleted while a dialog is open. After each one, self is tested
    // before any member is used.
    QPointer<BridgeMapWindow> self(this);
    // The maps go as stored: the map being edited is offered for saving first.
    const std::optional<QString> note =
        settleUnsavedChanges(unsavedChanges(QStringLiteral("sent")), [this] { return saveMap(); });
    if (!self || !note)
        return;
    // Read after the changes are settled, so a map saved just now is part of what is sent.
    const QString image = paddedImage();
    transferRunning_ = true;
    // Progress counts bytes here, 64 * 20 = 1280 in all, and step k stands for k whole blocks.
    const ImageDialogSteps steps{QStringLiteral("Uploading.."), maps::kMapCount * maps::kMapBytes,
                                 [](int k) { return k * bridge_memory::kBlockBytes; }};
    const bool done = uploadImageInDialog(this, currentMapsArea(), image, steps,
                                          partialUploadNotice(u"bridge", u"the mappings"));
    if (!self)
        return;
    transferRunning_ = false;
    if (!done)
        showMessage(QStringLiteral("Upload aborted"), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Abort"));
    else
        showStoredSentNote(*note);
}

// The result says only whether the window still exists; on false the caller must return without
// touching a member. A read that was aborted returns true and leaves read empty.
bool BridgeMapWindow::readMapsArea(const QString& caption, std::optional<QString>& read) {
    // Brings the image to full length first, so that Verify compares it with a complete one.
    paddedImage();
    QPointer<BridgeMapWindow> self(this);
    transferRunning_ = true;
    read = readImageInDialog(this, currentMapsArea(), readSteps(caption));
    if (!self)
        return false;
    transferRunning_ = false;
    return true;
}

void BridgeMapWindow::cmdVerifyClick() {
    if (transferRunning_ || !checkBridgeCapable(true))
        return;
    // Verify compares the bridge with the stored maps, and says so while the window shows changes.
    const std::optional<UnsavedChanges> changes = unsavedChanges(QStringLiteral("compared with"));
    std::optional<QString> read;
    if (!readMapsArea(QStringLiteral("Verifying.."), read))
        return;
    QString text = QStringLiteral("Verify aborted");
    if (read)
        text = withStoredNote(
            *read == txtMapData_->text() ? QStringLiteral("Verify passed") : QStringLiteral("Verify failed"),
            changes ? changes->storedNote : QString());
    showMessage(text, MessageButtons::Ok, MessageIcon::Information, kVerifyTitle);
}

void BridgeMapWindow::downloadClick() {
    if (transferRunning_ || !checkBridgeCapable(true))
        return;
    std::optional<QString> read;
    if (!readMapsArea(QStringLiteral("Downloading..."), read))
        return;
    // An aborted download leaves the stored maps as they were.
    if (!read) {
        showMessage(QStringLiteral("Download aborted"), MessageButtons::Ok, MessageIcon::Information,
                    kVerifyTitle);
        return;
    }
    // Replaces all maps at once and reloads the selected one. Without the clean-up, never-written
    // maps would be decoded from bytes of 255.
    setImage(maps::clearUnwrittenMaps(*read));
}

// Copies the buffer, which holds the map as last loaded or encoded; edits in the controls reach it
// only through Save or updateBuffer.
void BridgeMapWindow::cmdCopyClick() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(txtBuffer_->text());
}

void BridgeMapWindow::cmdPasteClick() {
    // Fetched once, before the question, so the text that was checked is the text that is pasted.
    const QString text = QGuiApplication::clipboard()->text();
    if (!maps::isMapText(text)) {
        showMessage(QStringLiteral("Invalid format!"), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Trouble"));
        return;
    }
    QPointer<BridgeMapWindow> self(this);
    const MessageAnswer answer =
        showMessage(QStringLiteral("Overwrite current Map?"), MessageButtons::OkCancel, MessageIcon::Question,
                    QStringLiteral("Import Map"));
    if (!self || answer != MessageAnswer::Ok)
        return;
    // Not blocked, on purpose: the change signal decodes the digits into the controls, and Save
    // encodes from the controls rather than from this text.
    txtBuffer_->setText(text);
    cmdSaveClick();
}

// show alone does nothing for a window already open behind others, so raise and activateWindow
// bring it forward.
void showBridgeMapWindow() {
    auto* window = WindowRegistry::instance<BridgeMapWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

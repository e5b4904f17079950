/*
 * Edits the rooms of the project database one row at a time and drives the shown room live over
 * the link. Each stored field is bound to a text box, some of them hidden; filling a box raises
 * textChanged, which runs the decoder that sets the matching controls. A user's change goes the
 * other way: the handler sends its lines where the control is live, then encodes the controls back
 * into the box, and saveRow writes the boxes that differ from what was loaded. Moving to another
 * row, rebuilding the list, choosing a scene and closing pass through validateRow first. Messages
 * can let the window be closed meanwhile, hence the QPointer tests.
 */
#include "channel_window.h"

#include "add_rooms_window.h"
#include "common/focus_validation.h"
#include "common/help.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/wall_clock.h"
#include "common/window_registry.h"
#include "common/work_progress.h"
#include "database/record_navigator.h"
#include "database/room_map.h"
#include "flag_check_box.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "room_editor_companions.h"
#include "room_editor_rules.h"
#include "room_report.h"
#include "rooms_fields.h"
#include "shell/control_panel.h"
#include "shell/fader_slider.h"
#include "shell/form_layout.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>

namespace kestal::rooms {

namespace {

constexpr int kFirstSceneButtons = 5;  // "OFF" and scenes 1 to 4 have buttons
constexpr int kAttemptsToSelectRoom = 3;
// cmdResizeClick compares the window's height in twips with this limit to choose the other size:
// from 9200 it goes to 10962, and from 10962 back to 9200.
constexpr int kToggleHeightLimit = 10000;
constexpr int kTallHeight = 10962;
constexpr int kTallWidth = 15300;
constexpr int kShortHeight = 9200;
// A report of this many rooms or more shows its progress.
constexpr int kProgressFromRooms = 200;

const QColor kCurrentSceneColour(0xFF, 0x00, 0x00);
const QColor kOtherSceneColour(0xC0, 0xC0, 0xC0);

// Kept outside the window, because the window is deleted on closing; load() applies it to the next
// one.
bool ignoreButtonShown = false;

QString sceneCaption(int scene) {
    return QStringLiteral("Scene ") + spacedNumber(qint64{scene});
}

// The event must be a key event, since the cast is not checked; eventFilter calls this for
// KeyRelease only.
bool isEnter(const QEvent* event) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A window that is absent and one that is merely hidden both give null, so callers need a single
// test.
QWidget* loadedVisible(const char* name) {
    QWidget* window = WindowRegistry::byName(QString::fromLatin1(name));
    return window && window->isVisible() ? window : nullptr;
}

void copyToMainRoomBox(const QString& text) {
    if (ControlPanel* panel = loadedControlPanel())
        panel->addressRoom(text);
}

}  // namespace

// Other windows put their functions in here. Callers in this file test an entry before calling it,
// so an entry left empty just does nothing.
RoomEditorCompanions& roomEditorCompanions() {
    static RoomEditorCompanions companions;
    return companions;
}

// The order matters: bindings and handlers need the controls, and load() needs both, because it
// shows the first row and relies on textChanged to decode the packed fields into the controls.
ChannelWindow::ChannelWindow(QWidget* parent)
    : QWidget(parent), table_(gDatabasePath), focusKeeper_(new FocusKeeper(this)) {
    // Closing the window unloads it: a later use loads it afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    setHelpContexts();
    installHelpKey(this);
    bindFields();
    connectHandlers();
    new FormActivation(this, [this] { formActivate(); });
    load();
}

ChannelWindow::~ChannelWindow() = default;

// Binds the boxes to their fields. text1_[0] is left out, being the master control's caption and
// no channel's description. The scene arrays start at 0 while scenes start at 1, so scene 1
// belongs to text5_[0] and text6_[0].
void ChannelWindow::bindFields() {
    const auto bind = [this](QLineEdit* box, const QString& field) { bindings_.push_back({box, field, {}}); };
    bind(text3_, kRoomNumberField);
    bind(text4_, kRoomNameField);
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        bind(text1_[channel], channelDescriptionField(channel));
    for (int scene = 1; scene <= int(text5_.size()); ++scene)
        bind(text5_[scene - 1], sceneNameField(scene));
    bind(text7_, kRoomCommentField);
    for (int scene = 1; scene <= int(text6_.size()); ++scene)
        bind(text6_[scene - 1], sceneLevelsField(scene));
    bind(text2_, kRoomFlagsField);
    bind(text8_, kPowerUpField);
    bind(txtChType_, kChannelTypesField);
    bind(txtEnable_, kChannelEnableField);
    bind(txtRoomType_, kRoomTypeField);
    bind(txtSceneOptions_, kSceneOptionsField);
    for (int entry = 0; entry < kRoomEntries; ++entry)
        bind(fadeval_[entry], fadeRatesField(entry));
    // These two boxes are shared by the scenes, so their field stays empty until bindSceneBoxes
    // gives them one. While it is empty, fillBindings and saveRow pass them over.
    sceneName_.box = txtSceneName_;
    sceneLevels_.box = txtFadeValues_;
}

void ChannelWindow::connectHandlers() {
    connect(text3_, &QLineEdit::textChanged, this, [this] { text3Change(); });
    connect(text2_, &QLineEdit::textChanged, this, [this] { decodeFlags(); });
    for (QLineEdit* box : text6_) {
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (hasCurrentRow())
                showSceneLevels();
        });
    }
    connect(text8_, &QLineEdit::textChanged, this, [this] {
        if (!hasCurrentRow())
            return;
        // While the lists are being set from the text, sendPowerUp finds this false and returns
        // before anything is sent to the module.
        powerUpReady_ = false;
        decodePowerUp();
        powerUpReady_ = true;
    });
    connect(txtChType_, &QLineEdit::textChanged, this, [this] { decodeChannelTypes(); });
    connect(txtEnable_, &QLineEdit::textChanged, this, [this] { decodeChannelEnable(); });
    connect(txtRoomType_, &QLineEdit::textChanged, this, [this] { decodeRoomType(); });
    connect(txtSceneOptions_, &QLineEdit::textChanged, this, [this] { decodeSceneOptions(); });

    for (QLineEdit* watched : {text3_, text4_, text7_})
        watched->installEventFilter(this);
    new LineChosenAgain(
        list1_, [this](int) { selectRoom(); }, LineChosenAgain::Lines::Any);
    for (QLineEdit* box : text1_)
        box->installEventFilter(this);
    for (QLineEdit* box : text5_)
        box->installEventFilter(this);
    connect(list1_, &QListWidget::itemDoubleClicked, this, [this] {
        text4_->setFocus();
        text4_->selectAll();
    });
    connect(data2_, &RecordNavigator::moveRequested, this, [this](int row) { showRow(row); });

    for (int box = 0; box < kFlagBoxes; ++box) {
        // The live controls are collected in liveChanges_, so that showRow can drop a change still
        // held when another row is shown.
        liveChanges_.append(
            new UserChange(check1_[box], [this, box](Qt::KeyboardModifiers) { sendFlag(box); }));
        connect(check1_[box], &QCheckBox::stateChanged, this, [this] { refreshFlagCaptions(); });
    }
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        liveChanges_.append(
            new UserChange(combo1_[entry], [this, entry](Qt::KeyboardModifiers) { sendPowerUp(entry); }));
        liveChanges_.append(new UserChange(
            cmboChType_[entry], [this, entry](Qt::KeyboardModifiers) { encodeChannelType(entry); }));
        // clicked is raised by the user's click and not by setChecked, so decodeChannelEnable can
        // set the boxes without the field being encoded again.
        connect(chkEnable_[entry], &QCheckBox::clicked, this, [this] { chkEnableClick(); });
        liveChanges_.append(
            new UserChange(slider1_[entry], [this, entry](Qt::KeyboardModifiers) { sliderReleased(entry); }));
        connect(slider1_[entry], &QSlider::valueChanged, this, [this, entry] { sliderMoved(entry); });
        connect(command1_[entry], &QPushButton::clicked, this, [this, entry] { command1Click(entry); });
        connect(cmdFade_[entry], &QPushButton::clicked, this, [this, entry] { cmdFadeClick(entry); });
    }
    // activated is raised for a user's choice only and writes the field. currentIndexChanged below
    // also follows a choice set by decodeRoomType, so the marks along the sliders fit the row
    // shown.
    connect(cmboRoomType_, &QComboBox::activated, this, [this] { cmboRoomTypeClick(); });
    connect(cmboRoomType_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The curtain positions are marked along the sliders only for curtains and blinds.
        for (QLabel* quarter : label7_)
            quarter->setVisible(index == 1);
    });
    connect(cmboSceneOptions_, &QComboBox::activated, this, [this] { cmboSceneOptionsClick(); });
    connect(chkChType_, &QCheckBox::toggled, this, [this] { chkChTypeClick(); });

    for (int scene = 0; scene < int(command3_.size()); ++scene)
        connect(command3_[scene], &QPushButton::clicked, this, [this, scene] { command3Click(scene); });
    // Recalled when the user chooses its line, not when the focus arriving by Tab makes "Off" current.
    new LineChosenAgain(
        lstScenes_, [this](int row) { lstScenesClick(row); }, LineChosenAgain::Lines::Any);
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(command4_, &QPushButton::clicked, this, [this] { command4Click(); });
    connect(command5_, &QPushButton::clicked, this, [this] { command5Click(); });
    connect(command7_, &QPushButton::clicked, this, [this] { command7Click(); });
    connect(command8_, &QPushButton::clicked, this, [this] { command8Click(); });
    connect(command9_, &QPushButton::clicked, this, [this] { updateList(); });
    connect(command10_, &QPushButton::clicked, this, [this] { command10Click(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteClick(); });
    connect(cmdResize_, &QPushButton::clicked, this, [this] { cmdResizeClick(); });
}

// Fills the lists and captions, sets the controls to their starting state, records the designed
// layout and only then reads the table. Showing the first row comes last because its decoders
// choose entries in lists that must be filled by then.
void ChannelWindow::load() {
    label4_->clear();
    deletingRecord_ = false;
    lstScenes_->addItem(QStringLiteral("Off"));
    for (int scene = 1; scene <= kRoomScenes; ++scene)
        lstScenes_->addItem(sceneCaption(scene));
    // The hidden boxes stay bound and keep raising textChanged, so decoding and saving work
    // through them just the same; hiding changes only what the user sees.
    if (!gShowEncodedFields) {
        for (QWidget* hidden : std::initializer_list<QWidget*>{txtFadeValues_, text2_, txtEnable_, command4_,
                                                               text8_, txtChType_})
            hidden->hide();
        for (QLineEdit* box : fadeval_)
            box->hide();
        for (QLineEdit* box : text6_)
            box->hide();
        txtSceneName_->clear();
    }
    for (int channel = 1; channel <= kRoomChannels; ++channel) {
        command1_[channel]->setText(QString::number(channel));
        text1_[channel]->setText(QStringLiteral("Channel ") + spacedNumber(qint64{channel}));
    }
    cmboRoomType_->addItems(roomTypeChoices());
    cmboRoomType_->setCurrentIndex(0);
    // The lists start without a choice: a stored value outside a list leaves it so.
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        combo1_[entry]->addItems(powerUpChoices(entry == 0));
        // Adding items to an empty list makes the first one current, so the choice is taken away
        // after the items are added, not before.
        combo1_[entry]->setCurrentIndex(-1);
        cmboChType_[entry]->addItems(channelTypeChoices(entry == 0));
        cmboChType_[entry]->setCurrentIndex(-1);
    }
    combo1_[0]->setToolTip(QStringLiteral(
        "Power resume mode for whole room. For individual channels chage this control to 'Per Channel'"));
    cmboChType_[0]->setToolTip(QStringLiteral(
        "Channel Type for whole room. For individual channels chage this control to 'Per Channel'"));
    // The two frames lie on the same spot and chkChTypeClick shows one of them. Unchecking a box
    // that is already unchecked raises no signal, so the frames are shown and hidden here
    // directly.
    frameChannelType_->setGeometry(framePowerUp_->geometry());
    chkChType_->setChecked(false);
    framePowerUp_->show();
    frameChannelType_->hide();
    cmboSceneOptions_->addItems(sceneOptionChoices());
    cmboSceneOptions_->setCurrentIndex(-1);
    command1_[0]->setText(QStringLiteral("ALL"));
    command3_[0]->setText(QStringLiteral("OFF"));
    for (int scene = 1; scene < kFirstSceneButtons; ++scene)
        command3_[scene]->setText(sceneCaption(scene));
    text1_[0]->setText(QStringLiteral("Master Control"));
    // Whether Store is enabled doubles as the mark of slider changes not yet stored:
    // showSceneLevels leaves the sliders alone while it is enabled, and selectRoom and selectScene
    // ask about saving.
    command2_->setEnabled(false);
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        slider1_[entry]->setEnabled(false);
        slider1_[entry]->setValue(0);
        text1_[entry]->setEnabled(true);
    }
    if (gCurrentScene >= 0 && gCurrentScene < kFirstSceneButtons) {
        showSceneButtons(gCurrentScene);
        showSceneLevels();
    }
    setIgnoreOptionsButtonVisible(ignoreButtonShown);

    // saveFormLayout records the layout in globals shared with other windows. The copies are taken
    // at once, and before the resize below, because cmdResizeClick puts them back into the
    // globals.
    saveFormLayout(this);
    designedLayout_ = gControlLayouts;
    designedHeight_ = gLayoutFormHeight;
    designedWidth_ = gLayoutFormWidth;
    if (const QScreen* screen = QApplication::primaryScreen();
        screen && frameGeometry().height() > screen->availableGeometry().height())
        cmdResizeClick();

    // When the table cannot be read or holds no rows, current_ stays unset and the handlers that
    // test hasCurrentRow do nothing.
    if (!table_.requery())
        showDataError(table_.lastError());
    else if (table_.rowCount() > 0)
        showRow(0);
    updateNavigator();
}

// Runs when the window is activated: addresses the shown room again, shows the current scene if it
// has a button, and rebuilds the list, which also stores pending edits and refreshes gRoomPresent.
void ChannelWindow::formActivate() {
    QPointer<ChannelWindow> self(this);
    text3Change();
    if (!self)
        return;
    if (gCurrentScene >= 0 && gCurrentScene < kFirstSceneButtons) {
        showSceneButtons(gCurrentScene);
        showSceneLevels();
    }
    // A row without a number, or with one the main window cannot address, leaves it on its room.
    copyToMainRoomBox(text3_->text());
    if (self)
        updateList();
}

// ---- Rows and bindings ----

bool ChannelWindow::hasCurrentRow() const {
    // Also false for an index past the end, which can happen when the table has become shorter
    // than it was when the row was shown.
    return current_ >= 0 && current_ < table_.rowCount();
}

// Stores the row being left before current_ moves, because saveRow writes to current_: the other
// way round, the old room's edits would land in the new row. An index outside the table is
// ignored, so callers may pass a result they have not checked.
void ChannelWindow::showRow(int row) {
    if (row < 0 || row >= table_.rowCount())
        return;
    QPointer<ChannelWindow> self(this);
    validateRow();
    if (!self)
        return;
    // On the first fill a box may already hold the row's text, often an empty one. It must still
    // raise its change, or its controls would stay undecoded.
    const bool firstFill = current_ < 0;
    // A change still held for the old row would otherwise go out once text3_ holds the new room's
    // number, and so reach the wrong room.
    if (row != current_)
        for (UserChange* change : liveChanges_)
            change->forgetHeldWrite();
    current_ = row;
    // Starts clear for each row shown, so validateRow encodes the power-up lists only after a
    // choice made on this row.
    powerUpEdited_ = false;
    fillBindings(firstFill);
    updateNavigator();
}

void ChannelWindow::fillBindings(bool firstFill) {
    for (Binding& binding : bindings_)
        setBoundText(binding, table_.text(current_, binding.field), firstFill);
    for (Binding* binding : {&sceneName_, &sceneLevels_}) {
        if (!binding->field.isEmpty())
            setBoundText(*binding, table_.text(current_, binding->field), firstFill);
    }
}

void ChannelWindow::setBoundText(Binding& binding, const QString& text, bool forceChange) {
    // Set before the box changes, because setText runs the decoders at once and decodeFlags
    // compares with this value. It is also what saveRow takes as stored.
    binding.loaded = text;
    // The field is shown whole, past the box's cap: a cut text would be written back as an edit.
    fitCapToText(binding.box, text);
    // A box whose text stays the same raises no change, unless the boxes are filled for the first time
    // (their controls have not been decoded yet).
    if (binding.box->text() != text)
        binding.box->setText(text);
    else if (forceChange)
        Q_EMIT binding.box->textChanged(text);
    fitCapToText(binding.box, text);
}

// Tells the boxes whose emptied text saveRow stores as a blank. The search in text1_ skips entry
// 0, the master control.
bool ChannelWindow::isNameBox(const QLineEdit* box) const {
    return box == text4_ || box == text7_ ||
           std::find(text1_.begin() + 1, text1_.end(), box) != text1_.end() ||
           std::find(text5_.begin(), text5_.end(), box) != text5_.end();
}

// Points the shared name and levels boxes at the scene's fields in the current row. A box already
// on that field is left alone, so text typed there and not yet stored survives a second call for
// the same scene.
void ChannelWindow::bindSceneBoxes(int scene) {
    const std::pair<Binding*, QString> scenes[] = {{&sceneName_, sceneNameField(scene)},
                                                   {&sceneLevels_, sceneLevelsField(scene)}};
    for (const auto& [binding, field] : scenes) {
        if (binding->field == field)
            continue;
        binding->field = field;
        setBoundText(*binding, table_.text(current_, field), false);
    }
}

// The fields are cleared before the text. In the other order the emptied box would count as an
// edit of the scene it was bound to, and the next saveRow would store it.
void ChannelWindow::unbindSceneBoxes() {
    sceneName_.field.clear();
    sceneLevels_.field.clear();
    txtFadeValues_->clear();
}

// The one way from the controls into the row. It does nothing while a row is being deleted, so
// that no edit is written to it. During updateList the power-up encoding is put off;
// powerUpEdited_ stays set, so a later call still makes it.
void ChannelWindow::validateRow() {
    if (deletingRecord_ || !hasCurrentRow())
        return;
    // Showing a row writes nothing into it: only a power-up mode the user chose is encoded.
    if (!updateListFlag_ && powerUpEdited_)
        encodePowerUp();
    saveRow();
}

// Gathers the boxes whose text differs from what was loaded and writes them in a single call. The
// loaded texts are renewed only after the write has succeeded, so after a failure the same edits
// are tried again next time.
bool ChannelWindow::saveRow() {
    QHash<QString, QString> changed;
    std::vector<Binding*> written;
    const auto collect = [this, &changed, &written](Binding& binding) {
        if (binding.field.isEmpty() || binding.box->text() == binding.loaded)
            return;
        // A refused room number never reaches the row; the number stored stays.
        if (binding.box == text3_ && roomNumberRefusal())
            return;
        // A name the user emptied is stored as one blank, as the project has always held it; the box
        // keeps what was typed, so a name typed into it next is stored as typed.
        const bool blankWhenEmptied = isNameBox(binding.box) && binding.box->text().isEmpty();
        const QString value = blankWhenEmptied ? QStringLiteral(" ") : binding.box->text();
        // Catches a name stored as one blank that the user has emptied: the box differs from the
        // loaded text, but the value to store is the same blank, so there is nothing to write.
        if (value == binding.loaded)
            return;
        changed.insert(binding.field, value);
        written.push_back(&binding);
    };
    for (Binding& binding : bindings_)
        collect(binding);
    collect(sceneName_);
    collect(sceneLevels_);
    if (changed.isEmpty())
        return true;
    if (!table_.write(current_, changed)) {
        showDataError(table_.lastError());
        return false;
    }
    // Takes the box's text and not the value written. An emptied name thus counts as loaded empty
    // although the row holds a blank, and is not written again at each save.
    for (Binding* binding : written)
        binding->loaded = binding->box->text();
    return true;
}

void ChannelWindow::submitPendingEdits() {
    validateRow();
}

void ChannelWindow::showDataError(const QString& error) {
    showMessage(error, MessageButtons::Ok, MessageIcon::Exclamation);
}

// A position of -1 stands for no current row.
void ChannelWindow::updateNavigator() {
    data2_->setPosition(hasCurrentRow() ? current_ : -1, table_.rowCount());
}

// The flag keeps text3Change, decodeFlags and decodeChannelEnable quiet while the table grows. The
// room list and gRoomPresent are not touched here, so the caller has to run updateList afterwards,
// as the Add Rooms window does.
bool ChannelWindow::appendRoom(const QHash<QString, QVariant>& fields, QString* error) {
    updateListFlag_ = true;
    const bool appended = table_.append(fields);
    updateListFlag_ = false;
    if (!appended && error)
        *error = table_.lastError();
    updateNavigator();
    return appended;
}

// ---- The room list ----

void ChannelWindow::updateList() {
    // Read before the list is cleared, since clearing loses the current line.
    const int remembered = list1_->currentRow();
    // From here to the end of the loop the flag stops text3Change from addressing a room and the
    // flag and enable decoders from running, while validateRow still stores typed text.
    updateListFlag_ = true;
    list1_->clear();
    roomBookmarks_.clear();
    std::fill(std::begin(gRoomPresent), std::end(gRoomPresent), false);
    label4_->clear();
    // What is being typed belongs in the list too.
    QPointer<ChannelWindow> self(this);
    // Has to run before the loop, which reads the numbers and names from the table and not from
    // the boxes.
    validateRow();
    if (!self)
        return;
    for (int row = 0; row < table_.rowCount(); ++row) {
        const QString number = table_.text(row, kRoomNumberField);
        // A row without a number uses no room number, not room 0.
        if (const std::optional<qint64> room = wholeNumberIn(number, 0, kRoomMapRooms)) {
            // With rooms 5, 7 and 5, the third row finds 5 marked already and puts up the warning.
            // If several numbers are used twice, the last one found is the one shown.
            if (gRoomPresent[*room])
                label4_->setText(duplicateRoomWarning(number));
            gRoomPresent[*room] = true;
        }
        list1_->addItem(roomListEntry(number, table_.text(row, kRoomNameField)));
        // One bookmark is added for each list line, in the same order, so selectRoom can use the
        // line's index here. A bookmark is kept rather than a row index because rows may have
        // moved by the time the line is chosen.
        roomBookmarks_.append(table_.bookmarkOf(row));
    }
    updateListFlag_ = false;
    {
        // The line is only highlighted again, so the list's signals are held back. A remembered
        // line that no longer exists falls back to the first.
        const QSignalBlocker block(list1_);
        list1_->setCurrentRow(remembered >= 0 && remembered < list1_->count() ? remembered : 0);
    }
    makeRoomMap();
}

// Using the same number as both ends of the range makes the range test a test for equality. It
// looks at the stored rows, not at a number still being typed.
bool ChannelWindow::listsRoom(int room) const {
    for (int row = 0; row < table_.rowCount(); ++row) {
        if (wholeNumberIn(table_.text(row, kRoomNumberField), room, room))
            return true;
    }
    return false;
}

// Shows the row of the chosen list line. The question about unsaved sliders comes before showRow,
// because Store sends to the room in text3_ and fills the boxes of the row still shown.
void ChannelWindow::selectRoom() {
    QPointer<ChannelWindow> self(this);
    if (command2_->isEnabled()) {
        const MessageAnswer answer =
            showMessage(QStringLiteral("Save Changes to Sliders?"), MessageButtons::YesNo,
                        MessageIcon::Question, QStringLiteral("Edits not saved"));
        if (!self)
            return;
        if (answer == MessageAnswer::Yes)
            command2Click();
    }
    // Disabled whatever the answer was, since showSceneLevels would otherwise refuse to put the
    // new row's levels on the sliders.
    command2_->setEnabled(false);
    // The line and its bookmark are looked up anew at each attempt, because the events processed
    // in between may have rebuilt the list. After the third failure the shown row simply stays.
    for (int attempt = 0; attempt < kAttemptsToSelectRoom; ++attempt) {
        if (attempt > 0) {
            processPendingEvents();
            if (!self)
                return;
        }
        const int entry = list1_->currentRow();
        if (entry < 0 || entry >= roomBookmarks_.size() || !roomBookmarks_[entry])
            continue;
        const int row = table_.rowOfBookmark(*roomBookmarks_[entry]);
        if (row >= 0) {
            showRow(row);
            return;
        }
    }
}

void ChannelWindow::deleteClick() {
    QPointer<ChannelWindow> self(this);
    if (showMessage(QStringLiteral("Delete current record.  Are you sure?"), MessageButtons::OkCancel,
                    MessageIcon::None, QStringLiteral("Delete Confirm")) != MessageAnswer::Ok ||
        !self)
        return;
    const int remembered = list1_->currentRow();
    // The editor always keeps a row to show, so the last one is refused here, before anything is
    // removed.
    if (table_.rowCount() <= 1) {
        showMessage(QStringLiteral("Can't delete the last record.  Edit it rather than deleting it."),
                    MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Warning"));
        return;
    }
    deleteRow();
    if (!self)
        return;
    updateList();
    const QSignalBlocker block(list1_);
    list1_->setCurrentRow(remembered >= 0 && remembered < list1_->count() ? remembered : 0);
}

// Removes the current row and shows a neighbour. deletingRecord_ is up only during the removal,
// which keeps validateRow from writing the old edits if the removal leads back to it.
void ChannelWindow::deleteRow() {
    QPointer<ChannelWindow> self(this);
    const int row = current_;
    deletingRecord_ = true;
    const bool deleted = table_.remove(row);
    deletingRecord_ = false;
    if (!deleted) {
        showDataError(table_.lastError());
        return;
    }
    // The row after the deleted one takes its place; past the end, the one before.
    current_ = -1;
    // With current_ at -1, showRow has no old row to save into and treats the next fill as a first
    // one, so the controls are decoded even where the texts are equal.
    if (!table_.requery())
        showDataError(table_.lastError());
    processPendingEvents();
    if (!self)
        return;
    if (table_.rowCount() == 0)
        table_.appendEmpty();
    // Deleting row 2 of five leaves four, and min(2, 3) shows the row that moved up to 2. Deleting
    // row 4, the last, gives min(4, 3), the new last row.
    showRow(std::min(row, table_.rowCount() - 1));
}

void ChannelWindow::command4Click() {
    showRow(table_.appendEmpty());
}

void ChannelWindow::command10Click() {
    showAddRoomsWindow();
}

// ---- Decoders and encoders of the packed fields ----

void ChannelWindow::text3Change() {
    // Runs for each change of the number, typed or loaded, and addresses that room on the link, in
    // the main window's box and in gCurrentRoom. While the list is rebuilt or no row is shown it
    // must not address anything.
    if (updateListFlag_ || !hasCurrentRow())
        return;
    const QString text = text3_->text();
    // isModified is true only after the user's own editing, and setText clears it, so the call
    // that setText sets off below cannot come back to this branch through the same edit.
    if (text.isEmpty()) {
        // A row shown without a number keeps none and addresses nothing; a box the user empties gets
        // room 1 back (which runs this handler again with the new text).
        if (text3_->isModified())
            text3_->setText(QStringLiteral("1"));
        return;
    }
    // A number that gives no address line sends nothing and leaves gCurrentRoom on the room
    // addressed before.
    const std::optional<RoomAddressLine> line = roomAddressLine(text);
    if (!line)
        return;
    sendCommandLine(line->line);
    QPointer<ChannelWindow> self(this);
    copyToMainRoomBox(text);
    if (self)
        gCurrentRoom = line->room;
}

void ChannelWindow::decodeFlags() {
    if (updateListFlag_ || !hasCurrentRow())
        return;
    if (text2_->text().isEmpty()) {
        // A row without flags reads as the default flags, as every reader of the row takes them; they
        // are written once the user changes a flag, not for showing the row.
        const QString flags = roomFlagsOrDefault(text2_->text());
        const auto bound = std::find_if(bindings_.begin(), bindings_.end(),
                                        [this](const Binding& binding) { return binding.box == text2_; });
        // Only a row stored without flags is treated so. If the box was emptied in some other way,
        // the loaded text stays different and the default flags count as an edit to be saved.
        if (bound != bindings_.end() && bound->loaded.isEmpty())
            bound->loaded = flags;
        // Setting the text runs this handler again, now with flags to decode, so the present call
        // ends here.
        text2_->setText(flags);
        return;
    }
    if (loadedVisible(kIgnoreOptionsWindowName) && roomEditorCompanions().flagsChanged)
        roomEditorCompanions().flagsChanged();
    const FlagBoxes boxes = decodeFlagBoxes(text2_->text());
    for (int box = 0; box < kFlagBoxes; ++box) {
        // The boxes are set without their signals, and the captions that stateChanged would have
        // renewed are refreshed once after the loop.
        const QSignalBlocker block(check1_[box]);
        check1_[box]->setValue(boxes[box]);
    }
    refreshFlagCaptions();
}

// Packs the boxes into the flags text. A changed text raises textChanged, so decodeFlags then
// reads the result back into the boxes; the row itself gets it at the next saveRow.
void ChannelWindow::encodeFlags() {
    FlagBoxes boxes{};
    for (int box = 0; box < kFlagBoxes; ++box)
        boxes[box] = check1_[box]->value();
    text2_->setText(encodeFlagBoxes(text2_->text(), boxes));
}

void ChannelWindow::refreshFlagCaptions() {
    for (FlagCheckBox* box : check1_)
        box->setText(box->value() >= kFlagChecked ? QStringLiteral("X") : QString());
}

// Puts the current scene's stored levels on the channel sliders. It does nothing while Store is
// enabled, as it would wipe out levels not yet stored, nor for scene 0, for which selectScene sets
// the sliders to 0 itself.
void ChannelWindow::showSceneLevels() {
    if (command2_->isEnabled() || gCurrentScene <= 0 || gCurrentScene > kRoomScenes)
        return;
    QString levels;
    // The first scenes have a levels box each; those beyond share txtFadeValues_, which must be
    // bound to the scene before its text is read.
    if (gCurrentScene <= int(text6_.size())) {
        levels = text6_[gCurrentScene - 1]->text();
    } else {
        bindSceneBoxes(gCurrentScene);
        levels = txtFadeValues_->text();
    }
    const std::optional<SceneLevels> decoded = decodeSceneLevels(levels);
    // A text that cannot be decoded sets the channels to 0 rather than leaving another scene's
    // levels standing. The master slider, entry 0, is not touched. Channel 1 takes the first
    // decoded level, at index 0.
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        slider1_[channel]->setValue(decoded ? (*decoded)[channel - 1] : 0);
}

void ChannelWindow::decodePowerUp() {
    const auto choices = rooms::decodePowerUp(text8_->text());
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        // An entry without a choice leaves its list as it was. The index then showing is kept in
        // powerUpSent_, the choice sendPowerUp returns to when the link refuses a line.
        if (choices[entry])
            combo1_[entry]->setCurrentIndex(*choices[entry]);
        powerUpSent_[entry] = combo1_[entry]->currentIndex();
    }
    updatePowerUpBoxes();
}

void ChannelWindow::encodePowerUp() {
    std::array<int, kRoomEntries> choices{};
    for (int entry = 0; entry < kRoomEntries; ++entry)
        choices[entry] = combo1_[entry]->currentIndex();
    text8_->setText(rooms::encodePowerUp(choices, text8_->text()));
}

// The lists of the single channels can be used only while the top list, entry 0, stands on the
// per-channel choice.
void ChannelWindow::updatePowerUpBoxes() {
    const bool perChannel = combo1_[0]->currentIndex() == kPowerUpPerChannel;
    for (int channel = 1; channel <= kRoomChannels; ++channel) {
        combo1_[channel]->setEnabled(perChannel);
        combo1_[channel]->setToolTip(perChannel
                                         ? QStringLiteral("What to do after a power interruption")
                                         : QStringLiteral("To enable change top drop down to 'Per Channel'"));
    }
}

// Sends one power-up choice to the shown room as three lines: the address, the channel with 0 for
// the whole room, and the value. The text field is not encoded here; validateRow does that when
// the row is next stored.
void ChannelWindow::sendPowerUp(int entry) {
    if (!hasCurrentRow())
        return;
    // Set before the tests below, so a choice that has no value to send is still encoded when the
    // row is stored.
    powerUpEdited_ = true;
    if (entry == 0)
        updatePowerUpBoxes();
    if (!powerUpReady_)
        return;
    const std::optional<QString> value = powerUpValueText(combo1_[entry]->currentIndex());
    if (!value)
        return;
    // A line the link refused (its device is away; the user has been told) ends the change: the list
    // shows what the module still has, and no line of the change goes out later.
    const quint64 refusedBefore = textsRefused();
    for (const QString& line : {QStringLiteral("ADD:9"), QStringLiteral("CHA:") + spacedNumber(qint64{entry}),
                                QStringLiteral("DAT:") + *value}) {
        sendToShownRoom(line);
        // textsRefused is compared with its value from before the first line, so a change means
        // that one of these lines was refused, whichever it was.
        if (textsRefused() != refusedBefore) {
            {
                const QSignalBlocker block(combo1_[entry]);
                combo1_[entry]->setCurrentIndex(powerUpSent_[entry]);
            }
            if (entry == 0)
                updatePowerUpBoxes();
            return;
        }
    }
    // Reached only when none of the three lines was refused, so it records a choice the module was
    // really sent.
    powerUpSent_[entry] = combo1_[entry]->currentIndex();
}

// Sets the type lists from the text. chTypeReady_ is down meanwhile, so a list set here cannot
// make encodeChannelType write the text it is being read from.
void ChannelWindow::decodeChannelTypes() {
    chTypeReady_ = false;
    const auto types = rooms::decodeChannelTypes(txtChType_->text());
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        if (types[entry])
            cmboChType_[entry]->setCurrentIndex(*types[entry]);
    }
    chTypeReady_ = true;
    // Reading a row leaves its text as stored: a shorter one, read padded at the front, would change its
    // meaning if written back padded at the end.
    updateChannelTypeBoxes();
}

void ChannelWindow::updateChannelTypeBoxes() {
    const bool perChannel = cmboChType_[0]->currentIndex() == kChannelTypePerChannel;
    for (int channel = 1; channel <= kRoomChannels; ++channel) {
        cmboChType_[channel]->setEnabled(perChannel);
        cmboChType_[channel]->setToolTip(
            perChannel ? QStringLiteral("Select Type of device for channel")
                       : QStringLiteral("To enable change top drop down to 'Per Channel'"));
    }
}

// Changes the type of one entry in the text. The new text raises textChanged, so
// decodeChannelTypes reads it back into the lists.
void ChannelWindow::encodeChannelType(int entry) {
    if (!hasCurrentRow() || !chTypeReady_)
        return;
    if (entry == 0)
        updateChannelTypeBoxes();
    txtChType_->setText(withChannelType(txtChType_->text(), entry, cmboChType_[entry]->currentIndex()));
}

// Box 0 is no channel: it carries the notOnSmartRemote mark, while boxes 1 and up stand for the
// channels.
void ChannelWindow::decodeChannelEnable() {
    if (updateListFlag_ || !hasCurrentRow())
        return;
    const ChannelEnable enable = rooms::decodeChannelEnable(txtEnable_->text());
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        chkEnable_[channel]->setChecked(enable.channelEnabled[channel]);
    chkEnable_[0]->setChecked(enable.notOnSmartRemote);
}

// Encodes the whole field from all the boxes at each click. The decoder that follows uses
// setChecked, which raises no clicked, so the two do not call each other in a circle.
void ChannelWindow::chkEnableClick() {
    ChannelEnable enable;
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        enable.channelEnabled[channel] = chkEnable_[channel]->isChecked();
    enable.notOnSmartRemote = chkEnable_[0]->isChecked();
    txtEnable_->setText(encodeChannelEnable(enable));
}

// A text that gives no type leaves the list on its earlier choice.
void ChannelWindow::decodeRoomType() {
    if (const std::optional<int> index = rooms::decodeRoomType(txtRoomType_->text()))
        cmboRoomType_->setCurrentIndex(*index);
}

// Changes only the bound box; the row gets the new type at the next saveRow.
void ChannelWindow::cmboRoomTypeClick() {
    txtRoomType_->setText(encodeRoomType(cmboRoomType_->currentIndex()));
}

void ChannelWindow::decodeSceneOptions() {
    if (const std::optional<int> index = rooms::decodeSceneOptions(txtSceneOptions_->text()))
        cmboSceneOptions_->setCurrentIndex(*index);
}

void ChannelWindow::cmboSceneOptionsClick() {
    txtSceneOptions_->setText(encodeSceneOptions(cmboSceneOptions_->currentIndex()));
}

void ChannelWindow::chkChTypeClick() {
    const bool showTypes = chkChType_->isChecked();
    frameChannelType_->setVisible(showTypes);
    framePowerUp_->setVisible(!showTypes);
}

// ---- Live control ----

void ChannelWindow::command3Click(int scene) {
    {
        // The list is moved without its signals, and the scene is then recalled once by the direct
        // call below.
        const QSignalBlocker block(lstScenes_);
        lstScenes_->setCurrentRow(scene);
    }
    lstScenesClick(scene);
}

// Tells whether a transfer elsewhere turns the choice away. The list has already moved to the new
// line by then, so it is put back on the scene last accepted.
bool ChannelWindow::sceneTurnedAway() {
    if (!TransferActivity::turnAwayStray())
        return false;
    const QSignalBlocker block(lstScenes_);
    lstScenes_->setCurrentRow(chosenSceneRow_);
    return true;
}

// Recalls a scene chosen in the list or by a button. The test for a transfer comes before
// chosenSceneRow_ changes, since sceneTurnedAway needs the old value to go back to.
void ChannelWindow::lstScenesClick(int scene) {
    if (sceneTurnedAway())
        return;
    chosenSceneRow_ = scene;
    QPointer<ChannelWindow> self(this);
    // Stores a scene name typed for the previous scene while the box is still bound to that
    // scene's field; bindSceneBoxes then points it to the new one.
    validateRow();
    if (!self)
        return;
    selectScene(scene);
    if (!self)
        return;
    if (scene >= 1 && scene <= kRoomScenes) {
        // Needed for the early scenes too: they have their own boxes for levels, but txtSceneName_
        // still has to follow the chosen scene.
        bindSceneBoxes(scene);
        showSceneLevels();
    } else {
        // Unbound before "OFF" is set, or that word would be saved as the name of the scene last
        // shown.
        unbindSceneBoxes();
        txtSceneName_->setText(QStringLiteral("OFF"));
    }
}

// Sends the scene to the room and switches the sliders over to it. The question about unsaved
// sliders comes first, while gCurrentScene still names the old scene, because command2Click stores
// under that number.
void ChannelWindow::selectScene(int scene) {
    QPointer<ChannelWindow> self(this);
    if (command2_->isEnabled()) {
        const MessageAnswer answer =
            showMessage(QStringLiteral("Save Changes to Sliders?"), MessageButtons::YesNo,
                        MessageIcon::Question, QStringLiteral("Edits not saved"));
        if (!self)
            return;
        if (answer == MessageAnswer::Yes)
            command2Click();
        else
            command2_->setEnabled(false);
    }
    txtSceneName_->setEnabled(scene > 0);
    // Scene 0 turns the room off: the sliders go to 0 and are disabled, so no level can be changed
    // without a scene to store it in.
    for (int entry = 0; entry < kRoomEntries; ++entry) {
        slider1_[entry]->setEnabled(scene > 0);
        if (scene == 0)
            slider1_[entry]->setValue(0);
        text1_[entry]->setEnabled(true);
    }
    if (scene > 0) {
        sendToShownRoom(u"ch:All");
        sendToShownRoom(QStringLiteral("sc:") + spacedNumber(qint64{scene}));
    } else {
        sendToShownRoom(u"off");
    }
    showSceneButtons(scene);
    // Set before showSceneLevels, which takes the scene from this global and not from a parameter.
    gCurrentScene = scene;
    showSceneLevels();
}

// A scene without a button, such as scene 7, leaves the row of buttons without a current one.
void ChannelWindow::showSceneButtons(int scene) {
    for (int i = 0; i < int(command3_.size()); ++i) {
        QPalette palette = command3_[i]->palette();
        palette.setColor(QPalette::Button, i == scene ? kCurrentSceneColour : kOtherSceneColour);
        command3_[i]->setPalette(palette);
    }
}

// Stores the slider levels as the current scene, in the module first and then in the row's text.
// The boxes change only when neither line was refused, which keeps the row in step with the
// module.
void ChannelWindow::command2Click() {
    // Turned away during another window's transfer, Store keeps the levels as stored and stays offered.
    if (TransferActivity::turnAwayStray())
        return;
    // A line the link refused (its device is away; the user has been told) ends the change: the
    // sliders show the scene's levels as stored, which the module still has, and the row keeps them.
    const quint64 refusedBefore = textsRefused();
    sendToShownRoom(u"CHA:0");
    if (textsRefused() == refusedBefore)
        sendToShownRoom(u"store");
    if (textsRefused() != refusedBefore) {
        // Disabled before the call below, because showSceneLevels returns at once while Store is
        // enabled and the sliders would keep the refused levels.
        command2_->setEnabled(false);
        showSceneLevels();
        return;
    }
    SceneLevels levels{};
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        levels[channel - 1] = slider1_[channel]->value();
    const QString text = encodeSceneLevels(levels);
    // The levels go to the text box saveRow will write from: the scene's own box for the early
    // scenes, the shared one for the rest. The shared box is bound first, so that the text belongs
    // to this scene.
    if (gCurrentScene >= 1 && gCurrentScene <= int(text6_.size())) {
        text6_[gCurrentScene - 1]->setText(text);
    } else if (gCurrentScene > int(text6_.size()) && gCurrentScene <= kRoomScenes) {
        bindSceneBoxes(gCurrentScene);
        txtFadeValues_->setText(text);
    }
    command2_->setEnabled(false);
    showSceneLevels();
}

// Button 0, captioned "ALL", goes the same way and sends 0 as the channel.
void ChannelWindow::command1Click(int channel) {
    sendToShownRoom(QStringLiteral("cha:") + spacedNumber(qint64{channel}));
    sendToShownRoom(u"com 8");
}

// Sends the level where the user has left the slider. The channel line has to come first, since
// the level line carries only the value.
void ChannelWindow::sliderReleased(int channel) {
    const int value = slider1_[channel]->value();
    sendToShownRoom(QStringLiteral("cha:") + spacedNumber(qint64{channel}));
    sendToShownRoom(channelLevelLine(value));
    // The master sends one pair of lines, for channel 0. The other sliders are only moved on the
    // screen to match; setValue leads to sliderMoved, which renews the tip and sends nothing.
    if (channel == 0) {
        for (int other = 1; other <= kRoomChannels; ++other)
            slider1_[other]->setValue(value);
    }
    // From now on the sliders differ from the stored scene, and showSceneLevels keeps off them
    // until the change is stored or dropped.
    command2_->setEnabled(true);
}

void ChannelWindow::sliderMoved(int channel) {
    slider1_[channel]->setToolTip(sliderTipText(cmboRoomType_->currentIndex(), slider1_[channel]->value()));
}

// Sends one changed flag and stores it in the flags text. The text is encoded last, so up to then
// decodeFlags can bring back the state before the change, after a "No" as well as after a refused
// line.
void ChannelWindow::sendFlag(int box) {
    QPointer<ChannelWindow> self(this);
    if (flagChangeOverwritesIgnoreMasks(text2_->text(), box)) {
        const MessageAnswer answer = showMessage(
            QStringLiteral("Changing this value will overwrite the Ignore information.  Ok to proceed?"),
            MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Ignore loss of data"));
        if (!self)
            return;
        if (answer != MessageAnswer::Yes) {
            decodeFlags();
            return;
        }
    }
    // The user's change is a plain flag: a box still grayed becomes checked.
    if (check1_[box]->value() == kFlagGrayed)
        check1_[box]->setValue(kFlagChecked);
    // A line the link refused (its device is away; the user has been told) ends the change: the boxes
    // show the flags as stored, which the module still has, and no line of the change goes out later.
    const quint64 refusedBefore = textsRefused();
    // Sends a line and tells whether the change may go on. After a refusal the boxes are decoded
    // again from the unchanged text, and for a whole-room box the channel boxes are enabled or
    // disabled to suit.
    const auto sent = [this, box, refusedBefore](QStringView line) {
        sendToShownRoom(line);
        if (textsRefused() == refusedBefore)
            return true;
        decodeFlags();
        if (box % kRoomEntries == 0) {
            const bool wholeRoom = check1_[box]->value() >= kFlagChecked;
            for (int channel = 1; channel <= kRoomChannels; ++channel)
                check1_[box + channel]->setEnabled(!wholeRoom);
        }
        return false;
    };
    // The second line goes out only if the first was not refused. The boxes lie in groups of
    // kRoomEntries, so the remainder of the index is the channel, with 0 for the whole room.
    if (!sent(flagAddressLine(box)) ||
        !sent(QStringLiteral("CHA:") + spacedNumber(qint64{box % kRoomEntries})))
        return;
    // A whole-room flag carries its channels along: checked, it checks and locks them; cleared, it
    // clears and frees them. Only the whole-room value is sent.
    if (box % kRoomEntries == 0) {
        const bool wholeRoom = check1_[box]->value() >= kFlagChecked;
        for (int channel = 1; channel <= kRoomChannels; ++channel) {
            check1_[box + channel]->setEnabled(!wholeRoom);
            check1_[box + channel]->setValue(wholeRoom ? kFlagChecked : kFlagClear);
        }
    }
    // A checked box sends 255 and a clear one 0. If this line is refused, the channel boxes
    // changed just above are put back by the lambda.
    if (!sent(QStringLiteral("DAT:") + spacedNumber(qint64{check1_[box]->value() == kFlagChecked ? 255 : 0})))
        return;
    encodeFlags();
}

// ---- Buttons ----

void ChannelWindow::cmdFadeClick(int entry) {
    if (QWidget* fadeRates = loadedVisible(kFadeRatesWindowName))
        fadeRates->hide();
    // The master entry replaces the rates of the single channels, so the user is asked first if at
    // least one channel holds a rate of full length. If none does, the window opens without a
    // question.
    if (entry == 0 && std::any_of(fadeval_.begin() + 1, fadeval_.end(), [](const QLineEdit* box) {
            return box->text().size() == kFadeRateLength;
        })) {
        QPointer<ChannelWindow> self(this);
        const MessageAnswer answer = showMessage(
            QStringLiteral("Warining: Editing master will reset individual channel values.  Continue?"),
            MessageButtons::OkCancel, MessageIcon::None, QStringLiteral("Overwrite Warning"));
        if (!self || answer != MessageAnswer::Ok)
            return;
        for (int channel = 1; channel <= kRoomChannels; ++channel)
            fadeval_[channel]->setText(QStringLiteral("Default"));
    }
    // showFadeRates takes no argument, so the entry to edit is left in this global before the
    // call.
    gFadeRateChannel = entry;
    if (roomEditorCompanions().showFadeRates)
        roomEditorCompanions().showFadeRates();
}

// Built from the number in the box, so a number typed but not yet stored is already the one
// addressed. Without a row or a usable number the target is the empty one, which command5Click
// tests with isValid.
InterfaceTarget ChannelWindow::shownRoomTarget() const {
    if (!hasCurrentRow())
        return InterfaceTarget();
    const std::optional<RoomAddressLine> line = roomAddressLine(text3_->text());
    return line ? InterfaceTarget({line->line}) : InterfaceTarget();
}

void ChannelWindow::sendToShownRoom(QStringView line) {
    sendTo(shownRoomTarget(), line);
}

void ChannelWindow::command5Click() {
    if (!shownRoomTarget().isValid())
        return;
    if (roomEditorCompanions().refreshRoom)
        roomEditorCompanions().refreshRoom();
}

// Shows help for the control that has the focus; if the focus is in another window or nowhere,
// this button's own help is shown.
void ChannelWindow::command7Click() {
    QWidget* focused = QApplication::focusWidget();
    showContextHelp(focused && focused->window() == this ? focused : command7_);
}

void ChannelWindow::command8Click() {
    // Asked until the user once agrees. The answer is kept in the window object, so an editor
    // closed and loaded again asks anew.
    if (!ignoreWarned_) {
        QPointer<ChannelWindow> self(this);
        const MessageAnswer answer = showMessage(
            QStringLiteral("Warning. The Ignore Editor is intended for expert users only.\r\n"
                           "This functionality will only work with modules with BARCODE \r\n"
                           "serial numbers grater than XXXXX 170.\r\n"
                           "IF YOU ARE UNSURE PLEASE DON'T CONTINUE!"),
            MessageButtons::OkCancel, MessageIcon::Exclamation, QStringLiteral("Uploading Warning"));
        if (!self || answer != MessageAnswer::Ok)
            return;
    }
    ignoreWarned_ = true;
    if (roomEditorCompanions().showIgnoreOptions)
        roomEditorCompanions().showIgnoreOptions();
}

void ChannelWindow::cmdResizeClick() {
    // Takes the window out of its minimized, maximized or full-screen state first, so that the
    // height tested and the size set are those of a normal window.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (pixelsToTwips(height()) <= kToggleHeightLimit)
        resize(twipsToPixels(kTallWidth), twipsToPixels(kTallHeight));
    else
        resize(width(), twipsToPixels(kShortHeight));
    // Another window may have recorded its own layout since this one was loaded.
    gControlLayouts = designedLayout_;
    gLayoutFormHeight = designedHeight_;
    gLayoutFormWidth = designedWidth_;
    resizeFormControls(this);
}

// Changes this window only; setIgnoreOptionsButtonShown also remembers the state for windows
// loaded later.
void ChannelWindow::setIgnoreOptionsButtonVisible(bool visible) {
    command8_->setVisible(visible);
}

// ---- What other windows read and write ----

QString ChannelWindow::roomFlags() const {
    return text2_->text();
}

// A changed text runs decodeFlags, which brings the check boxes into line. Nothing is sent to the
// room, and the row is written at the next saveRow.
void ChannelWindow::setRoomFlags(const QString& text) {
    text2_->setText(text);
}

QString ChannelWindow::fadeRates(int entry) const {
    return entry >= 0 && entry < kRoomEntries ? fadeval_[entry]->text() : QString();
}

// An entry out of range is ignored. The text lands in a bound box, so it is stored with the row's
// other edits.
void ChannelWindow::setFadeRates(int entry, const QString& text) {
    if (entry >= 0 && entry < kRoomEntries)
        fadeval_[entry]->setText(text);
}

// Answers only for scenes that have a levels box of their own; any other number gives an empty
// text.
QString ChannelWindow::sceneLevels(int scene) const {
    return scene >= 1 && scene <= int(text6_.size()) ? text6_[scene - 1]->text() : QString();
}

int ChannelWindow::flagBox(int box) const {
    return box >= 0 && box < kFlagBoxes ? check1_[box]->value() : 0;
}

// An entry out of range gives -1, the same as a list without a choice.
int ChannelWindow::powerUpChoice(int entry) const {
    return entry >= 0 && entry < kRoomEntries ? combo1_[entry]->currentIndex() : -1;
}

int ChannelWindow::channelTypeChoice(int entry) const {
    return entry >= 0 && entry < kRoomEntries ? cmboChType_[entry]->currentIndex() : -1;
}

// ---- Window events ----

std::optional<ChannelWindow::RoomNumberRefusal> ChannelWindow::roomNumberRefusal() const {
    const QString text = text3_->text();
    const auto bound = std::find_if(bindings_.begin(), bindings_.end(),
                                    [this](const Binding& binding) { return binding.box == text3_; });
    // Needs the text as loaded, because a row may already hold an empty or a doubled number:
    // showing such a row must not block the user, while typing such a number anew is refused.
    const bool asStored = bound != bindings_.end() && text == bound->loaded;
    // A row shown without a number keeps none until the user gives it one.
    if (asStored && text.trimmed().isEmpty())
        return std::nullopt;
    if (!isRoomNumberInRange(text))
        return RoomNumberRefusal::OutOfRange;
    // A number the row had already is left as it is; a new one must be the only row's.
    if (asStored)
        return std::nullopt;
    // Numbers are compared, not texts, so two spellings that read as the same number clash. The
    // current row is skipped, as it may still hold the old number.
    const int room = storedNumber(text);
    for (int row = 0; row < table_.rowCount(); ++row) {
        const QString other = table_.text(row, kRoomNumberField);
        if (row != current_ && !other.trimmed().isEmpty() && storedNumber(other) == room)
            return RoomNumberRefusal::InUse;
    }
    return std::nullopt;
}

// Tells whether the focus may leave the number box, with the messages that go with a refusal.
// saveRow asks roomNumberRefusal directly instead and so refuses without a message.
bool ChannelWindow::text3Validate() {
    if (!hasCurrentRow())
        return true;
    const QString text = text3_->text();
    if (const std::optional<RoomNumberRefusal> refusal = roomNumberRefusal()) {
        if (*refusal == RoomNumberRefusal::OutOfRange)
            showMessage(QStringLiteral("Room number must be between 0 and  1000"), MessageButtons::Ok,
                        MessageIcon::Critical, QStringLiteral("Room"));
        else
            showMessage(QStringLiteral("Room Number in use!"), MessageButtons::Ok, MessageIcon::Exclamation,
                        QStringLiteral("Duplicate Room Warning"));
        return false;
    }
    // Room 0 is allowed but has to be confirmed. Any answer but Yes returns false, which makes
    // eventFilter bring the focus back to the box.
    if (!text.trimmed().isEmpty() && numericValue(text) == 0)
        return showMessage(QStringLiteral("Warning:  Are you sure you want to set the romm number to 0"),
                           MessageButtons::YesNo, MessageIcon::Question,
                           QStringLiteral("Warning")) == MessageAnswer::Yes;
    return true;
}

bool ChannelWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only a move to another control of this window is checked. The focus being put back by
    // focusKeeper_ is left out, as it would raise the same message again.
    if (type == QEvent::FocusOut && isFocusMoveWithinWindow(event) && !focusKeeper_->isRefocusing()) {
        QPointer<ChannelWindow> self(this);
        if (watched == text3_) {
            if (!text3Validate() && self)
                focusKeeper_->keep(text3_);
        }
    } else if (type == QEvent::KeyRelease) {
        // Enter in the number or name box stores the row and shows it in the list at once, since
        // updateList runs validateRow first.
        if ((watched == text3_ || watched == text4_) && isEnter(event))
            updateList();
    }
    return QWidget::eventFilter(watched, event);
}

void ChannelWindow::closeEvent(QCloseEvent* event) {
    QPointer<ChannelWindow> self(this);
    // Pending edits are stored before the close is passed on, because WA_DeleteOnClose then
    // deletes the window and its boxes.
    validateRow();
    if (!self)
        return;
    if (QWidget* fadeRates = loadedVisible(kFadeRatesWindowName))
        fadeRates->hide();
    // The ignore options window is unloaded even when hidden, so it is looked up directly and not
    // through loadedVisible, which finds visible windows only.
    if (QWidget* ignore = WindowRegistry::byName(QString::fromLatin1(kIgnoreOptionsWindowName)))
        WindowRegistry::unload(ignore);
    QWidget::closeEvent(event);
}

// ---- The editor as other windows reach it ----

ChannelWindow* loadChannelWindow() {
    return WindowRegistry::instance<ChannelWindow>();
}

ChannelWindow* showChannelWindow() {
    // Held in a QPointer because showing and activating the window runs its handlers; if it is
    // deleted meanwhile, the caller gets null and not a dangling pointer.
    QPointer<ChannelWindow> window = loadChannelWindow();
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return window;
}

bool room_report(const QString& fileName, QString* error) {
    // The report is written from the database file, so edits still waiting in open windows have to
    // be submitted first to appear in it.
    submitOtherPendingEdits(nullptr);
    const QDateTime started = localDateTime();
    // Made once the number of rooms is known: a large project shows how far its report has come.
    std::unique_ptr<WorkProgress> progress;
    return writeRoomReport(
        gDatabasePath, fileName, started, QLocale::system().toString(started.date(), QLocale::ShortFormat),
        error, [&progress](int written, int total) {
            // The callback brings the total, so the progress is made at its first call. The
            // pointer ends with this function, which takes the progress away whether the report
            // succeeds or fails.
            if (!progress)
                progress = std::make_unique<WorkProgress>(QStringLiteral("Writing the room report..."), total,
                                                          kProgressFromRooms);
            progress->setDone(written);
        });
}

// Remembers the state for an editor loaded later and passes it to one that is loaded now, without
// loading one for the purpose.
void setIgnoreOptionsButtonShown(bool shown) {
    ignoreButtonShown = shown;
    if (ChannelWindow* window = WindowRegistry::loaded<ChannelWindow>())
        window->setIgnoreOptionsButtonVisible(shown);
}

bool ignoreOptionsButtonShown() {
    return ignoreButtonShown;
}

}  // namespace kestal::rooms

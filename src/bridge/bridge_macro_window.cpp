/*
 * Edits macros kept as hex text in a database table and copies them to and from the bridge.
 * Showing data runs from the row into txtMacro, from there into the step list, then through
 * txtBuffer into the step controls; Save runs the other way, from the controls through txtBuffer
 * into txtMacro. The row itself is written later, by storeRow. Transfers work on the same txtMacro
 * text, so a full run makes each macro's row current before it reads or writes the bridge.
 */
#include "bridge_macro_window.h"

#include "bridge_area_transfer.h"
#include "bridge_hex_image.h"
#include "bridge_memory_map.h"
#include "common/audio_player_finder.h"
#include "common/design_font.h"
#include "common/line_chosen_again.h"
#include "common/macro_step_texts.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/twips_placement.h"
#include "common/unsaved_changes.h"
#include "common/window_registry.h"
#include "database/record_navigator.h"
#include "link/bridge_state.h"
#include "link/link_state.h"
#include "link/transfer_guard.h"
#include "link/uploading_session.h"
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
#include <QSignalBlocker>

namespace kestal {

namespace {

namespace bm = bridge_macro;

// Sizes and positions in this window are twips, not pixels; the constructor converts the window
// size with twipsToPixels.
constexpr int kWindowWidth = 14790;
constexpr int kWindowHeight = 8730;
constexpr int kButtonHeight = 375;
constexpr int kBoxHeight = 315;
constexpr int kOptionHeight = 285;
constexpr int kLabelHeight = 255;
constexpr int kRight = 6360;
// Lies 240 twips past the right edge, at 15030. buildButtons also compares against this value to
// decide which buttons to hide.
constexpr int kHiddenLeft = kWindowWidth + 240;

// The number field identifies a row and is never written here; storeRow writes back the data and
// comment fields.
const QString kTable = QStringLiteral("BridgeMacro");
const QString kNumberField = QStringLiteral("macroNum");
const QString kDataField = QStringLiteral("macroData");
const QString kCommentField = QStringLiteral("Comment");
const QString kVerifyTitle = QStringLiteral("Verify");

// Builds the object name of one member of a numbered control group: arrayName("optType", 2) gives
// "optType_2".
QString arrayName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

// The names are positional, so their order has to match the members of ActionEditorNames.
ActionEditorNames macroEditorNames() {
    return {QStringLiteral("cmboRoom"),   QStringLiteral("lblRoom"), QStringLiteral("Room"),
            QStringLiteral("lblChannel"), QStringLiteral("channel"), QStringLiteral("lblAction"),
            QStringLiteral("Frame4")};
}

// The match is exact and case-sensitive. The result decides the warning in formLoad and nothing
// else: editing and transfers stay available for other bridge types.
bool typeRunsMacros(const QString& type) {
    static const QStringList kTypes{QStringLiteral("GMB-BRIDGE"), QStringLiteral("NOV-BRIDGE"),
                                    QStringLiteral("PLT-BRIDGE"), QStringLiteral("QSC-BRIDGE")};
    return kTypes.contains(type);
}

void information(const QString& text, const QString& title) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Information, title);
}

}  // namespace

// Builds the controls but reads no data; the rows are read in formLoad.
BridgeMacroWindow::BridgeMacroWindow(QWidget* parent)
    : ReloadingWindow(parent), rows_(kTable, {kNumberField, kDataField, kCommentField}, kNumberField) {
    setObjectName(QStringLiteral("frmBridgeMacro"));
    setWindowTitle(QStringLiteral("Bridge Macros"));
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
}

// The handler registered in buildStepFrame captures this window. Replacing it with an empty one
// keeps a later audio player pick from calling into a destroyed object.
BridgeMacroWindow::~BridgeMacroWindow() {
    registerAudioPickHandler(QLatin1String(kBridgeMacroOriginator), {});
}

void BridgeMacroWindow::buildControls() {
    data1_ = placed(new RecordNavigator(this), QStringLiteral("Data1"), 120, 120, 6000, kButtonHeight);
    // The navigator reports the wanted row; showRow first stores the row being left, then sets the
    // navigator's position once the move has succeeded.
    connect(data1_, &RecordNavigator::moveRequested, this, [this](int row) { showRow(row); });
    txtComment_ = placed(new QLineEdit(this), QStringLiteral("txtComment"), 120, 600, 6000, kBoxHeight);
    txtComment_->setMaxLength(70);
    lblMacroSteps_ = placed(new QLabel(QStringLiteral("Macro Steps"), this), QStringLiteral("lblMacroSteps"),
                            120, 1020, 2400, kLabelHeight);
    list1_ = placed(new QListWidget(this), QStringLiteral("List1"), 120, 1320, 6000, 5100);
    list1_->setFont(designFont(QStringLiteral("Courier")));
    // Clearing and refilling the list changes its current row as well. Without the rebuilding_
    // check, each rebuild would load steps halfway through, while the list is still incomplete.
    connect(list1_, &QListWidget::currentRowChanged, this, [this] {
        if (!rebuilding_)
            list1Click();
    });
    // currentRowChanged is not emitted for the row that is already current, so choosing that line
    // again needs its own way into list1Click to reload the step.
    new LineChosenAgain(list1_, [this](int) { list1Click(); });
    buildStepFrame();
    buildButtons();
    buildTransferFrame();
    lblInfo_ = placed(new QLabel(this), QStringLiteral("lblInfo"), kRight, 7620, 8280, 495);
    lblInfo_->setWordWrap(true);
    lblInfo_->setStyleSheet(QStringLiteral("color: red"));

    // These boxes are never visible but hold the window's working state: the macro number, the
    // whole macro's digits and the digits of one step. Other methods read them as the current
    // data.
    txtMacroNumber_ =
        placed(new QLineEdit(this), QStringLiteral("txtMacroNumber"), kHiddenLeft, 120, 1200, kBoxHeight);
    txtMacro_ = placed(new QLineEdit(this), QStringLiteral("txtMacro"), kHiddenLeft, 480, 1200, kBoxHeight);
    txtBuffer_ = placed(new QLineEdit(this), QStringLiteral("txtBuffer"), kHiddenLeft, 840, 1200, kBoxHeight);
    for (QLineEdit* box : {txtMacroNumber_, txtMacro_, txtBuffer_})
        box->hide();
    connect(txtMacroNumber_, &QLineEdit::textChanged, this,
            [this](const QString& text) { data1_->setCaption(QStringLiteral("Macro ") + text); });
    // Any real change of the text, whoever makes it, rebuilds the step list. Code that must change
    // the text without that, such as the padding in cmdUpdateStesClick, blocks the signal.
    connect(txtMacro_, &QLineEdit::textChanged, this, [this] { txtMacroChange(); });
}

// Builds the controls for one step. The index of a type button doubles as the numeric value of
// bm::StepKind in stepFields and showStepFields, so the two orders must stay the same.
void BridgeMacroWindow::buildStepFrame() {
    frmStep_ = placed(new QGroupBox(QStringLiteral("Macro Step"), this), QStringLiteral("frmStep"), kRight,
                      120, 8280, 6900);
    check1_ = placed(new QCheckBox(QStringLiteral("Enabled"), frmStep_), QStringLiteral("Check1"), 120, 300,
                     1680, kOptionHeight);

    frmType_ = placed(new QGroupBox(QStringLiteral("Type"), frmStep_), QStringLiteral("frmType"), 120, 660,
                      1800, 1560);
    const char* const kinds[] = {"Instruction", "Pause/Delay", "Goto", "Special"};
    for (int i = 0; i < 4; ++i) {
        optType_[i] = placed(new QRadioButton(QString::fromLatin1(kinds[i]), frmType_),
                             arrayName("optType", i), 120, 300 + 300 * i, 1560, kOptionHeight);
        // toggled fires both for the button that goes off and for the one that comes on.
        // optTypeClick reads the state of the buttons instead of an argument, so running twice
        // gives the same result.
        connect(optType_[i], &QRadioButton::toggled, this, [this] { optTypeClick(); });
    }

    frame1_ = placed(new QGroupBox(QStringLiteral("Pause/Delay"), frmStep_), QStringLiteral("Frame1"), 2040,
                     240, 2880, 1980);
    // The screen order is hours, minutes, seconds, but the indexes are 3, 1 and 2. Slot 0 of
    // text1_ stays null, so a loop over the whole array must not dereference it.
    const struct {
        int index;
        const char* caption;
        const char* tip;
    } times[] = {{3, "HH", "Turn Off time in hours"},
                 {1, "MM", "Turn off time in minutes"},
                 {2, "SS", "Turn off time in seconds"}};
    for (int i = 0; i < 3; ++i) {
        // The boxes start at 240, 1080 and 1920. Each is 600 wide, which leaves a gap of 240 for
        // the colon placed 660 after the box's left edge.
        const int left = 240 + 840 * i;
        placed(new QLabel(QString::fromLatin1(times[i].caption), frame1_), arrayName("Label3", i), left, 300,
               600, kLabelHeight);
        QLineEdit* box = placed(new QLineEdit(QStringLiteral("00"), frame1_),
                                arrayName("Text1", times[i].index), left, 570, 600, kBoxHeight);
        box->setToolTip(QString::fromLatin1(times[i].tip));
        text1_[times[i].index] = box;
        if (i < 2)
            placed(new QLabel(QStringLiteral(":"), frame1_), arrayName("Label1", i), left + 660, 600, 120,
                   kLabelHeight);
    }
    chkPauseMacro_ = placed(new QCheckBox(QStringLiteral("Pause Macro"), frame1_),
                            QStringLiteral("chkPauseMacro"), 240, 1020, 2520, kOptionHeight);
    chkPauseMacro_->setToolTip(QStringLiteral("Pauses macro until a 'Continue' instruction is received"));
    chkTimeout_ = placed(new QCheckBox(QStringLiteral("Timeout"), frame1_), QStringLiteral("chkTimeout"), 240,
                         1380, 2520, kOptionHeight);
    chkTimeout_->setToolTip(QStringLiteral("Resets the macro to step 1 after timeout"));

    frame2_ = placed(new QGroupBox(QStringLiteral("Goto"), frmStep_), QStringLiteral("Frame2"), 5040, 240,
                     3120, 1980);
    const char* const scopes[] = {"Global", "Local"};
    const char* const scopeTips[] = {"Jumps to another macro", "Jumps to a step in this macro"};
    for (int i = 0; i < 2; ++i) {
        // Index 0 is Global and 1 is Local; stepFields and showStepFields rely on this order.
        option2_[i] = placed(new QRadioButton(QString::fromLatin1(scopes[i]), frame2_),
                             arrayName("Option2", i), 120 + 1440 * i, 300, 1320, kOptionHeight);
        option2_[i]->setToolTip(QString::fromLatin1(scopeTips[i]));
    }
    placed(new QLabel(QStringLiteral("Macro Number"), frame2_), QStringLiteral("Label2"), 120, 780, 1560,
           kLabelHeight);
    txtGotoNumber_ =
        placed(new QLineEdit(frame2_), QStringLiteral("txtGotoNumber"), 1800, 720, 1080, kBoxHeight);
    placed(new QLabel(QStringLiteral("Macro Step"), frame2_), QStringLiteral("Label5"), 120, 1260, 1560,
           kLabelHeight);
    text2_ = placed(new QLineEdit(frame2_), QStringLiteral("Text2"), 1800, 1200, 1080, kBoxHeight);
    for (QLineEdit* box : {txtGotoNumber_, text2_})
        box->setToolTip(QStringLiteral("Step/Macro to jump to"));

    editor_ = new BridgeActionEditor(bridge_action::Editor::Macro, macroEditorNames(), frmStep_);
    placeInTwips(editor_, 120, 2400, BridgeActionEditor::kWidth, BridgeActionEditor::kHeight);
    // The finder does not return a player here. The pick comes back through the handler registered
    // below under the same originator name, so both calls must use the same constant.
    connect(editor_, &BridgeActionEditor::findDevicesClicked, this,
            [] { openAudioPlayerFinder(QLatin1String(kBridgeMacroOriginator)); });
    // The handler holds a plain pointer to this window, which is why the destructor has to clear
    // it.
    registerAudioPickHandler(
        QLatin1String(kBridgeMacroOriginator),
        [this](const AudioPlayerPick& pick, bool) { editor_->takeAudioPlayer(pick.address, pick.linnDs); });

    // Special steps have no controls of their own; the frame stays hidden.
    frame3_ = placed(new QGroupBox(QStringLiteral("Special"), frmStep_), QStringLiteral("Frame3"), 6480, 2400,
                     1680, 1800);
    placed(new QLabel(QStringLiteral("Special Command"), frame3_), QStringLiteral("Label11_0"), 120, 300,
           1440, kLabelHeight);
    placed(new QComboBox(frame3_), QStringLiteral("Combo10"), 120, 570, 1440, kBoxHeight);
    placed(new QLabel(QStringLiteral("Action"), frame3_), QStringLiteral("Label11_1"), 120, 960, 1440,
           kLabelHeight);
    placed(new QComboBox(frame3_), QStringLiteral("Combo11"), 120, 1230, 1440, kBoxHeight);
    placed(new QComboBox(frame3_), QStringLiteral("Combo13"), kHiddenLeft, 0, 1440, kBoxHeight);
}

// Creates the buttons from one table. The last three sit at kHiddenLeft and are made invisible,
// though their handlers are connected like the others; two of those handlers are also called
// directly when the macro text changes or a step is loaded.
void BridgeMacroWindow::buildButtons() {
    const struct {
        const char* name;
        const char* caption;
        void (BridgeMacroWindow::*handler)();
        int left;
        int top;
    } buttons[] = {
        {"Command3", "&Save", &BridgeMacroWindow::command3Click, kRight, 7140},
        {"Command4", "&Copy", &BridgeMacroWindow::command4Click, kRight + 1320, 7140},
        {"Command5", "Paste &v", &BridgeMacroWindow::command5Click, kRight + 2640, 7140},
        {"cmdDelete", "&Delete", &BridgeMacroWindow::cmdDeleteClick, kRight + 3960, 7140},
        {"cmdDelAll", "Delete All", &BridgeMacroWindow::cmdDelAllClick, kRight + 5280, 7140},
        {"cmdUpdateStes", "update steps", &BridgeMacroWindow::cmdUpdateStesClick, kHiddenLeft, 1200},
        {"cmdUpdateFields", "Update Fields", &BridgeMacroWindow::decodeStepBuffer, kHiddenLeft, 1680},
        {"cmdUpdateBuffer", "updateBuffer", &BridgeMacroWindow::cmdUpdateBufferClick, kHiddenLeft, 2160}};
    for (const auto& button : buttons) {
        auto* control =
            placed(new QPushButton(QString::fromLatin1(button.caption), this),
                   QString::fromLatin1(button.name), button.left, button.top, 1200, kButtonHeight);
        control->setVisible(button.left != kHiddenLeft);
        connect(control, &QPushButton::clicked, this, button.handler);
        // The prefix matches both cmdDelete and cmdDelAll, so the two share the tip.
        if (QString::fromLatin1(button.name).startsWith(QLatin1String("cmdDel")))
            control->setToolTip(QStringLiteral("Deleted steps cannot be enabled by Macro Contol"));
    }
}

void BridgeMacroWindow::buildTransferFrame() {
    auto* frame = placed(new QGroupBox(QStringLiteral("Upload/Download"), this),
                         QStringLiteral("cmdTransfer"), 120, 6600, 6000, 1140);
    const char* const modes[] = {"All", "Current"};
    for (int i = 0; i < 2; ++i)
        optComMode_[i] = placed(new QRadioButton(QString::fromLatin1(modes[i]), frame),
                                arrayName("optComMode", i), 120, 300 + 360 * i, 1200, kOptionHeight);
    // All is the starting scope. allScope tests the other button, index 1.
    optComMode_[0]->setChecked(true);
    const struct {
        const char* name;
        const char* caption;
        void (BridgeMacroWindow::*handler)();
    } buttons[] = {{"cmdUploadCurrent", "Upload", &BridgeMacroWindow::cmdUploadCurrentClick},
                   {"cmdDownload", "Download", &BridgeMacroWindow::cmdDownloadClick},
                   {"cmdVerify", "Verify", &BridgeMacroWindow::cmdVerifyClick}};
    for (int i = 0; i < 3; ++i) {
        auto* control =
            placed(new QPushButton(QString::fromLatin1(buttons[i].caption), frame),
                   QString::fromLatin1(buttons[i].name), 1560 + 1440 * i, 480, 1320, kButtonHeight);
        connect(control, &QPushButton::clicked, this, buttons[i].handler);
    }
}

// Prepares the editor and clears the boxes before the first row is shown, because showRow decodes
// a step into these same controls.
void BridgeMacroWindow::formLoad() {
    editor_->load({gMapTogglesEnabled, gAudioControlEnabled, gLinnSupportEnabled});
    // The result of findChild is used without a null test, so the editor must contain a QLineEdit
    // with exactly this object name.
    editor_->findChild<QLineEdit*>(QStringLiteral("txtIpAddr"))->clear();
    // The Special choice is hidden rather than removed, so optType_ keeps four valid entries and a
    // decoded step of that kind still has a button to check.
    optType_[3]->hide();
    frame3_->hide();
    txtGotoNumber_->clear();
    text2_->clear();
    editor_->showInitialChannelList();
    lblInfo_->setText(typeRunsMacros(gBridgeType)
                          ? QString()
                          : QStringLiteral("Warning: The connected bridge does not support Macros!"));
    if (rows_.read(gDatabasePath))
        showRow(0);
}

void BridgeMacroWindow::formUnload() {
    storeRow();
}

void BridgeMacroWindow::submitPendingEdits() {
    storeRow();
}

// Writes the macro text and the comment of the current row. Changes still in the step controls are
// not included, because they reach txtMacro only through Save. A failed write is shown to the user
// with the cursor's error text and returns false.
bool BridgeMacroWindow::storeRow() {
    if (rows_.store({{kDataField, txtMacro_->text()}, {kCommentField, txtComment_->text()}}))
        return true;
    showMessage(rows_.lastError(), MessageButtons::Ok, MessageIcon::Critical);
    return false;
}

// The old row must be stored before moveTo: once the cursor has moved, the text of the old macro
// would be written into the new row. If the move is refused, the controls keep showing the row
// they had.
void BridgeMacroWindow::showRow(int row) {
    storeRow();
    if (!rows_.moveTo(row))
        return;
    data1_->setPosition(row, rows_.count());
    txtMacroNumber_->setText(rows_.value(kNumberField).toString());
    showStoredText(txtComment_, rows_.value(kCommentField).toString());
    // Goes through setMacroText so that the step list is refreshed even when the new row holds the
    // same digits as the previous one.
    setMacroText(rows_.value(kDataField).toString());
}

// QLineEdit emits textChanged only for a different text. Moving between two macros with identical
// digits would then leave the step controls as they were, with unsaved edits of the other macro in
// them, so the refresh is called directly in that case.
void BridgeMacroWindow::setMacroText(const QString& text) {
    if (text == txtMacro_->text())
        txtMacroChange();
    else
        txtMacro_->setText(text);
}

void BridgeMacroWindow::txtMacroChange() {
    cmdUpdateStesClick();
    if (list1_->currentRow() < 0)
        list1_->setCurrentRow(0);
    else
        decodeStepBuffer();
}

// Rebuilds the step list from the macro text, first bringing that text to its padded form, so that
// the box and the list agree.
void BridgeMacroWindow::cmdUpdateStesClick() {
    const QString image = bm::padMacroImage(txtMacro_->text());
    if (image != txtMacro_->text()) {
        // Writing the padded text back would otherwise emit textChanged and enter this method
        // again through txtMacroChange.
        const QSignalBlocker blocker(txtMacro_);
        txtMacro_->setText(image);
    }
    // Has to be read before clear(), which resets the current row to -1.
    const int remembered = list1_->currentRow();
    rebuilding_ = true;
    list1_->clear();
    list1_->addItems(bm::stepListLines(image));
    list1_->setCurrentRow(remembered);
    rebuilding_ = false;
    if (remembered >= 0)
        list1Click();
}

// Loads the selected line's step into txtBuffer and the step controls and makes it the step that
// Save, Delete and Paste act on. Edits in the controls that were not saved are replaced.
void BridgeMacroWindow::list1Click() {
    const int position = list1_->currentRow();
    if (position < 0)
        return;
    // List rows count from 0, so the real steps are rows 0 to kStepCount - 1 and the lines after
    // them are the implied ones.
    if (position >= bm::kStepCount) {
        information(
            QStringLiteral("The bottom 2 entries are implied steps that show what happens when the macro "
                           "finishes.  They are not editable."),
            QStringLiteral("Information"));
        // Moving the selection back emits currentRowChanged, which runs this method again for the
        // last real step. That nested call does the loading, so this one just returns.
        list1_->setCurrentRow(bm::kStepCount - 1);
        return;
    }
    {
        const QSignalBlocker blocker(txtBuffer_);
        txtBuffer_->setText(bm::stepDigits(bm::padMacroImage(txtMacro_->text()), position + 1));
    }
    // Kept apart from the list's current row, which is lost for a moment during each rebuild.
    selectedStep_ = position;
    decodeStepBuffer();
    // The step as the editor shows it stored: what Save would write while nothing is changed.
    shownAsStored_ = shownStepEncoding();
}

// Encodes the controls as encodeStepEditor does, but shows no message and leaves txtBuffer alone,
// so it can be used just to compare. A refusal gives an empty text: it differs from a step that
// was shown with a valid encoding, while a step refused from the moment it was loaded compares
// equal to itself and does not count as changed.
QString BridgeMacroWindow::shownStepEncoding() const {
    const bm::StepFields fields = stepFields();
    // A box Save would refuse is a change of its own.
    if (bm::stepBoxRefusal(fields) || editor_->boxRefusal())
        return QString();
    const bridge_action::ActionChoice choice = editor_->choice();
    // An index outside the entries, such as -1, stands for no action instead of reading past the
    // list.
    const auto& entries = editor_->entries();
    const int code = choice.action >= 0 && choice.action < entries.size() ? entries[choice.action].code
                                                                          : bridge_action::NoAction;
    return bm::encodeStep(fields, editor_->encodeAction(), choice, code).digits;
}

// Compares two encodings made from the controls, not the controls with the raw stored digits. A
// stored step that encodes slightly differently is therefore not reported as changed merely by
// being shown.
std::optional<UnsavedChanges> BridgeMacroWindow::unsavedChanges(const QString& verb) const {
    if (selectedStep_ < 0 || selectedStep_ >= bm::kStepCount || shownStepEncoding() == shownAsStored_)
        return std::nullopt;
    // With selectedStep_ 4 in macro 12 the title reads "Step 5 of macro 12". The note speaks of
    // "the macros" and "step 5 of macro 12" when all are transferred, and of "macro 12" and "step
    // 5" when one is.
    const QString step = QStringLiteral("step ") + QString::number(selectedStep_ + 1);
    const QString macro = QStringLiteral("macro ") + QString::number(currentMacroNumber());
    const QString bridge = QStringLiteral("bridge");
    return UnsavedChanges{
        QStringLiteral("Step ") + QString::number(selectedStep_ + 1) + QStringLiteral(" of ") + macro,
        allScope() ? storedTransferNote(bridge, verb, QStringLiteral("the macros"),
                                        step + QStringLiteral(" of ") + macro)
                   : storedTransferNote(bridge, verb, macro, step)};
}

// Spreads the digits in txtBuffer over the controls. decodeStep is also handed the values the
// controls hold now, as its starting point.
void BridgeMacroWindow::decodeStepBuffer() {
    const QByteArray step = bm::stepBytes(txtBuffer_->text());
    const bm::StepFields fields = bm::decodeStep(step, stepFields());
    showStepFields(fields);
    if (fields.kind == bm::StepKind::Instruction) {
        // Both lists are filled before the action is decoded; filling them afterwards could drop
        // the choices that decoding made. The action starts after the step's first byte, so an
        // Instruction step must have at least that one byte.
        editor_->fillRoomList();
        editor_->fillChannelList();
        editor_->decodeAction(QByteArrayView(step).sliced(1));
    }
}

// Collects the controls into one value, the counterpart of showStepFields. With no type button
// checked, kindChosen stays false and kind keeps its default, so callers can tell a missing choice
// from a real one.
bm::StepFields BridgeMacroWindow::stepFields() const {
    bm::StepFields fields;
    fields.enabled = check1_->isChecked();
    fields.kindChosen = false;
    for (int i = 0; i < 4; ++i) {
        if (optType_[i]->isChecked()) {
            fields.kind = static_cast<bm::StepKind>(i);
            fields.kindChosen = true;
        }
    }
    fields.pauseMacro = chkPauseMacro_->isChecked();
    fields.timeout = chkTimeout_->isChecked();
    fields.hours = text1_[3]->text();
    fields.minutes = text1_[1]->text();
    fields.seconds = text1_[2]->text();
    // Neither button checked reads as Global.
    fields.local = option2_[1]->isChecked();
    fields.gotoMacro = txtGotoNumber_->text();
    fields.gotoStep = text2_->text();
    return fields;
}

void BridgeMacroWindow::showStepFields(const bm::StepFields& fields) {
    check1_->setChecked(fields.enabled);
    // The kind is used directly as an array index and must lie between 0 and 3. Checking one radio
    // button releases the others in the frame, which also updates the enabled frames through
    // optTypeClick.
    optType_[static_cast<int>(fields.kind)]->setChecked(true);
    chkPauseMacro_->setChecked(fields.pauseMacro);
    chkTimeout_->setChecked(fields.timeout);
    text1_[3]->setText(fields.hours);
    text1_[1]->setText(fields.minutes);
    text1_[2]->setText(fields.seconds);
    // For the other kinds the Global or Local choice stays as it was.
    if (fields.kind == bm::StepKind::Goto)
        option2_[fields.local ? 1 : 0]->setChecked(true);
    txtGotoNumber_->setText(fields.gotoMacro);
    text2_->setText(fields.gotoStep);
}

// Disabling a container disables the controls inside it. With Special chosen, index 3, all three
// are off.
void BridgeMacroWindow::optTypeClick() {
    // Only the chosen kind's controls take input.
    frame1_->setEnabled(optType_[1]->isChecked());
    frame2_->setEnabled(optType_[2]->isChecked());
    editor_->setEnabled(optType_[0]->isChecked());
}

void BridgeMacroWindow::cmdUpdateBufferClick() {
    encodeStepEditor();
}

// The step's own boxes are tested before those of the action editor, and the first refusal is the
// one shown. txtBuffer is not touched before both tests have passed, so a refused Save leaves the
// earlier digits in place.
bool BridgeMacroWindow::encodeStepEditor() {
    const bm::StepFields fields = stepFields();
    const std::optional<QString> boxes = bm::stepBoxRefusal(fields);
    if (const std::optional<QString> refusal = boxes ? boxes : editor_->boxRefusal()) {
        showMessage(*refusal, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Save"));
        return false;
    }
    const bridge_action::ActionChoice choice = editor_->choice();
    const auto& entries = editor_->entries();
    const int code = choice.action >= 0 && choice.action < entries.size() ? entries[choice.action].code
                                                                          : bridge_action::NoAction;
    const bm::StepEncoding encoding = bm::encodeStep(fields, editor_->encodeAction(), choice, code);
    if (encoding.failed)
        showMessage(kSaveOptsErrorText, MessageButtons::Ok, MessageIcon::Critical);
    const QSignalBlocker blocker(txtBuffer_);
    txtBuffer_->setText(encoding.digits);
    return true;
}

// Changes the macro text, not the database. setMacroText then rebuilds the list, which loads the
// same step again and renews shownAsStored_, so after a successful store the step no longer counts
// as changed.
void BridgeMacroWindow::storeStep(const QString& digits) {
    if (selectedStep_ < 0 || selectedStep_ >= bm::kStepCount) {
        information(QStringLiteral("Please select a step first"), QStringLiteral("No Selection"));
        return;
    }
    const QString image = bm::padMacroImage(txtMacro_->text());
    setMacroText(bm::withStepDigits(image, selectedStep_ + 1, digits));
}

// With no step selected, storeStep is called just for its message; the empty digits go nowhere.
// Testing this first avoids complaints about boxes that belong to no step.
void BridgeMacroWindow::command3Click() {
    if (selectedStep_ < 0 || selectedStep_ >= bm::kStepCount) {
        storeStep(QString());
        return;
    }
    saveStep();
}

// The result lets an upload that offers to save the step first tell whether that save went
// through.
bool BridgeMacroWindow::saveStep() {
    if (!encodeStepEditor())
        return false;
    storeStep(txtBuffer_->text());
    return true;
}

// The step is overwritten in place with the deleted pattern, so the steps after it keep their
// numbers. Without a selection txtBuffer stays as it is and storeStep shows the message.
void BridgeMacroWindow::cmdDeleteClick() {
    if (selectedStep_ >= 0 && selectedStep_ < bm::kStepCount) {
        const QSignalBlocker blocker(txtBuffer_);
        txtBuffer_->setText(bm::deletedStepPattern);
    }
    storeStep(bm::deletedStepPattern);
}

void BridgeMacroWindow::cmdDelAllClick() {
    // The message box runs its own event loop, in which this window may be destroyed. The QPointer
    // turns null then, and it must be tested before any member is used.
    QPointer<BridgeMacroWindow> self(this);
    const MessageAnswer answer = showMessage(QStringLiteral("Delete all steps?"), MessageButtons::OkCancel,
                                             MessageIcon::Question, QStringLiteral("Delete"));
    if (!self || answer != MessageAnswer::Ok)
        return;
    // Replaces the whole image by one pattern per step. The comment stays, and the row is written
    // at the next storeRow.
    setMacroText(bm::deletedStepPattern.repeated(bm::kStepCount));
}

// Copies the step as last loaded or encoded. Edits in the controls that have not been saved are
// not in txtBuffer yet.
void BridgeMacroWindow::command4Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(txtBuffer_->text());
}

void BridgeMacroWindow::command5Click() {
    // Read once, before the question, so the text that was checked is the one pasted even if the
    // clipboard changes while the question is open.
    const QString text = QGuiApplication::clipboard()->text();
    if (!bm::isStepText(text)) {
        information(QStringLiteral("Invalid format!"), QStringLiteral("Trouble"));
        return;
    }
    QPointer<BridgeMacroWindow> self(this);
    const MessageAnswer answer =
        showMessage(QStringLiteral("Overwrite current Step?"), MessageButtons::OkCancel,
                    MessageIcon::Question, QStringLiteral("Import Step"));
    if (!self || answer != MessageAnswer::Ok)
        return;
    {
        const QSignalBlocker blocker(txtBuffer_);
        txtBuffer_->setText(text);
    }
    // The pasted digits first fill the controls and Save then encodes those controls again, so a
    // pasted step passes the same box checks as one entered by hand.
    decodeStepBuffer();
    command3Click();
}

// ---- Transfers ----

int BridgeMacroWindow::currentMacroNumber() const {
    // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4. The range is not checked here;
    // runInScope does that before a transfer.
    return int(roundHalfEven(numericValue(txtMacroNumber_->text())));
}

// Whatever is not explicitly Current counts as All.
bool BridgeMacroWindow::allScope() const {
    return !optComMode_[1]->isChecked();
}

// Sends the text in txtMacro, so the caller must have made the row of `macro` current. A wrong
// length is reported here and sends nothing.
BridgeMacroWindow::UploadResult BridgeMacroWindow::uploadMacro(int macro) {
    const QString text = txtMacro_->text();
    if (text.size() != bm::kImageDigits) {
        information(QStringLiteral("Data buffer error.  Nothing uploaded"), QStringLiteral("Trouble"));
        return UploadResult::BadLength;
    }
    qint32 failedBlock = 0;
    const bridge_memory::Area area = bridge_memory::macroArea(macro, gBridgeVersion);
    // Counts each written block. The runs use the count to tell whether an interruption leaves the
    // bridge with some new data or with none.
    const auto written = [this](int) { ++blocksWritten_; };
    return writeBridgeArea(area, hexImageBytes(text, area.bytes()), written, &failedBlock)
               ? UploadResult::Written
               : UploadResult::Failed;
}

// Returns the bridge's copy as text in the form of txtMacro and changes nothing in the window; a
// failed read gives no value.
std::optional<QString> BridgeMacroWindow::readMacro(int macro) {
    qint32 failedBlock = 0;
    const std::optional<QByteArray> bytes =
        readBridgeArea(bridge_memory::macroArea(macro, gBridgeVersion), {}, &failedBlock);
    if (!bytes)
        return std::nullopt;
    return hexImageText(*bytes);
}

// Macro n is taken from row n - 1, so the table must hold exactly the expected number of rows. The
// starting row is remembered and shown again at the end.
bool BridgeMacroWindow::fullRun(const QString& caption, const QString& stepText,
                                const std::function<RunStep(int macro)>& work, bool* failed,
                                const QString& cutNotice) {
    *failed = false;
    // Shared with the progress dialog: a Cancel clears it, and so does a failed block below. It
    // must be true before the loop, or the run would end after its first macro.
    gTransferOk = true;
    if (rows_.count() != bm::kMacroCount)
        return false;
    const int remembered = rows_.current();
    showRow(0);
    QPointer<BridgeMacroWindow> self(this);
    blocksWritten_ = 0;
    {
        UploadingSession session(this);
        session.begin(caption, bm::kMacroCount);
        session.setValue(0);
        for (int macro = 1; macro <= bm::kMacroCount; ++macro) {
            // Macro 1 uses row 0 and macro 60 row 59. Leaving a row stores it, so during a
            // download this call also writes the previous macro to the database.
            showRow(macro - 1);
            session.setValue(macro);
            session.setStep(stepText + spacedNumber(qint64(macro)));
            const RunStep step = work(macro);
            // Events are handled while the work runs, so the window may be gone by now. The
            // session is ended and the method leaves without touching a member.
            if (!self) {
                session.end();
                return true;
            }
            // A macro that Cancel cut short is no failure to report.
            if (step == RunStep::Failed && gTransferOk) {
                *failed = true;
                gTransferOk = false;
            }
            // Before the first block is written the bridge still holds its old macros, and there
            // is nothing to warn about.
            if (blocksWritten_ > 0)
                session.setCutNotice(cutNotice);
            // Ends the loop for a difference found by Verify, for a failure and for a Cancel,
            // which leaves the step at Next or Failed but clears gTransferOk.
            if (step != RunStep::Next || !gTransferOk)
                break;
        }
        session.setStep(QString());
        session.end();
    }
    // Besides restoring the view, this stores the row of the last macro handled, so the final
    // macro of a download reaches the database too.
    showRow(remembered);
    return true;
}

bool BridgeMacroWindow::runInScope(const QString& caption, const QString& stepText,
                                   const std::function<RunStep(int macro)>& work, bool* failed,
                                   const QString& cutNotice) {
    if (allScope())
        return fullRun(caption, stepText, work, failed, cutNotice);
    const int macro = currentMacroNumber();
    // The number becomes a place in the bridge's memory, so one outside 1 to 60 must not get as
    // far as a transfer.
    if (macro < 1 || macro > bm::kMacroCount)
        return false;
    gTransferOk = true;
    // Disabled while it waits, so the current row cannot change under the transfer.
    QPointer<BridgeMacroWindow> self(this);
    setEnabled(false);
    TransferGuard guard({this});
    // Left over from an earlier upload, the count would make a read look like a partly written
    // bridge.
    blocksWritten_ = 0;
    *failed = work(macro) == RunStep::Failed;
    if (blocksWritten_ > 0) {
        guard.setCutNotice(cutNotice);
        if (*failed)
            guard.markCut();
    }
    guard.end();
    if (self)
        setEnabled(true);
    return true;
}

// Asks only for the type whose strings share the macros' memory; for other types it returns true
// at once. Any answer but Yes stops the upload.
bool BridgeMacroWindow::confirmStringsOverwrite() {
    if (gBridgeType != QLatin1String("SER-BRIDGE"))
        return true;
    return showMessage(
               QStringLiteral("The connected bridge keeps its custom strings where macros are stored.  "
                              "Uploading macros overwrites the bridge's custom strings.  Overwrite them?"),
               MessageButtons::YesNo, MessageIcon::Exclamation,
               QStringLiteral("Overwrite")) == MessageAnswer::Yes;
}

// Settles the edited step, asks about the strings and then sends. transferRunning_ is set after
// the questions and refuses a second transfer while events are handled during the first.
void BridgeMacroWindow::cmdUploadCurrentClick() {
    if (transferRunning_)
        return;
    QPointer<BridgeMacroWindow> self(this);
    // The macros go as the step list shows them: the step being edited is offered for saving first.
    const std::optional<QString> note =
        settleUnsavedChanges(unsavedChanges(QStringLiteral("sent")), [this] { return saveStep(); });
    // The conditions run from left to right: a missing note means the user backed out, and the
    // window is tested again because the strings question opens another message box.
    if (!self || !note || !confirmStringsOverwrite() || !self)
        return;
    transferRunning_ = true;
    bool failed = false;
    runInScope(
        QStringLiteral("Uploading current.."), QStringLiteral("Uploading Macro "),
        [this](int macro) {
            // A macro of the wrong length has already had its message, so it does not count as a
            // failed block and a full run goes on with the next one.
            return uploadMacro(macro) == UploadResult::Failed ? RunStep::Failed : RunStep::Next;
        },
        &failed, partialUploadNotice(u"bridge", u"the macros"));
    if (!self)
        return;
    transferRunning_ = false;
    if (failed)
        information(QStringLiteral("Upload aborted"), QStringLiteral("Abort"));
    else
        showStoredSentNote(*note);
}

// Replaces the macros in scope with the bridge's copies. Each read lands in txtMacro of the
// current row, and storeRow writes it to the database when that row is left or the window closes.
void BridgeMacroWindow::cmdDownloadClick() {
    if (transferRunning_ || !checkBridgeCapable(true))
        return;
    QPointer<BridgeMacroWindow> self(this);
    const MessageAnswer answer =
        showMessage(QStringLiteral("Overwrite Existing Macros with data from the Bridge?"),
                    MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Overwrite"));
    if (!self || answer != MessageAnswer::Yes)
        return;
    transferRunning_ = true;
    bool failed = false;
    // A failed read returns before setMacroText, so the macro it was meant for keeps its digits.
    const auto download = [this](int macro) {
        const std::optional<QString> read = readMacro(macro);
        if (!read)
            return RunStep::Failed;
        setMacroText(bm::clearErasedSteps(*read));
        return RunStep::Next;
    };
    runInScope(QString(), QStringLiteral("Downloading Macro "), download, &failed);
    if (!self)
        return;
    transferRunning_ = false;
    if (failed)
        information(QStringLiteral("Download aborted"), QStringLiteral("Abort"));
}

// The unsaved changes are determined before the run, because a full run shows other rows and loads
// their steps into the controls, after which the edits can no longer be seen.
void BridgeMacroWindow::cmdVerifyClick() {
    if (transferRunning_ || !checkBridgeCapable(true))
        return;
    QPointer<BridgeMacroWindow> self(this);
    // Verify compares the bridge with the macros as the step list shows them, and says so while the
    // step editor shows changes.
    const std::optional<UnsavedChanges> changes = unsavedChanges(QStringLiteral("compared with"));
    transferRunning_ = true;
    bool equal = true;
    bool failed = false;
    const auto verify = [this, &equal](int macro) {
        const std::optional<QString> read = readMacro(macro);
        if (!read)
            return RunStep::Failed;
        // The texts must match digit for digit. The first difference stops the run without marking
        // it failed, which keeps "Verify failed" apart from "Verify aborted".
        equal = *read == txtMacro_->text();
        return equal ? RunStep::Next : RunStep::Stop;
    };
    const bool ran = runInScope(QString(), QStringLiteral("Verifying Macro "), verify, &failed);
    if (!self)
        return;
    transferRunning_ = false;
    // Nothing was compared in this case, and `equal` still has its starting value true, which
    // would be reported as a pass.
    if (!ran)
        return;
    QString text = withStoredNote(equal ? QStringLiteral("Verify Passed") : QStringLiteral("Verify failed"),
                                  changes ? changes->storedNote : QString());
    // A failed block or a Cancel leaves the comparison incomplete, so this text replaces both the
    // verdict and the note about unsaved changes.
    if (failed || !gTransferOk)
        text = QStringLiteral("Verify aborted");
    information(text, kVerifyTitle);
}

// show() alone does not bring a window that is already open to the front, hence the raise and the
// activation.
void showBridgeMacroWindow() {
    auto* window = WindowRegistry::instance<BridgeMacroWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

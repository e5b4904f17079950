/*
 * Shows a device's wired map, kept as hex text in a line edit outside this widget, as a list of
 * lines, and lets the user edit one entry at a time through ordinary controls. Loading runs from
 * the map text to the selected entry's text in a hidden buffer box, through the codec into state_,
 * and from there to the controls; saving runs the same path backwards and ends by rewriting the
 * map text, which lists and loads everything anew. Two flags keep the directions apart: applying_
 * while code sets controls, decoding_ while an entry is being taken apart. state_ also holds what
 * no control can report, such as the chosen action and its slider limits, so it must stay in step
 * with what is shown.
 */
#include "map_entry_editor.h"

#include "audio_player_pick.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "database/room_map.h"
#include "input_while_busy/input_while_busy.h"
#include "shell/device_identity.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>

namespace kestal {

namespace {

// Design geometry in twips, relative to the editor and its frames.
constexpr int kEditorWidth = 7200;
constexpr int kListHeight = 2160;
constexpr int kFramesTop = 2280;
constexpr int kKeypadWidth = 3540;
constexpr int kKeypadHeight = 6150;
constexpr int kRightLeft = 3660;
constexpr int kRightWidth = 3540;
constexpr int kSourceHeight = 2500;
// The two frames on the right share the keypad's height with a gap of 60: this one starts at 2280
// + 2500 + 60 = 4840 and is 3590 high, so both columns end at 8430.
constexpr int kActionTop = kFramesTop + kSourceHeight + 60;
constexpr int kActionHeight = kKeypadHeight - kSourceHeight - 60;
constexpr int kEditorHeight = kFramesTop + kKeypadHeight;
constexpr int kInset = 150;
// The frame width less an inset on both sides, 3540 - 2 * 150; it is a plain number, so a change
// of either constant has to be carried over by hand.
constexpr int kInner = 3240;  // a control across a frame
constexpr int kRow = 315;
constexpr int kSliderHeight = 360;
constexpr int kCellWidth = 1640;
constexpr int kCellHeight = 330;
constexpr int kBoxSide = 285;

const QColor kTickedLedColour(0, 0, 255);

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width) {
    return placed(new QCheckBox(caption, parent), name, left, top, width, kRow);
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
    return placed(new QLabel(caption, parent), name, left, top, width, kRow);
}

QComboBox* dropDown(QWidget* parent, const QString& name, int left, int top, int width) {
    return placed(new QComboBox(parent), name, left, top, width, kRow + 45);
}

QSlider* slider(QWidget* parent, const QString& name, int left, int top, int width, int max, int large,
                int tick) {
    auto* control = placed(new QSlider(Qt::Horizontal, parent), name, left, top, width, kSliderHeight);
    control->setRange(0, max);
    control->setPageStep(large);
    control->setSingleStep(1);
    control->setTickInterval(tick);
    control->setTickPosition(QSlider::TicksBelow);
    return control;
}

// A box the user does not see: it keeps a text under an object name and still emits its signals,
// which is how the entry buffer drives decoding.
QLineEdit* hiddenBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->hide();
    return box;
}

QCheckBox* hiddenCheck(QWidget* parent, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->hide();
    return box;
}

QFrame* divider(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* line = placed(new QFrame(parent), name, left, top, width, 30);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The room list: index = room code. Rooms without a name show their number alone.
QStringList remoteRoomItems() {
    QStringList items;
    // Stops at 1021 because fillLists appends "Previous" and "Local Room" itself; they must land
    // on indexes 1022 and 1023 for the index to remain the room code.
    for (int code = 0; code < MapRoom::kPrevious; ++code) {
        const QString& name = gRoomNames[code];
        items << (name.isEmpty() ? QString::number(code).leftJustified(4, QLatin1Char(' '))
                                 : spacedNumber(qint64(code)) + QLatin1Char(' ') + name);
    }
    return items;
}

// Seconds of a rate slider position, as the rate steps count them.
int rateSeconds(int position) {
    // One second a step up to 60, then six seconds a step: position 75 gives 15 * 6 + 60 = 150 s,
    // and the slider's end at 150 gives 600 s.
    return position < 60 ? position : int((position - 60) * 540 / 90.0) + 60;
}

// Refills the list when its texts differ and otherwise leaves it alone. A refill loses the
// selection, so callers set the current index afterwards.
void setItems(QComboBox* combo, const QStringList& items) {
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
        current << combo->itemText(i);
    if (current == items)
        return;
    combo->clear();
    combo->addItems(items);
}

// For these actions the room and channel boxes hold the address of a bridge, and showAction
// changes their captions to match.
bool usesBridgeAddress(MapAction action) {
    return action == MapAction::Macro || action == MapAction::Audio;
}

}  // namespace

// The order matters: the controls must exist before they are filled, and filling comes before
// connecting so that it sets off no handlers. The closing mapTextChanged does the first listing
// and loading. Both the codec and the map's line edit must be non-null, as they are used at once;
// the line edit is not made a child of this widget.
MapEntryEditor::MapEntryEditor(std::unique_ptr<MapEntryCodec> codec, EditorVariant variant, EditorHooks hooks,
                               QLineEdit* mapData, QWidget* parent)
    : QWidget(parent),
      codec_(std::move(codec)),
      variant_(std::move(variant)),
      hooks_(std::move(hooks)),
      txtMapData_(mapData) {
    buildControls();
    fillLists();
    connectControls();
    if (!variant_.finderOriginator.isEmpty())
        registerAudioPickHandler(
            variant_.finderOriginator,
            [this](const AudioPlayerPick& pick, bool updateAll) { playerPicked(pick, updateAll); });
    mapTextChanged();
}

// Passes an empty handler for the same originator, because the one registered by the constructor
// holds `this`, and a pick arriving later would reach a destroyed editor.
MapEntryEditor::~MapEntryEditor() {
    if (!variant_.finderOriginator.isEmpty())
        registerAudioPickHandler(variant_.finderOriginator, {});
}

void MapEntryEditor::buildControls() {
    resize(twipsToPixels(kEditorWidth), twipsToPixels(kEditorHeight));
    lstMap_ = placed(new QListWidget(this), QStringLiteral("lstMap"), 0, 0, kEditorWidth, kListHeight);

    auto* keypad = placed(new QGroupBox(QStringLiteral("KeyPad"), this), QStringLiteral("Frame1"), 0,
                          kFramesTop, kKeypadWidth, kKeypadHeight);
    buildKeypad(keypad);
    if (variant_.buildHead) {
        // The keypad is hidden rather than left out, since gatherInto and show use its boxes and
        // sliders whatever the variant.
        keypad->hide();
        auto* head =
            placed(new QGroupBox(this), QStringLiteral("Frame5"), 0, kFramesTop, kKeypadWidth, kKeypadHeight);
        head_ = variant_.buildHead(head);
        // "Enabled" belongs to every entry: it moves to the device's own frame.
        chkEnabled_->setParent(head);
        placeInTwips(chkEnabled_, kInset, kKeypadHeight - 500, 1300, kRow);
        // Qt hides a widget when it gets a new parent, so it has to be shown again explicitly.
        chkEnabled_->show();
    }
    auto* source = placed(new QGroupBox(variant_.roomFrameCaption, this), QStringLiteral("Frame2"),
                          kRightLeft, kFramesTop, kRightWidth, kSourceHeight);
    buildSource(source);
    auto* action = placed(new QGroupBox(QStringLiteral("Action"), this), QStringLiteral("Frame3"), kRightLeft,
                          kActionTop, kRightWidth, kActionHeight);
    buildAction(action);

    // The text of the entry being edited passes through this box; a change of it starts
    // decodeMapEntry. Write to it through setEntryText, which also covers an unchanged text.
    mapBuffer_ = hiddenBox(this, QStringLiteral("mapBuffer"));
    txtBtn_ = hiddenBox(this, QStringLiteral("txtBtn"));
    txtLed_ = hiddenBox(this, QStringLiteral("txtLed"));
    // These two boxes hold the trigger options that gatherInto reads. The user sees Combo1 and
    // Combo2 instead, and the handlers keep each pair in step.
    chkRelease_ = hiddenCheck(this, QStringLiteral("chkRelease"), QStringLiteral("Trigger on Release"));
    chkLess_ = hiddenCheck(this, QStringLiteral("chkLess"), QStringLiteral("Trigger if Less than"));
}

// `top` walks down the frame as rows are added. The last divider starts at 5990 and is 30 high, so
// it ends at 6020 in a frame of 6150: hardly any room is left for another row. The mask boxes, the
// fade slider and the LED level group start hidden and appear with their check boxes or through
// show.
void MapEntryEditor::buildKeypad(QGroupBox* frame) {
    // Two columns of five keys, each with its LED box before it and its mask box after it.
    for (int i = 0; i < 10; ++i) {
        // Even indexes go left, odd ones right: key 5, captioned F, lies at left 150 + 1640 = 1790
        // and top 300 + 2 * 330 = 960.
        const int left = kInset + (i % 2) * kCellWidth;
        const int top = 300 + (i / 2) * kCellHeight;
        const QString index = QString::number(i);
        chkLed_[i] =
            placed(new QCheckBox(frame), QStringLiteral("chkLed_") + index, left, top, kBoxSide + 60, kRow);
        // Without this Qt would not paint the background colour that colourLed puts into the
        // palette.
        chkLed_[i]->setAutoFillBackground(true);
        chkBtn_[i] = checkBox(frame, QStringLiteral("chkBtn_") + index, QString(QChar(u'A' + i)), left + 330,
                              top, 600);
        chkMask_[i] = placed(new QCheckBox(frame), QStringLiteral("chkMask_") + index, left + 960, top,
                             kBoxSide + 60, kRow);
        chkMask_[i]->setToolTip(QStringLiteral("LED Mask"));
        chkMask_[i]->hide();
    }
    int top = 300 + 5 * kCellHeight + 60;
    combo1_ = dropDown(frame, QStringLiteral("Combo1"), kInset, top, kInner);
    top += 420;
    combo2_ = dropDown(frame, QStringLiteral("Combo2"), kInset, top, kInner);
    top += 420;
    // 250 steps of 0.04 s, so the slider spans 0 to 10 s.
    slider1_ = slider(frame, QStringLiteral("Slider1"), kInset, top, kInner - 1060, 250, 5, 25);
    text1_ = placed(new QLineEdit(frame), QStringLiteral("Text1"), kInset + kInner - 1000, top, 600, kRow);
    label(frame, QStringLiteral("Label4"), QStringLiteral("Sec"), kInset + kInner - 340, top, 340);
    top += 420;
    chkEnabled_ = checkBox(frame, QStringLiteral("chkEnabled"), QStringLiteral("Enabled"), kInset, top, 1300);
    chkLedMask_ = checkBox(frame, QStringLiteral("chkLedMask"), QStringLiteral("LED Mask Enable"),
                           kInset + 1400, top, kInner - 1400);
    top += 360;
    chkSendStop_ = checkBox(frame, QStringLiteral("chkSendStop"), QStringLiteral("Send Stop On Release"),
                            kInset, top, kInner);
    top += 360;
    chkNoPrev_ = checkBox(frame, QStringLiteral("chkNoPrev"), QStringLiteral("Don't update previous"), kInset,
                          top, kInner);
    chkNoPrev_->setToolTip(
        QStringLiteral("This action does not update the 'previous' room and channel data"));
    top += 360;
    chkFade_ =
        checkBox(frame, QStringLiteral("chkFade"), QStringLiteral("LEDs Fade After:"), kInset, top, 1700);
    sldrFORtime_ =
        slider(frame, QStringLiteral("sldrFORtime"), kInset + 1700, top - 20, kInner - 1700, 255, 16, 32);
    sldrFORtime_->hide();
    top += 420;
    chkLedLevel_ = checkBox(frame, QStringLiteral("chkLedLevel"), QStringLiteral("LED level override"),
                            kInset, top, kInner);
    top += 360;
    levelControls_ << divider(frame, QStringLiteral("Line1"), kInset, top, kInner);
    top += 60;
    levelControls_ << label(frame, QStringLiteral("lblMin"), QStringLiteral("Min"), kInset, top, 500);
    sldrLedMin_ = slider(frame, QStringLiteral("sldrLedMin"), kInset + 560, top - 20, kInner - 560, 15, 4, 4);
    top += 400;
    levelControls_ << label(frame, QStringLiteral("lblMax"), QStringLiteral("Max"), kInset, top, 500);
    sldrLedMax_ = slider(frame, QStringLiteral("sldrLedMax"), kInset + 560, top - 20, kInner - 560, 15, 4, 4);
    top += 400;
    levelControls_ << divider(frame, QStringLiteral("Line2"), kInset, top, kInner);
    // The sliders join the labels and dividers so that one loop can show or hide the whole group.
    levelControls_ << sldrLedMin_ << sldrLedMax_;
    for (QWidget* control : std::as_const(levelControls_))
        control->hide();
}

// The user gets one room box: a typed number or the drop-down. txtRemRoom_ exists in both
// variants, because its text is read and set unconditionally; cmboRemRoom_ is created for the
// drop-down variant alone, so other code tests it for null before use.
void MapEntryEditor::buildSource(QGroupBox* frame) {
    lblRemRoom_ =
        label(frame, QStringLiteral("lblRemRoom"), QStringLiteral("Remote Room"), kInset, 270, kInner);
    if (variant_.typedRoom) {
        txtRemRoom_ = placed(new QLineEdit(frame), QStringLiteral("txtRemRoom"), kInset, 600, 1400, kRow);
    } else {
        cmboRemRoom_ = dropDown(frame, QStringLiteral("cmboRemRoom"), kInset, 600, kInner);
        txtRemRoom_ = hiddenBox(frame, QStringLiteral("txtRemRoom"));
    }
    chkUseLocalRm_ = checkBox(frame, QStringLiteral("chkUseLocalRm"), QStringLiteral("Use Local Room"),
                              kInset, 1020, kInner);
    chkUsePrev_ = checkBox(frame, QStringLiteral("chkUsePrev"), QStringLiteral("Use Previous Room"), kInset,
                           1380, kInner);
    chkUsePrev_->setToolTip(QStringLiteral("Use the room from the last button pressed"));
    lblchannel_ = label(frame, QStringLiteral("lblchannel"), QStringLiteral("Channel"), kInset, 1760, 1400);
    comboChannel_ = dropDown(frame, QStringLiteral("comboChannel"), kInset + 1400, 1740, kInner - 1400);
    lblVersion_ = label(frame, QStringLiteral("lblVersion"),
                        QStringLiteral("*Option Not supported in firmware"), kInset, 2100, kInner);
    QPalette red = lblVersion_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblVersion_->setPalette(red);
    lblVersion_->hide();
}

// Several controls share a place: the macro list and both "Use Default Value" boxes lie at 1050,
// and the second slider's rows overlap the address and player boxes. They start hidden and
// showAction decides which appear, so an action must not be set up with two controls that claim
// the same spot, such as audio with a second slider.
void MapEntryEditor::buildAction(QGroupBox* frame) {
    comboAction_ = dropDown(frame, QStringLiteral("comboAction"), kInset, 270, kInner);
    comboSubAction_ = dropDown(frame, QStringLiteral("comboSubAction"), kInset, 660, kInner);
    comboSubSelect_ = dropDown(frame, QStringLiteral("ComboSubSelect"), kInset, 1050, kInner);
    chkSubAction_ = checkBox(frame, QStringLiteral("chkSubAction"), QStringLiteral("Use Default Value"),
                             kInset, 1050, kInner);
    chkSubAction2_ = checkBox(frame, QStringLiteral("chkSubAction2"), QStringLiteral("Use Default Value"),
                              kInset, 1050, kInner);
    lblSliderDescription_ =
        label(frame, QStringLiteral("lblSliderDescription"), QString(), kInset, 1410, kInner);
    sliderAction_ = slider(frame, QStringLiteral("SliderAction"), kInset, 1680, kInner, 0, 5, 10);
    lblSliderDescription2_ =
        label(frame, QStringLiteral("lblSliderDescription2"), QStringLiteral("Rate"), kInset, 2100, kInner);
    sliderAction2_ = slider(frame, QStringLiteral("SliderAction2"), kInset, 2370, kInner, 150, 5, 10);
    lblIpAddr_ = label(frame, QStringLiteral("lblIpAddr"), variant_.ipAddressCaption, kInset, 2130, 1600);
    txtIpAddr_ =
        placed(new QLineEdit(frame), QStringLiteral("txtIpAddr"), kInset + 1640, 2100, kInner - 1640, kRow);
    cmboBoxType_ = dropDown(frame, QStringLiteral("cmboBoxType"), kInset, 2480, 1600);
    cmdFindSonos_ = placed(new QPushButton(QStringLiteral("Find Devices"), frame),
                           QStringLiteral("cmdFindSonos"), kInset + 1640, 2460, kInner - 1640, 375);
    btnSave_ = placed(new QPushButton(QStringLiteral("&Save"), frame), QStringLiteral("btnSave"),
                      kRightWidth - kInset - 1200, kActionHeight - 500, 1200, 375);
    for (QWidget* control :
         {static_cast<QWidget*>(comboSubAction_), static_cast<QWidget*>(comboSubSelect_),
          static_cast<QWidget*>(chkSubAction_), static_cast<QWidget*>(chkSubAction2_),
          static_cast<QWidget*>(lblSliderDescription_), static_cast<QWidget*>(sliderAction_),
          static_cast<QWidget*>(lblSliderDescription2_), static_cast<QWidget*>(sliderAction2_),
          static_cast<QWidget*>(lblIpAddr_), static_cast<QWidget*>(txtIpAddr_),
          static_cast<QWidget*>(cmboBoxType_), static_cast<QWidget*>(cmdFindSonos_)})
        control->hide();
}

void MapEntryEditor::fillLists() {
    combo1_->addItems(variant_.triggerItems);
    combo2_->addItems(variant_.durationItems);
    // The "less than" condition can be chosen only once the trigger is on release; releaseChanged
    // and show switch it on.
    combo2_->setEnabled(false);
    chkLess_->setEnabled(false);
    comboChannel_->addItems(codec_->channelNames());
    comboAction_->addItems(codec_->actionNames());
    comboAction_->setCurrentIndex(-1);
    cmboBoxType_->addItems({QStringLiteral("Sonos®"), QStringLiteral("Linn DS®")});
    if (cmboRemRoom_) {
        cmboRemRoom_->addItems(remoteRoomItems());
        cmboRemRoom_->setCurrentIndex(0);
        // Appended after the 1022 numbered rooms, which gives "Previous" index 1022 and "Local
        // Room" 1023, the values of MapRoom::kPrevious and kLocal. The order of these two texts
        // therefore carries meaning.
        cmboRemRoom_->addItems({QStringLiteral("Previous"), QStringLiteral("Local Room")});
    }
    // Brings state_ into line with the freshly filled controls before the first entry is decoded
    // into it.
    gather();
}

// Check boxes and drop-downs are connected through clicked and activated, which Qt emits for the
// user's actions but not for setChecked or setCurrentIndex, so show can set them freely. Slider
// values and the list's current row do signal when code changes them; where such a handler would
// encode or load, it tests applying_ first. The text changes of the entry buffer and the map are
// meant to fire from code as well.
void MapEntryEditor::connectControls() {
    for (int i = 0; i < 10; ++i) {
        chkBtn_[i]->installEventFilter(this);
        chkLed_[i]->installEventFilter(this);
        connect(chkBtn_[i], &QCheckBox::clicked, this, [this, i](bool ticked) {
            // The mask is ticked before encoding, so that the entry text already contains it.
            if (variant_.keyTicksMask)
                chkMask_[i]->setChecked(ticked);
            encodeOnChange();
        });
        connect(chkLed_[i], &QCheckBox::clicked, this, [this, i] {
            colourLed(i);
            encodeOnChange();
        });
    }
    connect(chkFade_, &QCheckBox::clicked, this, [this] {
        encodeOnChange();
        // Read from the box after encoding, since that may have decoded the new entry and set the
        // tick again through show.
        sldrFORtime_->setVisible(chkFade_->isChecked());
    });
    // Changes only what is visible. The tick itself reaches the entry text at the next encoding,
    // when gather reads the controls.
    connect(chkLedLevel_, &QCheckBox::clicked, this, [this](bool ticked) {
        for (QWidget* control : std::as_const(levelControls_))
            control->setVisible(ticked);
    });
    connect(chkLedMask_, &QCheckBox::clicked, this, [this](bool ticked) {
        if (variant_.masksAlwaysShown)
            return;
        for (QCheckBox* mask : chkMask_) {
            mask->setVisible(ticked);
            mask->setEnabled(ticked);
        }
    });
    connect(combo1_, &QComboBox::activated, this, [this](int index) {
        // activated also comes when the item already selected is chosen again; comparing with the
        // hidden box first avoids encoding for nothing. Index 0 is the trigger without release.
        if (chkRelease_->isChecked() != (index != 0)) {
            chkRelease_->setChecked(index != 0);
            releaseChanged();
        }
    });
    connect(combo2_, &QComboBox::activated, this, [this](int index) {
        if (chkLess_->isChecked() != (index != 0)) {
            chkLess_->setChecked(index != 0);
            lessChanged();
        }
    });
    connect(chkSendStop_, &QCheckBox::clicked, this, [this] { encodeOnChange(); });
    if (variant_.roomBoxesFollowChecks) {
        connect(chkUseLocalRm_, &QCheckBox::clicked, this, [this](bool ticked) {
            // "Use Local Room" takes precedence: while it is ticked the previous-room box cannot
            // be changed. show applies the same rule when an entry is loaded.
            chkUsePrev_->setEnabled(!ticked);
            showRoomControls();
        });
        connect(chkUsePrev_, &QCheckBox::clicked, this, [this] { showRoomControls(); });
    }
    // Warns as soon as the user leaves the box or presses Enter. The result is dropped here
    // because encoding and saving test the number again.
    if (variant_.typedRoom)
        connect(txtRemRoom_, &QLineEdit::editingFinished, this, [this] { typedRoomRefused(true); });
    // The firmware it needs is named when the user changes the box, not when a key passes over it.
    new UserChange(chkUsePrev_, [this](Qt::KeyboardModifiers) {
        if (variant_.controlHints && hooks_.checkFirmwareVersion)
            hooks_.checkFirmwareVersion(variant_.previousRoomVersion);
    });
    connect(comboChannel_, &QComboBox::activated, this, [this] { channelChosen(); });
    connect(comboAction_, &QComboBox::activated, this, [this](int index) { actionChosen(index); });
    // Dragging changes the value many times, so encoding waits for sliderReleased. Keys and clicks
    // beside the handle change the value with the slider not held down and are encoded at once.
    connect(slider1_, &QSlider::valueChanged, this, [this] {
        if (!applying_ && !slider1_->isSliderDown())
            encodeOnChange();
    });
    connect(slider1_, &QSlider::sliderReleased, this, [this] { encodeOnChange(); });
    for (QSlider* control : {slider1_, sldrFORtime_, sldrLedMin_, sldrLedMax_, sliderAction_, sliderAction2_})
        connect(control, &QSlider::valueChanged, this, [this, control] { showSliderTip(control); });
    connect(text1_, &QLineEdit::textEdited, this, [this] { encodeOnChange(); });
    connect(cmdFindSonos_, &QPushButton::clicked, this, [this] { findDevices(); });
    connect(btnSave_, &QPushButton::clicked, this, [this] { saveEntry(); });
    connect(lstMap_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!applying_)
            loadEntry(row);
    });
    // currentRowChanged stays silent when the selected line is picked once more, so that case is
    // handled separately; it loads the stored entry again and drops edits made in the controls.
    new LineChosenAgain(lstMap_, [this](int row) { loadEntry(row); });
    connect(mapBuffer_, &QLineEdit::textChanged, this, [this] { decodeMapEntry(); });
    connect(txtMapData_, &QLineEdit::textChanged, this, [this] { mapTextChanged(); });
}

// The row is read before the list is rebuilt, which loses it. It is kept if it still exists,
// otherwise the first line is taken: with row 5 selected, a new list of three lines goes to row 0.
// applying_ silences the row signal so that the explicit loadEntry below is the one load, also
// when the row is unchanged. Every change of the map text thus replaces the controls with the
// stored entry.
void MapEntryEditor::mapTextChanged() {
    const int remembered = lstMap_->currentRow();
    listMapEntries();
    const int row = remembered > 0 && remembered < lstMap_->count() ? remembered : 0;
    applying_ = true;
    lstMap_->setCurrentRow(row);
    applying_ = false;
    loadEntry(row);
}

bool MapEntryEditor::eventFilter(QObject* watched, QEvent* event) {
    const bool mouseUp = event->type() == QEvent::MouseButtonRelease;
    // An event filter runs before the watched box handles the release and emits clicked, so
    // "Enabled" is already ticked when the click handler encodes the entry.
    if (mouseUp && variant_.clickEnables) {
        // Ticking a key or LED with the mouse enables the entry; the keyboard does not.
        for (int i = 0; i < 10; ++i)
            if (watched == chkBtn_[i] || watched == chkLed_[i])
                chkEnabled_->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

// The list index is a position in the codec's own action list, not the enum value, as a codec may
// offer other actions. An index outside it, such as -1 for no selection, gives NoAction.
MapAction MapEntryEditor::actionAt(int index) const {
    return codec_->actions().value(index, MapAction::NoAction);
}

// Gives -1 for an action the codec does not offer, which leaves the action list without a
// selection.
int MapEntryEditor::indexOf(MapAction action) const {
    return int(codec_->actions().indexOf(action));
}

void MapEntryEditor::gather() {
    gatherInto(state_);
}

// Overwrites what the controls can tell and leaves the rest: the action, its sub-action texts, the
// macro count, the slider maxima and whether the player kind is shown. The state passed in must
// therefore already describe the shown action; a fresh EntryEditState would lose it.
void MapEntryEditor::gatherInto(EntryEditState& s) const {
    for (int i = 0; i < 10; ++i) {
        s.buttons[i] = chkBtn_[i]->isChecked();
        s.leds[i] = chkLed_[i]->isChecked();
        s.masks[i] = chkMask_[i]->isChecked();
    }
    s.release = chkRelease_->isChecked();
    s.less = chkLess_->isChecked();
    s.sendStop = chkSendStop_->isChecked();
    s.noPrev = chkNoPrev_->isChecked();
    s.pressTime = slider1_->value();
    s.ledFade = chkFade_->isChecked();
    s.ledLevel = chkLedLevel_->isChecked();
    s.ledMaskEnable = chkLedMask_->isChecked();
    s.ledMin = sldrLedMin_->value();
    s.ledMax = sldrLedMax_->value();
    s.ledFadeTime = sldrFORtime_->value();
    s.enabled = chkEnabled_->isChecked();
    s.useLocalRoom = chkUseLocalRm_->isChecked();
    s.usePrevRoom = chkUsePrev_->isChecked();
    // isHidden asks whether the box itself was hidden. isVisible would also be false while the
    // editor's window is not yet shown.
    s.roomShown = !roomBox()->isHidden();
    s.roomIndex = cmboRemRoom_ ? cmboRemRoom_->currentIndex() : -1;
    s.roomText = txtRemRoom_->text();
    s.channelIndex = comboChannel_->currentIndex();
    s.subAction = comboSubAction_->currentIndex();
    s.subSelect = comboSubSelect_->currentIndex();
    s.subCheck = chkSubAction_->isChecked();
    s.subCheck2 = chkSubAction2_->isChecked();
    s.slider = sliderAction_->value();
    s.slider2 = sliderAction2_->value();
    s.playerKind = cmboBoxType_->currentIndex();
    s.ipAddress = txtIpAddr_->text();
    // Comes last so that the device's own controls have the final word over values read from the
    // hidden keypad.
    if (head_)
        head_->gather(s);
}

// applying_ is simply cleared at the end, not restored to its former value, so a caller that
// raised it must not count on it after this call.
void MapEntryEditor::show(const EntryEditState& s) {
    applying_ = true;
    for (int i = 0; i < 10; ++i) {
        chkBtn_[i]->setChecked(s.buttons[i]);
        chkLed_[i]->setChecked(s.leds[i]);
        colourLed(i);
        chkMask_[i]->setChecked(s.masks[i]);
    }
    chkRelease_->setChecked(s.release);
    chkLess_->setChecked(s.less);
    combo1_->setCurrentIndex(s.release ? 1 : 0);
    combo2_->setCurrentIndex(s.less ? 1 : 0);
    combo2_->setEnabled(s.release);
    chkLess_->setEnabled(s.release);
    slider1_->setValue(s.pressTime);
    // Taken from the slider rather than from the state, because the slider limits the value to
    // 0..250: a press time of 25 shows 1 s.
    text1_->setText(spacedNumber(slider1_->value() * 0.04));
    chkEnabled_->setChecked(s.enabled);
    chkSendStop_->setChecked(s.sendStop);
    chkNoPrev_->setChecked(s.noPrev);
    chkFade_->setChecked(s.ledFade);
    sldrFORtime_->setValue(s.ledFadeTime);
    sldrFORtime_->setVisible(s.ledFade);
    chkLedLevel_->setChecked(s.ledLevel);
    sldrLedMin_->setValue(s.ledMin);
    sldrLedMax_->setValue(s.ledMax);
    for (QWidget* control : std::as_const(levelControls_))
        control->setVisible(s.ledLevel);
    chkLedMask_->setChecked(s.ledMaskEnable);
    for (QCheckBox* mask : chkMask_) {
        mask->setVisible(s.ledMaskEnable || variant_.masksAlwaysShown);
        mask->setEnabled(s.ledMaskEnable || variant_.masksAlwaysShown);
    }
    txtRemRoom_->setText(s.roomText);
    // An index the list does not have leaves the previous choice standing; the channel list below
    // is treated the same way.
    if (cmboRemRoom_ && s.roomIndex >= 0 && s.roomIndex < cmboRemRoom_->count())
        cmboRemRoom_->setCurrentIndex(s.roomIndex);
    chkUseLocalRm_->setChecked(s.useLocalRoom);
    chkUsePrev_->setChecked(s.usePrevRoom);
    chkUsePrev_->setEnabled(!s.useLocalRoom || !variant_.roomBoxesFollowChecks);
    if (s.channelIndex >= 0 && s.channelIndex < comboChannel_->count())
        comboChannel_->setCurrentIndex(s.channelIndex);
    showAction(s);
    if (variant_.roomBoxesFollowChecks) {
        // Has to follow showAction and the check boxes: here the state, not the ticks, decides
        // whether the room box is seen.
        lblRemRoom_->setVisible(s.roomShown);
        roomBox()->setVisible(s.roomShown);
    }
    if (head_)
        head_->show(s);
    applying_ = false;
}

// Audio counts as such only while the codec has it enabled; otherwise the address, finder and
// player boxes stay hidden and the room controls keep their usual form. Lists are filled before
// their index is set, and an index beyond the list becomes no selection.
void MapEntryEditor::showAction(const EntryEditState& s) {
    const bool audio = s.action == MapAction::Audio && codec_->audioEnabled;
    comboAction_->setCurrentIndex(indexOf(s.action));
    setItems(comboSubAction_, s.subActions);
    comboSubAction_->setCurrentIndex(s.subAction < comboSubAction_->count() ? s.subAction : -1);
    comboSubAction_->setVisible(!s.subActions.isEmpty());
    comboSubAction_->setEnabled(!s.subActions.isEmpty());
    QStringList macros;
    for (int n = 1; n <= s.subSelectCount; ++n)
        macros << QStringLiteral("Macro ") + spacedNumber(qint64(n));
    setItems(comboSubSelect_, macros);
    comboSubSelect_->setCurrentIndex(s.subSelect < comboSubSelect_->count() ? s.subSelect : -1);
    comboSubSelect_->setVisible(s.subSelectCount > 0);
    chkSubAction_->setVisible(s.action == MapAction::SetScene || s.action == MapAction::Fade);
    chkSubAction_->setChecked(s.subCheck);
    chkSubAction2_->setVisible(s.action == MapAction::SetLevel);
    chkSubAction2_->setChecked(s.subCheck2);

    QString description;
    int tick = 10;
    switch (s.action) {
        case MapAction::SetScene:
            description = QStringLiteral("Fade Rate");
            break;
        case MapAction::SetLevel:
        case MapAction::Toggle:
            description = QStringLiteral("Level");
            tick = s.action == MapAction::SetLevel ? 32 : 10;
            break;
        case MapAction::Fade:
            description = QStringLiteral("Rate");
            break;
        case MapAction::Audio:
            description = QStringLiteral("Volume");
            break;
        default:
            break;
    }
    // The range must be set before the value, because Qt limits a value to the current range:
    // coming from an action with maximum 0, a value of 100 set first would be cut to 0.
    sliderAction_->setRange(0, s.sliderMax);
    sliderAction_->setTickInterval(tick);
    sliderAction_->setValue(s.slider);
    // A maximum of 0 means that the action has no use for this slider, and its caption goes with
    // it.
    sliderAction_->setVisible(s.sliderMax > 0);
    lblSliderDescription_->setText(s.sliderMax > 0 ? description : QString());
    lblSliderDescription_->setVisible(s.sliderMax > 0);
    // The second slider keeps the range 0 to 150 it was built with; slider2Max decides only
    // whether it is visible.
    sliderAction2_->setValue(s.slider2);
    sliderAction2_->setVisible(s.slider2Max > 0);
    lblSliderDescription2_->setVisible(s.slider2Max > 0);

    txtIpAddr_->setText(s.ipAddress);
    for (QWidget* control : {static_cast<QWidget*>(txtIpAddr_), static_cast<QWidget*>(lblIpAddr_)})
        control->setVisible(audio);
    // A window the finder cannot answer has no use for it.
    cmdFindSonos_->setVisible(audio && !variant_.finderOriginator.isEmpty());
    cmboBoxType_->setCurrentIndex(s.playerKind < cmboBoxType_->count() ? s.playerKind : -1);
    cmboBoxType_->setVisible(audio && s.playerKindShown);
    // Macro actions address a bridge in all cases, audio actions only while audio is enabled.
    const bool bridge = usesBridgeAddress(s.action) && (s.action != MapAction::Audio || audio);
    lblRemRoom_->setText(bridge ? QStringLiteral("Bridge Address") : QStringLiteral("Remote Room"));
    lblchannel_->setText(bridge ? QStringLiteral("Bridge Channel") : QStringLiteral("Channel"));
    chkUseLocalRm_->setVisible(!audio);
    chkUsePrev_->setVisible(!audio);
    chkNoPrev_->setVisible(!audio);
}

// A room has to be named only when neither the local nor the previous room is used.
void MapEntryEditor::showRoomControls() {
    const bool shown = !chkUseLocalRm_->isChecked() && !chkUsePrev_->isChecked();
    lblRemRoom_->setVisible(shown);
    roomBox()->setVisible(shown);
}

QWidget* MapEntryEditor::roomBox() const {
    return cmboRemRoom_ ? static_cast<QWidget*>(cmboRemRoom_) : static_cast<QWidget*>(txtRemRoom_);
}

// True means that the typed number cannot be used. A room taken from the local or previous setting
// needs no number, so the text is not looked at then. The test is whether typedRoomCode holds a
// value, not what the value is: "0" passes, "1024" and an empty text are refused. `warn` separates
// the message from the test, so that the check can also run silently.
bool MapEntryEditor::typedRoomRefused(bool warn) const {
    if (!variant_.typedRoom || chkUseLocalRm_->isChecked() || chkUsePrev_->isChecked() ||
        typedRoomCode(txtRemRoom_->text()))
        return false;
    if (warn)
        showMessage(QStringLiteral("Room number out of range"), MessageButtons::Ok, MessageIcon::Exclamation,
                    QStringLiteral("Trouble"));
    return true;
}

// Goes by state_.action, the action last set up, so an address left in the hidden box does not
// block other actions.
bool MapEntryEditor::audioAddressRefused(bool warn) const {
    if (state_.action != MapAction::Audio || ipv4Octets(txtIpAddr_->text()))
        return false;
    if (warn)
        showMessage(ipv4Refusal(variant_.ipAddressCaption), MessageButtons::Ok, MessageIcon::Exclamation,
                    QStringLiteral("Trouble"));
    return true;
}

// The colour is set through the palette; an unticked box goes back to the application's button
// colour.
void MapEntryEditor::colourLed(int i) {
    QPalette palette = chkLed_[i]->palette();
    palette.setColor(QPalette::Window,
                     chkLed_[i]->isChecked() ? kTickedLedColour : QPalette().color(QPalette::Button));
    chkLed_[i]->setPalette(palette);
}

// QLineEdit emits textChanged only for a different text. Decoding directly in the other case makes
// sure that the controls are refreshed in both, and just once.
void MapEntryEditor::setEntryText(const QString& text) {
    if (mapBuffer_->text() == text)
        decodeMapEntry();
    else
        mapBuffer_->setText(text);
}

// gather comes first because decode fills an existing state, and what it leaves alone should keep
// the controls' present values. decoding_ breaks the circle in which showing an entry would encode
// it, change the buffer and decode again.
void MapEntryEditor::decodeMapEntry() {
    decoding_ = true;
    gather();
    codec_->decode(WiredMapEntry::fromText(mapBuffer_->text()), state_);
    show(state_);
    decoding_ = false;
}

// Returns false only when the controls were refused. While decoding, or before the ready hook
// exists and agrees, nothing is encoded and the result is true, so the buffer keeps the text it
// had. The room and address checks are silent here because this also runs on control changes;
// saveEntry gives their warnings beforehand.
bool MapEntryEditor::encodeMapEntry() {
    if (decoding_ || !hooks_.ready || !hooks_.ready())
        return true;
    if (typedRoomRefused(false) || audioAddressRefused(false))
        return false;
    gather();
    if (const std::optional<MessageRequest> refused = codec_->refusal(state_)) {
        showMessage(refused->text, refused->buttons, refused->icon, refused->title);
        return false;
    }
    const EncodedEntry encoded = codec_->encode(state_);
    txtBtn_->setText(encoded.buttonText);
    txtLed_->setText(encoded.ledText);
    applying_ = true;
    text1_->setText(encoded.pressText);
    applying_ = false;
    // Decodes the new text straight back into the controls, so the user sees what the entry really
    // holds. It stands last because show rewrites the controls and clears applying_.
    setEntryText(encoded.entry.text());
    return true;
}

// Variants without this option leave the entry text alone until Save.
void MapEntryEditor::encodeOnChange() {
    if (!applying_ && variant_.encodeOnChange)
        encodeMapEntry();
}

// The question to the user comes first, then the checks that explain a refusal, then encoding.
// False covers a declined question, refused controls and no loaded entry alike; the map is
// untouched in these cases.
bool MapEntryEditor::saveEntry() {
    if (hooks_.confirmSave && !hooks_.confirmSave())
        return false;
    if (typedRoomRefused(true) || audioAddressRefused(true))
        return false;
    if (!encodeMapEntry() || currentEntry_ < 0)
        return false;
    storeMapEntry(currentEntry_);
    return true;
}

// Works out what Save would write without side effects: it gathers into a copy, so state_, the
// buffer and the controls stay as they are. The copy starts from state_ because gatherInto does
// not fill in the action and its limits.
std::optional<QString> MapEntryEditor::shownEntryText() const {
    EntryEditState state = state_;
    gatherInto(state);
    // Controls Save would refuse hold a change of their own.
    if (typedRoomRefused(false) || audioAddressRefused(false) || codec_->refusal(state))
        return std::nullopt;
    return codec_->encode(state).entry.text();
}

// Compares encoded texts, so a control changed and set back counts as no change. An empty result
// differs from a text, which makes controls that have become unacceptable count as unsaved.
bool MapEntryEditor::hasUnsavedEntry() const {
    return currentEntry_ >= 0 && shownEntryText() != shownAsStored_;
}

// A buffer of the wrong length is replaced by an entry of zeros, which also appears in the
// controls, so that the entries behind it in the map text do not shift. Setting the map text runs
// mapTextChanged before this returns, so the list and the loaded entry are renewed by then; a map
// that comes out identical sets nothing off.
void MapEntryEditor::storeMapEntry(int k) {
    if (mapBuffer_->text().size() != kMapEntryDigits)
        setEntryText(QString(kMapEntryDigits, QLatin1Char('0')));
    const QString map = MapText::withEntry(txtMapData_->text(), k, mapBuffer_->text());
    txtMapData_->setText(map);
}

void MapEntryEditor::listMapEntries() {
    // Keeps row changes caused by emptying and refilling the list from loading an entry. The
    // selection is lost here, and the caller restores it.
    applying_ = true;
    lstMap_->clear();
    lstMap_->addItems(codec_->listLines(txtMapData_->text(), variant_.entryCount));
    applying_ = false;
}

// A negative row means no selection: the controls stay as they are, and saveEntry and
// hasUnsavedEntry take currentEntry_ below 0 as nothing loaded. shownAsStored_ has to be taken
// after setEntryText, as it is read back from the controls just filled.
void MapEntryEditor::loadEntry(int k) {
    currentEntry_ = k;
    if (k >= 0)
        setEntryText(MapText::entryText(txtMapData_->text(), k).toString());
    // The entry as the controls show it stored: what Save would write while nothing is changed.
    shownAsStored_ = shownEntryText();
}

void MapEntryEditor::releaseChanged() {
    const bool release = chkRelease_->isChecked();
    chkLess_->setEnabled(release);
    combo2_->setEnabled(release);
    combo1_->setCurrentIndex(release ? 1 : 0);
    encodeOnChange();
}

void MapEntryEditor::lessChanged() {
    combo2_->setCurrentIndex(chkLess_->isChecked() ? 1 : 0);
    encodeOnChange();
}

// gather first, so that edits in the other controls survive when show rewrites them all. Nothing
// is encoded here; the entry text follows with the next encoding.
void MapEntryEditor::actionChosen(int index) {
    gather();
    codec_->setUpAction(actionAt(index), state_);
    show(state_);
}

void MapEntryEditor::channelChosen() {
    if (!variant_.controlHints)
        return;
    const qint32 version = hooks_.deviceVersion ? hooks_.deviceVersion() : 0;
    // Index 1 is "Last Used". A version of 0, also used when there is no hook to ask, counts as
    // unknown and gives no hint.
    lblVersion_->setVisible(comboChannel_->currentIndex() == 1 && version >= 1 &&
                            version < variant_.previousRoomVersion);
}

QString MapEntryEditor::sliderTip(const QSlider* control) const {
    const int n = control->value();
    const MapAction action = state_.action;
    if (control == slider1_)
        return spacedNumber(n * 0.04);
    // The steps grow with the position: 63 stands for 63 s, 64 for 128 s, 128 for 512 s and 255
    // for 1020 s. The branch below follows the same pattern at a tenth: 6.3, 12.8, 51.2 and 102 s.
    if (control == sldrFORtime_ && variant_.fadeTipWholeSeconds)
        return spacedNumber(qint64(n < 64 ? n : n < 128 ? 2 * n : 4 * n)) + QStringLiteral("Sec");
    if (control == sldrFORtime_)
        return spacedNumber(n < 64 ? n / 10.0 : n < 128 ? n * 0.2 : n * 0.4) + QStringLiteral("Sec");
    // Sixteenths as a percentage with the fraction cut off, so the top position 15 shows 93%, not
    // 100%.
    if (control == sldrLedMin_ || control == sldrLedMax_)
        return spacedNumber(qint64(n / 0.16)) + QLatin1Char('%');
    if (control == sliderAction_) {
        switch (action) {
            case MapAction::SetScene:
                return spacedNumber(qint64(rateSeconds(n))) + QStringLiteral("Sec");
            case MapAction::SetLevel:
                // 255 is full level; rounding to tenths of a percent makes 128 show as 50.2%.
                return spacedNumber(roundHalfEven(n / 2.55 * 10) / 10.0) + QLatin1Char('%');
            case MapAction::Fade:
                return spacedNumber(n / 10.0) + QStringLiteral(" Sec");
            case MapAction::Audio:
                return QString::number(n) + QLatin1Char('%');
            default:
                return spacedNumber(qint64(n));
        }
    }
    // What remains is the second action slider, a fade rate for SetLevel and a bare number
    // otherwise.
    if (action == MapAction::SetLevel)
        return spacedNumber(qint64(rateSeconds(n))) + QStringLiteral("Sec");
    return spacedNumber(qint64(n));
}

// Runs for changes made by code too, which keeps the stored tool tip current; the tip floating at
// the cursor appears only while the user drags.
void MapEntryEditor::showSliderTip(QSlider* control) {
    if (!variant_.controlHints && (control == sliderAction_ || control == sliderAction2_))
        return;
    const QString tip = sliderTip(control);
    control->setToolTip(tip);
    if (control->isSliderDown())
        QToolTip::showText(QCursor::pos(), tip, control);
}

// The choice does not come back from this call: it arrives through the handler the constructor
// registered for the same originator, which calls playerPicked.
void MapEntryEditor::findDevices() {
    openAudioPlayerFinder(variant_.finderOriginator);
}

// Puts the pick into the controls without encoding it, so it is an unsaved change until the entry
// is saved. In the address-only variant the request to update other entries is ignored.
void MapEntryEditor::playerPicked(const AudioPlayerPick& pick, bool updateAll) {
    if (variant_.pickAddressOnly) {
        txtIpAddr_->setText(pick.address);
        return;
    }
    // The map first: rewriting it reloads the selected entry, which must not undo the pick below. The
    // map is written back after each rewritten entry, as the plate's list follows every change.
    if (updateAll) {
        // The rewrites are computed once, from the map as it was before the first is written. Each
        // one is a complete map text, and the last one stays.
        for (const QString& map : audioEntryRewrites(txtMapData_->text(), variant_.entryCount, pick))
            txtMapData_->setText(map);
    }
    applying_ = true;
    txtIpAddr_->setText(pick.address);
    cmboBoxType_->setCurrentIndex(pick.linnDs ? 1 : 0);
    txtRemRoom_->setText(spacedNumber(qint64(pick.bridgeRoom)));
    // The drop-down follows for rooms 2 to 1023 and otherwise keeps its choice; the text box above
    // takes the number in either case.
    if (cmboRemRoom_ && pick.bridgeRoom >= 2 && pick.bridgeRoom <= MapRoom::kLocal)
        cmboRemRoom_->setCurrentIndex(pick.bridgeRoom);
    // "All" and "Last Used" come before the channels in the list, so channel 4 sits at index 5.
    if (pick.bridgeChannel >= 1 && comboChannel_->count() > pick.bridgeChannel + 3)
        comboChannel_->setCurrentIndex(pick.bridgeChannel + 1);
    applying_ = false;
}

}  // namespace kestal

/*
 * Lets the user edit the ignore masks of one list entry and carries them from the boxes to the
 * room editor's flag string and on to the modules. Choosing a line or activating the window runs
 * updateIgnore, which first offers to save pending edits for the entry they belong to and then
 * refills the boxes. Saving stores the merged string in the editor before anything is sent,
 * because the programming step reads its masks back from there. This window or the editor may be
 * destroyed while a question is open, so QPointers are tested before either is used again.
 */
#include "ignore_window.h"

#include "channel_window.h"
#include "common/help.h"
#include "common/line_chosen_again.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/window_registry.h"
#include "flag_check_box.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "link/interface_address.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "placed_control.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kestal::rooms {

namespace {

// Measures are in twips. The mask frames start at 2160, 4320 and 6480, so the last ends at 8520,
// 120 short of the client width. The lowest box ends at 660 + 6 * 405 + 300 = 3390, inside the
// frame height of 3720.
constexpr int kClientWidth = 8640;
constexpr int kClientHeight = 3960;
constexpr int kFrameTop = 120;
constexpr int kFrameWidth = 2040;
constexpr int kFrameHeight = 3720;
constexpr int kFirstMaskFrameLeft = 2040;
constexpr int kBoxTop = 660;
constexpr int kBoxPitch = 405;
constexpr int kBoxHeight = 300;
constexpr int kInnerWidth = 1800;
constexpr int kListChannelsHelp = 1030;
constexpr int kMasksHelp = 2200;

constexpr const char* kBoxCaptions[kIgnoreBits] = {"Ignore All", "Off",     "Scene 1",     "Scene 2",
                                                   "Scene 3",    "Scene 4", "Fade Buttons"};

struct FrameDesign {
    const char* caption;
    const char* labelName;
    const char* checkName;
};
// Indexed by the value of IgnoreFrame, so the order must follow its enumerators.
constexpr FrameDesign kFrameDesigns[kIgnoreFrames] = {
    {"House Commands", "Label1", "Check1"},
    {"Group Commands", "Label2", "Check2"},
    {"Direct Commands", "Label3", "Check3"},
};

}  // namespace

IgnoreWindow::IgnoreWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    installHelpKey(this);
    list1_->addItem(QStringLiteral("ALL"));
    for (int channel = 1; channel <= kRoomChannels; ++channel)
        list1_->addItem(QString::number(channel));
    list1_->setCurrentRow(kAllChannels);
    prevSelection_ = kAllChannels;

    new LineChosenAgain(
        list1_, [this](int) { updateIgnore(); }, LineChosenAgain::Lines::Any);
    // The boxes only raise one shared flag; which entry the edits belong to is kept in
    // prevSelection_.
    for (const auto& frame : checks_) {
        for (FlagCheckBox* check : frame)
            new UserChange(check, [this](Qt::KeyboardModifiers) { ignoreChange_ = true; });
    }
    // QCheckBox::clicked is not emitted when code sets a box, which is why showBoxes calls
    // applyIgnoreAll itself.
    for (const IgnoreFrame frame : {IgnoreFrame::House, IgnoreFrame::Group})
        connect(box(frame, 0), &QCheckBox::clicked, this, [this, frame] { applyIgnoreAll(frame); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    new FormActivation(this, [this] { updateIgnore(); });
}

void IgnoreWindow::buildControls() {
    // This name has to match kIgnoreOptionsWindowName, by which the room editor hides and unloads
    // the window.
    setObjectName(QStringLiteral("Ignore"));
    setWindowTitle(QStringLiteral("Ignore Options"));
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    auto* frame3 = placed(new QGroupBox(QStringLiteral("Channel"), this), QStringLiteral("Frame3"), 120,
                          kFrameTop, 1800, kFrameHeight);
    list1_ = placed(new QListWidget(frame3), QStringLiteral("List1"), 120, 300, 1560, 2400);
    list1_->setToolTip(QStringLiteral("Which channels within the room are addressed"));
    command1_ = placed(new QPushButton(QStringLiteral("Update"), frame3), QStringLiteral("Command1"), 120,
                       2820, 1560, 360);
    command2_ = placed(new QPushButton(QStringLiteral("Ident"), frame3), QStringLiteral("Command2"), 120,
                       3240, 1560, 360);
    setHelpContext(list1_, kListChannelsHelp);
    setHelpContext(command2_, kListChannelsHelp);
    setHelpContext(command1_, kMasksHelp);

    for (int index = 0; index < kIgnoreFrames; ++index) {
        const FrameDesign& design = kFrameDesigns[index];
        auto* frame = placed(
            new QGroupBox(QString::fromLatin1(design.caption), this), QStringLiteral("Frame1_%1").arg(index),
            kFirstMaskFrameLeft + 120 + index * (kFrameWidth + 120), kFrameTop, kFrameWidth, kFrameHeight);
        placed(new QLabel(QStringLiteral("Don't respond to:"), frame), QString::fromLatin1(design.labelName),
               120, 300, kInnerWidth, 255);
        setHelpContext(frame, kMasksHelp);
        for (int bit = 0; bit < kIgnoreBits; ++bit) {
            checks_[index][bit] =
                placed(new FlagCheckBox(frame),
                       QStringLiteral("%1_%2").arg(QLatin1String(design.checkName)).arg(bit), 120,
                       kBoxTop + bit * kBoxPitch, kInnerWidth, kBoxHeight);
            checks_[index][bit]->setText(QString::fromLatin1(kBoxCaptions[bit]));
        }
    }
    box(IgnoreFrame::House, 0)->setToolTip(QStringLiteral("Don't respond to any House commands"));
    box(IgnoreFrame::Group, 0)->setToolTip(QStringLiteral("Don't respond to any Group commands"));
    // The direct byte has no "Ignore All" bit.
    box(IgnoreFrame::Direct, 0)->setText(QStringLiteral("Dummy"));
    // The hidden box still takes part in decoding and merging, so bit 0 of a stored direct mask
    // survives a save.
    box(IgnoreFrame::Direct, 0)->hide();
}

IgnoreBoxes IgnoreWindow::boxes() const {
    IgnoreBoxes values{};
    for (int frame = 0; frame < kIgnoreFrames; ++frame) {
        for (int bit = 0; bit < kIgnoreBits; ++bit)
            values[frame][bit] = checks_[frame][bit]->value();
    }
    return values;
}

void IgnoreWindow::showBoxes(const IgnoreBoxes& values) {
    for (int frame = 0; frame < kIgnoreFrames; ++frame) {
        for (int bit = 0; bit < kIgnoreBits; ++bit)
            checks_[frame][bit]->setValue(values[frame][bit]);
    }
    applyIgnoreAll(IgnoreFrame::House);
    applyIgnoreAll(IgnoreFrame::Group);
}

void IgnoreWindow::applyIgnoreAll(IgnoreFrame frame) {
    // A grayed box leaves the others enabled. Disabling does not change their values, so bits 1 to
    // 6 are still merged while "Ignore All" is checked.
    const bool ignoreAll = box(frame, 0)->value() == kFlagChecked;
    for (int bit = 1; bit < kIgnoreBits; ++bit)
        box(frame, bit)->setEnabled(!ignoreAll);
}

void IgnoreWindow::updateIgnore() {
    QPointer<IgnoreWindow> self(this);
    // Must come before the boxes are refilled: a save reads the widgets, which still hold the
    // edits made for prevSelection_.
    checkIgnoreChange();
    if (!self)
        return;
    // currentRow() is -1 when no line is current; that counts as "ALL".
    const int index = std::max(list1_->currentRow(), 0);
    showBoxes(decodeIgnoreBoxes(editorRoomFlags().value_or(QString()), index));
    prevSelection_ = index;
}

void IgnoreWindow::checkIgnoreChange() {
    if (!ignoreChange_)
        return;
    QPointer<IgnoreWindow> self(this);
    const MessageAnswer answer = showMessage(QStringLiteral("Save Changes?"), MessageButtons::YesNo,
                                             MessageIcon::Question, QStringLiteral("Changes"));
    if (!self)
        return;
    // saveIgnore clears ignoreChange_ itself. No member is touched after it returns, as the window
    // may be gone by then.
    if (answer == MessageAnswer::Yes)
        saveIgnore(prevSelection_);
    else
        ignoreChange_ = false;
}

void IgnoreWindow::flagsChanged() {
    QPointer<IgnoreWindow> self(this);
    updateIgnore();
    if (self)
        ignoreChange_ = false;
}

void IgnoreWindow::saveIgnore(int index) {
    // Cleared before the editor's string is set: if that change comes back through flagsChanged, a
    // flag still set would ask "Save Changes?" in the middle of the save.
    ignoreChange_ = false;
    ChannelWindow* editor = WindowRegistry::loaded<ChannelWindow>();
    if (!editor)
        return;
    const QString stored = editor->roomFlags();
    const QString merged = mergeIgnoreBoxes(stored, index, boxes());
    QPointer<IgnoreWindow> self(this);
    QPointer<ChannelWindow> editorAlive(editor);
    // A change the modules never got: the editor keeps the options as stored, and the boxes show them.
    const auto keepStored = [&] {
        if (editorAlive)
            editorAlive->setRoomFlags(stored);
        if (self) {
            showBoxes(decodeIgnoreBoxes(stored, index));
            ignoreChange_ = false;
        }
    };
    editor->setRoomFlags(merged);
    // Another upload under way owns the link, or the editor's row has no room addressed: the settings
    // are kept in the room and sent by the next Update or Refresh Room.
    if (!self || !editorAlive || ModuleUpload::refusesStart())
        return;
    const InterfaceTarget room = editorAlive->shownRoomTarget();
    if (!room.isValid())
        return;
    // A single channel, or "ALL" with equal masks, needs one pass of three bytes: index 0
    // addresses the whole room and writes channel 1's masks to it.
    if (index != kAllChannels || ignoreChannelsAlike(merged)) {
        // A line the link refused (its device is away; the user has been told) ends the change: the
        // editor keeps the options as stored, which the module still has, and the boxes show them.
        const quint64 refusedBefore = textsRefused();
        // Addresses the room along with the channel, so that a refusal shows in textsRefused()
        // before any module byte is tried. updateIgnoreChannel then sends the channel line again
        // ahead of its writes.
        sendTo(room, QStringLiteral("CHA:") + spacedNumber(qint64{index}));
        if (textsRefused() != refusedBefore) {
            keepStored();
            return;
        }
        updateIgnoreChannel(index, true, editorRoomFlags);
        return;
    }
    // Answering No leaves the merged string in the editor and programs nothing.
    const MessageAnswer answer = showMessage(
        QStringLiteral("Some channels have different settings.  Update each channel individually?"),
        MessageButtons::YesNo, MessageIcon::Question, QStringLiteral("Channels Differ"));
    if (!self || !editorAlive || answer != MessageAnswer::Yes)
        return;
    ModuleUpload upload({this, editorAlive.data()}, u"the ignore options",
                        QStringLiteral("Uploading Ignore Data"), kRoomChannels);
    if (!upload.started())
        return;
    // The question let other windows address the interface meanwhile.
    if (!editorAlive || !editorAlive->shownRoomTarget().isValid()) {
        upload.end();
        return;
    }
    // The two counters tell a refusal at the start from a later failure: more refusals with an
    // unchanged write count mean that nothing went out. If something was written before the upload
    // stopped, the merged string stays in the editor.
    const quint64 refusedBefore = textsRefused();
    const quint64 writtenBefore = deviceWriteCount();
    // The channel lines carry only a channel number, so the room has to be addressed first.
    addressInterfaceFor(editorAlive->shownRoomTarget());
    for (int channel = 1; channel <= kRoomChannels; ++channel) {
        upload.setValue(channel);
        updateIgnoreChannel(channel, true, editorRoomFlags);
        // Has to be tested before the next channel, whose call sets gTransferOk again.
        if (!gTransferOk)
            break;
    }
    upload.end();
    // The link refused the upload before anything of it went out (its device is away; the user has been
    // told): no module got the new options.
    if (textsRefused() != refusedBefore && deviceWriteCount() == writtenBefore)
        keepStored();
}

// Does not look at ignoreChange_, so Update without edits programs the entry again.
void IgnoreWindow::command1Click() {
    saveIgnore(std::max(list1_->currentRow(), 0));
}

void IgnoreWindow::command2Click() {
    // The channel of the room the editor shows.
    if (const ChannelWindow* editor = WindowRegistry::loaded<ChannelWindow>())
        addressInterfaceFor(editor->shownRoomTarget());
    sendCommandLine(QStringLiteral("ch:") + spacedNumber(qint64{std::max(list1_->currentRow(), 0)}));
    sendCommandLine(QStringLiteral("com 8"));
}

IgnoreWindow* showIgnoreWindow() {
    QPointer<IgnoreWindow> window = WindowRegistry::instance<IgnoreWindow>();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Looks the editor up on every call, so callers hold no pointer that could dangle. None makes
// updateIgnoreChannel stop, which an empty string from a living editor does not.
std::optional<QString> editorRoomFlags() {
    if (const ChannelWindow* editor = WindowRegistry::loaded<ChannelWindow>())
        return editor->roomFlags();
    return std::nullopt;
}

}  // namespace kestal::rooms

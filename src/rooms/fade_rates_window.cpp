/*
 * Shows a module's five fade parameters as sliders and writes them to the module, singly on
 * release or together from a button. The hidden text2_ holds the encoded string and is the hub: a
 * change to it moves the sliders through loadFadeRates(), and saveFadeRates() encodes the sliders
 * back into it and into the room editor's entry. gFadeRateChannel decides whom the window works
 * for and must be set before activation: negative for the main window's selection, 0 for the whole
 * room, above 0 for one channel. Calls to the link may outlast the window, hence the QPointer
 * checks after them.
 */
#include "fade_rates_window.h"

#include "channel_window.h"
#include "common/help.h"
#include "common/number_text.h"
#include "common/program_state.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/command_channel.h"
#include "link/interface_address.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "placed_control.h"
#include "shell/control_panel.h"
#include "shell/fader_slider.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace kestal::rooms {

namespace {

constexpr int kClientWidth = 7440;
constexpr int kClientHeight = 4860;
// The frames end at 1260 + 2760 = 4020, above the buttons at 4260. Inside, a slider ends at 300 +
// 1980 = 2280 and its caption takes 2340 to 2595.
constexpr int kFrameTop = 1260;
constexpr int kFrameHeight = 2760;
constexpr int kSliderTop = 300;
constexpr int kSliderHeight = 1980;
constexpr int kSliderWidth = 420;
constexpr int kColumnPitch = 1080;
// The first caption spans 750 to 1770 around this centre, clear of the FAST and SLOW labels, which
// end at 720. With a pitch of 1080 and captions of 1020, neighbours are 60 apart.
constexpr int kFirstColumnCentre = 1260;
constexpr int kCaptionWidth = 1020;
constexpr int kButtonTop = 4260;

constexpr int kWindowHelp = 5000;
constexpr int kSceneControlsHelp = 5010;
constexpr int kFaderControlsHelp = 5020;
constexpr int kSelectionHelp = 5030;
constexpr int kResetDefaultsHelp = 5040;

constexpr int kSceneControls = 2;  // Rate and Decay; the others are fader controls

struct SliderDesign {
    const char* caption;
    const char* labelName;
    const char* toolTip;
};
// Row n describes slider n, and buildControls() reads kFadeParameterOrder with the same index.
// Reordering one without the other would label a slider with another parameter's name.
constexpr SliderDesign kSliderDesigns[kFadeParameters] = {
    {"Rate", "Label5", "Changes the time taken fading between scenes"},
    {"Decay", "Label6", "Slows the fading near to the target"},
    {"Start Rate", "Rate", "Inital fade rate for manual fading"},
    {"Acceleration", "Label4", "Rate at which fading changes from start to max"},
    {"Max Rate", "Label7", "Fade rate if the fade button is held down"},
};

// The factory values "Reset Defaults" writes, and the positions it shows for them.
constexpr FadeValues kDefaultModuleValues = {20, 40, 43, 43, 31};
// Pairs with kDefaultModuleValues element by element, in slider order: the first slider shows 31
// while byte 20 is written. Neither table is calculated from the other, so change them together.
constexpr FadeValues kDefaultPositions = {31, 20, 81, 20, 59};

// Without a loaded control panel the headings stay and the panel's values are left blank. A
// channel of 0 or above comes from gFadeRateChannel instead of the panel.
QString selectionText() {
    const ControlPanel* panel = loadedControlPanel();
    QString text = QStringLiteral("House:") + (panel ? panel->houseInForce() : QString()) +
                   QStringLiteral(" Room:") + (panel ? panel->roomInForce() : QString()) +
                   QStringLiteral(" Channel:");
    if (gFadeRateChannel < 0)
        return text + (panel ? panel->selectedChannelText() : QString());
    if (gFadeRateChannel == 0)
        return text + QStringLiteral("All");
    return text + spacedNumber(qint64{gFadeRateChannel});
}

// The channel line the window's activation addresses its entry by.
QString fadeChannelLine() {
    // Callers check for a negative gFadeRateChannel first; here it would be written out as if it
    // were a channel number.
    return gFadeRateChannel == 0 ? QStringLiteral("cha:all")
                                 : QStringLiteral("cha:") + spacedNumber(qint64{gFadeRateChannel});
}

// The module the rates go to: the entry's channel of the room editor's room, or the main window's
// channel and room while the window works on no entry of the editor.
InterfaceTarget fadeRatesTarget() {
    // For the editor, the channel line is appended after the room's own lines. If the editor is
    // not loaded, the channel line is the whole target.
    if (gFadeRateChannel < 0)
        return mainWindowTarget();
    const ChannelWindow* editor = WindowRegistry::loaded<ChannelWindow>();
    QStringList lines = editor ? editor->shownRoomTarget().lines() : QStringList();
    return InterfaceTarget(lines << fadeChannelLine());
}

// Gives an empty string when the editor is not loaded, which formActivate() passes on to
// fadeRatesForEditing().
QString editorFadeRates(int entry) {
    const ChannelWindow* editor = WindowRegistry::loaded<ChannelWindow>();
    return editor ? editor->fadeRates(entry) : QString();
}

// A frame of sliders with FAST beside their tops and SLOW beside their bottoms.
QGroupBox* sliderFrame(QWidget* parent, const QString& name, const QString& caption, int left, int columns,
                       int helpContext) {
    // Two columns give 1260 + 1080 + 510 + 120 = 2970 and three give 4050. With margins of 120 the
    // pair ends at 7260, inside the window's 7440.
    const int width = kFirstColumnCentre + (columns - 1) * kColumnPitch + kCaptionWidth / 2 + 120;
    auto* frame = placed(new QGroupBox(caption, parent), name, left, kFrameTop, width, kFrameHeight);
    placed(new QLabel(QStringLiteral("FAST"), frame), name + QStringLiteral("_FAST"), 120, kSliderTop, 600,
           255);
    placed(new QLabel(QStringLiteral("SLOW"), frame), name + QStringLiteral("_SLOW"), 120,
           kSliderTop + kSliderHeight - 255, 600, 255);
    setHelpContext(frame, helpContext);
    return frame;
}

}  // namespace

// The controls come first because the connections need them. The built-in string is set last, once
// textChanged is connected, so that this first text already positions the sliders.
FadeRatesWindow::FadeRatesWindow(QWidget* parent) : QWidget(parent) {
    buildControls();
    installHelpKey(this);
    for (int slider = 0; slider < kFadeParameters; ++slider)
        new UserChange(sliders_[slider], [this, slider](Qt::KeyboardModifiers) { sliderReleased(slider); });
    // Runs for texts set by code too, such as those from formActivate() and saveFadeRates().
    // loadFadeRates() does not write text2_, so this cannot go round in a circle.
    connect(text2_, &QLineEdit::textChanged, this, [this] { loadFadeRates(); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(command3_, &QPushButton::clicked, this, [this] { saveFadeRates(); });
    connect(command4_, &QPushButton::clicked, this, [this] { loadFadeRates(); });
    connect(command5_, &QPushButton::clicked, this, [this] { command5Click(); });
    new FormActivation(
        this, [this] { formActivate(); }, [this] { formDeactivate(); });
    // The positions shown until a string is loaded: the modules' own defaults.
    text2_->setText(QString::fromLatin1(kBuiltInFadeRates));
}

void FadeRatesWindow::buildControls() {
    setObjectName(QStringLiteral("Advanced"));
    setWindowTitle(QStringLiteral("Fade Rates"));
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    setHelpContext(this, kWindowHelp);

    auto* title =
        placed(new QLabel(QStringLiteral("Fade Rates"), this), QStringLiteral("Label1"), 120, 120, 3000, 375);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    placed(new QLabel(QStringLiteral("Current Selection"), this), QStringLiteral("Label8"), 120, 540, 2400,
           255);
    text1_ = placed(new QLineEdit(QStringLiteral("Select Panel"), this), QStringLiteral("Text1"), 120, 810,
                    7200, 315);
    text1_->setEnabled(false);
    setHelpContext(text1_, kSelectionHelp);

    QGroupBox* scene = sliderFrame(this, QStringLiteral("Frame1"), QStringLiteral("Scene Controls"), 120,
                                   kSceneControls, kSceneControlsHelp);
    // The left edge is taken from the finished scene frame, whose width is in pixels and has to go
    // back to twips.
    QGroupBox* fader = sliderFrame(this, QStringLiteral("Frame2"), QStringLiteral("Fader Controls"),
                                   120 + pixelsToTwips(scene->width()) + 120,
                                   kFadeParameters - kSceneControls, kFaderControlsHelp);
    for (int slider = 0; slider < kFadeParameters; ++slider) {
        // Sliders 0 and 1 go in the scene frame, 2 to 4 in the fader frame, where columns start
        // again at 0. Slider 3, for example, is column 1 with its centre at 1260 + 1080 = 2340.
        QGroupBox* frame = slider < kSceneControls ? scene : fader;
        const int column = slider < kSceneControls ? slider : slider - kSceneControls;
        const int centre = kFirstColumnCentre + column * kColumnPitch;
        const SliderDesign& design = kSliderDesigns[slider];
        auto* control = placed(new FaderSlider(frame), QStringLiteral("Slider%1").arg(slider + 1),
                               centre - kSliderWidth / 2, kSliderTop, kSliderWidth, kSliderHeight);
        // Position 0, the fastest, at the top.
        control->setRange(0, fadeRange(kFadeParameterOrder[slider]));
        control->setInvertedAppearance(true);
        // Goes with the inverted appearance: without it, Page Up or the wheel turned up would
        // raise the value and so move the handle down.
        control->setInvertedControls(true);
        control->setToolTip(QString::fromLatin1(design.toolTip));
        sliders_[slider] = control;
        auto* caption = placed(new QLabel(QString::fromLatin1(design.caption), frame),
                               QString::fromLatin1(design.labelName), centre - kCaptionWidth / 2,
                               kSliderTop + kSliderHeight + 60, kCaptionWidth, 255);
        caption->setAlignment(Qt::AlignHCenter);
    }

    command5_ = placed(new QPushButton(QStringLiteral("Update All"), this), QStringLiteral("Command5"), 120,
                       kButtonTop, 1500, 420);
    command1_ = placed(new QPushButton(QStringLiteral("Reset Defaults"), this), QStringLiteral("Command1"),
                       1740, kButtonTop, 1800, 420);
    command1_->setToolTip(
        QStringLiteral("Pressing this button resets the current selection to factory values"));
    setHelpContext(command1_, kResetDefaultsHelp);
    command2_ = placed(new QPushButton(QStringLiteral("Help"), this), QStringLiteral("Command2"), 3660,
                       kButtonTop, 1200, 420);

    // Kept out of sight: the string being edited and the buttons that save and load it.
    text2_ = placed(new QLineEdit(this), QStringLiteral("Text2"), 120, kClientHeight + 120, 1800, 315);
    command3_ = placed(new QPushButton(QStringLiteral("save"), this), QStringLiteral("Command3"), 2040,
                       kClientHeight + 120, 900, 315);
    command4_ = placed(new QPushButton(QStringLiteral("load"), this), QStringLiteral("Command4"), 3060,
                       kClientHeight + 120, 900, 315);
    // These lie below the designed client height, but enlarging the window would uncover them, so
    // they are hidden as well.
    for (QWidget* hidden : std::initializer_list<QWidget*>{text2_, command3_, command4_})
        hidden->hide();
}

// Raw slider positions. They may differ from what the string can hold until saveFadeRates() has
// snapped them.
FadeValues FadeRatesWindow::positions() const {
    FadeValues values{};
    for (int slider = 0; slider < kFadeParameters; ++slider)
        values[slider] = sliders_[slider]->value();
    return values;
}

QString FadeRatesWindow::fadeRateText() const {
    return text2_->text();
}

// With a negative channel, the string and sliders stay as they were and no line is sent. Otherwise
// the entry's string is loaded together with that of entry 0. If the resulting text equals the one
// already in text2_, no textChanged comes and the sliders do not move.
void FadeRatesWindow::formActivate() {
    uploadBusy_ = false;
    text1_->setText(selectionText());
    if (gFadeRateChannel >= 0)
        sendCommandLine(fadeChannelLine());
    text1_->setEnabled(true);
    if (gFadeRateChannel >= 0)
        text2_->setText(fadeRatesForEditing(editorFadeRates(gFadeRateChannel), editorFadeRates(0)));
}

void FadeRatesWindow::formDeactivate() {
    text1_->setText(QStringLiteral("Select Panel"));
    text1_->setEnabled(false);
    // While an upload runs, losing activation must neither hide the window nor reset
    // gFadeRateChannel, since the upload and the saving after it still use that channel. With a
    // negative channel the window simply stays open.
    if (gFadeRateChannel >= 0 && !uploadBusy_) {
        gFadeRateChannel = -1;
        hide();
    }
}

// A string that cannot be decoded leaves the sliders untouched. Each byte is turned into a
// position by the rule of its own parameter.
void FadeRatesWindow::loadFadeRates() {
    const std::optional<FadeValues> bytes = decodeFadeRateBytes(text2_->text());
    if (!bytes)
        return;
    for (int slider = 0; slider < kFadeParameters; ++slider)
        sliders_[slider]->setValue(fadePositionForEditing(kFadeParameterOrder[slider], (*bytes)[slider]));
}

void FadeRatesWindow::saveFadeRates() {
    const QString text = encodeFadeRates(positions());
    QPointer<FadeRatesWindow> self(this);
    // If the text differs from the old one, textChanged runs loadFadeRates() before setText()
    // returns, and that snaps the sliders. The editor then gets the same local copy, so both hold
    // one string.
    text2_->setText(text);
    if (gFadeRateChannel < 0 || !self)
        return;
    if (ChannelWindow* editor = WindowRegistry::loaded<ChannelWindow>())
        editor->setFadeRates(gFadeRateChannel, text);
}

// Addresses the module, sends the parameter's address, then its value, and keeps the rates at the
// end. The order matters: a refused line stops the rest, and saving comes last so that a refused
// change does not reach the string or the room.
void FadeRatesWindow::sliderReleased(int slider) {
    QPointer<FadeRatesWindow> self(this);
    // Another upload under way owns the link: its lines must not be split by these. The rates are kept
    // in the room and sent by the next Update All.
    if (ModuleUpload::refusesStart()) {
        saveFadeRates();
        return;
    }
    const FadeParameter parameter = kFadeParameterOrder[slider];
    // The module gets the position the stored rates give back, as the slider shows once they are kept.
    const std::optional<FadeValues> bytes = decodeFadeRateBytes(encodeFadeRates(positions()));
    // If the round trip through the string yields nothing, the slider's own position is used.
    const int position =
        bytes ? fadePositionForEditing(parameter, (*bytes)[slider]) : sliders_[slider]->value();
    const int value = fadeModuleValue(parameter, position);
    // A line the link refused (its device is away; the user has been told) ends the change: the
    // sliders show the rates as stored, which the module still has, and the room keeps them.
    const quint64 refusedBefore = textsRefused();
    // The refusal count is taken before this call, so a refusal while addressing also holds back
    // the two lines below.
    addressInterfaceFor(fadeRatesTarget());
    if (!self)
        return;
    // The value line is sent after the address line has been accepted, because a value without its
    // address would not belong to this parameter.
    if (textsRefused() == refusedBefore)
        sendCommandLine(QStringLiteral("add:") + plainNumber(qint64{fadeModuleAddress(parameter)}));
    if (textsRefused() == refusedBefore)
        sendCommandLine(QStringLiteral("dat:") + spacedNumber(qint64{value}));
    if (!self)
        return;
    if (textsRefused() != refusedBefore) {
        // text2_ still has the old string. Setting it again would emit no signal, so the sliders
        // are moved back by a direct call.
        loadFadeRates();
        return;
    }
    saveFadeRates();
}

// Sends the five positions as shown and leaves the string and the editor's entry alone.
// uploadBusy_ covers the whole block, including the destruction of the upload object at its
// closing brace, so that formDeactivate() does not hide the window meanwhile.
void FadeRatesWindow::command5Click() {
    QPointer<FadeRatesWindow> self(this);
    uploadBusy_ = true;
    {
        ModuleUpload upload({this}, u"the fade rates", QStringLiteral("Uploading Fade Rates"),
                            kFadeParameters, 1);
        if (upload.started() && self)
            addressInterfaceFor(fadeRatesTarget());
        // The window and the upload are checked again before each byte, since the previous write
        // may have ended either. Reading sliders_ after the window is gone would touch freed
        // memory.
        for (int slider = 0; upload.started() && self && slider < kFadeParameters; ++slider) {
            const FadeParameter parameter = kFadeParameterOrder[slider];
            writeEepromByte(fadeModuleAddress(parameter),
                            fadeModuleValue(parameter, sliders_[slider]->value()));
            upload.setValue(slider + 1);
        }
        upload.end();
    }
    if (self)
        uploadBusy_ = false;
}

// Writes the factory bytes and moves each slider after its byte. Both counters are read once the
// upload has started but before addressing, so that they cover each line this reset sends.
void FadeRatesWindow::command1Click() {
    QPointer<FadeRatesWindow> self(this);
    uploadBusy_ = true;
    quint64 refusedBefore = 0;
    quint64 writtenBefore = 0;
    {
        ModuleUpload upload({this}, u"the default fade rates", QStringLiteral("Resetting Default Fade Rates"),
                            kFadeParameters, 1);
        if (!upload.started()) {
            // This early return has to clear the flag itself; left set, it would keep
            // formDeactivate() from hiding the window until the next activation.
            uploadBusy_ = false;
            return;
        }
        refusedBefore = textsRefused();
        writtenBefore = deviceWriteCount();
        if (self)
            addressInterfaceFor(fadeRatesTarget());
        for (int slider = 0; self && slider < kFadeParameters; ++slider) {
            writeEepromByte(fadeModuleAddress(kFadeParameterOrder[slider]), kDefaultModuleValues[slider]);
            // The write may have destroyed the window, and the next line uses its sliders.
            if (!self)
                break;
            sliders_[slider]->setValue(kDefaultPositions[slider]);
            upload.setValue(slider + 1);
        }
        upload.end();
    }
    if (!self)
        return;
    uploadBusy_ = false;
    // The link refused the reset before anything of it went out (its device is away; the user has been
    // told): the module keeps its rates, and so do the sliders and the room.
    if (textsRefused() != refusedBefore && deviceWriteCount() == writtenBefore) {
        // The loop has already moved the sliders to the defaults, so they are put back from
        // text2_, which the reset has not changed yet.
        loadFadeRates();
        return;
    }
    // Also reached when a later line was refused after something had gone out: the defaults are
    // then kept in the string and the editor's entry.
    saveFadeRates();
}

// Help is shown for the focused control of this window. With no focus, or focus in another window,
// it falls back to the Help button.
void FadeRatesWindow::command2Click() {
    QWidget* focused = QApplication::focusWidget();
    showContextHelp(focused && focused->window() == this ? focused : command2_);
}

// Activation leads to formActivate(), which reads gFadeRateChannel, so callers set the channel
// first. raise() brings forward a window that was already open behind others.
FadeRatesWindow* showFadeRatesWindow() {
    QPointer<FadeRatesWindow> window = WindowRegistry::instance<FadeRatesWindow>();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace kestal::rooms

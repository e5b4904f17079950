/*
 * Lets the user choose a KIV4's ballast interface, profile, dimming mode and relay inhibit, and
 * writes them to the modules. The buttons themselves hold the choices; settings() reads them when
 * Update is clicked, and cmdUpdateClick() sends the result under a TransferGuard. The click
 * handlers keep the profile buttons in line with the interface and the Change Profile box. The
 * house, room and channel shown come from the control panel and are refreshed on activation.
 */
#include "kiv4_options_window.h"

#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/module_upload.h"
#include "link/transfer_guard.h"
#include "shell/control_panel.h"
#include "shell/main_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace kestal {

namespace {

// Sizes and positions are in twips, 1440 to the inch, so the client area is 4.5 by 2.75 inches.
constexpr int kClientWidth = 6480;
constexpr int kClientHeight = 3960;
constexpr int kOptionHeight = 285;

QString currentSelectionText() {
    // Without a loaded control panel the three labels are still shown, with nothing after them.
    const ControlPanel* panel = loadedControlPanel();
    return QStringLiteral("House:") + (panel ? panel->houseInForce() : QString()) + QStringLiteral(" Room:") +
           (panel ? panel->roomInForce() : QString()) + QStringLiteral(" Channel:") +
           (panel ? panel->selectedChannelText() : QString());
}

}  // namespace

Kiv4OptionsWindow::Kiv4OptionsWindow(QWidget* parent) : QWidget(parent) {
    buildControls();
    for (int i = 0; i < int(option1_.size()); ++i)
        connect(option1_[i], &QRadioButton::clicked, this, [this, i] { option1Click(i); });
    connect(check1_, &QCheckBox::clicked, this, [this] { check1Click(); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { cmdUpdateClick(); });
    new FormActivation(this, [this] { formActivate(); });

    // setChecked() does not emit clicked, so the handlers are called by hand to bring the profile
    // buttons into line. The window starts with 1-10V, the profile on Enable and both profile
    // buttons greyed. No dimming mode is chosen here.
    option1_[0]->setChecked(true);
    option1Click(0);
    check1_->setChecked(false);
    check1Click();
}

void Kiv4OptionsWindow::buildControls() {
    setObjectName(QStringLiteral("frmKiv4Opt"));
    setWindowTitle(QStringLiteral("KIV4 Options"));
    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    auto* frame1 = placed(new QGroupBox(QStringLiteral("KIV4F Mode"), this), QStringLiteral("Frame1"), 120,
                          120, 2760, 2760);
    // The order matters: settings() and option1Click() go by the index, so moving a text here
    // without changing them would send a different interface from the one shown.
    const char* interfaces[] = {"1-10V ", "DALI", "DSI"};
    // The rows start at 300, 630 and 960; the last ends at 1245, just above the Profile Control
    // frame at 1320.
    for (int i = 0; i < int(option1_.size()); ++i)
        option1_[i] = placed(new QRadioButton(QString::fromLatin1(interfaces[i]), frame1),
                             QStringLiteral("Option1_%1").arg(i), 240, 300 + 330 * i, 2280, kOptionHeight);

    auto* frame2 = placed(new QGroupBox(QStringLiteral("Profile Control"), frame1), QStringLiteral("Frame2"),
                          120, 1320, 2520, 1320);
    const char* profileChoices[] = {"Enable", "Disable"};
    // Side by side: the second button starts at 1320 and ends at 2460, inside the frame's width of
    // 2520.
    for (int i = 0; i < int(option2_.size()); ++i)
        option2_[i] = placed(new QRadioButton(QString::fromLatin1(profileChoices[i]), frame2),
                             QStringLiteral("Option2_%1").arg(i), 120 + 1200 * i, 300, 1140, kOptionHeight);
    check1_ = placed(new QCheckBox(QStringLiteral("Change Profile"), frame2), QStringLiteral("Check1"), 120,
                     780, 2280, kOptionHeight);
    check1_->setToolTip(QStringLiteral("Normally the Profile is disabled for DALI and DSI modes"));

    auto* dimMode = placed(new QGroupBox(QStringLiteral("Dimming Mode"), this), QStringLiteral("frmDimMode"),
                           3000, 120, 3360, 1380);
    // Each entry is a caption and its tooltip, in the index order settings() reads.
    const char* dimModes[][2] = {
        {"Auto Detect (Recommended)", "KIV4 detects load type and adjusts the mode automatically"},
        {"Leading Edge", "Use for inductive loads e.g. wire wound transformers"},
        {"Trailing Edge", "For tungsten, electronic transformers and other non-inductive loads"},
    };
    for (int i = 0; i < int(optDimMode_.size()); ++i) {
        optDimMode_[i] =
            placed(new QRadioButton(QString::fromLatin1(dimModes[i][0]), dimMode),
                   QStringLiteral("optDimMode_%1").arg(i), 120, 300 + 330 * i, 3120, kOptionHeight);
        optDimMode_[i]->setToolTip(QString::fromLatin1(dimModes[i][1]));
    }

    auto* relay = placed(new QGroupBox(QStringLiteral("Relay Options"), this), QStringLiteral("frmRelay"),
                         3000, 1620, 3360, 780);
    chkRelayInhibit_ = placed(new QCheckBox(QStringLiteral("Relay Inhibit"), relay),
                              QStringLiteral("chkRelayInhibit"), 120, 330, 2280, kOptionHeight);

    placed(new QLabel(QStringLiteral("Current Selection"), this), QStringLiteral("Label8"), 120, 3000, 2400,
           255);
    text1_ = placed(new QLineEdit(this), QStringLiteral("Text1"), 120, 3300, 4080, 315);
    // Read-only because the text merely repeats the control panel's selection; formActivate()
    // fills it.
    text1_->setReadOnly(true);
    text1_->setToolTip(QStringLiteral("\"Edit these values in the Kivo Panel"));
    cmdUpdate_ = placed(new QPushButton(QStringLiteral("Update"), this), QStringLiteral("cmdUpdate"), 4440,
                        3240, 1920, 420);

    // Each set of option buttons is one choice: clicking the chosen one keeps it.
    addChoiceGroup({option1_[0], option1_[1], option1_[2]});
    addChoiceGroup({option2_[0], option2_[1]});
    addChoiceGroup({optDimMode_[0], optDimMode_[1], optDimMode_[2]});
}

// A QButtonGroup is exclusive by default, so checking one button in code also clears the others,
// which option1Click() relies on. The window owns the group.
void Kiv4OptionsWindow::addChoiceGroup(std::initializer_list<QRadioButton*> buttons) {
    auto* choice = new QButtonGroup(this);
    for (QRadioButton* button : buttons)
        choice->addButton(button);
}

// A choice without a ticked button leaves the default of Kiv4Settings in place. That is also how
// 1-10V is passed on, as no branch names it. profileDisabled is filled in even when Change Profile
// is off, so it has to be read together with changeProfile.
Kiv4Settings Kiv4OptionsWindow::settings() const {
    Kiv4Settings settings;
    if (optDimMode_[0]->isChecked())
        settings.dimMode = Kiv4DimMode::AutoDetect;
    else if (optDimMode_[1]->isChecked())
        settings.dimMode = Kiv4DimMode::LeadingEdge;
    else if (optDimMode_[2]->isChecked())
        settings.dimMode = Kiv4DimMode::TrailingEdge;
    if (option1_[1]->isChecked())
        settings.ballastInterface = Kiv4Interface::Dali;
    else if (option1_[2]->isChecked())
        settings.ballastInterface = Kiv4Interface::Dsi;
    settings.relayInhibit = chkRelayInhibit_->isChecked();
    settings.changeProfile = check1_->isChecked();
    settings.profileDisabled = option2_[1]->isChecked();
    return settings;
}

void Kiv4OptionsWindow::formActivate() {
    text1_->setText(currentSelectionText());
    text1_->setEnabled(true);
}

// Clicking DALI (index 1) selects Disable, and clicking 1-10V selects Enable. This replaces a
// profile choice made earlier, even when the clicked interface was already chosen, and works while
// the profile buttons are greyed.
void Kiv4OptionsWindow::option1Click(int index) {
    // DALI and DSI ballasts normally run without the profile.
    option2_[index == 0 ? 0 : 1]->setChecked(true);
}

// Only the enabled state changes; the selected profile button stays selected and is still read by
// settings().
void Kiv4OptionsWindow::check1Click() {
    for (QRadioButton* choice : option2_)
        choice->setEnabled(check1_->isChecked());
}

void Kiv4OptionsWindow::cmdUpdateClick() {
    // Another upload owns the link until it ends.
    if (ModuleUpload::refusesStart())
        return;
    // The window may be destroyed while the settings are being written, so the pointer is tested
    // before the message uses this as its parent scope.
    QPointer<Kiv4OptionsWindow> self(this);
    TransferGuard guard({this});
    addressMainWindowModules();
    // settings() is evaluated before the write begins, so a click made during the write does not
    // alter what is sent.
    const bool written = writeKiv4Settings(settings());
    // Ended before the message box, so the guard does not stay in force while the message waits
    // for an answer.
    guard.end();
    if (written && self)
        showMessage(QStringLiteral("Settings updated"), MessageButtons::Ok, MessageIcon::Information,
                    QStringLiteral("Information"));
}

// Raising and activating matter when the window is already open behind others: show() alone would
// leave it there.
void showKiv4OptionsWindow() {
    Kiv4OptionsWindow* window = WindowRegistry::instance<Kiv4OptionsWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

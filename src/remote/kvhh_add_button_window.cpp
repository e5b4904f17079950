/*
 * Asks for a button id and a name and passes them to the audio editor, which does the storing. The
 * zone and source are read from KvhhAudioWindow at each press of "Add" and not kept here, so the
 * user can change them there between additions.
 */
#include "kvhh_add_button_window.h"

#include "audio_zone_rules.h"
#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "kvhh_audio_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestal {

namespace {

constexpr int kWindowWidth = 4020;
constexpr int kWindowHeight = 1620;

}  // namespace

KvhhAddButtonWindow::KvhhAddButtonWindow(QWidget* parent) : ReloadingWindow(parent) {
    setObjectName(QStringLiteral("frmKVHHAddButton"));
    setWindowTitle(QStringLiteral("Add Virtual Button"));
    label3_ =
        placed(new QLabel(QStringLiteral("Button ID"), this), QStringLiteral("Label3"), 120, 210, 1080, 255);
    combo1_ = placed(new QComboBox(this), QStringLiteral("Combo1"), 1200, 180, 2700, 315);
    label3_->setBuddy(combo1_);
    label4_ = placed(new QLabel(QStringLiteral("Name"), this), QStringLiteral("Label4"), 120, 630, 1080, 255);
    text4_ = placed(new QLineEdit(this), QStringLiteral("Text4"), 1200, 600, 2700, 315);
    label4_->setBuddy(text4_);
    command1_ = placed(new QPushButton(QStringLiteral("Add"), this), QStringLiteral("Command1"), 1200, 1080,
                       1200, 375);
    command2_ = placed(new QPushButton(QStringLiteral("Quit"), this), QStringLiteral("Command2"), 2700, 1080,
                       1200, 375);
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
}

KvhhAddButtonWindow::~KvhhAddButtonWindow() = default;

void KvhhAddButtonWindow::formLoad() {
    combo1_->clear();
    combo1_->addItems(buttonIdEntries());
    // Filling an empty combo box selects its first entry; this puts it back to no choice.
    combo1_->setCurrentIndex(-1);
    text4_->setText(QStringLiteral("New Button"));
}

void KvhhAddButtonWindow::command1Click() {
    auto* audio = WindowRegistry::instance<KvhhAudioWindow>();
    // chosenSource() gives -1 both when no source is picked and when the audio editor is not
    // loaded, so this one test covers both. Sources count from 0, which makes 0 a valid choice.
    const int source = audio->chosenSource();
    if (source < 0) {
        showMessage(QStringLiteral("Please select a source"), MessageButtons::Ok, MessageIcon::Critical,
                    QStringLiteral("Trouble"));
        return;
    }
    // False means that the editor's own pending edits could not be saved or that the insert
    // failed. The fields are left as they are either way, so the user can try again or add a
    // similar button.
    if (!audio->addVirtualButton(audio->currentZone(), source, buttonIdOfEntry(combo1_->currentIndex()),
                                 text4_->text()))
        showMessage(QStringLiteral("Problem adding record."), MessageButtons::Ok, MessageIcon::Critical,
                    QStringLiteral("Trouble"));
}

void KvhhAddButtonWindow::command2Click() {
    hide();
}

}  // namespace kestal

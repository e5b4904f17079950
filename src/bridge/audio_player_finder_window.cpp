#include "audio_player_finder_window.h"

#include "bridge_seams.h"
#include "common/audio_player_finder.h"
#include "common/form_activation.h"
#include "common/program_state.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

constexpr int kWidth = 5400;
constexpr int kHeight = 3900;
constexpr int kMargin = 120;
const QString kNothingFound = QStringLiteral("Nothing Found.");
const QString kPlateOriginator = QStringLiteral("CANPLATE");

}  // namespace

AudioPlayerFinderWindow::AudioPlayerFinderWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmSonosFinder"));
    setWindowTitle(gLinnSupportEnabled ? QStringLiteral("Audio Player Finder")
                                       : QStringLiteral("Sonos® Finder"));
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kHeight));
    lstSonos_ = placed(new QListWidget(this), QStringLiteral("lstSonos"), kMargin, kMargin,
                       kWidth - 2 * kMargin, kHeight - 720);
    lstSonos_->setToolTip(QStringLiteral("Double click to select device"));
    chkUpdateAll_ = placed(new QCheckBox(QStringLiteral("Update all maps on current plate"), this),
                           QStringLiteral("chkUpdateAll"), kMargin, kHeight - 480, kWidth - 2 * kMargin, 315);
    txtOriginator_ = new QLineEdit(this);
    txtOriginator_->setObjectName(QStringLiteral("txtOriginator"));
    txtOriginator_->hide();
    cmdDiscover_ = new QPushButton(QStringLiteral("Discover"), this);
    cmdDiscover_->setObjectName(QStringLiteral("cmdDiscover"));
    cmdDiscover_->hide();
    connect(cmdDiscover_, &QPushButton::clicked, this, [this] { discover(); });
    connect(lstSonos_, &QListWidget::itemDoubleClicked, this, [this] { picked(); });
    new FormActivation(this, [this] { activated(); });
    discover();
}

QString AudioPlayerFinderWindow::originator() const {
    return txtOriginator_->text();
}

void AudioPlayerFinderWindow::discover() {
    lstSonos_->clear();
    if (bridgeSeams().findAudioPlayers)
        lstSonos_->addItems(bridgeSeams().findAudioPlayers());
    if (lstSonos_->count() == 0)
        lstSonos_->addItem(kNothingFound);
}

void AudioPlayerFinderWindow::activated() {
    if (originator() == kPlateOriginator) {
        chkUpdateAll_->show();
    } else {
        chkUpdateAll_->setChecked(false);
        chkUpdateAll_->hide();
    }
}

void AudioPlayerFinderWindow::picked() {
    const QListWidgetItem* item = lstSonos_->currentItem();
    const std::optional<AudioPlayerPick> pick = audioPlayerFromLine(item ? item->text() : QString());
    if (!pick) {
        WindowRegistry::unload(this);
        return;
    }
    QPointer<AudioPlayerFinderWindow> self(this);
    deliverAudioPick(originator(), *pick, chkUpdateAll_->isChecked());
    if (self)
        hide();
}

void showAudioPlayerFinder(const QString& originator) {
    auto* finder = WindowRegistry::instance<AudioPlayerFinderWindow>();
    finder->findChild<QLineEdit*>(QStringLiteral("txtOriginator"))->setText(originator);
    finder->show();
    finder->raise();
    finder->activateWindow();
}

}  // namespace kestal

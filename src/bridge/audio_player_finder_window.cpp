/*
 * Lists each player an AudioPlayerSearch reports and turns a double click on a line into an
 * AudioPlayerPick for the originator. The constructor starts the first search; its lines arrive
 * later through playerFound, and the ended signal adds a placeholder if none came. Picking a
 * player only hides the window, so the list stays for the next opening. An empty pick asks the
 * registry to unload it, and closing stops the search and schedules deletion.
 */
#include "audio_player_finder_window.h"

#include "audio_player_search.h"
#include "common/audio_player_finder.h"
#include "common/program_state.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "player_description_client.h"
#include "shell/device_identity.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

constexpr int kWidth = 5400;
constexpr int kHeight = 3900;
constexpr int kMargin = 120;
// Doubles as a marker: picked() compares a line with this text. No player line can equal it, since
// those start with an address and a colon.
const QString kNothingFound = QStringLiteral("Nothing Found.");
// The kind a line's search reply named travels with the line.
constexpr int kLinnDsRole = Qt::UserRole;

}  // namespace

AudioPlayerFinderWindow::AudioPlayerFinderWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), search_(new AudioPlayerSearch(playerDescriptionClient(), this)) {
    setObjectName(QStringLiteral("frmSonosFinder"));
    setWindowTitle(gLinnSupportEnabled ? QStringLiteral("Audio Player Finder")
                                       : QStringLiteral("Sonos® Finder"));
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kHeight));
    // In twips the list ends at 120 + 3180 = 3300 and the check box starts at 3420, which keeps
    // one margin between them.
    lstSonos_ = placed(new QListWidget(this), QStringLiteral("lstSonos"), kMargin, kMargin,
                       kWidth - 2 * kMargin, kHeight - 720);
    lstSonos_->setToolTip(QStringLiteral("Double click to select device"));
    // Mouse events of an item view go to its viewport, so a filter on the list itself would miss
    // the double click.
    lstSonos_->viewport()->installEventFilter(this);
    chkUpdateAll_ = placed(new QCheckBox(QStringLiteral("Update all maps on current plate"), this),
                           QStringLiteral("chkUpdateAll"), kMargin, kHeight - 480, kWidth - 2 * kMargin, 315);
    // Hidden store of the tag. showAudioPlayerFinder() looks it up by object name and uses the
    // result unchecked, so the name must match there.
    txtOriginator_ = new QLineEdit(this);
    txtOriginator_->setObjectName(QStringLiteral("txtOriginator"));
    txtOriginator_->hide();
    cmdDiscover_ = new QPushButton(QStringLiteral("Discover"), this);
    cmdDiscover_->setObjectName(QStringLiteral("cmdDiscover"));
    cmdDiscover_->hide();
    connect(cmdDiscover_, &QPushButton::clicked, this, [this] { discover(); });
    connect(search_, &AudioPlayerSearch::playerFound, this, &AudioPlayerFinderWindow::playerFound);
    connect(search_, &AudioPlayerSearch::ended, this, &AudioPlayerFinderWindow::searchEnded);
    new FormActivation(this, [this] { activated(); });
    discover();
}

QString AudioPlayerFinderWindow::originator() const {
    return txtOriginator_->text();
}

void AudioPlayerFinderWindow::discover() {
    lstSonos_->clear();
    search_->start(gLinnSupportEnabled);
}

void AudioPlayerFinderWindow::playerFound(const QString& line, bool linnDs) {
    auto* item = new QListWidgetItem(line, lstSonos_);
    item->setData(kLinnDsRole, linnDs);
}

void AudioPlayerFinderWindow::searchEnded() {
    if (lstSonos_->count() == 0)
        lstSonos_->addItem(kNothingFound);
}

void AudioPlayerFinderWindow::activated() {
    if (originator() == QLatin1String(kPlateOriginator)) {
        chkUpdateAll_->show();
    } else {
        // picked() passes the check state on for every originator, so a tick left from a plate
        // must not outlive its visible box.
        chkUpdateAll_->setChecked(false);
        chkUpdateAll_->hide();
    }
}

bool AudioPlayerFinderWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double click anywhere in the list picks; on no line it is the empty pick.
    if (watched == lstSonos_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        picked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AudioPlayerFinderWindow::closeEvent(QCloseEvent* event) {
    search_->stop();
    WindowRegistry::forget(this);
    // The window is still inside its own event handler, so deletion waits for the event loop.
    deleteLater();
    QWidget::closeEvent(event);
}

void AudioPlayerFinderWindow::picked() {
    const QList<QListWidgetItem*> selected = lstSonos_->selectedItems();
    const QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    if (!item || item->text() == kNothingFound) {
        WindowRegistry::unload(this);
        return;
    }
    const QString line = item->text();
    AudioPlayerPick pick;
    pick.address = line.left(line.indexOf(u':'));
    pick.linnDs = item->data(kLinnDsRole).toBool();
    pick.bridgeRoom = gBridgeRoom;
    pick.bridgeChannel = gBridgeChannel;
    // Delivery runs code of other windows, which may end with this finder deleted; hide() must
    // then not run.
    QPointer<AudioPlayerFinderWindow> self(this);
    if (originator() != QLatin1String(kNoOriginator))
        deliverAudioPick(originator(), pick, chkUpdateAll_->isChecked());
    if (self)
        hide();
}

void showAudioPlayerFinder(const QString& originator) {
    auto* finder = WindowRegistry::instance<AudioPlayerFinderWindow>();
    // The tag goes in before show(), so that activated() already sees the new originator when it
    // sets up the check box.
    finder->findChild<QLineEdit*>(QStringLiteral("txtOriginator"))->setText(originator);
    finder->show();
    finder->raise();
    finder->activateWindow();
}

}  // namespace kestal

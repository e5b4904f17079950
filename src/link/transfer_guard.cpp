#include "transfer_guard.h"

#include "common/message_box.h"
#include "input_while_busy/input_while_busy.h"
#include "interface_address.h"
#include "link_state.h"
#include "reply_wait.h"
#include "stray_transfer.h"
#include "uploading_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace kestal {

namespace {

// The transfers under way, the innermost last (a transfer started from a handler that runs inside
// another's wait ends first), and what was held for their end.
struct GuardState {
    QList<TransferGuard*> running;
    // The question was answered Yes: the transfers under way are stopping, further requests wait for them
    // without asking again.
    bool cancelConfirmed = false;
    // That Yes cancelled through the progress dialog's Cancel, which holds until the transfer ends.
    bool transferCancelled = false;
    QList<QPointer<QWidget>> closesHeld;
    std::function<void()> quitHeld;
    // Counts resets, so that a release posted before one does nothing after it.
    quint64 generation = 0;
};

GuardState& state() {
    static GuardState s;
    return s;
}

// Runs what was held once no transfer runs any more: the windows close as their close box closes them,
// then the program ends.
void releaseHeldRequests() {
    GuardState& s = state();
    if (!s.running.isEmpty())
        return;
    const QList<QPointer<QWidget>> closes = std::exchange(s.closesHeld, {});
    const std::function<void()> quit = std::exchange(s.quitHeld, {});
    for (const QPointer<QWidget>& window : closes) {
        // One closed meanwhile by other means stays closed.
        if (window && window->isVisible())
            window->close();
    }
    if (quit)
        quit();
}

// After the handler that ran the transfer has returned: the window it belongs to may go away then.
void postRelease() {
    if (state().closesHeld.isEmpty() && !state().quitHeld)
        return;
    const quint64 generation = state().generation;
    QTimer::singleShot(0, QCoreApplication::instance(), [generation] {
        if (state().generation == generation)
            releaseHeldRequests();
    });
}

}  // namespace

// One filter for every guarded window: it stays valid while a question it asked is up, whatever the
// transfers do meanwhile.
class TransferCloseFilter : public QObject {
  public:
    using QObject::QObject;

    static TransferCloseFilter* instance() {
        static QPointer<TransferCloseFilter> filter;
        if (!filter)
            filter = new TransferCloseFilter(QCoreApplication::instance());
        return filter;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        QPointer<QWidget> window = static_cast<QWidget*>(watched);
        if (!TransferGuard::anyGuards(window))
            return false;
        // The question belongs to the transfer, wherever the close came from.
        const TransferActivity::OwnPart own;
        event->ignore();
        if (!TransferGuard::confirmAndCancel())
            return true;
        if (!window)
            return true;
        // The transfer ended while the question was up: nothing holds the window any more.
        if (!TransferGuard::anyGuards(window)) {
            event->accept();
            return false;
        }
        if (!state().closesHeld.contains(window))
            state().closesHeld.append(window);
        return true;
    }
};

bool TransferGuard::anyGuards(const QObject* window) {
    for (const TransferGuard* guard : std::as_const(state().running)) {
        if (guard->guards(window))
            return true;
    }
    return false;
}

bool TransferGuard::confirmAndCancel() {
    if (state().cancelConfirmed)
        return true;
    if (!confirmCancelIncompleteUpload())
        return false;
    // The transfers may have ended while the question was up; those left are cancelled.
    if (!state().running.isEmpty())
        state().cancelConfirmed = true;
    for (TransferGuard* guard : QList<TransferGuard*>(state().running))
        guard->cancel();
    return true;
}

QString partialUploadNotice(QStringView device, QStringView what) {
    return QStringLiteral("The %1 holds a partial upload of %2.  Please repeat the upload.")
        .arg(device, what);
}

TransferGuard::TransferGuard(const QList<QWidget*>& callers, std::function<void()> cancel)
    : cancel_(std::move(cancel)), writesAtStart_(deviceWriteCount()) {
    if (TransferActivity::turnAwayStray())
        stray_ = std::make_unique<StrayTransfer>();
    for (QWidget* caller : callers) {
        if (!caller)
            continue;
        QWidget* window = caller->window();
        windows_.append(window);
        window->installEventFilter(TransferCloseFilter::instance());
    }
    state().running.append(this);
    TransferActivity::begin();
}

TransferGuard::~TransferGuard() {
    if (!ended_) {
        finish();
        if (cut_ && !cutNotice_.isEmpty())
            qDebug("A transfer guard was left without end(): its notice \"%s\" was not shown",
                   qPrintable(cutNotice_));
        else
            qDebug("A transfer guard was left without end()");
    }
    postRelease();
}

void TransferGuard::setCutNotice(const QString& text) {
    cutNotice_ = text;
}

void TransferGuard::markCut() {
    cut_ = true;
}

void TransferGuard::end() {
    if (ended_)
        return;
    finish();
    // A transfer of which nothing went out left the device as it was: its failure was said, and that is
    // all.
    if (cut_ && !cutNotice_.isEmpty() && !stray_ && deviceWriteCount() != writesAtStart_)
        showMessage(cutNotice_, MessageButtons::Ok, MessageIcon::Exclamation, kIncompleteUploadTitle);
}

void TransferGuard::finish() {
    ended_ = true;
    state().running.removeOne(this);
    TransferActivity::end();
    if (state().running.isEmpty()) {
        state().cancelConfirmed = false;
        // Also for a transfer without the progress dialog, whose end would not forget it.
        if (std::exchange(state().transferCancelled, false))
            forgetTransferCancel();
    }
    for (const QPointer<QObject>& window : std::as_const(windows_)) {
        if (window && !anyGuards(window))
            window->removeEventFilter(TransferCloseFilter::instance());
    }
    if (!cancel_ && !gTransferOk)
        cut_ = true;
    // It changed nothing on the device: what it showed of its own goes, and nothing is said.
    if (stray_) {
        stray_.reset();
        cut_ = false;
    }
}

bool TransferGuard::isRunning() {
    return !state().running.isEmpty();
}

bool TransferGuard::holdQuit(std::function<void()> quit) {
    GuardState& s = state();
    if (s.running.isEmpty())
        return false;
    const TransferActivity::OwnPart own;
    if (!confirmAndCancel())
        return true;
    s.quitHeld = std::move(quit);
    // The transfer may have ended while the question was up.
    if (s.running.isEmpty())
        postRelease();
    return true;
}

void TransferGuard::forgetHeldRequests() {
    GuardState& s = state();
    s.cancelConfirmed = false;
    s.transferCancelled = false;
    s.closesHeld.clear();
    s.quitHeld = {};
    ++s.generation;
}

bool TransferGuard::guards(const QObject* window) const {
    return !ended_ && window && windows_.contains(window);
}

void TransferGuard::cancel() {
    if (cancel_) {
        cut_ = true;
        cancel_();
    } else {
        cancelTransfer();
        state().transferCancelled = true;
    }
}

}  // namespace kestal

#include "help.h"

#include "common/message_box.h"
#include "common/program_state.h"
#include "common/settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace kestal {

namespace {

// Marks a window whose F1 key opens the help.
constexpr char kHelpKeyProperty[] = "kestalHelpKey";

HelpOpener& opener() {
    static HelpOpener current;
    return current;
}

// One filter for the whole program: key presses reach it before the focused control, whichever
// window that control is in.
class HelpKeyFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        const auto* control = qobject_cast<QWidget*>(watched);
        if (!control || !control->window()->property(kHelpKeyProperty).toBool())
            return false;
        showContextHelp(control);
        return true;
    }
};

bool openInBrowser(const QUrl& page) {
    // A browser would show its own error page for a page that is not there.
    return QFileInfo(page.toLocalFile()).isFile() && QDesktopServices::openUrl(page);
}

}  // namespace

void setHelpOpener(HelpOpener newOpener) {
    opener() = std::move(newOpener);
}

QString helpFolder() {
    if (gHelpFilePath.isEmpty())
        return programPath(QStringLiteral("help"));
    return QFileInfo(gHelpFilePath).absolutePath();
}

bool showHelp(int contextId) {
    const QUrl page = helpUrl(contextId, helpFolder());
    const bool opened = opener() ? opener()(page) : openInBrowser(page);
    if (opened)
        return true;
    // A desktop without a web browser, or help pages that were not installed, would otherwise leave the
    // user with nothing: the message names the page, so it can be opened by hand.
    const QString path = page.toLocalFile();
    showMessage(
        QFileInfo(path).isFile()
            ? QStringLiteral("The help page '%1' could not be opened. Please open it in a web browser.")
                  .arg(path)
            : QStringLiteral("The help page '%1' cannot be found.").arg(path),
        MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Help"));
    return false;
}

void setHelpContext(QWidget* control, int contextId) {
    control->setProperty(kHelpContextProperty, contextId);
}

int helpContextOf(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const int id = w->property(kHelpContextProperty).toInt(); id != 0)
            return id;
    }
    return 0;
}

bool showContextHelp(const QWidget* control) {
    return showHelp(control ? helpContextOf(control) : 0);
}

void installHelpKey(QWidget* window) {
    static QPointer<HelpKeyFilter> filter;
    if (!filter) {
        filter = new HelpKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }
    window->setProperty(kHelpKeyProperty, true);
}

}  // namespace kestal

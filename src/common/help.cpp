#include "help.h"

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
    if (opener())
        return opener()(page);
    return QDesktopServices::openUrl(page);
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

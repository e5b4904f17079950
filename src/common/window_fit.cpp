#include "window_fit.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestal {

namespace {

// The title bar and borders a window manager puts around a window's own area.
constexpr QSize kFrameAllowance(16, 40);
constexpr char kScrollAreaName[] = "WindowScrollArea";
// Set on a window whose content went into a scroll area.
constexpr char kScrollsProperty[] = "kestalScrollsContent";

QSize gRoom;

bool isPlainWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// Qt's own dialogs (file, message, font, colour, printer) arrange and size themselves.
bool isQtDialog(const QWidget* window) {
    return qobject_cast<const QDialog*>(window) &&
           QByteArray(window->metaObject()->className()).startsWith('Q');
}

QScrollArea* scrollAreaOf(const QWidget* window) {
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
        return qobject_cast<QScrollArea*>(main->centralWidget());
    return window->findChild<QScrollArea*>(QString::fromLatin1(kScrollAreaName), Qt::FindDirectChildrenOnly);
}

bool exceeds(const QSize& size, const QSize& room) {
    return size.width() > room.width() || size.height() > room.height();
}

// A window made as large as its screen, or maximised, covers the screen on purpose.
bool coversScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    return (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) ||
           (screen && window->size() == screen->geometry().size());
}

// The content keeps at least `contentSize`; the window, which wanted `windowSize`, takes at most `room`
// and may be resized by the user up to what it wanted.
void boundWindow(QWidget* window, QWidget* content, const QSize& contentSize, const QSize& windowSize,
                 const QSize& room) {
    content->setMinimumSize(content->minimumSize().expandedTo(contentSize));
    content->resize(content->size().expandedTo(contentSize));
    window->setMinimumSize(0, 0);
    window->setMaximumSize(windowSize);
    window->resize(windowSize.boundedTo(room));
}

// Moves a control into the content, where it keeps its place and whether it is hidden.
void moveInto(QWidget* content, QWidget* control) {
    const bool hidden = control->isHidden();
    control->setParent(content);
    control->setHidden(hidden);
}

class WindowFitWatcher final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::ChildAdded) ||
            !watched->isWidgetType() || !gRoom.isValid())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!isPlainWindow(window) || isQtDialog(window))
            return false;
        // Children arrive while a window is still being made: only a window that scrolls is looked into.
        const bool scrolls = window->property(kScrollsProperty).toBool();
        if (type == QEvent::Show && !scrolls && exceeds(window->size(), gRoom) && !coversScreen(window))
            scrollWindowContent(window, gRoom);
        else if (type == QEvent::Resize && scrolls && exceeds(window->size(), gRoom))
            // The window made itself larger again: its content takes the size, the window stays within.
            boundWindow(window, scrollAreaOf(window)->widget(),
                        qobject_cast<QMainWindow*>(window) ? QSize() : window->size(), window->size(), gRoom);
        else if (type == QEvent::ChildAdded && scrolls && !qobject_cast<QMainWindow*>(window))
            adoptLater(window, static_cast<QChildEvent*>(event)->child());
        return false;
    }

  private:
    // A control a scrolled window makes later joins its content, once it has been set up.
    void adoptLater(QWidget* window, QObject* child) {
        if (!child->isWidgetType() || child->objectName() == QLatin1String(kScrollAreaName))
            return;
        QMetaObject::invokeMethod(
            this,
            [window = QPointer<QWidget>(window), control = QPointer<QWidget>(static_cast<QWidget*>(child))] {
                if (!window || !control || control->parentWidget() != window || control->isWindow())
                    return;
                if (QScrollArea* area = scrollAreaOf(window); area && area->widget())
                    moveInto(area->widget(), control);
            },
            Qt::QueuedConnection);
    }
};

}  // namespace

QSize windowRoom(const QScreen* screen) {
    if (!screen)
        return {};
    return screen->availableGeometry().size() - kFrameAllowance;
}

void keepWindowsWithin(const QSize& room) {
    static QPointer<WindowFitWatcher> watcher;
    gRoom = room;
    if (watcher || !qApp)
        return;
    watcher = new WindowFitWatcher(qApp);
    qApp->installEventFilter(watcher);
}

void scrollWindowContent(QWidget* window, const QSize& room) {
    if (window->property(kScrollsProperty).toBool())
        return;
    const QSize windowSize = window->size();
    auto* area = new QScrollArea;
    area->setObjectName(QString::fromLatin1(kScrollAreaName));
    area->setFrameShape(QFrame::NoFrame);
    QWidget* content = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        content = main->takeCentralWidget();
        area->setWidget(content);
        main->setCentralWidget(area);
    } else {
        content = new QWidget;
        content->setObjectName(window->objectName() + QStringLiteral("_content"));
        // The window's layout, if it has one, goes with the controls it arranges.
        if (QLayout* layout = window->layout())
            content->setLayout(layout);
        const QList<QWidget*> controls =
            window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls) {
            if (!control->isWindow())
                moveInto(content, control);
        }
        content->resize(windowSize);
        area->setWidget(content);
        auto* frame = new QVBoxLayout(window);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(area);
    }
    window->setProperty(kScrollsProperty, true);
    boundWindow(window, content, content->size(), windowSize, room);
    area->show();
}

}  // namespace kestal

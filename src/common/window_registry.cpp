#include "window_registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QStringList>

namespace kestal {

namespace {

QHash<QString, QPointer<QWidget>>& windows() {
    static QHash<QString, QPointer<QWidget>> registry;
    return registry;
}

QHash<QString, std::function<void()>>& openers() {
    static QHash<QString, std::function<void()>> registry;
    return registry;
}

}  // namespace

void WindowRegistry::setOpener(const QString& name, std::function<void()> opener) {
    if (opener)
        openers().insert(name, std::move(opener));
    else
        openers().remove(name);
}

bool WindowRegistry::hasOpener(const QString& name) {
    return openers().contains(name);
}

bool WindowRegistry::open(const QString& name) {
    // A copy: the opener may replace itself while it runs.
    const std::function<void()> opener = openers().value(name);
    if (!opener)
        return false;
    opener();
    return true;
}

QWidget* WindowRegistry::find(const QString& key) {
    const auto it = windows().constFind(key);
    return it == windows().constEnd() ? nullptr : it->data();
}

void WindowRegistry::add(const QString& key, QWidget* window) {
    windows().insert(key, window);
}

QList<QWidget*> WindowRegistry::loadedWindows() {
    QList<QWidget*> result;
    for (const auto& window : std::as_const(windows())) {
        if (window)
            result.append(window.data());
    }
    return result;
}

QWidget* WindowRegistry::byName(const QString& name) {
    for (QWidget* window : loadedWindows()) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

void WindowRegistry::destroyAll() {
    const QList<QWidget*> loaded = loadedWindows();
    windows().clear();
    // A window may own another loaded one: the pointers guard against deleting it twice.
    QList<QPointer<QWidget>> guarded(loaded.cbegin(), loaded.cend());
    for (const QPointer<QWidget>& window : guarded)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WindowRegistry::unload(QWidget* window) {
    if (!window)
        return true;
    // Closing lets the window ask its questions; deleting later keeps a handler that is still running
    // inside a wait of that window from touching freed memory.
    const bool deleteOnClose = window->testAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!window->close()) {
        // Kept: a later close goes as it would have.
        window->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
        return false;
    }
    forget(window);
    window->deleteLater();
    return true;
}

void WindowRegistry::forget(QWidget* window) {
    for (auto it = windows().begin(); it != windows().end();) {
        if (it->data() == window)
            it = windows().erase(it);
        else
            ++it;
    }
}

void unloadSecondaryForms() {
    static const QStringList kKept = {QStringLiteral("LoadData"), QStringLiteral("SaveData"),
                                      QStringLiteral("KIVO"), QStringLiteral("Tools")};
    for (QWidget* window : WindowRegistry::loadedWindows()) {
        if (!kKept.contains(window->objectName(), Qt::CaseSensitive))
            WindowRegistry::unload(window);
    }
}

}  // namespace kestal

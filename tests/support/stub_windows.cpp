/*
 * Lists or unloads the windows the registry holds as loaded.
 */
#include "stub_windows.h"

#include "common/program_state.h"
#include "common/window_registry.h"

#include <QCoreApplication>
#include <QEvent>

namespace kestal::test {

QStringList loadedWindowNames() {
    QStringList names;
    for (QWidget* window : WindowRegistry::loadedWindows())
        names.append(window->objectName());
    names.sort();
    return names;
}

void unloadAllWindows() {
    gConfirmExit = false;
    for (QWidget* window : WindowRegistry::loadedWindows())
        WindowRegistry::unload(window);
    // Deletions queued with deleteLater() run here; otherwise they would wait for an event loop to
    // handle them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kestal::test

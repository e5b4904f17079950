#include "stub_windows.h"

#include "common/program_state.h"
#include "common/window_registry.h"

#include <QCoreApplication>
#include <QEvent>

namespace kestal::test {

void unloadAllWindows() {
    gConfirmExit = false;
    for (QWidget* window : WindowRegistry::loadedWindows())
        WindowRegistry::unload(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kestal::test

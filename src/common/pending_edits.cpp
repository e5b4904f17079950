#include "pending_edits.h"

#include "window_registry.h"

#include <QPointer>

namespace kestal {

void submitAllPendingEdits() {
    submitOtherPendingEdits(nullptr);
}

void submitOtherPendingEdits(const QWidget* reader) {
    // A window's submit may show a message and let events run; one that goes away meanwhile is skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : WindowRegistry::loadedWindows()) {
        if (window != reader)
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows) {
        if (auto* edits = dynamic_cast<PendingEdits*>(window.data()))
            edits->submitPendingEdits();
    }
}

}  // namespace kestal

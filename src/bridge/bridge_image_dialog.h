#pragma once
// The event and map windows' transfers of their hex image, shown in the shared progress dialog with
// the window (and the main window) disabled and guarded meanwhile. Each transfer sets gTransferOk at its
// start; the dialog's Cancel clears it, and so does a block that cannot be written or read.
#include "bridge_memory_map.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kestal {

struct ImageDialogSteps {
    QString caption;
    int maximum = 0;
    // The bar's value before block k of the area.
    std::function<int(int k)> barValue;
};

// True when every block was written and nobody cancelled. `cutNotice`: what the bridge holds when the
// upload is cut short.
[[nodiscard]] bool uploadImageInDialog(QWidget* window, const bridge_memory::Area& area, const QString& image,
                                       const ImageDialogSteps& steps, const QString& cutNotice);
// The area as upper-case hex text; nothing after a failed read or a Cancel.
std::optional<QString> readImageInDialog(QWidget* window, const bridge_memory::Area& area,
                                         const ImageDialogSteps& steps);

}  // namespace kestal

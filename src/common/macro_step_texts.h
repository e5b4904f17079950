#pragma once
// Texts that the time clock's and the bridge's macro editors share: the two lines that end every step
// list (what a device does after its last step) and the encoder's error.
#include <QString>

namespace kestal {

inline const QString kPauseFixedLine = QStringLiteral("      - ---- Pause ----");
inline const QString kGotoFixedLine = QStringLiteral("      - Goto Step 1");

inline const QString kSaveOptsErrorText =
    QStringLiteral("Error in saveOpts routine.  Please check the macro values before uploading.");

}  // namespace kestal

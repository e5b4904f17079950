#pragma once
// A module's factory values: the fixed, type-dependent sequence of module-memory writes that returns
// the module(s) at the current address to the state they left the factory in, with the step captions
// and progress-bar advances a reset shows.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kestal {

// The type list, by type code (its entry number).
const QStringList& factoryResetTypeTexts();
// The type code that no list entry has: a reset without a selected type.
inline constexpr int kNoModuleType = -1;

// The bar's maximum with and without the profile, and where it starts.
inline constexpr int kResetBarWithProfile = 107;
inline constexpr int kResetBarWithoutProfile = 43;
inline constexpr int kResetBarStart = 1;
// The profile (or the DMX module's default scenes) fills cells 64 to 127.
inline constexpr int kProfileFirstAddress = 64;
inline constexpr int kProfileCells = 64;

struct ModuleWrite {
    int address;
    int value;
    // What the bar advances after this write.
    int barAdvance = 1;

    bool operator==(const ModuleWrite&) const = default;
};

// One step of the reset as a type sees it: the caption that takes the dialog's line before the
// step's writes (empty: the previous caption stays), the writes, and what the bar advances once the
// writes are done.
struct FactoryResetStep {
    QString caption;
    QList<ModuleWrite> writes;
    int barAdvanceAfter = 0;
};

// The steps of the reset for a type, the profile step last when `restoreProfile`.
QList<FactoryResetStep> factoryResetSteps(int typeCode, bool restoreProfile);
// The profile values of a type for cells 64 to 127.
QList<int> factoryResetCurve(int typeCode);

// What a reset shows while it runs.
struct FactoryResetProgress {
    std::function<void(const QString& caption)> showCaption;
    // Advances the bar, never beyond its maximum.
    std::function<void(int advance)> advanceBar;
};

// Writes the steps through the module-memory writer. A failed write clears gTransferOk, after which the
// remaining writes send nothing while the captions and the bar still move to the end.
// `stillWanted` is asked after every write: false ends the run (its window went away).
void runFactoryReset(const QList<FactoryResetStep>& steps, const FactoryResetProgress& progress,
                     const std::function<bool()>& stillWanted);

}  // namespace kestal

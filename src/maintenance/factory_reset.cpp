/*
 * Turns a type code into a list of module-memory writes and then carries them out.
 * factoryResetSteps walks one table of rows, picks from each row the writes meant for the type and
 * appends the profile curve on request; runFactoryReset sends the result byte by byte while
 * reporting captions and bar advances. Building the steps writes nothing, so a list can be
 * inspected before it is run. The order of the rows is the order of the writes.
 */
#include "factory_reset.h"

#include "common/number_text.h"
#include "link/reply_wait.h"

#include <vector>

namespace kestal {

namespace {

// The values serve as bit positions in the type masks and as indexes into factoryResetTypeTexts,
// so the order here and the order of that list must change together.
enum TypeCode { Qdl, Kiv4, Qdf010V, QdfDali, Corvane, Kvvfr, Kvcub, Kvvir, Kvdmx };

// Gives a one-bit mask that can be combined with "|": only(QdfDali) is 8, only(Kvcub) is 64, and
// together they are 72.
constexpr unsigned only(TypeCode code) {
    return 1u << code;
}
// In a row, the writes of every type that no earlier group of the row took.
constexpr unsigned kOtherTypes = 0;

struct WriteGroup {
    unsigned types;
    std::vector<ModuleWrite> writes;
};

// One row of the table. Its groups are tried in order and the first that takes the type wins, so a
// kOtherTypes group has to stand last. A type that no group takes writes nothing in this row.
struct ResetRow {
    const char* caption;  // nullptr: the previous caption stays
    unsigned captionTypes;
    std::vector<WriteGroup> groups;
    // The bar's whole advance for the row, whichever group (or none) is written.
    int barAdvance;
};

// kOtherTypes matches any code, including kNoModuleType. The test for a negative code must come
// before the shift, because shifting by -1 is undefined.
bool takes(unsigned types, int typeCode) {
    return types == kOtherTypes || (typeCode >= 0 && (types & (1u << typeCode)) != 0);
}

// The reset rows in the order they are written.
const std::vector<ResetRow>& resetRows() {
    // The barAdvance values add up to 41 whatever the type, and the 64 profile writes bring that
    // to 105; a new row changes these sums and with them the bar's maximum. Where one type has
    // fewer writes than another, a single write can carry more of the advance: {28, 20, 3} and
    // {29, 20} move the bar by 4, as the four Kvcub writes do.
    static const std::vector<ResetRow> rows = {
        {"Restoring Scene Values..", kOtherTypes, {{kOtherTypes, {{1, 255}}}}, 1},
        {nullptr, 0, {{only(Kvcub), {{2, 128}}}, {kOtherTypes, {{2, 191}}}}, 1},
        {nullptr, 0, {{only(Kvcub), {{3, 0}}}, {kOtherTypes, {{3, 127}}}}, 1},
        {nullptr, 0, {{kOtherTypes, {{4, 64}}}}, 1},
        {nullptr, 0, {{only(Kvcub), {{9, 0}}}, {kOtherTypes, {{9, 255}}}}, 1},
        {"Restoring Settings..", kOtherTypes, {{kOtherTypes, {{10, 214}}}}, 1},
        {"Restoring Volt Free Options",
         only(Kvvfr),
         {{only(Kvvfr), {{11, 127}, {12, 0}, {13, 0}, {51, 0}, {52, 0}}}},
         5},
        {nullptr, 0, {{kOtherTypes, {{20, 0}}}}, 1},
        {"Restoring Ignore Options", kOtherTypes, {{kOtherTypes, {{21, 0}, {22, 0}, {23, 255}, {24, 0}}}}, 4},
        {nullptr, 0, {{only(QdfDali) | only(Kvcub), {{26, 0}}}, {kOtherTypes, {{26, 1}}}}, 1},
        {nullptr, 0, {{only(Corvane), {{27, 48}}}}, 1},
        {"Restoring Options..",
         kOtherTypes,
         {{only(Kvcub), {{28, 255}, {29, 255}, {31, 182}, {33, 28}}}, {kOtherTypes, {{28, 20, 3}, {29, 20}}}},
         4},
        {"Restoring Active Scenes..", kOtherTypes, {{kOtherTypes, {{30, 255}, {32, 1}}}}, 2},
        {"Restoring Fade Rates",
         kOtherTypes,
         {{only(Kvcub), {{34, 1}, {35, 0}, {36, 0}, {40, 31}, {48, 43}, {50, 43}}},
          {kOtherTypes, {{34, 20}, {36, 40}, {40, 31}, {48, 43}, {50, 43}}}},
         6},
        {"Restoring IR Defaults",
         only(Kvvir),
         {{only(Kvvir), {{38, 5}, {41, 0}, {42, 1}, {43, 2}, {44, 3}, {45, 4}, {46, 32}, {47, 33}}}},
         8},
        {"Restoring Startup Values", kOtherTypes, {{kOtherTypes, {{61, 0}, {62, 0}, {63, 0}}}}, 3},
    };
    return rows;
}

// The profile curves as the modules' makers give them.
constexpr char kCurveA[] =
    "26, 27, 28, 30, 31, 32, 34, 35, 36, 38, 39, 40, 41, 43, 44, 45, 46, 47, 49, 50, 51, 53, 54, 56, 57, 59, "
    "61, 62, 64, 66, 68, 70, 72, 75, 77, 80, 83, 86, 90, 93, 97, 101, 105, 109, 114, 118, 123, 128, 134, "
    "139, 145, 151, 157, 163, 169, 175, 182, 188, 194, 201, 207, 214, 220, 227";
constexpr char kCurveB[] =
    "26, 28, 31, 33, 35, 37, 39, 41, 43, 45, 47, 48, 50, 51, 53, 55, 56, 58, 60, 61, 63, 65, 66, 68, 70, 72, "
    "74, 76, 78, 80, 82, 85, 87, 90, 93, 95, 98, 101, 104, 108, 111, 114, 118, 121, 125, 129, 133, 137, 142, "
    "147, 153, 159, 166, 173, 180, 188, 196, 204, 213, 221, 229, 238, 246, 255";
constexpr char kCurveC[] =
    "25, 29, 32, 36, 40, 43, 47, 51, 54, 58, 61, 65, 69, 72, 76, 80, 83, 87, 91, 94, 98, 102, 105, 109, 112, "
    "116, 120, 123, 127, 131, 134, 138, 142, 145, 149, 153, 156, 160, 163, 167, 171, 174, 178, 182, 185, "
    "189, 193, 196, 200, 204, 207, 211, 214, 218, 222, 225, 229, 233, 236, 240, 244, 247, 251, 255";
// The DMX module's default scenes: four levels, over and over.
constexpr char kCurveD[] =
    "255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, "
    "255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, "
    "255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, 255, 196, 127, 64, "
    "255, 196, 127, 64";

// The default covers the remaining types and also kNoModuleType, so a reset without a selected
// type still gets a curve.
const char* curveText(int typeCode) {
    switch (typeCode) {
        case Corvane:
            return kCurveB;
        case Qdf010V:
        case QdfDali:
            return kCurveC;
        case Kvdmx:
            return kCurveD;
        default:
            return kCurveA;
    }
}

}  // namespace

const QStringList& factoryResetTypeTexts() {
    static const QStringList texts = {
        QStringLiteral("QDL250 QDL500"),  QStringLiteral("KIV4 Channel"),
        QStringLiteral("QDF800 (0-10V)"), QStringLiteral("QDF800 (DALI/DSI)"),
        QStringLiteral("Corvane"),        QStringLiteral("KVVFR (Volt Free)"),
        QStringLiteral("KVCUB"),          QStringLiteral("KVVIR"),
        QStringLiteral("KVDMX"),
    };
    return texts;
}

QList<int> factoryResetCurve(int typeCode) {
    const QString text = QString::fromLatin1(curveText(typeCode));
    QList<int> values;
    for (QStringView field : splitFields(text, QLatin1Char(','), kProfileCells))
        values.append(int(numericValue(field)));
    return values;
}

QList<FactoryResetStep> factoryResetSteps(int typeCode, bool restoreProfile) {
    QList<FactoryResetStep> steps;
    // A row yields a step even when it has neither caption nor writes for the type, because the
    // step still carries the row's bar advance.
    for (const ResetRow& row : resetRows()) {
        FactoryResetStep step;
        // A caption not meant for the type leaves step.caption empty, so the previous line stays
        // on screen.
        if (row.caption && takes(row.captionTypes, typeCode))
            step.caption = QString::fromLatin1(row.caption);
        for (const WriteGroup& group : row.groups) {
            if (takes(group.types, typeCode)) {
                step.writes = QList<ModuleWrite>(group.writes.begin(), group.writes.end());
                // Without this break a later kOtherTypes group would overwrite the writes chosen
                // for a specific type.
                break;
            }
        }
        // What the chosen writes do not advance is made up after them. In the fade-rate row Kvcub
        // has six writes and a remainder of 0, other types five and a remainder of 1; in the
        // volt-free row a type other than Kvvfr has no writes and a remainder of 5.
        int advanced = 0;
        for (const ModuleWrite& write : std::as_const(step.writes))
            advanced += write.barAdvance;
        step.barAdvanceAfter = row.barAdvance - advanced;
        steps.append(step);
    }
    if (restoreProfile) {
        FactoryResetStep profile;
        profile.caption = typeCode == Kvdmx ? QStringLiteral("Restoring Default Scenes..")
                                            : QStringLiteral("Restoring Profile..");
        const QList<int> curve = factoryResetCurve(typeCode);
        // Cell 0 goes to address 64 and cell 63 to 127. Each write advances the bar by its default
        // of 1, so barAdvanceAfter stays 0.
        for (int cell = 0; cell < curve.size(); ++cell)
            profile.writes.append({kProfileFirstAddress + cell, curve[cell]});
        steps.append(profile);
    }
    return steps;
}

// An early end leaves the cells written so far as they are; nothing is rolled back.
void runFactoryReset(const QList<FactoryResetStep>& steps, const FactoryResetProgress& progress,
                     const std::function<bool()>& stillWanted) {
    for (const FactoryResetStep& step : steps) {
        if (!step.caption.isEmpty())
            progress.showCaption(step.caption);
        for (const ModuleWrite& write : step.writes) {
            writeEepromByte(write.address, write.value);
            // Asked before advanceBar, since the window that the progress callbacks draw on may
            // have gone during the write.
            if (!stillWanted())
                return;
            progress.advanceBar(write.barAdvance);
        }
        if (step.barAdvanceAfter != 0)
            progress.advanceBar(step.barAdvanceAfter);
    }
}

}  // namespace kestal

// Feeds arbitrary texts (from project files or the clock) to the macro steps' decoder, their list lines
// and the step editor: the input is split at its first newline into the row's two step texts. The list
// must have its 34 lines, every step must decode into the editor with each value in its range (as the
// editor loads them, one after another into the same values), and what was decoded must encode again
// without a value that does not fit.
#include "macro_step.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

bool within(const QString& text, int low, int high) {
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

// The number of entries of the second and third lists of each special command, counted once.
struct ListSizes {
    qsizetype action[kSpecialCount];
    qsizetype third[kSpecialCount];
    ListSizes() {
        for (int special = 0; special < kSpecialCount; ++special) {
            action[special] = specialActionEntries(special).size();
            third[special] = specialThirdEntries(special).size();
        }
    }
};

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QString data1 = paddedMacroHalf(QString::fromUtf8(split < 0 ? input : input.left(split)));
    const QString data2 = paddedMacroHalf(split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1)));

    const QStringList lines = macroStepLines(data1, data2);
    check(lines.size() == kStepListLines);
    for (const QString& line : lines)
        check(!line.isEmpty());

    static const ListSizes sizes;
    MacroStepFields fields;
    for (int step = 0; step < kMacroSteps; ++step) {
        loadStep(macroStepDigits(data1, data2, step), fields);
        check(fields.kind.has_value());
        check(fields.channel >= 0 && fields.channel < kChannelChoices);
        check(fields.command >= -1 && fields.command < kCommandCount);
        check(fields.special >= 0 && fields.special < kSpecialCount);
        check(fields.action >= 0 && fields.action < sizes.action[fields.special]);
        if (fields.special != kSpecialHoliday)
            check(fields.third >= 0 && fields.third < sizes.third[fields.special]);
        check(within(fields.room, 0, 255) && within(fields.level, 0, 100) && within(fields.target, 1, 256));
        check(within(fields.hours, 0, 18) && within(fields.minutes, 0, 59) && within(fields.seconds, 0, 59));
        const StepEncoding again = encodeStep(fields);
        check(again.errors == 0 && again.digits.size() == kStepDigits);
    }
    return 0;
}

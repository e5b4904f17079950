#include "dil_switch_bits.h"

#include "common/number_text.h"

#include <QStringList>

namespace kestal {

namespace {

// More rewrites than any text needs to settle; a text still changing after them is taken as no number.
constexpr int kMaxTidyRounds = 16;

QString tidyOnce(const QString& text) {
    const QString written = plainNumber(numericValue(text));
    if (written != text)
        return written;
    if (text.size() >= 4)
        return text.right(3);
    const double value = numericValue(text);
    if (value > kHighestSwitchNumber)
        return text.right(2);
    if (value <= 0)
        return QStringLiteral("0");
    return text;
}

}  // namespace

SwitchBank switchesForNumber(double value) {
    SwitchBank bank{};
    for (int i = kDilSwitchCount - 1; i >= 0; --i) {
        const int bit = 1 << i;
        if (value >= bit) {
            bank[i] = 1;
            value -= bit;
        }
    }
    return bank;
}

int numberFromSwitches(const SwitchBank& values) {
    int number = 0;
    for (int i = 0; i < kDilSwitchCount; ++i)
        number += values[i] * (1 << i);
    return number;
}

int switchValueAtRelease(double x, double width) {
    return x <= width / 2 ? 1 : 0;
}

QString tidyNumberBoxText(const QString& text) {
    // Some texts never settle: "12.75" keeps its last three characters ".75", which reads back as
    // "0.75", which is cut to ".75" again. Such a text is taken as no number.
    QStringList seen{text};
    QString current = text;
    for (int round = 0; round < kMaxTidyRounds; ++round) {
        const QString next = tidyOnce(current);
        if (next == current)
            return current;
        if (seen.contains(next))
            break;
        seen.append(next);
        current = next;
    }
    return QStringLiteral("0");
}

}  // namespace kestal

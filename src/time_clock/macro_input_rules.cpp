#include "macro_input_rules.h"

#include "common/number_text.h"
#include "macro_step.h"

#include <cmath>
#include <optional>

namespace kestal {

namespace {

// Every correction gives a number the next round accepts or shortens, so a few rounds settle any text.
constexpr int kMaxRounds = 8;

struct BoxRule {
    double maximum;
    int keptCharacters;  // of a value above the maximum
    bool absolute;       // a text that is no number becomes its absolute value
    bool atLeastOne;
};

BoxRule ruleOf(MacroBox box) {
    switch (box) {
        case MacroBox::Room:
            return {255, 2, false, false};
        case MacroBox::Level:
            return {100, 2, true, false};
        case MacroBox::Minutes:
        case MacroBox::Seconds:
            return {59, 1, true, false};
        case MacroBox::Hours:
            return {17, 1, true, false};
        case MacroBox::GotoTarget:
            return {64, 1, false, true};
    }
    return {0, 1, false, false};
}

std::optional<QString> correctOnce(const QString& text, const BoxRule& rule) {
    const double value = stepTextValue(text);
    if (!isNumericText(text))
        return plainNumber(rule.absolute ? std::fabs(value) : value);
    if (value > rule.maximum)
        return text.right(rule.keptCharacters);
    if (rule.atLeastOne && value < 1)
        return QStringLiteral("1");
    return std::nullopt;
}

}  // namespace

QString correctedMacroBoxText(const QString& text, MacroBox box) {
    const BoxRule rule = ruleOf(box);
    QString current = text;
    for (int round = 0; round < kMaxRounds && !current.isEmpty(); ++round) {
        const std::optional<QString> next = correctOnce(current, rule);
        if (!next || *next == current)
            return current;
        current = *next;
    }
    return current.isEmpty() ? current : QStringLiteral("0");
}

}  // namespace kestal

#include "bridge_box_number.h"

#include "common/number_text.h"

namespace kestal::bridge_box {

qint64 boxNumber(const QString& text) {
    return roundHalfEven(readNumberText(text).value);
}

std::optional<QString> boxRefusal(const QString& box, const QString& text) {
    const NumberKind kind = readNumberText(text).kind;
    // A number past 64 bits would be saturated and then wrapped into some hour or minute.
    if (kind == NumberKind::TooLarge || (kind == NumberKind::Number && !readWholeNumber(text).isNumber()))
        return QStringLiteral("The %1 box holds a number too large to use.").arg(box);
    if (kind == NumberKind::None)
        return QStringLiteral("The %1 box must hold a number.").arg(box);
    return std::nullopt;
}

}  // namespace kestal::bridge_box

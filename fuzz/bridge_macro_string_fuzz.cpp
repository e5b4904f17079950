// Feeds arbitrary bytes to the bridge macro steps and the custom strings. As stored macro text: the
// list keeps its 34 lines and every step the text reaches decodes into the editor and encodes again
// into 24 hex digits. As a custom string's data: escaping and reading the escapes back gives the bytes
// again; as typed text: what it reads as escapes and reads back the same; as a record: it decodes and
// encodes into 128 digits.
#include "bridge_action.h"
#include "bridge_custom_string.h"
#include "bridge_macro_step.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace ba = bridge_action;
    namespace bm = bridge_macro;
    namespace cs = custom_string;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromLatin1(bytes);

    static const QList<ba::ActionEntry> entries = ba::offeredActions(ba::Editor::Macro, {});
    const QString image = bm::clearErasedSteps(bm::padMacroImage(text));
    check(image.size() == bm::kImageDigits);
    // Only the steps the text reaches: the padding lists the same every run.
    const int steps = std::min<int>(bm::kStepCount, int(text.size()) / bm::kStepDigits + 1);
    for (int step = 1; step <= steps; ++step) {
        const QByteArray record = bm::stepBytes(bm::stepDigits(image, step));
        check(record.size() == bm::kStepBytes);
        check(bm::stepListLine(step, record).startsWith(u"Step "));
        const bm::StepFields fields = bm::decodeStep(record);
        const ba::ActionChoice choice = ba::decodeAction(record.mid(1), entries, ba::Editor::Macro, {});
        const QByteArray action = ba::encodeAction(choice, entries, ba::Editor::Macro, {});
        const bm::StepEncoding again = bm::encodeStep(fields, action, choice, entries[choice.action].code);
        check(again.digits.size() == bm::kStepDigits && bm::isStepText(again.digits));
    }

    check(cs::unescapedBytes(cs::escapedText(bytes)) == bytes);
    const QByteArray typed = cs::unescapedBytes(text);
    check(cs::unescapedBytes(cs::escapedText(typed)) == typed);
    const QString recordText = cs::encodeRecord(cs::decodeRecord(bytes));
    check(recordText.size() == cs::kRecordDigits && cs::isRecordText(recordText));
    return 0;
}

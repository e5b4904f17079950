// Feeds arbitrary bytes to the event, map and action decoders, both as record bytes and as stored hex
// text. Decoding must never crash, re-encoding must give two hex digits per byte, and the event list's
// trigger and days columns keep their widths.
#include "bridge_action.h"
#include "bridge_event_record.h"
#include "bridge_map_record.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

bool isUpperHex(const QString& text) {
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace ba = bridge_action;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromLatin1(bytes);

    // One editor per run, chosen by the input's length, keeps the runs fast.
    const ba::Editor editor = static_cast<ba::Editor>(size % 3);
    const QList<ba::ActionEntry> entries = ba::offeredActions(editor, {});
    const ba::ActionChoice choice = ba::decodeAction(bytes, entries, editor, {});
    check(choice.action >= 0 && choice.action < entries.size());
    check(ba::encodeAction(choice, entries, editor, {}).size() == ba::kActionSize);
    ba::actionText(bytes, editor);

    const QByteArray event = bytes.left(bridge_event::kEventBytes);
    check(bridge_event::triggerText(event).size() == 7);
    check(bridge_event::daysText(bridge_event::decodeTiming(event).days).size() == 11);
    bridge_event::eventListLine(1, event, QString(), QString());
    const QString eventDigits =
        bridge_event::encodeEvent(bridge_event::decodeTiming(event), bytes.mid(5, 11));
    check(eventDigits.size() == bridge_event::kEventDigits && isUpperHex(eventDigits));

    const QString mapDigits = bridge_map::encodeMap(bridge_map::decodeTrigger(bytes), bytes.mid(9, 11));
    check(mapDigits.size() == bridge_map::kMapDigits && isUpperHex(mapDigits));
    bridge_map::mapListLine(1, bytes.left(bridge_map::kMapBytes));

    // The same bytes as a stored image text. Only the slots the text reaches are listed: the padding
    // after it lists the same every run, and listing all 128 would slow the search down.
    const QString eventImage = bridge_event::padEventImage(text);
    check(eventImage.size() >= bridge_event::kImageDigits);
    const int eventSlots =
        std::min<int>(bridge_event::kEventCount, int(text.size()) / bridge_event::kEventDigits + 1);
    for (int slot = 1; slot <= eventSlots; ++slot) {
        const QByteArray record = bridge_event::eventRecord(eventImage, slot);
        check(record.size() == bridge_event::kEventBytes);
        bridge_event::eventListLine(slot, record, QString(), QString());
    }
    const QString mapImage = bridge_map::clearUnwrittenMaps(bridge_map::padMapImage(text));
    check(mapImage.size() >= bridge_map::kImageDigits);
    const int maps = std::min<int>(bridge_map::kMapCount, int(text.size()) / bridge_map::kMapDigits + 1);
    for (int map = 1; map <= maps; ++map)
        check(bridge_map::mapListLine(map, bridge_map::mapRecord(mapImage, map)).startsWith(u"MAP "));
    return 0;
}

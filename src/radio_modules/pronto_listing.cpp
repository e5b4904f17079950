/*
 * Turns the settings into listing text and keeps no state between calls. prontoListingHead gives
 * the full single-room table or just the title of a multi-room one; prontoRoomBlock gives one room
 * per position, counted from 1, and prontoListing joins the two. A code line is a name padded to a
 * fixed column followed by the result of prontoCode, so names and codes line up in a fixed-pitch
 * font.
 */
#include "pronto_listing.h"

#include "common/number_text.h"

namespace kestal::radio {
namespace {

constexpr int kSingleRoomNameWidth = 12;
// The longest names are "Fade Down" (9 characters) in the single-room table and "Fade down ch 15"
// (15) here, so both widths leave blanks before the code. Without a blank, a double-click would
// select name and code as one word.
constexpr int kMultiRoomNameWidth = 17;

QString hexField(int value) {
    // Four zeros in front guarantee enough digits and right(4) drops the surplus: 26 gives
    // "00001A", then "001A".
    const QString digits = QStringLiteral("0000") + QString::number(quint32(value), 16).toUpper();
    return digits.right(4);
}

int roomIncrement(int incrementIndex) {
    switch (incrementIndex) {
        case 1:
            return 4;
        case 2:
            return 32;
        default:
            return 1;
    }
}

}  // namespace

QString prontoCode(int system, int command) {
    return QStringLiteral("5000007300000001") + hexField(system) + hexField(command);
}

QString prontoPiece(QStringView text, int width, bool endLine) {
    QString piece = text.toString();
    if (width > piece.size())
        piece = piece.leftJustified(width, QLatin1Char(' '));
    if (endLine)
        piece += QStringLiteral("\r\n");
    return piece;
}

QString multiRoomCommandName(int command) {
    static const char* const kScenes[] = {"Off", "Scene 1", "Scene 2", "Scene 3", "Scene 4"};
    if (command >= 0 && command <= 4)
        return QString::fromLatin1(kScenes[command]);
    switch (command) {
        case 10:
            return QStringLiteral("Program Start");
        case 11:
            return QStringLiteral("Program Exit");
        case 14:
            return QStringLiteral("Store + Ident");
        case 15:
            return QStringLiteral("Store");
        case 16:
            return QStringLiteral("Ident all");
        case 32:
            return QStringLiteral("Fade up all");
        case 48:
            return QStringLiteral("fade down all");
        default:
            break;
    }
    // Multiples of 16 were handled above as "all" commands, so the channel is 1 to 15 here: 37
    // gives "Fade up ch 5".
    const int channel = command % 16;
    if (command > 16 && command < 32)
        return QStringLiteral("Ident ch %1").arg(channel);
    if (command > 32 && command < 48)
        return QStringLiteral("Fade up ch %1").arg(channel);
    if (command > 48 && command < 64)
        return QStringLiteral("Fade down ch %1").arg(channel);
    return {};
}

int prontoRoomPositions(int modeIndex) {
    return modeIndex == 0 ? 0 : 2 * modeIndex;
}

int prontoProgressMaximum(int modeIndex) {
    // Each mode step stands for two rooms of 64 commands. Commands without a line count too,
    // matching the window's fixed step per room.
    return 128 * modeIndex;
}

int prontoRoomHeadingNumber(int roomBase, int incrementIndex, int position) {
    int room = (roomBase + (position - 1) * roomIncrement(incrementIndex)) % 256;  // sign kept, as Mod does
    // The 4 comes off once, not per step: base 10 gives 10, 38, 70 and 102 for positions 1 to 4.
    if (incrementIndex == 2 && position > 1)
        room -= 4;
    return room;
}

QString prontoListingHead(const ProntoSettings& settings) {
    if (settings.modeIndex != 0)
        return prontoPiece(u"Multi Room Mode", 0, true) + prontoPiece(u"===============", 0, true);
    // The order must match the slots of settings.commands, since one index reads both.
    static const char* const kNames[kIrCommandSlots] = {"OFF",     "Scene 1", "Scene 2",  "Scene 3",
                                                        "Scene 4", "Fade Up", "Fade Down"};
    QString text = prontoPiece(u"Single Room Mode", 0, true) + prontoPiece(u"================", 0, true);
    for (int i = 0; i < kIrCommandSlots; ++i) {
        text += prontoPiece(QString::fromLatin1(kNames[i]), kSingleRoomNameWidth, false);
        text += prontoPiece(prontoCode(settings.system, settings.commands[i]), 0, true);
    }
    return text;
}

QString prontoRoomBlock(const ProntoSettings& settings, int position) {
    const int room = prontoRoomHeadingNumber(settings.roomBase, settings.incrementIndex, position);
    QString text = prontoPiece(
        QStringLiteral("\r\nRoom ") + spacedNumber(qint64(room)) + QStringLiteral("\r\n========\r\n"), 0,
        true);
    // Each further room uses the next system, wrapping after 31: system 30 at position 4 gives 1.
    const int system = (settings.system + position - 1) % kRc5Systems;
    for (int command = 0; command < kRc5Commands; ++command) {
        const QString name = multiRoomCommandName(command);
        // Commands such as 5, 12 and 13 have no name and are left out.
        if (name.isEmpty())
            continue;
        text += prontoPiece(name, kMultiRoomNameWidth, false);
        text += prontoPiece(prontoCode(system, command), 0, true);
    }
    return text;
}

QString prontoListing(const ProntoSettings& settings) {
    QString text = prontoListingHead(settings);
    // Zero positions in single-room mode skip the loop, leaving the head alone.
    for (int k = 1; k <= prontoRoomPositions(settings.modeIndex); ++k)
        text += prontoRoomBlock(settings, k);
    return text;
}

}  // namespace kestal::radio

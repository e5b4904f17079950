#pragma once
// What the interface and the device behind it say about themselves: the answer to "VER" (the hand-held
// remote or a network bridge, its firmware version, a bridge's type), the house number in the answer to
// "ST", a bridge's own address in the answer to "ST 1", and the interface's name in its "VER" answer.
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace kestal {

enum class IdentifiedDevice { None, Remote, Bridge };

struct VersionReply {
    IdentifiedDevice device = IdentifiedDevice::None;
    // major × 10000 + minor × 100 + revision
    qint32 version = 0;
    // A bridge's type ("Unknown" for one not in the table).
    QString bridgeType;
    // The bridge supports the clock, events, maps and macros.
    bool clockCapable = false;
};

// The version text of a reply: what follows the first "V" (either case) that is followed by a digit, up
// to the next "V" ("KIVO TZ4 V1.5.3" gives "1.5.3"); empty when there is none.
QStringView versionTextOf(QStringView line);

// The version number of versionTextOf(line): "V2.10.05" gives 21005. Missing parts count 0; the result
// is held within 32 bits.
qint32 versionNumberOf(QStringView line);

// Which device answered "VER", with its version and, for a bridge, its type and clock capability.
VersionReply parseVersionReply(QStringView line);

// The house number in the answer to "ST": the number from its fourth character (four characters when
// that is "-", else three); a negative n stands for house 128 - n. 0 when there is none or it does not
// fit 16 bits.
int houseOfStatusReply(QStringView line);

struct BridgeAddress {
    int room = 0;
    int channel = 0;
};

// A bridge's own room and channel from its answer to "ST 1" ("ID" ...; a number that does not fit 16
// bits reads as 0), or the default address of its type when the answer is something else.
BridgeAddress bridgeAddressOf(QStringView line, const QString& bridgeType);

// The interface's name in its answer to "VER" ("KIVO <a> <b> <name> ..."), or empty.
QString interfaceNameOf(QStringView line);

}  // namespace kestal

/*
 * Turns the text lines that an interface and its device answer with into version numbers, device
 * kinds and addresses. The functions keep no state between calls. A version reply is cut into
 * words at blanks: its third and fourth words decide the device, while the version is searched for
 * in the whole line. The status replies are read by fixed character positions instead. Replies
 * that do not match give zeros, empty strings or default values, not an error.
 */
#include "version_reply.h"

#include "common/number_text.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kestal {

namespace {

constexpr int kUnaddressedBridgeRoom = 1000;

// The whole part of the number a text starts with, bounded so that sums of a few of them stay exact.
qint64 leadingNumber(QStringView text) {
    // The bound also keeps the cast to qint64 defined: a part of 1e12 times the largest weight in
    // versionNumberOf is 1e16, far below the 64-bit limit.
    constexpr double kBound = 1e12;
    return static_cast<qint64>(std::trunc(std::clamp(numericValue(text), -kBound, kBound)));
}

// Device numbers are 16-bit; a value beyond that range is no number the device could mean.
int sixteenBitNumber(qint64 value) {
    return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max()
               ? static_cast<int>(value)
               : 0;
}

// Empty parts are kept, so two blanks in a row shift the later words up by one index.
QList<QStringView> blankSeparatedWords(QStringView line) {
    return line.split(u' ');
}

QString word(const QList<QStringView>& words, int index) {
    return index < words.size() ? words[index].toString().toUpper() : QString();
}

bool isV(QChar c) {
    return c == u'V' || c == u'v';
}

struct BridgeKind {
    QString type;
    bool clockCapable;
};

BridgeKind bridgeKindOf(const QString& fourth, const QString& third) {
    // Tested before the table because these replies get the NOV-BRIDGE type without the clock,
    // whereas a fourth word of "NOV-BRIDGE" gets the same type with it.
    if (fourth == QLatin1String("BRIDGE") || third == QLatin1String("NOVBRIDGE"))
        return {QStringLiteral("NOV-BRIDGE"), false};
    static const struct {
        const char* word;
        const char* type;
        bool clockCapable;
    } kTypes[] = {
        {"NOV-BRIDGE", "NOV-BRIDGE", true},  {"PLT-BRIDGE", "PLT-BRIDGE", true},
        {"QSC-BRIDGE", "QSC-BRIDGE", true},  {"DUV-BRIDGE", "GMB-BRIDGE", false},
        {"GMB-BRIDGE", "GMB-BRIDGE", false}, {"ZE-BRIDGE", "ZE-BRIDGE", false},
        {"KV-BRIDGE", "KV-BRIDGE", false},   {"SER-BRIDGE", "SER-BRIDGE", false},
    };
    for (const auto& known : kTypes) {
        if (fourth == QLatin1String(known.word))
            return {QString::fromLatin1(known.type), known.clockCapable};
    }
    return {QStringLiteral("Unknown"), false};
}

}  // namespace

QStringView versionTextOf(QStringView line) {
    qsizetype start = -1;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        // The digit test passes over the V in "KIVO"; the loop ends one character early so that
        // this look-ahead stays inside the line.
        if (isV(line[i]) && line[i + 1] >= u'0' && line[i + 1] <= u'9') {
            start = i + 1;
            break;
        }
    }
    if (start < 0)
        return {};
    qsizetype end = start;
    while (end < line.size() && !isV(line[end]))
        ++end;
    return line.mid(start, end - start);
}

qint32 versionNumberOf(QStringView line) {
    const QStringView text = versionTextOf(line);
    if (text.isEmpty())
        return 0;
    const QList<QStringView> parts = text.split(u'.');
    qint64 weight = 10000;
    qint64 number = 0;
    for (int i = 0; i < 3; ++i, weight /= 100)
        number += (i < parts.size() ? leadingNumber(parts[i]) : 0) * weight;
    return static_cast<qint32>(
        std::clamp<qint64>(number, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

VersionReply parseVersionReply(QStringView line) {
    const QList<QStringView> words = blankSeparatedWords(line);
    const QString third = word(words, 2);
    const QString fourth = word(words, 3);
    VersionReply reply;
    // The remote's test comes first and wins if both would match. A reply that matches neither
    // keeps device None and version 0, even when it holds a version text.
    if (third.left(3) == QLatin1String("KVH")) {
        reply.device = IdentifiedDevice::Remote;
        reply.version = versionNumberOf(line);
    } else if (fourth.right(6) == QLatin1String("BRIDGE")) {
        const BridgeKind kind = bridgeKindOf(fourth, third);
        reply.device = IdentifiedDevice::Bridge;
        reply.version = versionNumberOf(line);
        reply.bridgeType = kind.type;
        reply.clockCapable = kind.clockCapable;
    }
    return reply;
}

int houseOfStatusReply(QStringView line) {
    if (line.size() < 4)
        return 0;
    const qsizetype length = line[3] == u'-' ? 4 : 3;
    // "-005" reads as -5 and gives house 133.
    const qint64 n = leadingNumber(line.mid(3, length));
    return sixteenBitNumber(n < 0 ? 128 - n : n);
}

BridgeAddress bridgeAddressOf(QStringView line, const QString& bridgeType) {
    if (line.startsWith(u"ID")) {
        return {sixteenBitNumber(leadingNumber(line.mid(4, 4))),
                sixteenBitNumber(leadingNumber(line.mid(13, 3)))};
    }
    const bool serialOrKv =
        bridgeType == QLatin1String("SER-BRIDGE") || bridgeType == QLatin1String("KV-BRIDGE");
    // The type is compared exactly, in the upper-case form bridgeKindOf returns; other types,
    // "Unknown" included, get channel 1.
    return {kUnaddressedBridgeRoom, serialOrKv ? 2 : 1};
}

QString interfaceNameOf(QStringView line) {
    const QList<QStringView> words = splitFields(line, u' ', 5);
    // The first word matches in either case, but the name is returned in the case the interface
    // sent.
    if (words.size() < 4 || words[0].toString().toUpper() != QLatin1String("KIVO"))
        return QString();
    return words[3].toString();
}

}  // namespace kestal

#include "interface_address.h"

#include "command_channel.h"
#include "common/windows1252.h"
#include "owed_replies.h"

#include <QString>
#include <algorithm>
#include <optional>

namespace kestal {

namespace {

enum class AddressWord { None, Room, Channel, MemoryAddress, MemoryData };

// The interface's addressing words in any case, followed by a colon, blanks or nothing.
bool startsWithWord(QStringView line, QLatin1StringView word) {
    if (!line.startsWith(word, Qt::CaseInsensitive))
        return false;
    if (line.size() == word.size())
        return true;
    const QChar next = line[word.size()];
    return next == u':' || next == u' ';
}

AddressWord addressWordOf(QStringView line) {
    if (startsWithWord(line, QLatin1StringView("ro")))
        return AddressWord::Room;
    if (startsWithWord(line, QLatin1StringView("ch")) || startsWithWord(line, QLatin1StringView("cha")))
        return AddressWord::Channel;
    if (startsWithWord(line, QLatin1StringView("add")))
        return AddressWord::MemoryAddress;
    if (startsWithWord(line, QLatin1StringView("dat")) || startsWithWord(line, QLatin1StringView("da")))
        return AddressWord::MemoryData;
    return AddressWord::None;
}

// What follows an addressing word: the colon, the blanks.
QStringView valueTextOf(QStringView line) {
    qsizetype start = 0;
    while (start < line.size() && line[start].isLetter())
        ++start;
    QStringView rest = line.mid(start).trimmed();
    if (rest.startsWith(u':'))
        rest = rest.mid(1).trimmed();
    return rest;
}

std::optional<int> plainNumberOf(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

constexpr int kRoomsPerByte = 256;
// "all" is channel 0, the whole room (the room's own entry of its modules).
constexpr int kAllChannels = 0;

// The room a room line gives: its number, or its low byte and high part.
std::optional<int> roomValueOf(QStringView line) {
    const QList<QStringView> parts = valueTextOf(line).split(u',');
    const std::optional<int> low = plainNumberOf(parts.first());
    if (!low || parts.size() > 2)
        return std::nullopt;
    if (parts.size() == 1)
        return low;
    const std::optional<int> high = plainNumberOf(parts.last());
    if (!high)
        return std::nullopt;
    return *low + kRoomsPerByte * *high;
}

// The channel a channel line gives: its number, or all of them.
std::optional<int> channelValueOf(QStringView line) {
    const QStringView value = valueTextOf(line);
    if (value.compare(QLatin1StringView("all"), Qt::CaseInsensitive) == 0)
        return kAllChannels;
    return plainNumberOf(value);
}

std::optional<int> valueOf(AddressWord word, QStringView line) {
    return word == AddressWord::Room ? roomValueOf(line) : channelValueOf(line);
}

// A line and when it went out.
struct SentLine {
    QString line;
    quint64 at = 0;
};

// Whether the interface holds what `wanted` gives after `sent`, the last line of its word: the same
// value, or for a line whose value cannot be read, the same text. While no line of the word went out,
// the interface was given no other: the program's first address lines come from the windows' own
// activations, not ahead of a write.
bool givesTheSame(AddressWord word, const SentLine& sent, QStringView wanted) {
    if (sent.line.isEmpty())
        return true;
    const std::optional<int> sentValue = valueOf(word, sent.line);
    const std::optional<int> wantedValue = valueOf(word, wanted);
    if (sentValue && wantedValue)
        return *sentValue == *wantedValue;
    return !sentValue && !wantedValue && sent.line.compare(wanted, Qt::CaseInsensitive) == 0;
}

struct Address {
    SentLine room;
    SentLine channel;
    QString memoryAddress;
    // The line that puts the program's house back on an interface that may hold another.
    QString owedHouse;
};

Address gAddress;
quint64 gLinesWritten = 0;
quint64 gWrites = 0;

}  // namespace

quint64 deviceWriteCount() {
    return gWrites;
}

void noteRawBytesWritten() {
    ++gWrites;
}

namespace {

void noteAddressOf(QByteArrayView bytes) {
    const QString text = fromWindows1252(bytes);
    for (const QStringView line : QStringView(text).split(u'\r', Qt::SkipEmptyParts)) {
        const SentLine sent{line.toString(), ++gLinesWritten};
        switch (addressWordOf(line)) {
            case AddressWord::Room:
                gAddress.room = sent;
                break;
            case AddressWord::Channel:
                gAddress.channel = sent;
                break;
            case AddressWord::MemoryAddress:
                gAddress.memoryAddress = sent.line;
                break;
            case AddressWord::MemoryData:
            case AddressWord::None:
                break;
        }
    }
}

}  // namespace

void noteTextWritten(QByteArrayView bytes) {
    ++gWrites;
    noteAddressOf(bytes);
}

void noteTextRefusedAt(QByteArrayView bytes) {
    noteAddressOf(bytes);
}

QStringList addressLines() {
    QList<SentLine> lines;
    for (const SentLine& sent : {gAddress.room, gAddress.channel}) {
        if (!sent.line.isEmpty())
            lines.append(sent);
    }
    std::sort(lines.begin(), lines.end(), [](const SentLine& a, const SentLine& b) { return a.at < b.at; });
    QStringList result;
    for (const SentLine& sent : std::as_const(lines))
        result.append(sent.line);
    return result;
}

QString memoryAddressLineFor(QByteArrayView text) {
    const QString lines = fromWindows1252(text);
    const QList<QStringView> split = QStringView(lines).split(u'\r', Qt::SkipEmptyParts);
    if (split.isEmpty() || addressWordOf(split.first()) != AddressWord::MemoryData)
        return QString();
    return gAddress.memoryAddress;
}

void forgetAddressLines() {
    gAddress = Address();
}

void oweHouseLine(const QString& houseLine) {
    gAddress.owedHouse = houseLine;
}

QString owedHouseLine() {
    return gAddress.owedHouse;
}

void settleHouseLine(const QString& houseLine) {
    if (gAddress.owedHouse == houseLine)
        gAddress.owedHouse.clear();
}

namespace {

// Whether the interface holds what the target's lines of `word` give; true when the target has none.
bool holdsLinesOf(const InterfaceTarget& target, AddressWord word) {
    const SentLine& sent = word == AddressWord::Room ? gAddress.room : gAddress.channel;
    return std::all_of(target.lines().begin(), target.lines().end(), [word, &sent](const QString& line) {
        return addressWordOf(line) != word || givesTheSame(word, sent, line);
    });
}

}  // namespace

bool InterfaceTarget::isHeld() const {
    return holdsLinesOf(*this, AddressWord::Room) && holdsLinesOf(*this, AddressWord::Channel);
}

bool addressInterfaceFor(const InterfaceTarget& target) {
    if (!holdsLinesOf(target, AddressWord::Room)) {
        for (const QString& line : target.lines())
            sendCommandLine(line);
        return target.isValid();
    }
    if (holdsLinesOf(target, AddressWord::Channel))
        return false;
    for (const QString& line : target.lines()) {
        if (addressWordOf(line) == AddressWord::Channel)
            sendCommandLine(line);
    }
    return true;
}

void addressInterfaceBeforeExchange(const InterfaceTarget& target) {
    if (addressInterfaceFor(target))
        awaitOwedReplies();
}

void sendTo(const InterfaceTarget& target, QStringView line) {
    if (!target.isValid())
        return;
    addressInterfaceFor(target);
    sendCommandLine(line);
}

}  // namespace kestal

#include "interface_address.h"

#include "common/windows1252.h"

#include <QString>
#include <algorithm>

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

// A line and when it went out.
struct SentLine {
    QString line;
    quint64 at = 0;
};

struct Address {
    SentLine room;
    SentLine channel;
    QString memoryAddress;
};

Address gAddress;
quint64 gLinesWritten = 0;

}  // namespace

void noteTextWritten(QByteArrayView bytes) {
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

}  // namespace kestal

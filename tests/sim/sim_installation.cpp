/*
 * Plays the command interface and the modules behind it. receive() gathers bytes into lines ended
 * by a carriage return, and handleLine() offers each line to the registered handlers before the
 * built-in commands. The reply is framed unless a raw one was left for the line, and answer()
 * sends it through the transmit signal, altered or held back by a fault rule if one applies. Room,
 * channel and address stay selected between lines, so level, scene and data lines act on whatever
 * was selected last.
 */
#include "sim_installation.h"

#include "common/clock.h"
#include "common/number_text.h"
#include "common/windows1252.h"

#include <cmath>

namespace kestal::sim {

namespace {

// Reads the number after a command word ("ho:12", "HO:1").
int argumentOf(const QString& line, qsizetype wordLength) {
    QStringView rest = QStringView(line).mid(wordLength);
    if (rest.startsWith(u':'))
        rest = rest.mid(1);
    // floor() drops a fraction, so "ho:12.7" counts as 12.
    return static_cast<int>(std::floor(numericValue(rest)));
}

bool isWord(const QString& line, QLatin1StringView word) {
    if (!line.startsWith(word, Qt::CaseInsensitive))
        return false;
    if (line.size() == word.size())
        return true;
    // The word must end here: "room" is not "ro", and "cha:5" is not "ch". This lets a short word
    // be tried before a longer one that starts with it.
    const QChar next = line[word.size()];
    return next == u':' || next == u' ';
}

// The arguments after an addressing or memory word in any case, followed by a colon or blanks
// ("ro:12", "RO 12", "ch:ALL", "CHA: 5", "add  1", "DA:1").
std::optional<QStringView> argumentsAfter(const QString& line, QLatin1StringView word) {
    if (!isWord(line, word))
        return std::nullopt;
    // isWord() has made sure that the rest is empty or starts with a colon or a blank.
    QStringView rest = QStringView(line).mid(word.size());
    if (rest.startsWith(u':'))
        rest = rest.mid(1);
    return rest.trimmed();
}

int numberOf(QStringView text) {
    return static_cast<int>(std::floor(numericValue(text)));
}

// A room by its number, or by its low byte and high part ("44, 1" is room 300).
int roomOf(QStringView arguments) {
    const qsizetype comma = arguments.indexOf(u',');
    if (comma < 0)
        return numberOf(arguments);
    return numberOf(arguments.first(comma)) + 256 * numberOf(arguments.mid(comma + 1));
}

// A channel by its number; "all" in any case is channel 0, the whole room.
int channelOf(QStringView arguments) {
    if (arguments.compare(u"all", Qt::CaseInsensitive) == 0)
        return 0;
    return numberOf(arguments);
}

}  // namespace

// An empty reply still gives both line ends and the prompt, so a command without an answer text is
// acknowledged too.
QByteArray framedReply(const QString& reply) {
    return QByteArrayLiteral("\r\n") + toWindows1252(reply) + QByteArrayLiteral("\r\n>");
}

SimInstallation::SimInstallation(QObject* parent) : QObject(parent) {}

// Bytes may come in pieces of any size; an unfinished line waits in lineBuffer_ for the next call.
// Line feeds are dropped.
void SimInstallation::receive(const QByteArray& bytes) {
    received_ += bytes;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        // Tested for each byte, because a command handled in this loop may set a byte receiver;
        // the rest of the batch then goes there unparsed.
        if (byteReceiver_) {
            byteReceiver_(bytes.mid(at));
            return;
        }
        const char byte = bytes[at];
        if (byte == '\r') {
            // The buffer is emptied before the line is handled, so whatever the handler sets off
            // starts with a clean line.
            const QString line = fromWindows1252(std::exchange(lineBuffer_, QByteArray()));
            timedLines_.append({line, clock().nowMs()});
            handleLine(line);
        } else if (byte != '\n') {
            lineBuffer_ += byte;
        }
    }
}

QStringList SimInstallation::receivedLines() const {
    // Works from all bytes received, so it also shows bytes that went to a byte receiver and an
    // unfinished last line. The final carriage return leaves one empty entry, which is removed.
    QStringList lines = fromWindows1252(received_).split(QLatin1Char('\r'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void SimInstallation::emitLine(const QString& line) {
    Q_EMIT transmit(framedReply(line));
}

void SimInstallation::emitStatus(int room, int channel, int value) {
    // Room 51, channel 5, value 80 gives "<51:5:80".
    emitLine(QStringLiteral("<%1:%2:%3").arg(room).arg(channel).arg(value));
}

void SimInstallation::emitPacket(quint32 address, const QByteArray& data) {
    // The address is in hex, the length in decimal bytes: address 0x4b00703 with bytes 0A 01 01
    // gives "*4b00703,3,0A0101".
    emitLine(QStringLiteral("*%1,%2,%3")
                 .arg(address, 0, 16)
                 .arg(data.size())
                 .arg(QString::fromLatin1(data.toHex().toUpper())));
}

void SimInstallation::emitRaw(const QByteArray& bytes) {
    Q_EMIT transmit(bytes);
}

void SimInstallation::emitRawLater(const QByteArray& bytes, qint64 delayMs) {
    const qint64 size = bytes.size();
    // The size is announced now and taken back after the bytes are sent, so a listener that adds
    // up these values knows how much is still to come and reaches 0 at the end.
    Q_EMIT promised(size);
    clock().callAt(clock().nowMs() + delayMs, this, [this, bytes, size] {
        Q_EMIT transmit(bytes);
        Q_EMIT promised(-size);
    });
}

void SimInstallation::emitAnswer(const QByteArray& bytes) {
    // There is no command line here, so only fault rules without an onlyFor text can match; a
    // match uses up one of their counts.
    answer(bytes, faultFor(QString()));
}

void SimInstallation::setFault(Fault fault, int delayMs, int count, const QString& onlyFor) {
    // Rules are tried in the order they were added. A count below 0 never runs out, and a count of
    // 0 never applies.
    faults_.append({fault, delayMs, count, onlyFor});
}

// Forgets the selection and a half-received line. The house code, module memory, levels, scenes
// and fault rules stay.
void SimInstallation::startAfresh() {
    room_ = 0;
    channel_ = 0;
    address_ = 0;
    lineBuffer_.clear();
}

void SimInstallation::writeModuleMemory(int value) {
    // An address outside the module memory is ignored without a signal.
    if (address_ < 0 || address_ >= kModuleMemoryBytes)
        return;
    for (const quint32 module : addressedModules()) {
        QByteArray& memory = modules_[module];
        if (memory.size() < kModuleMemoryBytes)
            memory.resize(kModuleMemoryBytes, '\0');
        // Only the low eight bits are kept: 300 is stored as 44, the same value the signal below
        // reports. The signal comes once, however many modules were written.
        memory[address_] = static_cast<char>(value);
    }
    Q_EMIT moduleMemoryWritten(address_, value & 255);
}

QList<quint32> SimInstallation::addressedModules() const {
    // Channel 0 reaches every module of the room.
    const int first = channel_ == 0 ? 0 : channel_ & 255;
    // For the whole room the range runs from 0 to kRoomChannels inclusive, so channel 0 gets an
    // entry of its own as well.
    const int last = channel_ == 0 ? kRoomChannels : first;
    QList<quint32> modules;
    for (int channel = first; channel <= last; ++channel)
        modules.append(static_cast<quint32>(room_) << 8 | static_cast<quint32>(channel));
    return modules;
}

void SimInstallation::setModuleLevel(int value) {
    for (const quint32 module : addressedModules())
        levels_[module] = value;
}

void SimInstallation::setModuleScene(int scene) {
    for (const quint32 module : addressedModules())
        scenes_[module] = scene;
}

int SimInstallation::moduleScene(int room, int channel) const {
    // -1 means no scene was ever set, which differs from scene 0, the one "off" sets.
    return scenes_.value(static_cast<quint32>(room) << 8 | static_cast<quint32>(channel), -1);
}

int SimInstallation::moduleLevel(int room, int channel) const {
    return levels_.value(static_cast<quint32>(room) << 8 | static_cast<quint32>(channel), -1);
}

int SimInstallation::moduleMemory(int room, int channel, int address) const {
    const QByteArray memory = modules_.value(static_cast<quint32>(room) << 8 | static_cast<quint32>(channel));
    // The cast through uchar gives 0 to 255 instead of negative numbers; memory never written
    // reads as 0.
    return address >= 0 && address < memory.size() ? static_cast<uchar>(memory[address]) : 0;
}

// Finds the first rule that fits and has uses left, and takes one use from it. The pointer leads
// into faults_, so it must be used before that list changes.
SimInstallation::FaultRule* SimInstallation::faultFor(const QString& line) {
    for (FaultRule& rule : faults_) {
        if (rule.remaining == 0)
            continue;
        if (!rule.onlyFor.isEmpty() && !line.startsWith(rule.onlyFor, Qt::CaseInsensitive))
            continue;
        if (rule.remaining > 0)
            --rule.remaining;
        return &rule;
    }
    return nullptr;
}

void SimInstallation::handleLine(const QString& line) {
    std::optional<QString> reply;
    // Cleared for each line, or a raw reply from an earlier line would be sent again.
    rawReply_.reset();
    for (const CommandHandler& handler : std::as_const(handlers_)) {
        // The first handler that returns a value ends the search, even if the value is an empty
        // string; only nullopt passes the line on.
        reply = handler(line);
        if (reply)
            break;
    }
    if (!reply)
        reply = builtInReply(line);
    // Looked up after the command has run, so a fault changes only the answer and the command's
    // effect remains. A fault set by a handler can already apply to this same line.
    const FaultRule* fault = faultFor(line);
    answer(rawReply_ ? *rawReply_ : framedReply(reply.value_or(QString())), fault);
}

std::optional<QString> SimInstallation::builtInReply(const QString& line) {
    // The house code: set by "ho:<n>" (any case) and answered with the code in three digits.
    if (isWord(line, QLatin1StringView("ho"))) {
        house_ = argumentOf(line, 2);
        // "ho:12" is answered with "HO:012".
        return QStringLiteral("HO:%1").arg(house_, 3, 10, QLatin1Char('0'));
    }
    if (const auto arguments = argumentsAfter(line, QLatin1StringView("ro"))) {
        room_ = roomOf(*arguments);
        return QString();
    }
    for (const char* word : {"ch", "cha"}) {
        if (const auto arguments = argumentsAfter(line, QLatin1StringView(word))) {
            channel_ = channelOf(*arguments);
            return QString();
        }
    }
    if (const auto arguments = argumentsAfter(line, QLatin1StringView("add"))) {
        address_ = numberOf(*arguments);
        return QString();
    }
    if (const auto arguments = argumentsAfter(line, QLatin1StringView("lev"))) {
        setModuleLevel(numberOf(*arguments));
        return QString();
    }
    if (const auto arguments = argumentsAfter(line, QLatin1StringView("sc"))) {
        setModuleScene(numberOf(*arguments));
        return QString();
    }
    // Sets scene 0 on the selected modules and leaves their stored levels alone; text after the
    // word is ignored.
    if (isWord(line, QLatin1StringView("off"))) {
        setModuleScene(0);
        return QString();
    }
    for (const char* word : {"dat", "da"}) {
        if (const auto arguments = argumentsAfter(line, QLatin1StringView(word))) {
            writeModuleMemory(numberOf(*arguments));
            return QString();
        }
    }
    // An unknown line is not refused: handleLine() answers it with an empty framed reply.
    return std::nullopt;
}

void SimInstallation::answer(const QByteArray& bytes, const FaultRule* fault) {
    const Fault kind = fault ? fault->fault : Fault::None;
    switch (kind) {
        case Fault::Silence:
            return;
        case Fault::DropConnection:
            Q_EMIT dropRequested();
            return;
        case Fault::Garbage:
            Q_EMIT transmit(QByteArrayLiteral("\x11#$%\x13\xff~~") + bytes);
            return;
        case Fault::StatusBehind:
            Q_EMIT transmit(bytes + framedReply(QStringLiteral("<51:5:80")));
            return;
        case Fault::StatusAhead:
            Q_EMIT transmit(framedReply(QStringLiteral("<51:5:80")) + bytes);
            return;
        case Fault::StatusInstead:
            Q_EMIT transmit(framedReply(QStringLiteral("<51:5:80")));
            return;
        case Fault::PacketBehind:
            Q_EMIT transmit(bytes + framedReply(QStringLiteral("*4b00703,3,0A0101")));
            return;
        case Fault::LatePrompt: {
            // The delay is read now and the bytes are copied into the callback, so the fault rule
            // is no longer needed when the answer goes out.
            clock().callAt(clock().nowMs() + fault->delayMs, this, [this, bytes] { Q_EMIT transmit(bytes); });
            return;
        }
        case Fault::None:
            break;
    }
    Q_EMIT transmit(bytes);
}

}  // namespace kestal::sim

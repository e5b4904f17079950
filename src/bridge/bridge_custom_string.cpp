/*
 * Custom strings pass through three forms here: the 64-byte record the bridge holds, its hex text
 * in the database, and the decoded fields, whose data is shown and typed as escaped text.
 * decodeRecord and encodeRecord share one byte layout, so a layout change has to be made in both.
 * The transfers first load the rows into a list, pick those in scope and then move one string at a
 * time, so a run that stops leaves the earlier strings transferred. A failed transfer is checked
 * for a Cancel before any message appears.
 */
#include "bridge_custom_string.h"

#include "bridge_area_transfer.h"
#include "bridge_hex_image.h"
#include "bridge_memory_map.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "common/unsaved_changes.h"
#include "common/windows1252.h"
#include "link/reply_wait.h"

#include <QSqlQuery>
#include <QVariant>

namespace kestal::custom_string {

namespace {

// Bits of the record's byte 0. RS-232 has no bit of its own: it is the output when neither the TCP
// nor the UDP bit is set.
constexpr int kEnabledFlag = 1;
constexpr int kTcpFlag = 4;
constexpr int kUdpFlag = 8;

// A null QChar means the byte has no letter escape. The table must match escapedByte, or shown
// text would not turn back into the same bytes.
QChar escapeLetter(uint8_t byte) {
    switch (byte) {
        case 7:
            return u'a';
        case 9:
            return u't';
        case 10:
            return u'n';
        case 13:
            return u'r';
        case 92:
            return u'\\';
        default:
            return QChar();
    }
}

// The reverse of escapeLetter. The -1 for an unknown letter lies outside the byte range, so it
// can't be mistaken for data.
int escapedByte(QChar letter) {
    switch (letter.unicode()) {
        case u'a':
            return 7;
        case u't':
            return 9;
        case u'n':
            return 10;
        case u'r':
            return 13;
        case u'\\':
            return 92;
        default:
            return -1;
    }
}

bool inRange(int number) {
    return number >= 1 && number <= kStringCount;
}

void trouble(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, QStringLiteral("Trouble"));
}

// The rows a run covers: the first one numbered `current`, or all of them.
QList<StoredString> rowsInScope(const QList<StoredString>& rows, Scope scope, int current) {
    if (scope == Scope::All)
        return rows;
    // When several rows carry the same number, the one with the lowest rowid wins, because
    // readStoredStrings orders by it.
    for (const StoredString& row : rows) {
        if (row.number == current)
            return {row};
    }
    return {};
}

// The failed block's number is dropped, since the callers name the string instead. A Cancel also
// comes back as false, so they ask isTransferCancelled() to tell the two apart.
bool uploadString(int number, const QString& record) {
    qint32 failed = 0;
    return writeBridgeArea(bridge_memory::customStringArea(number), hexImageBytes(record, kRecordBytes), {},
                           &failed);
}

std::optional<QByteArray> readString(int number) {
    qint32 failed = 0;
    return readBridgeArea(bridge_memory::customStringArea(number), {}, &failed);
}

}  // namespace

QString padRecordText(const QString& text) {
    return text.size() < kRecordDigits ? text.leftJustified(kRecordDigits, QLatin1Char('0')) : text;
}

// Bytes past the end of a short record read as 0, so an empty record decodes as a disabled RS-232
// string without data.
StringFields decodeRecord(QByteArrayView record) {
    const auto b = [&](int i) { return i < record.size() ? static_cast<uint8_t>(record[i]) : 0; };
    StringFields fields;
    fields.enabled = (b(0) & kEnabledFlag) != 0;
    // TCP wins if a record has both bits set.
    fields.output = (b(0) & kTcpFlag) != 0   ? Output::Tcp
                    : (b(0) & kUdpFlag) != 0 ? Output::Udp
                                             : Output::Rs232;
    for (int i = 0; i < 4; ++i)
        fields.address[i] = b(2 + i);
    // Low byte first: 144 and 31 give 144 + 256 * 31 = 8080.
    fields.port = b(6) + 256 * b(7);
    // The stored length can be as high as 255; the limit of 56 keeps the reads within bytes 8 to
    // 63.
    const int length = std::min(b(1), kMaxData);
    for (int i = 0; i < length; ++i)
        fields.data.append(char(b(kDataOffset + i)));
    return fields;
}

QString encodeRecord(const StringFields& fields) {
    // Cut before the length byte is written, so the length always matches the data that follows
    // it.
    const QByteArray data = fields.data.left(kMaxData);
    QByteArray record(kRecordBytes, '\0');
    int flags = fields.enabled ? kEnabledFlag : 0;
    if (fields.output == Output::Tcp)
        flags += kTcpFlag;
    else if (fields.output == Output::Udp)
        flags += kUdpFlag;
    record[0] = char(flags);
    record[1] = char(data.size());
    // Only the low 8 bits of each address part are kept, so 256 would be stored as 0.
    for (int i = 0; i < 4; ++i)
        record[2 + i] = char(fields.address[i] & 0xFF);
    record[6] = char(fields.port & 0xFF);
    record[7] = char((fields.port >> 8) & 0xFF);
    // Replaces as many bytes as it inserts, so the record stays 64 bytes long and the rest stays
    // zero.
    record.replace(kDataOffset, data.size(), data);
    return hexImageText(record);
}

QString escapedText(QByteArrayView data) {
    QString text;
    for (char c : data) {
        const auto byte = static_cast<uint8_t>(c);
        // Letter escapes are tried first, because tab, line feed and the like would otherwise fall
        // into the hex branch below. The backslash needs its escape so that it isn't read back as
        // the start of one.
        const QChar letter = escapeLetter(byte);
        if (!letter.isNull())
            text += QLatin1Char('\\') + letter;
        else if (byte < 32 || byte >= 127)
            text += QStringLiteral("\\x0") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            text += QLatin1Char(c);
    }
    return text;
}

QByteArray unescapedBytes(const QString& typed) {
    // Pairs are first reduced to a single line feed, so a carriage return already there isn't
    // doubled. This touches real line breaks only; a typed "\n" escape is still two characters
    // here and yields just byte 10.
    QString text = typed;
    // A line break typed into the box is a carriage return and a line feed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray bytes;
    const int length = int(text.size());
    int i = 0;
    while (i < length) {
        const QChar c = text[i];
        if (c != u'\\') {
            bytes.append(unicodeToWindows1252(c));
            ++i;
            continue;
        }
        if (i + 1 >= length)
            break;  // a backslash at the end adds nothing
        const QChar next = text[i + 1];
        if (next != u'x') {
            const int byte = escapedByte(next);
            if (byte >= 0)
                bytes.append(char(byte));
            // Skips the backslash and its letter, whether or not the letter was known.
            i += 2;
            continue;
        }
        // A hex escape: "\x0" and one or two digits. Without the "0" the escape and its next
        // character add nothing; at the very end the backslash and the "x" add nothing.
        const int x = i + 1;
        if (x + 2 >= length) {
            i = x + 1;
        } else if (text[x + 1] != u'0') {
            i = x + 2;
        } else {
            // For "\x01b" at index 0, x is 1, the digits "1b" give 27 and reading goes on at index
            // 5. At the end of the text a single digit may be all that is left.
            bytes.append(char(leadingHexValue(QStringView(text).mid(x + 2, 2)) & 0xFF));
            i = x + 4;
        }
    }
    return bytes;
}

bool isRecordText(const QString& text) {
    return isHexDigits(text, kRecordDigits);
}

std::optional<QList<StoredString>> readStoredStrings(const QString& databasePath) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return std::nullopt;
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT rowid, StringNum, String FROM CustomString ORDER BY rowid")))
        return std::nullopt;
    QList<StoredString> rows;
    while (query.next()) {
        // A NULL number becomes 0, which lies outside 1 to 128, so the transfers never address the
        // bridge with it.
        const QVariant number = query.value(1);
        rows.append({query.value(0).toLongLong(), number.isNull() ? 0 : number.toInt(),
                     padRecordText(query.value(2).toString())});
    }
    return rows;
}

bool storeRecordText(const QString& databasePath, qint64 rowId, const QString& record) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return false;
    QSqlQuery query(connection.database());
    query.prepare(QStringLiteral("UPDATE CustomString SET String = ? WHERE rowid = ?"));
    query.addBindValue(record);
    query.addBindValue(rowId);
    // An UPDATE that matches no row still executes without error, so the row count is what reveals
    // a row deleted since it was read.
    return query.exec() && query.numRowsAffected() == 1;
}

void uploadStrings(const QString& databasePath, Scope scope, int current) {
    if (scope == Scope::Current && !inRange(current))
        return;
    const std::optional<QList<StoredString>> rows = readStoredStrings(databasePath);
    if (!rows)
        return;
    for (const StoredString& row : rowsInScope(*rows, scope, current)) {
        if (!inRange(row.number)) {
            showMessage(QStringLiteral("Data error"), MessageButtons::Ok, MessageIcon::Critical,
                        QStringLiteral("Trouble"));
            // A bad number skips just this row; the strings after it are still uploaded.
            continue;
        }
        if (!uploadString(row.number, row.record)) {
            // Must come before the message, as a Cancel isn't a failure to report.
            if (isTransferCancelled())
                return;
            trouble(QStringLiteral("String ") + plainNumber(qint64(row.number)) +
                    QStringLiteral(" could not be written to the bridge.  Upload stopped."));
            return;
        }
    }
}

void downloadStrings(const QString& databasePath, Scope scope, int current) {
    if (scope == Scope::Current && !inRange(current))
        return;
    const std::optional<QList<StoredString>> rows = readStoredStrings(databasePath);
    if (!rows)
        return;
    for (const StoredString& row : rowsInScope(*rows, scope, current)) {
        if (!inRange(row.number))
            return;
        const std::optional<QByteArray> read = readString(row.number);
        // Looked at only when the read failed: a string read completely is still stored.
        if (!read && isTransferCancelled())
            return;
        // The row is stored only after a successful read, so a failed one leaves its old text.
        // Each row is written at once, and rows done before a failure keep their new text.
        if (!read || !storeRecordText(databasePath, row.rowId, hexImageText(*read))) {
            trouble(QStringLiteral("String ") + plainNumber(qint64(row.number)) +
                    QStringLiteral(" could not be read from the bridge.  Download stopped."));
            return;
        }
    }
}

bool verifyStrings(const QString& databasePath, Scope scope, int current, const QString& note) {
    // A number out of range under Current fails at once, and no block is read for it.
    bool passed = scope == Scope::All || inRange(current);
    const std::optional<QList<StoredString>> rows = readStoredStrings(databasePath);
    const QList<StoredString> covered =
        rows && passed ? rowsInScope(*rows, scope, current) : QList<StoredString>();
    // "Current" with no row of that number has nothing that could pass.
    if (!rows || (scope == Scope::Current && covered.isEmpty()))
        passed = false;
    for (const StoredString& row : covered) {
        // The first mismatch or failed read settles the result, so the remaining strings are not
        // read.
        if (!passed)
            break;
        const std::optional<QByteArray> read = inRange(row.number) ? readString(row.number) : std::nullopt;
        // Compares all 64 bytes, including those after the data, so a difference beyond the stored
        // length also fails.
        passed = read && *read == hexImageBytes(row.record, kRecordBytes);
    }
    // Comes before the result message, because a cancelled read has set `passed` to false and
    // would show as a failed verify.
    if (isTransferCancelled())
        return false;
    const QString result = passed ? QStringLiteral("Verify passed") : QStringLiteral("Verify failed");
    showMessage(withStoredNote(result, note), MessageButtons::Ok,
                passed ? MessageIcon::Information : MessageIcon::Exclamation, QStringLiteral("Verify"));
    return passed;
}

}  // namespace kestal::custom_string

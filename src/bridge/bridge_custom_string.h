#pragma once
// The RS-232 bridge's 128 custom strings: the 64-byte record (flags, length, destination address and
// port, then up to 56 data bytes), kept in table CustomString as 128 hex digits; the escaped text in
// which the window shows the data bytes; and the transfers of the stored rows to and from bank 1 block
// n + 39, which read and write the table through a connection of their own.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace kestal::custom_string {

constexpr int kStringCount = 128;
constexpr int kRecordBytes = 64;
constexpr int kRecordDigits = kRecordBytes * 2;
constexpr int kDataOffset = 8;
constexpr int kMaxData = 56;

enum class Output { Rs232 = 0, Tcp = 1, Udp = 2 };

// The decoded boxes of a record.
struct StringFields {
    bool enabled = false;
    Output output = Output::Rs232;
    std::array<int, 4> address{};
    int port = 0;
    QByteArray data;  // at most 56 bytes
};

// The stored text padded with "0" to 128 digits (a longer one is kept).
QString padRecordText(const QString& text);
StringFields decodeRecord(QByteArrayView record);
// The record's text: flags, length, address, port and data, then "0" up to 128 digits. Data beyond 56
// bytes is dropped (the caller has said so).
QString encodeRecord(const StringFields& fields);

// The data bytes as the window shows them: printable characters as themselves, the escapes "\a", "\t",
// "\n", "\r", "\\", and "\x0" with two lower-case hex digits for every other byte.
QString escapedText(QByteArrayView data);
// The bytes of an escaped text, all of them (the caller limits them to 56). Typed line breaks count as
// carriage return and line feed; an unknown escape and a lone backslash at the end add nothing.
QByteArray unescapedBytes(const QString& text);

// Pasted text must be exactly 128 hex digits (either case).
bool isRecordText(const QString& text);

// One stored row, as the transfers see it.
struct StoredString {
    qint64 rowId = 0;
    int number = 0;
    QString record;  // padded to 128 digits
};
// Every row in stored order; nothing when the table cannot be read.
std::optional<QList<StoredString>> readStoredStrings(const QString& databasePath);
bool storeRecordText(const QString& databasePath, qint64 rowId, const QString& record);

// The transfer buttons: "Current" works on the stored row numbered `current` (the first with that
// number), "All" on every row in stored order. They show their own messages: a number outside 1 to
// 128, a string that could not be written or read (which ends the run, naming it), and Verify's result.
// A Cancel of the transfer (its window's close or the program's end answered Yes) ends the run at the
// string in hand, without a message.
enum class Scope { All, Current };
void uploadStrings(const QString& databasePath, Scope scope, int current);
void downloadStrings(const QString& databasePath, Scope scope, int current);
// True when every string compared equal. `note`, when given, follows the result in its message.
bool verifyStrings(const QString& databasePath, Scope scope, int current, const QString& note = QString());

}  // namespace kestal::custom_string

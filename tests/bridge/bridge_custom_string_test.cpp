// Custom strings: the 64-byte record to the window's boxes and back, and the escaped text both ways.
#include "bridge_custom_string.h"
#include "bridge_hex_image.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

namespace cs = custom_string;

QByteArray record(const char* hex) {
    QByteArray bytes = QByteArray::fromHex(hex);
    bytes.resize(cs::kRecordBytes, '\0');
    return bytes;
}

TEST(BridgeCustomString, TheEscapeTableWorksBothWays) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"07", "\\a"},    {"09", "\\t"},
        {"0A", "\\n"},    {"0D", "\\r"},
        {"5C", "\\\\"},   {"1B", "\\x01b"},
        {"7F", "\\x07f"}, {"FF", "\\x0ff"},
        {"00", "\\x000"}, {"20", " "},
        {"7E", "~"},      {"41", "A"},
        {"80", "\\x080"}, {"48690D0A", "Hi\\r\\n"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        EXPECT_EQ(cs::escapedText(bytes), QString::fromLatin1(c.text)) << c.bytes;
        EXPECT_EQ(cs::unescapedBytes(QString::fromLatin1(c.text)), bytes) << c.text;
    }
}

TEST(BridgeCustomString, EscapesAreScannedAsTyped) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"A\\x041", "4141"},  // a hex escape of an A
        {"\\x0AB", "AB"},     // either case of hex digits
        {"\\q", ""},          // an unknown escape adds nothing
        {"ab\\", "6162"},     // a backslash at the end adds nothing
        {"\\x1F", "46"},      // without its 0 the escape and the 1 add nothing
        {"\\x0", "30"},       // at the end "\x" adds nothing, the 0 stays
        {"\\x04", "04"},      // one digit at the end
        {"\\x", ""},
        {"a\nb", "610D0A62"},  // a typed line break is CR LF
        {"a\r\nb", "610D0A62"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cs::unescapedBytes(QString::fromLatin1(c.text)).toHex().toUpper(), QByteArray(c.bytes))
            << c.text;
    EXPECT_EQ(cs::unescapedBytes(QString::fromUtf8("\u00E9\u20AC")), QByteArray("\xE9\x80"))
        << "other characters by their Windows-1252 code";
}

TEST(BridgeCustomString, TheRecordShowsItsFlagsAddressPortAndData) {
    const cs::StringFields fields = cs::decodeRecord(record("0DC8010203045000"));
    EXPECT_TRUE(fields.enabled);
    EXPECT_EQ(fields.output, cs::Output::Tcp) << "bits 2 and 3 both set show TCP/IP";
    EXPECT_EQ(fields.address, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(fields.port, 80);
    EXPECT_EQ(fields.data.size(), 56) << "a length of 200 is used as 56";
    EXPECT_EQ(cs::decodeRecord(record("080000000000FFFF")).port, 65535);
    EXPECT_EQ(cs::decodeRecord(record("080000000000FFFF")).output, cs::Output::Udp);
    EXPECT_EQ(cs::decodeRecord(record("F2")).output, cs::Output::Rs232);
    EXPECT_FALSE(cs::decodeRecord(record("F2")).enabled);

    // Saving again keeps the record, apart from the other flag bits, UDP beside TCP, the length
    // beyond 56 and the bytes after the data.
    const QByteArray stored = record("FF03C0A80001901F414243FFFF");
    const QByteArray saved = hexImageBytes(cs::encodeRecord(cs::decodeRecord(stored)), cs::kRecordBytes);
    EXPECT_EQ(saved, record("0503C0A80001901F414243"));
    EXPECT_EQ(cs::encodeRecord(cs::decodeRecord(stored)).size(), cs::kRecordDigits);
}

TEST(BridgeCustomString, PastedRecordsMustBe128HexDigits) {
    const QString digits(128, QLatin1Char('a'));
    EXPECT_TRUE(cs::isRecordText(digits));
    EXPECT_FALSE(cs::isRecordText(digits.left(127)));
    EXPECT_FALSE(cs::isRecordText(digits + QLatin1Char('0')));
    EXPECT_FALSE(cs::isRecordText(digits.left(127) + QLatin1Char('G')));
    EXPECT_EQ(cs::padRecordText(QStringLiteral("01")), QStringLiteral("01") + QString(126, QLatin1Char('0')));
}

}  // namespace
}  // namespace kestal::test

// Template file lines, the import's counting and the clipboard's check.
#include "template_file.h"

#include <gtest/gtest.h>
#include <QBuffer>

using namespace kestal;

namespace {

// 960 digits is the length the tests below have accepted for WALLPLATE and ZICUB, 240 the one for
// PIR. A map of one kind's length under the other kind is an error.
const QString kMap = QString(960, QLatin1Char('0'));
const QString kPirMap = QString(240, QLatin1Char('a'));

}  // namespace

TEST(TemplateFile, HeaderStartsTheDateAtColumn43) {
    const QString header = TemplateFile::headerLine(QString::fromLatin1(TemplateFile::kHeaderText),
                                                    QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
    // The header text is 28 characters, so 14 spaces bring it to 42 and the date begins at index
    // 42, which is column 43.
    EXPECT_EQ(header.left(42),
              QStringLiteral("# KIVO Template file created") + QString(14, QLatin1Char(' ')));
    EXPECT_TRUE(header.mid(42).startsWith(QStringLiteral("07:08:09 "))) << header.toStdString();
    // The day keeps its leading zero. What stands between the time and the day is left unchecked.
    EXPECT_TRUE(header.endsWith(QStringLiteral(" 05 2026"))) << header.toStdString();
}

TEST(TemplateFile, LinesReplaceSeparatorsAndReimportAsTheSameTemplate) {
    // The map here is 962 digits long, and the line keeps only the first 960. Each separator turns
    // into one space of its own, so ", " and "\r\n" both end up as two spaces.
    const TemplateRow row{QStringLiteral("Hall, main"), QStringLiteral("two, lines\r\nhere"),
                          kMap + QStringLiteral("FF"), QStringLiteral("WALLPLATE")};
    const QString text = TemplateFile::line(row);
    EXPECT_EQ(text, QStringLiteral("Hall  main,two  lines  here,") + kMap + QStringLiteral(",WALLPLATE"));
    // The fallback kind differs from the one in the line on purpose: WALLPLATE coming back shows
    // that the line's own fourth field wins.
    const TemplateFile::ParsedLine parsed = TemplateFile::parseLine(text, QStringLiteral("ZICUB"));
    ASSERT_EQ(parsed.kind, TemplateFile::LineKind::Template);
    EXPECT_EQ(parsed.row, (TemplateRow{QStringLiteral("Hall  main"), QStringLiteral("two  lines  here"), kMap,
                                       QStringLiteral("WALLPLATE")}));
}

TEST(TemplateFile, ParsesLinesByTheirKind) {
    struct Case {
        QString line;
        TemplateFile::LineKind kind;
        QString storedKind;
    };
    using K = TemplateFile::LineKind;
    const QString longName(33, QLatin1Char('n'));
    const QString badMap = QString(959, QLatin1Char('0')) + QLatin1Char('G');
    // The first case has enough commas to pass for a template, so it is the leading # that gets it
    // skipped. A missing or empty fourth field takes the fallback kind, and fields after the
    // fourth are ignored. 959 digits and a space have the right length but still fail on the last
    // character.
    const Case cases[] = {
        {QStringLiteral("# a comment,with,commas,x"), K::Skipped, {}},
        {QStringLiteral("only,two"), K::Skipped, {}},
        {QString(), K::Skipped, {}},
        {QStringLiteral("a,b,") + kMap, K::Template, QStringLiteral("WALLPLATE")},
        {QStringLiteral("a,b,") + kMap + QStringLiteral(","), K::Template, QStringLiteral("WALLPLATE")},
        {QStringLiteral("a,b,") + kMap + QStringLiteral(",ZICUB,extra,more"), K::Template,
         QStringLiteral("ZICUB")},
        {QStringLiteral("a,b,") + kPirMap + QStringLiteral(",PIR"), K::Template, QStringLiteral("PIR")},
        {QStringLiteral("a,b,") + kMap + QStringLiteral(",PIR"), K::Error, {}},
        {QStringLiteral("a,b,") + kPirMap, K::Error, {}},
        {QStringLiteral("a,b,") + badMap, K::Error, {}},
        {QStringLiteral("a,b,") + kMap.left(959) + QStringLiteral(" "), K::Error, {}},
        {longName + QStringLiteral(",b,") + kMap, K::Error, {}},
        {QStringLiteral("a,") + QString(256, QLatin1Char('d')) + QLatin1Char(',') + kMap, K::Error, {}},
        {QStringLiteral("a,b,") + kMap + QLatin1Char(',') + QString(17, QLatin1Char('K')), K::Error, {}},
        {QStringLiteral("a,b,") + kMap + QLatin1Char(',') + QString(5000, QLatin1Char('x')), K::Error, {}},
    };
    for (const Case& c : cases) {
        const TemplateFile::ParsedLine parsed = TemplateFile::parseLine(c.line, QStringLiteral("WALLPLATE"));
        EXPECT_EQ(parsed.kind, c.kind) << c.line.left(40).toStdString();
        // Skipped and refused lines must leave the row's kind empty, even where the line named
        // one, as the 960-digit PIR case does.
        EXPECT_EQ(parsed.row.kind, c.storedKind) << c.line.left(40).toStdString();
    }
}

// A comment, a duplicate and an error all give back no row, so only the report tells them apart.
// Both "New" lines are added because names are compared with those known before the import, not
// with those it has just taken. With "old" that makes 3 added, 1 duplicate and 1 error, while the
// comment counts nowhere.
TEST(TemplateImport, CountsAgainstTheNamesBeforeTheImport) {
    TemplateImport import({QStringLiteral("Old")}, QStringLiteral("WALLPLATE"));
    EXPECT_FALSE(import.take(QStringLiteral("# KIVO Template file created")));
    EXPECT_FALSE(import.take(QStringLiteral("Old,d,") + kMap));
    EXPECT_FALSE(import.take(QStringLiteral("old-map,d,00")));
    EXPECT_TRUE(import.take(QStringLiteral("New,d,") + kMap));
    EXPECT_TRUE(import.take(QStringLiteral("New,d,") + kMap));
    EXPECT_FALSE(import.take(QStringLiteral("old,d,") + kMap) == std::nullopt);  // names are case-sensitive
    EXPECT_EQ(import.report(), QStringLiteral("Added 3 Records. 1 duplicates. 1 Errors."));
    EXPECT_EQ(TemplateImport({}, {}).report(), QStringLiteral("Added 0 Records. 0 duplicates. 0 Errors."));
}

TEST(TemplateClipboard, AcceptsExactlyTheLengthOfHexDigits) {
    EXPECT_TRUE(isHexTextOfLength(QString(960, QLatin1Char('a')), 960));
    EXPECT_TRUE(isHexTextOfLength(QStringLiteral("0123456789ABCDEFabcdef0123456789ABCDEFab"), 40));
    EXPECT_FALSE(isHexTextOfLength(QString(961, QLatin1Char('a')), 960));
    // The length is right here, so only the check of the characters can refuse it.
    EXPECT_FALSE(isHexTextOfLength(QString(959, QLatin1Char('a')) + QLatin1Char(' '), 960));
    EXPECT_FALSE(isHexTextOfLength(QString(39, QLatin1Char('0')) + QLatin1Char('g'), 40));
    EXPECT_FALSE(isHexTextOfLength(QString(), 40));
}

TEST(TemplateFile, TheFileIsWindows1252WithCrLfAndReadsBackLineByLine) {
    const QList<TemplateRow> rows{
        {QStringLiteral("Caf\u00e9"), QStringLiteral("\u20ac 5"), kMap, QStringLiteral("WALLPLATE")},
        {QStringLiteral("Hall"), QStringLiteral("d"), kPirMap, QStringLiteral("PIR")}};
    const QByteArray bytes = TemplateFile::fileBytes(QString::fromLatin1(TemplateFile::kHeaderText),
                                                     QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), rows);
    const QList<QByteArray> lines = bytes.split('\n');
    // Header, two rows, and the empty piece after the final line feed make four. Splitting at the
    // line feed alone leaves the carriage return on each line, hence the \r expected below.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].isEmpty());
    // In Windows-1252 é is the single byte E9 and the euro sign 80; UTF-8 would write two and
    // three bytes.
    EXPECT_EQ(lines[1], QByteArray("Caf\xE9,\x80 5,") + kMap.toLatin1() + ",WALLPLATE\r");
    EXPECT_EQ(lines[2], QByteArray("Hall,d,") + kPirMap.toLatin1() + ",PIR\r");

    // Read back, with a line far too long for any template between them and a last line without an end.
    QByteArray file = bytes + "a,b," + QByteArray(100000, '0') + "\r\n" + "Last,d," + kMap.toLatin1();
    // The buffer reads from the array it is pointed at, so the array has to outlive it.
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TemplateImport import({}, QStringLiteral("WALLPLATE"));
    QList<qsizetype> lengths;
    QList<TemplateRow> read;
    TemplateFile::readLines(buffer, [&](QStringView line) {
        lengths << line.size();
        if (const std::optional<TemplateRow> row = import.take(line))
            read << *row;
        return true;
    });
    EXPECT_EQ(lengths.size(), 5);
    // The line of 100004 characters arrives cut to one more than the limit, which is enough to be
    // refused as too long. Its remainder must not turn up as further lines, or the count above
    // would exceed five.
    EXPECT_EQ(lengths[3], TemplateFile::kMaxLineLength + 1);
    EXPECT_EQ(read.value(0), rows[0]);
    EXPECT_EQ(read.value(1), rows[1]);
    EXPECT_EQ(read.value(2).name, QStringLiteral("Last"));
    // The overlong line is the one error; the header is not counted.
    EXPECT_EQ(import.report(), QStringLiteral("Added 3 Records. 0 duplicates. 1 Errors."));
}

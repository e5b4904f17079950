/*
 * Tests the rich-text room report, from the decoding of stored field texts to the finished
 * document. The field tests call the escaping and the row decoder directly. The fixture decodes
 * two rooms, one well filled and one nearly empty, and renders both into one document. Its tests
 * then look at those bytes in two ways: as exact control words, widths and counts, and as plain
 * lines recovered by a small RTF reader. The byte checks pin the layout, while the reader checks
 * the content and order of the cells whatever their formatting.
 */
#include "room_report.h"
#include "rooms_fields.h"

#include "common/windows1252.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QRegularExpression>

using namespace kestal;
using namespace kestal::rooms;

namespace {

// A small reader of the report as a word processor sees its text: braces and control words stripped,
// the groups that hold no body text skipped. "\cell" ends a cell ("|"), "\row", "\par" and "\page" end
// a line ("\page" as a line "<page>"), "\line" is "/".
struct RtfReading {
    QStringList lines;
    // Stays true when each closing brace has an opening one and no group is left open at the end.
    bool balanced = true;
};

RtfReading readRtf(const QByteArray& rtf) {
    // Matched by the exact control word. A further destination without body text has to be listed
    // here unless its group is marked with \*, or its text turns up among the lines.
    static const QList<QByteArray> kSkipped = {"fonttbl", "colortbl", "stylesheet",
                                               "info",    "header",   "footer"};
    RtfReading reading;
    QString text;
    // One entry for each open group on top of one for the document itself; the last entry tells
    // whether text at the current depth is dropped.
    QList<bool> skipping{false};
    int skipChars = 0;
    const auto add = [&](const QString& s) {
        if (skipChars > 0) {
            --skipChars;
            return;
        }
        if (!skipping.last())
            text += s;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            // A nested group inherits the state, so the font names in the inner groups of a
            // skipped font table stay dropped too.
            skipping.append(skipping.last());
        } else if (c == '}') {
            // The bottom entry is never popped, because later text still asks for the last entry;
            // a surplus closing brace only clears the flag.
            if (skipping.size() == 1)
                reading.balanced = false;
            else
                skipping.removeLast();
        } else if (c == '\r' || c == '\n') {
            // Raw line breaks only lay out the RTF source. Lines of text come from \par, \row and
            // \page.
            continue;
        } else if (c != '\\') {
            add(QString(QLatin1Char(c)));
        } else if (i + 1 < rtf.size() && QByteArrayView("\\{}").contains(rtf[i + 1])) {
            // Taken before the control-word branch, and stepping over the escaped character, so
            // that a literal brace never opens or closes a group.
            add(QString(QLatin1Char(rtf[++i])));
        } else if (i + 1 < rtf.size() && rtf[i + 1] == '*') {
            ++i;
            // The mark belongs to the group that holds the \*, so it changes the current entry and
            // ends with that group's closing brace.
            skipping.last() = true;
        } else if (i + 1 < rtf.size() && rtf[i + 1] == '\'') {
            // Exactly two hex digits belong to the escape: in \'805 the byte is 80, the euro sign,
            // and the 5 is ordinary text.
            add(QString(windows1252ToUnicode(uchar(rtf.mid(i + 2, 2).toInt(nullptr, 16)))));
            // Lands on the second digit; the loop's own increment then moves past it.
            i += 3;
        } else {
            qsizetype end = i + 1;
            while (end < rtf.size() && std::isalpha(uchar(rtf[end])))
                ++end;
            const QByteArray word = rtf.mid(i + 1, end - i - 1);
            const qsizetype numberStart = end;
            if (end < rtf.size() && rtf[end] == '-')
                ++end;
            while (end < rtf.size() && std::isdigit(uchar(rtf[end])))
                ++end;
            const int parameter = rtf.mid(numberStart, end - numberStart).toInt();
            // One space after a control word is its delimiter and not text; a second space would
            // be kept as text.
            if (end < rtf.size() && rtf[end] == ' ')
                ++end;
            // Steps back by one since the loop increments, so the character that ended the word is
            // read next. Words matched by no branch below, such as fonts and borders, leave no
            // trace.
            i = end - 1;
            if (kSkipped.contains(word))
                skipping.last() = true;
            else if (word == "cell")
                add(QStringLiteral("|"));
            else if (word == "row" || word == "par")
                add(QStringLiteral("\n"));
            else if (word == "page")
                add(QStringLiteral("<page>\n"));
            else if (word == "line")
                add(QStringLiteral("/"));
            else if (word == "u") {
                // The number is a signed 16-bit UTF-16 unit: -255 turns back into 0xFF01. The unit
                // has to be added before the skip is set, or it would itself be dropped.
                add(QString(QChar(ushort(qint16(parameter)))));
                skipChars = 1;  // \uc1
            }
        }
    }
    reading.balanced = reading.balanced && skipping.size() == 1;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Empty paragraphs vanish, so spacing in the report needs no entry in the expected lines.
        // A table row with empty cells still shows its bars.
        if (!line.isEmpty())
            reading.lines.append(line);
    }
    return reading;
}

ReportRoom roomOf(const QHash<QString, QString>& fields) {
    // A field absent from the hash reads as an empty string, so a test names only the fields it
    // cares about and gets the decoder's defaults for the rest.
    return decodeReportRoom([&](const QString& field) { return fields.value(field); });
}

TEST(RoomReportFields, RichTextEscapesBracesBackslashesAndEveryCharacterAbove127) {
    const std::pair<QString, QByteArray> cases[] = {
        {"Hall 1%", "Hall 1%"},
        {"a\\b{c}", "a\\\\b\\{c\\}"},
        {"Caf\u00e9", "Caf\\'e9"},
        {"\u20ac5", "\\'805"},                  // the euro sign has a code-page byte
        {"\u201e", "\\'84"},                    // as the stored level of 100 %
        {"\u03a9 zone", "\\u937? zone"},        // Greek capital omega: outside the code page
        {"\uff01", "\\u-255?"},                 // above 32767: the signed 16-bit number
        {"\U0001F600", "\\u-10179?\\u-8704?"},  // one per UTF-16 unit
        {"a\tb", "a\\'09b"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(richTextEscaped(text), escaped) << text.toStdString();
}

TEST(RoomReportFields, DecodesARowAsTheEditorShowsIt) {
    // Per Channel: each channel its own caption, an out-of-list digit nothing; levels from a 16-character
    // text by its first 15; a 14-character one reads 0 %.
    const ReportRoom room = roomOf({{kRoomNumberField, "7"},
                                    {kRoomNameField, "Den"},
                                    {kPowerUpField, "A59A"},
                                    {sceneLevelsField(1), QString(16, QLatin1Char('D'))},
                                    {sceneLevelsField(2), QString(14, QLatin1Char('D'))},
                                    {kRoomFlagsField, QStringLiteral("0300")},
                                    {fadeRatesField(2), QStringLiteral("FF00FFFF80")}});
    // The leading A of A59A is the room's entry and defers to the channels, so channel 1 takes the
    // 5, channel 2 the 9 and channel 3 the second A. Array index 0 is channel 1.
    EXPECT_EQ(room.channels[0].powerUp, QStringLiteral("100%"));
    EXPECT_EQ(room.channels[1].powerUp, QStringLiteral("Off"));
    EXPECT_EQ(room.channels[2].powerUp, QString());
    EXPECT_EQ(room.channels[3].powerUp, QStringLiteral("Last Scene"));  // empty digit: 0
    // D is code 68, and 68 - 32 = 36 %. The 14-character text of scene 2 is refused as a whole,
    // and scenes 3 and 4 have no text.
    EXPECT_EQ(room.channels[14].levels, (std::array<int, 4>{36, 0, 0, 0}));
    // The first flag character is the room's own, so the 3 at position 1 belongs to channel 1 and
    // the 0 after it to channel 2.
    EXPECT_FALSE(room.channels[0].houseEnabled);  // "3", a partial mask
    EXPECT_TRUE(room.channels[1].houseEnabled);
    // Group flags start at position 16. Only a wholly empty text gets the default flags, which
    // disable group commands; a short one reads 0 and leaves them enabled.
    EXPECT_TRUE(room.channels[0].groupEnabled);  // past the end of a short string: "0"
    // Shown as the position divided by ten: FF is 400 for the first parameter and 100 for the
    // others, giving 40 and 10, while hex 80 is position 50 and gives 5.
    EXPECT_EQ(room.channels[1].fadeRates, (std::array<QString, 5>{" 40", " 0", " 10", " 10", " 5"}));
    EXPECT_EQ(room.channels[0].fadeRates[0], QStringLiteral("Default"));
}

class RichTextReportTest : public ::testing::Test {
  protected:
    // googletest constructs a new fixture for each test, so no test sees a document changed by
    // another.
    RichTextReportTest() {
        // Scene 1 holds code 132 (100 %) for channel 1, R (82 - 32 = 50 %) for channel 2 and
        // spaces (0 %) for the other 13. The room name brings braces, a backslash and a code-page
        // character into the escaping.
        QHash<QString, QString> hall{{kRoomNumberField, "12"},
                                     {kRoomNameField, "Hall {east} \\ \u00e9"},
                                     {kPowerUpField, "5555555555555555"},
                                     {sceneLevelsField(1), QStringLiteral("\u201eR") + QString(13, u' ')},
                                     {sceneLevelsField(3), QString(15, QLatin1Char('D'))},
                                     {kRoomFlagsField, QString()}};
        hall.insert(channelDescriptionField(1), "Spots, \"warm\"");
        hall.insert(channelDescriptionField(2), "\u03a9");
        rooms = {roomOf(hall), roomOf({{kRoomNumberField, "300"}, {kRoomNameField, "Annex"}})};
        // The 59 seconds must not round the stamp up: the document information expects minute 4.
        // The date for the page header is passed separately as a finished text.
        rtf = richTextRoomReport(rooms, QDateTime(QDate(2027, 3, 5), QTime(7, 4, 59)), "05/03/2027");
    }

    QList<ReportRoom> rooms;
    QByteArray rtf;
};

TEST_F(RichTextReportTest, DocumentStartAsAWordProcessorReadsIt) {
    // Compared as one exact prefix because colours are referred to by their place in the table:
    // the empty first entry is number 0, so the \brdrcf16 of the cell borders is the last one, 192
    // in each component.
    ASSERT_TRUE(
        rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033\r\n"
                       "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}"
                       "Times New Roman;}{\\f31\\froman\\fcharset238\\fprq2 Times New Roman CE;}"
                       "{\\f32\\froman\\fcharset204\\fprq2 Times New Roman Cyr;}"
                       "{\\f34\\froman\\fcharset161\\fprq2 Times New Roman Greek;}"
                       "{\\f35\\froman\\fcharset162\\fprq2 Times New Roman Tur;}"
                       "{\\f36\\froman\\fcharset177\\fprq2 Times New Roman (Hebrew);}"
                       "{\\f37\\froman\\fcharset178\\fprq2 Times New Roman (Arabic);}"
                       "{\\f38\\froman\\fcharset186\\fprq2 Times New Roman Baltic;}}\r\n"
                       "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
                       "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
                       "\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;"
                       "\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
                       "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
                       "\\red192\\green192\\blue192;}\r\n"))
        << rtf.left(400).toStdString();
    // Style sheet, document information stamped with the start of the report, A4 page and header.
    for (const char* piece :
         {"{\\stylesheet{\\ql ",
          "\\fs24\\lang2057",
          "Normal;}",
          "\\fs28\\ul",
          "\\outlinelevel0",
          "heading 1;}",
          "{\\*\\cs10 \\additive Default Paragraph Font;}",
          "{\\s15\\ql \\li0\\ri0\\widctlpar\\tqc\\tx4153\\tqr\\tx8306",
          "header;}",
          "{\\s16\\ql ",
          "footer;}}",
          "{\\title KIVO Report}",
          "{\\subject Room Report}",
          "{\\keywords Zodazivu Room Report}",
          "{\\doccomm Report automatically generated by Kivo\\'ae Kestal\\'ae software.\\'0d\\'0a",
          "{\\operator KESTAL}",
          "{\\creatim\\yr2027\\mo3\\dy5\\hr7\\min4}{\\revtim\\yr2027\\mo3\\dy5\\hr7\\min4}",
          "{\\version1}",
          "{\\*\\category Zodazivu}",
          "\\paperw11906\\paperh16838",
          "\\viewscale125",
          "\\headery708\\footery708",
          "{\\header ",
          "\\trrh529\\trgaph108\\trleft-108",
          "\\clwWidth2840 \\cellx2732",
          "\\clwWidth2841 \\cellx5573",
          "\\clwWidth2841 \\cellx8414",
          "{KIVO Controls\\par Room Report\\cell }{\\cell }",
          "\\s15\\qr ",
          "{05/03/2027\\cell }",
          "{\\footer ",
          "\\fs16",
          "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}",
          "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}"}) {
        // Each piece is only looked for somewhere in the document, so their order is not checked.
        // The edges of the header table add up from its left edge: -108 + 2840 = 2732, + 2841 =
        // 5573, + 2841 = 8414.
        EXPECT_TRUE(rtf.contains(piece)) << piece;
    }
    // The body starts after the numbering with a paragraph in the header style.
    const qsizetype body = rtf.indexOf("{\\b\\i\\ul ROOM");
    // A missing heading gives -1, and the slice below needs a real position, so the test stops
    // here.
    ASSERT_GT(body, 0);
    EXPECT_TRUE(
        rtf.left(body).endsWith("\\pard\\plain \\s15\\ql \\li0\\ri0\\widctlpar\\tqc\\tx4153\\tqr\\tx8306"
                                "\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\fs24\\lang2057"
                                "\\langfe1033\\cgrid\\langnp2057\\langfenp1033 \r\n"));
}

TEST_F(RichTextReportTest, TablesPageBreaksAndClosing) {
    EXPECT_TRUE(
        rtf.contains("{\\b\\i\\ul ROOM   12    Hall \\{east\\} \\\\ \\'e9}{\\b\\ul \\par }{\\par }\r\n"));
    // Every project text is escaped: the document is plain ASCII.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 128; }));

    // The cell widths and right edges of each room: the scene table's heading and 15 rows, then the
    // options table's heading and 15 rows.
    const QString room =
        QString::fromLatin1(rtf.first(rtf.indexOf("ROOM   300")).sliced(rtf.indexOf("ROOM   12")));
    QList<std::pair<int, int>> cells;
    // The table in the page header would match as well, but it lies before the first room heading
    // and so outside the slice.
    const QRegularExpression cellWord(QStringLiteral("\\\\clwWidth(\\d+) \\\\cellx(\\d+)"));
    for (const QRegularExpressionMatch& m : cellWord.globalMatch(room))
        cells.append({m.captured(1).toInt(), m.captured(2).toInt()});
    // Right edges add up from the row's left edge of -108: -108 + 1420 = 1312, + 3188 = 4500, then
    // 900 for each of the four scenes up to 8100.
    const QList<std::pair<int, int>> scene{{1420, 1312}, {3188, 4500}, {900, 5400},
                                           {900, 6300},  {900, 7200},  {900, 8100}};
    // The widths alternate between 1708 and 1709 so that this table ends at 8100 too, flush with
    // the scene table.
    const QList<std::pair<int, int>> options{
        {1374, 1266}, {1708, 2974}, {1709, 4683}, {1708, 6391}, {1709, 8100}};
    // 96 scene cells and 80 option cells. A wrong total would shift the slices compared below, so
    // the test stops instead of reporting each row.
    ASSERT_EQ(cells.size(), 16 * 6 + 16 * 5);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(cells.mid(row * 6, 6), scene) << row;
        EXPECT_EQ(cells.mid(16 * 6 + row * 5, 5), options) << row;
    }
    // The scene heading row has no borders; the channel rows and the whole options table light grey.
    const QString grey = QStringLiteral(
        "\\clvertalt\\clbrdrt\\brdrs\\brdrw10\\brdrcf16 \\clbrdrl\\brdrs\\brdrw10\\brdrcf16 "
        "\\clbrdrb\\brdrs\\brdrw10\\brdrcf16 \\clbrdrr\\brdrs\\brdrw10\\brdrcf16 \\cltxlrtb");
    // 90 channel cells plus 80 option cells make 170.
    EXPECT_EQ(room.count(grey), 15 * 6 + 16 * 5);
    EXPECT_TRUE(
        room.contains(QStringLiteral("\\trowd \\trgaph108\\trleft-108\\trpaddl108\\trpaddr108\\trpaddfl3"
                                     "\\trpaddfr3 \r\n\\clvertalt\\cltxlrtb\\clftsWidth3\\clwWidth1420 ")));
    EXPECT_TRUE(room.contains(QStringLiteral("\\outlinelevel1")));
    EXPECT_TRUE(room.contains(QStringLiteral("\\pard\\plain \\qc ")));

    // A page break between the rooms, and the closing.
    EXPECT_EQ(rtf.count("\\page\r\n"), 1);
    const QByteArray paragraph =
        "\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 ";
    EXPECT_TRUE(
        rtf.contains("\\pard\r\n" + paragraph + "\r\n{\\par\r\n\\page\r\n\\par }\r\n\\pard\\plain \\s15"));
    EXPECT_TRUE(rtf.endsWith("\\pard\r\n" + paragraph + "\r\n{\\par }\r\n}\r\n"));
    // A document ending in a line feed leaves an empty last piece, which is exempt below; the
    // other pieces must still carry their carriage return.
    const QList<QByteArray> lines = rtf.split('\n');
    EXPECT_TRUE(lines.constLast().isEmpty());
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end() - 1,
                            [](const QByteArray& line) { return line.endsWith('\r'); }));
}

TEST_F(RichTextReportTest, AReaderFindsTheCellsInOrder) {
    const RtfReading reading = readRtf(rtf);
    // The room name contains a pair of braces, which must arrive as text and not as a group.
    EXPECT_TRUE(reading.balanced);
    // Each cell ends with a bar, so the empty corner cell gives a leading bar and a channel
    // without a description gives two in a row. Scenes 2 and 4 have no stored text and show 0 %.
    QStringList expected{QStringLiteral("ROOM   12    Hall {east} \\ \u00e9"), "|Description|1|2|3|4|",
                         "Channel 1|Spots, \"warm\"|100%|0%|36%|0%|", "Channel 2|\u03a9|50%|0%|36%|0%|"};
    for (int c = 3; c <= 15; ++c)
        expected.append(QStringLiteral("Channel %1||0%|0%|36%|0%|").arg(c));
    expected << "OPTIONS"
             << "|Group Commands|Controller Programming|House Commands|Power Up/ Mode|";
    // The flag text is empty, so the default flags apply, and of the three columns they disable
    // only the group commands.
    for (int c = 1; c <= 15; ++c)
        expected.append(QStringLiteral("Channel %1|Disabled|Enabled|Enabled|100%|").arg(c));
    expected << "<page>"
             << "ROOM   300    Annex"
             << "|Description|1|2|3|4|";
    for (int c = 1; c <= 15; ++c)
        expected.append(QStringLiteral("Channel %1||0%|0%|0%|0%|").arg(c));
    expected << "OPTIONS"
             << "|Group Commands|Controller Programming|House Commands|Power Up/ Mode|";
    // Without a power-up text the room's own digit reads 0, which is Last Scene, and the room's
    // choice covers its channels.
    for (int c = 1; c <= 15; ++c)
        expected.append(QStringLiteral("Channel %1|Disabled|Enabled|Enabled|Last Scene|").arg(c));
    EXPECT_EQ(reading.lines, expected);
}

}  // namespace

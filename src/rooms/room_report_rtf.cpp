// The Rich Text form of the room report: a word processor's A4 document with a page header table, one
// page per room holding its scene table and its options table.
#include "common/windows1252.h"
#include "room_report.h"

namespace kestal::rooms {

namespace {

// The author, company and notice of the document; the footer prints the notice too.
constexpr char kReportMaker[] = "Kivo Kestal";

constexpr char kParagraph[] =
    "\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 ";
constexpr char kCellParagraph[] =
    "\\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 ";
constexpr char kHeaderTabs[] = "\\tqc\\tx4153\\tqr\\tx8306";
constexpr char kCharacters[] = "\\fs24\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 ";

constexpr char kBorder[] = "\\brdrs\\brdrw10 ";                // single, 0.5 pt
constexpr char kGreyBorder[] = "\\brdrs\\brdrw10\\brdrcf16 ";  // light grey
constexpr char kRowDefaults[] = "\\trgaph108\\trleft-108\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3 ";

struct Cell {
    int width;
    int rightEdge;
};
constexpr Cell kHeaderCells[] = {{2840, 2732}, {2841, 5573}, {2841, 8414}};
constexpr Cell kSceneCells[] = {{1420, 1312}, {3188, 4500}, {900, 5400},
                                {900, 6300},  {900, 7200},  {900, 8100}};
constexpr Cell kOptionCells[] = {{1374, 1266}, {1708, 2974}, {1709, 4683}, {1708, 6391}, {1709, 8100}};

constexpr const char* kColours[] = {
    "\\red0\\green0\\blue0",      "\\red0\\green0\\blue255",     "\\red0\\green255\\blue255",
    "\\red0\\green255\\blue0",    "\\red255\\green0\\blue255",   "\\red255\\green0\\blue0",
    "\\red255\\green255\\blue0",  "\\red255\\green255\\blue255", "\\red0\\green0\\blue128",
    "\\red0\\green128\\blue128",  "\\red0\\green128\\blue0",     "\\red128\\green0\\blue128",
    "\\red128\\green0\\blue0",    "\\red128\\green128\\blue0",   "\\red128\\green128\\blue128",
    "\\red192\\green192\\blue192"};

struct RegionalFont {
    int number;
    int charset;
    const char* name;
};
constexpr RegionalFont kRegionalFonts[] = {
    {31, 238, "Times New Roman CE"},       {32, 204, "Times New Roman Cyr"},
    {34, 161, "Times New Roman Greek"},    {35, 162, "Times New Roman Tur"},
    {36, 177, "Times New Roman (Hebrew)"}, {37, 178, "Times New Roman (Arabic)"},
    {38, 186, "Times New Roman Baltic"}};

// Which sides of a cell carry a border.
enum Sides { kNoSides = 0, kTop = 1, kLeft = 2, kBottom = 4, kRight = 8, kAllSides = 15 };

QByteArray number(qint64 value) {
    return QByteArray::number(value);
}

QByteArray cellDefinition(const Cell& cell, int sides, const char* border) {
    QByteArray text = "\\clvertalt";
    const std::pair<Sides, const char*> words[] = {
        {kTop, "\\clbrdrt"}, {kLeft, "\\clbrdrl"}, {kBottom, "\\clbrdrb"}, {kRight, "\\clbrdrr"}};
    for (const auto& [side, word] : words) {
        if (sides & side)
            text += word + QByteArray(border);
    }
    return text + "\\cltxlrtb\\clftsWidth3\\clwWidth" + number(cell.width) + " \\cellx" +
           number(cell.rightEdge);
}

QByteArray timeStamp(const QDateTime& at) {
    const QDate date = at.date();
    const QTime time = at.time();
    return "\\yr" + number(date.year()) + "\\mo" + number(date.month()) + "\\dy" + number(date.day()) +
           "\\hr" + number(time.hour()) + "\\min" + number(time.minute());
}

class RichTextWriter {
  public:
    QByteArray bytes() const { return out_; }

    void documentStart(const QDateTime& started, const QString& shortDate) {
        line("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033");
        fontTable();
        colourTable();
        styleSheet();
        information(started);
        line(
            "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\gutter0 "
            "\\widowctrl\\ftnbj\\aenddoc\\formshade\\viewkind1\\viewscale125 \\fet0\\sectd "
            "\\linex0\\headery708\\footery708\\colsx708\\endnhere\\sectdefaultcl ");
        pageHeader(shortDate);
        pageFooter();
        outlineNumbering();
        line("\\pard\\plain \\s15" + headerParagraph() + kCharacters);
    }

    void room(const ReportRoom& room) {
        line("{\\b\\i\\ul ROOM   " + text(room.number) + "    " + text(room.name) +
             "}{\\b\\ul \\par }{\\par }");
        sceneTable(room);
        optionsTable(room);
    }

    void pageBreak() {
        line("\\pard");
        line(kParagraph);
        line("{\\par");
        line("\\page");
        line("\\par }");
        line("\\pard\\plain \\s15" + headerParagraph() + kCharacters);
    }

    void documentEnd() {
        line("\\pard");
        line(kParagraph);
        line("{\\par }");
        line("}");
    }

  private:
    void line(const QByteArray& text) {
        out_ += text;
        out_ += "\r\n";
    }

    static QByteArray text(QStringView plain) { return richTextEscaped(plain); }

    static QByteArray headerParagraph() {
        return QByteArray("\\ql \\li0\\ri0\\widctlpar") + kHeaderTabs +
               "\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 ";
    }

    void fontTable() {
        QByteArray table =
            "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}";
        for (const RegionalFont& font : kRegionalFonts) {
            table += "{\\f" + number(font.number) + "\\froman\\fcharset" + number(font.charset) + "\\fprq2 " +
                     font.name + ";}";
        }
        line(table + "}");
    }

    void colourTable() {
        QByteArray table = "{\\colortbl;";
        for (const char* colour : kColours)
            table += QByteArray(colour) + ";";
        line(table + "}");
    }

    void styleSheet() {
        const QByteArray paragraph = QByteArray(kParagraph);
        line("{\\stylesheet{" + paragraph + kCharacters + "\\snext0 Normal;}");
        line(
            "{\\s1\\ql "
            "\\li0\\ri0\\keepn\\widctlpar\\aspalpha\\aspnum\\faauto\\outlinelevel0\\adjustright\\rin0"
            "\\lin0\\itap0 \\fs28\\ul\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 "
            "\\sbasedon0 \\snext0 heading 1;}");
        line("{\\*\\cs10 \\additive Default Paragraph Font;}");
        line("{\\s15" + headerParagraph() + kCharacters + "\\sbasedon0 \\snext15 header;}");
        line("{\\s16" + headerParagraph() + kCharacters + "\\sbasedon0 \\snext16 footer;}}");
    }

    void information(const QDateTime& started) {
        const QByteArray maker = text(QString::fromLatin1(kReportMaker));
        const QByteArray stamp = timeStamp(started);
        line("{\\info{\\title KIVO Report}{\\subject Room Report}{\\author " + maker +
             "}{\\keywords Zodazivu Room Report}"
             "{\\doccomm Report automatically generated by Kivo\\'ae Kestal\\'ae software.\\'0d\\'0a" +
             maker + "}{\\operator KESTAL}{\\creatim" + stamp + "}{\\revtim" + stamp +
             "}{\\version1}{\\*\\company " + maker + "}{\\*\\category Zodazivu}}");
    }

    void pageHeader(const QString& shortDate) {
        line("{\\header ");
        QByteArray row = QByteArray("\\trowd \\trrh529") + kRowDefaults;
        for (const char* side : {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr"})
            row += side + QByteArray(kBorder);
        line(row);
        // A box round the row: the outer sides of the outer cells, top and bottom of the middle one.
        const int sides[] = {kTop | kLeft | kBottom, kTop | kBottom, kTop | kBottom | kRight};
        for (int i = 0; i < 3; ++i)
            line(cellDefinition(kHeaderCells[i], sides[i], kBorder));
        const QByteArray cell = QByteArray(kCellParagraph) + kHeaderTabs + " ";
        line("\\pard\\plain \\s15\\ql " + cell + kCharacters +
             "{KIVO Controls\\par Room Report\\cell }{\\cell }");
        line("\\pard \\s15\\qr " + cell + "{" + text(shortDate) + "\\cell }");
        line("\\pard\\plain \\ql " + QByteArray(kCellParagraph) + kCharacters + "{\\row }");
        line("\\pard\\plain \\s15" + headerParagraph() + kCharacters + "{\\par }}");
    }

    void pageFooter() {
        line("{\\footer \\pard\\plain \\s16" + headerParagraph() +
             "\\fs16\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 {" +
             text(QString::fromLatin1(kReportMaker)) + "\\par }}");
    }

    void outlineNumbering() {
        struct Level {
            const char* kind;
            const char* before;
            const char* after;
        };
        const Level levels[] = {{"\\pnucrm", "", "."},  {"\\pnucltr", "", "."},  {"\\pndec", "", "."},
                                {"\\pnlcltr", "", ")"}, {"\\pndec", "(", ")"},   {"\\pnlcltr", "(", ")"},
                                {"\\pnlcrm", "(", ")"}, {"\\pnlcltr", "(", ")"}, {"\\pnlcrm", "(", ")"}};
        QByteArray text;
        for (int i = 0; i < 9; ++i) {
            text += "{\\*\\pnseclvl" + number(i + 1) + levels[i].kind + "\\pnstart1\\pnindent720\\pnhang ";
            if (*levels[i].before)
                text += QByteArray("{\\pntxtb ") + levels[i].before + "}";
            text += QByteArray("{\\pntxta ") + levels[i].after + "}}";
        }
        line(text);
    }

    template <std::size_t N>
    void rowDefinition(const Cell (&cells)[N], int sides, const char* border) {
        line(QByteArray("\\trowd ") + kRowDefaults);
        for (const Cell& cell : cells)
            line(cellDefinition(cell, sides, border));
    }

    void endRow() { line("\\pard\\plain \\ql " + QByteArray(kCellParagraph) + kCharacters + "{\\row }"); }

    void centredCells(const QByteArray& cells) {
        line("\\pard\\plain \\qc " + QByteArray(kCellParagraph) + kCharacters + "{" + cells + "}");
    }

    void sceneTable(const ReportRoom& room) {
        rowDefinition(kSceneCells, kNoSides, kBorder);
        centredCells("\\cell {\\b Description\\cell 1\\cell 2\\cell 3\\cell 4\\cell }");
        endRow();
        for (int c = 1; c <= kRoomChannels; ++c) {
            const ReportChannel& channel = room.channels[c - 1];
            rowDefinition(kSceneCells, kAllSides, kGreyBorder);
            QByteArray cells = "Channel " + number(c) + "\\cell " + text(channel.description) + "\\cell ";
            for (int level : channel.levels)
                cells += number(level) + "%\\cell ";
            centredCells(cells);
            endRow();
        }
    }

    void optionsTable(const ReportRoom& room) {
        line("\\pard\\plain " + QByteArray(kParagraph) + kCharacters + "{\\par }");
        line(
            "\\pard\\plain \\ql \\li0\\ri0\\keepn\\widctlpar\\aspalpha\\aspnum\\faauto\\outlinelevel1"
            "\\adjustright\\rin0\\lin0\\itap0 \\b\\i\\fs24\\ul\\lang2057\\langfe1033\\cgrid\\langnp2057"
            "\\langfenp1033 {OPTIONS\\par }");
        line("\\pard\\plain " + QByteArray(kParagraph) + kCharacters + "{\\b\\i\\ul \\par }");
        rowDefinition(kOptionCells, kAllSides, kGreyBorder);
        centredCells(
            "\\cell {\\b Group Commands\\cell Controller Programming\\cell House Commands\\cell Power "
            "Up\\line "
            " Mode\\cell }");
        endRow();
        const auto flag = [](bool enabled) { return QByteArray(enabled ? "Enabled" : "Disabled"); };
        for (int c = 1; c <= kRoomChannels; ++c) {
            const ReportChannel& channel = room.channels[c - 1];
            rowDefinition(kOptionCells, kAllSides, kGreyBorder);
            line("\\pard\\plain \\ql " + QByteArray(kCellParagraph) + kCharacters + "{Channel " + number(c) +
                 "\\cell }");
            centredCells(flag(channel.groupEnabled) + "\\cell " + flag(channel.programmingEnabled) +
                         "\\cell " + flag(channel.houseEnabled) + "\\cell " + text(channel.powerUp) +
                         "\\cell ");
            endRow();
        }
    }

    QByteArray out_;
};

}  // namespace

QByteArray richTextEscaped(QStringView plain) {
    QByteArray out;
    for (const QChar c : plain) {
        const ushort code = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(code);
        } else if (code >= 32 && code < 128) {
            out += char(code);
        } else if (const char byte = unicodeToWindows1252(c); byte != '?') {
            out += "\\'" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
        } else {
            // Outside the code page: the character by its number, "?" for readers that skip it.
            out += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return out;
}

QByteArray richTextRoomReport(const QList<ReportRoom>& rooms, const QDateTime& started,
                              const QString& shortDate) {
    RichTextWriter writer;
    writer.documentStart(started, shortDate);
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        if (i > 0)
            writer.pageBreak();
        writer.room(rooms[i]);
    }
    writer.documentEnd();
    return writer.bytes();
}

}  // namespace kestal::rooms

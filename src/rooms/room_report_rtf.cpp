// The Rich Text form of the room report: a word processor's A4 document with a page header table, one
// page per room holding its scene table and its options table.
#include "common/windows1252.h"
#include "room_report.h"

namespace kestal::rooms {

namespace {

// The author, company and notice of the document; the footer prints the notice too.
constexpr char kReportMaker[] = "Kivo Kestal";

// For paragraphs outside tables. The closing space ends the last control word; without it, text
// placed behind would be read as part of that word.
constexpr char kParagraph[] =
    "\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 ";
// For paragraphs in a table cell, marked by \intbl. It sets no alignment, so users put \ql, \qc or
// \qr in front of it.
constexpr char kCellParagraph[] =
    "\\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 ";
// A centred tab in the middle of the text width and a right tab at its end, in twips: 11906 of
// paper less two margins of 1800 leaves 8306, and half of that is 4153.
constexpr char kHeaderTabs[] = "\\tqc\\tx4153\\tqr\\tx8306";
constexpr char kCharacters[] = "\\fs24\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 ";

constexpr char kBorder[] = "\\brdrs\\brdrw10 ";                // single, 0.5 pt
// \brdrcf16 is an index into the colour table, so it depends on the order of kColours.
constexpr char kGreyBorder[] = "\\brdrs\\brdrw10\\brdrcf16 ";  // light grey
// The row starts 108 twips left of the margin and pads its cells by 108, so the cell text lines up
// with the text outside the table.
constexpr char kRowDefaults[] = "\\trgaph108\\trleft-108\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3 ";

// Both values are in twips. rightEdge is the running sum of the widths, counted from the row's
// start at -108: 2840 - 108 = 2732, then 2732 + 2841 = 5573. Changing one width moves every edge
// after it.
struct Cell {
    int width;
    int rightEdge;
};
constexpr Cell kHeaderCells[] = {{2840, 2732}, {2841, 5573}, {2841, 8414}};
// Channel, description and the four scenes. A row must write as many \cell marks as there are
// entries here, six in this table.
constexpr Cell kSceneCells[] = {{1420, 1312}, {3188, 4500}, {900, 5400},
                                {900, 6300},  {900, 7200},  {900, 8100}};
// Channel, the three command flags and the power-up mode: five \cell marks a row.
constexpr Cell kOptionCells[] = {{1374, 1266}, {1708, 2974}, {1709, 4683}, {1708, 6391}, {1709, 8100}};

// Entries are used by position, counted from 1. The light grey at the end is number 16, the one
// kGreyBorder asks for, so a new colour belongs behind it.
constexpr const char* kColours[] = {
    "\\red0\\green0\\blue0",      "\\red0\\green0\\blue255",     "\\red0\\green255\\blue255",
    "\\red0\\green255\\blue0",    "\\red255\\green0\\blue255",   "\\red255\\green0\\blue0",
    "\\red255\\green255\\blue0",  "\\red255\\green255\\blue255", "\\red0\\green0\\blue128",
    "\\red0\\green128\\blue128",  "\\red0\\green128\\blue0",     "\\red128\\green0\\blue128",
    "\\red128\\green0\\blue0",    "\\red128\\green128\\blue0",   "\\red128\\green128\\blue128",
    "\\red192\\green192\\blue192"};

// `number` is the N of \fN and must be unique in the font table, where 0 is already taken by the
// default font.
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

// \cellx closes a cell's definition, so the borders and the width have to stand before it. `sides`
// is a sum of Sides values: 7 is top, left and bottom (1 + 2 + 4) and writes three border words.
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

// Written as the clock time `at` holds, to the minute; no time zone goes with it.
QByteArray timeStamp(const QDateTime& at) {
    const QDate date = at.date();
    const QTime time = at.time();
    return "\\yr" + number(date.year()) + "\\mo" + number(date.month()) + "\\dy" + number(date.day()) +
           "\\hr" + number(time.hour()) + "\\min" + number(time.minute());
}

// An RTF reader does not take CR LF as text, so breaks may stand between pieces freely. A break
// also ends a control word, which lets a line finish with a bare "\pard".
QByteArray line(const QByteArray& text) {
    return text + "\r\n";
}

QByteArray headerParagraph() {
    return QByteArray("\\ql \\li0\\ri0\\widctlpar") + kHeaderTabs +
           "\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 ";
}

// The definition lines of a table row: the row's defaults, then each cell with its borders.
template <std::size_t N>
QByteArray rowDefinition(const Cell (&cells)[N], int sides, const char* border) {
    // \trowd clears the definition of the row before, so no cell of an earlier table carries over
    // into this one.
    QByteArray text = line(QByteArray("\\trowd ") + kRowDefaults);
    for (const Cell& cell : cells)
        text += line(cellDefinition(cell, sides, border));
    return text;
}

// start opens the document's outermost group and finish closes it, so the calls must come as
// start, the rooms, finish. In between, each method closes the groups it opens, which keeps the
// braces balanced whatever the number of rooms.
class RichTextWriter final : public RoomReportWriter {
  public:
    RichTextWriter(const QDateTime& started, const QString& shortDate)
        : started_(started), shortDate_(shortDate) {}

    void start(QByteArray& out) override {
        // \ansicpg1252 names the code page of the \'hh bytes that richTextEscaped writes; the two
        // must agree. \deff0 selects font 0 of the table that follows.
        out += line("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033");
        fontTable(out);
        colourTable(out);
        styleSheet(out);
        information(out);
        // Page layout in twips, 1440 to the inch: 11906 by 16838 is A4. The format wants it after
        // the font, colour, style and information groups and before the text.
        out += line(
            "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\gutter0 "
            "\\widowctrl\\ftnbj\\aenddoc\\formshade\\viewkind1\\viewscale125 \\fet0\\sectd "
            "\\linex0\\headery708\\footery708\\colsx708\\endnhere\\sectdefaultcl ");
        pageHeader(out);
        pageFooter(out);
        outlineNumbering(out);
        // Leaves the paragraph settings the first room's title starts from. Later rooms get the
        // same from the end of pageBreak_.
        out += bodyParagraph_;
    }

    void room(const ReportRoom& room, bool first, QByteArray& out) override {
        // The break goes before a room and not after it, so the report does not end with an empty
        // page.
        if (!first)
            out += pageBreak_;
        // The braces limit bold, italic and underline to the title. Number and name are escaped,
        // since a "}" in a name would otherwise close the group early.
        out += "{\\b\\i\\ul ROOM   " + text(room.number) + "    " + text(room.name) +
               "}{\\b\\ul \\par }{\\par }\r\n";
        sceneTable(room, out);
        optionsTable(room, out);
    }

    void finish(QByteArray& out) override {
        // Resets the paragraph after the last table row and adds an ordinary one behind the table;
        // the last "}" closes the group that start opened.
        out += line("\\pard");
        out += line(kParagraph);
        out += line("{\\par }");
        out += line("}");
    }

  private:
    static QByteArray text(QStringView plain) { return richTextEscaped(plain); }

    void fontTable(QByteArray& out) const {
        QByteArray table =
            "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}";
        for (const RegionalFont& font : kRegionalFonts) {
            table += "{\\f" + number(font.number) + "\\froman\\fcharset" + number(font.charset) + "\\fprq2 " +
                     font.name + ";}";
        }
        out += line(table + "}");
    }

    void colourTable(QByteArray& out) const {
        // The ";" directly after \colortbl is entry 0, the automatic colour. That is why the first
        // of kColours is number 1.
        QByteArray table = "{\\colortbl;";
        for (const char* colour : kColours)
            table += QByteArray(colour) + ";";
        out += line(table + "}");
    }

    void styleSheet(QByteArray& out) const {
        const QByteArray paragraph = QByteArray(kParagraph);
        // The first style line also opens the style sheet group and the footer style's line closes
        // it, so a new style belongs between them. Numbers 15 and 16 are the ones pageHeader,
        // pageFooter and bodyParagraph_ refer to.
        out += line("{\\stylesheet{" + paragraph + kCharacters + "\\snext0 Normal;}");
        out += line(
            "{\\s1\\ql "
            "\\li0\\ri0\\keepn\\widctlpar\\aspalpha\\aspnum\\faauto\\outlinelevel0\\adjustright\\rin0"
            "\\lin0\\itap0 \\fs28\\ul\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 "
            "\\sbasedon0 \\snext0 heading 1;}");
        out += line("{\\*\\cs10 \\additive Default Paragraph Font;}");
        out += line("{\\s15" + headerParagraph() + kCharacters + "\\sbasedon0 \\snext15 header;}");
        out += line("{\\s16" + headerParagraph() + kCharacters + "\\sbasedon0 \\snext16 footer;}}");
    }

    void information(QByteArray& out) const {
        // Escaped once here and used three times. The same stamp serves as creation and revision
        // time, since the document is new.
        const QByteArray maker = text(QString::fromLatin1(kReportMaker));
        const QByteArray stamp = timeStamp(started_);
        out += line("{\\info{\\title KIVO Report}{\\subject Room Report}{\\author " + maker +
                    "}{\\keywords Zodazivu Room Report}"
                    "{\\doccomm Report automatically generated by Kivo\\'ae Kestal\\'ae software.\\'0d\\'0a" +
                    maker + "}{\\operator KESTAL}{\\creatim" + stamp + "}{\\revtim" + stamp +
                    "}{\\version1}{\\*\\company " + maker + "}{\\*\\category Zodazivu}}");
    }

    // A one-row table with the title on the left, an empty middle cell and the date on the right.
    // The \header group opened here is closed by the extra brace of the last line.
    void pageHeader(QByteArray& out) const {
        out += line("{\\header ");
        QByteArray row = QByteArray("\\trowd \\trrh529") + kRowDefaults;
        for (const char* side : {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr"})
            row += side + QByteArray(kBorder);
        out += line(row);
        // A box round the row: the outer sides of the outer cells, top and bottom of the middle one.
        const int sides[] = {kTop | kLeft | kBottom, kTop | kBottom, kTop | kBottom | kRight};
        for (int i = 0; i < 3; ++i)
            out += line(cellDefinition(kHeaderCells[i], sides[i], kBorder));
        const QByteArray cell = QByteArray(kCellParagraph) + kHeaderTabs + " ";
        // Fills two cells: the title, split into two lines by \par, and the empty one. The date
        // follows in a paragraph of its own because it is aligned right.
        out += line("\\pard\\plain \\s15\\ql " + cell + kCharacters +
                    "{KIVO Controls\\par Room Report\\cell }{\\cell }");
        out += line("\\pard \\s15\\qr " + cell + "{" + text(shortDate_) + "\\cell }");
        out += endRow_;
        out += line("\\pard\\plain \\s15" + headerParagraph() + kCharacters + "{\\par }}");
    }

    void pageFooter(QByteArray& out) const {
        out += line("{\\footer \\pard\\plain \\s16" + headerParagraph() +
                    "\\fs16\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 {" +
                    text(QString::fromLatin1(kReportMaker)) + "\\par }}");
    }

    // Declares how each of the nine outline levels is numbered. Level 1 is an upper-case Roman
    // numeral with a full stop, "I.", and level 5 a decimal in brackets, "(1)".
    void outlineNumbering(QByteArray& out) const {
        struct Level {
            const char* kind;
            const char* before;
            const char* after;
        };
        const Level levels[] = {{"\\pnucrm", "", "."},  {"\\pnucltr", "", "."},  {"\\pndec", "", "."},
                                {"\\pnlcltr", "", ")"}, {"\\pndec", "(", ")"},   {"\\pnlcltr", "(", ")"},
                                {"\\pnlcrm", "(", ")"}, {"\\pnlcltr", "(", ")"}, {"\\pnlcrm", "(", ")"}};
        QByteArray numbering;
        for (int i = 0; i < 9; ++i) {
            numbering +=
                "{\\*\\pnseclvl" + number(i + 1) + levels[i].kind + "\\pnstart1\\pnindent720\\pnhang ";
            // Only levels with an opening bracket get a \pntxtb group; each level has a text after
            // its number.
            if (*levels[i].before)
                numbering += QByteArray("{\\pntxtb ") + levels[i].before + "}";
            numbering += QByteArray("{\\pntxta ") + levels[i].after + "}}";
        }
        out += line(numbering);
    }

    // Each row is its definition, then the cell texts, each ended by \cell, then endRow_. The
    // definition is repeated for every row.
    void sceneTable(const ReportRoom& room, QByteArray& out) const {
        out += sceneHeading_;
        for (int c = 1; c <= kRoomChannels; ++c) {
            const ReportChannel& channel = room.channels[c - 1];
            out += sceneRow_;
            // Ends with an open brace, which the "}" after the last level closes.
            out += centredCells_;
            out += "Channel " + number(c) + "\\cell " + text(channel.description) + "\\cell ";
            for (int level : channel.levels)
                out += number(level) + "%\\cell ";
            out += "}\r\n";
            out += endRow_;
        }
    }

    void optionsTable(const ReportRoom& room, QByteArray& out) const {
        out += optionsHeading_;
        const auto flag = [](bool enabled) { return enabled ? "Enabled" : "Disabled"; };
        for (int c = 1; c <= kRoomChannels; ++c) {
            const ReportChannel& channel = room.channels[c - 1];
            out += optionRow_;
            // The channel name is aligned left and the other cells are centred, so it needs its
            // own paragraph and group before centredCells_ opens the next.
            out += leftCell_;
            out += "{Channel " + number(c) + "\\cell }\r\n";
            out += centredCells_;
            // flag() returns a plain C string, which + cannot join to a literal, so the pieces are
            // appended one by one.
            out += flag(channel.groupEnabled);
            out += "\\cell ";
            out += flag(channel.programmingEnabled);
            out += "\\cell ";
            out += flag(channel.houseEnabled);
            out += "\\cell " + text(channel.powerUp) + "\\cell }\r\n";
            out += endRow_;
        }
    }

    const QDateTime started_;
    const QString shortDate_;

    // What every room repeats, made once: row definitions with their cells' borders, the start of a
    // row's cell text, the end of a row, the table headings and the page break.
    const QByteArray endRow_ =
        line("\\pard\\plain \\ql " + QByteArray(kCellParagraph) + kCharacters + "{\\row }");
    // \pard and \plain drop the paragraph and character settings in force before. The group opened
    // at the end must be closed by whoever appends this; leftCell_ opens none.
    const QByteArray centredCells_ = "\\pard\\plain \\qc " + QByteArray(kCellParagraph) + kCharacters + "{";
    const QByteArray leftCell_ = "\\pard\\plain \\ql " + QByteArray(kCellParagraph) + kCharacters;
    const QByteArray sceneRow_ = rowDefinition(kSceneCells, kAllSides, kGreyBorder);
    const QByteArray optionRow_ = rowDefinition(kOptionCells, kAllSides, kGreyBorder);
    // Members are initialised in the order they are declared, so the headings must stay below the
    // pieces they are built from. The first \cell leaves the corner above the channel names empty,
    // and the two braces close the bold group and the one from centredCells_.
    const QByteArray sceneHeading_ = rowDefinition(kSceneCells, kNoSides, kBorder) + centredCells_ +
                                     "\\cell {\\b Description\\cell 1\\cell 2\\cell 3\\cell 4\\cell }}\r\n" +
                                     endRow_;
    // The empty paragraph in front separates the two tables, which would otherwise run together.
    // \keepn holds the OPTIONS title on the page of the paragraph after it, and \line breaks
    // "Power Up Mode" inside its cell.
    const QByteArray optionsHeading_ =
        line("\\pard\\plain " + QByteArray(kParagraph) + kCharacters + "{\\par }") +
        line(
            "\\pard\\plain \\ql \\li0\\ri0\\keepn\\widctlpar\\aspalpha\\aspnum\\faauto\\outlinelevel1"
            "\\adjustright\\rin0\\lin0\\itap0 \\b\\i\\fs24\\ul\\lang2057\\langfe1033\\cgrid\\langnp2057"
            "\\langfenp1033 {OPTIONS\\par }") +
        line("\\pard\\plain " + QByteArray(kParagraph) + kCharacters + "{\\b\\i\\ul \\par }") + optionRow_ +
        centredCells_ +
        "\\cell {\\b Group Commands\\cell Controller Programming\\cell House Commands\\cell Power "
        "Up\\line  Mode\\cell }}\r\n" +
        endRow_;
    const QByteArray bodyParagraph_ = line("\\pard\\plain \\s15" + headerParagraph() + kCharacters);
    // Ends with bodyParagraph_, which therefore has to be declared above it.
    const QByteArray pageBreak_ = line("\\pard") + line(kParagraph) + line("{\\par") + line("\\page") +
                                  line("\\par }") + bodyParagraph_;
};

}  // namespace

// Works on UTF-16 units and returns pure ASCII, so the result can be put into any group as it is.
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
            // A real "?" has been handled by the branch above, so here "?" can only mean that the
            // code page lacks the character. The uchar cast keeps bytes above 127 from turning
            // negative: U+00E9 becomes \'e9. Padding keeps two digits, as \'hh requires.
            out += "\\'" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
        } else {
            // Outside the code page: the character by its number, "?" for readers that skip it.
            out += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return out;
}

std::unique_ptr<RoomReportWriter> richTextReportWriter(const QDateTime& started, const QString& shortDate) {
    return std::make_unique<RichTextWriter>(started, shortDate);
}

// Makes the same calls as writeRoomReport but gathers the whole document in memory. With no rooms
// it still gives a complete document, with header and footer.
QByteArray richTextRoomReport(const QList<ReportRoom>& rooms, const QDateTime& started,
                              const QString& shortDate) {
    QByteArray out;
    RichTextWriter writer(started, shortDate);
    writer.start(out);
    for (qsizetype i = 0; i < rooms.size(); ++i)
        writer.room(rooms[i], i == 0, out);
    writer.finish(out);
    return out;
}

}  // namespace kestal::rooms

// The wiring diagrams' cell model read from small projects: receiver and link-unit maps, their slots,
// labels, skipped rows and entries, and names given only within the room tables.
#include "diagram_map.h"
#include "common/printer_dialog.h"
#include "common/project_database.h"
#include "kiv_diagram.h"
#include "support/answered_printer_dialogs.h"
#include "support/recording_message_boxes.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestal;
using namespace kestal::radio;

namespace {

// Builds small project databases in a temporary folder and checks what is read from them: the cell
// models of both maps, the decoding of a link unit's hex text, and the diagram engine's click
// handlers with their messages. The fixture creates the tables with one named room; tests add rows
// through mapRow() and linkRow(), then read a model through interfaceMap() or linkMap(). Each
// helper opens its own connection to the same file, so a model is a snapshot of the rows present
// at that call. The engine is one shared object, so its tests reset it before and after use.
class DiagramMapTest : public ::testing::Test {
  protected:
    DiagramMapTest() : path_(dir_.filePath(QStringLiteral("project.kvd"))) {
        QFile(path_).open(QIODevice::WriteOnly);  // an empty file opens as an empty database
        run("CREATE TABLE Rooms (RoomNumber INTEGER, RoomName TEXT, Channel2Description TEXT)");
        // Room 3 with a text for channel 2 is the one named pair, so 3:2 reads as Hall-Lamps while
        // other rooms have no names to find.
        run("INSERT INTO Rooms VALUES (3, 'Hall', 'Lamps')");
        run("CREATE TABLE MapData ([Index] INTEGER, ReceiverRoom INTEGER, ReceiverChannel INTEGER, "
            "Active INTEGER, Room INTEGER, Channel INTEGER, BoxAddress INTEGER, BoxChannel INTEGER, "
            "Profile INTEGER, Comment TEXT)");
        run("CREATE TABLE canLink (UniqudId TEXT, RoomNumber TEXT, RoomName TEXT, Description TEXT, "
            "DeviceNumber TEXT, Mapping TEXT)");
    }

    // The query is declared after the connection and is therefore destroyed before it. A failed
    // assertion leaves only this function; the calling test runs on.
    void run(const char* sql) {
        DatabaseConnection connection(path_);
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(QString::fromLatin1(sql))) << sql;
    }
    // Room, channel and box values go into the SQL without quotes, so a test can pass NULL as well
    // as a number. An active row stores -1, not 1, and the reader has to accept that as true. The
    // columns not listed stay null.
    void mapRow(int receiverRoom, int receiverChannel, bool active, const char* room, const char* channel,
                const char* box, const char* boxChannel) {
        const QByteArray sql = QStringLiteral(
                                   "INSERT INTO MapData (ReceiverRoom, ReceiverChannel, Active, Room, "
                                   "Channel, BoxAddress, BoxChannel) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                                   .arg(receiverRoom)
                                   .arg(receiverChannel)
                                   .arg(active ? -1 : 0)
                                   .arg(QLatin1String(room), QLatin1String(channel), QLatin1String(box),
                                        QLatin1String(boxChannel))
                                   .toLatin1();
        run(sql.constData());
    }
    // Unlike in mapRow(), the values are placed between quotes, so they are stored as text and
    // must not contain an apostrophe.
    void linkRow(const char* roomNumber, const char* name, const char* device, const char* mapping) {
        const QByteArray sql = QStringLiteral(
                                   "INSERT INTO canLink (RoomNumber, RoomName, DeviceNumber, Mapping) "
                                   "VALUES ('%1', '%2', '%3', '%4')")
                                   .arg(QLatin1String(roomNumber), QLatin1String(name), QLatin1String(device),
                                        QLatin1String(mapping))
                                   .toLatin1();
        run(sql.constData());
    }
    DiagramCellModel interfaceMap() {
        DatabaseConnection connection(path_);
        return readInterfaceMap(connection.database());
    }
    DiagramCellModel linkMap() {
        DatabaseConnection connection(path_);
        return readLinkMap(connection.database());
    }

    // The folder must be declared before the path, because members are initialized in declaration
    // order and the path is built from the folder. The folder and the database in it are removed
    // when the fixture is destroyed.
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace

TEST_F(DiagramMapTest, ReceiversFollowDescendingRoomsAndFillTheirSlots) {
    // A cell's slot is the box times 8 plus the box channel: box 0 channel 3 is slot 3, and box 3
    // channel 8 is slot 32. Box 4 channel 1 would be 33, past the end.
    mapRow(200, 1, true, "3", "2", "0", "3");
    mapRow(255, 1, true, "9", "1", "3", "8");
    mapRow(255, 1, true, "5", "4", "4", "1");     // box 4 is beyond a receiver's boxes
    mapRow(200, 2, true, "1", "1", "1", "1");     // same room, other channel: a receiver of its own
    mapRow(255, 1, false, "7", "7", "0", "1");    // inactive rows are not read
    mapRow(255, 1, true, "8", "8", "NULL", "2");  // no box: a receiver, but no cell
    mapRow(100, 1, true, "2000", "3", "0", "1");  // beyond the room tables: the address without names
    const DiagramCellModel model = interfaceMap();

    EXPECT_FALSE(model.linkMapMode);
    // Rooms run downward from 255 to 100, while within room 200 channel 1 comes before channel 2.
    // The rows were inserted in a different order, so the reader must sort them.
    EXPECT_EQ(model.unitLabels, QStringList({"255/1", "200/1", "200/2", "100/1"}));
    ASSERT_EQ(model.mapCells.size(), 4);
    EXPECT_EQ(model.mapCells[0][32].address, "9:1");
    // Room 9 has no row in the room table, so only the dash that joins the two names is left. Room
    // 2000 below does not get even the dash.
    EXPECT_EQ(model.mapCells[0][32].names, "-");
    // The inactive row pointed at this slot, so text here would mean that it had been read.
    EXPECT_EQ(model.mapCells[0][1].address, "");
    EXPECT_EQ(model.mapCells[1][3].address, "3:2");
    EXPECT_EQ(model.mapCells[1][3].names, "Hall-Lamps");
    EXPECT_EQ(model.mapCells[2][9].address, "1:1");
    EXPECT_EQ(model.mapCells[3][1].address, "2000:3");
    EXPECT_EQ(model.mapCells[3][1].names, "");
    int used = 0;
    for (const QList<MapCell>& unit : model.mapCells) {
        // Slots count from 1, so each list has one element more than there are slots and index 0
        // stays unused.
        EXPECT_EQ(unit.size(), kInterfaceMapSlots + 1);
        for (const MapCell& cell : unit)
            used += cell.used();
    }
    // Seven rows went in; one is inactive, one has a box out of range and one has no box, which
    // leaves four cells.
    EXPECT_EQ(used, 4);
}

TEST_F(DiagramMapTest, MapsWithoutRowsHaveNoUnits) {
    mapRow(255, 1, false, "7", "7", "0", "1");
    EXPECT_TRUE(interfaceMap().isEmpty());
    EXPECT_TRUE(linkMap().isEmpty());
    // A project without the link table at all must read like one with an empty table.
    run("DROP TABLE canLink");
    EXPECT_TRUE(linkMap().isEmpty());
}

TEST(LinkMappingTest, EntriesInUseAreDecodedFromPaddedHex) {
    struct Case {
        const char* mapping;
        QList<std::array<int, 5>> entries;  // room, channel, box, circuit, slot
    };
    // An entry takes 16 hex digits, so these zeros are one whole entry not in use, and the digits
    // after them start the second.
    const QString second = QString(16, QLatin1Char('0')) + QStringLiteral("4301FF0707");
    // In 4003020100 the pairs are flags 40, room 3, channel 2, box 1 and circuit 0, and the slot
    // is box times 8 plus circuit plus 1, here 9. In 7F the top two bits are 01, so the entry is
    // in use, and the low two bits are 3, which makes the room 3 * 256 + 3 = 771. The bits between
    // them do not matter.
    const Case cases[] = {
        {"4003020100000000", {{3, 2, 1, 0, 9}}},
        {"8003020100000000", {}},  // bits 7-6 other than 01: not in use
        {"0003020100000000", {}},
        {"C003020100000000", {}},
        {"7F03020100", {{3 * 256 + 3, 2, 1, 0, 9}}},  // bits 1-0 are the room's high bits, short text padded
        {"40030208", {}},                             // box 8 names no slot
        {"4003zz0107", {{3, 0, 1, 7, 16}}},           // a pair that is not hex reads as far as it goes
        {"", {}},
    };
    for (const Case& c : cases) {
        QList<std::array<int, 5>> decoded;
        for (const LinkMapEntry& e : decodeLinkMapping(QString::fromLatin1(c.mapping)))
            decoded.append({e.room, e.channel, e.box, e.circuit, e.slot()});
        EXPECT_EQ(decoded, c.entries) << c.mapping;
    }
    const QList<LinkMapEntry> last = decodeLinkMapping(second);
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0].room, 3 * 256 + 1);
    // Box 7 and circuit 7 give 7 * 8 + 7 + 1 = 64, the highest slot an entry can name.
    EXPECT_EQ(last[0].slot(), 64);
    // Digits past 512 belong to no entry.
    EXPECT_TRUE(decodeLinkMapping(QString(kLinkMappingDigits, QLatin1Char('0')) + "4003020100").isEmpty());
}

TEST_F(DiagramMapTest, LinkUnitsGroupRowsAndLaterEntriesReplaceEarlier) {
    linkRow("1003", "Hall link", "1", "4003020100000000");
    linkRow("1003", "Hall link", "1",
            "4005010100000000"
            "4009010000000000");  // a second row: same unit
    linkRow("1003", "Hall link", "2", "4009010000000000");
    linkRow("1004", "Garden", "1", "8003020100000000");
    const DiagramCellModel model = linkMap();

    EXPECT_TRUE(model.linkMapMode);
    // A unit is a room number together with a device number, so device 2 in room 1003 is separate
    // from device 1. Garden's single entry is not in use, yet the unit stays in the list with no
    // cells.
    EXPECT_EQ(model.unitLabels, QStringList({"Hall link (1003/1)", "Hall link (1003/2)", "Garden (1004/1)"}));
    ASSERT_EQ(model.mapCells.size(), 3);
    EXPECT_EQ(model.mapCells[0].size(), kLinkMapSlots + 1);
    EXPECT_EQ(model.mapCells[0][9].address, "5:1");  // the second row's entry replaced "3:2"
    EXPECT_EQ(model.mapCells[0][1].address, "9:1");
    EXPECT_EQ(model.mapCells[0][1].names, "-");
    EXPECT_EQ(model.mapCells[1][1].address, "9:1");
    // Slot 9 is filled in the first unit only, so entries must not carry over from one unit to the
    // next.
    EXPECT_EQ(model.mapCells[1][9].address, "");
    // The map is read again because the model above was taken before this row existed. The new
    // unit is the fourth, at index 3.
    linkRow("1005", "Porch", "1", "4003020100000000");
    EXPECT_EQ(linkMap().mapCells[3][9].names, "Hall-Lamps");
    for (const MapCell& cell : model.mapCells[2])
        EXPECT_FALSE(cell.used());
}

// The engine's entry points: each reads only its own map, and a failed read says why and where.
TEST_F(DiagramMapTest, EntryPointsReadTheirOwnMapAndReportEmptyOnes) {
    test::RecordingMessageBoxes boxes;
    frmKivDiagram& diagram = frmKivDiagram::instance();
    // The engine outlives each test, so it is reset to make the next call count as its first use.
    // The database path is set before that call, because the path checks run then.
    diagram.reset();
    QStringList previewed;
    diagram.setPreview([&](const QString& path) { previewed.append(path); });
    gDatabasePath = path_;
    linkRow("1003", "Hall link", "1", "4003020100000000");

    diagram.cmdShowKivlinkDiag_Click();  // no receiver map: loading says nothing of it
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(previewed, QStringList({path_}));
    EXPECT_TRUE(diagram.cells().linkMapMode);
    EXPECT_EQ(diagram.cells().diagramUnitCount(), 1);

    diagram.ShowDiagram();
    EXPECT_EQ(boxes.texts(), QStringList({path_ + "does not have any KIV-4 map data", "Error in " + path_}));
    // The count is still 1, so the failed read opened no preview.
    EXPECT_EQ(previewed.size(), 1);
    for (const MessageRequest& shown : boxes.shown())
        EXPECT_EQ(shown.title, programTitle());

    boxes.clear();
    // The engine is not reset here, so the new message shows that a click reads the table again
    // and does not reuse the earlier map.
    run("DELETE FROM canLink");
    diagram.cmdShowKivlinkDiag_Click();
    EXPECT_EQ(boxes.texts(), QStringList({"There is no KIVLINK map data", "Error in " + path_}));

    const struct {
        QString path;
        QStringList texts;
    } badPaths[] = {
        {"", {"No KIVO database selected", "does not have any KIV-4 map data", "Error in "}},
        {dir_.filePath("project.txt"),
         {"please select a .kvd or mdb file",
          dir_.filePath("project.txt") + "does not have any KIV-4 map data",
          "Error in " + dir_.filePath("project.txt")}},
    };
    for (const auto& bad : badPaths) {
        boxes.clear();
        // Each path needs a fresh engine, otherwise the one-time path check would be skipped and
        // its message would not appear.
        diagram.reset();
        gDatabasePath = bad.path;
        diagram.ShowDiagram();
        EXPECT_EQ(boxes.texts(), bad.texts) << bad.path.toStdString();
        diagram.ShowDiagram();  // the checks run once, when the engine is first used
        // The second call adds only the two messages about the missing map; the path message is
        // not repeated.
        EXPECT_EQ(boxes.texts().size(), bad.texts.size() + 2);
    }
    diagram.reset();
    gDatabasePath.clear();
}

TEST(KivDiagramPrinterTest, AChosenPrinterIsNamedAndACancelledOneKept) {
    test::AnsweredPrinterDialogs dialogs;
    frmKivDiagram& diagram = frmKivDiagram::instance();
    diagram.reset();
    int changed = 0;
    diagram.setPrinterChanged([&] { ++changed; });

    dialogs.choosePdf("/tmp/map.pdf");
    diagram.cmdChoosePrinter_Click();
    EXPECT_EQ(frmKivDiagram::printToCaption(), "Print to : /tmp/map.pdf");
    // An empty answer stands for a cancelled dialog. The dialog is still shown, so the count
    // reaches 2, but the change callback stays at 1 and the PDF chosen before remains the current
    // printer.
    dialogs.answer.reset();
    diagram.cmdChoosePrinter_Click();
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(currentPrinter().pdfFile, "/tmp/map.pdf");
    diagram.reset();
}

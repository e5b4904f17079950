// What a discovery run makes of the replies: the address of a search reply, the type of an answer,
// the row a new device gets and which stored row already holds a found address.
#include "bus_discovery.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

// Turns the hex text of a case into bytes and passes their real length, so the short cases test
// the length check too.
std::optional<FoundAddress> decoded(const QByteArray& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    return decodeSearchReply(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
}

QString field(const QList<QPair<QString, QString>>& row, const QString& column) {
    for (const auto& [name, value] : row) {
        if (name == column)
            return value;
    }
    return QStringLiteral("<none>");
}

}  // namespace

TEST(BusDiscoveryTest, SearchReplyCarriesTheAddressLowByteFirst) {
    struct Case {
        const char* hex;
        // Empty where the reply must be refused.
        std::optional<FoundAddress> address;
    };
    // The four bytes after the first two form one number, low byte first: device in 8 bits, room
    // in 10, UID in 11. 01 04 90 01 is 0x01900401, so device 1, room 4 and UID 100. The second
    // byte does not matter, a seventh byte is ignored, and a reply that is too short or does not
    // start with F8 gives no address.
    const Case cases[] = {
        {"F802"
         "01049001",
         FoundAddress{100, 4, 1}},
        {"F809"
         "FFFFFF1F",
         FoundAddress{2047, 1023, 255}},
        {"F800"
         "00000000",
         FoundAddress{0, 0, 0}},
        // Bits above the identifier's eleven are no part of it.
        {"F802"
         "FFFFFFFF",
         FoundAddress{2047, 1023, 255}},
        {"F802"
         "0104900100",
         FoundAddress{100, 4, 1}},
        {"F802"
         "010490",
         std::nullopt},
        {"F8", std::nullopt},
        {"FD02"
         "01049001",
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.hex), c.address) << c.hex;
}

TEST(BusDiscoveryTest, AnswerWithoutATypeByteNamesType9999) {
    const uint8_t reply[] = {0xFD, 0x07, 0x00, 0x00, 0x01, 0x08};
    EXPECT_EQ(answeredDeviceType(reply, 6), 7);
    // The type is the second byte, so two bytes are enough. With a length of 1 the 07 is still in
    // the array but must not be read.
    EXPECT_EQ(answeredDeviceType(reply, 2), 7);
    EXPECT_EQ(answeredDeviceType(reply, 1), kUnnamedDeviceType);
}

TEST(BusDiscoveryTest, OnlyPlatesLinksGatewaysAndVoltFreeModulesAreAdded) {
    // Walks through 0 to 11 so that the types between and around the four are shown to be left
    // out.
    for (int type = 0; type < 12; ++type) {
        const bool added = type == 2 || type == 3 || type == 5 || type == 9;
        EXPECT_EQ(findDiscoveredType(type) != nullptr, added) << type;
    }
    EXPECT_EQ(findDiscoveredType(kUnnamedDeviceType), nullptr);
}

TEST(BusDiscoveryTest, NewRowHoldsPlainNumbersAndTheNameLeftAlignedIn16) {
    struct Case {
        int type;
        QString name;
        std::optional<int> inputEnable;
        QList<QPair<const char*, const char*>> expected;
    };
    const QString blanks16(16, QLatin1Char(' '));
    const Case cases[] = {
        {2, "Hall", std::nullopt, {{"RoomName", "Hall            "}, {"MapData", "AB12"}}},
        {2, "", std::nullopt, {{"RoomName", "                "}}},
        {3, "Exactly16Letters", std::nullopt, {{"RoomName", "Exactly16Letters"}, {"Mapping", "AB12"}}},
        {3, "Seventeen letters", std::nullopt, {{"RoomName", "Seventeen letter"}}},
        {5,
         "Stage",
         std::nullopt,
         {{"Name", "Stage           "},
          {"Options", "0"},
          {"Comment", "Default Device"},
          {"DMXStart", "1"},
          {"channelOffset", "0"},
          {"MapData", "<none>"}}},
        {9, "Porch", 4660, {{"InputEnable", "4660"}, {"InputInvert", "0"}, {"MapData", "AB12"}}},
        // A module whose enabled inputs could not be read gets those of a new module.
        {9, "Porch", std::nullopt, {{"InputEnable", "15934"}, {"InputInvert", "0"}}},
    };
    for (const Case& c : cases) {
        const WiredDeviceProfile& profile = *findWiredDeviceProfile(c.type);
        // Both lookups are dereferenced unchecked, so a new case must use a type that both tables
        // know.
        const auto row = discoveredRow(profile, *findDiscoveredType(c.type), {2047, 1023, 0},
                                       {QStringLiteral("AB12"), c.name, c.inputEnable});
        EXPECT_EQ(field(row, "UniqudId"), "2047");
        EXPECT_EQ(field(row, "RoomNumber"), "1023");
        EXPECT_EQ(field(row, "DeviceNumber"), "0");
        for (const auto& [column, value] : c.expected)
            EXPECT_EQ(field(row, column), value) << c.type << " " << column;
        // Checks the whole row, not only the columns a case lists: a column the device's profile
        // does not have fails here.
        for (const auto& [column, value] : row)
            EXPECT_TRUE(profile.columns().contains(column)) << column.toStdString();
    }
}

TEST(BusDiscoveryTest, StoredRowMatchesByNumericValueOfAllThreeKeys) {
    struct Case {
        const char* uid;
        const char* room;
        const char* device;
        bool holds;
    };
    // The keys are compared as numbers, so a leading blank or "100.0" still matches. One differing
    // or empty key is enough to make the row another device's.
    const Case cases[] = {
        {"100", "4", "1", true},  {" 100", " 4", " 1", true}, {"100.0", "4", "1", true},
        {"100", "5", "1", false}, {"101", "4", "1", false},   {"100", "4", "2", false},
        {"", "4", "1", false},    {"100", "", "1", false},    {"100", "4", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowHoldsAddress(c.uid, c.room, c.device, {100, 4, 1}), c.holds)
            << c.uid << "|" << c.room << "|" << c.device;
    // The address 0, 0, 0 tells a stored 0 from a missing value: if text without a number were
    // read as 0, the next check would match as well.
    EXPECT_TRUE(rowHoldsAddress("0", "0", "0", {0, 0, 0})) << "a stored 0 is a value";
    EXPECT_FALSE(rowHoldsAddress("abc", "x", " ", {0, 0, 0})) << "text without a number is no 0";
}

// The blank before each count is part of the number's text, so two blanks follow "Found" and one
// follows the bracket.
TEST(BusDiscoveryTest, FinalTextLeadsEachCountWithABlank) {
    EXPECT_EQ(finishedText(0, 0), QStringLiteral("Finished searching. Found  0 devices ( 0 new)."));
    EXPECT_EQ(finishedText(12, 3), QStringLiteral("Finished searching. Found  12 devices ( 3 new)."));
}

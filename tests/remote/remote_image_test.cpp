// The remote's configuration image as pure functions: the header update, each record in its slot, and
// the values that cannot go into a byte as they stand.
#include "group_rules.h"
#include "remote_config_image.h"
#include "remote_config_upload.h"
#include "remote_firmware_download.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

using remote_memory::Block;
using remote_memory::unsetBlock;

// Takes an explicit length, so zero bytes inside a record do not end the copy.
QByteArray bytesOf(const Block& block, int from, int count) {
    return QByteArray(reinterpret_cast<const char*>(block.data()) + from, count);
}

QByteArray unset(int count) {
    return QByteArray(count, '\xFF');
}

// Bytes 0 to 2 take the house, the room and the channel. In bytes 3 and 5 only bit 0 changes: it
// is set for a 0 in the first or last start-up value and cleared for a 1, so 254 becomes 255, 1
// becomes 0, and 0x81 and 0x40 stay. The remaining bytes must come through untouched.
TEST(RemoteImage, TheHeaderKeepsWhatItDoesNotSet) {
    struct Case {
        quint8 byte3;
        quint8 byte5;
        RemoteStartUp startUp;
        quint8 written3;
        quint8 written5;
    };
    const Case cases[] = {
        {254, 254, {0, 12, 3, 0}, 255, 255},  // "Last Room", "Default"
        {1, 1, {1, 4, 0, 1}, 0, 0},           // "Specific Room", "Custom"
        {0x81, 0x40, {0, 255, 15, 1}, 0x81, 0x40},
    };
    for (const Case& c : cases) {
        Block header;
        // Multiples of 7 modulo 256 differ for all bytes of a block, so a byte that is overwritten
        // or moved shows up in the comparison.
        for (int i = 0; i < remote_memory::kBlockBytes; ++i)
            header[i] = static_cast<quint8>(i * 7);
        header[3] = c.byte3;
        header[5] = c.byte5;
        Block expected = header;
        updateRemoteHeader(header, 5, c.startUp);
        expected[0] = 5;
        expected[1] = static_cast<quint8>(c.startUp.room);
        expected[2] = static_cast<quint8>(c.startUp.channel);
        expected[3] = c.written3;
        expected[5] = c.written5;
        EXPECT_EQ(header, expected) << int(c.byte3) << " " << c.startUp.mode;
    }
}

// A slot is 16 bytes: number, code and 14 bytes of name, filled up with zeros. Slot n starts at
// byte 16 * n, which gives four records to a block.
TEST(RemoteImage, RecordsLieInTheirSlotsWithTheirNames) {
    Block block = unsetBlock();
    placeRoomRecord(block, 0, {7, 65, QStringLiteral("Den")});
    // A blank name is replaced by one made from the code: 67 - 64 gives "Channel 3".
    placeChannelRecord(block, 1, {7, 67, 0, QString()});
    placeSceneRecord(block, 2, {248, 65, 0, QStringLiteral("Evening lights on")});
    // The literal is split after the code because a hex escape swallows every hex digit that
    // follows; unsplit, the "De" of "Den" would become part of it.
    EXPECT_EQ(bytesOf(block, 0, 16), QByteArray("\x07\x41"
                                                "Den") +
                                         QByteArray(11, '\0'));
    EXPECT_EQ(bytesOf(block, 16, 16), QByteArray("\x07\x43"
                                                 "Channel 3") +
                                          QByteArray(5, '\0'));
    // "Evening lights on" is cut to 14 characters, which fill the slot and leave no closing zero.
    EXPECT_EQ(bytesOf(block, 32, 16), QByteArray("\xF8\x41"
                                                 "Evening lights"));
    EXPECT_EQ(bytesOf(block, 48, 16), unset(16)) << "an empty slot stays unset";

    block = unsetBlock();
    placeRoomRecord(block, 3, {255, 67, QStringLiteral("Caf\u00E9 \u20AC and a long name")});
    // Accented letters and the euro sign take one byte each, as in Windows-1252 (E9 and 80), so
    // the cut still falls after 14 characters.
    EXPECT_EQ(bytesOf(block, 48, 16), QByteArray("\xFF\x43"
                                                 "Caf\xE9 \x80 and a l"));
    EXPECT_EQ(bytesOf(block, 0, 48), unset(48));
}

// A button record has its id in byte 2 and its name from byte 6 on, which leaves 10 characters:
// "Volume up loud" becomes "Volume up ". Writing zeros to bytes 3 to 5 would break the expected
// record.
TEST(RemoteImage, AButtonLeavesBytesThreeToFiveUnset) {
    struct Case {
        RemoteItemEntry button;
        QByteArray record;
    };
    const Case cases[] = {
        {{248, 64, 73, QString()},
         QByteArray("\xF8\x40\x49\xFF\xFF\xFF"
                    "Button 0") +
             QByteArray(2, '\0')},
        {{255, 71, 127, QStringLiteral("Volume up loud")},
         QByteArray("\xFF\x47\x7F\xFF\xFF\xFF"
                    "Volume up ")},
    };
    for (const Case& c : cases) {
        Block block = unsetBlock();
        placeButtonRecord(block, 1, c.button);
        EXPECT_EQ(bytesOf(block, 16, 16), c.record) << c.button.name.toStdString();
        // The 16 bytes before slot 1 and the 32 after it must stay unset.
        EXPECT_EQ(bytesOf(block, 0, 16) + bytesOf(block, 32, 32), unset(48));
    }
}

TEST(RemoteImage, GroupsFromTheirBoxes) {
    // Eight boxes for sixteen slots, with blanks around one number and with 0 and 254 as the
    // limits of real members.
    QStringList members{"12", "255", "", "254", "255", " 7 ", "0", "4"};
    const std::optional<RemoteGroupRecord> group = remoteGroupRecord(
        {QStringLiteral(" 9"), QStringLiteral("192"), QStringLiteral("Upstairs landing"), members});
    ASSERT_TRUE(group);
    EXPECT_EQ(group->number, 9);
    // 192 is 128 + 64, of which 64 remains.
    EXPECT_EQ(group->flags, 64) << "bit 7 is never sent";
    // An empty box is an empty slot, not room 0 (every room); so are missing boxes.
    const std::array<quint8, 16> expectedMembers{12,  255, 255, 254, 255, 7,   0,   4,
                                                 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(group->members, expectedMembers);

    Block block = unsetBlock();
    // Group records take 32 bytes, so a block holds two and slot 1 starts at byte 32. The layout
    // is number, flags, 16 members and 14 bytes of name.
    placeGroupRecord(block, 1, *group);
    QByteArray record("\x09\x40", 2);
    // The length is given because member 0 is a zero byte, which would otherwise end the text.
    record += QByteArray(reinterpret_cast<const char*>(expectedMembers.data()), 16);
    record += QByteArray("Upstairs landi");
    EXPECT_EQ(bytesOf(block, 32, 32), record);
    EXPECT_EQ(bytesOf(block, 0, 32), unset(32));

    struct Flags {
        const char* text;
        quint8 sent;
    };
    // An empty flags box counts as 0, and 255 loses bit 7 and becomes 127.
    for (const Flags& f : {Flags{"128", 0}, Flags{"", 0}, Flags{"71", 71}, Flags{"255", 127}})
        EXPECT_EQ(remoteGroupRecord({QStringLiteral("1"), QString::fromLatin1(f.text), {}, {}})->flags,
                  f.sent)
            << f.text;
    // Flags the byte cannot carry are refused, not masked into other flags.
    for (const char* flags : {"-1", "70000", "256", "1e30"}) {
        const RemoteGroupBoxes boxes{QStringLiteral("1"), QString::fromLatin1(flags), {}, {}};
        EXPECT_FALSE(remoteGroupRecord(boxes)) << flags;
        EXPECT_EQ(groupRefusal(boxes).box, GroupRefusal::Box::Flags) << flags;
    }
    // Unlike the flags and the members, the number may not be left empty. Fractions and trailing
    // letters are refused, not rounded or cut off.
    for (const char* number : {"256", "-1", "70000", "255.5", "abc", "", "12.7", "1abc"})
        EXPECT_FALSE(remoteGroupRecord({QString::fromLatin1(number), {}, {}, {}})) << number;
    EXPECT_EQ(remoteGroupRecord({QStringLiteral("255"), {}, {}, {}})->number, 255);
    // A member no slot can hold is refused and named, never sent as an empty slot.
    for (const char* member : {"300", "-1", "abc", "12.7", "12abc", "256", "1e30"}) {
        // Members are counted from 1 with empty boxes included, so the bad text is member 3.
        const RemoteGroupBoxes boxes{QStringLiteral("1"), {}, {}, {"5", "", QString::fromLatin1(member)}};
        EXPECT_FALSE(remoteGroupRecord(boxes)) << member;
        EXPECT_EQ(groupRefusal(boxes).box, GroupRefusal::Box::Member) << member;
        EXPECT_EQ(groupRefusal(boxes).member, 3) << member;
    }
    EXPECT_EQ(groupMemberRefusal(3),
              "Group member 3 must be a whole number from 0 to 254, or 255 for an empty slot.");
    EXPECT_EQ(groupNumberRefusal(), "Group number must be a whole number from 0 to 255.");
    EXPECT_EQ(groupFlagsRefusal(), "Group flags must be a whole number from 0 to 255, or left empty.");
}

TEST(RemoteImage, HouseNumbersOfTheHouseBox) {
    struct Case {
        const char* text;
        std::optional<int> house;
    };
    // No number is refused like a house out of range, not taken as house 0.
    const Case cases[] = {{"5", 5},      {" 255", 255}, {"0", 0},      {"", {}},
                          {"300", {}},   {"-1", {}},    {"255.4", {}}, {"2.5", {}},
                          {"12abc", {}}, {"1e308", {}}, {"&HFF", 255}, {"abc", {}}};
    // House numbers follow the same strictness as group numbers, but the hexadecimal form &HFF is
    // read as 255.
    for (const Case& c : cases) {
        const std::optional<quint8> house = remoteHouseByte(QString::fromLatin1(c.text));
        // Widened to int so that a mismatch prints as a number and not as a character.
        EXPECT_EQ(house ? std::optional<int>(*house) : std::nullopt, c.house) << c.text;
    }
}

TEST(RemoteImage, FirmwareFileNames) {
    struct Case {
        qint32 version;
        const char* name;
    };
    // The version is major * 10000 + minor * 100 + patch, and the name joins the three parts
    // without leading zeros: 10203 is 1, 2 and 3 and gives 123, while 11012 is 1, 10 and 12 and
    // gives 11012.
    for (const Case& c :
         {Case{10203, "KVHS_V123e.hex"}, Case{11012, "KVHS_V11012e.hex"}, Case{10001, "KVHS_V101e.hex"},
          Case{20000, "KVHS_V200e.hex"}, Case{1234567, "KVHS_V1234567e.hex"}})
        EXPECT_EQ(remoteFirmwareFileName(c.version), QString::fromLatin1(c.name)) << c.version;
}

}  // namespace
}  // namespace kestal::test

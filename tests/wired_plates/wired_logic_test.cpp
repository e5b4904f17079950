// The wired model's pure parts: targeting lines, version replies, the assign-address message, the
// upload plan and the name conversions.
#include "commissioning.h"
#include "upload_plan.h"
#include "wired_device_access.h"
#include "wired_device_table.h"

#include <gtest/gtest.h>

using namespace kestal;

// The room goes out as low byte, then high byte: 300 is 1 * 256 + 44, so its line is "ro:44,1".
// Blanks around a number are ignored. The result is either both lines or an empty list, so a
// device is never targeted without its room.
TEST(WiredTargetLines, RoomAndDeviceInRangeGiveBothLines) {
    struct Case {
        const char* room;
        const char* device;
        QStringList lines;
    };
    const Case cases[] = {
        {"4", "1", {"ro:4,0", "ch:1"}},
        {" 300", " 100", {"ro:44,1", "ch:100"}},
        {"256", "0", {"ro:0,1", "ch:0"}},
        {"1023", "255", {"ro:255,3", "ch:255"}},
        // Only one whole number in each box: a fraction or text after the number targets nothing.
        {"4.5", "1", {}},
        {"4abc", "1", {}},
        {"4", "1x", {}},
        {" 4 ", "1", {"ro:4,0", "ch:1"}},
        // No target at all when either is out of range: a lone "ch:" would leave the last room.
        {"0", "1", {}},
        {"1024", "1", {}},
        {"4", "256", {}},
        {"4", "-1", {}},
        {"", "", {}},
        // Text without a number is no device or room 0.
        {"4", "abc", {}},
        {"abc", "1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetLines(QString::fromLatin1(c.room), QString::fromLatin1(c.device)), c.lines) << c.room;
}

// Byte 1 of the reply is the device type, 2 for the wall plate, and the last three of exactly six
// bytes are the version. A reply of another length still counts as on-line if its type fits, but
// gives no version. The type check also applies to short replies, so five bytes with type 3 are a
// wrong device. The lone 0xFD has no type byte to compare and passes as on-line.
TEST(WiredVersionReply, StatusVersionsAndTypeCheck) {
    struct Case {
        QByteArray reply;  // gDataReplyBytes from position 0 (0xFD first)
        bool answered;
        bool online;
        const char* status;
        // Decimal form of the three version bytes, two digits for each of the last two: 0C 22 33
        // is 12.34.51, so 12 * 10000 + 34 * 100 + 51 = 123451.
        qint32 version;
        // The same three bytes read as one number, high byte first: 00 01 08 is 0x108, which is
        // 264.
        qint32 versionCode;
    };
    const Case cases[] = {
        {QByteArray::fromHex("FD0200000108"), true, true, "On-Line. Version 0.1.8", 108, 264},
        {QByteArray::fromHex("FD0200000107"), true, true, "On-Line. Version 0.1.7", 107, 263},
        {QByteArray::fromHex("FD02000C2233"), true, true, "On-Line. Version 12.34.51", 123451, 0x0C2233},
        {QByteArray::fromHex("FD02000001"), true, true, "On-Line", 0, 0},
        {QByteArray::fromHex("FD0200000108FF"), true, true, "On-Line", 0, 0},
        {QByteArray::fromHex("FD"), true, true, "On-Line", 0, 0},
        {QByteArray::fromHex("FD0300000108"), true, false, "Wrong Device!", 0, 0},
        {QByteArray::fromHex("FD03000001"), true, false, "Wrong Device!", 0, 0},
        {QByteArray(), false, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        const DeviceCheck check =
            interpretVersionReply(wallPlateProfile(), c.answered,
                                  reinterpret_cast<const uint8_t*>(c.reply.constData()), c.reply.size());
        EXPECT_EQ(check.online, c.online) << c.status;
        EXPECT_EQ(check.status, QString::fromLatin1(c.status));
        EXPECT_EQ(check.version, c.version) << c.status;
        EXPECT_EQ(check.versionCode, c.versionCode) << c.status;
    }
    // Type 3, refused above for a wall plate, is right for this profile. The status wording
    // depends on the profile too: here no full stop follows "On-Line".
    const QByteArray link = QByteArray::fromHex("FD0300000203");
    EXPECT_EQ(interpretVersionReply(*findWiredDeviceProfile(3), true,
                                    reinterpret_cast<const uint8_t*>(link.constData()), 6)
                  .status,
              QStringLiteral("On-Line Version 0.2.3"));
}

// After 0x21 come the device, the low byte of the room, and a 16-bit value, low byte first,
// holding the UID shifted left by two with the room's top two bits below it. For UID 96 and room
// 300 that is 96 * 4 + 1 = 385 = 0x0181, sent as 81 01. The last byte brings the sum of the bytes
// after 0x21 to 0 modulo 256: 01 + 04 + 90 + 01 is 0x96, so the check byte is 6A.
TEST(AssignAddressMessage, BytesAndCheckByte) {
    struct Case {
        int uid, room, device;
        const char* hex;
    };
    const Case cases[] = {
        {100, 4, 1, "21010490016A"},
        {96, 300, 100, "21642C8101EE"},
        {2047, 1023, 255, "21FFFFFF1FE4"},
        {0, 1, 1, "2101010000FE"},
    };
    for (const Case& c : cases) {
        const QByteArray expected = QByteArray::fromHex(QByteArray(c.hex).replace(' ', ""));
        EXPECT_EQ(assignAddressMessage(c.uid, c.room, c.device).toHex().toUpper(), expected.toHex().toUpper())
            << c.uid;
    }
}

TEST(UploadPlan, PlateWritesInOrderWithTheBarTo457) {
    const WiredRecord record{"100", "4", "3", "Hall", QString(960, QLatin1Char('0'))};
    const UploadPlan plan = plateUploadPlan(wallPlateProfile(), record);
    ASSERT_FALSE(plan.refusal);
    EXPECT_EQ(plan.caption, QStringLiteral("Uploading.."));
    EXPECT_EQ(plan.maximum, 457);
    // Four identity writes (UID, room, device, name), one step that only changes the caption, then
    // 24 map blocks of 20 bytes.
    ASSERT_EQ(plan.writes.size(), 4 + 1 + 24);
    EXPECT_EQ(plan.writes[0].address, 1);
    EXPECT_EQ(plan.writes[0].value, 100);
    EXPECT_EQ(plan.writes[0].size, 2);
    EXPECT_EQ(plan.writes[1].address, 3);
    EXPECT_EQ(plan.writes[1].value, 4);
    EXPECT_EQ(plan.writes[2].address, 6);
    EXPECT_EQ(plan.writes[2].value, 3);
    EXPECT_EQ(plan.writes[2].size, 1);
    EXPECT_EQ(plan.writes[3].address, 1008);
    // The name fills its 16 bytes with blanks, not zero bytes.
    EXPECT_EQ(plan.writes[3].block, QByteArray("Hall            "));
    EXPECT_TRUE(plan.writes[4].captionOnly);
    EXPECT_EQ(plan.writes[4].caption, QStringLiteral("Checking Map Data.."));
    for (int entry = 0; entry < 24; ++entry) {
        const WiredWrite& write = plan.writes[5 + entry];
        EXPECT_FALSE(write.captionOnly);
        // The first block sets the caption back after the checking step; the later blocks carry
        // none.
        EXPECT_EQ(write.caption, entry == 0 ? QStringLiteral("Uploading..") : QString());
        EXPECT_EQ(write.address, 256 + 20 * entry);
        EXPECT_EQ(write.block, QByteArray(20, '\0'));
        // Each block moves the bar by 19 from a start of 1, so the 24th ends at 1 + 19 * 24 = 457,
        // the plan's maximum.
        EXPECT_EQ(write.progress, 1 + 19 * (entry + 1));
    }
    EXPECT_EQ(plan.writes.back().progress, 457);
    EXPECT_EQ(plan.paddedMap, record.map);
}

TEST(UploadPlan, ShortMapIsPaddedWithFAndLowerCaseReadsTheSame) {
    const UploadPlan shortMap =
        plateUploadPlan(wallPlateProfile(), {"1", "4", "0", "", QString(900, QLatin1Char('1'))});
    EXPECT_EQ(shortMap.paddedMap, QString(900, QLatin1Char('1')) + QString(60, QLatin1Char('F')));
    // 900 digits are 450 bytes, which is 22 whole blocks and 10 bytes, so the padding begins
    // halfway through entry 22.
    EXPECT_EQ(shortMap.writes[5 + 22].block, QByteArray(10, '\x11') + QByteArray(10, '\xFF'));
    EXPECT_EQ(shortMap.writes[5 + 23].block, QByteArray(20, '\xFF'));

    // The letters stand in the first 12 digits, so comparing the first block is enough to show
    // that case does not matter.
    const QString upper = QStringLiteral("0A1B2C3D4E5F") + QString(948, QLatin1Char('0'));
    const UploadPlan a = plateUploadPlan(wallPlateProfile(), {"1", "4", "0", "", upper});
    const UploadPlan b = plateUploadPlan(wallPlateProfile(), {"1", "4", "0", "", upper.toLower()});
    EXPECT_EQ(a.writes[5].block, b.writes[5].block);
    // Each pair is read up to its first character that is not a hex digit: "1G" gives 01, "G1"
    // gives 00 and "ff" gives FF.
    EXPECT_EQ(lenientHexBytes(u"1GG1ff"), QByteArray::fromHex("0100FF"));
}

// The cases sit on both sides of each limit. UID 0 is valid while room 0 is not, and a refused
// plan holds no writes, so there is nothing to send.
TEST(UploadPlan, RefusesIdentityOutOfRange) {
    struct Case {
        const char* uid;
        const char* room;
        const char* refusal;  // nullptr: accepted
    };
    const Case cases[] = {
        {"2047", "1023", nullptr},
        {"0", "1", nullptr},
        {"2048", "4", "UID out of range.  Must be 0 to 2047"},
        {"-1", "4", "UID out of range.  Must be 0 to 2047"},
        {"5", "0", "Room out of range.  Must be 1 to 1023"},
        {"5", "1024", "Room out of range.  Must be 1 to 1023"},
    };
    for (const Case& c : cases) {
        const UploadPlan plan = plateUploadPlan(wallPlateProfile(), {c.uid, c.room, "0", "", ""});
        if (c.refusal) {
            // Must be an ASSERT: the next line dereferences the optional, which is undefined when
            // it is empty.
            ASSERT_TRUE(plan.refusal) << c.uid << " " << c.room;
            EXPECT_EQ(*plan.refusal, QString::fromLatin1(c.refusal));
            EXPECT_TRUE(plan.writes.isEmpty());
        } else {
            EXPECT_FALSE(plan.refusal) << c.uid << " " << c.room;
        }
    }
}

// Names go to the device in Windows-1252, where the euro sign is 0x80, and are cut at 16 bytes.
TEST(WiredNames, DeviceBytesToBoxesAndBack) {
    EXPECT_EQ(nameBlock(QStringLiteral("Caf\u00e9 \u20ac and a long tail")),
              QByteArray("Caf\xE9 \x80 and a lon"));
    // Control bytes become blanks here, which keeps the length at 16. The explicit 8 is needed
    // because the literal contains a zero byte.
    EXPECT_EQ(nameFromDevice(QByteArray("Hall\0\x01\x1F\xE9", 8) + QByteArray(8, ' ')),
              QStringLiteral("Hall   \u00e9        "));
    // This conversion drops the zero byte and 0xC8 instead of replacing them, so 16 bytes shrink
    // to 14 characters.
    EXPECT_EQ(printableName(QByteArray("Hall\0\xC8x", 7) + QByteArray(9, ' ')),
              QStringLiteral("Hallx         "));
    EXPECT_EQ(printableName(QByteArray("Hall") + QByteArray(12, ' ')).size(), 16);
}

// A leading blank is accepted, and a number outside 0 to 2047 marks nothing. Text without a number
// reads as 0 and so marks UID 0, unlike the targeting boxes, where such text gives no target.
TEST(WiredUsage, WhichStoredIdentifiersAreMarked) {
    EXPECT_EQ(markedUid(QStringLiteral(" 100")), 100);
    EXPECT_EQ(markedUid(QStringLiteral("2047")), 2047);
    EXPECT_EQ(markedUid(QStringLiteral("2048")), std::nullopt);
    EXPECT_EQ(markedUid(QStringLiteral("-1")), std::nullopt);
    EXPECT_EQ(markedUid(QStringLiteral("abc")), 0);
}

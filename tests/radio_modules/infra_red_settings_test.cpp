// The infra-red receiver's list entries, mode byte and the reading of stored rows.
#include "infra_red_settings.h"

#include <gtest/gtest.h>

using namespace kestal::radio;

// An entry's position in its list is its number. The non-breaking spaces look like plain blanks
// but compare as different characters, so the expected texts spell them out.
TEST(InfraRedSettingsTest, ListEntriesKeepTheirBlanksAndNonBreakingSpaces) {
    const QStringList systems = irSystemEntries();
    ASSERT_EQ(systems.size(), 32);
    EXPECT_EQ(systems[0], QStringLiteral(" 0      (TV1)"));
    EXPECT_EQ(systems[11], QStringLiteral(" 11      ()"));
    EXPECT_EQ(systems[27], QStringLiteral(" 27      (Kivo Multiroom)"));
    const QStringList commands = irCommandEntries();
    ASSERT_EQ(commands.size(), 64);
    EXPECT_EQ(commands[0], QStringLiteral(" 0 (NUMERIC KEY ' 0')"));
    EXPECT_EQ(commands[10], QStringLiteral(" 10"));
    EXPECT_EQ(commands[18], QString::fromUtf16(u" 18 (BRIGHTNESS\u00A0 +\u00A0)"));
    EXPECT_EQ(commands[24], QString::fromUtf16(u" 24 (TREBLE\u00A0 +\u00A0)"));
    EXPECT_EQ(commands[22], QString::fromUtf16(u" 22 (BASS UP\u00A0)"));
    EXPECT_EQ(commands[54], QStringLiteral(" 54 (STOP & Zodazivu Off)"));
    EXPECT_EQ(commands[63], QStringLiteral(" 63 (SYSTEM SELECT)"));
}

// The offset depends on mode and increment together: 251 is 224 + 27, 33 is 32 + 1, and 128 and 64
// are bare offsets with system 0.
TEST(InfraRedSettingsTest, TheModeByteAddsTheRoomOffsetToTheSystem) {
    EXPECT_EQ(irModeByte(2, 2, 27), 251);
    EXPECT_EQ(irModeByte(1, 1, 0), 128);
    EXPECT_EQ(irModeByte(1, 0, 1), 33);
    EXPECT_EQ(irModeByte(2, 0, 0), 64);
    // In mode 0 the increment adds nothing, so the byte is the system alone.
    for (int increment = 0; increment < 3; ++increment)
        EXPECT_EQ(irModeByte(0, increment, 5), 5);
}

// A position of -1 means that no entry is selected. The second set goes just past the ends (mode
// 3, increment -1, system 32, command 64) and adds a null, a fraction, an empty text and a word,
// while 63, the last command, and the text " 7" still count.
TEST(InfraRedSettingsTest, StoredValuesOutsideTheirListsAreLeftUnselected) {
    std::array<QVariant, kIrRowFields> stored = {QVariant(2),  QVariant(1), QVariant(27), QVariant(0),
                                                 QVariant(1),  QVariant(2), QVariant(3),  QVariant(4),
                                                 QVariant(32), QVariant(33)};
    EXPECT_EQ(irRowPositions(stored), (IrRowPositions{2, 1, 27, 0, 1, 2, 3, 4, 32, 33}));
    stored = {QVariant(3),   QVariant(-1),
              QVariant(32),  QVariant(64),
              QVariant(),    QVariant(QStringLiteral(" 7")),
              QVariant(2.5), QVariant(QString()),
              QVariant(63),  QVariant(QStringLiteral("x"))};
    EXPECT_EQ(irRowPositions(stored), (IrRowPositions{-1, -1, -1, -1, -1, 7, -1, -1, 63, -1}));
    // Text that only starts with a number is no position either.
    stored[0] = QStringLiteral("1abc");
    // Only fields 0, 5 and 8 change, the others keep their values from above. A hexadecimal
    // spelling is refused, but blanks around a whole number are not, so " 12 " gives 12.
    stored[5] = QStringLiteral("0x20");
    stored[8] = QStringLiteral(" 12 ");
    EXPECT_EQ(irRowPositions(stored), (IrRowPositions{-1, -1, -1, -1, -1, -1, -1, -1, 12, -1}));
}

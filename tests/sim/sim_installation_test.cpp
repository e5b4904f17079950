#include "sim_installation.h"

#include <gtest/gtest.h>

using namespace kestal::sim;

class SimInstallationTest : public ::testing::Test {
  protected:
    SimInstallationTest() {
        QObject::connect(&sim, &SimInstallation::transmit,
                         [this](const QByteArray& bytes) { sent += bytes; });
    }
    SimInstallation sim;
    QByteArray sent;
};

TEST_F(SimInstallationTest, AnswersEachCommandLineWithItsFrameAndPrompt) {
    sim.receive("ro:5\rch:2\rad");
    EXPECT_EQ(sent, QByteArray("\r\n\r\n>\r\n\r\n>"));
    sim.receive("d: 7\rdat: 99\r");
    EXPECT_EQ(sim.moduleMemory(5, 2, 7), 99);
    EXPECT_EQ(sim.received(), QByteArray("ro:5\rch:2\radd: 7\rdat: 99\r"));
    EXPECT_EQ(sim.receivedLines(), (QStringList{"ro:5", "ch:2", "add: 7", "dat: 99"}));
}

TEST_F(SimInstallationTest, HandlersAnswerBeforeTheBuiltInCommands) {
    sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("VER"))
            return QStringLiteral("KIVO V1.02");
        return std::nullopt;
    });
    sim.receive("VER\r");
    EXPECT_EQ(sent, QByteArray("\r\nKIVO V1.02\r\n>"));
}

TEST_F(SimInstallationTest, FaultsApplyToTheirLinesAndCount) {
    int drops = 0;
    QObject::connect(&sim, &SimInstallation::dropRequested, [&] { ++drops; });
    sim.setFault(Fault::Silence, 0, 1, QStringLiteral("add:"));
    sim.setFault(Fault::DropConnection, 0, 1, QStringLiteral("off"));
    sim.receive("add: 1\r");
    EXPECT_TRUE(sent.isEmpty());
    sim.receive("add: 1\r");
    EXPECT_EQ(sent, QByteArray("\r\n\r\n>"));
    sim.receive("off\r");
    EXPECT_EQ(drops, 1);
}

TEST_F(SimInstallationTest, UnsolicitedLines) {
    sim.emitStatus(12, 3, 4);
    sim.emitPacket(0x3FF05, QByteArray::fromHex("FA0102"));
    EXPECT_EQ(sent, QByteArray("\r\n<12:3:4\r\n>\r\n*3ff05,3,FA0102\r\n>"));
}

TEST_F(SimInstallationTest, AnswersTheHouseCodeInThreeDigits) {
    sim.receive("HO:1\rho:12\r");
    EXPECT_EQ(sent, QByteArray("\r\nHO:001\r\n>\r\nHO:012\r\n>"));
    EXPECT_EQ(sim.currentHouse(), 12);
}

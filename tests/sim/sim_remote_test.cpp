// The simulated remote: its erase and what it leaves alone, its faults, and the log of block writes
// that the device memory keeps.
#include "sim_remote.h"
#include "sim_device_memory.h"
#include "sim_installation.h"

#include <gtest/gtest.h>

using namespace kestal::sim;

namespace {

constexpr int kGuard = 618;
constexpr int kWriteGuard = 47;

// Fills blocks on both sides of each erase boundary with a recognisable byte, so that an erase one
// block too long or too short shows up.
class SimRemoteTest : public ::testing::Test {
  protected:
    SimRemoteTest() {
        QObject::connect(&sim, &SimInstallation::transmit,
                         [this](const QByteArray& bytes) { sent += bytes; });
        // The remainder keeps each mark below 250 and so distinct from the erased 255: block 252
        // gets 2, 441 gets 191, 505 gets 5.
        for (const int block : {0, 1, 152, 153, 252, 441, 442, 505, 506})
            remote.setBlock(block, QByteArray(64, static_cast<char>(block % 250)));
    }
    // The first byte of each block as it stands.
    QList<int> firstBytes(const QList<int>& blocks) const {
        QList<int> bytes;
        for (const int block : blocks)
            bytes.append(static_cast<quint8>(remote.block(block)[0]));
        return bytes;
    }

    // Members are built in this order, and the memory and the remote take references to those
    // before them.
    SimInstallation sim;
    SimDeviceMemory memory{sim, kWriteGuard};
    SimRemote remote{sim, memory, kGuard};
    QByteArray sent;
    const QList<int> probes{0, 1, 152, 153, 252, 441, 442, 505, 506};
};

TEST_F(SimRemoteTest, OnlyItsGuardErasesTheConfigurationAndTheLogosStay) {
    // A wrong guard and a missing one are both refused with "Error". "FACE 618" is not an erase
    // command at all and gets the empty reply.
    sim.receive("FAC 123\rFAC\rFACE 618\r");
    EXPECT_EQ(sent, QByteArray("\r\nError\r\n>\r\nError\r\n>\r\n\r\n>"));
    EXPECT_EQ(remote.erasures(), 0);
    EXPECT_EQ(firstBytes(probes), (QList<int>{0, 1, 152, 153, 2, 191, 192, 5, 6}));

    sent.clear();
    sim.receive("FAC 618\r");
    EXPECT_EQ(sent, QByteArray("\r\nOK\r\n>"));
    EXPECT_EQ(remote.erasures(), 1);
    // Blocks 1, 152, 442 and 505 are the edges of the erased ranges; their neighbours 0, 153, 441
    // and 506 keep their marks.
    EXPECT_EQ(firstBytes(probes), (QList<int>{0, 255, 255, 153, 2, 191, 255, 255, 6}));
    EXPECT_EQ(remote.block(100), QByteArray(64, '\xFF'));
    EXPECT_EQ(remote.block(200), QByteArray(64, '\xFF')) << "never written: erased";
    EXPECT_TRUE(memory.blockLog().isEmpty()) << "an erase is no block write";
}

TEST_F(SimRemoteTest, FaultsASilentEraseAndAnUnreadableHeader) {
    remote.setEraseSilent(true);
    sim.receive("FAC 618\r");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(remote.erasures(), 0);

    remote.setHeaderUnreadable(true);
    // The first read starts at address 0, in the unreadable header, and fails. The second starts
    // at 64, which is block 1, so it returns 64 bytes of 0x01 behind the address in hex, 0040.
    sim.receive("eadd  0\radd  0\rbre  64\radd  64\rbre  64\r");
    EXPECT_EQ(sent, QByteArray("\r\nOK\r\n>\r\nOK\r\n>\r\nError\r\n>\r\nOK\r\n>\r\n0040:") +
                        QByteArray(64, '\x01').toHex().toUpper() + "\r\n>");
    sent.clear();
    remote.setHeaderUnreadable(false);
    sim.receive("add  0\rbre  1\r");
    EXPECT_EQ(sent, QByteArray("\r\nOK\r\n>\r\n0000:00\r\n>"));
}

TEST_F(SimRemoteTest, BlockWritesAreLoggedInOrderWithTheirArea) {
    const QByteArray data = QByteArray(64, '\x5A').toHex().toUpper();
    // "eadd" gives the high part of the address and "add" the low byte: 36 * 256 + 128 = 9344, and
    // 9344 / 64 is block 146. Likewise 126 * 256 + 192 = 32448 is block 507. The ",1" behind the
    // guard selects area 1.
    sim.receive("eadd  36\radd  128\rBWRI 47\r" + data + "\r");
    sim.receive("eadd  0\radd  0\rBWRI 47,1\r" + data + "\r");
    sim.receive("eadd  126, 0\radd  192\rBWRI 47\r" + data + "\r");
    // 12 is not the write guard, so this attempt leaves no entry in the log.
    sim.receive("eadd  0\radd  64\rBWRI 12\r");
    using Write = SimDeviceMemory::BlockWrite;
    EXPECT_EQ(memory.blockLog(), (QList<Write>{{0, 146}, {1, 0}, {0, 507}}));
    EXPECT_EQ(memory.blocksWritten(0), (QList<int>{146, 507}));
    EXPECT_EQ(memory.blocksWritten(1), QList<int>{0});
    EXPECT_EQ(remote.block(146), QByteArray(64, '\x5A'));
    memory.clearBlockLog();
    EXPECT_TRUE(memory.blockLog().isEmpty());
}

}  // namespace

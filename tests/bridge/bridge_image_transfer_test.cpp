// Event and map images to and from the simulated bridge over the real link: the blocks they take, the
// bytes they leave, erased maps, and failed or cancelled transfers ending as aborted.
#include "bridge_image_transfer.h"
#include "bridge_event_record.h"
#include "bridge_map_record.h"
#include "bridge_memory_map.h"
#include "bridge_window_fixture.h"
#include "link/link_state.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

namespace map = bridge_memory;

class BridgeImageTransferTest : public BridgeWindowFixture {
  protected:
    void SetUp() override {
        connectBridge();
        gTransferOk = true;
    }
};

QString sampleEventImage() {
    QString image = bridge_event::padEventImage("");
    image = bridge_event::withEventDigits(image, 1, "011E073E00180400310101000D000000");
    return bridge_event::withEventDigits(image, 64, "0985077F001400003201000000000000");
}

TEST_F(BridgeImageTransferTest, EventsGoToBlocks4To19AndReadBackTheSame) {
    putBridgeBytes(1, 0, QByteArray::fromHex("5A07"));
    QList<int> steps;
    ASSERT_TRUE(uploadHexImage(map::kEvents, sampleEventImage(), [&](int k) { steps << k; }));
    EXPECT_EQ(steps.size(), 16);
    QList<int> expected;
    for (int block = 4; block <= 19; ++block)
        expected << block;
    EXPECT_EQ(memory.blocksWritten(1), expected);
    EXPECT_EQ(bridgeBytes(1, 0, 2), QByteArray::fromHex("5A07")) << "the header stays";
    EXPECT_EQ(bridgeBytes(1, 4, 16), QByteArray::fromHex("011E073E00180400310101000D000000"));
    const std::optional<QString> read = readHexImage(map::kEvents, {});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, sampleEventImage());
}

TEST_F(BridgeImageTransferTest, MapsFollowTheFirmwareAndErasedMapsReadAsZeros) {
    memory.setErasedValue(0xFF);
    const QString erased = *readHexImage(map::mapsArea(10203), {});
    EXPECT_EQ(erased, QString(2560, 'F'));
    EXPECT_EQ(bridge_map::clearUnwrittenMaps(erased), QString(2560, '0'));

    // Map 4 begins at image byte 60: its fifth byte (image byte 64) opens the second block.
    const QString shifted = bridge_map::withMapDigits("", 4,
                                                      "01000031AB000000000400"
                                                      "00FF");
    ASSERT_TRUE(uploadHexImage(map::mapsArea(10202), shifted, {}));
    EXPECT_EQ(memory.blocksWritten(1).first(), 72);
    EXPECT_EQ(memory.blocksWritten(1).last(), 91);
    EXPECT_EQ(uint8_t(bridgeBytes(1, 73, 1)[0]), 0xAB);
    memory.clearBlockLog();
    ASSERT_TRUE(uploadHexImage(map::mapsArea(10203), shifted, {}));
    EXPECT_EQ(memory.blocksWritten(1).first(), 20);
    EXPECT_EQ(memory.blocksWritten(1).last(), 39);
}

TEST_F(BridgeImageTransferTest, FailedOrCancelledTransfersEndAborted) {
    memory.setRefusingWrites(true);
    EXPECT_FALSE(uploadHexImage(map::kEvents, sampleEventImage(), {}));
    EXPECT_FALSE(gTransferOk);
    memory.setRefusingWrites(false);

    // A Cancel during block 3 stops before block 3 is written.
    gTransferOk = true;
    memory.clearBlockLog();
    EXPECT_FALSE(uploadHexImage(map::kEvents, sampleEventImage(), [](int k) {
        if (k == 3)
            gTransferOk = false;
    }));
    EXPECT_EQ(memory.blocksWritten(1), (QList<int>{4, 5, 6}));

    gTransferOk = true;
    memory.setBlockUnreadable(10);
    {
        // Once the bridge has answered "Error" nothing more comes until the program's next line: each
        // attempt at the unreadable block only waits out its deadline.
        const QMetaObject::Connection answered =
            QObject::connect(&sim, &sim::SimInstallation::transmit, [this](const QByteArray& bytes) {
                if (bytes.contains("Error"))
                    onlyDeadlinesRemain();
            });
        sim.addCommandHandler([this](const QString&) -> std::optional<QString> {
            repliesExpected();
            return std::nullopt;
        });
        EXPECT_FALSE(readHexImage(map::kEvents, {}));
        QObject::disconnect(answered);
    }
    EXPECT_FALSE(gTransferOk);
    memory.setBlockUnreadable(10, false);

    // A Cancel while the last block is read still ends without an image.
    gTransferOk = true;
    EXPECT_FALSE(readHexImage(map::kEvents, [](int k) {
        if (k == 15)
            gTransferOk = false;
    }));
}

}  // namespace
}  // namespace kestal::test

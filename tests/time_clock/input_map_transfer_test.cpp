/*
 * Checks the upload and download of the 128 input maps between the project database and a
 * simulated time clock. A test prepares the table or the clock memory, runs one or two transfers,
 * then compares the lines received, the clock bytes, the stored rows, the progress calls or the
 * messages. The map area is 1024 bytes, 8 per map, written in 16 blocks of 64 and read in 4 pages
 * of 256. Clearing the shared flag gTransferOk cancels a transfer, and clearing gTimeClockPresent
 * takes the clock away.
 */
#include "input_map_transfer.h"
#include "clock_fixture.h"
#include "clock_memory_map.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "database/database_test_support.h"
#include "device_identity.h"
#include "input_map_fixture.h"
#include "input_map_record.h"
#include "link/bridge_fixture.h"
#include "link/link_state.h"
#include "link/sim_over_pty.h"
#include "sim_time_clock.h"

#include <gtest/gtest.h>

using namespace kestal;
using clock_memory::kMapStart;

namespace {

// A slot without a map is eight FF bytes, unlike a row with an empty text, which is written as
// zeros.
const QByteArray kEmptyMap(8, '\xFF');

QStringList numberedMapTexts(int count) {
    QStringList texts;
    for (int map = 1; map <= count; ++map)
        texts.append(test::numberedMapText(map));
    return texts;
}

// QByteArray::fromHex skips characters that are not hex digits, which is not how the transfer
// reads odd texts, so expected values have to be given as clean pairs.
QByteArray bytesOf(const QString& text) {
    return QByteArray::fromHex(text.toLatin1());
}

// The map memory holding these texts from map 1 on; erased beyond them.
QByteArray mapImage(const QStringList& texts) {
    QByteArray image;
    for (const QString& text : texts)
        image += bytesOf(text);
    return image + kEmptyMap.repeated(clock_memory::kMapCount - texts.size());
}

}  // namespace

class InputMapTransferTest : public test::ClockFixture {
  protected:
    TransferOutcome upload() { return uploadInputMaps(project.database(), progress); }
    TransferOutcome download() { return downloadInputMaps(project.database(), progress); }
    QStringList stored() const { return test::storedMapTexts(project.database()); }
    // firstMap counts from 1 and mapAddress from 0, so map 1 lies at mapAddress(0) and map 128 at
    // mapAddress(127).
    void putMaps(int firstMap, const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i)
            memory.setBytes(0, clock_memory::mapAddress(firstMap - 1 + i), bytesOf(texts[i]));
    }

    test::RecordingProgress progress;
};

TEST_F(InputMapTransferTest, UploadWritesEightMapsABlockInRowOrder) {
    const QStringList texts = numberedMapTexts(128);
    test::storeMapTexts(project.database(), texts);
    EXPECT_EQ(upload(), TransferOutcome::Done);

    const QByteArray image = mapImage(texts);
    // A block number is the address divided by 64, so block 288 takes image bytes 0 to 63, which
    // are maps 1 to 8. Comparing the whole list also catches lines that are repeated or out of
    // order.
    QStringList expected;
    for (int block = 288; block <= 303; ++block)
        expected += test::blockWriteLines(block, image.mid(64 * (block - 288), 64));
    EXPECT_EQ(sim.receivedLines(), expected);
    EXPECT_EQ(clockBytes(kMapStart, image.size()), image);
    EXPECT_EQ(clockBytes(kMapStart - 64, 64), QByteArray(64, '\xFF'));
    EXPECT_EQ(clockBytes(kMapStart + image.size(), 64), QByteArray(64, '\xFF'));
    EXPECT_EQ(progress.captions, QStringList{"Uploading.."});
    EXPECT_EQ(progress.maxima, QList<int>{16});
    // The value 1 comes twice: once when the progress starts and again for the first of the 16
    // blocks.
    QList<int> values{1};
    for (int value = 1; value <= 16; ++value)
        values.append(value);
    EXPECT_EQ(progress.values, values);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(InputMapTransferTest, UploadTakesEachRowAsTheEditorReadsIt) {
    // Lower-case digits, a short text (padded), a longer one (first 16), digits that are not hex, and
    // a table of 100 rows: the other slots are written empty.
    test::storeMapTexts(project.database(), {QStringLiteral("0105131e077f4200"), QStringLiteral("12AB"),
                                             QStringLiteral("0105131E077F4200FFEE"),
                                             QStringLiteral("1G05G31E077F4200"), QString()});
    test::keepFirstMapRows(project.database(), 100);
    EXPECT_EQ(upload(), TransferOutcome::Done);
    // Each pair is read up to its first character that is not hex: 1G gives 01, while G3 begins
    // with none and gives 00. The null text becomes eight zero bytes.
    EXPECT_EQ(clockBytes(kMapStart, 40), bytesOf(QStringLiteral("0105131E077F4200"
                                                                "12AB000000000000"
                                                                "0105131E077F4200"
                                                                "0105001E077F4200"
                                                                "0000000000000000")));
    // Map 100 is the last with a row and is zeros; maps 101 to 128 have none and get FF. All 16
    // blocks are written however many rows there are.
    EXPECT_EQ(clockBytes(clock_memory::mapAddress(99), 8), QByteArray(8, '\0'));
    EXPECT_EQ(clockBytes(clock_memory::mapAddress(100), 28 * 8), kEmptyMap.repeated(28));
    EXPECT_EQ(memory.blockWrites(), 16);
}

TEST_F(InputMapTransferTest, DownloadOfAnErasedClockStoresDisabledMaps) {
    test::storeMapTexts(project.database(), numberedMapTexts(128));
    EXPECT_EQ(download(), TransferOutcome::Done);
    QStringList expected;
    // A page holds 32 maps in 256 bytes, and page 72 starts where block 288 does: 72 * 256 = 288 *
    // 64.
    for (int page = 72; page <= 75; ++page)
        expected += test::pageReadLines(page);
    EXPECT_EQ(sim.receivedLines(), expected);
    EXPECT_EQ(stored(), QStringList(128, QStringLiteral("2C808080007F08F0")));
    EXPECT_EQ(progress.captions, QStringList{"Downloading..."});
    EXPECT_EQ(progress.maxima, QList<int>{4});
    EXPECT_EQ(progress.values, (QList<int>{1, 1, 2, 3, 4}));
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(InputMapTransferTest, UploadThenDownloadGivesTheTextsBack) {
    QStringList texts = numberedMapTexts(128);
    // Maps 6, 41 and 128 get texts the upload normalizes, so they come back in upper case with
    // exactly 16 digits.
    texts[5] = QStringLiteral("0105131e077f4200");
    texts[40] = QStringLiteral("12AB");
    texts[127] = QStringLiteral("0105131E077F4200FFEE");
    test::storeMapTexts(project.database(), texts);
    ASSERT_EQ(upload(), TransferOutcome::Done);
    // The table is overwritten between the transfers, so the final texts must have come from the
    // clock.
    test::storeMapTexts(project.database(), QStringList(128, QStringLiteral("0000000000000000")));
    ASSERT_EQ(download(), TransferOutcome::Done);
    texts[5] = QStringLiteral("0105131E077F4200");
    texts[40] = QStringLiteral("12AB000000000000");
    texts[127] = QStringLiteral("0105131E077F4200");
    EXPECT_EQ(stored(), texts);
}

TEST_F(InputMapTransferTest, FailedPageIsReportedAndItsRowsKeepTheirMaps) {
    const QStringList before = numberedMapTexts(128);
    test::storeMapTexts(project.database(), before);
    putMaps(1, QStringList(128, QStringLiteral("0102030405060708")));
    // Silence on the line that names page 73 makes the second of the four pages fail.
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("eadd  73"));
    EXPECT_EQ(download(), TransferOutcome::Failed);

    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& shown = env.messages.shown()[0];
    EXPECT_EQ(shown.text, QStringLiteral("Problem downloading data.  Please try again."));
    EXPECT_EQ(shown.title, QStringLiteral("Trouble"));
    EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
    EXPECT_EQ(shown.buttons, MessageButtons::OkCancel);
    // The pages after it are read and go to their own rows.
    EXPECT_TRUE(sim.receivedLines().contains(QStringLiteral("eadd  75")));
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 128);
    for (int map = 1; map <= 128; ++map) {
        // Page 72 holds maps 1 to 32, so the failed page 73 holds maps 33 to 64.
        const bool failedPage = map >= 33 && map <= 64;
        EXPECT_EQ(rows[map - 1], failedPage ? before[map - 1] : QStringLiteral("0102030405060708")) << map;
    }
    EXPECT_EQ(progress.ended, 1);
}

TEST_F(InputMapTransferTest, CancelStopsAfterThePageBeingRead) {
    const QStringList before = numberedMapTexts(128);
    test::storeMapTexts(project.database(), before);
    putMaps(1, QStringList(128, QStringLiteral("0102030405060708")));
    // Returning nullopt leaves the line to the simulator's usual answer. The cancel thus falls in
    // the middle of page 73, which is still read and stored, giving 64 new rows.
    sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("eadd  73"))
            gTransferOk = false;
        return std::nullopt;
    });
    EXPECT_EQ(download(), TransferOutcome::Cancelled);
    EXPECT_FALSE(sim.receivedLines().contains(QStringLiteral("eadd  74")));
    const QStringList rows = stored();
    EXPECT_EQ(rows.mid(0, 64), QStringList(64, QStringLiteral("0102030405060708")));
    EXPECT_EQ(rows.mid(64), before.mid(64));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(progress.ended, 1);
}

TEST_F(InputMapTransferTest, MapsBeyondTheLastRowAreDropped) {
    // The 40 rows take page 72 and the first 8 maps of page 73. The other maps add no rows and are
    // not an error.
    test::keepFirstMapRows(project.database(), 40);
    putMaps(1, numberedMapTexts(128));
    EXPECT_EQ(download(), TransferOutcome::Done);
    EXPECT_EQ(stored(), numberedMapTexts(40));
}

TEST_F(InputMapTransferTest, DatabaseErrorLeavesTheTableAsItWas) {
    test::storeMapTexts(project.database(), numberedMapTexts(128));
    // The clock is erased, so a download that changed even one row would put the disabled text
    // there and alter the dump.
    const QString before = project.dump();
    test::makeUnwritable(project.database());
    EXPECT_EQ(download(), TransferOutcome::Failed);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_FALSE(env.messages.shown()[0].text.isEmpty());
    EXPECT_EQ(env.messages.shown()[0].title, programTitle());
    EXPECT_EQ(project.dump(), before);
}

TEST_F(InputMapTransferTest, NoClockGivesTheMessageAndNoTraffic) {
    // Without a clock both transfers give up before the progress begins, and each call shows its
    // own message.
    gTimeClockPresent = false;
    const QString before = project.dump();
    EXPECT_EQ(upload(), TransferOutcome::NoClock);
    EXPECT_EQ(download(), TransferOutcome::NoClock);
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_TRUE(progress.captions.isEmpty());
    EXPECT_EQ(project.dump(), before);
    EXPECT_EQ(env.messages.texts(), QStringList(2, QStringLiteral("TZ4 not detected.")));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("No TZ4"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
}

TEST_F(InputMapTransferTest, CancelStopsTheUploadBeforeItsNextBlock) {
    // A value is reported before its block is written, and the flag is looked at in between.
    // Clearing it at 4 therefore leaves three blocks written and the fourth not.
    progress.onValue = [](int value) {
        if (value == 4)
            gTransferOk = false;
    };
    EXPECT_EQ(upload(), TransferOutcome::Cancelled);
    EXPECT_EQ(memory.blockWrites(), 3);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(InputMapTransferTest, FailedBlockEndsTheUploadWithAMessage) {
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("eadd  73"));
    EXPECT_EQ(upload(), TransferOutcome::Failed);
    // Blocks 288 to 291 lie in page 72 and go through; 292 is the first of page 73 (292 * 64 = 73
    // * 256) and gets no answer. Unlike the download, the upload stops at its first failure.
    EXPECT_EQ(memory.blockWrites(), 4);
    EXPECT_FALSE(sim.receivedLines().contains(QStringLiteral("eadd  74")));
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(env.messages.texts(), QStringList{"Problem uploading data.  Please try again."});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
}

// The same transfers through a COM port on a pty pair, the clock at its far end.
using InputMapTransferOverPty = test::ClockOverPty;

TEST_F(InputMapTransferOverPty, UploadAndDownload) {
    const QStringList texts = numberedMapTexts(128);
    test::storeMapTexts(project.database(), texts);
    EXPECT_EQ(uploadInputMaps(project.database(), progress), TransferOutcome::Done);
    EXPECT_EQ(memory.bytes(0, kMapStart, 1024), mapImage(texts));
    EXPECT_EQ(sim.receivedLines().size(), 16 * 4);

    // Emptied rows and an erased map 128 mean the download has to bring back 127 texts and the
    // disabled text for the last.
    test::storeMapTexts(project.database(), QStringList(128, QString()));
    memory.setBytes(0, clock_memory::mapAddress(127), kEmptyMap);
    sim.clearReceived();
    EXPECT_EQ(downloadInputMaps(project.database(), progress), TransferOutcome::Done);
    EXPECT_EQ(sim.receivedLines().size(), 4 * 3);
    QStringList expected = texts;
    expected[127] = kDisabledMapText;
    EXPECT_EQ(test::storedMapTexts(project.database()), expected);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// With a bridge as the link no time clock is detected: the transfers send nothing to the bridge.
class InputMapTransferOverBridge : public test::BridgeFixture {
  protected:
    test::ClockProject project{env.programFolder};
    test::RecordingProgress progress;
};

TEST_F(InputMapTransferOverBridge, NothingIsSent) {
    tcpBridgeInit();
    ASSERT_TRUE(gBridgeConnected);
    gTimeClockPresent = false;
    // This line follows from connecting the bridge. It must arrive before the list is cleared, or
    // it would later look like traffic from a transfer.
    ASSERT_TRUE(waitFor([this] { return sim.receivedLines().contains(QStringLiteral("ST 1")); }, 5000));
    sim.clearReceived();
    env.messages.clear();
    const QString before = project.dump();
    EXPECT_EQ(uploadInputMaps(project.database(), progress), TransferOutcome::NoClock);
    EXPECT_EQ(downloadInputMaps(project.database(), progress), TransferOutcome::NoClock);
    processPendingEvents();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(project.dump(), before);
    EXPECT_EQ(env.messages.texts(), QStringList(2, QStringLiteral("TZ4 not detected.")));
}

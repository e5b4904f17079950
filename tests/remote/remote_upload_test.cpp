// "Upload" of the remote configuration window against the simulated remote behind the cable link, in
// this process: the blocks written and their order, their bytes, the progress, the house box, the
// refusals before any traffic, the failures and Cancel.
#include "common/message_box.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database_test_support.h"
#include "kvhh_window.h"
#include "link/block_transfer.h"
#include "link/link_state.h"
#include "link/sim_in_process.h"
#include "link/uploading_dialog.h"
#include "remote_config_upload.h"
#include "remote_erase_guard.h"
#include "remote_upload_fixture.h"
#include "remote_window_support.h"
#include "sim_device_memory.h"
#include "sim_remote.h"
#include "support/clipped_text.h"
#include "support/silence_then_cancel.h"
#include "support/user_gestures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <optional>

namespace kestal::test {
namespace {

const QString kEraseLine = QStringLiteral("FAC 618");
const QByteArray kUnset64(64, '\xFF');

QByteArray unset(int count) {
    return QByteArray(count, '\xFF');
}

// The block a block write goes to, from the page and offset lines before it.
class BlockWatcher {
  public:
    void see(const QString& line) {
        if (line.startsWith(QLatin1String("eadd")))
            page_ = line.mid(4).trimmed().toInt();
        else if (line.startsWith(QLatin1String("add ")))
            offset_ = line.mid(3).trimmed().toInt();
    }
    int block() const { return page_ * 4 + offset_ / 64; }

  private:
    int page_ = 0;
    int offset_ = 0;
};

class RemoteUploadTest : public RemoteWindowFixture {
  protected:
    RemoteUploadTest() {
        openWindow();
        connectRemote();
    }
    ~RemoteUploadTest() override { disconnectRemote(); }

    // A fresh remote, erased, behind a fresh cable.
    void connectRemote() {
        disconnectRemote();
        cable = std::make_unique<SimulatedCable>();
        memory = std::make_unique<sim::SimDeviceMemory>(cable->sim, kDefaultWriteGuard);
        remote = std::make_unique<sim::SimRemote>(cable->sim, *memory, remoteEraseGuard());
        onBlockWrite = nullptr;
        // Runs `onBlockWrite` as each block write command arrives, with the block it goes to.
        cable->sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            watcher.see(line);
            if (line.startsWith(QLatin1String("BWRI")) && onBlockWrite)
                onBlockWrite(watcher.block());
            return std::nullopt;
        });
    }
    void disconnectRemote() {
        remote.reset();
        memory.reset();
        cable.reset();
    }

    QList<int> written() const { return memory->blocksWritten(); }
    QStringList lines() const { return cable->sim.receivedLines(); }
    void clearTraffic() {
        memory->clearBlockLog();
        cable->sim.clearReceived();
        env.messages.clear();
    }
    QProgressBar* bar() const { return uploading() ? uploading()->progressBar() : nullptr; }
    void cancelAtBlock(int block) {
        onBlockWrite = [this, block](int writing) {
            if (writing != block)
                return;
            env.messages.answers = {MessageAnswer::Yes};
            click(uploading(), QStringLiteral("CancelButton"));
        };
    }

    std::unique_ptr<SimulatedCable> cable;
    std::unique_ptr<sim::SimDeviceMemory> memory;
    std::unique_ptr<sim::SimRemote> remote;
    BlockWatcher watcher;
    std::function<void(int block)> onBlockWrite;
};

TEST_F(RemoteUploadTest, AConfirmedEraseWritesOnlyTheBlocksThatHoldRecords) {
    struct Case {
        const char* name;
        bool eraseAnswered;
        QList<int> blocks;
        int maximum;
    };
    const Case cases[] = {
        {"confirmed", true, blockRanges({{0, 2}, {17, 19}, {145, 152}}), 5 + 12 + 0 + 16 + 0 + 1},
        {"no OK", false, blockRanges({{0, 16}, {81, 144}, {17, 80}, {145, 152}, {442, 505}}),
         kUnconfirmedUploadMaximum},
    };
    remoteConfigLists() = listsOfSizes(5, 12, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTraffic();
        remote->setEraseSilent(!c.eraseAnswered);
        QMap<int, QString> captions;
        bool windowsDisabled = true;
        onBlockWrite = [&](int block) {
            if (block == 145)
                EXPECT_EQ(clippedTexts(uploading()), QStringList());
            captions[block] = uploading()->windowTitle();
            windowsDisabled = windowsDisabled && !window->isEnabled() && !mainWindow()->isEnabled() &&
                              uploading()->isVisible();
        };
        upload();
        EXPECT_EQ(written(), c.blocks);
        EXPECT_EQ(bar()->maximum(), c.maximum);
        EXPECT_EQ(bar()->value(), c.maximum);
        EXPECT_TRUE(windowsDisabled);
        expectRestored();
        EXPECT_TRUE(env.messages.shown().isEmpty());
        // Block 0 is read before the erase is sent, and the erase goes before any write.
        const QStringList sent = lines();
        const qsizetype erase = sent.indexOf(kEraseLine);
        ASSERT_GT(erase, 0);
        EXPECT_EQ(sent.mid(0, 3), (QStringList{"eadd  0", "add  0", "bre  64"}));
        EXPECT_LT(erase, sent.indexOf(QRegularExpression(QStringLiteral("BWRI.*"))));
        EXPECT_EQ(captions.value(0), "Erasing old data..");
        EXPECT_EQ(captions.value(1), "Uploading Room data");
        EXPECT_EQ(captions.value(2), "Clearing old Room data");
        EXPECT_EQ(captions.value(17), "Uploading Channel data");
        EXPECT_EQ(captions.value(145), "Uploading Group data");
        EXPECT_EQ(captions.value(152), "Uploading Group data");
    }
    EXPECT_EQ(remote->erasures(), 1);
}

TEST_F(RemoteUploadTest, TheRecordsAndTheHeaderAsTheRemoteHoldsThem) {
    RemoteConfigLists lists;
    for (const RemoteRoomEntry& room :
         {RemoteRoomEntry{1, 64, "Hall"}, RemoteRoomEntry{2, 65, "A room name of"},
          RemoteRoomEntry{3, 66, "Den"}, RemoteRoomEntry{248, 67, "Pool"},
          RemoteRoomEntry{9, 64, QStringLiteral("Caf\u00E9")}})
        lists.rooms.add(room);
    lists.channels.add({1, 65, 0, QStringLiteral("Lamp")});
    lists.channels.add({1, 67, 0, QString()});
    lists.scenes.add({1, 65, 0, QStringLiteral("Bright and early")});
    lists.buttons.add({248, 64, 73, QString()});
    remoteConfigLists() = lists;

    // What the remote holds before: the header's other bytes, old records, logos.
    QByteArray header(64, '\0');
    for (int i = 0; i < 64; ++i)
        header[i] = static_cast<char>(0x40 + i);
    header[3] = static_cast<char>(254);
    header[5] = static_cast<char>(1);
    remote->setBlock(0, header);
    for (const int block : {5, 100, 153, 160, 252, 300, 500})
        remote->setBlock(block, QByteArray(64, static_cast<char>(block)));

    window->close();
    runSqliteScript(defaultDatabase(),
                    QStringLiteral("UPDATE Groups SET groupFlags = 64 WHERE groupNumber = 2;"));
    openWindow();
    control<QComboBox>(window, QStringLiteral("Combo1"))->setCurrentIndex(0);
    control<QComboBox>(window, QStringLiteral("Combo2"))->setCurrentIndex(12);
    control<QComboBox>(window, QStringLiteral("Combo3"))->setCurrentIndex(3);
    control<QComboBox>(window, QStringLiteral("Combo4"))->setCurrentIndex(1);
    // Group 1 as typed into its boxes, not yet stored; group 2 stored active.
    control<QLineEdit>(window, QStringLiteral("Text4"))->setText(QStringLiteral("192"));
    control<QLineEdit>(window, QStringLiteral("Text1"))->setText(QStringLiteral("Upstairs landing"));
    control<QLineEdit>(window, QStringLiteral("Text3_1"))->setText(QStringLiteral("12"));
    control<QLineEdit>(window, QStringLiteral("Text3_2"))->setText(QStringLiteral("255"));
    control<QLineEdit>(window, QStringLiteral("Text3_3"))->setText(QStringLiteral("254"));
    setHouseText(QStringLiteral("5"));
    clearTraffic();

    upload();
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(written(), blockRanges({{0, 2}, {81, 81}, {17, 17}, {145, 152}, {442, 442}}));

    QByteArray expectedHeader = header;
    expectedHeader[0] = 5;
    expectedHeader[1] = 12;
    expectedHeader[2] = 3;
    expectedHeader[3] = static_cast<char>(255);
    expectedHeader[5] = 0;
    EXPECT_EQ(remote->block(0), expectedHeader);
    EXPECT_EQ(remote->block(1), QByteArray("\x01\x40Hall", 6) + QByteArray(10, '\0') +
                                    QByteArray("\x02\x41"
                                               "A room name of") +
                                    QByteArray("\x03\x42"
                                               "Den") +
                                    QByteArray(11, '\0') +
                                    QByteArray("\xF8\x43"
                                               "Pool") +
                                    QByteArray(10, '\0'));
    EXPECT_EQ(remote->block(2), QByteArray("\x09\x40"
                                           "Caf\xE9") +
                                    QByteArray(10, '\0') + unset(48));
    EXPECT_EQ(remote->block(17), QByteArray("\x01\x41"
                                            "Lamp") +
                                     QByteArray(10, '\0') +
                                     QByteArray("\x01\x43"
                                                "Channel 3") +
                                     QByteArray(5, '\0') + unset(32));
    EXPECT_EQ(remote->block(81), QByteArray("\x01\x41"
                                            "Bright and ear") +
                                     unset(48));
    EXPECT_EQ(remote->block(442), QByteArray("\xF8\x40\x49\xFF\xFF\xFF"
                                             "Button 0") +
                                      QByteArray(2, '\0') + unset(48));
    QByteArray group1("\x01\x40\x0C\xFF\xFE", 5);
    group1 += unset(13) + QByteArray("Upstairs landi");
    QByteArray group2("\x02\x40", 2);
    group2 += unset(16) + QByteArray(14, '\0');
    EXPECT_EQ(remote->block(145), group1 + group2);
    // The erase cleared the old records; the logo area and what lies beyond the configuration stay.
    EXPECT_EQ(remote->block(5), kUnset64);
    EXPECT_EQ(remote->block(100), kUnset64);
    EXPECT_EQ(remote->block(500), kUnset64);
    for (const int block : {153, 160, 252, 300})
        EXPECT_EQ(remote->block(block), QByteArray(64, static_cast<char>(block))) << block;
    // The typed group went into the table, and the navigator stays on the sixteenth group.
    EXPECT_EQ(sqliteRows(defaultDatabase(), QStringLiteral("SELECT groupFlags, groupName, groupMember2 FROM "
                                                           "Groups WHERE groupNumber = 1")),
              QStringList{"192|Upstairs landing|255"});
    EXPECT_EQ(window->currentGroup(), 15);
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("lblHouse"))->text(), "House= 5");
    EXPECT_TRUE(control<QLabel>(window, QStringLiteral("lblHouse"))->isVisible());
    EXPECT_EQ(clippedTexts(window), QStringList());
}

TEST_F(RemoteUploadTest, AHouseNumberOutsideAByteBecomesOne) {
    struct Case {
        const char* box;
        int written;
        const char* boxAfter;
        bool warned;
    };
    remoteConfigLists() = listsOfSizes(1, 0, 0, 0);
    for (const Case& c : {Case{"7", 7, "7", false}, Case{"300", 1, "1", true}, Case{"-3", 1, "1", true},
                          // No number is no house 0, and too large to hold is out of range too.
                          Case{"abc", 1, "1", true}, Case{"", 1, "1", true}, Case{"1e400", 1, "1", true},
                          Case{"0", 0, "0", false}}) {
        SCOPED_TRACE(c.box);
        setHouseText(QString::fromLatin1(c.box));
        clearTraffic();
        upload();
        EXPECT_EQ(static_cast<quint8>(remote->block(0)[0]), c.written);
        EXPECT_EQ(houseText(), QString::fromLatin1(c.boxAfter));
        EXPECT_EQ(control<QLabel>(window, QStringLiteral("lblHouse"))->text(),
                  QStringLiteral("House= %1").arg(c.written));
        if (c.warned) {
            ASSERT_EQ(env.messages.shown().size(), 1);
            EXPECT_EQ(env.messages.shown()[0].text, kInvalidHouseText);
            EXPECT_EQ(env.messages.shown()[0].title, "Warning");
            EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
        } else {
            EXPECT_TRUE(env.messages.shown().isEmpty());
        }
        EXPECT_EQ(written().value(0), 0);
        expectRestored();
    }
    // House 0 is the remote's to take, but no house the main window's box stores: the project keeps the
    // 1 the upload put there.
    EXPECT_EQ(config(QStringLiteral("HouseId")).toString(), "1");
}

// A house typed into the main window's house box that only starts with a number, or holds a fraction,
// is no house for the remote: Upload warns, writes house 1 and the box shows the 1 it wrote, never the
// house box showing "12abc" while the remote holds house 12.
TEST_F(RemoteUploadTest, AHouseBoxThatOnlyStartsWithANumberIsNoHouseForTheRemote) {
    remoteConfigLists() = listsOfSizes(1, 0, 0, 0);
    auto* house = mainWindow()->findChild<QLineEdit*>(QStringLiteral("Text5"));
    ASSERT_NE(house, nullptr);
    house->setEnabled(true);
    for (const char* typed : {"12abc", "2.5", "0x20"}) {
        SCOPED_TRACE(typed);
        mainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
        retypeBox(house, QString::fromLatin1(typed));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        clearTraffic();
        QTest::mouseClick(control<QPushButton>(window, QStringLiteral("Command1")), Qt::LeftButton);
        processPendingEvents();
        EXPECT_EQ(env.messages.texts(), QStringList{kInvalidHouseText});
        EXPECT_EQ(static_cast<quint8>(remote->block(0)[0]), 1);
        EXPECT_EQ(house->text(), QStringLiteral("1"));
        EXPECT_EQ(control<QLabel>(window, QStringLiteral("lblHouse"))->text(), "House= 1");
        EXPECT_EQ(config(QStringLiteral("HouseId")).toString(), "1");
        expectRestored();
    }
    EXPECT_EQ(clippedTexts(window), QStringList());
}

TEST_F(RemoteUploadTest, NothingIsErasedOrWrittenAfterAFailedReadAndAFailedWriteStopsTheUpload) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        bool eraseSent;
        QList<int> blocks;
    };
    const QString erasedNote = QStringLiteral(
        "Problem reading from the device\r\n\r\nThe remote's configuration was erased.  Please repeat the "
        "upload.");
    const Case cases[] = {
        {"block 0 unreadable",
         [&] { remote->setHeaderUnreadable(true); },
         "Problem reading from the device",
         false,
         {}},
        {"unreadable after the erase",
         [&] {
             cable->sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
                 if (line.startsWith(QLatin1String("FAC")))
                     remote->setHeaderUnreadable(true);
                 return std::nullopt;
             });
         },
         erasedNote,
         true,
         {}},
        {"block 18 refused",
         [&] {
             onBlockWrite = [&](int block) {
                 if (block == 18 && memory->blocksWritten().count(18) == 0)
                     memory->corruptEchoes(kBlockAttempts);
             };
         },
         QStringLiteral("Problem writing to the device\r\n\r\nThe remote's configuration was erased.  Please "
                        "repeat the upload."),
         true, QList<int>{0, 1, 2, 17, 18, 18, 18, 18, 18}},
        {"no link", [&] { gFtdiConnected = false; }, "Problem reading from the device", false, {}},
    };
    remoteConfigLists() = listsOfSizes(5, 12, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connectRemote();
        env.messages.clear();
        c.arrange();
        upload();
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, c.message);
        EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(lines().contains(kEraseLine), c.eraseSent);
        EXPECT_EQ(remote->erasures(), c.eraseSent ? 1 : 0);
        EXPECT_EQ(written(), c.blocks);
        expectRestored();
    }
}

// Cancel as a block write goes out: that block (whose write command the remote has taken) is the last,
// in every section, the groups and the header included, and the user is told that the remote's
// configuration was erased.
TEST_F(RemoteUploadTest, CancelLeavesTheBlocksWrittenBeforeIt) {
    struct Case {
        int cancelAt;
        QList<int> blocks;
    };
    const Case cases[] = {
        {90, blockRanges({{0, 16}, {81, 90}})},
        {146, blockRanges({{0, 16}, {81, 144}, {17, 80}, {145, 146}})},
        {450, blockRanges({{0, 16}, {81, 144}, {17, 80}, {145, 152}, {442, 450}})},
        {0, {0}},
    };
    remoteConfigLists() = listsOfSizes(3, 0, 0, 0);
    remote->setEraseSilent(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        clearTraffic();
        cancelAtBlock(c.cancelAt);
        upload();
        EXPECT_EQ(written(), c.blocks);
        EXPECT_EQ(env.messages.texts(),
                  (QStringList{"Cancel Incomplete Upload - Are you sure?",
                               "The remote's configuration was erased.  Please repeat the upload."}));
        expectRestored();
    }
}

// Cut soon after the erase: by a refused write of the header, which leaves the remote without its old
// rooms, or by the window's close box during the first room block answered Yes. Either way the message
// says that the remote was erased; answered No, the upload goes on whole.
TEST_F(RemoteUploadTest, AnUploadCutAfterTheEraseSaysTheRemoteWasErased) {
    const QString erased =
        QStringLiteral("The remote's configuration was erased.  Please repeat the upload.");
    const QString question = QStringLiteral("Cancel Incomplete Upload - Are you sure?");
    // The erase confirmed: the header, the one room block and the groups.
    const QList<int> all = blockRanges({{0, 1}, {145, 152}});
    struct Case {
        const char* name;
        int cutAt;                                 // the block whose write is cut
        std::optional<MessageAnswer> closeAnswer;  // the window closed meanwhile, else the write refused
        QStringList messages;
        QList<int> blocks;
    };
    const Case cases[] = {
        {"header refused",
         remote_memory::kHeaderBlock,
         std::nullopt,
         {QStringLiteral("Problem writing to the device\r\n\r\n") + erased},
         QList<int>(kBlockAttempts, remote_memory::kHeaderBlock)},
        {"closed, Yes", remote_memory::kFirstRoomBlock, MessageAnswer::Yes, {question, erased}, {0, 1}},
        {"closed, No", remote_memory::kFirstRoomBlock, MessageAnswer::No, {question}, all},
    };
    remoteConfigLists() = listsOfSizes(3, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connectRemote();
        remote->setBlock(remote_memory::kFirstRoomBlock, QByteArray(64, '\x11'));
        env.messages.clear();
        std::optional<bool> accepted;
        onBlockWrite = [&](int block) {
            if (block != c.cutAt || memory->blocksWritten().contains(block))
                return;
            if (!c.closeAnswer) {
                memory->corruptEchoes(kBlockAttempts);
                return;
            }
            env.messages.answers = {*c.closeAnswer};
            accepted = window->close();
        };
        upload();
        processPendingEvents();
        EXPECT_EQ(env.messages.texts(), c.messages);
        EXPECT_EQ(remote->erasures(), 1);
        EXPECT_EQ(written(), c.blocks);
        if (!c.closeAnswer) {
            EXPECT_EQ(remote->block(remote_memory::kFirstRoomBlock), kUnset64) << "the old rooms are erased";
        } else {
            EXPECT_EQ(accepted, false);
            EXPECT_EQ(window->isVisible(), c.closeAnswer == MessageAnswer::No)
                << "closed once the upload had ended";
            openWindow();
        }
        expectRestored();
    }
}

// The remote falls silent and the user cancels: the upload ends at once and nothing more goes out.
// Once the erase went out, the user is told that the remote's configuration was erased.
TEST_F(RemoteUploadTest, CancelWhileTheRemoteIsSilentEndsTheUploadAtOnce) {
    const struct {
        const char* name;
        QString silentAt;
        int occurrence;
        QStringList messages;
    } cases[] = {
        {"the first header read", QStringLiteral("bre"), 1, {}},
        {"the erase", kEraseLine, 1, {"The remote's configuration was erased.  Please repeat the upload."}},
        {"a room block's data",
         QString(),
         3,
         {"The remote's configuration was erased.  Please repeat the upload."}},
    };
    remoteConfigLists() = listsOfSizes(12, 0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connectRemote();
        clearTraffic();
        int seen = 0;
        SilenceThenCancel cancel(
            cable->sim,
            [&](const QString& line) {
                // A block's data line is its 64 bytes in hex digits.
                const bool silentLine =
                    c.silentAt.isEmpty() ? line.size() == 128 : line.startsWith(c.silentAt);
                return silentLine && ++seen == c.occurrence;
            },
            1000);
        upload();
        EXPECT_TRUE(cancel.endedWithin(1500, std::string("msFromCancelToEnd ") + c.name));
        EXPECT_EQ(cancel.linesSincePress(), QStringList());
        EXPECT_EQ(env.messages.texts(), QStringList{"Cancel Incomplete Upload - Are you sure?"} + c.messages);
        expectRestored();
    }
}

TEST_F(RemoteUploadTest, RefusalsComeBeforeAnyTraffic) {
    struct Case {
        const char* name;
        RemoteConfigLists lists;
        const char* sql;
        QString message;
        MessageIcon icon;
    };
    const Case cases[] = {
        {"no rooms", listsOfSizes(0, 3, 2, 0), "", kNoRoomsToUploadText, MessageIcon::Critical},
        {"group number", listsOfSizes(2, 0, 0, 0),
         "UPDATE Groups SET groupNumber = 300, groupName = 'Garden' WHERE rowid = 3;",
         "Group 3 (\"Garden\") has the number \"300\", which the remote cannot hold.  Give it a number from "
         "0 "
         "to 255, then upload again.",
         MessageIcon::Exclamation},
        {"group number that is no number", listsOfSizes(2, 0, 0, 0),
         "UPDATE Groups SET groupNumber = 'abc', groupName = 'Garden' WHERE rowid = 3;",
         "Group 3 (\"Garden\") has the number \"abc\", which the remote cannot hold.  Give it a number from "
         "0 to 255, then upload again.",
         MessageIcon::Exclamation},
        // Flags beyond the byte are not masked to 0 but named like the group numbers.
        {"group flags", listsOfSizes(2, 0, 0, 0),
         "UPDATE Groups SET groupNumber = 3, groupFlags = 99999, groupName = 'Garden' WHERE rowid = 3;",
         "Group 3 (\"Garden\") has the flags \"99999\", which the remote cannot hold.  Give it flags from 0 "
         "to 255, then upload again.",
         MessageIcon::Exclamation},
        {"group flags too large to hold", listsOfSizes(2, 0, 0, 0),
         "UPDATE Groups SET groupFlags = '1e30' WHERE rowid = 3;",
         "Group 3 (\"Garden\") has the flags \"1e+30\", which the remote cannot hold.  Give it flags from 0 "
         "to 255, then upload again.",
         MessageIcon::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->close();
        runSqliteScript(defaultDatabase(), QString::fromLatin1(c.sql));
        openWindow();
        remoteConfigLists() = c.lists;
        clearTraffic();
        upload();
        EXPECT_TRUE(lines().isEmpty());
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, c.message);
        EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
        EXPECT_EQ(env.messages.shown()[0].icon, c.icon);
        EXPECT_TRUE(uploading() == nullptr || !uploading()->isVisible());
        EXPECT_TRUE(window->isEnabled());
    }
}

// As a user types a member room: Ctrl+A, Backspace, the text, then a click on Refresh or Upload. A
// member that is no whole number 0 to 254 (or 255 for an empty slot) is refused naming its box and
// range before anything is erased or written: the remote's memory and the Groups row stay as they were,
// and the box keeps the focus until it is mended. A member the remote takes then goes out.
TEST_F(RemoteUploadTest, AMemberNoSlotCanHoldIsRefusedBeforeTheRemoteIsTouched) {
    remoteConfigLists() = listsOfSizes(2, 0, 0, 0);
    runSqliteScript(defaultDatabase(), QStringLiteral("UPDATE Groups SET groupMember2 = 5 WHERE rowid = 1;"));
    window->close();
    openWindow();
    EXPECT_EQ(clippedTexts(window), QStringList());
    upload();
    ASSERT_EQ(remote->block(145).mid(2, 3), QByteArray("\xFF\x05\xFF", 3));
    // The progress dialog took the activation; the user comes back to the window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto memoryNow = [this] {
        QList<QByteArray> blocks;
        for (int block = 0; block <= 505; ++block)
            blocks.append(remote->block(block));
        return blocks;
    };
    const auto groupsRow = [this] {
        return sqliteRows(defaultDatabase(), QStringLiteral("SELECT * FROM Groups ORDER BY rowid"));
    };
    const QList<QByteArray> memoryBefore = memoryNow();
    const QStringList rowsBefore = groupsRow();
    auto* member = control<QLineEdit>(window, QStringLiteral("Text3_2"));
    const QString refusal =
        QStringLiteral("Group member 2 must be a whole number from 0 to 254, or 255 for an empty slot.");
    for (const char* typed : {"300", "-1", "abc", "12.7", "12abc"}) {
        for (const char* button : {"Command5", "Command1"}) {
            SCOPED_TRACE(std::string(typed) + " then " + button);
            window->showGroup(0);
            retypeBox(member, QString::fromLatin1(typed));
            clearTraffic();
            QTest::mouseClick(control<QPushButton>(window, QString::fromLatin1(button)), Qt::LeftButton);
            processPendingEvents();
            EXPECT_EQ(env.messages.texts(), QStringList{refusal});
            EXPECT_EQ(env.messages.shown().value(0).title, "Trouble");
            EXPECT_TRUE(member->hasFocus());
            EXPECT_EQ(member->text(), QString::fromLatin1(typed));
            // Every try to leave the box refuses it again; an Upload that does not move the focus (its
            // access key) finds the box still refused and sends nothing either.
            env.messages.clear();
            QTest::mouseClick(control<QPushButton>(window, QStringLiteral("Command1")), Qt::LeftButton);
            processPendingEvents();
            EXPECT_EQ(env.messages.texts(), QStringList{refusal});
            env.messages.clear();
            upload();
            EXPECT_EQ(env.messages.texts(), QStringList());
            EXPECT_TRUE(member->hasFocus());
            EXPECT_EQ(lines(), QStringList());
            EXPECT_EQ(written(), QList<int>());
            EXPECT_TRUE(memoryNow() == memoryBefore);
            EXPECT_EQ(groupsRow(), rowsBefore);
            // Neither the navigator nor closing stores the refused text.
            click(control<QWidget>(window, QStringLiteral("Data1")), QStringLiteral("Next"));
            EXPECT_EQ(window->currentGroup(), 0);
            EXPECT_EQ(groupsRow(), rowsBefore);
        }
    }
    window->close();
    EXPECT_EQ(groupsRow(), rowsBefore);

    // Mended, the member goes into the row and to the remote.
    openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* mended = control<QLineEdit>(window, QStringLiteral("Text3_2"));
    retypeBox(mended, QStringLiteral("12"));
    clearTraffic();
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(remote->block(145).mid(2, 3), QByteArray("\xFF\x0C\xFF", 3));
    EXPECT_EQ(
        sqliteRows(defaultDatabase(), QStringLiteral("SELECT groupMember2 FROM Groups WHERE rowid = 1")),
        QStringList{"12"});
    expectRestored();
}

// A member stored in the project that no slot can hold (an older project, another tool) is refused like
// a typed one, before the erase.
TEST_F(RemoteUploadTest, AStoredMemberNoSlotCanHoldIsNamedBeforeTheErase) {
    window->close();
    runSqliteScript(
        defaultDatabase(),
        QStringLiteral("UPDATE Groups SET groupMember7 = 300, groupName = 'Garden' WHERE rowid = 3;"));
    openWindow();
    remoteConfigLists() = listsOfSizes(2, 0, 0, 0);
    clearTraffic();
    upload();
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{"Group 3 (\"Garden\") has the member 7 \"300\", which the remote cannot hold.  Give it a "
                    "room from 0 to 254, or 255 for an empty slot, then upload again."});
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(remote->erasures(), 0);
}

TEST_F(RemoteUploadTest, OnlyTheFirstRecordsOfLongListsFitTheRemote) {
    remoteConfigLists() = listsOfSizes(70, 300, 4, 0);
    upload();
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(
        env.messages.shown()[0].text,
        "Only the first 64 of the 70 rooms fit the remote.\r\nOnly the first 256 of the 300 channels fit "
        "the remote.\r\nThe others are not uploaded.");
    EXPECT_EQ(env.messages.shown()[0].title, "Information");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(written(), blockRanges({{0, 16}, {81, 81}, {17, 80}, {145, 152}}));
    EXPECT_EQ(bar()->maximum(), 64 + 256 + 4 + 16 + 0 + 1);
    EXPECT_EQ(remote->block(16).mid(48, 9), QByteArray("\x40\x40"
                                                       "Room 64"));
    EXPECT_EQ(remote->block(80).mid(48, 8), QByteArray("\x12\x41"
                                                       "Ch 255"));
    expectRestored();
}

// The erase command alone, with the simulated remote behind the real command channel and decoder.
class RemoteEraseTest : public SimInProcess {
  protected:
    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
    sim::SimRemote remote{sim, memory, remoteEraseGuard()};
};

TEST_F(RemoteEraseTest, OnlyAnOkToThisEraseConfirmsIt) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool confirmed;
    };
    const Case cases[] = {
        {"answered", [] {}, true},
        {"silent after an old OK", [this] { remote.setEraseSilent(true); }, false},
        {"wrong guard", [] { setSetting(QLatin1String(kRemoteEraseGuardKey), 731); }, false},
        {"late OK",
         [this] { sim.setFault(sim::Fault::LatePrompt, int(kRemoteEraseTimeoutMs) + 500, 1, "FAC"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting(QLatin1String(kRemoteEraseGuardKey), QString());
        remote.setEraseSilent(false);
        sim.clearFaults();
        c.arrange();
        // The last line of an earlier exchange.
        gLastLine = QStringLiteral("OK");
        sim.clearReceived();
        EXPECT_EQ(eraseRemoteConfig(), c.confirmed);
        EXPECT_EQ(sim.receivedLines(), QStringList{QStringLiteral("FAC %1").arg(remoteEraseGuard())});
    }
    // The guard comes from the setting.
    setSetting(QLatin1String(kRemoteEraseGuardKey), 731);
    EXPECT_EQ(remoteEraseGuard(), 731);
    for (const char* invalid : {"99", "1000", "abc", "-618"}) {
        setSetting(QLatin1String(kRemoteEraseGuardKey), QString::fromLatin1(invalid));
        EXPECT_EQ(remoteEraseGuard(), kDefaultRemoteEraseGuard) << invalid;
    }
}

}  // namespace
}  // namespace kestal::test

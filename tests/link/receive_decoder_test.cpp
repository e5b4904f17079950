/*
 * Feeds byte streams to the receive decoder through fake links and checks what comes out. A test
 * queues pieces on a link, and receiveEvent() takes them from there, decodes them and leaves the
 * results in the shared reply globals, the room and channel tables, the console echo and the
 * traffic log, or hands them to hooks and setup windows. The state carries over from one piece to
 * the next, so a prompt that ends one call opens the line of the following one. Tests that run
 * several streams from a clean start call resetLinkState() in between.
 */
#include "link/receive_decoder.h"
#include "link/console_echo.h"
#include "link/link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/setup_mode_router.h"
#include "support/fake_link.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>

using namespace kestal;
using kestal::test::FakeLink;

namespace {

// The decoder's view after a stream: what senders and windows rely on.
struct Observed {
    bool replyReceived;
    bool lineReady;
    QString lastLine;
    QString previousLine;
    bool operator==(const Observed&) const = default;
};

Observed observe() {
    return {gReplyReceived, gLineReady, gLastLine, gPreviousLine};
}

}  // namespace

class ReceiveDecoderTest : public ::testing::Test {
  protected:
    ReceiveDecoderTest() {
        installLink(LinkKind::Ftdi, &cable);
        installLink(LinkKind::UsbHid, &usb);
        linkHooks().updateKeyCaps = [this] { ++keyCapUpdates; };
        linkHooks().sendCan = [this] {
            // Takes gWiredTxCount + 1 bytes of the packet, at most 9: a count of 1 gives the two
            // bytes 00 20 that the test of an unknown device expects.
            wiredSent.append(
                QByteArray(reinterpret_cast<const char*>(gWiredTxBytes), 9).left(gWiredTxCount + 1));
        };
        linkHooks().writeTrafficLog = [this](const QByteArray& bytes) { log += bytes; };
    }
    ~ReceiveDecoderTest() override {
        // Handlers may refer to variables of the test that registered them, so they must go with
        // it. A test that registers another type has to add it here.
        for (int type : {2, 3, 5, 7, 9, 10})
            registerSetupWindow(type, {});
    }

    // Delivers the pieces one per run on a link that decodes text as it arrives.
    void receive(const QList<QByteArray>& pieces) {
        // Stays set after the call; a test that changes to the USB link clears it itself.
        gFtdiConnected = true;
        cable.incoming = pieces;
        while (!cable.incoming.isEmpty())
            receiveEvent();
    }

    test::LinkTestEnvironment env;
    // The second argument tells whether text is decoded as it arrives, as on cable, or held back
    // until a line end or prompt comes, as on usb.
    FakeLink cable{&gFtdiConnected, true};
    FakeLink usb{&gUsbHidConnected, false};
    int keyCapUpdates = 0;
    QList<QByteArray> wiredSent;
    QByteArray log;
};

TEST_F(ReceiveDecoderTest, ReplyLineAfterPrompt) {
    // The first prompt lets a line be kept, the line feed opens it, and the carriage return after
    // OK makes it ready.
    receive({">", "\nOK\r\n>"});
    EXPECT_EQ(observe(), (Observed{true, true, "OK", ""}));
    EXPECT_EQ(gLastLineLength, 2);
}

TEST_F(ReceiveDecoderTest, SameStateWhereverTheStreamIsSplit) {
    const QByteArray stream = ">\r\nfirst\r\nsecond\r\n>\r\nOK\r\n>\x11\r\nab>cd\r\n\x13>";
    receive({stream});
    const Observed whole = observe();
    // The '>' inside "ab>cd" lets the line feed after it open a line, which the last '>' then starts.
    EXPECT_EQ(whole, (Observed{true, false, ">", "ab>cd"}));
    const QString wholeEcho = consoleEcho().text();
    // Tries every cut that leaves both parts non-empty. The link state, the decoder and the
    // console each keep something from the run before, so all three are reset.
    for (int cut = 1; cut < stream.size(); ++cut) {
        resetLinkState();
        receiveDecoder().reset();
        consoleEcho().setText(QString());
        receive({stream.left(cut), stream.mid(cut)});
        EXPECT_EQ(observe(), whole) << "cut at " << cut;
        EXPECT_EQ(consoleEcho().text(), wholeEcho) << "cut at " << cut;
    }
}

TEST_F(ReceiveDecoderTest, OnlyTheFirstLineAfterAPromptIsKept) {
    // No prompt stands between the two lines, so the second one does not replace the first.
    receive({">\r\nfirst\r\nsecond\r\n"});
    EXPECT_EQ(gLastLine, "first");
}

TEST_F(ReceiveDecoderTest, PromptInsideAnOpenLineStaysAndOpensTheNext) {
    // The '>' after 0400 belongs to the text of the open line and stays in it, yet it counts as a
    // prompt for what follows: OK is kept although no other prompt stands between the two lines.
    receive({">\r\n0400>", "A1B2\r\nOK\r\n>"});
    EXPECT_EQ(gLastLine, "OK");
    EXPECT_EQ(gPreviousLine, "0400>A1B2");
}

TEST_F(ReceiveDecoderTest, HeldBackUntilALineEndOrPromptOnTheUsbLink) {
    gUsbHidConnected = true;
    usb.incoming = {">\r\nO", "K", "\r"};
    receiveEvent();  // the prompt lets this piece through
    // K has neither a line end nor a prompt and waits. The carriage return in the third piece lets
    // both through, and O becomes OK.
    receiveEvent();
    EXPECT_EQ(gLastLine, "O");
    EXPECT_FALSE(gLineReady);
    receiveEvent();
    EXPECT_TRUE(gLineReady);
    EXPECT_EQ(gLastLine, "OK");
}

TEST_F(ReceiveDecoderTest, StatusLines) {
    struct Case {
        const char* line;
        int room, channel;
        qint16 status, scene;
        int keyCaps;
    };
    // The fields are room, channel and status. The scene is the status less 2, or 0 for a status
    // of 0 or 1. Fractions are cut off: 12.9, 3.2 and 5.7 count as 12, 3 and 5. A room of 300, a
    // channel of 16, a status of 99999 or a wrong number of fields leaves the cell at 0 and
    // updates no key caps.
    const Case cases[] = {
        {"<12:3:4", 12, 3, 4, 2, 1},       {"<12:3:1", 12, 3, 1, 0, 0},   {"<12:3:0", 12, 3, 0, 0, 1},
        {"<12:3:6", 12, 3, 6, 4, 1},       {"<300:3:4", 12, 3, 0, 0, 0},  {"<12:16:4", 12, 3, 0, 0, 0},
        {"<12:3", 12, 3, 0, 0, 0},         {"<12:3:4:5", 12, 3, 0, 0, 0}, {"<12:3:99999", 12, 3, 0, 0, 0},
        {"<12.9:3.2:5.7", 12, 3, 5, 3, 1},
    };
    for (const Case& c : cases) {
        resetLinkState();
        keyCapUpdates = 0;
        receive({">\r\n" + QByteArray(c.line) + "\r\n>"});
        EXPECT_EQ(gRoomChannelStatus[c.room][c.channel], c.status) << c.line;
        EXPECT_EQ(gRoomChannelScene[c.room][c.channel], c.scene) << c.line;
        EXPECT_EQ(keyCapUpdates, c.keyCaps) << c.line;
        EXPECT_TRUE(gReplyReceived) << "the batch goes on after " << c.line;
    }
}

TEST_F(ReceiveDecoderTest, DataVersionAndDiscoveryReplies) {
    // The count of 4 includes the leading FA, which is not stored, so three bytes remain and
    // gDataReplyCount is 3. The FD reply below does keep its first byte, as 253, and the F8 reply
    // has its value at index 1.
    receive({">\r\n*3FF05,4,FA010203\r\n>"});
    EXPECT_TRUE(gPacketSeen);
    EXPECT_TRUE(gDataReplyReceived);
    EXPECT_EQ(gDataReplyCount, 3);
    EXPECT_EQ((std::vector<int>(gDataReplyBytes, gDataReplyBytes + 4)), (std::vector<int>{1, 2, 3, 0}));

    receive({"\r\n*3FF05,3,FD0105\r\n>"});
    EXPECT_TRUE(gVersionReplyReceived);
    EXPECT_EQ(gDataReplyCount, 3);
    EXPECT_EQ((std::vector<int>(gDataReplyBytes, gDataReplyBytes + 4)), (std::vector<int>{253, 1, 5, 0}));

    receive({"\r\n*100,2,F807\r\n>"});
    EXPECT_TRUE(gDiscoverReplyReceived);
    EXPECT_EQ(gDataReplyCount, 2);
    EXPECT_EQ(gDataReplyBytes[1], 7);
    receive({"\r\n*100,2,F809\r\n>"});
    EXPECT_EQ(gDataReplyBytes[1], 7) << "a second discovery reply leaves the first in place";
}

TEST_F(ReceiveDecoderTest, PacketCountsOutsideZeroToEightOnlyMarkAPacket) {
    // Unlike the fields of a status line, a count with a fraction is refused and not cut off.
    for (const char* line : {"*100,9,FA0102030405060708", "*100,2.5,FA01", "*100,-1,FA"}) {
        resetLinkState();
        receive({">\r\n" + QByteArray(line) + "\r\n>"});
        EXPECT_TRUE(gPacketSeen) << line;
        EXPECT_FALSE(gDataReplyReceived) << line;
    }
    resetLinkState();
    receive({">\r\n*100,FA01\r\n>"});
    EXPECT_FALSE(gPacketSeen) << "two fields are not a packet";
}

TEST_F(ReceiveDecoderTest, PacketDescriptionsOnTheConsole) {
    struct Case {
        const char* line;
        const char* echo;
    };
    // The last two hex digits of the address are the channel and the rest is the room: 503 is room
    // 5, channel 3, and 3FF05 is room 1023, channel 5. The code 04 is scene 2, as in the status
    // lines, and a code without a description is shown in decimal, 63 as 99.
    const Case cases[] = {
        {"*503,1,04", "*503,1,04 = (Room:5 Channel:3 Scene:2 )"},
        {"*503,1,00", "*503,1,00 = (Room:5 Channel:3 Off )"},
        {"*3FF05,3,320301", "*3FF05,3,320301 = (Room:1023 Channel:5 Fade Down )"},
        {"*100,3,3400FF", "*100,3,3400FF = (Room:1 Channel:0 Level 100% )"},
        {"*100,3,310007", "*100,3,310007 = (Room:1 Channel:0 Scene:7 )"},
        {"*100,1,FE", "*100,1,FE = (Room:1 Channel:0 Error  )"},
        {"*100,1,63", "*100,1,63 = (Room:1 Channel:0 Instruction:99 )"},
        {"*100,0,", "*100,0, = (Room:1 Channel:0  )"},
    };
    receive({">"});
    for (const Case& c : cases) {
        consoleEcho().setText(QString());
        receive({"\r\n" + QByteArray(c.line) + "\r\n>"});
        EXPECT_EQ(consoleEcho().text(), "\r\n" + QString::fromLatin1(c.echo) + "\r\n>") << c.line;
    }
}

TEST_F(ReceiveDecoderTest, SetupAnnouncementsGoToTheirWindows) {
    QList<std::pair<int, int>> routed;
    for (int type : {2, 3, 5, 7, 9, 10})
        registerSetupWindow(type, [&routed, type](int value) { routed.append({type, value}); });
    // After the 20 come the type and the value, a byte each: 0207 reaches type 2 with 7, and 0A01
    // reaches type 10 with 1. The third packet has five bytes instead of three and goes to no
    // window.
    receive({">\r\n*100,3,200207\r\n>", "\r\n*100,3,200A01\r\n>", "\r\n*100,5,2002070000\r\n>"});
    EXPECT_EQ(routed, (QList<std::pair<int, int>>{{2, 7}, {10, 1}}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(ReceiveDecoderTest, UnknownDeviceInSetupIsToldToUpgradeAndAnswered) {
    // The packet announces type 4, for which no window is registered.
    receive({">\r\n*100,3,200401\r\n>"});
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& box = env.messages.shown().front();
    EXPECT_EQ(box.text, "Unknown device in setup.  Check for upgrades.");
    EXPECT_EQ(box.title, "Unknown");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(wiredSent, QList<QByteArray>{QByteArray("\x00\x20", 2)});
}

TEST_F(ReceiveDecoderTest, ConsoleKeepsTheLastTenPrompts) {
    receive({"a>b>c>d>e>f>g>h>i>j>"});
    EXPECT_EQ(consoleEcho().text(), "a>b>c>d>e>f>g>h>i>j>");
    // The eleventh prompt pushes out the a; its '>' stays in front of the ten that follow.
    receive({"k>"});
    EXPECT_EQ(consoleEcho().text(), ">b>c>d>e>f>g>h>i>j>k>");
}

TEST_F(ReceiveDecoderTest, FlowControlCharactersAreDroppedButPromptsNextToThemCount) {
    gLoggingOn = true;
    // One of the characters falls inside OK and must not split the line.
    receive({"\x11>\x13\r\nO\x11K\r\n"});
    EXPECT_TRUE(gReplyReceived);
    EXPECT_EQ(gLastLine, "OK");
    EXPECT_EQ(consoleEcho().text(), ">\r\nOK\r\n");
    EXPECT_EQ(log, QByteArray(">\r\nOK\r\n"));
}

TEST_F(ReceiveDecoderTest, NestedRunDuringAHandlerLosesAndRepeatsNothing) {
    registerSetupWindow(2, [this](int) {
        // The window asks the interface something and waits: only a nested run can see the answer.
        cable.incoming.append(">\r\nnested\r\n>");
        receiveEvent();
        EXPECT_EQ(gLastLine, "nested");
    });
    // The handler runs in the middle of this piece, with "after" still to be decoded. The nested
    // run sets the last line meanwhile, and the outer run must then carry on where it stopped.
    receive({">\r\n*100,3,200201\r\n>\r\nafter\r\n>"});
    receive({"\r\nlast\r\n>"});
    EXPECT_EQ(gLastLine, "last");
    EXPECT_EQ(gPreviousLine, "after");
    EXPECT_EQ(consoleEcho().text().count(QStringLiteral("after")), 1);
    EXPECT_EQ(consoleEcho().text().count(QStringLiteral("nested")), 1);
    EXPECT_EQ(consoleEcho().text().count(QStringLiteral("last")), 1);
}

TEST_F(ReceiveDecoderTest, BuffersFedFromOutsideStayBounded) {
    receive({">\r\n" + QByteArray(100000, 'x') + "\r\n>"});
    EXPECT_EQ(gLastLine.size(), ReceiveDecoder::kMaxLineLength);
    EXPECT_LE(consoleEcho().text().size(), ConsoleEcho::kMaxCharacters);

    gFtdiConnected = false;
    gUsbHidConnected = true;
    // 200,000 characters without a line end or prompt are held back on this link; the carriage
    // return that follows releases them.
    for (int i = 0; i < 200; ++i)
        usb.incoming.append(QByteArray(1000, 'y'));
    while (!usb.incoming.isEmpty())
        receiveEvent();
    usb.incoming = {"\r"};
    receiveEvent();
    EXPECT_LE(consoleEcho().text().size(), ConsoleEcho::kMaxCharacters);
}

TEST_F(ReceiveDecoderTest, ALineLongerThanAnyDeviceSendsIsCutAndSaidSoOnce) {
    gLoggingOn = true;
    const QByteArray head(ReceiveDecoder::kMaxLineLength, 'h');
    // The head fills the line exactly, so all of the 100,000 characters behind it are dropped. The
    // notice goes to the console and the log, not into the stored line, and the next line is
    // decoded as usual.
    receive({">\r\n" + head + QByteArray(100000, 't') + "\r\n>", "\r\nOK\r\n>"});
    EXPECT_EQ(gPreviousLine, QString::fromLatin1(head));
    EXPECT_EQ(gLastLine, QStringLiteral("OK"));
    const QString shown = QStringLiteral(">\r\n") + QString::fromLatin1(head) + cutLineNotice() +
                          QStringLiteral("\r\n>\r\nOK\r\n>");
    EXPECT_EQ(consoleEcho().text(), shown);
    EXPECT_EQ(log, shown.toLatin1());
}

TEST_F(ReceiveDecoderTest, NothingIsDecodedWithoutALink) {
    // Queued without receive(), which would set the connected flag.
    cable.incoming = {">\r\nOK\r\n>"};
    receiveEvent();
    EXPECT_FALSE(gReplyReceived);
}

TEST_F(ReceiveDecoderTest, AdversarialStreamGivesExactlyTheValidResults) {
    QList<std::pair<int, int>> routed;
    registerSetupWindow(3, [&routed](int value) { routed.append({3, value}); });
    // The valid lines give status 3 with scene 1 for room 5, channel 2, the value 4 for setup type
    // 3, the data bytes 0A 0B 0C as 10, 11 and 12, and OK. The others have too many fields, digits
    // that are not hex or no known form, and must change none of the values checked below.
    const QByteArray stream = QByteArray("\xff\xfe garbage>\r\n<5:2:3\r\n>\r\n<5:2:bogus:x:y:z\r\n>") +
                              "\r\n*zz,2,GG01\r\n>\r\n" + QByteArray(5000, '#') +
                              "\r\n>\r\n*203,3,200304\r\n>" +
                              "\r\n*0,4,FA0A0B0C\r\n>\r\nOK\r\n>\r\nunterminated";
    QList<QByteArray> pieces;
    // Pieces of 7 bytes cut through lines and packets; the last one may be shorter.
    for (int i = 0; i < stream.size(); i += 7)
        pieces.append(stream.mid(i, 7));
    receive(pieces);
    EXPECT_EQ(gRoomChannelStatus[5][2], 3);
    EXPECT_EQ(gRoomChannelScene[5][2], 1);
    EXPECT_EQ(keyCapUpdates, 1);
    EXPECT_EQ(routed, (QList<std::pair<int, int>>{{3, 4}}));
    EXPECT_TRUE(gDataReplyReceived);
    EXPECT_EQ(gDataReplyCount, 3);
    EXPECT_EQ((std::vector<int>(gDataReplyBytes, gDataReplyBytes + 3)), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(gPreviousLine, "OK");
    EXPECT_EQ(gLastLine, "unterminated");
    // The last line has no carriage return, so its text is there but it is not ready.
    EXPECT_FALSE(gLineReady);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

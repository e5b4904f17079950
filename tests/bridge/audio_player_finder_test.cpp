// The audio-player finder against a loopback responder and web server: its datagrams, the lines its
// replies give, the end of the search, and picks delivered to the editor that opened it.
#include "common/audio_player_finder.h"
#include "audio_player_finder_window.h"
#include "audio_player_settings.h"
#include "audio_player_fixture.h"
#include "bridge_macro_window.h"
#include "bridge_map_window.h"
#include "common/clock.h"
#include "common/program_state.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "player_description_client.h"
#include "shell/device_identity.h"
#include "support/clipped_text.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWindow>

namespace kestal::test {
namespace {

// The two searches are compared whole and differ only in their ST line, which names the kind of
// device asked for.
const QByteArray kSonosSearch =
    "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
    "ST: urn:schemas-upnp-org:device:ZonePlayer:1\r\n\r\n";
const QByteArray kLinnSearch =
    "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
    "ST: urn:av-openhome-org:service:Product:1\r\n\r\n";

// originator is the tag the receiving handler was registered under, not something read from the
// pick, so a pick handed to the wrong editor shows.
struct Delivered {
    QString originator;
    AudioPlayerPick pick;
    bool updateAll = false;
};

class AudioPlayerFinderTest : public AudioPlayerFixture {
  protected:
    AudioPlayerFinderTest() { gAudioControlEnabled = true; }
    ~AudioPlayerFinderTest() override {
        for (const char* tag : {kPlateOriginator, kInputModuleOriginator})
            registerAudioPickHandler(QLatin1String(tag), {});
        gLinnSupportEnabled = true;
        gAudioControlEnabled = false;
        resetDeviceIdentity();
    }

    // Stand-ins for the wall-plate and input-module editors.
    void standInEditors() {
        for (const char* tag : {kPlateOriginator, kInputModuleOriginator}) {
            // Each handler keeps its own copy of the tag because it is called long after the loop
            // has ended.
            const QString originator = QLatin1String(tag);
            registerAudioPickHandler(originator,
                                     [this, originator](const AudioPlayerPick& pick, bool updateAll) {
                                         delivered.append({originator, pick, updateAll});
                                     });
        }
    }

    static AudioPlayerFinderWindow* open(const QString& originator) {
        openAudioPlayerFinder(originator);
        auto* finder = WindowRegistry::loaded<AudioPlayerFinderWindow>();
        // Waits up to 1 s for the finder to take the focus and goes on either way. The same helper
        // serves a first opening and a reopening, so a test that wants a new search must have got
        // rid of the old window first.
        waitFor([finder] { return QGuiApplication::focusWindow() == finder->windowHandle(); }, 1000);
        processPendingEvents();
        return finder;
    }
    static QListWidget* list(const QWidget* finder) { return control<QListWidget>(finder, "lstSonos"); }
    static QStringList lines(const QWidget* finder) {
        QStringList result;
        for (int i = 0; i < list(finder)->count(); ++i)
            result << list(finder)->item(i)->text();
        return result;
    }
    // Lets the search run out: its 5 s and the handling of what came in time. Once the expected lines
    // are in, nothing more is on its way.
    void waitForEnd(const QWidget* finder, int expectedLines) {
        // Goes on once enough lines are in and does not check the result; the callers compare the
        // lines.
        waitFor([finder, expectedLines] { return list(finder)->count() >= expectedLines; }, 20000);
        onlyDeadlinesRemain();
        // The condition is never true, so this runs for the full 6 s: past the 5 s search, with
        // time for surplus lines to appear and be caught by the caller's comparison.
        waitUntil([] { return false; }, clock().nowMs() + 6000);
    }

    static void doubleClick(QWidget* finder, int row) {
        QListWidget* lines = list(finder);
        const QPoint at = lines->visualItemRect(lines->item(row)).center();
        // A double click as the system delivers it: press, release, then the second press.
        QTest::mousePress(lines->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(lines->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, at);
    }

    QList<Delivered> delivered;
};

TEST_F(AudioPlayerFinderTest, TheSearchSendsItsDatagramsFromTheFinderPort) {
    AudioPlayerFinderWindow* finder = open(QLatin1String(kBridgeMapOriginator));
    EXPECT_EQ(finder->windowTitle(), QStringLiteral("Audio Player Finder"));
    const QNetworkDatagram first = nextSearch();
    const QNetworkDatagram second = nextSearch();
    EXPECT_EQ(first.data(), kSonosSearch);
    EXPECT_EQ(second.data(), kLinnSearch);
    EXPECT_EQ(first.senderPort(), finderPort);
    EXPECT_EQ(second.senderPort(), finderPort);
    EXPECT_TRUE(noMoreSearches());
    EXPECT_FALSE(control<QLineEdit>(finder, "txtOriginator")->isVisible());
    EXPECT_FALSE(control<QWidget>(finder, "cmdDiscover")->isVisible());
    EXPECT_EQ(list(finder)->toolTip(), QStringLiteral("Double click to select device"));

    // The flag is changed with no finder loaded, so the next open() builds a window with the title
    // and searches of the new setting.
    WindowRegistry::unload(finder);
    gLinnSupportEnabled = false;
    finder = open(QLatin1String(kBridgeMapOriginator));
    EXPECT_EQ(finder->windowTitle(), QStringLiteral("Sonos® Finder"));
    EXPECT_EQ(nextSearch().data(), kSonosSearch);
    EXPECT_TRUE(noMoreSearches());
}

TEST_F(AudioPlayerFinderTest, RepliesNamingTheirSenderBecomeLinesInArrivalOrder) {
    serveSonos(QStringLiteral("Kitchen"), QStringLiteral("Sonos PLAY:5"));
    // The name is split into zone and model only at a single colon. Hall:Klimax DS gives Hall and
    // Klimax DS, while Study with none and Den:Akurate:DS with two both give Unknown for each
    // half.
    serveLinn(QStringLiteral("/Ds/one.xml"), QStringLiteral("Hall:Klimax DS"));
    serveLinn(QStringLiteral("/Ds/none.xml"), QStringLiteral("Study"));
    serveLinn(QStringLiteral("/Ds/two.xml"), QStringLiteral("Den:Akurate:DS"));
    AudioPlayerFinderWindow* finder = open(QLatin1String(kBridgeMapOriginator));
    nextSearch();
    nextSearch();
    const QString port = QString::number(server.port());
    const QString sonos = serverUrl(QStringLiteral("/xml/device_description.xml"));
    // The lower-case header name shows that its case does not matter; the other replies use the
    // default of locationReply().
    answer(locationReply(sonos, "location"), finderPort);
    answer(locationReply(serverUrl(QStringLiteral("/Ds/one.xml"))), finderPort);
    answer(locationReply(serverUrl(QStringLiteral("/Ds/none.xml"))), finderPort);
    answer(locationReply(serverUrl(QStringLiteral("/Ds/two.xml"))), finderPort);
    // Ignored: no port, a part above 255, three parts, a host other than the sender, a sender other
    // than the host, a Linn URL that is not plain http on the host, no CR LF after the URL.
    answer(locationReply(QStringLiteral("http://127.0.0.1/xml/device_description.xml")), finderPort);
    answer(locationReply(QStringLiteral("http://127.0.0.256:%1/x.xml").arg(port)), finderPort);
    answer(locationReply(QStringLiteral("http://127.0.1:%1/x.xml").arg(port)), finderPort);
    answer(locationReply(QStringLiteral("http://127.0.0.2:%1/x.xml").arg(port)), finderPort);
    answer(locationReply(sonos), finderPort, QHostAddress(QStringLiteral("127.0.0.2")));
    answer(locationReply(QStringLiteral("https://127.0.0.1:%1/Ds/one.xml").arg(port)), finderPort);
    answer(locationReply(QStringLiteral("http://127.0.0.1:%1@127.0.0.2/Ds/one.xml").arg(port)), finderPort);
    answer("HTTP/1.1 200 OK\r\nLOCATION: " + sonos.toLatin1(), finderPort);
    // A player answering twice is listed twice.
    answer(locationReply(sonos), finderPort);
    // The five are the four good replies and the repeated one; any of the eight ignored ones would
    // push the count higher during the wait.
    waitForEnd(finder, 5);
    EXPECT_EQ(lines(finder), (QStringList{QStringLiteral("127.0.0.1: Kitchen (Sonos PLAY:5)"),
                                          QStringLiteral("127.0.0.1: Hall (Linn Klimax DS)"),
                                          QStringLiteral("127.0.0.1: Unknown (Linn Unknown)"),
                                          QStringLiteral("127.0.0.1: Unknown (Linn Unknown)"),
                                          QStringLiteral("127.0.0.1: Kitchen (Sonos PLAY:5)")}));
    // Each Sonos reply asked for the zone and the model; no redirect or other path was followed.
    EXPECT_EQ(server.requestsFor(QStringLiteral("/status/zp")).size(), 2);
    // One fetch for the one accepted reply: the https and @ replies name the same path and must
    // not cause a second.
    EXPECT_EQ(server.requestsFor(QStringLiteral("/Ds/one.xml")).size(), 1);
    EXPECT_EQ(server.requestsFor(QStringLiteral("/x.xml")).size(), 0);
    EXPECT_TRUE(clippedTexts(finder).isEmpty()) << clippedTexts(finder).join(u'\n').toStdString();
    finder->grab().save(QStringLiteral("/tmp/frmSonosFinder.png"));

    // A reply after the end of the search is lost.
    answer(locationReply(sonos), finderPort);
    waitUntil([] { return false; }, clock().nowMs() + 1000);
    EXPECT_EQ(list(finder)->count(), 5);
}

TEST_F(AudioPlayerFinderTest, NoReplyGivesNothingFoundAfterFiveSecondsAndItsPickSearchesAgain) {
    standInEditors();
    const qint64 start = clock().nowMs();
    AudioPlayerFinderWindow* finder = open(QLatin1String(kPlateOriginator));
    // Nobody answers the search.
    onlyDeadlinesRemain();
    ASSERT_TRUE(waitFor([finder] { return list(finder)->count() > 0; }, 20000));
    EXPECT_GE(clock().nowMs() - start, 5000);
    EXPECT_EQ(lines(finder), QStringList{QStringLiteral("Nothing Found.")});
    // Both datagrams of this finder are taken out now, so the one read at the end can only come
    // from the new finder.
    nextSearch();
    nextSearch();
    doubleClick(finder, 0);
    // Picking the placeholder line disposes of the window instead of hiding it as a real pick
    // does. Deferred deletions have to be run by hand here, and finder must not be used
    // afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowRegistry::loaded<AudioPlayerFinderWindow>(), nullptr);
    EXPECT_TRUE(delivered.isEmpty());
    open(QLatin1String(kPlateOriginator));
    EXPECT_EQ(nextSearch().data(), kSonosSearch);
}

TEST_F(AudioPlayerFinderTest, AStalledDescriptionServerEndsAtTheFetchDeadline) {
    HttpResponse stalled;
    stalled.silent = true;
    serveSonos(QStringLiteral("Kitchen"), QStringLiteral("Sonos PLAY:1"));
    // Must follow serveSonos(), whose answer for the zone path it replaces; the model's document
    // stays as served.
    server.serve(QStringLiteral("/status/zp"), stalled);
    // While the zone request stalls only its deadline is awaited; the model's request that follows is
    // answered.
    server.onRequest = [this](const HttpRequest& request) {
        if (request.target != "/status/zp")
            return;
        onlyDeadlinesRemain();
        // Set for the moment the fetch deadline falls, so that replies are expected again by the
        // time the model is requested.
        env.clock.callAt(env.clock.nowMs() + audio_settings::fetchMs(), nullptr, [this] { repliesExpected(); });
    };
    AudioPlayerFinderWindow* finder = open(QLatin1String(kBridgeMapOriginator));
    nextSearch();
    const qint64 start = clock().nowMs();
    answer(locationReply(serverUrl(QStringLiteral("/xml/device_description.xml"))), finderPort);
    ASSERT_TRUE(waitFor([finder] { return list(finder)->count() > 0; }, 20000));
    EXPECT_GE(clock().nowMs() - start, 5000);
    // The zone document did not load: empty zone; the reply came in time, so it is listed.
    waitForEnd(finder, 1);
    // An empty zone leaves the spaces on both sides of it, hence the double space after the colon.
    EXPECT_EQ(lines(finder), QStringList{QStringLiteral("127.0.0.1:  (Sonos PLAY:1)")});
}

TEST_F(AudioPlayerFinderTest, OversizedOrRedirectedDocumentsDoNotLoad) {
    // The limit of 256 bytes lies between the two documents: the zone document with Kitchen fits,
    // while the 300-character model name alone exceeds it.
    setSetting(QStringLiteral("AudioPlayers/MaxDocumentBytes"), 256);
    serveSonos(QStringLiteral("Kitchen"), QString(300, QLatin1Char('x')));
    PlayerDescriptionClient& descriptions = playerDescriptionClient();
    EXPECT_EQ(descriptions.getFriendlyName(QStringLiteral("127.0.0.1")), QStringLiteral("Kitchen"));
    // The description is too large and the zone-player document is missing: both did not load.
    EXPECT_EQ(descriptions.getDeviceType(QStringLiteral("127.0.0.1")), QString());
    // Shows that the second document was tried after the description had failed, so the empty type
    // is the outcome of both.
    EXPECT_EQ(server.requestsFor(QStringLiteral("/xml/zone_player.xml")).size(), 1);

    HttpResponse moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.headers = {{"Location", server.baseUrl().toLatin1() + "/elsewhere.xml"}};
    server.serve(QStringLiteral("/Ds/moved.xml"), moved);
    // The target of the redirect really exists and holds a valid name, so following it would give
    // something other than Unknown.
    serveLinn(QStringLiteral("/elsewhere.xml"), QStringLiteral("Hall:Klimax DS"));
    EXPECT_EQ(descriptions.getLinnFriendlyName(serverUrl(QStringLiteral("/Ds/moved.xml"))),
              QStringLiteral("Unknown"));
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/elsewhere.xml")).isEmpty());
}

TEST_F(AudioPlayerFinderTest, APickWritesTheKindItsReplyNamedIntoTheBridgeEditors) {
    // A Sonos zone with "DS" in its name stays Sonos; a Linn device without a name stays Linn DS.
    serveSonos(QStringLiteral("DS Lounge"), QStringLiteral("Sonos CONNECT"));
    serveLinn(QStringLiteral("/Ds/unnamed.xml"), QStringLiteral("Unknown"));
    showBridgeMapWindow();
    auto* map = WindowRegistry::loaded<BridgeMapWindow>();
    ASSERT_NE(map, nullptr);
    control<QComboBox>(map, "comboAction")->setCurrentIndex(4);
    AudioPlayerFinderWindow* finder = open(QLatin1String(kBridgeMapOriginator));
    nextSearch();
    answer(locationReply(serverUrl(QStringLiteral("/xml/device_description.xml"))), finderPort);
    answer(locationReply(serverUrl(QStringLiteral("/Ds/unnamed.xml"))), finderPort);
    waitForEnd(finder, 2);
    ASSERT_EQ(lines(finder), (QStringList{QStringLiteral("127.0.0.1: DS Lounge (Sonos CONNECT)"),
                                          QStringLiteral("127.0.0.1: Unknown (Linn Unknown)")}));
    // Set to the opposite of what the pick must write, so that the 0 below is known to come from
    // the pick.
    control<QComboBox>(map, "cmboBoxType")->setCurrentIndex(1);
    doubleClick(finder, 0);
    // A pick only hides the window; its list survives for the next opening, which the second half
    // of the test relies on.
    EXPECT_FALSE(finder->isVisible());
    EXPECT_EQ(control<QLineEdit>(map, "txtIpAddr")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control<QComboBox>(map, "cmboBoxType")->currentIndex(), 0);

    showBridgeMacroWindow();
    auto* macro = WindowRegistry::loaded<BridgeMacroWindow>();
    ASSERT_NE(macro, nullptr);
    control<QComboBox>(macro, "comboAction")->setCurrentIndex(6);
    // Emptied so that the last check can tell whether the macro editor's pick also reached the map
    // editor.
    control<QLineEdit>(map, "txtIpAddr")->clear();
    // Reopened, from the other editor: the same list, no new search.
    nextSearch();
    // The second datagram of the first opening was taken just above, so noMoreSearches() speaks
    // for this opening alone.
    finder = open(QLatin1String(kBridgeMacroOriginator));
    EXPECT_TRUE(noMoreSearches());
    ASSERT_EQ(list(finder)->count(), 2);
    doubleClick(finder, 1);
    EXPECT_EQ(control<QLineEdit>(macro, "txtIpAddr")->text(), QStringLiteral("127.0.0.1"));
    // Row 1 has no usable name and still writes 1: the kind comes from the reply, not from the
    // device's name.
    EXPECT_EQ(control<QComboBox>(macro, "cmboBoxType")->currentIndex(), 1);
    EXPECT_EQ(control<QLineEdit>(map, "txtIpAddr")->text(), QString());
}

TEST_F(AudioPlayerFinderTest, PlateAndModulePicksCarryTheBridgeRoomAndChannel) {
    standInEditors();
    gBridgeRoom = 1000;
    gBridgeChannel = 1;
    serveSonos(QStringLiteral("Hall"), QStringLiteral("Sonos PLAY:3"));
    AudioPlayerFinderWindow* finder = open(QLatin1String(kPlateOriginator));
    nextSearch();
    answer(locationReply(serverUrl(QStringLiteral("/xml/device_description.xml"))), finderPort);
    waitForEnd(finder, 1);
    auto* updateAll = control<QCheckBox>(finder, "chkUpdateAll");
    EXPECT_TRUE(updateAll->isVisible());
    updateAll->setChecked(true);
    doubleClick(finder, 0);
    // Stops here on a wrong count, since the lines below index the list.
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].originator, QLatin1String(kPlateOriginator));
    EXPECT_EQ(delivered[0].pick.address, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(delivered[0].pick.linnDs);
    EXPECT_EQ(delivered[0].pick.bridgeRoom, 1000);
    EXPECT_EQ(delivered[0].pick.bridgeChannel, 1);
    EXPECT_TRUE(delivered[0].updateAll);

    // Opened from the plate, then from the module before a pick: the pick goes to the module only.
    finder = open(QLatin1String(kPlateOriginator));
    // A plain window takes the focus, so that open() has to wait for the finder to come forward
    // again, as when another editor asks for it.
    QWidget editor;
    editor.show();
    editor.activateWindow();
    waitFor([&editor] { return QGuiApplication::focusWindow() == editor.windowHandle(); }, 1000);
    finder = open(QLatin1String(kInputModuleOriginator));
    // updateAll was fetched during the first opening and is still valid because the picks hide the
    // window instead of deleting it. The tick set for the plate must be gone, or the module's pick
    // would carry it.
    EXPECT_FALSE(updateAll->isVisible());
    EXPECT_FALSE(updateAll->isChecked());
    doubleClick(finder, 0);
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[1].originator, QLatin1String(kInputModuleOriginator));
    EXPECT_FALSE(delivered[1].updateAll);

    // The console's tag writes nothing.
    finder = open(QLatin1String(kNoOriginator));
    doubleClick(finder, 0);
    EXPECT_EQ(delivered.size(), 2);
    EXPECT_FALSE(finder->isVisible());
}

}  // namespace
}  // namespace kestal::test

/*
 * Runs checkLatest against a version list served from the loopback server and looks at what it
 * leaves behind: the stored version numbers, the message boxes and the count of upgrade windows
 * opened. The first argument asks for errors to be shown; the second asks for a fetch without
 * comparing the program's version. The list is worked through line by line, so a box or a bad line
 * in the middle decides what happens to the lines after it. Tests queue the answers to boxes
 * beforehand, because the boxes come up inside the call.
 */
#include "version_check.h"
#include "common/program_version.h"
#include "web_fixture.h"

#include <QTcpServer>
#include <QTimer>

namespace kestal::test {
namespace {

const QString kListPath = QStringLiteral("/software/Versions.csv");
const QString kUnreachable = QStringLiteral(
    "Unable to contact the Kivo server.  Make sure you are connected to the internet and try again.");

// Wording for a server that did answer but gave nothing usable, with the cause in brackets;
// kUnreachable is the text without a cause.
QString cannotConnect(const QString& description) {
    return QStringLiteral("Cannot connect to the Kivo Server (") + description +
           QStringLiteral(").  Please check your internet connection and try again.");
}

// A KESTAL line `step` revisions away from the running program.
QByteArray programLine(int step) {
    const ProgramVersion v = programVersion();
    return QStringLiteral("KESTAL,%1,%2,%3").arg(v.major).arg(v.minor).arg(v.revision + step).toLatin1();
}

class VersionCheckTest : public WebFixture {
  protected:
    VersionCheckTest() {
        // Replaces the real upgrade window by a counter, so a test can tell whether the user was
        // taken to it.
        setWebUpgradeOpener([this] { ++upgradeWindowsShown; });
    }
    // The opener holds a pointer to this fixture, so it must be cleared before the fixture is
    // gone.
    ~VersionCheckTest() override { setWebUpgradeOpener(nullptr); }

    int upgradeWindowsShown = 0;
};

TEST_F(VersionCheckTest, StoresEveryKnownVersionOfTheServedList) {
    // More than ten lines, CR LF and LF mixed: every line counts.
    QByteArray list;
    // Twelve lines with unknown names come first; they must be passed over without ending the
    // check.
    for (int i = 0; i < 12; ++i)
        list += "OTHER" + QByteArray::number(i) + ",1,2,3\r\n";
    list += "TZ4,1,5,3\r\nKVHS,2,0,1\nNOVBRIDGE,3,2,1\r\nPLTBRIDGE,4,0,7\r\nKESTAL,5,6,7\r\n";
    server.serve(kListPath, list);

    checkLatest(false, true);

    // Each version is packed as major * 10000 + minor * 100 + revision: TZ4,1,5,3 gives 10000 +
    // 500 + 3 = 10503.
    EXPECT_EQ(gLatestTz4Version, 10503);
    EXPECT_EQ(gLatestRemoteVersion, 20001);
    EXPECT_EQ(gLatestNovBridgeVersion, 30201);
    EXPECT_EQ(gLatestPltBridgeVersion, 40007);
    EXPECT_EQ(gLatestProgramVersion, 50607);
    // The list is kept as received, with its mixed line ends.
    EXPECT_EQ(txtWeb(), QString::fromLatin1(list));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    ASSERT_EQ(server.requestsFor(kListPath).size(), 1);
    EXPECT_EQ(server.requestsFor(kListPath)[0].header("User-Agent"), "KESTAL Upgrade Downloader");
}

struct CompareCase {
    int step;  // the list's KESTAL line against the running program
    MessageAnswer answer;
    // Whether the box is the question about a newer version; otherwise it is the notice that the
    // latest one is running.
    bool offered;
    int windowsShown;
};

class VersionCompareTest : public VersionCheckTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(VersionCompareTest, OffersOnlyANewerProgram) {
    const CompareCase& c = GetParam();
    server.serve(kListPath, programLine(c.step) + "\r\n");
    // Queued before the call, since the box is answered while checkLatest is still running.
    env.messages.answers = {c.answer};

    checkLatest(true, false);

    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& shown = env.messages.shown()[0];
    if (c.offered) {
        const ProgramVersion v = programVersion();
        // %1 and %2 appear twice and are filled in both places, as the two versions differ just in
        // the revision. With 1.2.3 running and a step of 1, the box offers V1.2.4 and names V1.2.3
        // as the current one.
        EXPECT_EQ(shown.text,
                  QStringLiteral("A new version is available V%1.%2.%3.  \rYou are currently running "
                                 "V%1.%2.%4.\rWould you like to upgrade?")
                      .arg(v.major)
                      .arg(v.minor)
                      .arg(v.revision + c.step)
                      .arg(v.revision));
        EXPECT_EQ(shown.title, QStringLiteral("Version Check"));
        EXPECT_EQ(shown.buttons, MessageButtons::YesNo);
        EXPECT_EQ(shown.icon, MessageIcon::Question);
    } else {
        EXPECT_EQ(shown.text, QStringLiteral("You are running the latest version."));
        EXPECT_EQ(shown.title, QStringLiteral("VersionCheck"));
        EXPECT_EQ(shown.icon, MessageIcon::Information);
    }
    EXPECT_EQ(upgradeWindowsShown, c.windowsShown);
}

// A newer program opens the upgrade window after Yes and not after No. An equal and an older
// version on the list get the same notice and open nothing.
INSTANTIATE_TEST_SUITE_P(Versions, VersionCompareTest,
                         ::testing::Values(CompareCase{1, MessageAnswer::Yes, true, 1},
                                           CompareCase{1, MessageAnswer::No, true, 0},
                                           CompareCase{0, MessageAnswer::Ok, false, 0},
                                           CompareCase{-1, MessageAnswer::Ok, false, 0}));

TEST_F(VersionCheckTest, OfferQuotesTheFieldsAsWritten) {
    const ProgramVersion v = programVersion();
    // The raised major number makes the line newer whatever minor and revision are running.
    server.serve(kListPath, QStringLiteral("KESTAL,%1,01,05").arg(v.major + 1).toLatin1());
    env.messages.answers = {MessageAnswer::No};
    checkLatest(true, false);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(env.messages.shown()[0].text.startsWith(
        QStringLiteral("A new version is available V%1.01.05.  \r").arg(v.major + 1)));
    // The box shows 01 and 05 as written, while the stored number reads them as 1 and 5, which
    // adds 105. With a running major version of 1 the result is 20105.
    EXPECT_EQ(gLatestProgramVersion, (v.major + 1) * 10000 + 105);
}

TEST_F(VersionCheckTest, FetchOnlyOffersNothing) {
    // A newer program, on a line without a line end, still brings no offer when the second
    // argument is true.
    server.serve(kListPath, programLine(1));
    checkLatest(true, true);
    // A list without a KESTAL line is no failure here, because nothing is to be compared; with the
    // second argument false it would be one.
    server.serve(kListPath, "TZ4,1,2,3\r\n");
    checkLatest(true, true);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(upgradeWindowsShown, 0);
}

// The server answered, but with no version of the program to compare: the check asked for has failed.
TEST_F(VersionCheckTest, AnAnswerWithoutAUsableProgramLineIsAFailedCheck) {
    // The name must match whole and in upper case, so KESTAL2 and kestal do not count. A KESTAL
    // line that is negative, not a number or too short fails the check in the same way as a
    // missing one.
    const std::pair<const char*, QByteArray> answers[] = {
        {"html page", "<!DOCTYPE HTML>\r\n<html><body>Moved</body></html>\r\n"},
        {"empty list", ""},
        {"other products only", "TZ4,1,2,3\r\nKESTAL2,9,9,9\r\nkestal,9,9,9\r\n"},
        {"one long line", QByteArray(200000, 'A')},
        {"negative version", "KESTAL,-1,-1,-1\r\n"},
        {"negative by its revision", "KESTAL,0,0,-1\r\n"},
        {"not a number", "KESTAL,x,1,2\r\n"},
        {"no revision", "KESTAL,99,1\r\n"},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        server.serve(kListPath, answer);
        for (const bool showErrors : {true, false}) {
            env.messages.clear();
            // A marker value: it must still be 5 afterwards, which shows that a failed check
            // neither stores a version nor resets the old one to 0.
            gLatestProgramVersion = 5;
            checkLatest(showErrors, false);
            // Stops the test on a mismatch, because the next check reads the first message and
            // needs it to be there.
            ASSERT_EQ(env.messages.texts(), showErrors ? QStringList{kUnreachable} : QStringList());
            if (showErrors)
                EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Communication Trouble"));
            EXPECT_EQ(gLatestProgramVersion, 5);
        }
    }
    EXPECT_EQ(upgradeWindowsShown, 0);
}

TEST_F(VersionCheckTest, EveryProgramLineIsComparedAfterTheAnswerToTheLastOne) {
    // The first KESTAL line equals the running program and brings the notice, the second is two
    // revisions newer and brings the question. The TZ4 line is placed last to show when the rest
    // is read.
    server.serve(kListPath, programLine(0) + "\r\n" + programLine(2) + "\r\nTZ4,1,2,3\r\n");
    env.messages.onShow = [](const MessageRequest&) {
        // The rest of the list waits for the answer.
        EXPECT_EQ(gLatestTz4Version, 0);
    };
    // One answer for each box in the order they appear: Ok for the notice, No for the offer.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::No};
    checkLatest(true, false);
    EXPECT_EQ(env.messages.texts().size(), 2);
    EXPECT_EQ(gLatestTz4Version, 10203);
}

TEST_F(VersionCheckTest, AFailingLineEndsTheCheckAndKeepsEarlierVersions) {
    gLatestRemoteVersion = 777;
    // The NOVBRIDGE line has no revision and fails. TZ4 before it is already stored, and KVHS
    // after it is not reached, so the 777 set above stays.
    server.serve(kListPath, "TZ4,1,5,3\r\nNOVBRIDGE,2,1\r\nKVHS,2,0,1\r\n");
    checkLatest(false, true);
    EXPECT_EQ(gLatestTz4Version, 10503);
    EXPECT_EQ(gLatestNovBridgeVersion, 0);
    EXPECT_EQ(gLatestRemoteVersion, 777);
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // The same list again, now with errors shown: the failure that was silent before gives one
    // box.
    checkLatest(true, true);
    EXPECT_EQ(env.messages.texts(), QStringList{cannotConnect(QStringLiteral("Type mismatch"))});
    EXPECT_EQ(env.messages.shown()[0].title, programTitle());
}

// Port 0 lets the system pick a free port. The probe stops listening when it is destroyed on
// return, so a connection to the returned number should be refused.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct FailureCase {
    const char* name;
    bool showErrors;
};

class VersionFailureTest : public VersionCheckTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(VersionFailureTest, FailuresAreShownOnlyWhenAskedFor) {
    const bool showErrors = GetParam().showErrors;
    // A marker value that must outlast the three failed checks below.
    gLatestTz4Version = 10101;

    // Nothing listens: the server cannot be reached.
    setSetting(QString::fromLatin1(kWebServerUrlKey),
               QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    checkLatest(showErrors, false);
    // The server answers, but without the list.
    setSetting(QString::fromLatin1(kWebServerUrlKey), server.baseUrl());
    // No list has been served yet, so the server answers 404.
    checkLatest(showErrors, false);
    // The server takes the request and never answers: the deadline passes.
    HttpResponse silent;
    silent.silent = true;
    server.serve(kListPath, silent);
    // Has to be set up before the check, which does not return until the deadline has passed.
    shortGraceOnceLeftUnanswered();
    checkLatest(showErrors, false);

    // In the order of the three checks. The 404 is an answer, so it is worded with its cause and,
    // further down, has the Information icon where the unreachable server has Exclamation.
    const QStringList expected{kUnreachable, cannotConnect(QStringLiteral("404 Not Found")), kUnreachable};
    EXPECT_EQ(env.messages.texts(), showErrors ? expected : QStringList());
    if (showErrors) {
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Communication Trouble"));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(env.messages.shown()[1].icon, MessageIcon::Information);
    }
    EXPECT_EQ(gLatestTz4Version, 10101);
    EXPECT_TRUE(txtWeb().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shown, VersionFailureTest,
                         ::testing::Values(FailureCase{"shown", true}, FailureCase{"quiet", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionCheckTest, ACheckStartedDuringAnotherCancelsIt) {
    HttpResponse slow;
    slow.body = "TZ4,1,0,0\r\n";
    // The 11 bytes go out two at a time, which keeps the first check waiting long enough for the
    // second to start.
    slow.chunkBytes = 2;
    server.serve(kListPath, slow);
    bool nestedRan = false;
    // The timer is tied to this object and dropped with it, so the handler cannot run once the
    // local variables it refers to are gone.
    QObject trigger;
    // A second check from a handler that runs while the first one waits.
    QTimer::singleShot(0, &trigger, [&] {
        nestedRan = true;
        server.serve(kListPath, QByteArray("TZ4,2,0,0\r\n"));
        checkLatest(true, true);
    });
    checkLatest(true, true);
    EXPECT_TRUE(nestedRan);
    // The result is the nested check's 2,0,0. The outer check returns later but must not put its
    // own 10000 over it, nor report its cancelling as an error.
    EXPECT_EQ(gLatestTz4Version, 20000);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

}  // namespace
}  // namespace kestal::test

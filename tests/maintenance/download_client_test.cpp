/*
 * Runs DownloadClient against a loopback HTTP server and checks what it stores, reports and leaves
 * alone. A test first puts an answer on the server, then starts wGet(), whose return value says
 * only whether the download began. The outcome arrives through the event loop, so a test waits
 * until downloadBusy() is no longer kDownloadRunning before it looks at the result. It then
 * compares the client's counters and failure text, the files in the program folder, the requests
 * the server recorded and the message boxes shown. The fixture's download() does the start and the
 * wait in one step; tests that must act while a download runs call wGet() themselves.
 */
#include "download_client.h"
#include "support/refused_writes.h"
#include "support/test_signing_key.h"
#include "web_fixture.h"

#include <QRandomGenerator>

namespace kestal::test {
namespace {

const QString kFolder = QStringLiteral("/software/webupgd");

// The size is also the seed, so equal sizes give equal bytes and a failure can be repeated. Two
// calls with 5000 return the same content.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(size);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Keeps one client for the whole test, so its counters and last state carry over from one download
// to the next.
class DownloadClientTest : public WebFixture {
  protected:
    DownloadClientTest() {
        // Records only the received count of each signal; the second argument is ignored.
        QObject::connect(&client, &DownloadClient::progress,
                         [this](qint64 received, qint64) { progressSeen.append(received); });
    }

    // Starts a download into the program folder and waits until it ends.
    DownloadClient::StartResult download(const QString& name, int kind = kRequestGet,
                                         const WgetOptions& options = {}) {
        const DownloadClient::StartResult started =
            client.wGet(server.baseUrl() + kFolder, name, env.programFolder.path(), kind, options);
        // A refused start leaves nothing to wait for. The limit is ten times the stall time, so a
        // silent server is given up by the client before this wait runs out.
        if (started == DownloadClient::StartResult::Started)
            waitFor([this] { return client.downloadBusy() != kDownloadRunning; }, 10 * kDownloadStallMs);
        // This tells only how the start went. Whether the file was stored has to be read from
        // client.downloadBusy().
        return started;
    }

    DownloadClient client;
    QList<qint64> progressSeen;
};

TEST_F(DownloadClientTest, StoresASlowDownloadByteForByteWithTheRequestHeaders) {
    const QByteArray body = randomBytes(200000);
    HttpResponse slow;
    slow.body = body;
    // 200000 bytes in pieces of 16384 make 13 pieces, enough for the progress signal to come more
    // than twice.
    slow.chunkBytes = 16384;
    server.serve(kFolder + QStringLiteral("/Kivo Setup.bin"), slow);
    // An older file under the same name must be replaced as a whole, with none of its content left
    // over.
    writeFile(folderPath(QStringLiteral("Kivo Setup.bin")), "older and longer than nothing");

    ASSERT_EQ(download(QStringLiteral("Kivo Setup.bin")), DownloadClient::StartResult::Started);

    EXPECT_EQ(client.downloadBusy(), kDownloadStored);
    EXPECT_EQ(readFile(folderPath(QStringLiteral("Kivo Setup.bin"))), body);
    EXPECT_EQ(client.downloadLength(), body.size());
    EXPECT_EQ(client.downloadReceived(), body.size());
    EXPECT_GT(progressSeen.size(), 2);
    EXPECT_EQ(progressSeen.last(), body.size());
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("Kivo Setup.bin")});  // no temporary file left

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    // The space in the name is percent-encoded for the request, while the stored file keeps it.
    EXPECT_EQ(request.target, "/software/webupgd/Kivo%20Setup.bin");
    EXPECT_EQ(request.header("Accept"), "*.*, */*");
    EXPECT_EQ(request.header("User-Agent"), "KESTAL Upgrade Downloader");
    // The header is sent although it has no value, so its presence and its emptiness are checked
    // separately.
    EXPECT_TRUE(request.hasHeader("Referer"));
    EXPECT_EQ(request.header("Referer"), "");
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// An empty list of titles means that the failure shows no box at all and is known only from the
// client's state.
struct FailureCase {
    const char* name;
    HttpResponse response;
    QStringList messageTitles;
};

// A negative cutAt sends the body whole; otherwise the connection ends after that many body bytes,
// and reset chooses a reset over an ordinary close. The small pieces make even a short body arrive
// in several steps.
HttpResponse response(int status, const QByteArray& body, qint64 cutAt = -1, bool reset = false) {
    HttpResponse r;
    r.status = status;
    // Only 200 and 404 get a fitting reason phrase, so another status would need one added here.
    r.reason = status == 200 ? "OK" : "Not Found";
    r.body = body;
    r.closeAfterBodyBytes = cutAt;
    r.resetAtCut = reset;
    r.chunkBytes = 1000;
    return r;
}

// An error page that, as far as the client can tell, never ends.
HttpResponse endlessErrorPage() {
    // Starts from the endless body and changes only the status line.
    HttpResponse r = HttpResponse::endless();
    r.status = 404;
    r.reason = "Not Found";
    return r;
}

class DownloadFailureTest : public DownloadClientTest, public ::testing::WithParamInterface<FailureCase> {};

// Each row fails in its own way, yet the result on disk must be the same: the older file, byte for
// byte, and nothing beside it.
TEST_P(DownloadFailureTest, LeavesTheOlderFileUntouched) {
    server.serve(kFolder + QStringLiteral("/kivo.bin"), GetParam().response);
    const QByteArray older = "the older, good file";
    writeFile(folderPath(QStringLiteral("kivo.bin")), older);

    ASSERT_EQ(download(QStringLiteral("kivo.bin")), DownloadClient::StartResult::Started);

    EXPECT_EQ(client.downloadBusy(), kDownloadFailed);
    EXPECT_FALSE(client.lastFailure().isEmpty());
    EXPECT_EQ(readFile(folderPath(QStringLiteral("kivo.bin"))), older);
    // Comparing the complete listing also catches a temporary file that was left behind.
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("kivo.bin")});
    QStringList titles;
    for (const MessageRequest& shown : env.messages.shown())
        titles.append(shown.title);
    // A 404 is a quiet failure, while a connection cut in the middle of the body shows one box.
    // lastFailure() has a text in both cases.
    EXPECT_EQ(titles, GetParam().messageTitles);
    // An answer that never ends is not read to its end.
    EXPECT_LT(server.generatedBytesSent(), 32 * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadFailureTest,
    ::testing::Values(FailureCase{"not_found", response(404, "<!DOCTYPE HTML><html>Not Found</html>"), {}},
                      // The connection ends before the length the header announced.
                      FailureCase{"short_body",
                                  response(200, randomBytes(5000), 3000),
                                  {QStringLiteral("Connection Aborted!")}},
                      FailureCase{"dropped",
                                  response(200, randomBytes(5000), 3000, true),
                                  {QStringLiteral("Connection Aborted!")}},
                      FailureCase{"endless_error_page", endlessErrorPage(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A download the disk refuses (here a file-size limit) says which file and why, and leaves the older file
// whole and no temporary file.
TEST_F(DownloadClientTest, ADownloadTheDiskRefusesSaysWhyAndLeavesTheOlderFile) {
    const QByteArray body = randomBytes(200000);
    HttpResponse whole;
    whole.body = body;
    whole.chunkBytes = 16384;
    server.serve(kFolder + QStringLiteral("/kivo.bin"), whole);
    const QByteArray older = "the older, good file";
    writeFile(folderPath(QStringLiteral("kivo.bin")), older);
    {
        // The limit of 50000 bytes is hit partway through the 200000-byte body. The block ends it
        // right after the download, so that the checks below run without it.
        const FileSizeLimit limit(50000);
        ASSERT_EQ(download(QStringLiteral("kivo.bin")), DownloadClient::StartResult::Started);
    }
    EXPECT_EQ(client.downloadBusy(), kDownloadFailed);
    ASSERT_EQ(env.messages.shown().size(), 1);
    // The message names the file under its final name and gives the length of the whole body,
    // 200000, not the part that was written.
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral("Error in wGet 'File too large' writing chunk to %1. length: %2.")
                  .arg(folderPath(QStringLiteral("kivo.bin")))
                  .arg(body.size()));
    EXPECT_EQ(readFile(folderPath(QStringLiteral("kivo.bin"))), older);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("kivo.bin")});
}

TEST_F(DownloadClientTest, AStalledDownloadEndsWithOneMessage) {
    HttpResponse silent;
    // The server takes the request and sends nothing back, so it is the client's own stall limit
    // that has to end the download.
    silent.silent = true;
    server.serve(kFolder + QStringLiteral("/kivo.bin"), silent);
    shortGraceOnceLeftUnanswered();
    ASSERT_EQ(download(QStringLiteral("kivo.bin")), DownloadClient::StartResult::Started);
    EXPECT_EQ(client.downloadBusy(), kDownloadFailed);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Connection Aborted!"));
    // Only the opening of the text is compared, since the detail after the blank line is not fixed
    // here.
    EXPECT_TRUE(env.messages.shown()[0].text.startsWith(QStringLiteral("Error Connecting\r\n\r\n")));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
}

TEST_F(DownloadClientTest, UnreachableServerIsAConnectionError) {
    // Calls wGet() directly because download() can only address the test server. Port 1 on the
    // loopback address is expected to have no listener.
    client.wGet(QStringLiteral("http://127.0.0.1:1/software"), QStringLiteral("kivo.bin"),
                env.programFolder.path(), kRequestGet);
    waitFor([this] { return client.downloadBusy() != kDownloadRunning; }, kDownloadStallMs);
    EXPECT_EQ(client.downloadBusy(), kDownloadFailed);
    EXPECT_EQ(env.messages.shown().size(), 1);
    EXPECT_FALSE(QFile::exists(folderPath(QStringLiteral("kivo.bin"))));
}

TEST_F(DownloadClientTest, RefusesNamesThatLeaveTheFolder) {
    // Covers a step up, both kinds of path separator, a leading dot, the parent folder itself and
    // an empty name.
    for (const char* name : {"../kivo.bin", "sub/kivo.bin", "sub\\kivo.bin", ".hidden", "..", ""}) {
        EXPECT_EQ(download(QString::fromLatin1(name)), DownloadClient::StartResult::UnsafeName) << name;
        // The same names are tried as the name to store under. An empty one is allowed there and
        // means that no other name was chosen, so that download starts.
        EXPECT_EQ(download(QStringLiteral("kivo.bin"), kRequestGet, {QString::fromLatin1(name), false}),
                  name[0] ? DownloadClient::StartResult::UnsafeName : DownloadClient::StartResult::Started)
            << name;
    }
    // The folder is asked for below kestal.ini, and a folder that cannot be made is reported by
    // the start itself, not later as a failed download.
    EXPECT_EQ(client.wGet(server.baseUrl(), QStringLiteral("kivo.bin"),
                          folderPath(QStringLiteral("kestal.ini/x")), kRequestGet),
              DownloadClient::StartResult::FolderFailed);
}

TEST_F(DownloadClientTest, CreatesTheFolderAndIgnoresASecondStartWhileBusy) {
    // 6000 bytes in pieces of 1000 keep the transfer in several steps.
    HttpResponse slow = response(200, randomBytes(6000));
    server.serve(kFolder + QStringLiteral("/TZ4_V153e.hex"), slow);
    const QString folder = folderPath(QStringLiteral("firmware"));
    // download() would wait for the end, and the second start needs the first one still running.
    // No events are processed between the two calls, so it is.
    ASSERT_EQ(client.wGet(server.baseUrl() + kFolder, QStringLiteral("TZ4_V153e.hex"), folder, kRequestGet),
              DownloadClient::StartResult::Started);
    EXPECT_EQ(client.wGet(server.baseUrl() + kFolder, QStringLiteral("other.hex"), folder, kRequestGet),
              DownloadClient::StartResult::Busy);
    waitFor([this] { return client.downloadBusy() != kDownloadRunning; }, kDownloadStallMs);
    EXPECT_EQ(client.downloadBusy(), kDownloadStored);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("TZ4_V153e.hex")});
    // The refused start must leave no trace: the server saw one request, and the folder holds only
    // the first file.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(DownloadClientTest, HeadReadsTheLengthOnlyAndLengthStaysWhenAnAnswerGivesNone) {
    server.serve(kFolder + QStringLiteral("/kivo.bin"), randomBytes(1234));
    // A kind of 0 sends HEAD, so the length comes from the header and no body follows.
    ASSERT_EQ(download(QStringLiteral("kivo.bin"), 0), DownloadClient::StartResult::Started);
    // kDownloadStored here means only that the request ended well; the folder stays empty.
    EXPECT_EQ(client.downloadBusy(), kDownloadStored);
    EXPECT_EQ(client.downloadLength(), 1234);
    EXPECT_EQ(server.requests()[0].method, "HEAD");
    EXPECT_TRUE(folderFiles().isEmpty());

    HttpResponse noLength;
    noLength.body = "abc";
    noLength.sendContentLength = false;
    server.serve(kFolder + QStringLiteral("/other.bin"), noLength);
    ASSERT_EQ(download(QStringLiteral("other.bin")), DownloadClient::StartResult::Started);
    EXPECT_EQ(client.downloadBusy(), kDownloadStored);
    EXPECT_EQ(readFile(folderPath(QStringLiteral("other.bin"))), "abc");
    // Still the 1234 of the earlier HEAD, although this file has 3 bytes. An answer without a
    // length leaves the old value, so it cannot be taken for the size of the latest file.
    EXPECT_EQ(client.downloadLength(), 1234);
}

TEST_F(DownloadClientTest, ABodyMentioningContentTypeIsStoredWhole) {
    // The body imitates the end of a header block, with a Content-Type line and a blank line. A
    // client that looked for the header's end in the data would lose everything up to that point.
    const QByteArray body = "line one\r\nContent-Type: text/plain\r\n\r\nafter the blank line\r\n";
    server.serve(kFolder + QStringLiteral("/notes.txt"), body);
    ASSERT_EQ(download(QStringLiteral("notes.txt")), DownloadClient::StartResult::Started);
    EXPECT_EQ(readFile(folderPath(QStringLiteral("notes.txt"))), body);
}

TEST_F(DownloadClientTest, AFileWithItsSignatureIsStoredTogetherOrNotAtAll) {
    const QByteArray program = randomBytes(3000);
    server.serve(kFolder + QStringLiteral("/kivoUpgrade.exe"), program);
    writeFile(folderPath(QStringLiteral("kivoUpgrade")), "older");

    // No signature on the server: neither file is stored.
    ASSERT_EQ(download(QStringLiteral("kivoUpgrade.exe"), kRequestGet, {QStringLiteral("kivoUpgrade"), true}),
              DownloadClient::StartResult::Started);
    // The program itself was there to fetch, but the missing signature makes the whole download
    // fail.
    EXPECT_EQ(client.downloadBusy(), kDownloadFailed);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("kivoUpgrade")});
    EXPECT_EQ(readFile(folderPath(QStringLiteral("kivoUpgrade"))), "older");

    // These 64 bytes are no real signature. That is enough here, because the options ask for the
    // signature to be stored along with the file, not for it to be checked.
    server.serve(kFolder + QStringLiteral("/kivoUpgrade.exe.sig"), QByteArray(64, 's'));
    // Drops what the first attempt recorded, so that last() below belongs to the second.
    progressSeen.clear();
    ASSERT_EQ(download(QStringLiteral("kivoUpgrade.exe"), kRequestGet, {QStringLiteral("kivoUpgrade"), true}),
              DownloadClient::StartResult::Started);
    EXPECT_EQ(client.downloadBusy(), kDownloadStored);
    EXPECT_EQ(readFile(folderPath(QStringLiteral("kivoUpgrade"))), program);
    // On the server the signature is named after the requested file, kivoUpgrade.exe.sig, but on
    // disk it takes the stored name, kivoUpgrade.sig.
    EXPECT_EQ(readFile(folderPath(QStringLiteral("kivoUpgrade.sig"))), QByteArray(64, 's'));
    // Progress and counters are the program's, not the signature's.
    EXPECT_EQ(client.downloadReceived(), program.size());
    EXPECT_EQ(progressSeen.last(), program.size());
}

TEST_F(DownloadClientTest, AbortStopsTheDownloadAndStoresNothing) {
    HttpResponse silent;
    silent.silent = true;
    server.serve(kFolder + QStringLiteral("/kivo.bin"), silent);
    ASSERT_EQ(client.wGet(server.baseUrl() + kFolder, QStringLiteral("kivo.bin"), env.programFolder.path(),
                          kRequestGet),
              DownloadClient::StartResult::Started);
    // Waits for the request to reach the server, so that the abort meets a download that is really
    // under way.
    waitFor([this] { return !server.requests().isEmpty(); }, 2000);
    client.wGetAbort();
    // The state changes within wGetAbort() itself, before further events are processed.
    EXPECT_EQ(client.downloadBusy(), kDownloadFailed);
    // Events left over from the closed connection get their chance to run, and they must bring
    // neither a file nor a box.
    processPendingEvents();
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(DownloadClientTest, AVerifiedDownloadIsStoredOnlyWhenWholeSignedAndWithinItsLimits) {
    TestSigningKey key;
    key.install();
    const QByteArray firmware = randomBytes(30000);
    const QString file = kFolder + QStringLiteral("/fw.hex");
    struct Case {
        const char* name;
        HttpResponse answer;
        QByteArray signature;
        QString failure;  // empty: stored
    };
    // Announces no length and sends pieces of 1000 bytes, so the limit of 20000 can only be
    // noticed while the body arrives.
    HttpResponse withoutLength{200, "OK", firmware, {}, false, 1000};
    // Announces 40001 bytes and closes before sending one, so this refusal has to come from the
    // header alone.
    HttpResponse longerThanSaid{200, "OK", firmware, {{"Content-Length", "40001"}}};
    longerThanSaid.closeAfterBodyBytes = 0;
    // Each refused row has one thing wrong. The 203 answer carries a correct signature, and the
    // wrong signature is a genuine one made over only the first 100 bytes.
    const Case cases[] = {
        {"signed", {200, "OK", firmware}, key.sign(firmware), {}},
        {"wrong signature",
         {200, "OK", firmware},
         key.sign(firmware.left(100)),
         "the signature does not match the configured key"},
        {"status 203",
         {203, "Non-Authoritative Information", firmware},
         key.sign(firmware),
         "the server answered with status 203"},
        {"too many bytes", withoutLength, key.sign(firmware),
         "the file is too large (more than 20000 bytes)"},
        {"too long a length", longerThanSaid, key.sign(firmware),
         "the file is too large (more than 20000 bytes)"},
    };
    WgetOptions options;
    options.verified = true;
    options.onlyStatus200 = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A limit of 0 means none: the 30000 bytes of the signed case pass with it, though they
        // would exceed the 20000 used for the size cases.
        options.maxBytes = c.failure.contains(QLatin1String("too large")) ? 20000 : 0;
        const QByteArray older = "an older file";
        writeFile(folderPath(QStringLiteral("fw.hex")), older);
        // The first case stores a signature file. Unless it is removed, the later listings, which
        // expect fw.hex alone, would fail.
        QFile::remove(folderPath(QStringLiteral("fw.hex.sig")));
        server.serve(file, c.answer);
        server.serve(file + QStringLiteral(".sig"), c.signature);
        ASSERT_EQ(download(QStringLiteral("fw.hex"), kRequestGet, options),
                  DownloadClient::StartResult::Started);
        EXPECT_EQ(client.lastFailure(), c.failure);
        // A verified download shows no box of its own. The client keeps the reason in
        // lastFailure() and marks it as not yet reported, leaving it to the caller to tell the
        // user.
        EXPECT_FALSE(client.failureReported());
        if (c.failure.isEmpty()) {
            EXPECT_EQ(client.downloadBusy(), kDownloadStored);
            EXPECT_EQ(readFile(folderPath(QStringLiteral("fw.hex"))), firmware);
            EXPECT_EQ(folderFiles(), (QStringList{"fw.hex", "fw.hex.sig"}));
        } else {
            EXPECT_EQ(client.downloadBusy(), kDownloadFailed);
            EXPECT_EQ(readFile(folderPath(QStringLiteral("fw.hex"))), older);
            EXPECT_EQ(folderFiles(), QStringList{"fw.hex"});
        }
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

}  // namespace
}  // namespace kestal::test

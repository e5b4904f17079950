// The bridge web-site window: the request the bridge's web server gets, byte for byte, against a
// loopback listener; what the bridge's answer, its silence or an unanswered connection tell the user;
// and the page image fetched with its signature from a loopback web server.
#include "bridge_seams.h"
#include "bridge_web_site_request.h"
#include "bridge_web_site_upload.h"
#include "bridge_web_site_window.h"
#include "bridge_window_fixture.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/bridge_state.h"
#include "maintenance/web_settings.h"
#include "shell/device_identity.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/test_signing_key.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>

namespace kestal::test {
namespace {

const QString kUploadPath = QStringLiteral("/mpfsupload");
const QString kNovImagePath = QStringLiteral("/software/bridge/NOVIMG.bin");
// What may be on its way (socket buffers of both ends, the network layer's) when the program stops.
constexpr qint64 kInFlight = 32 * 1024 * 1024;

// Every byte value, so that nothing on the way may change one.
QByteArray fixtureImage(int size) {
    QByteArray bytes(size, '\0');
    // 7 and 256 share no factor, so any 256 bytes in a row hold each value once: 0, 7, 14 up to
    // 252, then 3. The 1000-byte images therefore cover every value, the 64-byte ones only 64
    // different values.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}

// A listener whose queue of pending connections is full: a further connection is never answered.
class UnansweredListener {
  public:
    UnansweredListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one at bind;
        // getsockname then reads it back for port().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Nothing here calls accept, so this one connection stays in the queue and takes its only
        // place. It has to be made before the program's own attempt, which would otherwise get the
        // place and connect.
        filler_.connectToHost(QStringLiteral("127.0.0.1"), port_);
        filler_.waitForConnected(5000);
    }
    ~UnansweredListener() { ::close(fd_); }
    quint16 port() const { return port_; }
    // A test checks this first: if the filler did not connect, the queue still has room and a
    // timeout test on this port would prove nothing.
    bool filled() const { return filler_.state() == QAbstractSocket::ConnectedState; }

  private:
    int fd_ = -1;
    quint16 port_ = 0;
    QTcpSocket filler_;
};

// Drives the upload window through its own controls and checks three sides of it: what the
// loopback `server` received, what `env.messages` recorded and what the controls show. Tests set
// the globals gBridgeAddress and gBridgeType themselves before they click.
class BridgeWebSiteTest : public BridgeWindowFixture {
  protected:
    // The key is in place before any test body runs, so answers signed with `key.sign` can pass
    // the download's check. A test that wants no key has to clear the setting afterwards.
    BridgeWebSiteTest() { key.install(); }

    WebSiteUploadWindow* open() {
        bridgeSeams().showWebSiteUpload();
        auto* window = WindowRegistry::loaded<WebSiteUploadWindow>();
        // An ASSERT cannot be used in a function that returns a value, so a missing window is only
        // recorded here and the caller gets null.
        EXPECT_NE(window, nullptr);
        return window;
    }
    QLineEdit* box(const QWidget* window, const char* name) const {
        return control<QLineEdit>(window, QString::fromLatin1(name));
    }
    QString boxText(const QWidget* window, const char* name) const {
        // Request and answer are shown in multi-line boxes, which the general text() helper is not
        // asked about; every other control falls through to it.
        const auto* large = window->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
        return large ? large->toPlainText() : text(window, QString::fromLatin1(name));
    }
    // This only names the folder. Tests that write into it create it first, and one puts a plain
    // file in its place.
    QString firmwareFolder() const {
        return QDir(env.programFolder.path()).filePath(QStringLiteral("firmware"));
    }
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = programFile(name);
        // Opening for writing empties an existing file but makes no folder, so a name such as
        // firmware/NOVIMG.bin needs its folder beforehand. The file is closed when the function
        // returns, before the program reads it.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        // A missing or unreadable file gives empty bytes, which then differ from any image a test
        // expects.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Clicks a button and waits until a message box has been shown.
    void clickAndWaitForMessage(const QWidget* window, const QString& button) {
        // Counted before the click, so a box that appears during the click itself is not missed.
        // Waiting for growth instead of a non-empty list lets callers keep earlier boxes. A
        // timeout is not reported here; the caller's checks on the messages catch it.
        const qsizetype before = env.messages.shown().size();
        click(window, button);
        waitFor([&] { return env.messages.shown().size() > before; }, 120000);
    }
    // An upload through the window, waiting until its attempt has ended.
    void upload(const QWidget* window, const QString& file, const QString& url) {
        box(window, "txtUploadFile")->setText(file);
        box(window, "txtUrl")->setText(url);
        clickAndWaitForMessage(window, QStringLiteral("cmdUpload"));
        // The box can appear while the attempt is still finishing, and a click during a running
        // attempt is refused. Waiting for its end lets a loop start the next case at once. The
        // window must own a WebSiteUpload, since the pointer is used unchecked.
        const auto* attempt = window->findChild<WebSiteUpload*>();
        waitFor([&] { return !attempt->isRunning(); }, 120000);
    }
    QString localUrl(const QString& host, const QString& rest = QStringLiteral("/mpfsupload")) const {
        // The port is the loopback server's, whatever the host. A test can thus name a host that
        // does not exist and still reach the server once the program replaces that host.
        return QStringLiteral("http://%1:%2%3").arg(host).arg(server.port()).arg(rest);
    }

    TestSigningKey key;
};

TEST(WebSiteRequestTest, TheRequestKeepsTheBridgesLayout) {
    // A fixed boundary instead of a random one makes the whole request predictable down to the
    // last byte.
    const QByteArray boundary(32, 'B');
    const QByteArray file = fixtureImage(1000);
    const QByteArray request =
        buildMultipartRequest(file, parseUrl(QStringLiteral("http://10.0.0.5:8080/mpfsupload")),
                              kWebSiteFieldName, kWebSiteUploadFileName, kWebSiteMimeType, boundary);
    const QByteArray body = "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Image.bin\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n" +
                            file + "\r\n--" + boundary + "--";
    // Content-Length counts the body alone: 34 bytes of opening boundary, 69 for the disposition
    // line with its line ends, 42 for the type line and the blank line, 1000 of file and 38 of
    // closing boundary, together 1183. The request line keeps its question mark even without a
    // query, and the Host line leaves out port 8080.
    EXPECT_EQ(request,
              "POST /mpfsupload? HTTP/1.0\r\nHost: 10.0.0.5\r\n"
              "Content-Type: multipart/form-data, boundary=" +
                  boundary + "\r\nContent-Length: 1183\r\n\r\n" + body);

    struct Case {
        const char* url;
        const char* mimeType;
        const char* expectedStart;
        const char* expectedPart;
    };
    // The first address has no path and becomes "/?"; the second brings its own query, which is
    // kept. An empty MIME type still leaves its header line, with the blank after the colon.
    const Case cases[] = {
        {"http://bridge", "x/y", "POST /? HTTP/1.0\r\nHost: bridge\r\n", "Content-Type: x/y\r\n\r\n"},
        {"http://a.b/up/load?v=2", "", "POST /up/load?v=2 HTTP/1.0\r\nHost: a.b\r\n",
         "Content-Type: \r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QByteArray built =
            buildMultipartRequest("", parseUrl(QString::fromLatin1(c.url)), kWebSiteFieldName,
                                  kWebSiteUploadFileName, QString::fromLatin1(c.mimeType), boundary);
        EXPECT_TRUE(built.startsWith(c.expectedStart)) << built.toStdString();
        EXPECT_TRUE(built.contains(c.expectedPart));
        // The first blank line ends the request's headers; the next one belongs to the part inside
        // the body. Adding 4 steps over the two line ends, so the rest is exactly what
        // Content-Length must count.
        const qsizetype bodyStart = built.indexOf("\r\n\r\n") + 4;
        EXPECT_TRUE(
            built.contains("Content-Length: " + QByteArray::number(built.size() - bodyStart) + "\r\n"));
    }
}

TEST(WebSiteRequestTest, BoundariesAreFreshDigitsAndLetters) {
    const QByteArray first = makeBoundary(kWebSiteBoundaryLength);
    const QByteArray second = makeBoundary(kWebSiteBoundaryLength);
    EXPECT_EQ(first.size(), 32);
    EXPECT_NE(first, second);
    // isLetterOrNumber alone would also accept accented Latin-1 letters such as 0xE9, so the
    // second condition keeps the boundary within ASCII.
    for (const char c : first + second)
        EXPECT_TRUE(QChar::fromLatin1(c).isLetterOrNumber() && uchar(c) < 128) << c;
}

TEST(WebSiteRequestTest, OnlyAFourPartAddressReplacesTheHost) {
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.20", true},  {"0.0.0.0", true},    {"10.0.0.300", false},
        {"bridge.local", false}, {"1.2.3", false},     {"1.2.3.4.5", false},
        {"a.b.c.d", true},       {"10.-1.0.1", false}, {"", false},
        {"192.168.1.20x", true},
    };
    for (const auto& [address, replaces] : cases)
        EXPECT_EQ(isBridgeHostAddress(QString::fromLatin1(address)), replaces) << address;
}

TEST(WebSiteRequestTest, AnswersAndProgressTexts) {
    // Each number brings its own leading blank, which is why the text starts with one and two
    // stand after "of".
    EXPECT_EQ(webSiteProgressText(1024, 53248), " 1024 of  53248 bytes.");
    EXPECT_EQ(webSiteUploadUrl(QStringLiteral("KVBridge.LAN")), "http://kvbridge.lan/mpfsupload");
    // The code must be the second word, after the HTTP version, and have three digits: 2000 is
    // refused though it begins with a 2, and "200 OK" lacks the version. A missing reason phrase,
    // as in the 204 line, does no harm, and redirects count as accepted.
    const std::pair<const char*, bool> lines[] = {
        {"HTTP/1.0 200 OK", true},
        {"HTTP/1.1 302 Found", true},
        {"HTTP/1.0 204", true},
        {"HTTP/1.0 500 Error", false},
        {"HTTP/1.0 404 Not Found", false},
        {"200 OK", false},
        {"HTTP/1.0 2000 Odd", false},
        {"", false},
    };
    for (const auto& [line, accepted] : lines)
        EXPECT_EQ(isAcceptingStatusLine(line), accepted) << line;
    // The status line ends at the first line end; an answer without one comes back whole and can
    // then be quoted to the user as it is.
    EXPECT_EQ(answerStatusLine("HTTP/1.0 200 OK\r\nServer: x\r\n"), "HTTP/1.0 200 OK");
    EXPECT_EQ(answerStatusLine("garbage"), "garbage");
}

TEST_F(BridgeWebSiteTest, TheWindowOpensWithItsControlsAndTheBridgesUploadAddress) {
    // The stored name has capitals on purpose: the address box must show it in lower case, with
    // the scheme and the upload path around it.
    setConfig(QStringLiteral("config4"), QStringLiteral("KVBridge.LAN"));
    WebSiteUploadWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Bridge Web Site Updater");
    EXPECT_EQ(boxText(window, "txtUrl"), "http://kvbridge.lan/mpfsupload");
    EXPECT_EQ(boxText(window, "txtName"), "file");
    EXPECT_EQ(boxText(window, "txtMIMEType"), "application/octet-stream");
    EXPECT_EQ(boxText(window, "lblFile"), "File to upload:");
    EXPECT_EQ(boxText(window, "Command1"), "....");
    EXPECT_EQ(boxText(window, "cmdUpload"), "&Upload");
    EXPECT_EQ(boxText(window, "lblStatus"), "");
    EXPECT_EQ(box(window, "txtUploadFile")->toolTip(), "Path of the File to Upload");
    EXPECT_EQ(control<QPushButton>(window, QStringLiteral("cmdDownload"))->toolTip(),
              "Get new image file from the Web");
    // Only the file, its buttons, the bar and the status lie in the visible area.
    const QRect visible = window->rect();
    for (const char* name :
         {"lblFile", "txtUploadFile", "Command1", "cmdDownload", "cmdUpload", "ProgressBar1", "lblStatus"})
        EXPECT_TRUE(visible.contains(control<QWidget>(window, QString::fromLatin1(name))->geometry()))
            << name;
    for (const char* name : {"lblUrl", "txtUrl", "lblName", "txtName", "lblMIMEType", "txtMIMEType",
                             "lblRequest", "txtRequest", "lblResponse", "txtResponse"})
        EXPECT_FALSE(visible.intersects(control<QWidget>(window, QString::fromLatin1(name))->geometry()))
            << name;
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(QLatin1Char('|')).toStdString();
    // The picture is for looking at only. Its result is not checked, so a folder that cannot be
    // written does not fail the test.
    window->grab().save(QStringLiteral("/tmp/frmWebSiteUpload.png"));

    // A label's click puts the focus into its box with the whole text selected.
    QApplication::setActiveWindow(window);
    // The click is delivered to the label itself, so it arrives although the label lies outside
    // the visible area.
    QTest::mouseClick(control<QLabel>(window, QStringLiteral("lblName")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // A widget has the focus only while its window is the active one, hence the activation before
    // the click.
    EXPECT_TRUE(box(window, "txtName")->hasFocus());
    EXPECT_EQ(box(window, "txtName")->selectedText(), "file");
}

TEST_F(BridgeWebSiteTest, TheBridgeGetsTheRequestByteForByte) {
    server.serve(kUploadPath, QByteArray("<html>done</html>"));
    const QByteArray image = fixtureImage(1000);
    // The local name differs from the "Image.bin" expected in the request, which shows that the
    // file's own name is not sent.
    const QString file = writeFile(QStringLiteral("site image.bin"), image);
    struct Case {
        const char* bridgeAddress;
        QString url;
        QByteArray requestLine;
    };
    // Names under .invalid never resolve, so the first case can reach the server only if the
    // bridge's address really took the host's place. In the other two the URL already names the
    // loopback address, and replacing it would make the upload miss the server.
    const Case cases[] = {
        // The connected bridge's address takes the place of the URL's host; the URL's port stays.
        {"127.0.0.1", localUrl(QStringLiteral("bridge.invalid")), "POST /mpfsupload? HTTP/1.0"},
        // A name or an impossible address leaves the URL's host.
        {"bridge.local", localUrl(QStringLiteral("127.0.0.1"), QStringLiteral("/mpfsupload?a=1")),
         "POST /mpfsupload?a=1 HTTP/1.0"},
        {"10.0.0.300", localUrl(QStringLiteral("127.0.0.1")), "POST /mpfsupload? HTTP/1.0"},
    };
    WebSiteUploadWindow* window = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bridgeAddress);
        gBridgeAddress = QString::fromLatin1(c.bridgeAddress);
        env.messages.clear();
        // The server keeps the requests of all passes, so the new one is recognised by the count
        // growing by exactly one. A repeated send would fail here too.
        const qsizetype before = server.requests().size();
        upload(window, file, c.url);
        ASSERT_EQ(server.requests().size(), before + 1) << env.messages.texts().join('|').toStdString();
        const HttpRequest& request = server.requests().last();
        const QByteArray contentType = request.header("Content-Type");
        ASSERT_TRUE(contentType.startsWith("multipart/form-data, boundary="));
        // The boundary is new for each request, so it is taken from the header and put into the
        // expected bytes. The comparison then still proves that the body uses the same boundary as
        // the header announces.
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
        EXPECT_EQ(boundary.size(), 32);
        const QByteArray expected =
            c.requestLine + "\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data, boundary=" + boundary +
            "\r\nContent-Length: 1183\r\n\r\n--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Image.bin\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            image + "\r\n--" + boundary + "--";
        // `received` is compared whole, so an extra header, a changed line end or a single altered
        // image byte fails the test.
        EXPECT_EQ(request.received, expected);
        EXPECT_TRUE(boxText(window, "txtRequest").startsWith(QString::fromLatin1(c.requestLine)));
        EXPECT_EQ(control<QProgressBar>(window, QStringLiteral("ProgressBar1"))->value(), 100);
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, "Web site update complete.");
        EXPECT_EQ(env.messages.shown()[0].title, "Status");
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
        // Success is announced without waiting for the answer's body to be shown, so the answer
        // box needs a wait of its own before its text is compared.
        waitFor([&] { return boxText(window, "txtResponse").contains("done"); }, 10000);
        EXPECT_TRUE(boxText(window, "txtResponse").startsWith("HTTP/1.1 200 OK\n"));
        EXPECT_TRUE(boxText(window, "txtResponse").endsWith("<html>done</html>"));
    }
}

TEST_F(BridgeWebSiteTest, OnlyAnAcceptingAnswerIsTakenForSuccess) {
    const QString file = writeFile(QStringLiteral("image.bin"), fixtureImage(64));
    WebSiteUploadWindow* window = open();
    struct Case {
        const char* name;
        HttpResponse response;
        const char* message;
    };
    HttpResponse silent;
    silent.silent = true;
    // The redirect stands last because the icon check after the loop looks at the box that the
    // last pass left behind.
    const Case cases[] = {
        {"refused", HttpResponse{500, "Internal Error", "no"},
         "The bridge did not take the web site: HTTP/1.1 500 Internal Error"},
        {"silent", silent, "The bridge did not answer."},
        {"redirect", HttpResponse{303, "See Other"}, "Web site update complete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve(kUploadPath, c.response);
        // A bridge that stays silent leaves only the answer's deadline to wait for once it has the request.
        repliesExpected();
        // The hook stays installed after the pass that set it, so it holds its own copy of the
        // flag; the next pass replaces it. onlyDeadlinesRemain() is called only once the request
        // has arrived, and repliesExpected() comes before every upload because an earlier pass may
        // have been the silent one.
        server.onRequest = [this, silent = c.response.silent](const HttpRequest&) {
            if (silent)
                onlyDeadlinesRemain();
        };
        env.messages.clear();
        upload(window, file, localUrl(QStringLiteral("127.0.0.1")));
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, c.message);
    }
    // The messages are cleared in each pass, so this is the redirect's box: a 303 is reported as
    // plainly as a 200.
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
}

TEST_F(BridgeWebSiteTest, AnAnswerThatNeverEndsIsKeptOnlyUpToItsBound) {
    server.serve(kUploadPath, HttpResponse::endless());
    const QString file = writeFile(QStringLiteral("image.bin"), fixtureImage(64));
    WebSiteUploadWindow* window = open();
    upload(window, file, localUrl(QStringLiteral("127.0.0.1")));
    // The status line alone decides on success, so the upload is reported complete although the
    // answer's body never finishes.
    EXPECT_EQ(env.messages.texts(), QStringList{"Web site update complete."});
    const QString shown = boxText(window, "txtResponse");
    EXPECT_TRUE(shown.startsWith("HTTP/1.1 200 OK\n"));
    EXPECT_LE(shown.size(), kMaxWebSiteAnswerBytes);
    // The lower limit shows that the answer was really collected up to about its bound and not
    // dropped after the first piece.
    EXPECT_GT(shown.size(), kMaxWebSiteAnswerBytes / 2);
    // What the server managed to send stays below the allowance for buffers, so the program
    // stopped reading instead of reading on and throwing the rest away.
    EXPECT_LT(server.generatedBytesSent(), kInFlight);
}

TEST_F(BridgeWebSiteTest, UploadIsRefusedWhileAnAttemptRunsAndWorksAgainAfterIt) {
    HttpResponse silent;
    silent.silent = true;
    server.serve(kUploadPath, silent);
    const QString file = writeFile(QStringLiteral("image.bin"), fixtureImage(64));
    WebSiteUploadWindow* window = open();
    // The boxes are filled by hand because upload() would wait for the end of the attempt, and
    // this test needs it still running.
    box(window, "txtUploadFile")->setText(file);
    box(window, "txtUrl")->setText(localUrl(QStringLiteral("127.0.0.1")));
    click(window, QStringLiteral("cmdUpload"));
    // Once the request has arrived, the attempt is surely under way and waiting for its answer, so
    // the second click falls in the middle of it.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }, 10000));
    // The bridge stays silent.
    onlyDeadlinesRemain();
    click(window, QStringLiteral("cmdUpload"));
    // The refused click must do nothing at all: no second request within half a second, and no
    // message box either.
    EXPECT_FALSE(waitFor([&] { return server.requests().size() > 1; }, 500));
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // The bridge's silence ends the attempt at its deadline; then Upload works again.
    ASSERT_TRUE(waitFor([&] { return !env.messages.shown().isEmpty(); }, kWebSiteAnswerWaitMs + 1000));
    EXPECT_EQ(env.messages.texts(), QStringList{"The bridge did not answer."});
    server.serve(kUploadPath, QByteArray("ok"));
    repliesExpected();
    env.messages.clear();
    // The boxes still hold the file and address from the first attempt, so a click is enough.
    clickAndWaitForMessage(window, QStringLiteral("cmdUpload"));
    // Two requests in all: the first attempt and this one. A refused click that had only been
    // queued would make it three.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(env.messages.texts(), QStringList{"Web site update complete."});
}

TEST_F(BridgeWebSiteTest, AConnectionNotMadeInTimeIsAbandoned) {
    UnansweredListener listener;
    ASSERT_TRUE(listener.filled());
    env.clock.setGraceMs(40);
    const QString file = writeFile(QStringLiteral("image.bin"), fixtureImage(64));
    WebSiteUploadWindow* window = open();
    // Time is read from the program's clock, the one its deadlines are measured on, and not from
    // the wall clock.
    const qint64 start = env.clock.nowMs();
    upload(window, file, QStringLiteral("http://127.0.0.1:%1/mpfsupload").arg(listener.port()));
    const qint64 waited = env.clock.nowMs() - start;
    // Both limits matter: giving up early would abandon a slow bridge, while giving up late would
    // leave the user waiting. upload() returns only when the attempt has ended, so the whole wait
    // is covered.
    EXPECT_GE(waited, kWebSiteConnectWaitMs);
    EXPECT_LT(waited, kWebSiteConnectWaitMs + 1000);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Request timed out.");
    EXPECT_EQ(env.messages.shown()[0].title, "Timeout");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    // The request box stays empty, since no connection was made over which a request could go.
    EXPECT_EQ(boxText(window, "txtRequest"), "");
}

TEST_F(BridgeWebSiteTest, WhatCannotBeSentIsToldAndNothingIsSent) {
    WebSiteUploadWindow* window = open();
    const QString file = writeFile(QStringLiteral("image.bin"), fixtureImage(64));
    const QString pipe = programFile(QStringLiteral("pipe.bin"));
    // A pipe that nobody writes to: simply opening it for reading would block the program, so the
    // upload has to recognise that it is not an ordinary file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString file;
        QString url;
        const char* text;  // empty: the system's words
        const char* title;
        MessageIcon icon;
    };
    // The cases that fail before connecting give a critical box. The refused connection gets an
    // exclamation instead; it relies on nothing listening on port 1 of this machine.
    const Case cases[] = {
        {"no file", QString(), localUrl(QStringLiteral("127.0.0.1")), "No File Chosen", "ERROR",
         MessageIcon::Critical},
        {"no host", file, QStringLiteral("http:///mpfsupload"), "Invalid Host", "ERROR",
         MessageIcon::Critical},
        {"unreadable file", programFile(QStringLiteral("missing.bin")), localUrl(QStringLiteral("127.0.0.1")),
         "", "ERROR", MessageIcon::Critical},
        // Neither is read: the pipe would wait for a writer, the device never ends.
        {"a pipe", pipe, localUrl(QStringLiteral("127.0.0.1")), "", "ERROR", MessageIcon::Critical},
        {"a device", QStringLiteral("/dev/zero"), localUrl(QStringLiteral("127.0.0.1")), "", "ERROR",
         MessageIcon::Critical},
        {"refused connection", file, QStringLiteral("http://127.0.0.1:1/mpfsupload"), "", "ERROR",
         MessageIcon::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.messages.clear();
        // upload() serves here as well: each refusal shows a box, and the wait for the attempt's
        // end returns at once when none is running.
        upload(window, c.file, c.url);
        ASSERT_EQ(env.messages.shown().size(), 1);
        // The system's wording varies, so for those cases it is only required that the box says
        // something.
        if (*c.text)
            EXPECT_EQ(env.messages.shown()[0].text, c.text);
        else
            EXPECT_FALSE(env.messages.shown()[0].text.isEmpty());
        EXPECT_EQ(env.messages.shown()[0].title, c.title);
        EXPECT_EQ(env.messages.shown()[0].icon, c.icon);
    }
    // Requests are not cleared between the cases, so this covers all of them together.
    EXPECT_TRUE(server.requestsFor(kUploadPath).isEmpty());
}

TEST_F(BridgeWebSiteTest, TheFileButtonOffersImageFiles) {
    WebSiteUploadWindow* window = open();
    dialogs.choose(QStringLiteral("/images/site.bin"));
    click(window, QStringLiteral("Command1"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].filter, "Image Files (*.bin)");
    EXPECT_TRUE(dialogs.shown()[0].fileMustExist);
    EXPECT_EQ(boxText(window, "txtUploadFile"), "/images/site.bin");
    // A cancelled dialog must leave the earlier choice alone and not empty the box.
    dialogs.cancel();
    click(window, QStringLiteral("Command1"));
    EXPECT_EQ(boxText(window, "txtUploadFile"), "/images/site.bin");
}

// Only the folder's sync refused, after the image took its name: it is in place, whole, and offered for
// the upload; the words say only that its lasting through a power loss is not assured.
TEST_F(BridgeWebSiteTest, ADownloadedImageWhoseFolderSyncIsRefusedIsPlacedAndSaidToBeNotAssured) {
    const QByteArray image = fixtureImage(5000);
    QDir().mkpath(firmwareFolder());
    const QString local = QDir(firmwareFolder()).filePath(QStringLiteral("NOVIMG.bin"));
    // The signature is fetched from the image's own address with ".sig" added, so both have to be
    // served.
    server.serve(kNovImagePath, image);
    server.serve(kNovImagePath + ".sig", key.sign(image));
    WebSiteUploadWindow* window = open();
    gBridgeType = QStringLiteral("QSC-BRIDGE");
    {
        // The second sync of the folder: the image's own, after its signature's.
        const test::FailingSync disk({test::RefusedCall::Sync, 2, EIO}, firmwareFolder(),
                                     test::kTheFolderItself);
        click(window, QStringLiteral("cmdDownload"));
        // Two boxes are expected, the warning and then the completion; waiting for only one could
        // end the block, and with it the refusal, too soon.
        waitFor([&] { return env.messages.shown().size() >= 2; }, 60000);
        // Shows that the planned failure was really met. If the order or number of syncs changes,
        // this tells that the test no longer strikes the intended one.
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(env.messages.texts(),
              (QStringList{test::unassuredWords(local), QStringLiteral("Download Complete.")}));
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    // The refused sync came after the image got its name, so the file must be whole and the upload
    // box must offer it, as after an ordinary download.
    EXPECT_EQ(readAll(local), image);
    EXPECT_EQ(boxText(window, "txtUploadFile"), local);
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(QLatin1Char('|')).toStdString();
}

TEST_F(BridgeWebSiteTest, DownloadFetchesTheSignedImageOfTheBridgeType) {
    const QByteArray image = fixtureImage(5000);
    QDir().mkpath(firmwareFolder());
    const QString local = QDir(firmwareFolder()).filePath(QStringLiteral("NOVIMG.bin"));
    // An older image is in place, so the download has to replace a file and not merely create one.
    writeFile(QStringLiteral("firmware/NOVIMG.bin"), "older image");
    // The 5000 bytes come in pieces of 1000, which leaves time to see the window's state before
    // the first data has arrived.
    HttpResponse slow;
    slow.body = image;
    slow.chunkBytes = 1000;
    server.serve(kNovImagePath, slow);
    server.serve(kNovImagePath + ".sig", key.sign(image));
    WebSiteUploadWindow* window = open();
    // This type leads to NOVIMG.bin, as does the NOV-BRIDGE of the tests further down.
    gBridgeType = QStringLiteral("QSC-BRIDGE");
    click(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(boxText(window, "lblStatus"), "Requesting data");
    EXPECT_EQ(control<QProgressBar>(window, QStringLiteral("ProgressBar1"))->value(), 0);
    waitFor([&] { return !env.messages.shown().isEmpty(); }, 60000);
    ASSERT_EQ(env.messages.texts(), QStringList{"Download Complete."});
    EXPECT_EQ(env.messages.shown()[0].title, programTitle());
    EXPECT_EQ(readAll(local), image);
    EXPECT_EQ(boxText(window, "txtUploadFile"), local);
    EXPECT_EQ(boxText(window, "lblStatus"), " 5000 of  5000 bytes.");
    EXPECT_EQ(control<QProgressBar>(window, QStringLiteral("ProgressBar1"))->value(), 100);
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(QLatin1Char('|')).toStdString();
    window->grab().save(QStringLiteral("/tmp/frmWebSiteUpload_downloaded.png"));
    // value(0) gives an empty request when there is none, so a missing one fails the next check
    // instead of reading past the end of the list.
    const HttpRequest& request = server.requestsFor(kNovImagePath).value(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/software/bridge/GMBIMG.bin")).isEmpty());

    // Every other type word takes the other image.
    for (const char* type : {"GMB-BRIDGE", "KV-BRIDGE", "Unknown"}) {
        SCOPED_TRACE(type);
        gBridgeType = QString::fromLatin1(type);
        env.messages.clear();
        const qsizetype before = server.requestsFor(QStringLiteral("/software/bridge/GMBIMG.bin")).size();
        clickAndWaitForMessage(window, QStringLiteral("cmdDownload"));
        EXPECT_EQ(server.requestsFor(QStringLiteral("/software/bridge/GMBIMG.bin")).size(), before + 1);
        // The other image is not served, and the 404 is expected: the request alone shows which
        // file was chosen.
        EXPECT_EQ(env.messages.texts(), QStringList{"Upgrade failed: the server answered 404 Not Found."});
    }
}

TEST_F(BridgeWebSiteTest, AFailedDownloadKeepsTheOldImage) {
    const QByteArray image = fixtureImage(300);
    QDir().mkpath(firmwareFolder());
    // A hidden neighbour in the folder, so that the listing after each failure shows both that
    // nothing was added and that nothing else was removed.
    writeFile(QStringLiteral("firmware/.keep"), "");
    const QString local = writeFile(QStringLiteral("firmware/NOVIMG.bin"), "older image");
    struct Case {
        const char* name;
        // All cases use the same two paths, so each one sets up the server just before its own
        // download and overrides what the previous case left.
        std::function<void()> arrange;
        QString reason;  // what the box says after "Upgrade failed: "
    };
    const Case cases[] = {
        {"wrong signature",
         [&] {
             server.serve(kNovImagePath, image);
             // A genuine signature by the right key, but over other bytes, so only the comparison
             // with the image can refuse it.
             server.serve(kNovImagePath + ".sig", key.sign(image + "x"));
         },
         "the signature does not match the configured key"},
        {"no signature",
         [&] {
             server.serve(kNovImagePath, image);
             server.serve(kNovImagePath + ".sig", HttpResponse{404, "Not Found"});
         },
         "the signature file could not be downloaded: the server answered 404 Not Found"},
        {"error page",
         [&] {
             server.serve(kNovImagePath, HttpResponse{404, "Not Found", "<html>gone</html>"});
             // The error page is signed correctly, so nothing but the status code can keep it from
             // being stored as an image.
             server.serve(kNovImagePath + ".sig", key.sign("<html>gone</html>"));
         },
         "the server answered 404 Not Found"},
        {"endless image",
         [&] {
             // The bound is 4 * 1024 * 1024 = 4194304 bytes. An answer without an end has to be
             // given up there, before its signature could matter.
             server.serve(kNovImagePath, HttpResponse::endless());
             server.serve(kNovImagePath + ".sig", key.sign(image));
         },
         "the file is too large (more than 4194304 bytes)"},
        {"endless signature",
         [&] {
             server.serve(kNovImagePath, image);
             // The signature has a much smaller bound of its own, and the words must say which of
             // the two files failed.
             server.serve(kNovImagePath + ".sig", HttpResponse::endless());
         },
         "the signature file could not be downloaded: the file is too large (more than 64 bytes)"},
    };
    WebSiteUploadWindow* window = open();
    gBridgeType = QStringLiteral("NOV-BRIDGE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        env.messages.clear();
        clickAndWaitForMessage(window, QStringLiteral("cmdDownload"));
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Upgrade failed: ") + c.reason + u'.');
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_EQ(readAll(local), "older image");
        // Hidden entries have to be asked for, or neither .keep nor a leftover temporary file with
        // a leading dot would be listed.
        EXPECT_EQ(QDir(firmwareFolder()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{".keep", "NOVIMG.bin"}));
        // A failed download must not offer the old image for upload as though it were the new one.
        EXPECT_EQ(boxText(window, "txtUploadFile"), "");
    }
    // No temporary file is left in the program folder either, and the endless answers stopped early.
    EXPECT_TRUE(QDir(env.programFolder.path())
                    .entryList({QStringLiteral(".download-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    // 4 MiB for the image's bound plus one buffer allowance of 32 MiB for each of the two endless
    // answers, 68 MiB in all.
    EXPECT_LT(server.generatedBytesSent(), 4 * 1024 * 1024 + 2 * kInFlight);
}

TEST_F(BridgeWebSiteTest, WithoutAUsableKeyNoImageIsDownloaded) {
    const QByteArray image = fixtureImage(300);
    server.serve(kNovImagePath, image);
    server.serve(kNovImagePath + ".sig", key.sign(image));
    // Empties the setting after the fixture has installed its key. Image and signature are served
    // correctly, so the missing key is the only reason left for the failure.
    setSetting(QString::fromLatin1(kWebPublicKeyKey), QString());
    WebSiteUploadWindow* window = open();
    gBridgeType = QStringLiteral("NOV-BRIDGE");
    clickAndWaitForMessage(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Upgrade failed: no key for checking downloaded files is set."});
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    // The key is looked at before anything is fetched; not even the image is requested.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(firmwareFolder()).filePath(QStringLiteral("NOVIMG.bin"))));
}

TEST_F(BridgeWebSiteTest, AFirmwareFolderThatCannotBeMadeIsTold) {
    const QByteArray image = fixtureImage(300);
    server.serve(kNovImagePath, image);
    server.serve(kNovImagePath + ".sig", key.sign(image));
    // A plain file of that name stops the folder from being created whatever rights the user has,
    // so the test also works for an administrator.
    writeFile(QStringLiteral("firmware"), "a file where the folder belongs");
    WebSiteUploadWindow* window = open();
    gBridgeType = QStringLiteral("NOV-BRIDGE");
    click(window, QStringLiteral("cmdDownload"));
    // The failed folder does not stop the download by itself. It is told first, and a second box
    // follows when the finished file finds no place.
    waitFor([&] { return env.messages.shown().size() >= 2; }, 60000);
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[0].text, "Error creating folder " +
                                                QDir::toNativeSeparators(firmwareFolder()) +
                                                ". Try running as administrator.");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(env.messages.shown()[1].text,
              "Upgrade failed: the file could not be placed as " +
                  QDir(firmwareFolder()).filePath(QStringLiteral("NOVIMG.bin")) + '.');
    // The file in the way belongs to the user and must be neither replaced nor removed.
    EXPECT_EQ(readAll(firmwareFolder()), "a file where the folder belongs");
}

TEST_F(BridgeWebSiteTest, UnloadingTheWindowDuringAnUploadEndsIt) {
    HttpResponse silent;
    silent.silent = true;
    server.serve(kUploadPath, silent);
    const QString file = writeFile(QStringLiteral("image.bin"), fixtureImage(64));
    WebSiteUploadWindow* window = open();
    box(window, "txtUploadFile")->setText(file);
    box(window, "txtUrl")->setText(localUrl(QStringLiteral("127.0.0.1")));
    click(window, QStringLiteral("cmdUpload"));
    // Unloading is to strike while the attempt waits for its answer, so the request has to be
    // there first.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }, 10000));
    // The bridge stays silent.
    onlyDeadlinesRemain();
    // The QPointer turns null when the window is destroyed, which a plain pointer could not show.
    QPointer<WebSiteUploadWindow> alive(window);
    WindowRegistry::unload(window);
    // Objects given to deleteLater() are destroyed only when their deferred-delete event is
    // delivered; this delivers it now and does not leave it to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive.isNull());
    // Waits beyond the moment at which the silent bridge would have been reported. A timer or
    // connection that outlived the window would show its box by then.
    EXPECT_FALSE(waitFor([&] { return !env.messages.shown().isEmpty(); }, kWebSiteAnswerWaitMs + 1000));
}

}  // namespace
}  // namespace kestal::test

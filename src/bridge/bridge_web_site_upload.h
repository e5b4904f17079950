#pragma once
// "Upload" of the web-site window: the chosen image goes to the bridge's web server in one POST over a
// plain TCP connection, and the bridge's answer decides what the user is told. One attempt at a time:
// a click while one runs is ignored.
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace kestal {

// The connection is given this long on the program clock before the attempt is abandoned.
inline constexpr qint64 kWebSiteConnectWaitMs = 5000;
// The bridge stores the image before it answers; silence this long after the last byte moved either
// way ends the attempt.
inline constexpr qint64 kWebSiteAnswerWaitMs = 30000;
// The bridge answers with a short page; an answer longer than this is kept and shown up to here, and
// the attempt ends there.
inline constexpr qsizetype kMaxWebSiteAnswerBytes = 64 * 1024;

struct WebSiteUploadForm {
    QString filePath;
    QString url;
    QString fieldName;
    QString mimeType;
};

class WebSiteUpload : public QObject {
    Q_OBJECT
  public:
    explicit WebSiteUpload(QObject* parent = nullptr);
    ~WebSiteUpload() override;

    // One click of Upload: checks the form, connects (waiting for the connection while events run),
    // sends the request and returns; the answer arrives later.
    void upload(const WebSiteUploadForm& form);
    bool isRunning() const { return socket_ != nullptr; }

  signals:
    // The answer box is emptied for the attempt.
    void answerCleared();
    // The request as it was sent.
    void requestSent(const QByteArray& request);
    void sendProgress(qint64 bytesWritten, qint64 bytesTotal);
    // A piece of the bridge's answer, in the order it came (no more than kMaxWebSiteAnswerBytes in all).
    void answerReceived(const QByteArray& bytes);
    // The attempt has ended and the connection is closed.
    void finished();

  private:
    void send(const QByteArray& request);
    void bytesWritten(qint64 count);
    void answerArrived();
    void socketError();
    void connectionClosed();
    void armAnswerDeadline();
    void tellAnswer();
    void finish();

    QTcpSocket* socket_ = nullptr;
    bool connected_ = false;
    bool answerTold_ = false;
    QByteArray answer_;
    qint64 written_ = 0;
    qint64 total_ = 0;
    // Counts activity, so that only the latest answer deadline counts.
    quint64 activity_ = 0;
};

}  // namespace kestal

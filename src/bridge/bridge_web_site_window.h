#pragma once
// "Bridge Web Site Updater" (frmWebSiteUpload): fetches the page image for the connected bridge from
// the web server, or takes one picked by hand, and uploads it to the bridge's own web server. The URL,
// field name, MIME type and the request and answer boxes lie outside the window's visible area.
#include "common/reloading_window.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kestal {

class WebSiteImageDownload;
class WebSiteUpload;

class WebSiteUploadWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    explicit WebSiteUploadWindow(QWidget* parent = nullptr);
    ~WebSiteUploadWindow() override;

    void cmdDownloadClick();
    void command1Click();
    void cmdUploadClick();

  protected:
    void formLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    QLineEdit* sideBox(QLabel*& label, const char* labelName, const char* caption, const char* boxName,
                       const char* toolTip, int top);
    void showSendProgress(qint64 bytesWritten, qint64 bytesTotal);
    void appendAnswer(const QByteArray& bytes);

    WebSiteImageDownload* download_;
    WebSiteUpload* upload_;

    QLabel* lblFile_;
    QLineEdit* txtUploadFile_;
    QPushButton* command1_;
    QPushButton* cmdDownload_;
    QPushButton* cmdUpload_;
    QProgressBar* progressBar1_;
    QLabel* lblStatus_;
    QLabel* lblUrl_;
    QLineEdit* txtUrl_;
    QLabel* lblName_;
    QLineEdit* txtName_;
    QLabel* lblMIMEType_;
    QLineEdit* txtMIMEType_;
    QLabel* lblRequest_;
    QPlainTextEdit* txtRequest_;
    QLabel* lblResponse_;
    QPlainTextEdit* txtResponse_;
};

// Shows the window (created on first use).
void showWebSiteUploadWindow();

}  // namespace kestal

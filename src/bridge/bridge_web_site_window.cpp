/*
 * Builds the upload window's controls and wires them to two helpers created as its children, a
 * download and an upload. A downloaded or hand-picked image ends up as a path in txtUploadFile_,
 * and a click on Upload hands that path and the three side boxes to the upload as they stand. From
 * then on the window listens: the helpers' signals fill the status line, the request and answer
 * boxes and the one progress bar, which both share. formLoad puts the configured bridge's address
 * into the URL box.
 */
#include "bridge_web_site_window.h"

#include "bridge_web_site_image.h"
#include "bridge_web_site_request.h"
#include "bridge_web_site_upload.h"
#include "common/file_dialog.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "common/windows1252.h"
#include "link/link_hooks.h"
#include "maintenance/web_upgrade.h"
#include "shell/device_identity.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace kestal {

namespace {

// Sizes and positions are in twips, 1440 to the inch. At 96 dpi that is 15 to the pixel, so the
// visible area comes to 394 by 206 pixels.
constexpr int kWindowWidth = 5910;
constexpr int kWindowHeight = 3090;
constexpr int kButtonHeight = 375;
constexpr int kBoxHeight = 315;
constexpr int kLabelHeight = 255;
// The auxiliary controls start right of the visible area.
constexpr int kSideLeft = kWindowWidth + 330;
// The side boxes start at 6240 + 1260 = 7500 and are 5460 - 1260 = 4200 wide, so they end at
// 11700, level with the right edge of the request and answer boxes.
constexpr int kSideBoxLeft = kSideLeft + 1260;
constexpr int kSideWidth = 5460;
constexpr int kLargeBoxHeight = 2400;

}  // namespace

WebSiteUploadWindow::WebSiteUploadWindow(QWidget* parent)
    : ReloadingWindow(parent), download_(new WebSiteImageDownload(this)), upload_(new WebSiteUpload(this)) {
    setObjectName(QStringLiteral("frmWebSiteUpload"));
    setWindowTitle(QStringLiteral("Bridge Web Site Updater"));
    // Has to come before the connections below, which use the control pointers; these have no
    // value until buildControls sets them.
    buildControls();
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));

    connect(download_, &WebSiteImageDownload::statusChanged, lblStatus_, &QLabel::setText);
    connect(download_, &WebSiteImageDownload::percentChanged, this, [this](int percent) {
        progressBar1_->setValue(percent);
        // Draws the new value at once, without waiting for control to return to the event loop.
        repaint();
    });
    connect(download_, &WebSiteImageDownload::downloaded, txtUploadFile_, &QLineEdit::setText);
    connect(upload_, &WebSiteUpload::answerCleared, txtResponse_, &QPlainTextEdit::clear);
    // Windows-1252 takes one byte per character, so image bytes in the request are not misread as
    // multi-byte sequences.
    connect(upload_, &WebSiteUpload::requestSent, this,
            [this](const QByteArray& request) { txtRequest_->setPlainText(fromWindows1252(request)); });
    connect(upload_, &WebSiteUpload::sendProgress, this, &WebSiteUploadWindow::showSendProgress);
    connect(upload_, &WebSiteUpload::answerReceived, this, &WebSiteUploadWindow::appendAnswer);
}

WebSiteUploadWindow::~WebSiteUploadWindow() = default;

// The label goes back through the reference and the box as the result. Starting 30 twips lower
// centres the label on its box: (315 - 255) / 2 = 30. Both report their events to eventFilter.
QLineEdit* WebSiteUploadWindow::sideBox(QLabel*& label, const char* labelName, const char* caption,
                                        const char* boxName, const char* toolTip, int top) {
    label = placed(new QLabel(QString::fromLatin1(caption), this), QString::fromLatin1(labelName), kSideLeft,
                   top + 30, 1200, kLabelHeight);
    auto* box = placed(new QLineEdit(this), QString::fromLatin1(boxName), kSideBoxLeft, top,
                       kSideWidth - 1260, kBoxHeight);
    box->setToolTip(QString::fromLatin1(toolTip));
    label->installEventFilter(this);
    box->installEventFilter(this);
    return box;
}

void WebSiteUploadWindow::buildControls() {
    lblFile_ = placed(new QLabel(QStringLiteral("File to upload:"), this), QStringLiteral("lblFile"), 120,
                      150, 1335, kLabelHeight);
    txtUploadFile_ =
        placed(new QLineEdit(this), QStringLiteral("txtUploadFile"), 1500, 120, 3720, kBoxHeight);
    txtUploadFile_->setToolTip(QStringLiteral("Path of the File to Upload"));
    command1_ = placed(new QPushButton(QStringLiteral("...."), this), QStringLiteral("Command1"), 5280, 120,
                       495, kBoxHeight);
    command1_->setToolTip(QStringLiteral("Select File"));
    cmdDownload_ = placed(new QPushButton(QStringLiteral("Download"), this), QStringLiteral("cmdDownload"),
                          120, 600, 1455, kButtonHeight);
    cmdDownload_->setToolTip(QStringLiteral("Get new image file from the Web"));
    cmdUpload_ = placed(new QPushButton(QStringLiteral("&Upload"), this), QStringLiteral("cmdUpload"), 4320,
                        600, 1455, kButtonHeight);
    progressBar1_ =
        placed(new QProgressBar(this), QStringLiteral("ProgressBar1"), 120, 1200, 5655, kLabelHeight);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    lblStatus_ = placed(new QLabel(this), QStringLiteral("lblStatus"), 120, 1560, 5655, kLabelHeight);

    txtUrl_ = sideBox(lblUrl_, "lblUrl", "Upload URL", "txtUrl", "URL to send the file", 120);
    txtName_ = sideBox(lblName_, "lblName", "Name", "txtName", "Name of the file variable", 540);
    // The field name and MIME type get their defaults here and not in formLoad, which renews just
    // the URL and the status line.
    txtName_->setText(kWebSiteFieldName);
    txtMIMEType_ =
        sideBox(lblMIMEType_, "lblMIMEType", "MIME Type", "txtMIMEType", "Content Type of the File", 960);
    txtMIMEType_->setText(kWebSiteMimeType);
    lblRequest_ = placed(new QLabel(QStringLiteral("HTTP Request:"), this), QStringLiteral("lblRequest"),
                         kSideLeft, 1380, 2400, kLabelHeight);
    txtRequest_ = placed(new QPlainTextEdit(this), QStringLiteral("txtRequest"), kSideLeft, 1680, kSideWidth,
                         kLargeBoxHeight);
    lblResponse_ = placed(new QLabel(QStringLiteral("HTTP Response"), this), QStringLiteral("lblResponse"),
                          kSideLeft, 4200, 2400, kLabelHeight);
    txtResponse_ = placed(new QPlainTextEdit(this), QStringLiteral("txtResponse"), kSideLeft, 4500,
                          kSideWidth, kLargeBoxHeight);

    connect(cmdDownload_, &QPushButton::clicked, this, [this] { cmdDownloadClick(); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(cmdUpload_, &QPushButton::clicked, this, [this] { cmdUploadClick(); });
}

// Works the URL out again from the configured address at each load, replacing whatever was typed
// into the box before.
void WebSiteUploadWindow::formLoad() {
    txtUrl_->setText(webSiteUploadUrl(configuredBridgeSettings().address));
    lblStatus_->clear();
}

// Gives the side boxes two habits: a click on a label moves the focus to its box, and a box that
// gains the focus has its whole text selected. The first leads to the second, since setFocus
// brings a FocusIn for the box.
bool WebSiteUploadWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        const std::pair<QLabel*, QLineEdit*> labelled[] = {
            {lblUrl_, txtUrl_}, {lblName_, txtName_}, {lblMIMEType_, txtMIMEType_}};
        for (const auto& [label, box] : labelled) {
            if (watched == label)
                box->setFocus(Qt::MouseFocusReason);
        }
    } else if (type == QEvent::FocusIn) {
        // After the click that brought the focus has placed the cursor.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            QPointer<QLineEdit> alive(box);
            // A zero timer fires once control is back in the event loop. Selecting right here
            // would be undone by the mouse press that is still being handled.
            QTimer::singleShot(0, box, [alive] {
                if (alive)
                    alive->selectAll();
            });
        }
    }
    // The event is passed on in either case, so the label and the box still handle it themselves.
    return ReloadingWindow::eventFilter(watched, event);
}

void WebSiteUploadWindow::cmdDownloadClick() {
    download_->start(gBridgeType);
}

void WebSiteUploadWindow::command1Click() {
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("Image Files (*.bin)");
    request.fileMustExist = true;
    // The window can be destroyed while the dialog is open. The guard is therefore tested before
    // any member is used, and a cancelled dialog leaves the earlier path in place.
    QPointer<WebSiteUploadWindow> self(this);
    const FileDialogAnswer answer = showFileDialog(request);
    if (!self || answer.outcome != FileDialogOutcome::Chosen)
        return;
    txtUploadFile_->setText(answer.path);
}

void WebSiteUploadWindow::cmdUploadClick() {
    // The values are matched to WebSiteUploadForm by position: path, URL, field name, MIME type.
    // All four are strings, so a swapped pair would still compile.
    upload_->upload({txtUploadFile_->text(), txtUrl_->text(), txtName_->text(), txtMIMEType_->text()});
}

// When progressPercent gives no value, the bar keeps its last position.
void WebSiteUploadWindow::showSendProgress(qint64 bytesWritten, qint64 bytesTotal) {
    if (const std::optional<int> percent = progressPercent(bytesWritten, bytesTotal))
        progressBar1_->setValue(*percent);
}

// Moving to the end first keeps the pieces in order even if the user has clicked elsewhere in the
// box. insertPlainText adds no line break, so "HTTP/1.1 2" followed by "00 OK" reads as one line;
// appendPlainText would split it.
void WebSiteUploadWindow::appendAnswer(const QByteArray& bytes) {
    txtResponse_->moveCursor(QTextCursor::End);
    txtResponse_->insertPlainText(fromWindows1252(bytes));
}

void showWebSiteUploadWindow() {
    auto* window = WindowRegistry::instance<WebSiteUploadWindow>();
    // For a window that is already open behind others show changes nothing; raise and
    // activateWindow bring it forward.
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

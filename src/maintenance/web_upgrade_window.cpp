/*
 * Shows the web upgrade window and connects it to the WebUpgrade it holds. The buttons call
 * upgrade and cancel there, and its signals bring status texts and percents back to the label and
 * the bar. updateProgerss writes to the same two widgets, but takes its numbers from the shared
 * download client when it is called.
 */
#include "web_upgrade_window.h"

#include "common/window_registry.h"
#include "download_client.h"
#include "tools_downloads.h"
#include "web_upgrade.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestal {

namespace {

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* created = new QPushButton(caption, parent);
    created->setObjectName(name);
    return created;
}

}  // namespace

// The widgets and upgrade_ get this window as their parent, so Qt deletes them with it.
WebUpgradeWindow::WebUpgradeWindow(QWidget* parent)
    : QWidget(parent),
      lblStatus_(new QLabel(this)),
      progressBar1_(new QProgressBar(this)),
      upgrade_(new WebUpgrade(this)) {
    setObjectName(QStringLiteral("frmWebUpgrade"));
    setWindowTitle(QStringLiteral("Web Upgrade"));
    auto* lblMessage = new QLabel(
        QStringLiteral(
            "NOTE: For Vista/Windows 7 Kestal must be run as Administrator for Web Upgrade to work."),
        this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    // Status texts are numbers and fixed words; shown as plain text all the same.
    lblStatus_->setTextFormat(Qt::PlainText);
    // Its line is there from the start, so the window keeps its shape when the first status appears.
    lblStatus_->setMinimumHeight(lblStatus_->fontMetrics().size(0, QStringLiteral("0")).height());
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    // The range matches progressPercent, which gives 0 to 100 or no value.
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    auto* cmdUpgrade = button(this, QStringLiteral("cmdUpgrade"), QStringLiteral("Upgrade"));
    auto* cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpgrade);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(lblStatus_);
    layout->addWidget(progressBar1_);
    layout->addLayout(buttons);

    connect(cmdUpgrade, &QPushButton::clicked, upgrade_, &WebUpgrade::upgrade);
    connect(cmdCancel, &QPushButton::clicked, upgrade_, &WebUpgrade::cancel);
    connect(upgrade_, &WebUpgrade::statusChanged, lblStatus_, &QLabel::setText);
    connect(upgrade_, &WebUpgrade::percentChanged, this, &WebUpgradeWindow::showPercent);
}

// A length of 0 or less leaves both widgets untouched, so a client without a download does not
// overwrite the texts of WebUpgrade. When more bytes arrived than announced, the text can still
// change while the bar stays.
void WebUpgradeWindow::updateProgerss() {
    const DownloadClient& client = toolsDownloadClient();
    if (client.downloadLength() <= 0)
        return;
    lblStatus_->setText(QStringLiteral("Received %1 bytes.").arg(client.downloadReceived()));
    if (const std::optional<int> percent =
            progressPercent(client.downloadReceived(), client.downloadLength()))
        showPercent(*percent);
}

void WebUpgradeWindow::showPercent(int percent) {
    progressBar1_->setValue(percent);
    // Draws at once instead of waiting for the event loop, so the bar moves even while the caller
    // keeps that loop from running.
    repaint();
}

void showWebUpgradeWindow() {
    auto* window = WindowRegistry::instance<WebUpgradeWindow>();
    window->show();
    // The window may already be open behind others, where show() alone would change nothing.
    window->raise();
    window->activateWindow();
}

}  // namespace kestal

/*
 * Drives the progress dialog and dump window of wired transfers, and formats the dump text.
 * Showing creates a window when needed, while later progress updates touch only a dialog that
 * exists. The formatter is separate from the windows: its text reaches one only through
 * setHexDumpText.
 */
#include "wired_read_display.h"

#include "common/window_registry.h"
#include "hex_dump_window.h"
#include "reply_wait.h"
#include "uploading_dialog.h"

#include <QApplication>
#include <QProgressBar>

namespace kestal {

namespace {

bool hasWidgets() {
    // A plain QCoreApplication, or none at all, fails the cast and counts as no widgets.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

void setHexDumpText(const QString& text) {
    if (hasWidgets())
        WindowRegistry::instance<HexDumpWindow>()->setDumpText(text);
}

void showHexDump() {
    if (hasWidgets())
        WindowRegistry::instance<HexDumpWindow>()->show();
}

void showReadProgress(int maximum) {
    showWiredProgress(QStringLiteral("Reading.."), maximum);
}

void showWiredProgress(const QString& caption, int maximum) {
    // Before the widget check, so a cancel left from an earlier transfer is dropped without
    // widgets too.
    forgetTransferCancel();
    if (!hasWidgets())
        return;
    auto* dialog = WindowRegistry::instance<UploadingDialog>();
    dialog->setWindowTitle(caption);
    dialog->progressBar()->setMaximum(maximum);
    dialog->progressBar()->setValue(1);
    dialog->show();
}

void setWiredProgressCaption(const QString& caption) {
    if (auto* dialog = hasWidgets() ? WindowRegistry::loaded<UploadingDialog>() : nullptr)
        dialog->setWindowTitle(caption);
}

void endWiredProgress() {
    setWiredProgressCaption(QString());
    hideReadProgress();
    forgetTransferCancel();
}

void setReadProgress(int value) {
    if (auto* dialog = hasWidgets() ? WindowRegistry::loaded<UploadingDialog>() : nullptr)
        dialog->progressBar()->setValue(value);
}

void hideReadProgress() {
    if (auto* dialog = hasWidgets() ? WindowRegistry::loaded<UploadingDialog>() : nullptr)
        dialog->hide();
}

void HexDumpText::restart(qint64 startAddress) {
    text_.clear();
    start_ = startAddress;
    column_ = 0;
    line_ = 0;
}

void HexDumpText::append(uint8_t byte) {
    if (column_ == 0) {
        // Started at 0x1FF8, the second line is at 0x2008 and is labelled "008".
        const qint64 address = (start_ + kBytesPerLine * line_) & 0xFFF;
        text_ += QStringLiteral("%1:  ").arg(address, 3, 16, QLatin1Char('0')).toUpper();
    }
    text_ += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    // The line ends only after its 16th byte, so a shorter last line gets no CR LF.
    if (++column_ == kBytesPerLine) {
        text_ += QStringLiteral("\r\n");
        column_ = 0;
        ++line_;
    }
}

}  // namespace kestal

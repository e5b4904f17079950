#pragma once
// What a wired memory read shows: the progress dialog "Uploading" and the hex dump window
// "frmHexEdit". Kept apart from the read itself so that the read needs no widgets; without a widget
// application (tools, benchmarks) these do nothing.
#include <QString>
#include <QtGlobal>

namespace kestal {

// The hex dump window's text (the window is created on first use, hidden).
void setHexDumpText(const QString& text);
void showHexDump();

// The progress dialog with the caption "Reading..", its bar at 1 of `maximum`, shown.
void showReadProgress(int maximum);
void setReadProgress(int value);
// Hides the progress dialog when it exists.
void hideReadProgress();

// The same dialog for a wired upload: shown with its caption and the bar at 1 of `maximum`; the caption
// changed between steps; hidden with its caption cleared at the end.
void showWiredProgress(const QString& caption, int maximum);
void setWiredProgressCaption(const QString& caption);
void endWiredProgress();

// The text of a hex dump: per line of 16 bytes the line's address (its last 3 hex digits), ":" and
// two blanks, then each byte as two hex digits and a blank; lines end with CR LF.
class HexDumpText {
  public:
    void restart(qint64 startAddress);
    void append(uint8_t byte);
    const QString& text() const { return text_; }

  private:
    static constexpr int kBytesPerLine = 16;
    QString text_;
    qint64 start_ = 0;
    int column_ = 0;
    qint64 line_ = 0;
};

}  // namespace kestal

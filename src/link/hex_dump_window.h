#pragma once
// The hex dump window of wired memory reads: one read-only text in a fixed-pitch font.
#include <QWidget>

class QPlainTextEdit;

namespace kestal {

class HexDumpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HexDumpWindow(QWidget* parent = nullptr);

    void setDumpText(const QString& text);
    QPlainTextEdit* text() const { return text_; }

  private:
    QPlainTextEdit* text_;
};

}  // namespace kestal

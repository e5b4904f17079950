#pragma once
// The text the diagnostic console shows: everything received, trimmed to its last ten prompts.
#include <QObject>
#include <QString>

namespace kestal {

class ConsoleEcho : public QObject {
    Q_OBJECT
  public:
    // At most this many characters are kept, whatever the prompts, so a device that never sends a
    // prompt cannot make the text grow without end.
    static constexpr qsizetype kMaxCharacters = 64 * 1024;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // Appends received text and keeps the part that begins with the 11th '>' from the end.
    void append(QStringView echo);

  Q_SIGNALS:
    void changed();

  private:
    QString text_;
};

ConsoleEcho& consoleEcho();

}  // namespace kestal

#pragma once
// Reads a text file line by line. A line ends at CR LF, CR or LF, so files written on any system read
// the same; a last line without an end is still a line.
#include <QByteArray>
#include <QString>

class QIODevice;

namespace kestal {

class FirmwareLineReader {
  public:
    explicit FirmwareLineReader(QIODevice& device) : device_(device) {}

    // The next line without its end; false at the end of the file or after a read error.
    bool next(QByteArray& line);
    // The read error's description, empty when the file was read to its end.
    const QString& errorText() const { return errorText_; }

    // The file is read in pieces of this size.
    static constexpr qint64 kChunkBytes = 16 * 1024;

  private:
    // Reads more into the buffer; false when nothing more came.
    bool fill();

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    bool atEnd_ = false;
    QString errorText_;
};

}  // namespace kestal

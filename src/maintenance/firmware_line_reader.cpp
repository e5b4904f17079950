/*
 * Splits a device's bytes into lines from a buffer refilled in chunks. next() scans from position_
 * and, when it finds no line end, calls fill(), which drops the consumed bytes and appends the
 * next chunk. Because fill() sets position_ back to 0, next() carries its places across a refill
 * as offsets from position_.
 */
#include "firmware_line_reader.h"

#include <QIODevice>

namespace kestal {

bool FirmwareLineReader::fill() {
    if (atEnd_)
        return false;
    buffer_.remove(0, position_);
    position_ = 0;
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + kChunkBytes);
    const qint64 got = device_.read(buffer_.data() + kept, kChunkBytes);
    buffer_.resize(kept + std::max<qint64>(got, 0));
    if (got < 0)
        errorText_ = device_.errorString();
    if (got <= 0)
        atEnd_ = true;
    return got > 0;
}

bool FirmwareLineReader::next(QByteArray& line) {
    qsizetype searchFrom = position_;
    for (;;) {
        for (qsizetype at = searchFrom; at < buffer_.size(); ++at) {
            const char c = buffer_[at];
            if (c != '\r' && c != '\n')
                continue;
            // A CR at the end of the buffer may be the first half of CR LF.
            if (c == '\r' && at + 1 == buffer_.size() && !atEnd_) {
                const qsizetype offset = at - position_;
                fill();
                at = position_ + offset;
            }
            line = buffer_.mid(position_, at - position_);
            position_ = at + 1;
            if (c == '\r' && position_ < buffer_.size() && buffer_[position_] == '\n')
                ++position_;
            return true;
        }
        // An offset, so that after the refill the scan resumes at the new bytes instead of
        // searching the unfinished line again.
        searchFrom = buffer_.size() - position_;
        if (!fill()) {
            // After a read error the unfinished line is dropped, so a cut-off line does not pass
            // for a whole one.
            if (position_ >= buffer_.size() || !errorText_.isEmpty())
                return false;
            line = buffer_.mid(position_);
            position_ = buffer_.size();
            return true;
        }
        searchFrom += position_;
    }
}

}  // namespace kestal

/*
 * Loops over short writes until every byte is taken; empty input succeeds unwritten, and a write
 * of 0 counts as refusal.
 */
#include "write_whole.h"

#include <QIODevice>

namespace kestal {

bool writeWhole(QIODevice& device, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace kestal

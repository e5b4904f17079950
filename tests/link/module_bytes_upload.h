#pragma once
// A transfer as the module-settings uploads make it, for the tests of a link that goes away and comes
// back: the module's address lines, then one memory byte after another, each acknowledged by a prompt.
#include "link/link_state.h"
#include "link/reply_wait.h"

#include <QByteArray>
#include <QString>

namespace kestal::test {

inline constexpr int kUploadRoom = 5;
inline constexpr int kUploadChannel = 3;

// The value the upload writes at `address`.
inline int uploadedValue(int address) {
    return 100 + address;
}

// Stops at the first failure, as the uploads do.
inline void uploadModuleBytes(int count) {
    gTransferOk = true;
    sendLineAndWait(QStringLiteral("ro:%1").arg(kUploadRoom));
    sendLineAndWait(QStringLiteral("ch:%1").arg(kUploadChannel));
    for (int address = 0; address < count && gTransferOk; ++address)
        writeEepromByte(address, uploadedValue(address));
}

// Every byte the whole upload sends.
inline QByteArray moduleUploadBytes(int count) {
    QByteArray bytes =
        "ro:" + QByteArray::number(kUploadRoom) + "\rch:" + QByteArray::number(kUploadChannel) + "\r";
    for (int address = 0; address < count; ++address) {
        bytes += "add: " + QByteArray::number(address) +
                 "\rdat: " + QByteArray::number(uploadedValue(address)) + "\r";
    }
    return bytes;
}

}  // namespace kestal::test

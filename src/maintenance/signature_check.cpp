/*
 * Checks files against detached signatures with libsodium and words each outcome for the user. The
 * file form reads the signature, maps the file and hands both to the byte form, which tests the
 * key, then the signature's length, then the signature itself, and stops at the first that fails.
 * unusableKeyReason() makes the key tests alone, so a caller can refuse a download before it
 * begins. It and the one-argument file form ask the settings for the key; the other forms use the
 * key they are given.
 */
#include "signature_check.h"

#include "web_settings.h"

#include <sodium.h>
#include <QFile>

namespace kestal {

namespace {

bool sodiumReady() {
    // sodium_init() gives 0 the first time, 1 when already initialised and -1 on failure, so both
    // 0 and 1 count as ready. The static keeps the first answer, a failure included, until the
    // program ends.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key's 32 bytes from exactly 64 hex digits; empty otherwise.
QByteArray publicKeyBytes(const QString& hex) {
    if (hex.size() != 2 * kPublicKeyBytes)
        return {};
    for (QChar c : hex) {
        // QByteArray::fromHex() skips characters that are not hex digits, so they are refused here
        // instead of silently shortening the key.
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return {};
    }
    return QByteArray::fromHex(hex.toLatin1());
}

}  // namespace

QString signaturePathOf(const QString& path) {
    return path + QStringLiteral(".sig");
}

SignatureStatus verifySignature(QByteArrayView data, QByteArrayView signature, const QString& publicKeyHex) {
    if (publicKeyHex.isEmpty())
        return SignatureStatus::NoKey;
    const QByteArray key = publicKeyBytes(publicKeyHex);
    // A library that would not initialise is reported as BadKey too, since no key can be used
    // then.
    if (key.size() != kPublicKeyBytes || !sodiumReady())
        return SignatureStatus::BadKey;
    // The library call below takes no signature length and reads 64 bytes, so a shorter one must
    // not reach it.
    if (signature.size() != kSignatureBytes)
        return SignatureStatus::NoSignature;
    const int result = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                                   reinterpret_cast<const unsigned char*>(data.data()),
                                                   static_cast<unsigned long long>(data.size()),
                                                   reinterpret_cast<const unsigned char*>(key.constData()));
    return result == 0 ? SignatureStatus::Verified : SignatureStatus::BadSignature;
}

SignatureStatus verifySignedFile(const QString& path, const QString& signaturePath,
                                 const QString& publicKeyHex) {
    if (publicKeyHex.isEmpty())
        return SignatureStatus::NoKey;
    QFile signatureFile(signaturePath);
    if (!signatureFile.open(QIODevice::ReadOnly))
        return SignatureStatus::NoSignature;
    // Anything longer than a signature is not one: read one byte more to tell.
    const QByteArray signature = signatureFile.read(kSignatureBytes + 1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SignatureStatus::Unreadable;
    // An empty file cannot be mapped, so it is verified as zero bytes of data; it still needs a
    // signature that matches.
    if (file.size() == 0)
        return verifySignature(QByteArrayView(), signature, publicKeyHex);
    // Mapped, not copied: a program or firmware file is verified in place.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return SignatureStatus::Unreadable;
    const SignatureStatus status = verifySignature(
        QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()), signature, publicKeyHex);
    // The view given to verifySignature() points into the mapping, so the mapping is released only
    // once the status is known.
    file.unmap(const_cast<uchar*>(mapped));
    return status;
}

QString unusableKeyReason() {
    const QString key = webPublicKeyHex();
    if (key.isEmpty())
        return signatureStatusText(SignatureStatus::NoKey);
    if (publicKeyBytes(key).size() != kPublicKeyBytes || !sodiumReady())
        return signatureStatusText(SignatureStatus::BadKey);
    return QString();
}

SignatureStatus verifySignedFile(const QString& path) {
    return verifySignedFile(path, signaturePathOf(path), webPublicKeyHex());
}

QString signatureFileFailure(const QString& reason) {
    return QStringLiteral("the signature file could not be downloaded: ") + reason;
}

QString signatureStatusText(SignatureStatus status) {
    switch (status) {
        case SignatureStatus::Verified:
            return QString();
        case SignatureStatus::NoKey:
            return QStringLiteral("no key for checking downloaded files is set");
        case SignatureStatus::BadKey:
            return QStringLiteral("the key for checking downloaded files is not valid");
        case SignatureStatus::NoSignature:
            return QStringLiteral("the file has no valid signature");
        case SignatureStatus::Unreadable:
            return QStringLiteral("the file cannot be read");
        case SignatureStatus::BadSignature:
            return QStringLiteral("the signature does not match the configured key");
    }
    return QString();
}

}  // namespace kestal

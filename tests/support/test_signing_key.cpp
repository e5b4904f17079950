/*
 * Makes a random libsodium key pair per object, held in memory; sign() uses the secret half, and
 * install() stores only the public half in the settings.
 */
#include "test_signing_key.h"

#include "common/settings.h"

#include <sodium.h>

namespace kestal::test {

TestSigningKey::TestSigningKey()
    : publicKey_(crypto_sign_PUBLICKEYBYTES, '\0'), secretKey_(crypto_sign_SECRETKEYBYTES, '\0') {
    // sodium_init() returns 1 when already initialised, so a second key in one process is fine.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey_.data()),
                        reinterpret_cast<unsigned char*>(secretKey_.data()));
}

QString TestSigningKey::publicKeyHex() const {
    return QString::fromLatin1(publicKey_.toHex());
}

QByteArray TestSigningKey::sign(const QByteArray& data) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    // No length is asked for: an Ed25519 detached signature fills all 64 bytes.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(secretKey_.constData()));
    return signature;
}

void TestSigningKey::install() const {
    setSetting(QStringLiteral("Web/PublicKey"), publicKeyHex());
}

}  // namespace kestal::test

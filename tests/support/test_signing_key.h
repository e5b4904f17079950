#pragma once
// An Ed25519 key pair made for one test: it signs files the way the maker signs downloads (a detached
// 64-byte signature in "<file>.sig") and can be installed as the program's trusted key.
#include <QByteArray>
#include <QString>

namespace kestal::test {

class TestSigningKey {
  public:
    // A fresh key pair.
    TestSigningKey();

    // The public key as the setting holds it: 64 hex digits.
    QString publicKeyHex() const;
    // The detached signature of `data`.
    QByteArray sign(const QByteArray& data) const;
    // Makes this key the one the program trusts (the Web/PublicKey setting of the program folder).
    void install() const;

  private:
    QByteArray publicKey_;
    QByteArray secretKey_;
};

}  // namespace kestal::test

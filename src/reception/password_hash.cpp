#include "password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kestal {

namespace {

const QLatin1String kPrefix("$k1$");
// Base64 of these lengths needs no padding: 8 and 20 characters, 32 with the prefix.
constexpr int kSaltBytes = 6;
constexpr int kKeyBytes = 15;
constexpr int kSaltCharacters = kSaltBytes / 3 * 4;
// About a tenth of a second per check on a current machine: nothing a user waits for, and slow for
// anyone who tries passwords against a copied project file.
constexpr int kIterations = 100000;

QByteArray derivedKey(const QString& text, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, text.toUtf8(), salt, kIterations,
                                              kKeyBytes);
}

bool equalBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

QString passwordHash(const QString& text) {
    QByteArray salt(kSaltBytes, '\0');
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return kPrefix + QString::fromLatin1(salt.toBase64()) +
           QString::fromLatin1(derivedKey(text, salt).toBase64());
}

bool isPasswordHash(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\$k1\\$[A-Za-z0-9+/]{28}$"));
    return form.match(text).hasMatch();
}

bool matchesPasswordHash(const QString& text, const QString& hash) {
    if (!isPasswordHash(hash))
        return false;
    const QStringView encoded = QStringView(hash).sliced(kPrefix.size());
    const QByteArray salt = QByteArray::fromBase64(encoded.first(kSaltCharacters).toLatin1());
    const QByteArray key = QByteArray::fromBase64(encoded.sliced(kSaltCharacters).toLatin1());
    return equalBytes(derivedKey(text, salt), key);
}

bool equalInConstantTime(const QString& a, const QString& b) {
    return equalBytes(a.toUtf8(), b.toUtf8());
}

}  // namespace kestal

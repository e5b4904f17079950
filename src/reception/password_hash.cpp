/*
 * Makes and checks salted password hashes derived with PBKDF2 and SHA-256. New hashes use the
 * counted form, which records its own iteration count, so changing the setting leaves existing
 * hashes usable. Checking also accepts the form with a fixed count. The form is tested first,
 * because decoding and slicing the body rely on its length.
 */
#include "password_hash.h"

#include "common/settings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kestal {

namespace {

// Both forms are 4 characters of prefix and 28 of Base64 (21 bytes, so no padding).
const QLatin1String kFixedCountPrefix("$k1$");
const QLatin1String kCountedPrefix("$k3$");
constexpr int kPrefixCharacters = 4;
constexpr int kSaltBytes = 6;
constexpr int kFixedCountKeyBytes = 15;
constexpr int kFixedCount = 100000;
// The count in three bytes, most significant first.
constexpr int kCountBytes = 3;
// Both bodies fill 21 bytes: 6 of salt and 15 of key in the fixed form, 6 of salt, 3 of count and
// 12 of key in the counted one.
constexpr int kCountedKeyBytes = 21 - kSaltBytes - kCountBytes;

QByteArray derivedKey(const QString& text, const QByteArray& salt, int iterations, int keyBytes) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, text.toUtf8(), salt, iterations,
                                              keyBytes);
}

bool equalBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered over all bytes instead of stopping at the first, so the time does
    // not tell where two values of equal length differ.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool isCountAllowed(qint64 count) {
    return count >= kMinimumPasswordHashIterations && count <= kMaximumPasswordHashIterations;
}

// The count a hash of the counted form records; its body is 21 bytes.
int recordedCount(const QByteArray& body) {
    // The bytes 01 86 A0 give 1 × 65536 + 134 × 256 + 160 = 100000. The cast to unsigned keeps a
    // byte such as 86 from being extended as a negative number.
    int count = 0;
    for (int i = 0; i < kCountBytes; ++i)
        count = (count << 8) | static_cast<unsigned char>(body[kSaltBytes + i]);
    return count;
}

// Needs a text that passed isPasswordHash, since slicing off the prefix requires at least that
// many characters.
QByteArray bodyOf(const QString& hash) {
    return QByteArray::fromBase64(QStringView(hash).sliced(kPrefixCharacters).toLatin1());
}

}  // namespace

// A missing setting, text that is no whole number and a count outside the limits all fall back to
// the default.
int passwordHashIterations() {
    bool ok = false;
    const qint64 count = setting(QString::fromLatin1(kPasswordHashIterationsSetting), QVariant())
                             .toString()
                             .trimmed()
                             .toLongLong(&ok);
    return ok && isCountAllowed(count) ? int(count) : kDefaultPasswordHashIterations;
}

QString passwordHash(const QString& text) {
    return passwordHash(text, passwordHashIterations());
}

QString passwordHash(const QString& text, int iterations) {
    // The caller must keep to the limits, as this is checked in debug builds only;
    // matchesPasswordHash refuses counts outside them.
    Q_ASSERT(isCountAllowed(iterations));
    QByteArray salt(kSaltBytes, '\0');
    // A new salt for each hash makes the same text give different results, so hashes are compared
    // through matchesPasswordHash and never with each other.
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    QByteArray body = salt;
    // Writes the highest byte first, with shifts of 16, 8 and 0, the order recordedCount reads.
    for (int shift = 8 * (kCountBytes - 1); shift >= 0; shift -= 8)
        body.append(static_cast<char>((iterations >> shift) & 0xFF));
    body.append(derivedKey(text, salt, iterations, kCountedKeyBytes));
    return kCountedPrefix + QString::fromLatin1(body.toBase64());
}

// Tests the form alone; a hash with a count outside the limits still passes.
bool isPasswordHash(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\$k[13]\\$[A-Za-z0-9+/]{28}$"));
    return form.match(text).hasMatch();
}

bool matchesPasswordHash(const QString& text, const QString& hash) {
    if (!isPasswordHash(hash))
        return false;
    const QByteArray body = bodyOf(hash);
    const QByteArray salt = body.first(kSaltBytes);
    // This form records no count, so its key follows the salt directly.
    if (hash.startsWith(kFixedCountPrefix))
        return equalBytes(derivedKey(text, salt, kFixedCount, kFixedCountKeyBytes), body.sliced(kSaltBytes));
    // A count no hash of ours records is a damaged or planted hash: it opens nothing, and it is refused
    // before any work, so a huge one cannot stall the check.
    const int count = recordedCount(body);
    if (!isCountAllowed(count))
        return false;
    return equalBytes(derivedKey(text, salt, count, kCountedKeyBytes), body.sliced(kSaltBytes + kCountBytes));
}

// Lets a caller tell a damaged hash from a wrong password, which matchesPasswordHash answers
// alike. None for the fixed form, which has no count to check, and for text that is no hash.
std::optional<int> damagedPasswordHashCount(const QString& hash) {
    if (!isPasswordHash(hash) || !hash.startsWith(kCountedPrefix))
        return std::nullopt;
    const int count = recordedCount(bodyOf(hash));
    return isCountAllowed(count) ? std::nullopt : std::optional<int>(count);
}

QString damagedPasswordHashText(const QString& what, const QString& file, int count) {
    return QStringLiteral(
               "The %1 kept in %2 is damaged: its hash records %3 iterations, outside the %4 to "
               "%5 this program uses. It opens nothing; set it again.")
        .arg(what, file)
        .arg(count)
        .arg(kMinimumPasswordHashIterations)
        .arg(kMaximumPasswordHashIterations);
}

// Compares the UTF-8 bytes of two plain texts; a difference in length ends the comparison at once.
bool equalInConstantTime(const QString& a, const QString& b) {
    return equalBytes(a.toUtf8(), b.toUtf8());
}

}  // namespace kestal

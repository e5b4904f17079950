#pragma once
// Passwords and codes are kept only as salted, iterated hashes (PBKDF2-SHA256), in a text of 32
// characters so a hash fits the project's password field: "$k1$", then the salt and the derived key in
// Base64.
#include <QString>

namespace kestal {

// A new hash of the text, with a fresh random salt.
QString passwordHash(const QString& text);
// Whether the text has the form of such a hash (a clear password of that very form is not expected).
bool isPasswordHash(const QString& text);
// Whether the text matches the hash, compared in constant time. False for a text that is no hash.
bool matchesPasswordHash(const QString& text, const QString& hash);
// Compares two texts in a time that depends only on their lengths.
bool equalInConstantTime(const QString& a, const QString& b);

}  // namespace kestal

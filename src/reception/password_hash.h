#pragma once
// Passwords and codes are kept only as salted, iterated hashes (PBKDF2-SHA256), in a text of 32
// characters so a hash fits the project's password field. A hash names its own iteration count, so
// hashes made under another count still verify: "$k3$", then Base64 of the salt, the count and the
// derived key. Hashes of the first form, "$k1$" with the salt and a longer key, always used 100000.
#include <QString>
#include <optional>

namespace kestal {

// The kestal.ini setting that holds the iteration count of new hashes.
inline constexpr char kPasswordHashIterationsSetting[] = "Reception/PasswordHashIterations";
// About a tenth of a second per check on a current machine: nothing a user waits for, and slow for
// anyone who tries passwords against a copied project file.
inline constexpr int kDefaultPasswordHashIterations = 100000;
// Fewer would make a copied hash cheap to attack. More would make each check hold the program's only
// thread for longer than about a second (0xFFFFFF, the most a hash can record, holds it some 40 s).
inline constexpr int kMinimumPasswordHashIterations = 1000;
inline constexpr int kMaximumPasswordHashIterations = 400000;

// The iteration count for new hashes: the setting when it is a whole number within the bounds above,
// else the default (a mistyped value never weakens new hashes).
int passwordHashIterations();

// A new hash of the text, with a fresh random salt and the configured iteration count.
QString passwordHash(const QString& text);
// The same with a given count (kMinimumPasswordHashIterations..kMaximumPasswordHashIterations).
QString passwordHash(const QString& text, int iterations);
// Whether the text has the form of such a hash (a clear password of that very form is not expected).
bool isPasswordHash(const QString& text);
// Whether the text matches the hash, compared in constant time. False for a text that is no hash, and
// for a damaged hash.
bool matchesPasswordHash(const QString& text, const QString& hash);
// The iteration count a hash of the counted form records outside the bounds above (no hash of ours
// records one: it is damaged or planted, and opens nothing); nothing for any other text.
std::optional<int> damagedPasswordHashCount(const QString& hash);
// What a damaged hash is told as: "... kept in <file> is damaged ...".
QString damagedPasswordHashText(const QString& what, const QString& file, int count);
// Compares two texts in a time that depends only on their lengths.
bool equalInConstantTime(const QString& a, const QString& b);

}  // namespace kestal

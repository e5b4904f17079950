#include "password_hash.h"

#include <gtest/gtest.h>

namespace kestal {
namespace {

TEST(PasswordHashTest, AHashFitsThePasswordFieldAndMatchesOnlyItsText) {
    const QString hash = passwordHash(QStringLiteral("HAZELNUT"));
    EXPECT_EQ(hash.size(), 32);
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("HAZELNUT")));
    EXPECT_TRUE(matchesPasswordHash(QStringLiteral("HAZELNUT"), hash));
    for (const char* other : {"hazelnut", "HAZELNUT ", "", "HAZELNU"})
        EXPECT_FALSE(matchesPasswordHash(QString::fromUtf8(other), hash)) << other;
    // A fresh salt every time.
    EXPECT_NE(passwordHash(QStringLiteral("HAZELNUT")), hash);
}

TEST(PasswordHashTest, TextsOfAnotherFormAreNoHashes) {
    const QString hash = passwordHash(QStringLiteral("x"));
    for (const QString& text : {QStringLiteral("HAZELNUT"), QString(), hash.left(31), hash + QLatin1Char('A'),
                                QStringLiteral("$k2$") + hash.mid(4), hash.left(31) + QLatin1Char('=')})
        EXPECT_FALSE(isPasswordHash(text)) << text.toStdString();
    EXPECT_FALSE(matchesPasswordHash(QStringLiteral("HAZELNUT"), QStringLiteral("HAZELNUT")));
}

TEST(PasswordHashTest, EqualTextsCompareEqualExactly) {
    EXPECT_TRUE(equalInConstantTime(QStringLiteral("Ab c"), QStringLiteral("Ab c")));
    EXPECT_TRUE(equalInConstantTime(QString(), QStringLiteral("")));
    EXPECT_FALSE(equalInConstantTime(QStringLiteral("Ab c"), QStringLiteral("ab c")));
    EXPECT_FALSE(equalInConstantTime(QStringLiteral("Ab c"), QStringLiteral("Ab c ")));
}

}  // namespace
}  // namespace kestal

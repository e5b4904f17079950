#include "password_hash.h"

#include "../database/database_test_support.h"
#include "common/settings.h"

#include <gtest/gtest.h>

namespace kestal {
namespace {

// Hashes are made with the smallest iteration count the setting allows: the checks below are about
// the form and the comparison, not the cost.
class PasswordHashTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        setIterations(kMinimumPasswordHashIterations);
    }
    static void setIterations(const QVariant& value) {
        setSetting(QString::fromLatin1(kPasswordHashIterationsSetting), value);
    }
};

TEST_F(PasswordHashTest, AHashFitsThePasswordFieldAndMatchesOnlyItsText) {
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

TEST_F(PasswordHashTest, TextsOfAnotherFormAreNoHashes) {
    const QString hash = passwordHash(QStringLiteral("x"));
    for (const QString& text : {QStringLiteral("HAZELNUT"), QString(), hash.left(31), hash + QLatin1Char('A'),
                                QStringLiteral("$k2$") + hash.mid(4), hash.left(31) + QLatin1Char('=')})
        EXPECT_FALSE(isPasswordHash(text)) << text.toStdString();
    EXPECT_FALSE(matchesPasswordHash(QStringLiteral("HAZELNUT"), QStringLiteral("HAZELNUT")));
}

TEST_F(PasswordHashTest, TheIterationSettingIsReadWithinItsBounds) {
    const struct {
        const char* stored;
        int used;
    } cases[] = {
        {nullptr, 100000},  {"1000", 1000},  {"250000", 250000}, {" 2000 ", 2000},     {"400000", 400000},
        {"999", 100000},    {"0", 100000},   {"-5000", 100000},  {"", 100000},         {"many", 100000},
        {"400001", 100000}, {"1e5", 100000}, {"3000x", 100000},  {"16777215", 100000}, {"16777216", 100000},
    };
    for (const auto& c : cases) {
        setIterations(c.stored ? QVariant(QString::fromLatin1(c.stored)) : QVariant());
        EXPECT_EQ(passwordHashIterations(), c.used) << (c.stored ? c.stored : "(unset)");
    }
    EXPECT_EQ(kDefaultPasswordHashIterations, 100000);
}

TEST_F(PasswordHashTest, AHashKeepsItsOwnIterationCount) {
    setIterations(1000);
    const QString madeWith1000 = passwordHash(QStringLiteral("lobby"));
    setIterations(1500);
    const QString madeWith1500 = passwordHash(QStringLiteral("lobby"));
    // The count is part of the hash, and each verifies under whatever the setting now says.
    // After the prefix and the salt's 8 characters, the count in 4: 0x0003E8 and 0x0005DC.
    EXPECT_EQ(madeWith1000.mid(12, 4), QStringLiteral("AAPo"));
    EXPECT_EQ(madeWith1500.mid(12, 4), QStringLiteral("AAXc"));
    for (const char* iterations : {"1000", "1500", "100000"}) {
        setIterations(QString::fromLatin1(iterations));
        EXPECT_TRUE(matchesPasswordHash(QStringLiteral("lobby"), madeWith1000)) << iterations;
        EXPECT_TRUE(matchesPasswordHash(QStringLiteral("lobby"), madeWith1500)) << iterations;
    }
    // The same salt and key under another recorded count match nothing.
    QString recount = madeWith1500;
    recount.replace(12, 4, QStringLiteral("AAPo"));
    EXPECT_TRUE(isPasswordHash(recount));
    EXPECT_FALSE(matchesPasswordHash(QStringLiteral("lobby"), recount));
}

TEST_F(PasswordHashTest, KnownHashesOfBothFormsVerify) {
    // Made by another PBKDF2-SHA256: salt 01..06, 1000 iterations, a 12-byte key.
    const QString counted = QStringLiteral("$k3$AQIDBAUGAAPoKo/KQd/9zei/3Czd");
    EXPECT_TRUE(matchesPasswordHash(QStringLiteral("HAZELNUT"), counted));
    EXPECT_FALSE(matchesPasswordHash(QStringLiteral("HAZELNUt"), counted));
    // The first form, as projects already hold it: 100000 iterations, a 15-byte key. It costs one
    // check at the full count.
    EXPECT_TRUE(
        matchesPasswordHash(QStringLiteral("HAZELNUT"), QStringLiteral("$k1$S2VzdGFsWaTAexwa74SsgzXGCFKC")));
}

TEST_F(PasswordHashTest, AHashRecordingACountOutsideTheBoundsOpensNothing) {
    // Salt 01..06 and the key above, with the count made 999, 0, one past the most this program writes,
    // or the most a hash can record (a check of which would hold the program some 40 s, past the test's
    // time-out): no hash of ours records any, and each is told as damage before any work.
    const struct {
        const char* hash;
        int count;
    } cases[] = {{"$k3$AQIDBAUGAAPnKo/KQd/9zei/3Czd", 999},
                 {"$k3$AQIDBAUGAAAAKo/KQd/9zei/3Czd", 0},
                 {"$k3$AQIDBAUGBhqBKo/KQd/9zei/3Czd", 400001},
                 {"$k3$AQIDBAUG////Ko/KQd/9zei/3Czd", 0xFFFFFF}};
    for (const auto& c : cases) {
        const QString hash = QString::fromLatin1(c.hash);
        EXPECT_TRUE(isPasswordHash(hash)) << c.hash;
        // Not seen as damage, the check below would run the whole count.
        ASSERT_EQ(damagedPasswordHashCount(hash), c.count) << c.hash;
        EXPECT_FALSE(matchesPasswordHash(QStringLiteral("HAZELNUT"), hash)) << c.hash;
    }
    // Counts this program writes are no damage, at its most (400000) as at its least; nor is the first
    // form.
    EXPECT_EQ(damagedPasswordHashCount(QStringLiteral("$k3$AQIDBAUGBhqAKo/KQd/9zei/3Czd")), std::nullopt);
    EXPECT_EQ(damagedPasswordHashCount(QStringLiteral("$k3$AQIDBAUGAAPoKo/KQd/9zei/3Czd")), std::nullopt);
    EXPECT_EQ(damagedPasswordHashCount(passwordHash(QStringLiteral("HAZELNUT"))), std::nullopt);
    EXPECT_EQ(damagedPasswordHashCount(QStringLiteral("$k1$S2VzdGFsWaTAexwa74SsgzXGCFKC")), std::nullopt);
    EXPECT_EQ(damagedPasswordHashCount(QStringLiteral("HAZELNUT")), std::nullopt);
}

TEST_F(PasswordHashTest, EqualTextsCompareEqualExactly) {
    EXPECT_TRUE(equalInConstantTime(QStringLiteral("Ab c"), QStringLiteral("Ab c")));
    EXPECT_TRUE(equalInConstantTime(QString(), QStringLiteral("")));
    EXPECT_FALSE(equalInConstantTime(QStringLiteral("Ab c"), QStringLiteral("ab c")));
    EXPECT_FALSE(equalInConstantTime(QStringLiteral("Ab c"), QStringLiteral("Ab c ")));
}

}  // namespace
}  // namespace kestal

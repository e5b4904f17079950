// Settings written into kestal.ini are read back at once, also when a new file of the old size follows
// the old one within the same millisecond (the settings' reader keeps what it read of a file while its
// size and time stay the same).
#include "common/settings.h"

#include "support/refused_writes.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace kestal {
namespace {

TEST(SettingsWrite, EachValueWrittenIsTheOneReadBack) {
    // A filesystem in memory, where a write and its sync take well under a millisecond, where one can
    // be mounted; elsewhere the test folder.
    const test::SmallFilesystem memory(1 << 20);
    QTemporaryDir folder;
    const QString home = memory.isReady() ? memory.path() : folder.path();
    qputenv(kProgramFolderVariable, QFile::encodeName(home));
    const QString key = QStringLiteral("Reception/PasswordHashIterations");
    for (int i = 0; i < 40; ++i) {
        const QString value = QString::number(1000 + i % 2);
        QString why;
        ASSERT_TRUE(setSetting(key, value, &why)) << why.toStdString();
        ASSERT_EQ(setting(key, QVariant()).toString(), value) << i;
    }
}

}  // namespace
}  // namespace kestal

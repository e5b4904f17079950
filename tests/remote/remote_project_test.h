#pragma once
// A project database for the remote's tests: the factory database with its rooms and virtual buttons
// removed (the six seeded audio zones stay), at gDatabasePath in a temporary program folder.
#include "database_test_support.h"

namespace kestal::test {

class RemoteProjectTest : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    void sql(const QString& script) const;
    QStringList rows(const QString& query) const;
};

}  // namespace kestal::test

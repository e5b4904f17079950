#pragma once
// The reception tests work on a copy of the factory project in a temporary program folder.
#include "../database/database_test_support.h"

#include <QString>

namespace kestal::test {

class ReceptionTest : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL on the project.
    void sql(const QString& script) const;
    // A field (or an expression of the fields) of the stored reception row as the sqlite3 program reads
    // it ("NULL" for Null).
    QString stored(const QString& column) const;
};

}  // namespace kestal::test

#pragma once
// The wired plates' project and bus with a volt-free module (UID 300 at room 5, device 100) and a
// curtain unit (UID 301 at room 6, device 1) added, each the one row of its table.
#include "database/database_test_support.h"
#include "wired_fixture.h"

namespace kestal::test {

inline const QString kZeroMap = QString(960, QLatin1Char('0'));

class ModuleFixture : public WiredFixture {
  protected:
    ModuleFixture() {
        bus.addDevice(300, 5, 100, 9);
        bus.addDevice(301, 6, 1, 7);
        setVoltFreeRow(QStringLiteral("15934"), kZeroMap);
        setCurtainRow(kZeroMap);
    }

    void setVoltFreeRow(const QString& inputEnable, const QString& map, const QString& uid = "300") const {
        runSqliteScript(project.database(),
                        QStringLiteral("DELETE FROM canVFR; INSERT INTO canVFR (UniqudId, RoomNumber, "
                                       "DeviceNumber, RoomName, Options, MapData, InputEnable, InputInvert) "
                                       "VALUES ('%1','5','100','Inputs','0','%2','%3','0');")
                            .arg(uid, map, inputEnable));
    }
    void setCurtainRow(const QString& map, const QString& uid = "301") const {
        runSqliteScript(project.database(),
                        QStringLiteral("DELETE FROM ziCub; INSERT INTO ziCub (UniqudId, RoomNumber, "
                                       "DeviceNumber, RoomName, Options, MapData) "
                                       "VALUES ('%1','6','1','Blinds','0','%2');")
                            .arg(uid, map));
    }
    QString stored(const char* table, const char* column) const {
        return project
            .rows(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(column), QLatin1String(table)))
            .value(0);
    }

    // The window shown and activated, so its targeting runs.
    template <class W>
    static W* open() {
        return openWiredWindow<W>();
    }
};

}  // namespace kestal::test

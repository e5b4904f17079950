// A project file comes from anywhere: whatever its bytes, the file test, the schema check and the room
// lookup tables must end cleanly, and a file that passes must come out of the check readable by it again.
#include "common/project_database.h"
#include "common/settings.h"
#include "database/database_file_check.h"
#include "database/room_map.h"
#include "database/schema_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const bool homeSet = qputenv(kestal::kProgramFolderVariable, folder.path().toLocal8Bit());
    (void)homeSet;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("project.kvd"));
    QFile::remove(path);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    if (kestal::checkDatabaseFile(path) != kestal::DatabaseFileCheck::Passed)
        return 0;
    if (kestal::ensureDatabaseSchema(path).completed && !kestal::ensureDatabaseSchema(path).completed)
        std::abort();
    kestal::gDatabasePath = path;
    kestal::makeRoomMap();
    return 0;
}

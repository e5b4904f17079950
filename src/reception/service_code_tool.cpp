// Sets the service code that opens the reception desk whatever its password: reads the nine upper-case
// letters from standard input and keeps only their hash in kestal.ini of the program folder
// (KESTAL_HOME). "--clear" removes its line, so that only the reception password opens the desk.
#include "common/file_size_signal.h"
#include "common/settings.h"
#include "password_hash.h"
#include "unlock_check.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace kestal;

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString key = QString::fromLatin1(kServiceCodeSetting);
    const QStringList arguments = app.arguments().mid(1);
    // Said apart from a failure: the settings file holds the change, whole.
    const auto written = [&err](const FilePlacement& placed) {
        if (placed.isUnassured())
            err << placed.warning() << '\n';
    };
    const auto notWritten = [&err](const FilePlacement& placed) {
        err << "The service code was not changed: " << settingsPath() << " could not be written";
        if (!placed.reason().isEmpty())
            err << " (" << placed.reason() << ')';
        err << ".\n";
        return 1;
    };
    if (arguments == QStringList{QStringLiteral("--clear")}) {
        const FilePlacement placed = removeSetting(key);
        if (!placed)
            return notWritten(placed);
        out << "Service code removed.\n";
        written(placed);
        return 0;
    }
    if (!arguments.isEmpty()) {
        err << "Usage: kestal-service-code [--clear]   (the code is read from standard input)\n";
        return 2;
    }
    // A settings file that cannot be written is said before the code is asked for.
    if (const QString problem = settingsFileProblem(); !problem.isEmpty())
        return notWritten(FilePlacement::notWritten(settingsPath(), problem));
    const QString code = QTextStream(stdin).readLine();
    if (!isServiceCodeForm(code)) {
        err << "A service code is nine upper-case letters A to Z.\n";
        return 1;
    }
    const FilePlacement placed = setSetting(key, passwordHash(code));
    if (!placed)
        return notWritten(placed);
    out << "Service code set in " << settingsPath() << ".\n";
    written(placed);
    return 0;
}

// Sets the service code that opens the reception desk whatever its password: reads the nine upper-case
// letters from standard input and keeps only their hash in kestal.ini of the program folder
// (KESTAL_HOME). "--clear" removes it, so that only the reception password opens the desk.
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
    QString why;
    const auto notWritten = [&err, &why] {
        err << "The service code was not changed: " << settingsPath() << " could not be written";
        if (!why.isEmpty())
            err << " (" << why << ')';
        err << ".\n";
        return 1;
    };
    if (arguments == QStringList{QStringLiteral("--clear")}) {
        if (!setSetting(key, QString(), &why))
            return notWritten();
        out << "Service code removed.\n";
        return 0;
    }
    if (!arguments.isEmpty()) {
        err << "Usage: kestal-service-code [--clear]   (the code is read from standard input)\n";
        return 2;
    }
    const QString code = QTextStream(stdin).readLine();
    if (!isServiceCodeForm(code)) {
        err << "A service code is nine upper-case letters A to Z.\n";
        return 1;
    }
    if (!setSetting(key, passwordHash(code), &why))
        return notWritten();
    out << "Service code set in " << settingsPath() << ".\n";
    return 0;
}

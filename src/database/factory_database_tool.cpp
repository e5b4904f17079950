// Build step: writes the factory project database. Usage: kestal_factory_database <output file>
#include "factory_database.h"

#include <QCoreApplication>
#include <QTextStream>

// Exit code 2 means wrong arguments and 1 a failed build, with the reason on the error stream.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: kestal_factory_database <output file>\n";
        return 2;
    }
    QString error;
    QString warning;
    if (!kestal::buildFactoryDatabase(arguments.at(1), &error, &warning)) {
        err << "kestal_factory_database: " << error << '\n';
        return 1;
    }
    // A warning comes with a file that is already in place, so it is printed and the exit code
    // stays 0.
    if (!warning.isEmpty())
        err << "kestal_factory_database: " << warning << '\n';
    return 0;
}
